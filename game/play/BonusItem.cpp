/*
 * Times a bonus item's stay: Update adds up frame time until it reaches the life set in Start,
 * then deactivates the object.
 */
#include "game/play/BonusItem.hpp"

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "game/play/GameBoard.hpp"

namespace game {

void BonusItem::Start() {
    // The upper bound is excluded, so the life is always 9 seconds.
    randomLifeExpectancy = static_cast<float>(engine().random().Range(9, 10));
    gameObject().SetName("bonusItem");
    if (engine::SceneObject* game = scene().Find("Game")) {
        if (auto* board = game->GetComponent<GameBoard>()) {
            // Replaces whatever the cell held, so lookups by position find the item there.
            board->board.Put(14, 13, &gameObject());
        }
    }
}

void BonusItem::Update() {
    if (currentLifeTime < randomLifeExpectancy) {
        currentLifeTime += engine().time().deltaTime;
    } else {
        gameObject().SetActive(false);
    }
}

}  // namespace game
