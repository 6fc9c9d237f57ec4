#pragma once

#include <cstdint>
#include <string>

#include "engine/Component.hpp"

namespace engine {
class SceneObject;
}  // namespace engine

namespace game {

// Loads scenes from buttons; the level counter it keeps in the game's state (levelno) opens the
// first puzzle level.
class MainMenu final : public engine::Behaviour {
  public:
    engine::SceneObject* Loading{nullptr};

    [[nodiscard]] bool HasFrameTick() const override { return false; }
    void LoadLevel(const std::string& name);
    void Exit();
};

}  // namespace game
