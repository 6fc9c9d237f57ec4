// Rules as a player meets them, in play on the fixture maze: the hero walks onto a super pellet
// and the ghosts turn, slow and blink; every level's speeds; a best score that is on the disk the
// moment it is made; a bonus item eaten at its cell.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.hpp"
#include "engine/Rendering.hpp"
#include "engine/Ui.hpp"
#include "engine/store/FileSettingsStore.hpp"
#include "game/frontend/BackKey.hpp"
#include "game/frontend/LevelPage.hpp"
#include "game/frontend/MainMenu.hpp"
#include "game/frontend/Options.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/maze/Node.hpp"
#include "game/maze/Tile.hpp"
#include "game/services/BuildSettings.hpp"
#include "tests/engine/store/SettingsFiles.hpp"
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
    w.eng.store().SetInt(game::keys::kLevelToken, 1);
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

// Every key the menus and the pause page write is on the disk under its own name the moment it
// changes: the names are the file's format, which earlier saves were written in.
TEST_F(OnDisk, EachChoiceIsOnTheDiskAtOnceUnderItsStoredName) {
    engine::FileSettingsStore store(File(), [](std::string_view) {});
    store.Load();
    FlowWorld w(&store);
    w.Load("GameMenu");
    game::GameMenu& menu = *w.scene().Find("Menu")->GetComponent<game::GameMenu>();
    menu.TransferToPuzzleLevelPage();
    w.eng.RunFrame(kFrame);
    EXPECT_EQ(OnTheDisk("LevelPref"), 1);
    EXPECT_EQ(OnTheDisk("completelevel"), 14);
    menu.TransferPuzzleLevelPageToMainLevel();
    menu.SelectToEndless();
    EXPECT_EQ(OnTheDisk("playerOneLeveltoken"), 1);
    w.Run(kPastStart);
    GameBoard& b = w.board();
    b.Sound();
    EXPECT_EQ(OnTheDisk("SoundToken"), 1);
    b.music();
    EXPECT_EQ(OnTheDisk("MusicToken"), 1);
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
    // Something tagged "bonus" whose record is no bonus item's is not eaten as one.
    game::Tile& record = *item->GetComponent<game::Tile>();
    record.isBonusItem = false;
    w.hero().OnTriggerEnter(*item);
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
        // The red ghost sets off from its start; the pink one waits its 5 s in the house again;
        // the first scatter lasts its whole 7 s.
        RunTo(w, t, 6.5f);
        EXPECT_GT((At(red.gameObject()) - ghostStarts[0]).Magnitude(), 1.0f);
        RunTo(w, t, 10.8f);
        EXPECT_TRUE(pink.isInGhostHouse);
        RunTo(w, t, 11.2f);
        EXPECT_FALSE(pink.isInGhostHouse);
        RunTo(w, t, 12.8f);
        EXPECT_EQ(red.currentMode, Mode::Scatter);
        RunTo(w, t, 13.0f);
        EXPECT_EQ(red.currentMode, Mode::Chase);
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
    w.eng.store().SetInt(game::keys::kLevelToken, 1);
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
// interval, and no faster than twice a second where the player asked for reduced flashing.
class Win : public ::testing::TestWithParam<bool> {};

TEST_P(Win, TheClearedMazeStopsFlashesAtItsIntervalAndMovesOn) {
    const bool reduced = GetParam();
    FlowWorld w;
    if (reduced) {
        w.eng.store().SetInt(game::keys::kReduceFlash, 1);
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
    const float interval = reduced ? game::options::kReducedMazeFlip : b.blinkIntervalTime;
    EXPECT_NEAR(switches.front(), 2.0f + interval - b.blinkIntervalTime, 0.2f);
    for (std::size_t i = 1; i < switches.size(); ++i) {
        // The interval, counted in whole frames, plus the frame of the switch itself.
        EXPECT_NEAR(switches[i] - switches[i - 1], interval + kFrame, kFrame) << "switch " << i;
    }
    EXPECT_EQ(w.eng.scenes().loadCount(), loads);
    w.Run(0.3f);
    EXPECT_EQ(w.eng.scenes().loadCount(), loads + 1);
}

INSTANTIATE_TEST_SUITE_P(Flash, Win, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "Reduced" : "AsTheLevelSets";
                         });

// ---------------------------------------------------------------- eating a ghost

bool SpriteShown(const engine::SceneObject& o) {
    const auto* r = o.GetComponent<engine::SpriteRenderer>();
    return r != nullptr && r->enabled;
}

bool Played(const FlowWorld& w, const engine::AudioClip& clip) {
    for (const auto& e : w.eng.soundEvents()) {
        if (e.kind == engine::SoundEvent::Kind::PlayOnce && e.clip == clip) {
            return true;
        }
    }
    return false;
}

// Eaten, a ghost vanishes with its sound while every piece stands for 0.75 s; then all move on,
// the eaten one as eyes, which a second super pellet does not frighten.
TEST(EatenGhost, TheGameStandsForTheBiteAndTheEyesFearNothing) {
    FlowWorld w;
    w.LoadLevel();
    w.Run(kPastStart);
    GameBoard& b = w.board();
    Ghost& red = w.ghost("Ghost_Blinky");
    red.StartFrightenedMode();
    red.OnTriggerEnter(w.hero().gameObject());
    EXPECT_TRUE(Played(w, b.consumedGhostAudioClip));
    w.eng.RunFrame(kFrame);
    for (float t = kFrame; t < 0.7f; t += kFrame) {
        for (const auto name : flowtest::kGhostNames) {
            EXPECT_FALSE(w.ghost(name).canMove) << name << " at " << t;
        }
        EXPECT_FALSE(SpriteShown(red.gameObject())) << "at " << t;
        w.eng.RunFrame(kFrame);
    }
    w.Run(0.1f);
    for (const auto name : flowtest::kGhostNames) {
        EXPECT_TRUE(w.ghost(name).canMove) << name;
    }
    EXPECT_TRUE(SpriteShown(red.gameObject()));
    ASSERT_EQ(red.currentMode, Mode::Consumed);
    for (const auto name : flowtest::kGhostNames) {
        w.ghost(name).StartFrightenedMode();
    }
    EXPECT_EQ(red.currentMode, Mode::Consumed);
    EXPECT_FLOAT_EQ(red.movespeed, red.consumeMoveSpeed);
}

// ---------------------------------------------------------------- how a ghost looks

// A ghost's picture follows the way it goes; eaten, it is only eyes, with no body animating.
TEST(GhostLook, ThePictureFollowsTheWayAndEyesHaveNoBody) {
    FlowWorld w;
    w.LoadLevel();
    w.Run(4.25f);
    Ghost& red = w.ghost("Ghost_Blinky");
    const auto* animator = red.gameObject().GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    int seen[4] = {0, 0, 0, 0};
    for (int i = 0; i < 64 * 12; ++i) {
        w.eng.RunFrame(kFrame);
        const Vec2 d = red.direction;
        const engine::AnimatorController* want = d == Vec2::Up()      ? &red.ghostUp
                                                 : d == Vec2::Down()  ? &red.ghostDown
                                                 : d == Vec2::Right() ? &red.ghostRight
                                                                      : &red.ghostLeft;
        EXPECT_EQ(animator->controller, *want) << "frame " << i;
        seen[d == Vec2::Up() ? 0 : d == Vec2::Down() ? 1 : d == Vec2::Right() ? 2 : 3]++;
    }
    EXPECT_GT(seen[0] * seen[1] * seen[2] * seen[3], 0) << "a way never taken";
    red.StartFrightenedMode();
    red.OnTriggerEnter(w.hero().gameObject());
    EXPECT_EQ(animator->controller, engine::AnimatorController{});
}

// ---------------------------------------------------------------- the HUD and the level's start

// The spare lives shown: two with three lives, one with two, none with the last.
TEST(Hud, ShowsALifeForEachSpareOne) {
    struct Case {
        std::int32_t lives;
        bool life2;
        bool life3;
    };
    FlowWorld w;
    w.LoadLevel();
    GameBoard& b = w.board();
    for (const Case c : {Case{3, true, true}, Case{2, true, false}, Case{1, false, false}}) {
        SCOPED_TRACE(c.lives);
        w.state().nomletLives = c.lives;
        w.eng.RunFrame(kFrame);
        EXPECT_EQ(b.playerLives2->enabled, c.life2);
        EXPECT_EQ(b.playerLives3->enabled, c.life3);
    }
}

// A level's opening: PLAYER goes when the pieces appear at 2.25 s; in puzzle mode the level
// starts with three lives at level 14, whatever the one before left.
TEST(LevelOpening, ThePlayerLabelGoesWithThePiecesAndPuzzleLevelsStartFresh) {
    for (const bool puzzle : {false, true}) {
        SCOPED_TRACE(puzzle ? "puzzle" : "endless");
        FlowWorld w;
        w.state().nomletLives = 1;
        w.state().playerOneLevel = 3;
        w.state().endlessMode = !puzzle;
        w.state().puzzleMode = puzzle;
        w.Load(puzzle ? "Level15" : "Level1");
        GameBoard& b = w.board();
        EXPECT_EQ(w.state().nomletLives, puzzle ? 3 : 1);
        EXPECT_EQ(w.state().playerOneLevel, puzzle ? 14 : 3);
        EXPECT_TRUE(Enabled(b.PlayerText));
        w.Run(2.2f);
        EXPECT_TRUE(Enabled(b.PlayerText));
        w.Run(0.1f);
        EXPECT_FALSE(Enabled(b.PlayerText));
    }
}

// ---------------------------------------------------------------- swipes

// A swipe in play shows the marker of its way and no other.
TEST(Swipes, ASwipeShowsTheMarkerOfItsWay) {
    struct Case {
        Vec2 to;
        const char* marker;
    };
    FlowWorld w;
    w.LoadLevel();
    w.Run(kPastStart);
    game::Nomlet& hero = w.hero();
    const engine::SceneObject* markers[] = {hero.arrowUp, hero.arrowDown, hero.arrowLeft,
                                            hero.arrowRight};
    for (const Case c : {Case{{0, 80}, "ArrowUp"}, Case{{0, -80}, "ArrowDown"},
                         Case{{-80, 0}, "ArrowLeft"}, Case{{80, 0}, "ArrowRight"}}) {
        SCOPED_TRACE(c.marker);
        const Vec2 from{200.0f, 300.0f};
        w.eng.input().SetTouches(1, {engine::TouchPhase::Began, from});
        w.eng.RunFrame(kFrame);
        w.eng.input().SetTouches(1, {engine::TouchPhase::Ended, from + c.to});
        w.eng.RunFrame(kFrame);
        w.eng.input().SetTouches(0, {});
        for (const engine::SceneObject* m : markers) {
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->activeSelf(), m->name() == c.marker) << m->name();
        }
    }
}

// ---------------------------------------------------------------- bonus items

// The second item of a level shows once, and an eaten item's points show where it was for
// 0.75 s; an item on show goes when the hero is caught.
TEST(BonusItem, PointsShowForTheirTimeAndTheItemGoesWithADeath) {
    FlowWorld w;
    w.LoadLevel();
    w.Run(kPastStart);
    GameBoard& b = w.board();
    engine::SceneObject* item = b.BonusItemfood.front();
    const std::int32_t points = item->GetComponent<game::Tile>()->pointValue;
    b.playerOnePelletsConsume = 70;
    w.Run(2 * kFrame);
    b.StartConsumedBonusItem(item, points);
    EXPECT_EQ(b.consumedGhostScoreText->text, std::to_string(points));
    w.Run(0.7f);
    EXPECT_TRUE(Enabled(b.consumedGhostScoreText));
    w.Run(0.1f);
    EXPECT_FALSE(Enabled(b.consumedGhostScoreText));
    b.playerOnePelletsConsume = 170;
    w.Run(2 * kFrame);
    ASSERT_TRUE(item->activeSelf());
    b.StartConsumedBonusItem(item, points);
    w.Run(0.2f);
    EXPECT_FALSE(item->activeSelf()) << "the second item shows once";
    // A fresh level: an item on show goes when a ghost catches the hero.
    FlowWorld again;
    again.LoadLevel();
    again.Run(kPastStart);
    again.board().playerOnePelletsConsume = 70;
    again.Run(2 * kFrame);
    ASSERT_TRUE(again.board().BonusItemfood.front()->activeSelf());
    again.ghost("Ghost_Blinky").OnTriggerEnter(again.hero().gameObject());
    EXPECT_FALSE(again.board().BonusItemfood.front()->activeSelf());
}

// ---------------------------------------------------------------- settings and RESTART

engine::Sprite Picture(const engine::SceneObject* button) {
    return button->GetComponent<engine::Image>()->sprite;
}

// The sound and music switches store their state, silence what they switch off and show it;
// the page opened again shows what is stored; a second SETTINGS press folds it away in 0.5 s,
// the close button at once. Buttons click only with the sound on.
TEST(SettingsPage, TheSwitchesStoreSilenceAndShowTheirState) {
    FlowWorld w;
    w.LoadLevel();
    w.Run(kPastStart);
    GameBoard& b = w.board();
    engine::SettingsStore& store = w.eng.store();
    engine::SoundSource* clicks = b.clickaudiosource;
    const engine::SoundSource* music = b.musicSource();
    ASSERT_NE(clicks, nullptr);
    ASSERT_NE(music, nullptr);
    b.TransferPAusePageToSetting();
    ASSERT_TRUE(b.settingPage->activeSelf());
    EXPECT_EQ(Picture(b.SoundButton), b.soundOn);
    EXPECT_EQ(Picture(b.MusicButton), b.musicOn);
    b.Sound();
    EXPECT_EQ(store.GetInt(game::keys::kSound), 1);
    EXPECT_EQ(Picture(b.SoundButton), b.soundOff);
    w.Run(0.2f);
    EXPECT_EQ(clicks->volume(), 0.0f);
    b.Sound();
    EXPECT_EQ(store.GetInt(game::keys::kSound), 0);
    EXPECT_EQ(Picture(b.SoundButton), b.soundOn);
    EXPECT_EQ(clicks->volume(), 1.0f);
    b.music();
    EXPECT_EQ(store.GetInt(game::keys::kMusic), 1);
    EXPECT_EQ(Picture(b.MusicButton), b.musicOff);
    EXPECT_EQ(music->volume(), 0.0f);
    b.music();
    EXPECT_EQ(store.GetInt(game::keys::kMusic), 0);
    EXPECT_EQ(Picture(b.MusicButton), b.musicOn);
    EXPECT_EQ(music->volume(), 1.0f);

    b.settingCnacle();
    EXPECT_FALSE(b.settingPage->activeSelf());
    store.SetInt(game::keys::kSound, 1);
    store.SetInt(game::keys::kMusic, 1);
    b.TransferPAusePageToSetting();
    EXPECT_TRUE(b.settingPage->activeSelf());
    EXPECT_EQ(Picture(b.SoundButton), b.soundOff);
    EXPECT_EQ(Picture(b.MusicButton), b.musicOff);
    b.TransferPAusePageToSetting();
    w.Run(0.4f);
    EXPECT_TRUE(b.settingPage->activeSelf());
    w.Run(0.2f);
    EXPECT_FALSE(b.settingPage->activeSelf());

    clicks->Stop();
    b.TransferGamePlayToPausePage();
    EXPECT_FALSE(clicks->isPlaying()) << "a click with the sound off";
    b.TransferPausePageToGamePlay();
    store.SetInt(game::keys::kSound, 0);
    clicks->Stop();
    b.TransferGamePlayToPausePage();
    EXPECT_TRUE(clicks->isPlaying());
}

// RESTART on the pause page: the same level again from three lives and no score, time running.
TEST(Pause, RestartPlaysTheLevelAgainFromItsStart) {
    struct Case {
        bool puzzle;
        const char* scene;
        int buildIndex;
    };
    for (const Case c : {Case{false, "Level1", 10}, Case{true, "Level16", -1}}) {
        SCOPED_TRACE(c.scene);
        FlowWorld w;
        w.state().endlessMode = !c.puzzle;
        w.state().puzzleMode = c.puzzle;
        w.Load(c.scene);
        const int index = c.buildIndex >= 0 ? c.buildIndex : w.scene().buildIndex();
        w.Run(kPastStart);
        w.state().nomletLives = 1;
        w.state().playerOneScore = 500;
        GameBoard& b = w.board();
        b.TransferGamePlayToPausePage();
        w.Run(0.75f);
        ASSERT_EQ(w.eng.time().timeScale, 0.0f);
        const int loads = w.eng.scenes().loadCount();
        b.ResetScene();
        w.eng.RunFrame(kFrame);
        EXPECT_EQ(w.eng.scenes().loadCount(), loads + 1);
        EXPECT_EQ(w.scene().buildIndex(), index);
        EXPECT_EQ(w.state().nomletLives, 3);
        EXPECT_EQ(w.state().playerOneScore, 0);
        EXPECT_EQ(w.eng.time().timeScale, 1.0f);
    }
}

// A level started in neither mode (the runner's --mode none): RESTART starts time again too.
TEST(Pause, RestartInNoModeStartsTimeAgain) {
    FlowWorld w;
    w.Load("Level1");
    w.Run(kPastStart);
    GameBoard& b = w.board();
    b.TransferGamePlayToPausePage();
    w.Run(0.75f);
    ASSERT_EQ(w.eng.time().timeScale, 0.0f);
    b.ResetScene();
    EXPECT_EQ(w.eng.time().timeScale, 1.0f);
}

// Losing the window's focus in play pauses it, as the pause button does.
TEST(Pause, LosingTheWindowsFocusPausesPlay) {
    FlowWorld w;
    w.LoadLevel();
    w.Run(kPastStart);
    ASSERT_FALSE(w.state().pause);
    game::HandleBackKeyAndFocus(w.eng, true);
    w.eng.RunFrame(kFrame);
    EXPECT_TRUE(w.state().pause);
}

// ---------------------------------------------------------------- the menus

// PLAY swaps the home page for the mode page and back; the arrow keys pick one or two players
// and the selector follows; PUZZLE opens the level select in puzzle mode with the level reached
// as the difficulty; ENDLESS starts endless mode at level 1.
TEST(Menu, ThePagesAndModesAPlayerGoesThrough) {
    FlowWorld w;
    w.Load("GameMenu");
    game::GameMenu& menu = *w.scene().Find("Menu")->GetComponent<game::GameMenu>();
    menu.Transfer();
    EXPECT_FALSE(menu.HomePage->activeSelf());
    EXPECT_TRUE(menu.SelectionMode->activeSelf());
    menu.TransferMainLevelToHomePage();
    EXPECT_TRUE(menu.HomePage->activeSelf());
    EXPECT_FALSE(menu.SelectionMode->activeSelf());

    ASSERT_NE(menu.playerSelector, nullptr);
    const auto selectorY = [&] { return menu.playerSelector->gameObject().localPosition().y; };
    w.eng.input().ReleaseKey(engine::Key::Down);
    w.eng.RunFrame(kFrame);
    EXPECT_FALSE(w.state().isOnePlayerGame);
    EXPECT_FLOAT_EQ(selectorY(), menu.playerText2->gameObject().localPosition().y);
    w.eng.input().ReleaseKey(engine::Key::Up);
    w.eng.RunFrame(kFrame);
    EXPECT_TRUE(w.state().isOnePlayerGame);
    EXPECT_FLOAT_EQ(selectorY(), menu.playerText1->gameObject().localPosition().y);

    menu.Transfer();
    w.state().playerOneLevel = 5;
    menu.TransferToPuzzleLevelPage();
    EXPECT_TRUE(w.state().puzzleMode);
    EXPECT_FALSE(w.state().endlessMode);
    EXPECT_EQ(w.eng.store().GetInt(game::keys::kLevelToken), 5);
    EXPECT_TRUE(menu.levelPage->activeSelf());
    menu.TransferPuzzleLevelPageToMainLevel();
    EXPECT_FALSE(menu.levelPage->activeSelf());
    EXPECT_TRUE(menu.SelectionMode->activeSelf());

    w.state().playerOneLevel = 7;
    menu.SelectToEndless();
    EXPECT_TRUE(w.state().endlessMode);
    EXPECT_FALSE(w.state().puzzleMode);
    EXPECT_EQ(w.state().playerOneLevel, 1);
    w.eng.RunFrame(kFrame);
    EXPECT_EQ(w.scene().buildIndex(), w.eng.scenes().BuildIndexOf("Level1"));
}

// The menu's runner crosses to the far point at 200 pixels a second, turns round and comes back.
TEST(Menu, TheRunnerGoesToAndFroAtItsPace) {
    FlowWorld w;
    w.Load("GameMenu");
    engine::SceneObject& runner = *w.scene().Find("Runner");
    const float a = w.scene().Find("RunA")->position().x;
    const float b = w.scene().Find("RunB")->position().x;
    const float from = runner.position().x;
    w.Run(0.5f);
    EXPECT_NEAR(runner.position().x - from, 100.0f, 200.0f * kFrame);
    w.Run((b - a) / 200.0f);
    EXPECT_FLOAT_EQ(runner.localEulerAngles().y, 180.0f) << "turned at the far end";
    EXPECT_LT(runner.position().x, b);
    w.Run((b - a) / 200.0f);
    EXPECT_FLOAT_EQ(runner.localEulerAngles().y, 0.0f) << "turned back at the near end";
    EXPECT_GT(runner.position().x, a);
}

// ---------------------------------------------------------------- more of the HUD

// The score label follows player one's score; one mark per level reached; the game-over page
// shows the game's score and the best.
TEST(Hud, ScoreLevelMarksAndTheGameOverPageShowWhatWasPlayed) {
    FlowWorld w;
    w.eng.store().SetInt(game::keys::kHighScore, 900);
    w.LoadLevel();
    GameBoard& b = w.board();
    w.state().playerOneScore = 470;
    w.state().playerTwoScore = 20;
    for (const std::int32_t level : {1, 3, 7}) {
        SCOPED_TRACE(level);
        w.state().playerOneLevel = level;
        w.eng.RunFrame(kFrame);
        for (std::size_t i = 0; i < b.levelImages.size(); ++i) {
            EXPECT_EQ(b.levelImages[i]->enabled, static_cast<std::int32_t>(i) < level) << i;
        }
    }
    EXPECT_EQ(b.playerOneScoreText->text, "470");
    EXPECT_EQ(b.fascore->text, "470");
    EXPECT_EQ(b.failhighsc->text, "900");
}

// ---------------------------------------------------------------- the home menu's links

// RATE opens the store listing, MORE the developer page, SHARE sends the listing's address;
// each only with the sound on, and the menu's buttons click only then.
TEST(Menu, RateMoreAndShareOpenTheirAddresses) {
    FlowWorld w;
    w.Load("GameMenu");
    game::GameMenu& menu = *w.scene().Find("Menu")->GetComponent<game::GameMenu>();
    menu.RateIt();
    menu.MoreApp();
    ASSERT_EQ(w.urls.opened.size(), 2u);
    EXPECT_EQ(w.urls.opened[0], game::settings::kStoreUrl);
    EXPECT_EQ(w.urls.opened[1], game::settings::kDeveloperUrl);
    EXPECT_EQ(menu.shareBody(), game::settings::kStoreUrl);
    auto* click = menu.gameObject().GetComponent<engine::SoundSource>();
    ASSERT_NE(click, nullptr);
    click->Stop();
    menu.Transfer();
    EXPECT_TRUE(click->isPlaying());
    w.eng.store().SetInt(game::keys::kSound, 1);
    click->Stop();
    menu.TransferMainLevelToHomePage();
    EXPECT_FALSE(click->isPlaying());
    menu.RateIt();
    EXPECT_EQ(w.urls.opened.size(), 2u);
}

// A button that loads a scene by name shows the loading picture until the scene is there.
TEST(Menu, LoadingASceneByNameShowsTheLoadingPicture) {
    FlowWorld w;
    w.Load("GameMenu");
    auto& main = *w.scene().Find("Menu")->GetComponent<game::MainMenu>();
    ASSERT_NE(main.Loading, nullptr);
    EXPECT_FALSE(main.Loading->activeSelf());
    main.LoadLevel("Level1");
    EXPECT_TRUE(main.Loading->activeSelf());
    w.eng.RunFrame(kFrame);
    EXPECT_EQ(w.scene().buildIndex(), w.eng.scenes().BuildIndexOf("Level1"));
}

// The level select opens the furthest unlocked level, showing the loading picture meanwhile.
TEST(Menu, TheFurthestUnlockedLevelOpensBehindTheLoadingPicture) {
    FlowWorld w;
    w.Load("GameMenu");
    w.eng.store().SetInt(game::keys::kLevelPref, 3);
    game::GameMenu& menu = *w.scene().Find("Menu")->GetComponent<game::GameMenu>();
    menu.TransferToPuzzleLevelPage();
    w.eng.RunFrame(kFrame);
    auto& page = *w.scene().FindAny("LevelPage")->GetComponent<game::LevelPage>();
    page.OnTouch3();
    ASSERT_NE(page.Loading, nullptr);
    EXPECT_TRUE(page.Loading->activeSelf());
    w.Run(0.15f);
    EXPECT_EQ(w.scene().buildIndex(), w.eng.scenes().BuildIndexOf("Level16"));
}

// ---------------------------------------------------------------- ads

class WatchingAds final : public engine::AdClient {
  public:
    class Interstitial final : public engine::InterstitialAd {
      public:
        void LoadAd(const engine::AdRequest& /*request*/) override { ++loads; }
        [[nodiscard]] bool IsLoaded() const override { return false; }
        void Show() override { ++shows; }
        int loads{0};
        int shows{0};
    };
    void Initialize(std::string_view id) override { appId = id; }
    void LoadBanner(std::string_view unit, engine::AdSize s, engine::AdPosition p,
                    const engine::AdRequest& /*request*/) override {
        bannerUnit = unit;
        size = s;
        position = p;
        ++banners;
    }
    engine::InterstitialAd& CreateInterstitial(std::string_view unit) override {
        interstitialUnit = unit;
        interstitial = std::make_unique<Interstitial>();
        return *interstitial;
    }
    std::string appId, bannerUnit, interstitialUnit;
    engine::AdSize size{0, 0};
    engine::AdPosition position{engine::AdPosition::Top};
    int banners{0};
    std::unique_ptr<Interstitial> interstitial;
};

// A level asks for a 320 by 50 banner at the bottom and an interstitial, each from its own
// unit; at game over an interstitial still loading is asked for again, never shown.
TEST(Ads, TheBannerAndTheInterstitialAreAskedForAsSet) {
    WatchingAds ads;
    engine::Engine eng{engine::Services{nullptr, nullptr, &ads, nullptr}};
    flowtest::FlowScenes files;
    game::Game game{eng, files.real_};
    eng.scenes().SetSource(&files);
    game.state().endlessMode = true;
    std::string err;
    ASSERT_TRUE(eng.scenes().LoadNow("Level1", err)) << err;
    eng.RunFrame(kFrame);
    EXPECT_EQ(ads.appId, game::settings::kAdAppId);
    EXPECT_EQ(ads.banners, 1);
    EXPECT_EQ(ads.bannerUnit, game::settings::kBannerUnitId);
    EXPECT_EQ(ads.size.width, 320);
    EXPECT_EQ(ads.size.height, 50);
    EXPECT_EQ(ads.position, engine::AdPosition::Bottom);
    EXPECT_EQ(ads.interstitialUnit, game::settings::kInterstitialUnitId);
    ASSERT_NE(ads.interstitial, nullptr);
    EXPECT_EQ(ads.interstitial->loads, 1);
    game.state().nomletLives = 1;
    for (float t = 0.0f; t < kPastStart; t += kFrame) {
        eng.RunFrame(kFrame);
    }
    eng.scenes().active()->Find("Game")->GetComponent<GameBoard>()->StartDeath();
    for (float t = 0.0f; t < 4.5f; t += kFrame) {
        eng.RunFrame(kFrame);
    }
    EXPECT_EQ(ads.interstitial->shows, 0);
    EXPECT_EQ(ads.interstitial->loads, 2);
}

// ---------------------------------------------------------------- decorations

// The background is stretched to the view, whatever its picture's size; the title's spinner
// turns 5 degrees a frame the way it is set to, paused or not.
TEST(Decorations, TheBackgroundFillsTheViewAndTheSpinnerTurns) {
    FlowWorld w;
    w.Load("GameMenu");
    engine::SceneObject& background = *w.scene().Find("Background");
    const auto* r = background.GetComponent<engine::SpriteRenderer>();
    const float viewHeight = 2.0f * w.scene().camera().orthographicSize;
    const float viewWidth = viewHeight / static_cast<float>(w.eng.screen().height) *
                            static_cast<float>(w.eng.screen().width);
    EXPECT_NEAR(background.localScale().x * r->size.x, viewWidth, 1e-3f);
    EXPECT_NEAR(background.localScale().y * r->size.y, viewHeight, 1e-3f);
    engine::SceneObject& spinner = *w.scene().Find("TitleSpinner");
    const float before = spinner.localEulerAngles().z;
    w.eng.time().timeScale = 0.0f;
    w.Run(4 * kFrame);
    const float turned = std::fmod(spinner.localEulerAngles().z - before + 360.0f, 360.0f);
    EXPECT_GT(turned, 10.0f);
    EXPECT_LT(turned, 180.0f) << "the other way round";
}

// Play is over while the game-over page is up.
TEST(GameOverPage, IsNoPlay) {
    FlowWorld w;
    w.LoadLevel();
    w.Run(kPastStart);
    EXPECT_TRUE(game::InPlay(w.scene()));
    w.board().failedPage->SetActive(true);
    EXPECT_FALSE(game::InPlay(w.scene()));
}

}  // namespace
