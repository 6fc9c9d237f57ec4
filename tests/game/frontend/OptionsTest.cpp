// The options page: reached from the home page and from the settings page over a paused level,
// each press stored at once under the options' own keys, and what each choice does to play.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/Ui.hpp"
#include "game/frontend/BackKey.hpp"
#include "game/frontend/Options.hpp"
#include "game/frontend/OptionsPage.hpp"
#include "game/frontend/Prefrence.hpp"
#include "tests/game/play/FlowWorld.hpp"

namespace {

using flowtest::FlowWorld;
constexpr float kFrame = FlowWorld::kFrame;

bool Shown(const engine::Scene& scene, const char* name) {
    return scene.Find(name) != nullptr;
}

std::string TextOf(const engine::Scene& scene, const char* name) {
    return scene.FindAny(name)->GetComponent<engine::TextLabel>()->text;
}

// Presses a button as a tap does, then runs the frame.
template <class World>
void Press(World& w, const char* name) {
    ASSERT_TRUE(w.eng.QueuePress(name)) << name << " is not on show";
    w.eng.RunFrame(kFrame);
}

TEST(Options, TheHomePageOpensThePageAndItsBackBringsTheHomePageBack) {
    FlowWorld w;
    w.Load("GameMenu");
    const auto before = w.eng.store().values();
    Press(w, "OptionsButton");
    EXPECT_TRUE(Shown(w.scene(), "OptionsPage"));
    EXPECT_FALSE(Shown(w.scene(), "HomePage"));
    EXPECT_EQ(TextOf(w.scene(), "OptionsSpeedValue"), "100%");
    EXPECT_EQ(TextOf(w.scene(), "OptionsLivesValue"), "3");
    EXPECT_EQ(TextOf(w.scene(), "OptionsFlashValue"), "OFF");
    EXPECT_EQ(TextOf(w.scene(), "OptionsSwipeValue"), "OFF");
    EXPECT_EQ(w.eng.store().values(), before) << "opening the page writes nothing";
    // The back key closes it as its BACK does.
    w.eng.input().ReleaseKey(engine::Key::Escape);
    game::HandleBackKeyAndFocus(w.eng, false);
    w.eng.RunFrame(kFrame);
    EXPECT_FALSE(Shown(w.scene(), "OptionsPage"));
    EXPECT_TRUE(Shown(w.scene(), "HomePage"));
}

// Each arrow steps its row one choice and stores it at once; a row stays put at either end, and
// no key but the options' own is written.
TEST(Options, EveryArrowStoresItsRowsNextChoiceUnderItsOwnKey) {
    struct Case {
        const char* button;
        const char* key;
        const char* label;
        std::vector<std::int32_t> stored;  // after each of as many presses
        std::string shown;                 // the label after the last press
    };
    const std::vector<Case> cases{
        {"OptionsSpeedMore", game::keys::kSpeed, "OptionsSpeedValue", {85, 70, 55, 55}, "55%"},
        {"OptionsSpeedLess", game::keys::kSpeed, "OptionsSpeedValue", {70, 85, 100, 100}, "100%"},
        {"OptionsLivesMore", game::keys::kLives, "OptionsLivesValue", {5, 5}, "5"},
        {"OptionsLivesLess", game::keys::kLives, "OptionsLivesValue", {3}, "3"},
        {"OptionsFlashMore", game::keys::kReduceFlash, "OptionsFlashValue", {1, 0, 1}, "ON"},
        {"OptionsSoundLess", game::keys::kSoundLevel, "OptionsSoundValue", {90, 80}, "80%"},
        {"OptionsSoundMore", game::keys::kSoundLevel, "OptionsSoundValue", {90, 100, 100}, "100%"},
        {"OptionsMusicLess",
         game::keys::kMusicLevel,
         "OptionsMusicValue",
         {90, 80, 70, 60, 50, 40, 30, 20, 10, 0, 0},
         "0%"},
        {"OptionsSwipeMore",
         game::keys::kQuickSwipe,
         "OptionsSwipeValue",
         {24, 40, 64, 64},
         "64 PX"},
        {"OptionsSwipeLess", game::keys::kQuickSwipe, "OptionsSwipeValue", {40}, "40 PX"},
    };
    FlowWorld w;
    w.Load("GameMenu");
    const std::map<std::string, std::int32_t, std::less<>> before = w.eng.store().values();
    Press(w, "OptionsButton");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        for (const std::int32_t want : c.stored) {
            Press(w, c.button);
            EXPECT_EQ(w.eng.store().GetInt(c.key), want);
        }
        EXPECT_EQ(TextOf(w.scene(), c.label), c.shown);
    }
    for (const auto& [key, value] : before) {
        EXPECT_EQ(w.eng.store().GetInt(key), value) << key;
    }
    EXPECT_FLOAT_EQ(w.eng.audioLevels().music, 0.0f);
    EXPECT_FLOAT_EQ(w.eng.time().speed, 1.0f) << "the home scene runs at full speed";
}

// A hand-edited file may hold anything: a value no choice has reads as the default, and is left
// as it stands until the player picks another.
TEST(Options, AValueNoChoiceHasReadsAsTheDefault) {
    struct Case {
        const char* key;
        std::int32_t stored;
    };
    for (const Case& c : std::vector<Case>{{game::keys::kSpeed, 7},
                                           {game::keys::kSpeed, 0},
                                           {game::keys::kLives, 4},
                                           {game::keys::kSoundLevel, 101},
                                           {game::keys::kMusicLevel, -1},
                                           {game::keys::kQuickSwipe, 30},
                                           {game::keys::kReduceFlash, 2}}) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        engine::SettingsStore store;
        store.SetInt(c.key, c.stored);
        const game::options::Choices got = game::options::Read(store);
        const game::options::Choices fresh{};
        EXPECT_EQ(got.speed, fresh.speed);
        EXPECT_EQ(got.lives, fresh.lives);
        EXPECT_EQ(got.soundLevel, fresh.soundLevel);
        EXPECT_EQ(got.musicLevel, fresh.musicLevel);
        EXPECT_EQ(got.quickSwipe, fresh.quickSwipe);
        EXPECT_EQ(got.reduceFlash, fresh.reduceFlash);
        EXPECT_EQ(store.GetInt(c.key), c.stored);
    }
}

// The whole play clock runs at the chosen pace: the READY time (4.25 s of play) and the
// frightened time (10 s) both take 1/speed as long, so they keep their proportion.
TEST(Options, GameSpeedStretchesEveryTimerAlike) {
    for (const std::int32_t speed : game::options::kSpeeds) {
        SCOPED_TRACE(speed);
        FlowWorld w;
        w.eng.store().SetInt(game::keys::kSpeed, speed);
        w.LoadLevel();
        EXPECT_FLOAT_EQ(w.eng.time().speed, static_cast<float>(speed) / 100.0f);
        const float stretch = 100.0f / static_cast<float>(speed);
        float waited = kFrame;
        while (!w.hero().canMove && waited < 10.0f) {
            w.eng.RunFrame(kFrame);
            waited += kFrame;
        }
        EXPECT_NEAR(waited, 4.25f * stretch, 2 * kFrame);
        game::Ghost& red = w.ghost("Ghost_Blinky");
        red.StartFrightenedMode();
        float frightened = 0.0f;
        while (red.currentMode == game::Mode::Frightened && frightened < 30.0f) {
            w.eng.RunFrame(kFrame);
            frightened += kFrame;
        }
        EXPECT_NEAR(frightened, 10.0f * stretch, 2 * kFrame);
    }
}

TEST(Options, FiveLivesBeginEveryNewGameAndShowTwoMorePictures) {
    FlowWorld w;
    w.eng.store().SetInt(game::keys::kLives, 5);
    w.Load("GameMenu");
    w.scene().Find("Menu")->GetComponent<game::GameMenu>()->SelectToEndless();
    w.eng.RunFrame(kFrame);
    EXPECT_EQ(w.state().nomletLives, 5);
    w.eng.RunFrame(kFrame);
    for (const char* life : {"Life2", "Life3", "Life4", "Life5"}) {
        EXPECT_TRUE(w.scene().Find(life)->GetComponent<engine::Image>()->enabled) << life;
    }
    w.state().nomletLives = 3;
    w.eng.RunFrame(kFrame);
    EXPECT_FALSE(w.scene().Find("Life4")->GetComponent<engine::Image>()->enabled);
    w.board().ResetScene();
    w.eng.RunFrame(kFrame);
    EXPECT_EQ(w.state().nomletLives, 5) << "a restart begins a game too";
}

// On a paused level the page lies over the settings and pause pages, which come back with its
// BACK; a new pace holds from the moment it is chosen.
TEST(Options, TheSettingsPageOpensThePageOverAPausedLevel) {
    // The game's own levels, which carry the page (the flow fixture's maze does not).
    struct RealLevels {
        engine::SettingsStore store;
        engine::Engine eng{engine::Services{&store, nullptr, nullptr, nullptr}};
        game::SceneFiles files{ORBIVALE_SCENES_DIR};
        game::Game game{eng, files};
        void RunFrame(float dt) { eng.RunFrame(dt); }
        void Run(float seconds) {
            for (float t = 0.0f; t < seconds; t += kFrame) {
                eng.RunFrame(kFrame);
            }
        }
        engine::Scene& scene() { return *eng.activeScene(); }
        game::GameBoard& board() { return *scene().Find("Game")->GetComponent<game::GameBoard>(); }
    } w;
    w.game.state().endlessMode = true;
    std::string error;
    ASSERT_TRUE(w.eng.scenes().LoadNow("Level1", error)) << error;
    w.Run(4.5f);
    w.board().TransferGamePlayToPausePage();
    w.Run(1.0f);
    Press(w, "SettingsButton");
    Press(w, "OptionsButton");
    EXPECT_TRUE(Shown(w.scene(), "OptionsPage"));
    EXPECT_FALSE(Shown(w.scene(), "SettingPage"));
    EXPECT_FALSE(Shown(w.scene(), "PausePage"));
    EXPECT_FALSE(game::InPlay(w.scene()));
    Press(w, "OptionsSpeedMore");
    EXPECT_FLOAT_EQ(w.eng.time().speed, 0.85f);
    EXPECT_EQ(w.eng.time().timeScale, 0.0f) << "the level stays paused";
    // Losing focus with the page up pauses nothing more.
    game::HandleBackKeyAndFocus(w.eng, true);
    w.eng.RunFrame(kFrame);
    EXPECT_TRUE(Shown(w.scene(), "OptionsPage"));
    Press(w, "OptionsBackButton");
    EXPECT_FALSE(Shown(w.scene(), "OptionsPage"));
    EXPECT_TRUE(Shown(w.scene(), "SettingPage"));
    EXPECT_TRUE(Shown(w.scene(), "PausePage"));
}

// The first game's guide shows over the READY time and goes as play starts, at the same moment
// as without it; it shows again next game until GOT IT puts it away for good.
TEST(Options, TheFirstGamesGuideCoversTheReadyTimeUntilItIsPutAway) {
    FlowWorld w;
    w.LoadLevel();
    EXPECT_TRUE(Shown(w.scene(), "Guide"));
    float waited = kFrame;
    while (!w.hero().canMove && waited < 10.0f) {
        w.eng.RunFrame(kFrame);
        waited += kFrame;
    }
    EXPECT_NEAR(waited, 4.25f, 2 * kFrame) << "the guide holds nothing back";
    EXPECT_FALSE(Shown(w.scene(), "Guide"));
    EXPECT_FALSE(w.eng.store().HasKey(game::keys::kGuideSeen)) << "only GOT IT puts it away";

    FlowWorld again;
    again.LoadLevel();
    ASSERT_TRUE(Shown(again.scene(), "Guide"));
    Press(again, "GuideButton");
    EXPECT_FALSE(Shown(again.scene(), "Guide"));
    EXPECT_EQ(again.eng.store().GetInt(game::keys::kGuideSeen), 1);
    again.Run(4.3f);
    EXPECT_TRUE(again.hero().canMove) << "the press changed no timing";
    again.board().ResetScene();
    again.eng.RunFrame(kFrame);
    EXPECT_FALSE(Shown(again.scene(), "Guide")) << "never again once put away";
}

}  // namespace
