#pragma once

#include "engine/Component.hpp"

namespace game {

// A bonus item's life on the board: 9 seconds of visible time per level scene, never reset.
class BonusItem final : public engine::Behaviour {
  public:
    float randomLifeExpectancy{0.0f};  // seconds it may stay visible; always 9
    float currentLifeTime{0.0f};       // seconds it has been visible in this level scene

    void Start() override;
    void Update() override;
    [[nodiscard]] int StartOrder() const override { return 1; }
    [[nodiscard]] bool HasContactHandler() const override { return false; }
};

}  // namespace game
