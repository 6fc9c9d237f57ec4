#pragma once

#include <cstdint>

#include "engine/Engine.hpp"

namespace engine {
class InterstitialAd;
class SettingsStore;
}  // namespace engine

namespace game {

// What the rules keep from one scene to the next, in one place: a fresh value of it is a fresh
// game. The session owns it (game::Game); the game's parts reach it through the engine.
struct GameState final : engine::GameData {
    // The game controller's (GameBoard), carried from one level scene to the next.
    std::int32_t boardWidth{32};                // columns of the board grid
    std::int32_t boardheight{36};               // rows of the board grid
    std::int32_t ghostConsumedRunningScore{0};  // points the next eaten ghost is worth
    std::int32_t playerOneScore{0};
    std::int32_t playerTwoScore{0};
    std::int32_t playerOneLevel{1};  // the level number
    std::int32_t playerTwoLevel{1};
    bool pause{false};  // the pause page is open
    bool isPlayerOneUp{true};
    std::int32_t nomletLives{3};  // lives left, the one in play included
    // For NEW BEST alone, read by no rule: the stored best when the game began (a level opened
    // with the score at 0), and whether this game has said it beat it yet.
    std::int32_t bestAtGameStart{0};
    bool saidNewBest{false};

    // The home menu's (GameMenu) mode flags, which every level scene reads.
    bool isOnePlayerGame{true};
    bool endlessMode{false};
    bool puzzleMode{false};

    // The level page's counter (MainMenu): 1 opens the first puzzle level.
    std::int32_t levelno{1};

    // The interstitial in use (Loadads); replaced by every request, it outlives scene loads.
    engine::InterstitialAd* interstitial{nullptr};

    // The settings store the stored keys go to (Prefrence).
    engine::SettingsStore* store{nullptr};
};

// The state of the game running on `engine`; a game must be set up on it (game::Game).
[[nodiscard]] inline GameState& State(engine::Engine& engine) noexcept {
    return static_cast<GameState&>(*engine.game());
}

}  // namespace game
