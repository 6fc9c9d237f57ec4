#pragma once

#include <cstdint>
#include <vector>

#include "engine/Component.hpp"
#include "engine/SceneObject.hpp"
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

    // Where the junction stands, worked out again only once it or an object with children has
    // moved: the movers ask for it every frame, and junctions stand still under their parent.
    [[nodiscard]] engine::Vec2 at() const noexcept {
        const engine::SceneObject& o = gameObject();
        if (atMoves_ != o.moves() || atParentMoves_ != o.parentMoves()) {
            at_ = o.position().xy();
            atMoves_ = o.moves();
            atParentMoves_ = o.parentMoves();
        }
        return at_;
    }

  private:
    mutable engine::Vec2 at_{};
    // No count rises this far: the first look works the place out.
    mutable std::uint64_t atMoves_{UINT64_MAX};
    mutable std::uint64_t atParentMoves_{UINT64_MAX};
};

}  // namespace game
