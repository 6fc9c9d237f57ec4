/*
 * Builds one run of the game in the order its parts depend on each other, and takes it down in
 * reverse. The constructor makes the store and the engine; Start or PrepareStart then makes the
 * game through Begin, once, before any scene loads.
 */
#include "app/common/Session.hpp"

#include <utility>

#include "app/common/DataDir.hpp"
#include "engine/SceneManager.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/Game.hpp"
#include "game/frontend/Prefrence.hpp"

namespace common {

Session::Session(SessionOptions options, const StoreMaker& makeStore)
    : options_(std::move(options)), files_(options_.data, /*check=*/true, InstalledDataDir()) {
    store_ = makeStore([this](std::string_view line) { reports_.Report(line); });
    engine::Services services = options_.services;
    services.store = store_.get();
    engine_ = std::make_unique<engine::Engine>(services, options_.seed);
    if (options_.log) {
        engine_->log().SetSink(options_.log);
    }
    // Attached after the sink is set, so that the store's waiting reports can reach it.
    attached_.emplace(reports_, engine_->log());
}

Session::~Session() {
    // The guard refers to the engine's log and the game to the engine, so both go first. The store
    // follows with the members, while reports_ still stands.
    attached_.reset();
    game_.reset();
    engine_.reset();
}

bool Session::Start(std::string& error) {
    // A game that PrepareStart made is kept, with its state and the scene built so far.
    if (!game_) {
        Begin();
    }
    return engine_->scenes().LoadNow(options_.scene, error);
}

bool Session::PrepareStart() {
    if (!game_) {
        Begin();
        return true;
    }
    return engine_->scenes().PrepareStep(options_.scene);
}

void Session::Begin() {
    // A fresh game, as at a launch, however many sessions a program runs.
    game_.emplace(*engine_, files_);
    game::GameState& state = game_->state();
    if (options_.mode == Mode::Endless) {
        state.endlessMode = true;
        state.puzzleMode = false;
    } else if (options_.mode == Mode::Puzzle) {
        state.endlessMode = false;
        state.puzzleMode = true;
    }
    if (options_.level) {
        // Written before the preparation, which can still put another level in its place.
        game::Prefrence(state).Write(game::keys::kLevelToken, *options_.level);
    }
    state.today = options_.today;
    state.linkPage = options_.linkPage;
    if (options_.prepare) {
        options_.prepare(state);
    }
    // After the preparation, which may set the starting lives: player two starts with the same.
    if (options_.players == 2) {
        state.isOnePlayerGame = false;
        state.BeginTurns();
    }
}

}  // namespace common
