#include "game/Game.hpp"

#include "engine/Engine.hpp"
#include "engine/SceneObject.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/scores/Scores.hpp"

namespace game {

Game::Game(engine::Engine& engine, SceneFiles& scenes) : engine_(engine) {
    state_.store = &engine.store();
    engine.SetGame(&state_);
    UseSceneTable(engine.scenes());
    engine.scenes().SetSource(&scenes);
    // Each game that ends is kept as the last game and entered in its table, in one save. A
    // game left from the pause page is kept as the last game only.
    state_.tape.onEnded = [this](const replay::Replay& r, replay::Tape::Ending how) {
        scores::Table table(*state_.store);
        const std::int32_t date = state_.today ? state_.today() : 0;
        state_.lastPlace = table.Enter(r, date, how != replay::Tape::Ending::Quit);
    };
    engine.pressWatch = [this](const engine::SceneObject& o) {
        if (!state_.tape.AllowPress(o.name())) {
            return false;
        }
        if (state_.tape.running()) {
            state_.tape.Press(engine_, o.name());
        }
        return true;
    };
}

Game::~Game() {
    if (engine_.game() == &state_) {
        engine_.SetGame(nullptr);
        engine_.pressWatch = nullptr;
    }
}

}  // namespace game
