#pragma once

#include "engine/Component.hpp"

namespace engine {
class SceneObject;
}

namespace game {

// Stretches a background picture over the camera's view, once at scene start.
class mapset final : public engine::Behaviour {
  public:
    void Start() override;
    [[nodiscard]] bool HasFrameTick() const override { return false; }
};

// Keeps a picture turning, a step a frame, paused or not.
class ReadyAnimation final : public engine::Behaviour {
  public:
    bool clockwiserot{false};  // true adds 5 degrees a frame, false takes 5 away
    void Update() override;
};

// Shuttles a picture between two points, turning it to face back at each end.
class Running final : public engine::Behaviour {
  public:
    engine::SceneObject* pointA{nullptr};  // where the picture returns to
    engine::SceneObject* pointB{nullptr};  // where it goes first
    bool A{false};                         // moving toward pointB
    bool b{false};                         // moving toward pointA
    void Start() override;
    void Update() override;
};

// Placeholders the scenes carry; they do nothing.
class music final : public engine::Behaviour {
  public:
    [[nodiscard]] bool HasFrameTick() const override { return false; }
};
class soundMusic final : public engine::Behaviour {
  public:
    [[nodiscard]] bool HasFrameTick() const override { return false; }
};

}  // namespace game
