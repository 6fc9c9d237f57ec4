#include "game/Game.hpp"

#include "engine/Engine.hpp"
#include "game/data/SceneLoader.hpp"

namespace game {

Game::Game(engine::Engine& engine, SceneFiles& scenes) : engine_(engine) {
    state_.store = &engine.store();
    engine.SetGame(&state_);
    UseSceneTable(engine.scenes());
    engine.scenes().SetSource(&scenes);
}

Game::~Game() {
    if (engine_.game() == &state_) {
        engine_.SetGame(nullptr);
    }
}

}  // namespace game
