#pragma once

#include <vector>

#include "engine/Component.hpp"
#include "engine/Vec2.hpp"

namespace game {

// A junction: a place where a mover may change direction.
class Node final : public engine::Behaviour {
  public:
    std::vector<Node*> neigbours;              // reachable along a straight corridor, at most four
    std::vector<engine::Vec2> ValidDirection;  // run time: unit direction toward each neighbour

    // Works out ValidDirection from the neighbours' local positions.
    void Start() override;
    [[nodiscard]] int StartOrder() const override { return 0; }
    [[nodiscard]] bool HasFrameTick() const override { return false; }
};

}  // namespace game
