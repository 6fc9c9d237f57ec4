/*
 * Connects the game to an engine's store and scene table, and separately resets the statics of
 * four classes.
 */
#include "game/Boot.hpp"

#include "engine/Engine.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/frontend/MainMenu.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/play/GameBoard.hpp"
#include "game/services/Loadads.hpp"

namespace game {

void Boot(engine::Engine& engine, SceneFiles& scenes) {
    Prefrence::Use(engine.store());
    UseSceneTable(engine.scenes());
    // Passed by address, so the caller must keep `scenes` alive while it is the source.
    engine.scenes().SetSource(&scenes);
}

void ResetStatics() {
    // Prefrence, set up in Boot, gets no reset call here.
    GameBoard::ResetStatics();
    GameMenu::ResetStatics();
    MainMenu::ResetStatics();
    Loadads::ResetStatics();
}

}  // namespace game
