// Two players taking turns in endless mode. A turn ends when the player up loses a life; a
// cleared level is the player's own to go on from, so the turn stays with them. Each player
// has a maze of their own: when a turn ends the maze is kept in the game's state, and the
// other player's turn opens the level scene again and gives it back as they left it.
#include <algorithm>
#include <utility>

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/Ui.hpp"
#include "game/data/SceneTable.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/hero/Nomlet.hpp"
#include "game/maze/Tile.hpp"
#include "game/play/BonusItem.hpp"
#include "game/play/GameBoard.hpp"
#include "game/play/Show.hpp"

namespace game {

namespace {

Tile* PelletAt(const Board& board, std::int32_t column, std::int32_t row) {
    engine::SceneObject* o = board.At(column, row);
    auto* tile = o != nullptr ? o->GetComponent<Tile>() : nullptr;
    return tile != nullptr && (tile->isPellet || tile->isSuperPellet) ? tile : nullptr;
}

void SwapColours(engine::TextLabel* a, engine::TextLabel* b) {
    if (a != nullptr && b != nullptr) {
        std::swap(a->colour, b->colour);
    }
}

}  // namespace

engine::TextLabel* GameBoard::PlayerLabel() const {
    const GameState& s = State(engine());
    if (s.twoPlayerTurns() && !s.isPlayerOneUp && PlayerTwoText != nullptr) {
        return PlayerTwoText;
    }
    return PlayerText;
}

// At scene start, before the opening: the player up gets back the maze their last turn left.
// True when there was one.
bool GameBoard::OpenTurn() {
    if (!state().twoPlayerTurns()) {
        return false;
    }
    GameState::LeftMaze& maze = state().mazeUp();
    std::int32_t& eaten = state().isPlayerOneUp ? playerOnePelletsConsume : playerTwoPelletsConsume;
    if (maze.kept) {
        for (const std::int32_t cell : maze.eaten) {
            if (Tile* tile = PelletAt(board, cell / Board::kRows, cell % Board::kRows)) {
                tile->didConsume = true;
                ShowSprite(tile->gameObject(), false);
                ++eaten;
            }
        }
        bool& first =
            state().isPlayerOneUp ? didSpawnBonusItem1_Player1 : didSpawnBonusItem1_Player2;
        bool& second =
            state().isPlayerOneUp ? didSpawnBonusItem2_Player1 : didSpawnBonusItem2_Player2;
        first = maze.didSpawnBonusItem1;
        second = maze.didSpawnBonusItem2;
        for (std::size_t i = 0; i < maze.bonusLife.size() && i < BonusItemfood.size(); ++i) {
            auto* item =
                BonusItemfood[i] != nullptr ? BonusItemfood[i]->GetComponent<BonusItem>() : nullptr;
            if (item != nullptr) {
                item->currentLifeTime = maze.bonusLife[i];
            }
        }
    }
    ShowTurnHud();
    return maze.kept;
}

void GameBoard::ShowTurnHud() {
    for (engine::SceneObject* o : onePlayerHud) {
        SetActive(o, false);
    }
    for (engine::SceneObject* o : twoPlayerHud) {
        SetActive(o, true);
    }
    if (PlayerTwoText != nullptr) {
        Enable(PlayerText, state().isPlayerOneUp);
        Enable(PlayerTwoText, !state().isPlayerOneUp);
    }
    if (pausePlayerText != nullptr && PlayerLabel() != nullptr) {
        pausePlayerText->text = PlayerLabel()->text;
    }
    // The scene marks 1UP as the one up; with player two up the marks change places.
    if (!state().isPlayerOneUp) {
        SwapColours(oneUpText, twoUpText);
        SwapColours(oneUpScoreText, playerTwoScoreText);
    }
}

// What the player up leaves behind: the pellets eaten, the bonus items brought out and the
// time the items have shown.
void GameBoard::KeepMaze() {
    GameState::LeftMaze& maze = state().mazeUp();
    maze = {};
    maze.kept = true;
    for (std::int32_t column = 0; column < Board::kColumns; ++column) {
        for (std::int32_t row = 0; row < Board::kRows; ++row) {
            if (const Tile* tile = PelletAt(board, column, row);
                tile != nullptr && tile->didConsume) {
                maze.eaten.push_back(column * Board::kRows + row);
            }
        }
    }
    maze.didSpawnBonusItem1 =
        state().isPlayerOneUp ? didSpawnBonusItem1_Player1 : didSpawnBonusItem1_Player2;
    maze.didSpawnBonusItem2 =
        state().isPlayerOneUp ? didSpawnBonusItem2_Player1 : didSpawnBonusItem2_Player2;
    for (engine::SceneObject* o : BonusItemfood) {
        const auto* item = o != nullptr ? o->GetComponent<BonusItem>() : nullptr;
        maze.bonusLife.push_back(item != nullptr ? item->currentLifeTime : 0.0f);
    }
}

// The turn goes to the player who waits, at their own maze.
void GameBoard::PassTurn() {
    KeepMaze();
    GameState& s = state();
    std::swap(s.nomletLives, s.waitingLives);
    s.isPlayerOneUp = !s.isPlayerOneUp;
    // The hero's and the ghosts' pace come from the stored level of the player now up.
    Prefs().Write(keys::kLevelToken, s.levelUp());
    if (paused_) {
        DropPause();
    }
    engine().scenes().LoadScene(kEndlessScene);
}

// A life lost while the other player still has lives: a player with none left is out, with a
// short GAME OVER of their own; then the other player's turn.
engine::Sequence GameBoard::ProcessTurnOver(float delay) {
    if (Nomlet* hero = Hero()) {
        ShowSprite(hero->gameObject(), true);
    }
    StopMusic();
    if (state().nomletLives == 0) {
        Enable(PlayerLabel(), true);
        Enable(playerGameOverText, true);
        co_await engine::Wait(delay);
    }
    PassTurn();
}

}  // namespace game
