// Two players taking turns in endless mode: a lost life passes the turn, each player comes back
// to their own maze, a cleared level keeps the turn, a player out says GAME OVER and the other
// plays on alone; the one-player choice in puzzle mode.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/Rendering.hpp"
#include "engine/Ui.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/maze/Tile.hpp"
#include "tests/game/play/FlowWorld.hpp"

namespace {

using flowtest::FlowWorld;
using game::GameBoard;

constexpr float kFrame = FlowWorld::kFrame;
constexpr float kPastStart = 4.5f;  // the opening is over and everyone moves
constexpr float kToLifeTaken = 3.9f + 2 * kFrame;

bool SpriteShown(const engine::SceneObject& o) {
    const auto* r = o.GetComponent<engine::SpriteRenderer>();
    return r != nullptr && r->enabled;
}

bool SameColour(const engine::Colour& a, const engine::Colour& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The board cells whose pellets are eaten, as the player sees them: hidden and consumed.
std::set<std::pair<int, int>> Eaten(const GameBoard& b) {
    std::set<std::pair<int, int>> cells;
    for (int c = 0; c < game::Board::kColumns; ++c) {
        for (int r = 0; r < game::Board::kRows; ++r) {
            const engine::SceneObject* o = b.board.At(c, r);
            const auto* t = o != nullptr ? o->GetComponent<game::Tile>() : nullptr;
            if (t != nullptr && (t->isPellet || t->isSuperPellet) && t->didConsume) {
                EXPECT_FALSE(SpriteShown(*o)) << c << "," << r;
                cells.emplace(c, r);
            }
        }
    }
    return cells;
}

// A two-player endless game begun from the home page: 2 PLAYERS, PLAY, ENDLESS.
class Turns : public ::testing::Test {
  protected:
    void SetUp() override {
        w.Load("GameMenu");
        w.eng.input().ReleaseKey(engine::Key::Down);
        w.eng.RunFrame(kFrame);
        game::GameMenu& menu = *w.scene().Find("Menu")->GetComponent<game::GameMenu>();
        menu.Transfer();
        menu.SelectToEndless();
        w.eng.RunFrame(kFrame);
        w.eng.RunFrame(kFrame);
        ASSERT_EQ(w.scene().name(), "Maze");
        ASSERT_TRUE(w.state().twoPlayerTurns());
    }
    // The player up loses a life; runs to the frame the life is taken.
    void LoseALife() {
        w.board().StartDeath();
        w.Run(kToLifeTaken);
    }
    FlowWorld w;
};

TEST_F(Turns, ALostLifePassesTheTurnAndEachPlayerComesBackToTheirOwnMaze) {
    GameBoard* b = &w.board();
    EXPECT_TRUE(b->PlayerText->enabled);
    EXPECT_FALSE(b->PlayerTwoText->enabled);
    EXPECT_TRUE(b->oneUpText->gameObject().activeSelf()) << "the two-score column is up";
    EXPECT_FALSE(b->playerOneScoreText->gameObject().activeSelf());
    const engine::Colour upMark = b->oneUpText->colour;
    // Player one sets off left along the start row and eats what lies there.
    w.Run(kPastStart + 1.5f);
    const std::set<std::pair<int, int>> oneAte = Eaten(*b);
    ASSERT_FALSE(oneAte.empty());
    const std::int32_t oneScore = w.state().playerOneScore;
    EXPECT_EQ(oneScore, 10 * static_cast<std::int32_t>(oneAte.size()));

    const int loads = w.eng.scenes().loadCount();
    LoseALife();
    w.eng.RunFrame(kFrame);
    ASSERT_EQ(w.eng.scenes().loadCount(), loads + 1) << "player two's turn opens the maze";
    b = &w.board();
    EXPECT_FALSE(w.state().isPlayerOneUp);
    EXPECT_EQ(w.state().nomletLives, 3) << "player two's own lives";
    EXPECT_EQ(w.state().waitingLives, 2);
    EXPECT_TRUE(Eaten(*b).empty()) << "player two's maze is a fresh one";
    EXPECT_TRUE(b->PlayerTwoText->enabled);
    EXPECT_FALSE(b->PlayerText->enabled);
    EXPECT_TRUE(b->ReadyText->enabled);
    EXPECT_TRUE(SameColour(b->twoUpText->colour, upMark)) << "2UP carries the mark";
    EXPECT_FALSE(SameColour(b->oneUpText->colour, upMark));
    EXPECT_EQ(b->oneUpScoreText->text, std::to_string(oneScore));
    EXPECT_EQ(b->pausePlayerText->text, "PLAYER TWO");
    w.Run(2.3f);
    EXPECT_FALSE(b->PlayerTwoText->enabled) << "hidden as the movers come on stage";
    w.Run(kPastStart - 2.3f + 1.0f);
    EXPECT_GT(w.state().playerTwoScore, 0);
    EXPECT_EQ(w.state().playerOneScore, oneScore) << "points go to the player up";
    EXPECT_EQ(b->playerTwoPelletsConsume, w.state().playerTwoScore / 10);

    LoseALife();
    w.eng.RunFrame(kFrame);
    b = &w.board();
    EXPECT_TRUE(w.state().isPlayerOneUp);
    EXPECT_EQ(w.state().nomletLives, 2);
    EXPECT_EQ(w.state().waitingLives, 2);
    EXPECT_EQ(Eaten(*b), oneAte) << "player one's maze as they left it";
    EXPECT_EQ(b->playerOnePelletsConsume, static_cast<std::int32_t>(oneAte.size()));
    EXPECT_TRUE(b->PlayerText->enabled);
    EXPECT_TRUE(SameColour(b->oneUpText->colour, upMark));
    EXPECT_EQ(b->pausePlayerText->text, "PLAYER ONE");
}

TEST_F(Turns, ALevelWonKeepsTheTurnAndClimbsOnlyThatPlayersLevels) {
    w.Run(kPastStart + 1.0f);
    const std::set<std::pair<int, int>> oneAte = Eaten(w.board());
    LoseALife();
    w.eng.RunFrame(kFrame);
    ASSERT_FALSE(w.state().isPlayerOneUp);
    w.Run(kPastStart);
    GameBoard& won = w.board();
    won.playerTwoPelletsConsume = won.totalPellets;
    const int loads = w.eng.scenes().loadCount();
    w.Run(4.5f);
    ASSERT_EQ(w.eng.scenes().loadCount(), loads + 1);
    EXPECT_FALSE(w.state().isPlayerOneUp) << "the turn stays with the player who cleared it";
    EXPECT_EQ(w.state().playerTwoLevel, 2);
    EXPECT_EQ(w.state().playerOneLevel, 1);
    EXPECT_EQ(w.eng.store().GetInt(game::keys::kLevelToken), 2);
    EXPECT_EQ(w.board().levelno->text, "2");
    EXPECT_TRUE(Eaten(w.board()).empty()) << "the next level opens full";
    EXPECT_TRUE(w.board().PlayerTwoText->enabled);

    w.Run(kPastStart);
    LoseALife();
    w.eng.RunFrame(kFrame);
    ASSERT_TRUE(w.state().isPlayerOneUp);
    EXPECT_EQ(w.board().levelno->text, "1");
    EXPECT_EQ(w.eng.store().GetInt(game::keys::kLevelToken), 1) << "player one's pace";
    EXPECT_EQ(Eaten(w.board()), oneAte);
    // Player two comes back to the level won, opened fresh, and only that.
    EXPECT_TRUE(w.state().leftMazes[1].kept);
    EXPECT_EQ(w.state().playerTwoLevel, 2);
}

TEST_F(Turns, APlayerOutSaysGameOverAndTheOtherFinishesAlone) {
    w.eng.store().SetInt(game::keys::kHighScore, 50);
    w.Run(kPastStart);
    w.state().nomletLives = 1;
    w.state().playerOneScore = 120;
    GameBoard* b = &w.board();
    const int loads = w.eng.scenes().loadCount();
    LoseALife();
    EXPECT_EQ(w.state().nomletLives, 0);
    EXPECT_TRUE(b->playerGameOverText->enabled) << "player one's own GAME OVER";
    EXPECT_TRUE(b->PlayerText->enabled);
    EXPECT_FALSE(b->failedPage->activeSelf()) << "the game goes on";
    w.Run(1.8f);
    EXPECT_EQ(w.eng.scenes().loadCount(), loads) << "shown a moment before the turn passes";
    w.Run(0.4f);
    ASSERT_EQ(w.eng.scenes().loadCount(), loads + 1);
    EXPECT_FALSE(w.state().isPlayerOneUp);
    EXPECT_EQ(w.state().waitingLives, 0) << "player one is out";

    // Player two plays on alone: deaths restart in place, no turn to pass.
    w.Run(kPastStart);
    w.state().playerTwoScore = 300;
    for (int lives = 2; lives >= 1; --lives) {
        LoseALife();
        EXPECT_EQ(w.state().nomletLives, lives);
        EXPECT_FALSE(w.state().isPlayerOneUp);
        EXPECT_TRUE(w.board().PlayerTwoText->enabled) << "PLAYER TWO and READY! again";
        w.Run(2.5f);
    }
    EXPECT_EQ(w.eng.scenes().loadCount(), loads + 1);
    b = &w.board();
    LoseALife();
    w.Run(0.5f);
    ASSERT_TRUE(b->failedPage->activeSelf());
    EXPECT_EQ(b->failOneUpScore->text, "120");
    EXPECT_EQ(b->failTwoUpScore->text, "300");
    EXPECT_TRUE(b->failTwoUpScore->gameObject().activeSelf());
    EXPECT_FALSE(b->fascore->gameObject().activeSelf());
    EXPECT_EQ(w.eng.store().GetInt(game::keys::kHighScore), 300) << "the best of either player";
    EXPECT_EQ(b->failhighsc->text, "300");
    w.Run(2.6f);
    EXPECT_EQ(w.scene().name(), "GameMenu2");
    EXPECT_EQ(w.state().playerOneScore, 0);
    EXPECT_EQ(w.state().playerTwoScore, 0);
}

// Player two's bonus item is player two's points; the item's place in their maze is their own.
TEST_F(Turns, PlayerTwosBonusItemScoresForPlayerTwo) {
    w.Run(kPastStart);
    LoseALife();
    w.eng.RunFrame(kFrame);
    w.Run(kPastStart);
    GameBoard& b = w.board();
    engine::SceneObject* item = b.BonusItemfood[0];
    item->SetActive(true);
    w.eng.RunFrame(kFrame);
    const std::int32_t points = item->GetComponent<game::Tile>()->pointValue;
    const std::int32_t before = w.state().playerTwoScore;
    const std::int32_t oneBefore = w.state().playerOneScore;
    w.hero().OnTriggerEnter(*item);
    EXPECT_EQ(w.state().playerTwoScore, before + points);
    EXPECT_EQ(w.state().playerOneScore, oneBefore);
}

// A pause pressed as the turn passes is left behind with the old maze: the next player's turn
// opens running.
TEST_F(Turns, APauseAsTheTurnPassesDoesNotHoldTheNextTurn) {
    w.Run(kPastStart);
    w.board().StartDeath();
    w.Run(3.9f - 0.25f);
    w.board().TransferGamePlayToPausePage();
    w.Run(0.5f);
    EXPECT_FALSE(w.state().isPlayerOneUp);
    EXPECT_EQ(w.eng.time().timeScale, 1.0f);
    EXPECT_FALSE(w.state().pause);
    EXPECT_FALSE(w.board().PausePage->activeSelf());
    w.Run(kPastStart);
    EXPECT_TRUE(w.hero().canMove);
}

// RESTART in a two-player game starts both players again, player one up.
TEST_F(Turns, RestartStartsBothPlayersAgain) {
    w.Run(kPastStart);
    LoseALife();
    w.eng.RunFrame(kFrame);
    w.state().playerTwoScore = 40;
    w.board().ResetScene();
    w.eng.RunFrame(kFrame);
    EXPECT_TRUE(w.state().isPlayerOneUp);
    EXPECT_EQ(w.state().nomletLives, 3);
    EXPECT_EQ(w.state().waitingLives, 3);
    EXPECT_EQ(w.state().playerTwoScore, 0);
    EXPECT_FALSE(w.state().leftMazes[0].kept);
    EXPECT_TRUE(Eaten(w.board()).empty());
}

// Puzzle levels are one player's: choosing puzzle sets the selector back to 1 PLAYER, and a
// one-player game never passes a turn.
TEST(TurnsChoice, PuzzleModeIsOnePlayersAndOnePlayerNeverPassesATurn) {
    FlowWorld w;
    w.Load("GameMenu");
    game::GameMenu& menu = *w.scene().Find("Menu")->GetComponent<game::GameMenu>();
    w.eng.input().ReleaseKey(engine::Key::Down);
    w.eng.RunFrame(kFrame);
    ASSERT_FALSE(w.state().isOnePlayerGame);
    menu.Transfer();
    menu.TransferToPuzzleLevelPage();
    EXPECT_TRUE(w.state().isOnePlayerGame);
    EXPECT_FLOAT_EQ(menu.playerSelector->gameObject().localPosition().y,
                    menu.playerText1->gameObject().localPosition().y);

    FlowWorld one;
    one.LoadLevel();
    one.Run(kPastStart);
    const int loads = one.eng.scenes().loadCount();
    one.board().StartDeath();
    one.Run(7.0f);
    EXPECT_EQ(one.eng.scenes().loadCount(), loads);
    EXPECT_TRUE(one.state().isPlayerOneUp);
    EXPECT_TRUE(one.board().playerOneScoreText->gameObject().activeSelf());
    EXPECT_FALSE(one.board().oneUpText->gameObject().activeSelf());
}

}  // namespace
