#pragma once

#include <cstdint>

#include "engine/Component.hpp"

namespace engine {
class SceneObject;
}

namespace game {

// The record of one maze cell.
class Tile final : public engine::Component {
  public:
    bool isPortal{false};       // one mouth of a tunnel; movers arriving here go to poatalReciever
    bool isPellet{false};       // holds a pellet; counts toward the level's total
    bool isSuperPellet{false};  // holds a super pellet; counts too, and frightens the ghosts
    bool didConsume{false};     // run time: eaten in this level; never cleared within it
    bool isGhostHouseEntrance{
        false};                  // the junction in front of the house: only eyes turn down here
    bool isGhostHouse{false};    // inside the ghost house: eyes that reach it are home
    bool isBonusItem{false};     // the record belongs to a bonus item
    std::int32_t pointValue{0};  // points a bonus item is worth
    engine::SceneObject* poatalReciever{nullptr};  // the other mouth; carries a Node
};

}  // namespace game
