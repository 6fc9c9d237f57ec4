// The marks the big moments of play leave for the window to draw and the phone to buzz: posted
// at the rule's own step, buzzing only while the haptics switch is on, and never more than once
// for a moment that happens once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Moments.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/maze/Tile.hpp"
#include "tests/game/play/FlowWorld.hpp"

namespace {

using engine::Moment;
using flowtest::FlowWorld;
using game::GameBoard;

constexpr float kPastStart = 4.5f;

std::vector<Moment> Live(FlowWorld& w) {
    std::vector<Moment> out;
    w.eng.moments().ForEachLive(w.eng.time().unscaledTime,
                                [&](const Moment& m) { out.push_back(m); });
    return out;
}

std::vector<std::string> Banners(FlowWorld& w) {
    std::vector<std::string> out;
    for (const Moment& m : Live(w)) {
        if (m.kind == Moment::Kind::kBanner) {
            out.emplace_back(m.Text());
        }
    }
    return out;
}

TEST(Feel, ADeathAndAnEatenGhostBuzzOnlyWhileTheSwitchIsOn) {
    struct Case {
        std::int32_t haptics;  // the stored switch: 0 on, anything else off
        int deathBuzz;
        int ghostBuzz;
    };
    for (const Case c : {Case{0, 120, 40}, Case{1, 0, 0}, Case{7, 0, 0}}) {
        SCOPED_TRACE(c.haptics);
        FlowWorld w;
        w.eng.store().SetInt(game::keys::kHaptics, c.haptics);
        w.LoadLevel();
        w.Run(kPastStart);
        const std::uint64_t before = w.eng.moments().posted();
        for (const std::string_view name : flowtest::kGhostNames) {
            w.ghost(name).StartFrightenedMode();
        }
        w.ghost("Ghost_Pink").OnTriggerEnter(w.hero().gameObject());
        ASSERT_EQ(w.eng.moments().posted(), before + 1);
        std::vector<Moment> live = Live(w);
        ASSERT_FALSE(live.empty());
        EXPECT_EQ(live.back().kind, Moment::Kind::kRing);
        EXPECT_EQ(live.back().buzzMs, c.ghostBuzz);
        w.Run(1.0f);
        w.board().StartDeath();
        w.board().StartDeath();  // a second touch in the same frame is no second death
        ASSERT_EQ(w.eng.moments().posted(), before + 2);
        live = Live(w);
        ASSERT_FALSE(live.empty());
        EXPECT_EQ(live.back().kind, Moment::Kind::kBlast);
        EXPECT_EQ(live.back().buzzMs, c.deathBuzz);
        EXPECT_EQ(live.back().at, w.hero().gameObject().position().xy());
        // Shown on real time for a moment, then gone; the stored keys are as they were.
        w.Run(1.0f);
        EXPECT_TRUE(Live(w).empty());
        EXPECT_EQ(w.eng.store().GetInt(game::keys::kHaptics), c.haptics);
    }
}

TEST(Feel, ASuperPelletRingsWhereItWas) {
    FlowWorld w;
    w.LoadLevel();
    game::Autopilot pilot;
    const auto frightened = [&w] {
        return w.ghost("Ghost_Blinky").currentMode == game::Mode::Frightened;
    };
    for (int frame = 0; frame < 64 * 90 && !frightened(); ++frame) {
        pilot.Drive(w.eng);
        w.eng.RunFrame(FlowWorld::kFrame);
    }
    ASSERT_TRUE(frightened()) << "the autopilot ate no super pellet";
    const std::vector<Moment> live = Live(w);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].kind, Moment::Kind::kRing);
    const engine::SceneObject* eaten = nullptr;
    for (const auto& o : w.scene().objects()) {
        const auto* tile = o->GetComponent<game::Tile>();
        if (tile != nullptr && tile->isSuperPellet && tile->didConsume) {
            eaten = o.get();
        }
    }
    ASSERT_NE(eaten, nullptr);
    EXPECT_EQ(live[0].at, eaten->position().xy());
}

// LEVEL CLEAR stays over the whole win (the freeze and the flash), said once however many win
// sequences the cleared maze starts; a puzzle win names the level it opens, if it opens one.
TEST(Feel, AWinSaysLevelClearAndTheLevelItUnlocks) {
    struct Case {
        bool puzzle;
        int buildIndex;
        std::int32_t levelPref;
        std::vector<std::string> said;
    };
    const std::vector<Case> cases{
        {false, 10, 0, {"LEVEL CLEAR"}},
        {true, 1, 1, {"LEVEL CLEAR", "LEVEL 2 UNLOCKED"}},
        {true, 8, 8, {"LEVEL CLEAR", "LEVEL 9 UNLOCKED"}},
        {true, 9, 9, {"LEVEL CLEAR"}},  // the ninth opens no tenth
        {true, 2, 6, {"LEVEL CLEAR"}},  // an earlier level unlocks nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buildIndex);
        FlowWorld w;
        w.state().endlessMode = !c.puzzle;
        w.state().puzzleMode = c.puzzle;
        w.eng.store().SetInt(game::keys::kLevelPref, c.levelPref);
        w.Load(w.eng.scenes().buildOrder().at(static_cast<std::size_t>(c.buildIndex)));
        w.Run(kPastStart);
        GameBoard& b = w.board();
        b.playerOnePelletsConsume = b.totalPellets;
        w.Run(0.5f);
        EXPECT_EQ(Banners(w), c.said);
        w.Run(3.2f);
        EXPECT_EQ(Banners(w), c.said) << "gone before the win's flash ended";
        EXPECT_EQ(w.eng.store().GetInt(game::keys::kLevelPref), c.levelPref)
            << "the banner wrote what the win step writes later";
    }
}

// NEW BEST once, as the stored best is first beaten in a game, and on its game-over page; a
// first game (no best yet) says it only on the page.
TEST(Feel, NewBestIsSaidOnceAGameAndOnItsGameOverPage) {
    for (const std::int32_t best : {0, 50}) {
        SCOPED_TRACE(best);
        FlowWorld w;
        w.eng.store().SetInt(game::keys::kHighScore, best);
        w.LoadLevel();
        w.Run(kPastStart);
        w.state().playerOneScore = 60;
        w.Run(0.1f);
        w.state().playerOneScore = 70;
        w.Run(0.1f);
        const std::vector<std::string> inPlay = Banners(w);
        EXPECT_EQ(inPlay,
                  best > 0 ? std::vector<std::string>{"NEW BEST!"} : std::vector<std::string>{});
        w.Run(2.0f);
        for (int life = 0; life < 3; ++life) {
            w.board().StartDeath();
            w.Run(life < 2 ? 6.0f : 4.5f);
        }
        ASSERT_TRUE(w.board().failedPage->activeSelf());
        std::vector<Moment> onPage;
        for (const Moment& m : Live(w)) {
            if (m.kind == Moment::Kind::kBanner && m.overPages) {
                onPage.push_back(m);
            }
        }
        ASSERT_EQ(onPage.size(), 1u);
        EXPECT_EQ(onPage[0].Text(), "NEW BEST!");
    }
}

}  // namespace

namespace {

// The settings page's vibration switch keeps a key of its own: it toggles it as the other
// switches toggle theirs, shows its state, and leaves every other stored value as it was.
TEST(Feel, TheVibrationSwitchTogglesItsOwnKeyOnly) {
    FlowWorld w;
    w.eng.store().SetInt(game::keys::kSound, 1);  // no click, so nothing else is touched
    w.LoadLevel();
    w.Run(kPastStart);
    const auto before = w.eng.store().values();
    const auto picture = [&w] {
        return std::string(
            w.scene().FindAny("HapticsButton")->GetComponent<engine::Image>()->sprite.Name());
    };
    EXPECT_EQ(picture(), "hapticsOn");
    ASSERT_TRUE(w.eng.QueuePress("PauseButton"));
    w.Run(1.0f);
    ASSERT_TRUE(w.eng.QueuePress("SettingsButton"));
    w.Run(0.1f);
    for (const std::int32_t expect : {1, 0, 1}) {
        ASSERT_TRUE(w.eng.QueuePress("HapticsButton"));
        w.Run(FlowWorld::kFrame);
        EXPECT_EQ(w.eng.store().GetInt(game::keys::kHaptics), expect);
        EXPECT_EQ(picture(), expect == 0 ? "hapticsOn" : "hapticsOff");
    }
    auto after = w.eng.store().values();
    after.erase(game::keys::kHaptics);
    auto kept = before;
    kept.erase(game::keys::kHaptics);
    EXPECT_EQ(after, kept);
    // A level opened later shows the switch as it was left.
    w.LoadLevel();
    EXPECT_EQ(picture(), "hapticsOff");
}

}  // namespace

namespace {

// LEVEL CLEAR's fanfare is heard as the chomps are: only while the music switch is on.
TEST(Feel, TheWinsFanfareFollowsTheMusicSwitch) {
    for (const std::int32_t music : {0, 1}) {
        SCOPED_TRACE(music);
        FlowWorld w;
        w.eng.store().SetInt(game::keys::kMusic, music);
        w.LoadLevel();
        w.Run(kPastStart);
        w.board().playerOnePelletsConsume = w.board().totalPellets;
        w.Run(0.2f);
        const std::vector<Moment> live = Live(w);
        ASSERT_FALSE(live.empty());
        const char* sound = live.back().sound;
        EXPECT_EQ(sound != nullptr ? std::string(sound) : std::string(),
                  music == 0 ? "fanfare" : "");
    }
}

}  // namespace
