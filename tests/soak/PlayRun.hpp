#pragma once

// A headless run of the real game, as orbivale-sim sets one up, for the long-running tests.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Engine.hpp"
#include "engine/Input.hpp"
#include "engine/Scene.hpp"
#include "engine/headless/Recorders.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/Game.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/play/GameBoard.hpp"

namespace soak {

inline constexpr float kFrame = 1.0f / 60.0f;
// The level's opening: movers appear at 2.25 s and are set going at 4.25 s.
inline constexpr int kOpeningFrames = 4 * 60 + 15 + 2;

enum class Mode { Endless, Puzzle };

// Everything one run owns. The settings live in memory: the soak tests exercise play, and a file
// store would make every stored write a disk write.
struct PlayRun {
    engine::SettingsStore store;
    engine::RecordingAdClient ads{true};
    engine::RecordingUrlOpener urls;
    engine::RecordingAndroidBridge bridge;
    std::unique_ptr<engine::Engine> eng;
    game::SceneFiles files{ORBIVALE_SCENES_DIR};
    std::optional<game::Game> game;

    explicit PlayRun(std::uint64_t seed = 1) {
        eng =
            std::make_unique<engine::Engine>(engine::Services{&store, &urls, &ads, &bridge}, seed);
        game.emplace(*eng, files);
    }
    PlayRun(const PlayRun&) = delete;
    PlayRun& operator=(const PlayRun&) = delete;
    ~PlayRun() {
        game.reset();
        eng.reset();
    }

    // Loads the level a player of that mode reaches first; false (with `error`) if it fails.
    bool Start(Mode mode, std::string& error) {
        // As the menu's buttons leave the game before they load a level.
        game::GameState& s = game->state();
        s.nomletLives = 3;
        s.playerOneLevel = 1;
        s.playerOneScore = 0;
        s.endlessMode = mode == Mode::Endless;
        s.puzzleMode = mode == Mode::Puzzle;
        if (mode == Mode::Endless) {
            eng->store().SetInt(game::keys::kLevelToken, 1);
            return eng->scenes().LoadNow("Level1", error);
        }
        // As the level page's first button leaves the store.
        eng->store().SetInt(game::keys::kLevelPref, 1);
        eng->store().SetInt(game::keys::kCompleteLevel, 14);
        eng->store().SetInt(game::keys::kLevelToken, 14);
        return eng->scenes().LoadNow("Level14", error);
    }
};

// A swipe from the screen centre, one frame down and one frame up, as a player makes it.
class Swiper {
  public:
    explicit Swiper(std::uint64_t seed) : state_(seed * 2654435761u + 1) {}

    // Sets the touches of the coming frame: a new swipe every `every` frames.
    void Drive(engine::Engine& e, int every = 12) {
        const engine::Vec2 centre{static_cast<float>(e.screen().width) / 2.0f,
                                  static_cast<float>(e.screen().height) / 2.0f};
        if (ending_) {
            e.input().SetTouches(1,
                                 engine::Touch{engine::TouchPhase::Ended, centre + dir_ * 80.0f});
            ending_ = false;
            return;
        }
        e.input().SetTouches(0, engine::Touch{});
        if (++frame_ % every != 0) {
            return;
        }
        static constexpr engine::Vec2 kDirs[] = {
            {1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}};
        dir_ = kDirs[Next() % 4];
        e.input().SetTouches(1, engine::Touch{engine::TouchPhase::Began, centre});
        ending_ = true;
    }

    // A small, seeded generator the test owns, so runs repeat on any standard library.
    std::uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<std::uint32_t>(state_ >> 11);
    }

  private:
    std::uint64_t state_;
    std::uint64_t frame_{0};
    engine::Vec2 dir_{};
    bool ending_{false};
};

}  // namespace soak
