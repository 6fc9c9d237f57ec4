#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "game/replay/Tape.hpp"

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

    // Two players taking turns (endless mode with 2 PLAYERS chosen). `nomletLives` and the
    // other play values above belong to the player up; the player who waits keeps these.
    struct LeftMaze {
        bool kept{false};  // a turn ended in this maze: the next turn comes back to it
        std::vector<std::int32_t> eaten;  // board cells (column * rows + row) eaten clear
        bool didSpawnBonusItem1{false};
        bool didSpawnBonusItem2{false};
        std::vector<float> bonusLife;  // each bonus item's visible time used in this level
    };
    std::array<LeftMaze, 2> leftMazes{};  // player one's, then player two's
    std::int32_t waitingLives{0};         // the waiting player's lives; none: that player is out

    // A two-player game is on: the players take turns, each at a maze of their own.
    [[nodiscard]] bool twoPlayerTurns() const noexcept {
        return !isOnePlayerGame && endlessMode && !puzzleMode;
    }
    [[nodiscard]] std::int32_t levelUp() const noexcept {
        return isPlayerOneUp ? playerOneLevel : playerTwoLevel;
    }
    [[nodiscard]] std::int32_t scoreUp() const noexcept {
        return isPlayerOneUp ? playerOneScore : playerTwoScore;
    }
    [[nodiscard]] LeftMaze& mazeUp() noexcept { return leftMazes[isPlayerOneUp ? 0 : 1]; }
    // A game begins: player one is up, the second player starts level 1 with the lives the
    // first one starts with (set `nomletLives` first). A one-player game is left as it is.
    void BeginTurns() {
        isPlayerOneUp = true;
        playerTwoScore = 0;
        playerTwoLevel = 1;
        leftMazes = {};
        waitingLives = twoPlayerTurns() ? nomletLives : 0;
    }

    // The level page's counter (MainMenu): 1 opens the first puzzle level.
    std::int32_t levelno{1};

    // The interstitial in use (Loadads); replaced by every request, it outlives scene loads.
    engine::InterstitialAd* interstitial{nullptr};

    // The settings store the stored keys go to (Prefrence).
    engine::SettingsStore* store{nullptr};

    // Every game is recorded on it as it is played, or a replay plays back from it.
    replay::Tape tape;
    // Today's date as YYYYMMDD, from the program's clock (the game reads none); unset: 0.
    std::function<std::int32_t()> today;
    // The place the last game took in its table (1 the best), 0 when it entered none.
    std::int32_t lastPlace{0};
    // A replay the player asked to watch, for the program to play back; it clears it.
    std::optional<replay::Replay> watch;
    // The page a shared replay's link opens (see ReplayLink); empty: the build's own setting.
    std::string linkPage;
};

// The state of the game running on `engine`; a game must be set up on it (game::Game).
[[nodiscard]] inline GameState& State(engine::Engine& engine) noexcept {
    return static_cast<GameState&>(*engine.game());
}

}  // namespace game
