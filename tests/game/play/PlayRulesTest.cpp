// Rules as a player meets them, in play on the fixture maze: the hero walks onto a super pellet
// and the ghosts turn, slow and blink; every level's speeds; a best score that is on the disk the
// moment it is made; a bonus item eaten at its cell.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Audio.hpp"
#include "engine/FileSettingsStore.hpp"
#include "engine/Rendering.hpp"
#include "engine/Ui.hpp"
#include "game/frontend/Options.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/maze/Node.hpp"
#include "game/maze/Tile.hpp"
#include "tests/engine/SettingsFiles.hpp"
#include "tests/game/play/FlowWorld.hpp"

namespace {

using engine::Vec2;
using flowtest::FlowWorld;
using game::GameBoard;
using game::Ghost;
using game::Mode;

constexpr float kFrame = FlowWorld::kFrame;
constexpr float kPastStart = 4.5f;  // the level's ready pause is over and everyone moves

// Sends the hero from the junction at (column, row) the way `d` points, as a swipe would once it
// stood there.
void PlaceHero(FlowWorld& w, int column, int row, Vec2 d) {
    game::Nomlet& hero = w.hero();
    game::Node* node =
        w.board().board.NodeAt({static_cast<float>(column), static_cast<float>(row)});
    ASSERT_NE(node, nullptr) << "no junction at " << column << ", " << row;
    const float z = hero.gameObject().position().z;
    hero.gameObject().SetPosition({static_cast<float>(column), static_cast<float>(row), z});
    hero.currentNode = node;
    hero.previousNode = nullptr;
    hero.targetNode = nullptr;
    hero.direction = Vec2::Zero();
    hero.ChangePosition(d);
}

// How far a piece goes in one frame while it runs along a corridor: the steps of most frames,
// as a frame that reaches a junction stops on it and a tunnel jumps.
float UsualStep(const std::vector<float>& steps) {
    std::vector<float> sorted = steps;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0.0f : sorted[sorted.size() / 2];
}

Vec2 At(const engine::SceneObject& o) {
    return o.position().xy();
}

bool Shows(const Ghost& g, const engine::AnimatorController& c) {
    const auto* a = g.gameObject().GetComponent<engine::Animator>();
    return a != nullptr && a->controller == c;
}

// The super pellet at (1, 4) is the hero's to eat: from the junction at (6, 4) it walks left onto
// it. From that frame every ghost is frightened, blue and at its frightened speed, with the
// frightened music; from 7 s it blinks white and blue, a tenth of a second each; at 10 s it is
// back in the mode it left, at its own speed, and the music is the normal one again.
TEST(SuperPellet, EatenInPlayFrightensSlowsAndBlinksEveryGhostForItsTime) {
    FlowWorld w;
    w.LoadLevel();
    w.Run(kPastStart);
    Ghost& red = w.ghost("Ghost_Blinky");
    const Mode before = red.currentMode;
    PlaceHero(w, 6, 4, Vec2::Left());
    float walked = 0.0f;
    while (red.currentMode != Mode::Frightened && walked < 2.0f) {
        w.eng.RunFrame(kFrame);
        walked += kFrame;
    }
    ASSERT_EQ(red.currentMode, Mode::Frightened) << "the super pellet frightened nobody";
    EXPECT_EQ(engine::RoundHalfEven(At(w.hero().gameObject())), Vec2(1.0f, 4.0f));
    for (const auto name : flowtest::kGhostNames) {
        EXPECT_EQ(w.ghost(name).currentMode, Mode::Frightened) << name;
    }
    const engine::SoundSource* music = w.board().musicSource();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->clip, w.board().backgroundAudioFrightened);

    std::vector<float> frightenedSteps;
    std::vector<float> switches;  // when the picture went from blue to white or back
    bool white = false;
    float t = 0.0f;
    Vec2 last = At(red.gameObject());
    // Fright lasts 10 s from the frame the pellet was eaten in, which this frame may or may not
    // have counted yet: its last two frames are looked at apart.
    for (; t < 10.0f - 2.5f * kFrame; t += kFrame) {
        w.eng.RunFrame(kFrame);
        ASSERT_EQ(red.currentMode, Mode::Frightened) << "fright ended at " << t + kFrame;
        frightenedSteps.push_back((At(red.gameObject()) - last).Magnitude());
        last = At(red.gameObject());
        const bool nowWhite = Shows(red, red.GhostWhite);
        EXPECT_TRUE(nowWhite || Shows(red, red.GhostBlue)) << "neither blue nor white at " << t;
        if (nowWhite != white) {
            switches.push_back(t + kFrame);
            white = nowWhite;
        }
    }
    EXPECT_NEAR(UsualStep(frightenedSteps) / kFrame, red.frightenedModeMoveSpeed, 0.01f);
    EXPECT_FLOAT_EQ(red.frightenedModeMoveSpeed, 2.9f);
    ASSERT_GE(switches.size(), 2u);
    EXPECT_NEAR(switches.front(), 7.0f, 0.15f) << "the blinking starts at 7 s";
    for (std::size_t i = 1; i < switches.size(); ++i) {
        // A tenth of a second, counted in whole frames of 1/64 s.
        EXPECT_NEAR(switches[i] - switches[i - 1], 0.1f, 0.016f) << "switch " << i;
    }
    EXPECT_GE(switches.size(), 25u);

    w.Run(3 * kFrame);
    EXPECT_EQ(red.currentMode, before) << "fright ends in the mode it interrupted";
    EXPECT_EQ(music->clip, w.board().backgroundAudioNormal);
    std::vector<float> steps;
    last = At(red.gameObject());
    for (int i = 0; i < 32; ++i) {
        w.eng.RunFrame(kFrame);
        steps.push_back((At(red.gameObject()) - last).Magnitude());
        last = At(red.gameObject());
    }
    EXPECT_NEAR(UsualStep(steps) / kFrame, 5.9f, 0.01f);
}

// The speeds every level plays at, measured as the hero runs left from its start along row 7
// and the red ghost runs its first corridor. Levels outside 1 to 22 keep the scene's speeds.
TEST(Speeds, EveryLevelPlaysAtItsHeroSpeedAndTheGhostsAt5Point9) {
    constexpr float kHero[23] = {0.0f, 6.0f, 6.5f, 7.0f, 7.5f, 8.0f,  8.0f, 8.0f,
                                 8.0f, 8.0f, 8.5f, 8.5f, 9.0f, 10.0f, 6.0f, 6.5f,
                                 7.0f, 7.0f, 7.5f, 7.5f, 7.5f, 8.0f,  8.5f};
    float sceneSpeed = 0.0f;
    for (int level = 0; level <= 23; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        FlowWorld w;
        w.eng.store().SetInt(game::keys::kLevelToken, level);
        w.LoadLevel();
        if (level == 0) {
            sceneSpeed = w.hero().speed;
        }
        // Everyone is let go at 4.25 s; the hero meets the wall at column 9 soon after.
        w.Run(4.25f - 3 * kFrame);
        std::vector<float> heroSteps;
        std::vector<float> ghostSteps;
        Vec2 hero = At(w.hero().gameObject());
        Vec2 ghost = At(w.ghost("Ghost_Blinky").gameObject());
        for (int i = 0; i < 16; ++i) {
            w.eng.RunFrame(kFrame);
            heroSteps.push_back((At(w.hero().gameObject()) - hero).Magnitude());
            ghostSteps.push_back((At(w.ghost("Ghost_Blinky").gameObject()) - ghost).Magnitude());
            hero = At(w.hero().gameObject());
            ghost = At(w.ghost("Ghost_Blinky").gameObject());
        }
        const bool tabled = level >= 1 && level <= 22;
        EXPECT_NEAR(UsualStep(heroSteps) / kFrame, tabled ? kHero[level] : sceneSpeed, 0.01f);
        if (tabled) {
            EXPECT_NEAR(UsualStep(ghostSteps) / kFrame, 5.9f, 0.01f);
        }
    }
}

// A store on a real file, in a folder of its own.
class OnDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "orbivale-play-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    [[nodiscard]] std::string File() const { return dir_ + "/settings.toml"; }
    // What another program reading the file and its journal now would find.
    [[nodiscard]] std::int32_t OnTheDisk(const char* key) const {
        settings_test::ReadOnlyFileSystem readOnly;
        engine::FileSettingsStore reader(
            File(), [](std::string_view) {}, readOnly);
        reader.Load();
        return reader.GetInt(key);
    }
    std::string dir_;
};

// Pellets eaten in play lift the score past the stored best: the best is on the disk in the
// frame it is passed, not at exit, in both modes and under each mode's own key.
TEST_F(OnDisk, ABestScoreBeatenInPlayIsOnTheDiskAtOnceUnderItsModesKey) {
    struct Case {
        bool puzzle;
        const char* key;
        const char* otherKey;
    };
    for (const Case c : {Case{false, game::keys::kHighScore, game::keys::kHighScorePuzzle},
                         Case{true, game::keys::kHighScorePuzzle, game::keys::kHighScore}}) {
        SCOPED_TRACE(c.key);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::FileSettingsStore store(File(), [](std::string_view) {});
        store.Load();
        store.SetInt(c.key, 30);
        store.Save();
        FlowWorld w(&store);
        w.state().endlessMode = !c.puzzle;
        w.state().puzzleMode = c.puzzle;
        w.Load("Level14");
        w.Run(kPastStart);
        float t = 0.0f;
        while (w.state().playerOneScore <= 30 && t < 5.0f) {
            w.eng.RunFrame(kFrame);
            t += kFrame;
        }
        ASSERT_EQ(w.state().playerOneScore, 40) << "the hero ate no pellets";
        // The game controller looks at the score before the hero eats, so on the next frame.
        w.eng.RunFrame(kFrame);
        EXPECT_EQ(OnTheDisk(c.key), 40);
        EXPECT_EQ(OnTheDisk(c.otherKey), 0);
    }
}

// The bonus item of the level shows at the 70th pellet at its cell, (14, 13), where the board
// then holds it; the hero walking through that cell eats it for its points and it goes.
TEST(BonusItem, ShowsAtItsCellAndIsEatenThereForItsPoints) {
    FlowWorld w;
    w.LoadLevel();
    w.Run(kPastStart);
    GameBoard& b = w.board();
    b.playerOnePelletsConsume = 70;
    w.Run(2 * kFrame);  // shown at the end of one frame, it takes its cell in its first own
    engine::SceneObject* item = b.BonusItemfood.front();
    ASSERT_TRUE(item->activeSelf());
    EXPECT_EQ(b.board.At(14, 13), item);
    EXPECT_EQ(engine::RoundHalfEven(At(*item)), Vec2(14.0f, 13.0f));
    const std::int32_t points = item->GetComponent<game::Tile>()->pointValue;
    ASSERT_GT(points, 0);
    const std::int32_t score = w.state().playerOneScore;
    // From the junction at (12, 13) the hero walks right along row 13 through the item's cell.
    PlaceHero(w, 12, 13, Vec2::Right());
    for (int i = 0; i < 128 && item->activeSelf(); ++i) {
        w.eng.RunFrame(kFrame);
    }
    EXPECT_FALSE(item->activeSelf());
    EXPECT_EQ(w.state().playerOneScore, score + points);
}

// ---------------------------------------------------------------- a death and the next life

bool Enabled(const engine::TextLabel* label) {
    return label != nullptr && label->enabled;
}

// Runs frames until `seconds` have passed since `clock` started at 0.
void RunTo(FlowWorld& w, float& clock, float seconds) {
    while (clock < seconds - kFrame / 2) {
        w.eng.RunFrame(kFrame);
        clock += kFrame;
    }
}

// A ghost catches the hero with lives to spare: a second touch in the freeze changes nothing;
// the death plays its animation from 2 s, a life goes at 3.9 s with READY! back; at 4.9 s every
// piece is back where the level started it, the house ghosts facing up; at 5.9 s play goes on
// with the schedule, the speeds and the house from the start.
TEST(Death, EveryLifeButTheLastStartsAgainFromTheLevelsStart) {
    for (const std::int32_t lives : {3, 2}) {
        SCOPED_TRACE(std::to_string(lives) + " lives");
        FlowWorld w;
        w.LoadLevel();
        const Vec2 heroStart = At(w.hero().gameObject());
        std::vector<Vec2> ghostStarts;
        for (const auto name : flowtest::kGhostNames) {
            ghostStarts.push_back(At(w.ghost(name).gameObject()));
        }
        w.Run(kPastStart + 7.5f);  // the red ghost chases, the pink one is out of the house
        w.state().nomletLives = lives;
        GameBoard& b = w.board();
        game::Nomlet& hero = w.hero();
        Ghost& red = w.ghost("Ghost_Blinky");
        Ghost& pink = w.ghost("Ghost_Pink");
        ASSERT_FALSE(pink.isInGhostHouse);
        red.OnTriggerEnter(hero.gameObject());
        ASSERT_TRUE(b.didStartDeath);
        float t = 0.0f;
        RunTo(w, t, 1.0f);
        pink.OnTriggerEnter(hero.gameObject());  // another ghost touches the hero meanwhile
        RunTo(w, t, 2.5f);
        const auto* animator = hero.gameObject().GetComponent<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->controller, hero.deathAnimation);
        RunTo(w, t, 3.85f);
        EXPECT_EQ(w.state().nomletLives, lives);
        RunTo(w, t, 3.95f);
        EXPECT_EQ(w.state().nomletLives, lives - 1);
        EXPECT_TRUE(Enabled(b.ReadyText));
        RunTo(w, t, 5.0f);
        EXPECT_EQ(At(hero.gameObject()), heroStart);
        for (std::size_t i = 0; i < ghostStarts.size(); ++i) {
            EXPECT_EQ(At(w.ghost(flowtest::kGhostNames[i]).gameObject()), ghostStarts[i])
                << flowtest::kGhostNames[i];
        }
        EXPECT_TRUE(pink.isInGhostHouse);
        EXPECT_EQ(pink.direction, Vec2::Up());
        EXPECT_TRUE(Enabled(b.ReadyText));
        RunTo(w, t, 5.95f);
        EXPECT_FALSE(Enabled(b.ReadyText));
        EXPECT_FALSE(b.didStartDeath);
        EXPECT_TRUE(hero.canMove);
        EXPECT_EQ(red.currentMode, Mode::Scatter);
        EXPECT_EQ(red.modeChangeIteration, 1);
        EXPECT_FLOAT_EQ(red.movespeed, 5.9f);
        EXPECT_FLOAT_EQ(pink.movespeed, 5.9f);
        // The hero sets off left from its start again, at its speed.
        const Vec2 from = At(hero.gameObject());
        w.eng.RunFrame(kFrame);
        EXPECT_NEAR(from.x - At(hero.gameObject()).x, hero.speed * kFrame, 1e-4f);
        // The pink ghost waits its 5 s in the house again.
        RunTo(w, t, 10.8f);
        EXPECT_TRUE(pink.isInGhostHouse);
        RunTo(w, t, 11.2f);
        EXPECT_FALSE(pink.isInGhostHouse);
    }
}

// The last life lost: the game-over page, then the menu of the mode with the score cleared.
TEST(Death, TheLastLifeEndsTheGameAndClearsTheScore) {
    FlowWorld w;
    w.LoadLevel();
    w.Run(kPastStart);
    w.state().nomletLives = 1;
    w.state().playerOneScore = 1230;
    w.ghost("Ghost_Blinky").OnTriggerEnter(w.hero().gameObject());
    w.Run(4.3f);
    EXPECT_TRUE(w.board().failedPage->activeSelf());
    EXPECT_EQ(w.state().playerOneScore, 1230);
    w.Run(2.6f);
    EXPECT_EQ(w.scene().name(), "GameMenu2");
    EXPECT_EQ(w.state().playerOneScore, 0);
}

// ---------------------------------------------------------------- a ghost meets the hero

// What a ghost's touch does, by the ghost's mode: chasing or scattering it catches the hero,
// frightened it is eaten, as eyes it does nothing.
TEST(Contact, WhatAGhostsTouchDoesDependsOnItsMode) {
    struct Case {
        const char* what;
        Mode mode;
        bool death;
        bool eaten;
    };
    for (const Case c :
         {Case{"scatter", Mode::Scatter, true, false}, Case{"chase", Mode::Chase, true, false},
          Case{"frightened", Mode::Frightened, false, true},
          Case{"eyes", Mode::Consumed, false, false}}) {
        SCOPED_TRACE(c.what);
        FlowWorld w;
        w.LoadLevel();
        w.Run(kPastStart);
        Ghost& red = w.ghost("Ghost_Blinky");
        if (c.mode == Mode::Frightened) {
            red.StartFrightenedMode();
        } else {
            red.currentMode = c.mode;
        }
        const std::int32_t score = w.state().playerOneScore;
        red.OnTriggerEnter(w.hero().gameObject());
        EXPECT_EQ(w.board().didStartDeath, c.death);
        EXPECT_EQ(w.board().didStartConsumed, c.eaten);
        EXPECT_EQ(w.state().playerOneScore - score, c.eaten ? 200 : 0);
    }
}

// An eaten ghost is eyes that run home at 15 units a second, looking the way they go, and live
// again in the house at the ghosts' speed.
TEST(EatenGhost, EyesRunHomeAtFifteenLookingTheWayTheyGo) {
    FlowWorld w;
    w.LoadLevel();
    w.Run(kPastStart);
    Ghost& red = w.ghost("Ghost_Blinky");
    red.StartFrightenedMode();
    red.OnTriggerEnter(w.hero().gameObject());
    ASSERT_EQ(red.currentMode, Mode::Consumed);
    w.Run(0.8f);  // the freeze
    const auto* look = red.gameObject().GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(look, nullptr);
    std::vector<float> steps;
    Vec2 last = At(red.gameObject());
    int looked = 0;
    for (int i = 0; i < 64 * 5 && red.currentMode == Mode::Consumed; ++i) {
        w.eng.RunFrame(kFrame);
        steps.push_back((At(red.gameObject()) - last).Magnitude());
        last = At(red.gameObject());
        if (red.currentMode != Mode::Consumed) {
            break;
        }
        const engine::Sprite* want = red.direction == Vec2::Up()      ? &red.eyesUp
                                     : red.direction == Vec2::Down()  ? &red.eyesDown
                                     : red.direction == Vec2::Left()  ? &red.eyesLeft
                                     : red.direction == Vec2::Right() ? &red.eyesRight
                                                                      : nullptr;
        if (want != nullptr) {
            EXPECT_EQ(look->sprite, *want) << "frame " << i;
            ++looked;
        }
    }
    EXPECT_GT(looked, 10);
    EXPECT_NEAR(UsualStep(steps) / kFrame, 15.0f, 0.01f);
    ASSERT_NE(red.currentMode, Mode::Consumed) << "the eyes never got home";
    EXPECT_FLOAT_EQ(red.movespeed, 5.9f);
}

// ---------------------------------------------------------------- the house

// Each ghost of the house stays where it stands until its time is past, then sets off by the
// first way of its junction, which is up.
TEST(House, EachGhostStaysPutUntilItsTimeThenLeavesByItsFirstWay) {
    struct Case {
        const char* name;
        float after;
        Vec2 first;
    };
    for (const Case c :
         {Case{"Ghost_Pink", 5.0f, Vec2::Up()}, Case{"Ghost_Blue", 14.0f, Vec2::Up()},
          Case{"Ghost_Orange", 21.0f, Vec2::Up()}}) {
        SCOPED_TRACE(c.name);
        FlowWorld w;
        w.LoadLevel();
        Ghost& g = w.ghost(c.name);
        // The others stay out of it: a death would stop the clock of the house.
        for (const auto name : flowtest::kGhostNames) {
            w.scene().FindAny(name)->SetActive(name == c.name);
        }
        const Vec2 start = At(g.gameObject());
        w.Run(4.25f - kFrame);  // everyone is let go at 4.25 s
        w.Run(c.after - 0.1f);
        EXPECT_EQ(At(g.gameObject()), start);
        w.Run(0.2f);
        const Vec2 moved = At(g.gameObject()) - start;
        ASSERT_GT(moved.Magnitude(), 0.1f) << "still in its place";
        EXPECT_EQ(moved.Normalized(), c.first);
    }
}

// ---------------------------------------------------------------- pausing

// A second pause press changes nothing: the resume gives the hero back its way. HOME from the
// pause page opens the home menu with time running.
TEST(Pause, ASecondPressChangesNothingAndHomeLeavesWithTimeRunning) {
    FlowWorld w;
    w.LoadLevel();
    w.Run(kPastStart);
    GameBoard& b = w.board();
    b.TransferGamePlayToPausePage();
    w.Run(0.75f);
    b.TransferGamePlayToPausePage();
    b.TransferPausePageToGamePlay();
    EXPECT_TRUE(w.hero().canMove);
    EXPECT_EQ(w.eng.time().timeScale, 1.0f);
    b.TransferGamePlayToPausePage();
    w.Run(0.75f);
    ASSERT_EQ(w.eng.time().timeScale, 0.0f);
    w.state().playerOneScore = 120;
    b.TransferPausePageToHomePage();
    w.Run(2 * kFrame);
    EXPECT_EQ(w.scene().name(), "GameMenu");
    EXPECT_EQ(w.eng.time().timeScale, 1.0f);
    EXPECT_EQ(w.state().playerOneScore, 0);
}

// ---------------------------------------------------------------- a cleared maze

// The last pellet eaten: everyone stops and a bonus item on show goes at once; 2 s on the pieces
// vanish and the maze flashes blue and white for 2 s; then the next level. The flash flips at its
// interval where the player chose the full flash on the options page, and no faster than twice
// a second otherwise.
class Win : public ::testing::TestWithParam<bool> {};

TEST_P(Win, TheClearedMazeStopsFlashesAtItsIntervalAndMovesOn) {
    const bool full = GetParam();
    FlowWorld w;
    if (full) {
        w.eng.store().SetInt(game::keys::kFullFlash, 1);
    }
    w.LoadLevel();
    w.Run(kPastStart);
    GameBoard& b = w.board();
    b.playerOnePelletsConsume = 70;
    w.Run(2 * kFrame);
    engine::SceneObject* item = b.BonusItemfood.front();
    ASSERT_TRUE(item->activeSelf());
    b.playerOnePelletsConsume = b.totalPellets;
    w.eng.RunFrame(kFrame);
    EXPECT_FALSE(item->activeSelf());
    EXPECT_FALSE(w.hero().canMove);
    EXPECT_FALSE(w.ghost("Ghost_Blinky").canMove);
    const auto* map = w.scene().Find("map")->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(map, nullptr);
    const auto* red = w.ghost("Ghost_Blinky").gameObject().GetComponent<engine::SpriteRenderer>();
    std::vector<float> switches;
    engine::Sprite shown = map->sprite;
    const int loads = w.eng.scenes().loadCount();
    for (float t = kFrame; t < 3.9f; t += kFrame) {
        w.eng.RunFrame(kFrame);
        if (t > 2.1f) {
            EXPECT_FALSE(red->enabled) << "a ghost shown at " << t;
        }
        if (!(map->sprite == shown)) {
            EXPECT_TRUE(map->sprite == b.mazeBlue || map->sprite == b.mazeWhite);
            switches.push_back(t);
            shown = map->sprite;
        }
    }
    ASSERT_GE(switches.size(), 2u);
    const float interval = full ? b.blinkIntervalTime : game::options::kSafeFlipSeconds;
    EXPECT_NEAR(switches.front(), 2.0f + (full ? 0.0f : interval - b.blinkIntervalTime), 0.2f);
    for (std::size_t i = 1; i < switches.size(); ++i) {
        // The interval, counted in whole frames, plus the frame of the switch itself.
        EXPECT_NEAR(switches[i] - switches[i - 1], interval + kFrame, kFrame) << "switch " << i;
    }
    EXPECT_EQ(w.eng.scenes().loadCount(), loads);
    w.Run(0.3f);
    EXPECT_EQ(w.eng.scenes().loadCount(), loads + 1);
}

INSTANTIATE_TEST_SUITE_P(Flash, Win, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "Full" : "Soft";
                         });

}  // namespace
