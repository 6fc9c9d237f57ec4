#pragma once

#include <cstdint>
#include <string>

#include "engine/Component.hpp"

namespace engine {
class SceneObject;
}  // namespace engine

namespace game {

// Loads scenes from buttons; its static level counter opens the first puzzle level.
class MainMenu final : public engine::Behaviour {
  public:
    static inline std::int32_t levelno = 1;
    static void ResetStatics() { levelno = 1; }

    engine::SceneObject* Loading{nullptr};

    [[nodiscard]] bool HasFrameTick() const override { return false; }
    void LoadLevel(const std::string& name);
    void Exit();
};

}  // namespace game
