#pragma once

#include "engine/Component.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Vec2.hpp"
#include "game/play/GameBoard.hpp"

namespace game {

class Node;

// A piece that moves over the board (the hero, a ghost): the lookups it makes on the scene's
// game controller and its grid. Each is null in a scene without a game controller. They run
// every frame, so they are written here where the movers' code can inline them.
class BoardPiece : public engine::Behaviour {
  protected:
    [[nodiscard]] GameBoard* Board() const { return board_.Get(scene()); }
    [[nodiscard]] Node* GetNodeAtPosition(engine::Vec2 pos) const {
        const GameBoard* b = Board();
        return b != nullptr ? b->board.NodeAt(pos) : nullptr;
    }
    [[nodiscard]] engine::SceneObject* GetTileAtPosition(engine::Vec2 pos) const {
        const GameBoard* b = Board();
        return b != nullptr ? b->board.TileAt(pos) : nullptr;
    }
    [[nodiscard]] engine::SceneObject* GetPortal(engine::Vec2 pos) const {
        const GameBoard* b = Board();
        return b != nullptr ? b->board.PortalAt(pos) : nullptr;
    }

  private:
    // Found by name once, and again only when the scene's objects change.
    mutable engine::FoundComponent<GameBoard> board_{"Game"};
};

}  // namespace game
