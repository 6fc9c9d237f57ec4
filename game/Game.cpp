#include "game/Game.hpp"

#include "engine/Engine.hpp"
#include "engine/SceneObject.hpp"
#include "game/data/SceneLoader.hpp"

namespace game {

Game::Game(engine::Engine& engine, SceneFiles& scenes) : engine_(engine) {
    state_.store = &engine.store();
    engine.SetGame(&state_);
    UseSceneTable(engine.scenes());
    engine.scenes().SetSource(&scenes);
    engine.pressWatch = [this](const engine::SceneObject& o) {
        if (state_.tape.running()) {
            state_.tape.Press(engine_, o.name());
        }
    };
}

Game::~Game() {
    if (engine_.game() == &state_) {
        engine_.SetGame(nullptr);
        engine_.pressWatch = nullptr;
    }
}

}  // namespace game
