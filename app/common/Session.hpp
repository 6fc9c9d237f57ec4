#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/DebugLog.hpp"
#include "engine/Engine.hpp"
#include "game/Game.hpp"
#include "game/data/SceneLoader.hpp"

namespace engine {
class SettingsStore;
}

namespace common {

// The mode flags a run starts with; Unchanged leaves the game's own (neither mode).
enum class Mode : std::uint8_t { Unchanged, Endless, Puzzle };

struct SessionOptions {
    std::string data;                   // the scenes folder
    std::string scene{"GameMenu"};      // the first scene
    Mode mode{Mode::Unchanged};         // set before the first scene loads
    int players{1};                     // 2: the home page's 2 PLAYERS chosen before the start
    std::optional<std::int32_t> level;  // stored as the chosen level before the first scene
    std::uint64_t seed{1};              // of the run's random numbers
    engine::Services services;          // every service but the store, which the session makes
    std::function<void(std::string_view)> log;  // where the debug log's lines go, if anywhere
    // The page a shared replay's link opens; empty: the build's setting.
    std::string linkPage;
    // Today's date as YYYYMMDD for the score tables; unset, games are kept with none.
    std::function<std::int32_t()> today;
    // Sets up the fresh game's state just before the first scene loads, if set.
    std::function<void(game::GameState& state)> prepare;
};

// One run of the game on one store, as every program starts it: the store, the engine and its
// log, the scene files, then the boot and the first scene. The store opens before the engine
// and its log, so its first reports wait for the log; it also outlives the engine, so its last
// reports, at exit, never reach a dead log.
class Session {
  public:
    using Report = std::function<void(std::string_view)>;
    // Makes and loads the store; its reports go to `report`.
    using StoreMaker = std::function<std::unique_ptr<engine::SettingsStore>(Report report)>;

    Session(SessionOptions options, const StoreMaker& makeStore);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    // Boots the game, sets the mode flags and loads the first scene; false with `error` set
    // when that scene does not load.
    [[nodiscard]] bool Start(std::string& error);
    // What Start does but its load, a piece a call, for a program whose frames must stay short
    // (a page): the game made, then its first scene built a step at a time (a file parsed, a
    // part of the scene made), which Start then takes built. False once nothing is left but
    // Start.
    bool PrepareStart();

    [[nodiscard]] engine::Engine& engine() noexcept { return *engine_; }
    [[nodiscard]] engine::SettingsStore& store() noexcept { return *store_; }

  private:
    void Begin();
    // The pending log's guard, built in place: it can be neither copied nor moved.
    struct Attached {
        Attached(engine::PendingLog& p, engine::DebugLog& l) : guard(p.Attach(l)) {}
        engine::PendingLog::Attachment guard;
    };

    SessionOptions options_;
    engine::PendingLog reports_;
    game::SceneFiles files_;
    std::unique_ptr<engine::SettingsStore> store_;
    std::unique_ptr<engine::Engine> engine_;
    std::optional<game::Game> game_;  // made by Start
    std::optional<Attached> attached_;
};

}  // namespace common
