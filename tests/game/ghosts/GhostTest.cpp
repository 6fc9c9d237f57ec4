// Ghost rules: the mode schedule, frightened mode, chase targets, junction choice, the house.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "engine/Rendering.hpp"
#include "engine/Vec2.hpp"
#include "game/Game.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/maze/HomeRoutes.hpp"
#include "game/maze/Node.hpp"
#include "tests/game/play/FlowWorld.hpp"

namespace {

using engine::Vec2;
using flowtest::FlowWorld;
using game::Ghost;
using game::Mode;

// Drives single ghosts by hand and checks the mode, target, direction or place they end up with.
// GhostFixture loads a level and calls Ghost::Update directly with a chosen deltaTime, so the hero
// and the frame loop do not interfere. Its Decide sets a ghost down at a junction for the tests
// about turning. EyesOnTheHouseLoop works the same way on a small maze with an engine of its own,
// and also checks the measured route home. Timers and modes carry over from tick to tick, so the
// order of the steps inside a test matters.
Vec2 At(const game::Node* n) {
    return n->gameObject().position().xy();
}

// Level 1 values: the level token is what the ghosts read when the scene starts.
class GhostFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        w.eng.store().SetInt(game::keys::kLevelToken, 1);
        w.LoadLevel();
    }

    // One frame tick of a single ghost with `dt`, nothing else of the scene running.
    void Tick(Ghost& g, float dt) {
        w.eng.time().deltaTime = dt;
        // Set again on each tick, so a test does not depend on whether the level's opening has let
        // the ghosts go yet.
        g.canMove = true;
        g.Update();
    }
    void TickFor(Ghost& g, float seconds, float dt) {
        // Rounded, because the float quotient can land just under a whole number and truncating
        // would then drop a tick. 7 s at 0.25 gives 28 ticks.
        const int steps = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < steps; ++i) {
            Tick(g, dt);
        }
    }

    // Puts `g` just past `at`, coming from `from` in `dir`, so its next tick picks a junction.
    game::Node* Decide(Ghost& g, game::Node* from, game::Node* at, Vec2 dir, Mode mode) {
        g.isInGhostHouse = false;
        g.currentMode = mode;
        g.previousNode = from;
        g.targetNode = at;
        g.currentNode = nullptr;
        g.direction = dir;
        const Vec2 p = At(at) + dir * 0.01f;
        g.gameObject().SetPosition({p.x, p.y, 0.0f});
        // Zero time lets the ghost choose its way without its timers moving on or the ghost
        // travelling further. The node it chose is then its target, or null if there was none to
        // choose.
        Tick(g, 0.0f);
        return g.targetNode;
    }
    game::Node* NodeAt(float x, float y) { return w.board().board.NodeAt({x, y}); }

    FlowWorld w;
};

TEST_F(GhostFixture, ScatterAndChaseAlternateOnTheLevelScheduleThenChaseForGood) {
    Ghost& g = w.ghost("Ghost_Blinky");
    struct Phase {
        Mode mode;
        float seconds;
    };
    const Phase phases[] = {{Mode::Scatter, 7}, {Mode::Chase, 20},  {Mode::Scatter, 7},
                            {Mode::Chase, 20},  {Mode::Scatter, 5}, {Mode::Chase, 1033},
                            {Mode::Scatter, 5}};
    // A quarter is exact in binary, so even the 4132 ticks of the 1033 s phase add up without
    // drift and land exactly on the limit.
    constexpr float dt = 0.25f;
    ASSERT_EQ(g.currentMode, Mode::Scatter);
    for (const Phase& p : phases) {
        // A phase ends when its timer passes the limit, not when it reaches it: after 28 ticks the
        // first scatter stands at 7 s and still holds, and the 29th tick, at 7.25 s, ends it. The
        // timer must then start from zero. If the extra 0.25 s were carried over, the next phase
        // would end a tick early and fail the first check.
        TickFor(g, p.seconds, dt);
        ASSERT_EQ(g.currentMode, p.mode) << "still in the phase at its limit";
        Tick(g, dt);
        ASSERT_NE(g.currentMode, p.mode) << "switched on the first frame past the limit";
    }
    // Far longer than the longest phase above, 1033 s, so a schedule that still had a switch to
    // make would have had time for it.
    TickFor(g, 5000.0f, dt);
    EXPECT_EQ(g.currentMode, Mode::Chase);
}

TEST_F(GhostFixture, FrightenedModeSuspendsTheScheduleAndRestartsOnASecondPellet) {
    Ghost& g = w.ghost("Ghost_Blinky");
    constexpr float dt = 0.25f;
    TickFor(g, 3.0f, dt);
    g.StartFrightenedMode();
    TickFor(g, 5.0f, dt);
    g.StartFrightenedMode();
    EXPECT_EQ(g.previousMode, Mode::Scatter) << "a second pellet must not forget scatter";
    // This makes 14.75 s since the first pellet but 9.75 s since the second, so the ghost is still
    // frightened here only if the count began again.
    TickFor(g, 9.75f, dt);
    EXPECT_EQ(g.currentMode, Mode::Frightened) << "the second pellet restarts the 10 s";
    // This tick brings the count to exactly 10 s and ends the mode. Frightened mode ends on
    // reaching its limit, while a schedule phase lasts until its limit is passed.
    Tick(g, dt);
    ASSERT_EQ(g.currentMode, Mode::Scatter);
    EXPECT_FLOAT_EQ(g.movespeed, g.normalMoveSpeed);
    // Three seconds of scatter were already counted before the pellet.
    TickFor(g, 4.0f, dt);
    // 3 + 4 is exactly the 7 s limit, so scatter still holds, and the next tick makes 7.25 s and
    // ends it. Had the frightened time, or even the one tick that ended it, been counted too,
    // chase would have begun already.
    EXPECT_EQ(g.currentMode, Mode::Scatter);
    Tick(g, dt);
    EXPECT_EQ(g.currentMode, Mode::Chase);
}

TEST_F(GhostFixture, FrightenedGhostBlinksWhiteAndBlueFromSecondSeven) {
    Ghost& g = w.ghost("Ghost_Blinky");
    const auto* animator = g.gameObject().GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    g.StartFrightenedMode();
    // A power of two, so the running sum t is exact and can be compared with the ghost's own
    // count.
    constexpr float dt = 1.0f / 64.0f;
    float t = 0.0f;
    int toggles = 0;
    engine::AnimatorController last = animator->controller;
    EXPECT_EQ(last, g.GhostBlue);
    // Stops short of 10 s, where the end of frightened mode would change the controller for
    // another reason and count as a blink.
    while (t < 9.9f) {
        Tick(g, dt);
        t += dt;
        if (t < 7.0f) {
            ASSERT_EQ(animator->controller, g.GhostBlue) << "at " << t;
        }
        if (!(animator->controller == last)) {
            if (toggles == 0) {
                EXPECT_EQ(animator->controller, g.GhostWhite) << "white comes first";
                EXPECT_LT(t, 7.25f);
            }
            ++toggles;
            last = animator->controller;
        }
    }
    // A lower bound, so the blink rate may be tuned as long as at least four changes fit between
    // second 7 and 9.9.
    EXPECT_GE(toggles, 4);
}

TEST_F(GhostFixture, ChaseTargetsFollowEachGhostsRule) {
    struct Case {
        const char* ghost;
        Vec2 heroAt;
        Vec2 facing;
        Vec2 ghostAt;
        Vec2 expected;
        bool expectHome;
    };
    // Blinky's case shows halves rounding to the even cell: 2.5 gives 2 and 3.5 gives 4. Pink aims
    // four cells ahead of the hero, so from (10, 5) facing left it is (6, 5). Orange depends on
    // its distance to the hero: about 9.01 is over 8 and gives the hero's cell, 7 is under 8 and
    // gives the home node, and exactly 8 gives (0, 0).
    const Case cases[] = {
        {"Ghost_Blinky", {2.5f, 3.5f}, Vec2::Left(), {20, 20}, {2, 4}, false},
        {"Ghost_Pink", {10, 5}, Vec2::Left(), {20, 20}, {6, 5}, false},
        {"Ghost_Pink", {10, 5}, Vec2::Up(), {20, 20}, {10, 9}, false},
        {"Ghost_Blue", {10, 5}, Vec2::Right(), {20, 20}, {26.627f, 35.627f}, false},
        {"Ghost_Orange", {14, 10.4f}, Vec2::Left(), {5, 10}, {14, 10}, false},
        {"Ghost_Orange", {12, 10}, Vec2::Left(), {5, 10}, {}, true},
        {"Ghost_Orange", {13, 10}, Vec2::Left(), {5, 10}, {0, 0}, false},
    };
    // Blue's target is measured from Blinky, so he is fixed at (4, 13), and the loop below leaves
    // him there whatever the table says. Two cells ahead of the hero is (12, 5), which is 11.314
    // from Blinky. Twice that is 22.627, and the expected point is 4 + 22.627 and 13 + 22.627.
    w.scene().Find("Ghost_Blinky")->SetPosition({4, 13, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ghost) + " hero at " + std::to_string(c.heroAt.x) + "," +
                     std::to_string(c.heroAt.y));
        w.hero().gameObject().SetPosition({c.heroAt.x, c.heroAt.y, 0});
        w.hero().orientation = c.facing;
        Ghost& g = w.ghost(c.ghost);
        if (g.gameObject().name() != "Ghost_Blinky") {
            g.gameObject().SetPosition({c.ghostAt.x, c.ghostAt.y, 0});
        }
        const Vec2 expected = c.expectHome ? At(g.homeNode) : c.expected;
        const Vec2 got = g.GetTagetTile();
        EXPECT_NEAR(got.x, expected.x, 0.01f);
        EXPECT_NEAR(got.y, expected.y, 0.01f);
    }
}

TEST_F(GhostFixture, FrightenedTargetsCoverTheBoardColumns) {
    const Ghost& g = w.ghost("Ghost_Pink");
    bool sawFirst = false;
    bool sawLast = false;
    // With 28 columns drawn evenly, the chance of 2000 draws missing a given end column is about e
    // to the power of -73, so the test does not fail by bad luck. The exact comparisons with 0 and
    // 27 rely on whole columns being drawn.
    for (int i = 0; i < 2000; ++i) {
        const Vec2 t = g.GetRandomTile();
        ASSERT_GE(t.x, 0.0f);
        ASSERT_LE(t.x, 27.0f);
        sawFirst = sawFirst || t.x == 0.0f;
        sawLast = sawLast || t.x == 27.0f;
    }
    EXPECT_TRUE(sawFirst && sawLast);
}

TEST_F(GhostFixture, JunctionChoiceBreaksTiesInNeighbourOrder) {
    Ghost& g = w.ghost("Ghost_Blinky");
    game::Node* junction = NodeAt(6, 26);
    ASSERT_NE(junction, nullptr);
    ASSERT_GE(junction->neigbours.size(), 2u);
    // The test rests on this order, so it is asserted first: a changed maze then fails here and
    // not as a puzzling wrong turn.
    ASSERT_EQ(junction->ValidDirection[0], Vec2::Up());
    ASSERT_EQ(junction->ValidDirection[1], Vec2::Left());
    // A scatter corner exactly halfway between the up and the left neighbour.
    engine::SceneObject& mark = w.scene().CreateObject("TieMark");
    auto& home = mark.AddComponent<game::Node>();
    // The midpoint is equally far from both neighbours, so distance cannot decide between them.
    // Scatter aims at homeNode, which is why a node of the test's own is put there.
    const Vec2 mid = (At(junction->neigbours[0]) + At(junction->neigbours[1])) * 0.5f;
    mark.SetPosition({mid.x, mid.y, 0});
    g.homeNode = &home;
    game::Node* from = NodeAt(12, 26);
    ASSERT_NE(from, nullptr);
    // Up is listed first and wins, so a later neighbour has to be strictly nearer to replace an
    // earlier one.
    EXPECT_EQ(Decide(g, from, junction, Vec2::Left(), Mode::Scatter), junction->neigbours[0]);
    EXPECT_EQ(g.direction, Vec2::Up());
}

TEST_F(GhostFixture, DeadEndLeavesNoTarget) {
    Ghost& g = w.ghost("Ghost_Blinky");
    game::Node* end = NodeAt(13, 29);
    game::Node* from = NodeAt(12, 29);
    ASSERT_NE(end, nullptr);
    ASSERT_NE(from, nullptr);
    ASSERT_EQ(end->neigbours.size(), 1u);
    // The one way out is back where the ghost came from, and a ghost does not turn round at a
    // junction. No candidate is left, so callers of the choice must expect a null target.
    EXPECT_EQ(Decide(g, from, end, Vec2::Right(), Mode::Chase), nullptr);
}

TEST_F(GhostFixture, OnlyEyesTurnDownThroughTheHouseEntrance) {
    Ghost& g = w.ghost("Ghost_Blinky");
    game::Node* entrance = NodeAt(13, 17);
    game::Node* from = NodeAt(14, 17);
    game::Node* house = NodeAt(13, 15);
    ASSERT_TRUE(entrance != nullptr && from != nullptr && house != nullptr);
    // Both modes aim at the house, so only the entrance rule keeps a living ghost out.
    g.homeNode = house;
    g.ghostHouse = house;
    struct Case {
        Mode mode;
        bool down;
    };
    for (const Case c : {Case{Mode::Scatter, false}, Case{Mode::Consumed, true}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Decide sets position, nodes and direction afresh, so the first case's turn does not
        // affect the second.
        Decide(g, from, entrance, Vec2::Left(), c.mode);
        EXPECT_EQ(g.direction == Vec2::Down(), c.down);
    }
}

// Eaten, a ghost is eyes and no animation; the tick it comes back to life its body is its
// picture again and its animation runs, so nothing later (a won level stopping the animators)
// shows floating eyes.
TEST_F(GhostFixture, EyesEndTheTickTheGhostComesBackToLife) {
    Ghost& g = w.ghost("Ghost_Blinky");
    auto* sprite = g.gameObject().GetComponent<engine::SpriteRenderer>();
    auto* animator = g.gameObject().GetComponent<engine::Animator>();
    ASSERT_TRUE(sprite != nullptr && animator != nullptr);
    // Copied before the ghost is eaten, since being eaten replaces the picture with eyes.
    const engine::Sprite body = sprite->sprite;
    game::Node* entrance = NodeAt(13, 17);
    g.ghostHouse = NodeAt(13, 15);
    g.currentMode = Mode::Frightened;
    // Being touched by the hero while frightened is what turns the ghost into eyes, so this goes
    // through the real change of mode and does not just set the field.
    g.OnTriggerEnter(*w.eng.activeScene()->Find("Nomlet"));
    ASSERT_EQ(g.currentMode, Mode::Consumed);
    Decide(g, NodeAt(14, 17), entrance, Vec2::Left(), Mode::Consumed);
    EXPECT_EQ(sprite->sprite.Name(), "eyesDown");
    EXPECT_FALSE(animator->controller.IsSet());
    // Bounded at 120 ticks, two seconds, so a ghost that never revives fails the assertion below
    // and does not hang the test.
    for (int i = 0; i < 120 && g.currentMode == Mode::Consumed; ++i) {
        Tick(g, 1.0f / 60.0f);
    }
    ASSERT_EQ(g.currentMode, Mode::Chase);
    EXPECT_EQ(sprite->sprite, body);
    // Up, because the revived ghost is already heading for the door.
    EXPECT_EQ(animator->controller, g.ghostUp);
}

// Eyes go through the door down to a waiting place, come back to life there and leave the
// house up the same lane as a waiting ghost does.
TEST_F(GhostFixture, EatenGhostComesBackToLifeInAWaitingPlaceNotInTheDoorway) {
    Ghost& g = w.ghost("Ghost_Blinky");
    game::Node* entrance = NodeAt(13, 17);
    game::Node* place = NodeAt(13, 15);
    ASSERT_TRUE(entrance != nullptr && place != nullptr);
    g.ghostHouse = place;
    // Decide sets the mode but not the speed, so the speed of eyes is given by hand.
    g.movespeed = g.consumeMoveSpeed;
    Decide(g, NodeAt(14, 17), entrance, Vec2::Left(), Mode::Consumed);
    ASSERT_EQ(g.direction, Vec2::Down());
    constexpr float dt = 1.0f / 60.0f;
    float lowest = 100.0f;
    for (int i = 0; i < 120 && g.currentMode == Mode::Consumed; ++i) {
        Tick(g, dt);
        lowest = std::min(lowest, g.gameObject().position().y);
    }
    ASSERT_EQ(g.currentMode, Mode::Chase);
    // The waiting place is on row 15 and the entrance on row 17, so a ghost revived in the doorway
    // between them would not have got below 15.5.
    EXPECT_LT(lowest, 15.5f) << "came back to life in the doorway, at row " << lowest;
    EXPECT_EQ(g.direction, Vec2::Up());
    EXPECT_FALSE(g.isInGhostHouse);
    // Out through the door and past the entrance as an ordinary ghost.
    for (int i = 0; i < 120 && g.gameObject().position().y < 17.0f; ++i) {
        Tick(g, dt);
    }
    EXPECT_GE(g.gameObject().position().y, 17.0f);
    EXPECT_EQ(g.currentMode, Mode::Chase);
}

TEST_F(GhostFixture, HouseReleaseWaitsPerGhostAndAgainAfterARestart) {
    struct Case {
        const char* name;
        float leavesAfter;  // negative: never in the house
    };
    const Case cases[] = {
        {"Ghost_Blinky", -1}, {"Ghost_Pink", 5}, {"Ghost_Blue", 14}, {"Ghost_Orange", 21}};
    constexpr float dt = 0.25f;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "level start" : "after a restart");
        // Runs to 22 s, one second past the longest wait, so that Orange is also seen outside.
        for (float t = dt; t <= 22.0f; t += dt) {
            for (const Case& c : cases) {
                Tick(w.ghost(c.name), dt);
                // At exactly its time a ghost is still waiting: Pink is inside at 5 s and out at
                // 5.25 s. Blinky's negative time makes this false throughout.
                const bool waiting = c.leavesAfter >= 0 && t <= c.leavesAfter;
                ASSERT_EQ(w.ghost(c.name).isInGhostHouse, waiting) << c.name << " at " << t;
            }
        }
        for (const Case& c : cases) {
            // Puts the ghosts back for the second round. If the release timer kept its 22 s, Pink,
            // Blue and Orange would leave on the first tick of that round.
            w.ghost(c.name).MoveToStartingPosition();
            w.ghost(c.name).Restart();
        }
    }
}

TEST_F(GhostFixture, RedGhostFlaggedInTheHouseNeverLeaves) {
    Ghost& g = w.ghost("Ghost_Blinky");
    g.isInGhostHouse = true;
    // Far past the 21 s of the longest wait, so the red ghost is not released by any of the other
    // ghosts' times.
    TickFor(g, 100.0f, 0.25f);
    EXPECT_TRUE(g.isInGhostHouse);
}

// Eyes set down on the house-loop fixture, a junction choice ahead of them, and ticked alone.
class EyesOnTheHouseLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        eng_ = std::make_unique<engine::Engine>(engine::Services{});
        files_ = std::make_unique<game::SceneFiles>(ORBIVALE_TEST_FIXTURES, /*check=*/false,
                                                    ORBIVALE_SCENES_DIR);
        game_.emplace(*eng_, *files_);
        // Must come before the load, because the ghosts read the level when the scene starts.
        eng_->store().SetInt(game::keys::kLevelToken, 1);
        std::string err;
        ASSERT_TRUE(eng_->scenes().LoadNow("HouseLoop", err)) << err;
        // Lets the scene run a frame before the tests read what its objects set up at the start.
        eng_->RunFrame(kFrame);
        scene_ = eng_->scenes().active();
        ghost_ = scene_->Find("Ghost_Blinky")->GetComponent<Ghost>();
        ASSERT_NE(ghost_, nullptr);
    }

    game::Node* NodeAt(Vec2 cell) const {
        return scene_->Find("Game")->GetComponent<game::GameBoard>()->board.NodeAt(cell);
    }

    static constexpr float kFrame = 1.0f / 60.0f;
    // Members are destroyed in reverse order, so game_ goes before the files and the engine it was
    // built on. Keep this order.
    std::unique_ptr<engine::Engine> eng_;
    std::unique_ptr<game::SceneFiles> files_;
    std::optional<game::Game> game_;
    engine::Scene* scene_{nullptr};
    Ghost* ghost_{nullptr};
};

TEST_F(EyesOnTheHouseLoop, EyesGetHomeFromEveryWayIntoTheLoopAndComeBackToLife) {
    struct Case {
        const char* what;
        Vec2 from;
        Vec2 at;  // the junction the eyes are about to reach, going from `from`
        bool throughTheTunnel;
    };
    const Case cases[] = {
        {"into the loop's near corner from the left", {1, 3}, {3, 3}, false},
        {"round the loop's bottom", {5, 1}, {3, 1}, false},
        {"up the loop's far side", {5, 1}, {5, 3}, false},
        {"far out on the right, where the tunnel is the short way", {5, 3}, {13, 3}, true},
    };
    Ghost& g = *ghost_;
    const Vec2 house = g.ghostHouse->gameObject().position().xy();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game::Node* from = NodeAt(c.from);
        game::Node* at = NodeAt(c.at);
        ASSERT_TRUE(from != nullptr && at != nullptr);
        const Vec2 dir = (c.at - c.from).Normalized();
        g.canMove = true;
        g.isInGhostHouse = false;
        g.currentMode = Mode::Consumed;
        g.movespeed = g.consumeMoveSpeed;
        g.previousNode = from;
        g.targetNode = at;
        g.currentNode = nullptr;
        g.direction = dir;
        // Half a unit short of the junction, so the eyes reach it by moving and choose their way
        // within an ordinary frame.
        const Vec2 start = c.at - dir * 0.5f;
        g.gameObject().SetPosition({start.x, start.y, 0.0f});
        eng_->time().deltaTime = kFrame;
        bool tunnelled = false;
        float nearest = 100.0f;
        int frames = 0;
        // None of these ways home is longer than 19 units: well under two seconds as eyes.
        for (; frames < 600 && g.currentMode == Mode::Consumed; ++frames) {
            g.Update();
            const Vec2 p = g.gameObject().position().xy();
            // The ways that stay in the maze keep to the right of column 0.5, so being left of it
            // means the ghost used the tunnel.
            tunnelled = tunnelled || p.x < 0.5f;
            nearest = std::min(nearest, (p - house).Magnitude());
        }
        if (g.currentMode != Mode::Chase) {
            ADD_FAILURE() << "still eyes after " << frames << " frames, at "
                          << g.gameObject().position().x << ", " << g.gameObject().position().y;
            // Goes on with the next case, so one run shows every way in that fails; a fatal
            // assertion would stop at the first.
            continue;
        }
        EXPECT_LT(frames, 120);
        EXPECT_LT(nearest, 0.5f) << "came back to life short of the house";
        EXPECT_EQ(tunnelled, c.throughTheTunnel);
        // The faster speed of eyes must end together with the mode.
        EXPECT_FLOAT_EQ(g.movespeed, g.normalMoveSpeed);
    }
}

// The way home is measured in units along the corridors, tunnels crossing in no time: from the
// top right corner, left along the top and down through the door is 11; down the side, out
// through the tunnel and round by the left is 15; from the door's junction to the right, round
// the whole maze, 24.
TEST_F(EyesOnTheHouseLoop, TheWayHomeCountsEveryUnitOfEveryCorridor) {
    struct Case {
        Vec2 at;
        Vec2 way;
        float units;
    };
    auto& board = *scene_->Find("Game")->GetComponent<game::GameBoard>();
    // The route is built for one goal, the house, and answers for a node and the exit taken from
    // it.
    const game::HomeRoute& route = board.homeRoutes.To(*ghost_->ghostHouse, board.board);
    // Eyes never turn back: leaving the door's junction to the right they go the whole way round.
    for (const Case c : {Case{{13, 7}, Vec2::Left(), 11.0f}, Case{{13, 7}, Vec2::Down(), 15.0f},
                         Case{{4, 7}, Vec2::Right(), 24.0f}}) {
        SCOPED_TRACE(std::to_string(c.way.x) + "," + std::to_string(c.way.y));
        const game::Node* n = NodeAt(c.at);
        ASSERT_NE(n, nullptr);
        // The size stands for "not found" and is asserted against below, so a direction missing
        // from the node cannot be used as an index.
        std::size_t exit = n->ValidDirection.size();
        for (std::size_t i = 0; i < n->ValidDirection.size(); ++i) {
            if (n->ValidDirection[i] == c.way) {
                exit = i;
            }
        }
        ASSERT_LT(exit, n->ValidDirection.size());
        // The two cases at (13, 7) share a node and differ in length, so the length belongs to the
        // exit and not to the node. To the left it is 13 - 4 = 9 along the top and 2 more down
        // through the door, 11 in all.
        EXPECT_NEAR(route.ByExit(*n, exit), c.units, 1e-3f);
    }
}

}  // namespace
