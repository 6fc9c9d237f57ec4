#pragma once

#include "engine/Component.hpp"
#include "engine/Vec2.hpp"

namespace engine {
class SceneObject;
}

namespace game {

class GameBoard;
class Node;

// A piece that moves over the board (the hero, a ghost): the lookups it makes on the scene's
// game controller and its grid. Each is null in a scene without a game controller.
class BoardPiece : public engine::Behaviour {
  protected:
    [[nodiscard]] GameBoard* Board() const;
    [[nodiscard]] Node* GetNodeAtPosition(engine::Vec2 pos) const;
    [[nodiscard]] engine::SceneObject* GetTileAtPosition(engine::Vec2 pos) const;
    [[nodiscard]] engine::SceneObject* GetPortal(engine::Vec2 pos) const;
};

}  // namespace game
