// The home menu: the endless start, the puzzle level page and the share button; the back key.
#include <gtest/gtest.h>

#include <optional>

#include "engine/Audio.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"
#include "game/frontend/BackKey.hpp"
#include "game/frontend/LevelPage.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/frontend/ScoresPage.hpp"
#include "game/play/GameBoard.hpp"
#include "game/replay/Replay.hpp"
#include "game/scores/Scores.hpp"
#include "game/services/BuildSettings.hpp"
#include "tests/game/play/FlowWorld.hpp"

namespace {

using flowtest::FlowWorld;

// Each test gets its own FlowWorld through this fixture, with the home menu loaded before the body
// starts. Tests that need another scene or other stored values make a world of their own.
class MenuFixture : public ::testing::Test {
  protected:
    void SetUp() override { w.Load("GameMenu"); }
    // The result belongs to the scene now showing, so it must be fetched again after another scene
    // has loaded.
    game::GameMenu& Menu() { return *w.scene().Find("Menu")->GetComponent<game::GameMenu>(); }
    // Opens the puzzle page so its first-run progress is written.
    game::LevelPage& OpenLevelPage() {
        Menu().TransferToPuzzleLevelPage();
        // The page is handed out only after one frame has run on the opened page.
        w.eng.RunFrame(FlowWorld::kFrame);
        return *w.scene().FindAny("LevelPage")->GetComponent<game::LevelPage>();
    }
    const engine::SoundSource& Click() {
        return *w.scene().Find("MUSICGMCLICK")->GetComponent<engine::SoundSource>();
    }
    FlowWorld w;
};

TEST_F(MenuFixture, EndlessButtonOnAFreshInstallStartsLevelOne) {
    w.state().nomletLives = 1;
    Menu().SelectToEndless();
    w.eng.RunFrame(FlowWorld::kFrame);
    EXPECT_EQ(w.eng.store().GetInt(game::keys::kLevelToken), 1);
    EXPECT_EQ(w.state().nomletLives, 3);
    EXPECT_TRUE(w.state().endlessMode);
    EXPECT_EQ(w.scene().buildIndex(), w.eng.scenes().BuildIndexOf("Level1"));
}

TEST_F(MenuFixture, PuzzlePageUnlocksTheFirstLevelAndItsButtonLoadsIt) {
    OpenLevelPage().OnTouch1();
    EXPECT_EQ(game::Prefrence(w.state()).getLevel(), 1);
    EXPECT_EQ(game::Prefrence(w.state()).getCompleteLevel(), 14);
    EXPECT_TRUE(Click().isPlaying());
    const int loads = w.eng.scenes().loadCount();
    w.Run(0.05f);
    EXPECT_EQ(w.eng.scenes().loadCount(), loads) << "the loading page shows for 0.1 s";
    w.Run(0.1f);
    EXPECT_EQ(w.scene().buildIndex(), w.eng.scenes().BuildIndexOf("Level14"));
    EXPECT_EQ(w.eng.store().GetInt(game::keys::kLevelToken), 14);
}

TEST_F(MenuFixture, LockedLevelButtonDoesNothing) {
    game::LevelPage& page = OpenLevelPage();
    const int loads = w.eng.scenes().loadCount();
    page.OnTouch2();
    EXPECT_FALSE(Click().isPlaying());
    // Five times the 0.1 s delay of an unlocked button, so a load that was merely late would show
    // up.
    w.Run(0.5f);
    EXPECT_EQ(w.eng.scenes().loadCount(), loads);
    EXPECT_EQ(w.scene().name(), "GameMenu");
}

TEST_F(MenuFixture, ShareRunsTheChooserOnlyWithSoundOn) {
    // Here 1 silences the share button and 0 lets it run, so the two halves of the test cover both
    // settings.
    w.eng.store().SetInt(game::keys::kSound, 1);
    Menu().SheareIt();
    EXPECT_TRUE(w.bridge.calls.empty());

    w.eng.store().SetInt(game::keys::kSound, 0);
    Menu().SheareIt();
    // Each call, in order, by what identifies it.
    const std::vector<std::vector<std::string>> expected = {
        {"FindClass android.content.Intent"},
        {"NewObject"},
        {"GetStatic", "ACTION_SEND"},
        {"Call", "setAction", "android.intent.action.SEND"},
        {"Call", "setType", "text/plain"},
        {"GetStatic", "EXTRA_SUBJECT"},
        {"Call", "putExtra", "android.intent.extra.SUBJECT", "Orbivale"},
        {"GetStatic", "EXTRA_TEXT"},
        {"Call", "putExtra", "android.intent.extra.TEXT"},
        {"CurrentActivity"},
        {"CallStatic", "createChooser", "Share Via"},
        {"Call", "startActivity"},
    };
    // Stops the test if the counts differ, because the loop reads both lists by the same index.
    ASSERT_EQ(w.bridge.calls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        for (const std::string& part : expected[i]) {
            // Each part need only occur somewhere in the recorded call, so details not listed,
            // such as the shared text itself, may change freely.
            EXPECT_NE(w.bridge.calls[i].find(part), std::string::npos) << w.bridge.calls[i];
        }
    }
}

// The link a share sent, from the bridge's calls since `seen`; empty when nothing was shared.
std::string SharedText(const FlowWorld& w, std::uint64_t seen) {
    for (const std::string& call : w.bridge.calls.Since(seen)) {
        const std::string extra = "putExtra(\"android.intent.extra.TEXT\", \"";
        if (const auto at = call.find(extra); at != std::string::npos) {
            const auto from = at + extra.size();
            return call.substr(from, call.find('"', from) - from);
        }
    }
    return {};
}

// SHARE on the game-over page and SHARE LAST on the scores page send the last game's link: the
// page the program gave (or the build's own), and a fragment that reads back as that game.
TEST(ReplayShare, TheGameOverAndScoresPagesShareTheLastGamesLink) {
    game::replay::Replay last;
    last.seed = 77;
    last.scene = "Level1";
    last.events = {{5, game::replay::Event::Kind::Left, 0}, {40, game::replay::Event::Kind::Up, 0}};
    last.result = {1230, 3, 100, 0xabcdef01u, 60};
    struct Case {
        std::string page;      // what the program gave
        std::string linkPage;  // what the link opens
        std::optional<std::int32_t> scoreTwo;
        std::string says;
    };
    const Case cases[] = {
        {"", game::settings::kWebUrl, std::nullopt, "1230 points, level 3"},
        {"https://play.example.org/orbivale/index.html#replay=old",
         "https://play.example.org/orbivale/index.html", 220, "1230 and 220 points, level 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        last.result.scoreTwo = c.scoreTwo;
        FlowWorld w;
        w.state().linkPage = c.page;
        game::scores::Table(w.eng.store()).Enter(last, 20270103);
        w.Load("GameMenu");
        auto* scores = w.scene().FindAny("ScoresPage")->GetComponent<game::ScoresPage>();
        std::uint64_t seen = w.bridge.calls.total();
        scores->Share("e2");  // an empty row: nothing is sent
        EXPECT_EQ(SharedText(w, seen), "");
        scores->Share("last");
        const std::string fromScores = SharedText(w, seen);
        w.LoadLevel();
        seen = w.bridge.calls.total();
        w.board().ShareLast();
        const std::string fromGameOver = SharedText(w, seen);
        for (const std::string& text : {fromScores, fromGameOver}) {
            EXPECT_NE(text.find(c.says), std::string::npos) << text;
            const auto at = text.find(c.linkPage + std::string(game::replay::kLinkFragment));
            ASSERT_NE(at, std::string::npos) << text;
            std::string error;
            EXPECT_EQ(game::replay::FromText(text.substr(at + c.linkPage.size()), error), last)
                << error;
        }
    }
}

TEST_F(MenuFixture, TheLevelPageIsRightOnTheFrameThatOpensIt) {
    struct Case {
        std::int32_t unlocked;  // 0: a fresh install
        std::size_t open;       // levels shown without a lock
    };
    // A fresh install still opens level 1, so 0 gives one open level. The page has nine marks, so
    // 10 unlocked levels show as 9 open.
    for (const Case c : {Case{0, 1}, Case{4, 4}, Case{10, 9}}) {
        SCOPED_TRACE(c.unlocked);
        // Each case needs a world of its own, with the unlocked count stored before the scene
        // loads. The fixture's world has already loaded the menu by now.
        FlowWorld world;
        world.eng.store().SetInt(game::keys::kLevelPref, c.unlocked);
        world.Load("GameMenu2");  // the mode page, as after an endless game
        ASSERT_TRUE(world.eng.QueuePress("PuzzleButton"));
        // Just one frame is run after the press: a lock corrected a frame later would already have
        // been seen wrongly.
        world.eng.RunFrame(FlowWorld::kFrame);  // the frame that is drawn next
        const engine::Scene& s = world.scene();
        for (std::size_t i = 1; i <= 9; ++i) {
            SCOPED_TRACE(i);
            const std::string n = std::to_string(i);
            EXPECT_TRUE(s.FindAny("LevelMark" + n)->activeInHierarchy());
            // With 4 unlocked, locks 1 to 4 must be hidden and 5 to 9 shown, while all nine level
            // marks stay visible.
            EXPECT_EQ(s.FindAny("Lock" + n)->activeInHierarchy(), i > c.open);
        }
    }
}

// Return on a home page after a game over: the next game has its full lives, in the mode and
// at the difficulty the last one left.
TEST_F(MenuFixture, ReturnAfterAGameOverStartsAGameWithFullLives) {
    for (const char* home : {"GameMenu", "GameMenu1", "GameMenu2"}) {
        SCOPED_TRACE(home);
        w.state().nomletLives = 0;
        w.state().endlessMode = true;
        w.Load(home);
        w.eng.input().ReleaseKey(engine::Key::Return);
        w.eng.RunFrame(FlowWorld::kFrame);
        ASSERT_EQ(w.scene().buildIndex(), w.eng.scenes().BuildIndexOf("Level1"));
        EXPECT_EQ(w.state().nomletLives, 3);
        EXPECT_TRUE(w.state().endlessMode);
    }
}

// The player count outlives the home scene, and the selector beside it must show it when the
// home scene comes back.
TEST_F(MenuFixture, TheSelectorShowsTheChosenPlayerCountAfterAReload) {
    const auto selectorY = [this] {
        return w.scene().FindAny("PlayerSelector")->localPosition().y;
    };
    const auto labelY = [this](const char* label) {
        return w.scene().FindAny(label)->localPosition().y;
    };
    w.eng.input().ReleaseKey(engine::Key::Down);
    w.eng.RunFrame(FlowWorld::kFrame);
    ASSERT_FALSE(w.state().isOnePlayerGame);
    EXPECT_EQ(selectorY(), labelY("TwoPlayerText"));
    for (const char* home : {"GameMenu", "GameMenu1", "GameMenu2"}) {
        SCOPED_TRACE(home);
        w.Load(home);
        EXPECT_EQ(selectorY(), labelY("TwoPlayerText"));
    }
    w.eng.input().ReleaseKey(engine::Key::Up);
    w.eng.RunFrame(FlowWorld::kFrame);
    w.Load("GameMenu");
    EXPECT_EQ(selectorY(), labelY("OnePlayerText"));
}

// Phones have no arrow keys: the two counts are buttons, pressed as any button is (a tap, a
// click, Space or the pad on the focus), and they and the keys move the same choice.
TEST_F(MenuFixture, ThePlayerCountIsChosenByItsButtonsAndByTheArrowKeys) {
    engine::Scene& scene = w.scene();
    const auto place = [&scene](const char* name) { return scene.FindAny(name)->localPosition(); };
    const auto colour = [&scene](const char* name) {
        return scene.FindAny(name)->GetComponent<engine::TextLabel>()->colour;
    };
    // As the scene file draws them, one player chosen.
    const engine::Colour chosen = colour("OnePlayerText");
    const engine::Colour other = colour("TwoPlayerText");
    const float besideX = place("PlayerSelector").x - place("OnePlayerText").x;
    struct Step {
        const char* what;  // a button to press, or "up" / "down" for a key
        bool onePlayer;
    };
    const Step steps[] = {
        {"TwoPlayerText", false}, {"TwoPlayerText", false}, {"up", true},
        {"down", false},          {"OnePlayerText", true},  {"OnePlayerText", true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::string what = step.what;
        if (what == "up" || what == "down") {
            w.eng.input().ReleaseKey(what == "up" ? engine::Key::Up : engine::Key::Down);
        } else {
            ASSERT_TRUE(w.eng.QueuePress(what));
        }
        w.eng.RunFrame(FlowWorld::kFrame);
        EXPECT_EQ(w.state().isOnePlayerGame, step.onePlayer);
        const char* shown = step.onePlayer ? "OnePlayerText" : "TwoPlayerText";
        const char* notShown = step.onePlayer ? "TwoPlayerText" : "OnePlayerText";
        EXPECT_FLOAT_EQ(place("PlayerSelector").x, place(shown).x + besideX);
        EXPECT_FLOAT_EQ(place("PlayerSelector").y, place(shown).y);
        EXPECT_FLOAT_EQ(colour(shown).b, chosen.b);
        EXPECT_FLOAT_EQ(colour(notShown).b, other.b);
    }
    // The choice carries into the game PLAY then ENDLESS start.
    ASSERT_TRUE(w.eng.QueuePress("TwoPlayerText"));
    w.eng.RunFrame(FlowWorld::kFrame);
    Menu().SelectToEndless();
    w.eng.RunFrame(FlowWorld::kFrame);
    EXPECT_FALSE(w.state().isOnePlayerGame);
}

// ---------------------------------------------------------------- the back key in a level

TEST(BackKey, EscapeClosesTheTopmostPageFirst) {
    FlowWorld w;
    w.LoadLevel();
    w.Run(4.5f);
    game::GameBoard& b = w.board();
    // One press of the back key: the release is fed in, the handler is called by hand, and a frame
    // is run so the result can be checked.
    const auto escape = [&w] {
        w.eng.input().ReleaseKey(engine::Key::Escape);
        game::HandleBackKeyAndFocus(w.eng, false);
        w.eng.RunFrame(FlowWorld::kFrame);
    };
    escape();
    // The later steps work on the open pause page, so the test stops here if it did not open.
    ASSERT_TRUE(b.PausePage->activeSelf());
    w.Run(1.0f);
    b.TransferPAusePageToSetting();
    ASSERT_TRUE(b.settingPage->activeSelf());
    escape();
    EXPECT_FALSE(b.settingPage->activeSelf()) << "the settings page goes first";
    EXPECT_TRUE(b.PausePage->activeSelf());
    // Closing the settings page must not resume the game, as the pause page beneath it is still
    // open.
    EXPECT_EQ(w.eng.time().timeScale, 0.0f);
    escape();
    EXPECT_FALSE(b.PausePage->activeSelf());
    // Only closing the last page sets time running again and lets the hero move.
    EXPECT_EQ(w.eng.time().timeScale, 1.0f);
    EXPECT_TRUE(w.hero().canMove);
}

}  // namespace
