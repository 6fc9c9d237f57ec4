/*
 * Gives each neighbour a unit direction at the same index: from (1, 1) to (1, 5) it is (0, 1). A
 * null neighbour keeps the default vector there.
 */
#include "game/maze/Node.hpp"

#include "engine/SceneObject.hpp"

namespace game {

void Node::Start() {
    ValidDirection.assign(neigbours.size(), engine::Vec2{});
    const engine::Vec2 here = gameObject().localPosition().xy();
    for (std::size_t i = 0; i < neigbours.size(); ++i) {
        if (neigbours[i] == nullptr) {
            continue;
        }
        const engine::Vec2 there = neigbours[i]->gameObject().localPosition().xy();
        ValidDirection[i] = (there - here).Normalized();
    }
}

}  // namespace game
