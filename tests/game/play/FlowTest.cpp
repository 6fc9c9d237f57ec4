// The game controller's timelines: death and game over, eaten ghosts, a won level, bonus items,
// the pause page.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "engine/Audio.hpp"
#include "engine/Rendering.hpp"
#include "engine/Ui.hpp"
#include "game/frontend/BackKey.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/maze/Tile.hpp"
#include "tests/game/play/FlowWorld.hpp"

namespace {

using flowtest::FlowWorld;
using flowtest::kGhostNames;
using game::GameBoard;

constexpr float kFrame = FlowWorld::kFrame;
constexpr float kPastStart = 4.5f;  // the level's ready pause is over and everyone moves

// An object without a renderer counts as hidden, just like one whose renderer is switched off.
bool SpriteShown(const engine::SceneObject& o) {
    const auto* r = o.GetComponent<engine::SpriteRenderer>();
    return r != nullptr && r->enabled;
}

// A check that must turn from false to true at `at` seconds, give or take one frame.
struct Mark {
    // Counted from the call of ExpectTimeline, not from the mark before, so marks must be listed
    // in rising order.
    float at;
    const char* what;
    // Called twice for each mark, before and after its time, so it should only read state.
    std::function<bool()> reached;
};

// Runs frames from now and asserts each mark is not reached one frame early, but is one late.
void ExpectTimeline(FlowWorld& w, const std::vector<Mark>& marks) {
    float t = 0.0f;
    for (const Mark& m : marks) {
        // Stops on the last frame that ends at least about half a frame before the mark. The half
        // frame keeps rounding in the summed time from deciding on which side a frame falls. Marks
        // need several frames between them, because the one before leaves t a little past its own
        // time.
        while (t + kFrame < m.at - kFrame / 2) {
            w.eng.RunFrame(kFrame);
            t += kFrame;
        }
        EXPECT_FALSE(m.reached()) << m.what << " already at " << t;
        // Passes the mark by at least half a frame; the one extra frame after the loop gives a
        // sequence that wakes a frame late room to act.
        while (t < m.at + kFrame / 2) {
            w.eng.RunFrame(kFrame);
            t += kFrame;
        }
        w.eng.RunFrame(kFrame);
        t += kFrame;
        EXPECT_TRUE(m.reached()) << m.what << " not yet at " << t;
    }
}

// Each test gets a fresh world with its level loaded. Tests that loop over cases build a further
// world for each case, since one run leaves the scene and the score changed. Lives, score, level
// and the pause flag are static members of GameBoard and belong to no single world.
class FlowFixture : public ::testing::Test {
  protected:
    void SetUp() override { w.LoadLevel(); }
    FlowWorld w;
};

TEST_F(FlowFixture, DeathWithALifeLeftPutsEveryoneBackAndPlaysOn) {
    w.Run(kPastStart);
    GameBoard& b = w.board();
    b.StartDeath();
    engine::SceneObject& pink = w.ghost("Ghost_Pink").gameObject();
    ExpectTimeline(w,
                   {
                       {2.0f, "ghosts hidden", [&] { return !SpriteShown(pink); }},
                       {3.9f, "a life lost", [&] { return w.state().nomletLives == 2; }},
                       {4.9f, "ghosts back home",
                        [&] { return SpriteShown(pink) && w.ghost("Ghost_Pink").isInGhostHouse; }},
                       {5.9f, "play resumed",
                        [&] { return !b.didStartDeath && w.ghost("Ghost_Pink").canMove; }},
                   });
    EXPECT_EQ(w.state().nomletLives, 2);
    EXPECT_EQ(w.ads.interstitialShows, 0);
}

TEST_F(FlowFixture, LastDeathShowsTheGameOverPageThenTheMenuOfTheMode) {
    struct Case {
        std::int32_t level;
        const char* menu;
    };
    for (const Case c : {Case{13, "GameMenu2"}, Case{14, "GameMenu1"}}) {
        SCOPED_TRACE(c.level);
        FlowWorld world;
        world.LoadLevel();
        world.Run(kPastStart);
        world.state().nomletLives = 1;
        world.state().playerOneLevel = c.level;
        GameBoard& b = world.board();
        engine::SceneObject* failed = b.failedPage;
        ASSERT_NE(failed, nullptr);
        b.StartDeath();
        b.StartDeath();  // a second touch in the same frame
        ExpectTimeline(
            world, {
                       {3.9f, "no life left", [&] { return world.state().nomletLives == 0; }},
                       {4.2f, "game-over page",
                        [&] { return failed->activeSelf() && world.ads.interstitialShows == 1; }},
                       {6.7f, "menu loaded", [&] { return world.scene().name() == c.menu; }},
                   });
        EXPECT_EQ(world.ads.interstitialShows, 1);
    }
}

// However a level came to be played with no life left, a death in it ends the game.
TEST_F(FlowFixture, ADeathWithNoLifeLeftIsGameOverAndLivesStayAtNone) {
    w.Run(kPastStart);
    w.state().nomletLives = 0;
    engine::SceneObject* failed = w.board().failedPage;
    w.board().StartDeath();
    w.Run(4.5f);
    EXPECT_EQ(w.state().nomletLives, 0);
    EXPECT_TRUE(failed->activeSelf());
    EXPECT_FALSE(w.hero().canMove);
}

TEST_F(FlowFixture, TwoDeathsInOneFrameCostOneLife) {
    w.Run(kPastStart);
    w.board().StartDeath();
    w.board().StartDeath();
    w.Run(7.0f);
    EXPECT_EQ(w.state().nomletLives, 2);
}

class FlowEating : public FlowFixture {
  protected:
    // Starts fright on each ghost directly, with no super pellet eaten, once the ready pause is
    // over and the ghosts move.
    void Frighten() {
        w.Run(kPastStart);
        for (auto name : kGhostNames) {
            w.ghost(name).StartFrightenedMode();
        }
    }
    // Calls the ghost's trigger handler with the hero as the other party, so the two need not meet
    // on the board.
    void Eat(std::string_view name) { w.ghost(name).OnTriggerEnter(w.hero().gameObject()); }
    engine::TextLabel& Label() { return *w.board().consumedGhostScoreText; }
};

TEST_F(FlowEating, FourGhostsInOnePeriodDoubleTheScoreWithAFreezeEach) {
    Frighten();
    ASSERT_EQ(w.board().consumedGhostScoreText,
              w.scene().FindAny("PointsText")->GetComponent<engine::TextLabel>());
    const std::int32_t worth[] = {200, 400, 800, 1600};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kGhostNames[i]);
        const std::int32_t before = w.state().playerOneScore;
        Eat(kGhostNames[i]);
        EXPECT_EQ(w.state().playerOneScore - before, worth[i]);
        EXPECT_TRUE(Label().enabled);
        EXPECT_EQ(Label().text, std::to_string(worth[i]));
        ExpectTimeline(
            w, {{0.75f, "freeze over", [&] { return w.hero().canMove && !Label().enabled; }}});
    }
}

TEST_F(FlowEating, TwoGhostsInOneFrameStartOneFreeze) {
    Frighten();
    const std::int32_t before = w.state().playerOneScore;
    Eat("Ghost_Pink");
    Eat("Ghost_Blue");
    EXPECT_EQ(w.state().playerOneScore - before, 600);
    ExpectTimeline(w,
                   {{0.75f, "freeze over", [&] { return w.hero().canMove && !Label().enabled; }}});
    w.Run(1.0f);
    EXPECT_TRUE(w.hero().canMove);
}

TEST_F(FlowEating, DeathDuringTheFreezeEndsIt) {
    Frighten();
    Eat("Ghost_Pink");
    // Without a running freeze the checks below would pass for nothing.
    ASSERT_TRUE(w.board().didStartConsumed);
    w.board().StartDeath();
    // No frame runs after StartDeath, so it must clear the freeze itself rather than leave that to
    // the sequence.
    EXPECT_FALSE(Label().enabled);
    EXPECT_FALSE(w.board().didStartConsumed);
}

// A chasing ghost's touch and then a frightened one's in the same frame: the eaten ghost counts,
// but nothing is set going until the death's own restart, 5.9 s on.
TEST_F(FlowEating, AGhostEatenAfterTheDeathInOneFrameKeepsTheDeathsFreeze) {
    Frighten();
    const std::int32_t before = w.state().playerOneScore;
    w.board().StartDeath();
    Eat("Ghost_Pink");
    EXPECT_EQ(w.state().playerOneScore - before, 200);
    EXPECT_EQ(w.ghost("Ghost_Pink").currentMode, game::Mode::Consumed);
    for (float t = 0.0f; t < 5.8f; t += kFrame) {
        w.eng.RunFrame(kFrame);
        ASSERT_FALSE(w.hero().canMove) << "the hero moves at " << t << " s";
        for (auto name : kGhostNames) {
            ASSERT_FALSE(w.ghost(name).canMove) << name << " moves at " << t << " s";
        }
    }
    EXPECT_EQ(w.state().nomletLives, 2);
    w.Run(0.2f);
    EXPECT_TRUE(w.hero().canMove);
    EXPECT_FALSE(w.board().didStartDeath);
}

TEST_F(FlowFixture, WonEndlessLevelMovesOnOnceWhateverTheFrames) {
    struct Case {
        const char* how;
        float dt;
        bool pausedAtTheWin;
    };
    for (const Case c :
         {Case{"short frames", kFrame, false}, Case{"half-second frames", 0.5f, false},
          Case{"paused at the win", kFrame, true}}) {
        SCOPED_TRACE(c.how);
        FlowWorld world;
        world.LoadLevel();
        world.Run(kPastStart);
        GameBoard& b = world.board();
        const int loads = world.eng.scenes().loadCount();
        const int adLoads = world.ads.interstitialLoads;
        b.playerOnePelletsConsume = b.totalPellets;
        if (c.pausedAtTheWin) {
            // Every frame of the pause starts a win sequence at the same game time.
            world.eng.time().timeScale = 0.0f;
            world.Run(1.0f, c.dt);
            EXPECT_EQ(world.eng.scenes().loadCount(), loads) << "no time passes while paused";
            world.eng.time().timeScale = 1.0f;
        }
        world.Run(3.75f, c.dt);
        EXPECT_EQ(world.eng.scenes().loadCount(), loads) << "too early";
        world.Run(0.5f, c.dt);
        world.Run(1.0f, c.dt);
        EXPECT_EQ(world.eng.scenes().loadCount(), loads + 1);
        EXPECT_EQ(world.scene().buildIndex(), 10);
        EXPECT_EQ(world.state().playerOneLevel, 2);
        EXPECT_EQ(world.eng.store().GetInt(game::keys::kLevelToken), 2);
        EXPECT_EQ(world.ads.interstitialShows, 1);
        // A second offer would ask the shown ad to load again; the only load is the new scene's.
        EXPECT_EQ(world.ads.interstitialLoads, adLoads + 1);
    }
}

TEST_F(FlowFixture, WonPuzzleLevelAdvancesTheProgress) {
    struct Case {
        int buildIndex;
        std::int32_t levelPref;
        std::int32_t expectLevelPref;
        std::int32_t expectComplete;
        const char* expectLog;  // empty: no progress line
    };
    // The level before the furthest unlocks nothing more; the eighth unlocks the ninth, the last.
    const Case cases[] = {
        {4, 4, 5, 5, "levelcomp5"}, {4, 5, 5, 5, "levelcomp5"}, {8, 8, 9, 9, "levelcomp9"},
        {9, 9, 10, 1, ""},          {2, 10, 10, 1, ""},         {3, 7, 7, 4, "levelcomp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buildIndex);
        FlowWorld world;
        world.state().puzzleMode = true;
        world.eng.store().SetInt(game::keys::kLevelPref, c.levelPref);
        world.Load(world.eng.scenes().buildOrder().at(static_cast<std::size_t>(c.buildIndex)));
        ASSERT_EQ(world.scene().buildIndex(), c.buildIndex);
        world.Run(kPastStart);
        GameBoard& b = world.board();
        world.state().playerOneScore = 500;
        b.playerOnePelletsConsume = b.totalPellets;
        world.Run(4.5f);
        EXPECT_EQ(world.state().playerOneScore, 0) << "each puzzle level starts from nothing";
        EXPECT_EQ(game::Prefrence(world.state()).getLevel(), c.expectLevelPref);
        EXPECT_EQ(game::Prefrence(world.state()).getCompleteLevel(), c.expectComplete);
        EXPECT_EQ(world.scene().buildIndex(), c.expectComplete);
        bool progressLine = false;
        for (const std::string& l : world.log) {
            progressLine = progressLine || l.starts_with("levelcomp");
        }
        if (*c.expectLog != '\0') {
            EXPECT_TRUE(world.Logged(c.expectLog));
        } else {
            EXPECT_FALSE(progressLine);
        }
    }
}

TEST_F(FlowFixture, BonusItemsAppearAtSeventyAndOneSeventyForTheLevelWithNineSecondsPerLevel) {
    struct Case {
        std::int32_t level;
        std::size_t entry;
    };
    for (const Case c : {Case{1, 0}, Case{13, 12}, Case{14, 0}, Case{22, 8}, Case{23, 1}}) {
        SCOPED_TRACE(c.level);
        FlowWorld world;
        world.LoadLevel();
        // The ghosts stay out of it: a death would clear the items.
        for (auto name : kGhostNames) {
            world.scene().FindAny(name)->SetActive(false);
        }
        GameBoard& b = world.board();
        world.state().playerOneLevel = c.level;
        engine::SceneObject* item = b.BonusItemfood.at(c.entry);
        // The first item is eaten after 2 s; the second shows the same item for the rest of
        // its 9 s, which are counted per level scene.
        struct Step {
            std::int32_t count;
            float life;
        };
        for (const Step s : {Step{70, 9.0f}, Step{170, 7.0f}}) {
            b.playerOnePelletsConsume = s.count - 1;
            world.Run(0.1f);
            ASSERT_FALSE(item->activeSelf()) << "before " << s.count;
            b.playerOnePelletsConsume = s.count;
            world.Run(kFrame);
            ASSERT_TRUE(item->activeSelf()) << "at " << s.count;
            for (std::size_t i = 0; i < b.BonusItemfood.size(); ++i) {
                EXPECT_EQ(b.BonusItemfood[i]->activeSelf(), i == c.entry);
            }
            if (s.count == 70) {
                world.Run(2.0f);
                b.StartConsumedBonusItem(item, 100);
                continue;
            }
            world.Run(s.life - 0.2f);
            EXPECT_TRUE(item->activeSelf());
            world.Run(0.4f);
            EXPECT_FALSE(item->activeSelf());
        }
    }
}

class PauseFixture : public FlowFixture {};

TEST_F(PauseFixture, PauseFreezesAfterHalfASecondAndResumeRestoresPlay) {
    struct Case {
        float resumeAfter;
        bool frozeBeforeResume;
    };
    for (const Case c : {Case{0.75f, true}, Case{0.25f, false}}) {
        SCOPED_TRACE(c.resumeAfter);
        FlowWorld world;
        world.LoadLevel();
        world.Run(kPastStart);
        GameBoard& b = world.board();
        b.TransferGamePlayToPausePage();
        EXPECT_TRUE(world.state().pause);
        world.Run(c.resumeAfter);
        EXPECT_EQ(world.eng.time().timeScale == 0.0f, c.frozeBeforeResume);
        b.TransferPausePageToGamePlay();
        EXPECT_EQ(world.eng.time().timeScale, 1.0f);
        world.Run(1.0f);
        EXPECT_EQ(world.eng.time().timeScale, 1.0f) << "no freeze after a resume";
        EXPECT_FALSE(world.state().pause);
        ASSERT_NE(b.musicSource(), nullptr);
        EXPECT_EQ(b.musicSource()->clip, b.backgroundAudioNormal);
        EXPECT_TRUE(b.musicSource()->isPlaying());
    }
}

// ---------------------------------------------------------------- pausing inside a sequence

// The scaled game time at which the hero is next let go, running at most `limit` seconds.
std::optional<double> HeroFreedAt(FlowWorld& w, float limit) {
    // The limit counts frames run, not game time, so the loop ends even if time stands still. A
    // frame runs before the first check, so a hero who is already free is reported one frame
    // later.
    for (float t = 0.0f; t < limit; t += kFrame) {
        w.eng.RunFrame(kFrame);
        if (w.hero().canMove) {
            return w.eng.time().time;
        }
    }
    return std::nullopt;
}

TEST_F(PauseFixture, ResumeGivesBackOnlyWhatThePauseTook) {
    struct Case {
        const char* during;
        std::function<void(FlowWorld&)> lead;  // from the level's first frame to the pause
        bool heldOnResume;                     // the interrupted sequence still holds the hero
        const char* musicOnResume;             // the clip playing after the resume, or none
    };
    const auto frighten = [](FlowWorld& play) {
        play.Run(kPastStart);
        for (auto name : kGhostNames) {
            play.ghost(name).StartFrightenedMode();
        }
    };
    const Case cases[] = {
        {"the opening tune", [](FlowWorld& play) { play.Run(1.0f); }, true, "opening"},
        // The opening ends in the half second before time stops: its tune gives way as it would.
        {"the half second before the opening ends", [](FlowWorld& play) { play.Run(4.0f); }, false,
         "musicNormal"},
        {"a death",
         [](FlowWorld& play) {
             play.Run(kPastStart);
             play.board().StartDeath();
             play.Run(0.5f);
         },
         true, nullptr},
        {"a death's tune",
         [](FlowWorld& play) {
             play.Run(kPastStart);
             play.board().StartDeath();
             play.Run(2.5f);
         },
         true, "death"},
        {"a ghost-eaten freeze",
         [&](FlowWorld& play) {
             frighten(play);
             play.ghost("Ghost_Pink").OnTriggerEnter(play.hero().gameObject());
             play.Run(0.1f);
         },
         true, nullptr},
        {"frightened play", [&](FlowWorld& play) { frighten(play); }, false, "musicFrightened"},
        {"a win",
         [](FlowWorld& play) {
             play.Run(kPastStart);
             play.board().playerOnePelletsConsume = play.board().totalPellets;
             play.Run(0.5f);
         },
         true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.during);
        FlowWorld plain;
        plain.LoadLevel();
        c.lead(plain);
        const std::optional<double> plainFreed = HeroFreedAt(plain, 8.0f);

        FlowWorld world;
        world.LoadLevel();
        c.lead(world);
        GameBoard& b = world.board();
        engine::SoundSource& music = *b.musicSource();
        b.TransferGamePlayToPausePage();
        world.Run(2.0f);
        EXPECT_EQ(world.eng.time().timeScale, 0.0f);
        EXPECT_FALSE(world.hero().canMove) << "no sequence lets the hero go under the page";
        EXPECT_FALSE(music.isPlaying() && !music.isPaused()) << "no music under the page";
        b.TransferPausePageToGamePlay();
        EXPECT_EQ(world.hero().canMove, !c.heldOnResume);
        EXPECT_EQ(music.isPlaying() && !music.isPaused(), c.musicOnResume != nullptr);
        if (c.musicOnResume != nullptr) {
            EXPECT_EQ(music.clip.Name(), c.musicOnResume);
        }
        if (!c.heldOnResume) {
            continue;
        }
        // The sequence goes on where it stood: it lets the hero go at the same game time.
        const std::optional<double> freed = HeroFreedAt(world, 8.0f);
        ASSERT_EQ(freed.has_value(), plainFreed.has_value());
        if (freed) {
            EXPECT_NEAR(*freed, *plainFreed, kFrame / 2);
        }
    }
}

TEST_F(PauseFixture, ADeathInTheHalfSecondBeforeTheFreezeStillFreezes) {
    w.Run(kPastStart);
    GameBoard& b = w.board();
    b.TransferGamePlayToPausePage();
    w.Run(0.25f);
    b.StartDeath();
    w.Run(0.25f + 2 * kFrame);
    EXPECT_EQ(w.eng.time().timeScale, 0.0f);
    w.Run(10.0f);
    EXPECT_EQ(w.state().nomletLives, 3) << "the death waits under the pause page";
    b.TransferPausePageToGamePlay();
    EXPECT_FALSE(w.hero().canMove);
    w.Run(6.0f);
    EXPECT_EQ(w.state().nomletLives, 2);
    EXPECT_TRUE(w.hero().canMove);
}

// ---------------------------------------------------------------- no way out

TEST_F(PauseFixture, NoPauseOverTheGameOverPage) {
    struct Case {
        const char* how;
        float before;  // seconds after the last death at which the player pauses
        std::function<void(FlowWorld&)> pause;
    };
    const auto button = [](FlowWorld& play) { play.board().TransferGamePlayToPausePage(); };
    const auto escape = [](FlowWorld& play) {
        play.eng.input().ReleaseKey(engine::Key::Escape);
        game::HandleBackKeyAndFocus(play.eng, false);
        play.eng.RunFrame(kFrame);
    };
    const auto focus = [](FlowWorld& play) {
        game::HandleBackKeyAndFocus(play.eng, true);
        play.eng.RunFrame(kFrame);
    };
    const Case cases[] = {
        {"the button on the page", 5.0f, button},
        {"escape on the page", 5.0f, escape},
        {"focus lost on the page", 5.0f, focus},
        {"the button just before the page", 4.0f, button},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        FlowWorld world;
        world.LoadLevel();
        world.Run(kPastStart);
        world.state().nomletLives = 1;
        GameBoard& b = world.board();
        engine::SceneObject* failed = b.failedPage;
        b.StartDeath();
        world.Run(c.before);
        c.pause(world);
        world.Run(0.75f);
        EXPECT_TRUE(failed->activeSelf());
        EXPECT_FALSE(b.PausePage->activeSelf());
        EXPECT_EQ(world.eng.time().timeScale, 1.0f);
        world.Run(3.0f);
        EXPECT_EQ(world.scene().name(), "GameMenu2") << "the countdown to the menu completes";
    }
}

TEST_F(PauseFixture, LeavingOnTheFrameTheFreezeFallsStartsTheNextSceneRunning) {
    for (const char* button : {"HomeButton", "RestartButton"}) {
        SCOPED_TRACE(button);
        FlowWorld world;
        world.LoadLevel();
        world.Run(kPastStart);
        world.board().TransferGamePlayToPausePage();
        engine::Engine& e = world.eng;
        // Up to the frame on which the pause's half second runs out.
        while (!world.scene().sequences().AnyDue(e.time().time + kFrame, e.time().frameCount)) {
            e.RunFrame(kFrame);
        }
        // The press waits in the queue until the next frame, which is also the one on which the
        // freeze falls due, so the two meet.
        ASSERT_TRUE(e.QueuePress(button));
        e.RunFrame(kFrame);
        ASSERT_TRUE(e.sceneChanged());
        // A time scale of 0 carried over would leave the new scene standing still.
        EXPECT_EQ(e.time().timeScale, 1.0f);
        world.Run(kPastStart);
        // A scene without the hero has nothing further to check.
        if (world.scene().Find("Nomlet") != nullptr) {
            EXPECT_TRUE(world.hero().canMove) << "the restarted level gets going";
        }
    }
}

// RESTART pressed on the very frame the death takes its life (the pause's freeze still half a
// second off): the new game gets the full lives the press gave it, not one fewer.
TEST_F(PauseFixture, RestartOnTheFrameADeathTakesALifeStartsWithFullLives) {
    w.Run(kPastStart);
    engine::Engine& e = w.eng;
    w.board().StartDeath();
    w.Run(3.6f);
    w.board().TransferGamePlayToPausePage();
    while (w.state().nomletLives == 3 &&
           !w.scene().sequences().AnyDue(e.time().time + kFrame, e.time().frameCount)) {
        e.RunFrame(kFrame);
    }
    ASSERT_EQ(w.state().nomletLives, 3) << "the life went before the press";
    ASSERT_TRUE(e.QueuePress("RestartButton"));
    e.RunFrame(kFrame);
    ASSERT_TRUE(e.sceneChanged());
    EXPECT_EQ(w.state().nomletLives, 3);
    EXPECT_EQ(w.state().playerOneScore, 0);
}

// HOME and the back key in one frame: home wins, and the resume the back key asks for right
// after it never plays on in the level being left (the paused hero stands on a pellet, which
// the resumed hero would eat on the way out, taking 10 points into the menu).
TEST_F(PauseFixture, HomeAndTheBackKeyInOneFrameGoHomeWithNothingPlayedOnTheWay) {
    w.Run(kPastStart);
    w.board().TransferGamePlayToPausePage();
    w.Run(1.0f);
    engine::SceneObject* pellet = nullptr;
    for (engine::SceneObject* o : w.scene().ActiveObjects()) {
        const auto* tile = o->GetComponent<game::Tile>();
        if (pellet == nullptr && tile != nullptr && tile->isPellet && !tile->didConsume) {
            pellet = o;
        }
    }
    ASSERT_NE(pellet, nullptr);
    w.hero().gameObject().SetPosition(pellet->position());
    w.hero().targetNode = nullptr;  // standing there, not running on toward a junction
    ASSERT_TRUE(w.eng.QueuePress("HomeButton"));
    w.eng.input().ReleaseKey(engine::Key::Escape);
    game::HandleBackKeyAndFocus(w.eng, false);  // presses RESUME, after HOME
    w.eng.RunFrame(kFrame);
    ASSERT_TRUE(w.eng.sceneChanged());
    EXPECT_EQ(w.scene().name(), "GameMenu");
    EXPECT_EQ(w.state().playerOneScore, 0);
    EXPECT_FALSE(w.state().pause);
}

// A death paused and resumed at the slowest game speed, with HOME in RESUME's frame: HOME is
// dropped with the page RESUME closed, and the death runs its whole sequence on the slowed play
// clock. That takes longer than 10 s of wall clock, which the masher once took for a trap.
TEST_F(PauseFixture, ADeathResumedWithHomeInTheSameFrameEndsOnTheSlowedPlayClock) {
    FlowWorld world;
    world.eng.store().SetInt(game::keys::kSpeed, 55);
    world.LoadLevel();
    ASSERT_FLOAT_EQ(world.eng.time().speed, 0.55f);
    world.Run(kPastStart / 0.55f);
    GameBoard& b = world.board();
    b.StartDeath();
    world.Run(5 * kFrame);
    ASSERT_TRUE(world.eng.QueuePress("PauseButton"));
    world.eng.RunFrame(kFrame);
    ASSERT_TRUE(world.eng.QueuePress("ResumeButton"));
    ASSERT_TRUE(world.eng.QueuePress("HomeButton"));
    world.eng.RunFrame(kFrame);
    EXPECT_FALSE(world.eng.sceneChanged());
    EXPECT_EQ(world.scene().Find("PausePage"), nullptr);
    EXPECT_FALSE(world.state().pause);
    world.Run(10.0f);
    EXPECT_TRUE(b.didStartDeath) << "a death lasts 5.9 s of play, 10.7 s at 55 %";
    world.Run(1.0f);
    EXPECT_FALSE(b.didStartDeath);
    EXPECT_TRUE(world.hero().canMove);
    EXPECT_EQ(world.eng.time().timeScale, 1.0f);
    EXPECT_EQ(world.state().nomletLives, 2);
}

// RESTART with no mode chosen (a level reached by Return on a fresh home page) restarts that
// level like any other, rather than leaving its pause page up over a running level.
TEST_F(PauseFixture, RestartWithNoModeRestartsTheLevel) {
    FlowWorld world;
    world.Load("Level1");
    world.Run(kPastStart);
    world.state().playerOneScore = 50;
    world.board().TransferGamePlayToPausePage();
    world.Run(1.0f);
    const int loads = world.eng.scenes().loadCount();
    ASSERT_TRUE(world.eng.QueuePress("RestartButton"));
    world.eng.RunFrame(kFrame);
    EXPECT_EQ(world.eng.scenes().loadCount(), loads + 1);
    EXPECT_EQ(world.scene().buildIndex(), world.eng.scenes().BuildIndexOf("Level1"));
    EXPECT_EQ(world.eng.time().timeScale, 1.0f);
    EXPECT_EQ(world.scene().Find("PausePage"), nullptr);
    EXPECT_EQ(world.state().playerOneScore, 0);
    EXPECT_EQ(world.state().nomletLives, 3);
}

// ---------------------------------------------------------------- sound switch

TEST_F(PauseFixture, TheLastSoundSwitchWinsAtOnce) {
    w.Run(kPastStart);
    GameBoard& b = w.board();
    b.TransferGamePlayToPausePage();
    w.Run(1.0f);
    b.Sound();  // off: its own click is heard, then the clicks go quiet
    b.Sound();  // on again, before any time has passed
    b.TransferPausePageToGamePlay();
    // Gives the quieting begun by the first switch time to take effect, if the second has not
    // called it off.
    w.Run(1.0f);
    ASSERT_NE(b.clickaudiosource, nullptr);
    EXPECT_EQ(b.clickaudiosource->volume(), 1.0f);
    // The last switch was to on, which is stored as 0.
    EXPECT_EQ(w.eng.store().GetInt(game::keys::kSound), 0);
}

}  // namespace
