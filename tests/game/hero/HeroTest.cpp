// The hero on small fixture mazes: setting off, turning, stopping, tunnels, swipes, eating,
// facing and the speed table. Each maze is drawn to show one way the movement can go wrong.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.hpp"
#include "engine/Engine.hpp"
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "game/Game.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/frontend/Options.hpp"
#include "game/hero/Nomlet.hpp"
#include "game/maze/Node.hpp"
#include "game/play/GameBoard.hpp"

namespace {

using engine::Vec2;

constexpr float kFrame = 1.0f / 60.0f;

// One fixture level running in a fresh engine, the hero already free to move.
class HeroLevel : public ::testing::Test {
  protected:
    void Load(const std::string& name) {
        game_.reset();  // a game ends before its engine
        eng_ = std::make_unique<engine::Engine>(engine::Services{});
        files_ = std::make_unique<game::SceneFiles>(ORBIVALE_TEST_FIXTURES, /*check=*/false,
                                                    ORBIVALE_SCENES_DIR);
        game_.emplace(*eng_, *files_);
        std::string err;
        ASSERT_TRUE(eng_->scenes().LoadNow(name, err)) << err;
        eng_->RunFrame(kFrame);
        hero_ = eng_->scenes().active()->Find("Nomlet")->GetComponent<game::Nomlet>();
        ASSERT_NE(hero_, nullptr);
        hero_->canMove = true;
    }
    [[nodiscard]] Vec2 At() const { return hero_->gameObject().position().xy(); }
    void Run(int frames, float dt = kFrame) {
        for (int i = 0; i < frames; ++i) {
            eng_->RunFrame(dt);
        }
    }
    // Runs frames until the hero stands on the cell, or fails after a generous limit.
    void RunUntilAt(Vec2 cell) {
        for (int i = 0; i < 2000; ++i) {
            if ((At() - cell).SqrMagnitude() < 1e-6f) {
                return;
            }
            eng_->RunFrame(kFrame);
        }
        FAIL() << "hero never reached (" << cell.x << ", " << cell.y << "), is at (" << At().x
               << ", " << At().y << ")";
    }
    void Swipe(Vec2 from, Vec2 to) {
        eng_->input().SetTouches(1, {engine::TouchPhase::Began, from});
        eng_->RunFrame(kFrame);
        eng_->input().SetTouches(1, {engine::TouchPhase::Ended, to});
        eng_->RunFrame(kFrame);
        eng_->input().SetTouches(0, {});
    }
    [[nodiscard]] game::GameBoard* Board() const {
        return eng_->scenes().active()->Find("Game")->GetComponent<game::GameBoard>();
    }

    std::unique_ptr<engine::Engine> eng_;
    std::unique_ptr<game::SceneFiles> files_;
    std::optional<game::Game> game_;
    game::Nomlet* hero_{nullptr};
};

TEST_F(HeroLevel, SetsOffLeftFromTheStart) {
    Load("Loop");
    const Vec2 start = At();
    Run(10);
    EXPECT_LT(At().x, start.x);
    EXPECT_FLOAT_EQ(At().y, start.y);
}

TEST_F(HeroLevel, StandsWhenTheStartHasNoWayLeft) {
    Load("WallStart");
    const Vec2 start = At();
    Run(30);
    EXPECT_FLOAT_EQ(At().x, start.x);
    EXPECT_FLOAT_EQ(At().y, start.y);
}

// A life restarts on a start with no way left: the run the death cut short must not go on from
// there, through the wall, toward the junction it was heading for.
TEST_F(HeroLevel, RestartOnAStartWithNoWayLeftStandsOnTheStart) {
    Load("WallStart");
    const Vec2 start = At();
    hero_->ChangePosition(Vec2::Right());
    Run(20);
    ASSERT_GT(At().x, start.x + 0.5f);
    hero_->MoveToStartingPosition();
    hero_->Restart();
    for (int i = 0; i < 60; ++i) {
        eng_->RunFrame(kFrame);
        ASSERT_EQ(At(), start) << "frame " << i;
    }
    hero_->ChangePosition(Vec2::Right());
    Run(10);
    EXPECT_GT(At().x, start.x);
    EXPECT_FLOAT_EQ(At().y, start.y);
}

// A key, d-pad or stick press is a whole swipe: the hero turns in the frame it arrives, and
// it lasts that frame only.
TEST_F(HeroLevel, ASteerTurnsInTheFrameItArrives) {
    Load("Loop");
    Run(5);
    const float before = At().x;
    eng_->input().Steer(Vec2::Right());
    eng_->RunFrame(kFrame);
    EXPECT_EQ(hero_->direction, Vec2::Right());
    EXPECT_GT(At().x, before);
    EXPECT_EQ(eng_->input().steer(), Vec2::Zero());
    hero_->ChangePosition(Vec2::Left());
    eng_->RunFrame(kFrame);
    EXPECT_EQ(hero_->direction, Vec2::Left()) << "the press is not read again";
}

// A reversal between junctions must not wait for the next junction.
TEST_F(HeroLevel, ReversesMidCorridorInTheSameFrame) {
    Load("Loop");
    Run(5);
    const float before = At().x;
    ASSERT_GT(before, 3.0f);
    hero_->ChangePosition(Vec2::Right());
    eng_->RunFrame(kFrame);
    EXPECT_GT(At().x, before);
    EXPECT_EQ(hero_->direction, Vec2::Right());
}

// Up is asked for before the first junction, which opens only down; the turn must survive it
// and be taken at the second junction.
TEST_F(HeroLevel, BufferedTurnWaitsForTheFirstJunctionWhereItOpens) {
    Load("Spur");
    hero_->ChangePosition(Vec2::Up());
    RunUntilAt({1.0f, 3.0f});
    EXPECT_EQ(hero_->nextDirection, Vec2::Up());
    Run(10);
    EXPECT_FLOAT_EQ(At().x, 1.0f);
    EXPECT_GT(At().y, 3.0f);
}

TEST_F(HeroLevel, StopsAtAWallAndRestartsOnlyOnAnOpenRequest) {
    Load("Loop");
    RunUntilAt({1.0f, 1.0f});
    Run(30);
    EXPECT_EQ(hero_->direction, Vec2::Zero());
    EXPECT_EQ(At(), (Vec2{1.0f, 1.0f}));
    hero_->ChangePosition(Vec2::Left());  // still a wall
    Run(30);
    EXPECT_EQ(At(), (Vec2{1.0f, 1.0f}));
    hero_->ChangePosition(Vec2::Up());
    Run(10);
    EXPECT_FLOAT_EQ(At().x, 1.0f);
    EXPECT_GT(At().y, 1.0f);
}

TEST_F(HeroLevel, StoppedHeroShowsTheIdleSprite) {
    Load("Loop");
    RunUntilAt({1.0f, 1.0f});
    Run(2);
    const auto* sprite = hero_->gameObject().GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->sprite, engine::Sprite("heroIdle"));
    EXPECT_FALSE(hero_->gameObject().GetComponent<engine::Animator>()->enabled);
}

// Arriving at a mouth sends the hero out of the other one, heading on; it must not be sent back
// from the mouth it came out of.
TEST_F(HeroLevel, TunnelSendsTheHeroThroughOncePerArrival) {
    Load("Tunnel");
    int jumps = 0;
    float last = At().x;
    // Three cells to the left mouth, then two cells on from the right one.
    for (int i = 0; i < 80; ++i) {
        eng_->RunFrame(kFrame);
        if (std::abs(At().x - last) > 2.0f) {
            ++jumps;
        }
        last = At().x;
    }
    EXPECT_EQ(jumps, 1);
    EXPECT_GT(At().x, 3.0f);
    EXPECT_LT(At().x, 6.0f);
    EXPECT_EQ(hero_->direction, Vec2::Left());
}

// A long frame carries the hero past a junction in one step; the next frame must still stop
// there and take the buffered turn, not carry on to a later junction.
TEST_F(HeroLevel, LongFrameNeverSkipsAJunction) {
    Load("Loop");
    hero_->ChangePosition(Vec2::Up());
    Run(4, 0.5f);
    EXPECT_FLOAT_EQ(At().x, 3.0f);
    EXPECT_GT(At().y, 1.0f);
}

TEST_F(HeroLevel, FrozenTimeStopsMovementButSwipesStillBuffer) {
    Load("Loop");
    Run(3);
    eng_->time().timeScale = 0.0f;
    const Vec2 before = At();
    Swipe({100.0f, 100.0f}, {100.0f, 200.0f});
    Run(20);
    EXPECT_EQ(At(), before);
    EXPECT_EQ(hero_->nextDirection, Vec2::Up());
    eng_->time().timeScale = 1.0f;
    Run(60);
    EXPECT_FLOAT_EQ(At().x, 3.0f);
    EXPECT_GT(At().y, 1.0f);
}

// Down stays buffered from the start, over the entrance, to the end of the corridor: the door
// below the entrance is open to eyes but must stay shut to the hero.
TEST_F(HeroLevel, NeverTurnsDownAtTheHouseEntrance) {
    Load("Entrance");
    hero_->ChangePosition(Vec2::Down());
    float lowest = At().y;
    for (int i = 0; i < 120; ++i) {
        eng_->RunFrame(kFrame);
        lowest = std::min(lowest, At().y);
    }
    EXPECT_FLOAT_EQ(lowest, 3.0f);
    EXPECT_EQ(At(), (Vec2{1.0f, 3.0f}));
    EXPECT_EQ(hero_->direction, Vec2::Zero());
}

struct SwipeCase {
    const char* name;
    int fingers;
    Vec2 from;
    Vec2 to;
    Vec2 expected;  // the buffered direction afterwards; zero when the swipe is ignored
};

class HeroSwipe : public HeroLevel, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(HeroSwipe, SteersByTheLongerAxis) {
    const SwipeCase& c = GetParam();
    Load("Loop");
    ASSERT_EQ(hero_->nextDirection, Vec2::Zero());
    eng_->input().SetTouches(c.fingers, {engine::TouchPhase::Began, c.from});
    eng_->RunFrame(kFrame);
    eng_->input().SetTouches(c.fingers, {engine::TouchPhase::Ended, c.to});
    eng_->RunFrame(kFrame);
    EXPECT_EQ(hero_->nextDirection, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    HeroSwipes, HeroSwipe,
    ::testing::Values(SwipeCase{"ExactDiagonalIsVertical", 1, {100, 100}, {130, 130}, Vec2::Up()},
                      SwipeCase{
                          "ElevenRightTenUpIsRight", 1, {100, 100}, {111, 110}, Vec2::Right()},
                      SwipeCase{"ZeroDisplacement", 1, {100, 100}, {100, 100}, Vec2::Zero()},
                      SwipeCase{"TwoFingers", 2, {100, 100}, {100, 200}, Vec2::Zero()}),
    [](const auto& test) { return std::string(test.param.name); });

// Quick swipes (the options page): off, only the release turns the hero; on, the drag turns it
// once the finger has come the chosen distance, each further stretch of the drag may turn it
// again, and the lifting finger's last few pixels turn it nowhere.
TEST_F(HeroLevel, QuickSwipesTurnOnceTheFingerHasComeTheChosenDistance) {
    struct Step {
        engine::TouchPhase phase;
        Vec2 at;
        Vec2 expected;  // the buffered direction after the frame
    };
    struct Case {
        const char* name;
        std::int32_t distance;  // stored; 0 off
        std::vector<Step> steps;
    };
    using P = engine::TouchPhase;
    const std::vector<Case> cases{
        {"OffWaitsForTheRelease",
         0,
         {{P::Began, {100, 100}, Vec2::Zero()},
          {P::Moved, {100, 200}, Vec2::Zero()},
          {P::Ended, {100, 200}, Vec2::Up()}}},
        {"ShortOfTheDistanceWaits",
         40,
         {{P::Began, {100, 100}, Vec2::Zero()},
          {P::Moved, {100, 139}, Vec2::Zero()},
          {P::Ended, {100, 139}, Vec2::Up()}}},
        {"TurnsMidDragThenAgain",
         24,
         {{P::Began, {100, 100}, Vec2::Zero()},
          {P::Moved, {100, 124}, Vec2::Up()},
          {P::Moved, {130, 126}, Vec2::Right()},
          {P::Ended, {135, 127}, Vec2::Right()}}},
        {"TheLiftAfterATurnSaysNothing",
         64,
         {{P::Began, {100, 100}, Vec2::Zero()},
          {P::Moved, {100, 36}, Vec2::Down()},
          {P::Ended, {120, 30}, Vec2::Down()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game_.reset();  // the game goes before the engine it runs on is replaced
        Load("Loop");
        eng_->store().SetInt(game::keys::kQuickSwipe, c.distance);
        for (const Step& s : c.steps) {
            eng_->input().SetTouches(1, {s.phase, s.at});
            eng_->RunFrame(kFrame);
            EXPECT_EQ(hero_->nextDirection, s.expected) << s.at.x << ", " << s.at.y;
        }
    }
}

TEST_F(HeroLevel, EatsEachPelletOnceForTenPoints) {
    Load("Loop");
    RunUntilAt({1.0f, 1.0f});
    EXPECT_EQ(game::State(*eng_).playerOneScore, 30);
    EXPECT_EQ(Board()->playerOnePelletsConsume, 3);
    for (const float column : {1.0f, 2.0f, 3.0f}) {
        const auto* pellet =
            Board()->board.TileAt({column, 1.0f})->GetComponent<engine::SpriteRenderer>();
        EXPECT_FALSE(pellet != nullptr && pellet->enabled) << "pellet " << column << " still shown";
    }
    // Back over the eaten cells to the far end: only the three new pellets count.
    hero_->ChangePosition(Vec2::Right());
    RunUntilAt({7.0f, 1.0f});
    EXPECT_EQ(game::State(*eng_).playerOneScore, 60);
    EXPECT_EQ(Board()->playerOnePelletsConsume, 6);
}

std::vector<std::string> ChompsPlayed(const engine::Engine& e) {
    std::vector<std::string> out;
    for (const auto& s : e.soundEvents()) {
        if (s.kind == engine::SoundEvent::Kind::PlayOnce) {
            out.emplace_back(s.clip.Name());
        }
    }
    return out;
}

TEST_F(HeroLevel, ChompsAlternateAndStaySilentWhileSoundIsOff) {
    Load("Loop");
    std::vector<std::string> played;
    // Pellets at columns 3, 2 and 1: the middle one is eaten with sound off.
    const auto runToColumn = [&](float x) {
        for (int i = 0; i < 600 && std::abs(At().x - x) > 1e-4f; ++i) {
            eng_->RunFrame(kFrame);
            for (auto& c : ChompsPlayed(*eng_)) {
                played.push_back(c);
            }
        }
    };
    runToColumn(3.0f);
    eng_->store().SetInt("MusicToken", 1);
    runToColumn(2.0f);
    eng_->store().SetInt("MusicToken", 0);
    runToColumn(1.0f);
    // Back past the eaten ones to the pellet at column 5: the other chomp's turn.
    hero_->ChangePosition(Vec2::Right());
    runToColumn(5.0f);
    EXPECT_EQ(played, (std::vector<std::string>{"chomp1", "chomp1", "chomp2"}));
}

struct FacingCase {
    Vec2 direction;
    float scaleX;
    float rotation;
};

TEST_F(HeroLevel, FacesItsDirection) {
    Load("Loop");
    const FacingCase cases[] = {{Vec2::Left(), -1.0f, 0.0f},
                                {Vec2::Right(), 1.0f, 0.0f},
                                {Vec2::Up(), 1.0f, 90.0f},
                                {Vec2::Down(), 1.0f, 270.0f}};
    for (const FacingCase& c : cases) {
        hero_->direction = c.direction;
        hero_->UpdateOrientation();
        const engine::SceneObject& o = hero_->gameObject();
        EXPECT_FLOAT_EQ(o.localScale().x, c.scaleX) << c.direction.x << "," << c.direction.y;
        EXPECT_FLOAT_EQ(o.localEulerAngles().z, c.rotation)
            << c.direction.x << "," << c.direction.y;
        EXPECT_EQ(hero_->orientation, c.direction);
    }
}

}  // namespace
