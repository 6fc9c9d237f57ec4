#pragma once

#include "engine/Component.hpp"
#include "engine/Vec2.hpp"

namespace engine {

// A 2D trigger area in board units, centred on the object's position plus `offset`.
class TriggerArea final : public Component {
  public:
    enum class Shape { Box, Circle };
    Shape shape{Shape::Circle};
    Vec2 size{1.0f, 1.0f};  // box: width and height
    float radius{0.5f};     // circle
    Vec2 offset{};
};

}  // namespace engine
