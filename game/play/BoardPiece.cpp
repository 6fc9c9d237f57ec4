/*
 * Passes a mover's position lookups to the grid of the controller on the scene object named Game.
 * Board searches the scene by name on each call, and a missing object or component makes every
 * lookup return null.
 */
#include "game/play/BoardPiece.hpp"

#include "engine/Scene.hpp"
#include "game/play/GameBoard.hpp"

namespace game {

using engine::Vec2;

GameBoard* BoardPiece::Board() const {
    engine::SceneObject* game = scene().Find("Game");
    return game != nullptr ? game->GetComponent<GameBoard>() : nullptr;
}

Node* BoardPiece::GetNodeAtPosition(Vec2 pos) const {
    const GameBoard* b = Board();
    return b != nullptr ? b->board.NodeAt(pos) : nullptr;
}

engine::SceneObject* BoardPiece::GetTileAtPosition(Vec2 pos) const {
    const GameBoard* b = Board();
    return b != nullptr ? b->board.TileAt(pos) : nullptr;
}

engine::SceneObject* BoardPiece::GetPortal(Vec2 pos) const {
    const GameBoard* b = Board();
    return b != nullptr ? b->board.PortalAt(pos) : nullptr;
}

}  // namespace game
