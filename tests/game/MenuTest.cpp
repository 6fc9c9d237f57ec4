// The home menu: the endless start, the puzzle level page and the share button.
#include <gtest/gtest.h>

#include "engine/Audio.hpp"
#include "game/frontend/LevelPage.hpp"
#include "game/frontend/Prefrence.hpp"
#include "tests/game/FlowWorld.hpp"

namespace {

using flowtest::FlowWorld;

// GoogleTest makes a new fixture object for each test, so `w` is built anew and SetUp loads the
// home menu into it before the test body runs.
class MenuFixture : public ::testing::Test {
  protected:
    void SetUp() override { w.Load("GameMenu"); }
    // Looks the menu up in the current scene on each call, so it may be used only while a scene
    // with a "Menu" object is showing.
    game::GameMenu& Menu() { return *w.scene().Find("Menu")->GetComponent<game::GameMenu>(); }
    // Opens the puzzle page so its first-run progress is written.
    game::LevelPage& OpenLevelPage() {
        Menu().TransferToPuzzleLevelPage();
        w.eng.RunFrame(FlowWorld::kFrame);
        return *w.scene().FindAny("LevelPage")->GetComponent<game::LevelPage>();
    }
    const engine::SoundSource& Click() {
        return *w.scene().Find("MUSICGMCLICK")->GetComponent<engine::SoundSource>();
    }
    FlowWorld w;
};

TEST_F(MenuFixture, EndlessButtonOnAFreshInstallStartsLevelOne) {
    // Starts from 1 so that the 3 expected below can only come from the endless start refilling
    // the lives.
    game::GameBoard::nomletLives = 1;
    Menu().SelectToEndless();
    w.eng.RunFrame(FlowWorld::kFrame);
    EXPECT_EQ(w.eng.store().GetInt(game::keys::kLevelToken), 1);
    EXPECT_EQ(game::GameBoard::nomletLives, 3);
    EXPECT_TRUE(game::GameMenu::endlessMode);
    EXPECT_EQ(w.scene().buildIndex(), w.eng.scenes().BuildIndexOf("Level1"));
}

TEST_F(MenuFixture, PuzzlePageUnlocksTheFirstLevelAndItsButtonLoadsIt) {
    OpenLevelPage().OnTouch1();
    EXPECT_EQ(game::Prefrence::getLevel(), 1);
    // The first button of the page leads to scene "Level14": progress counts it as level 1, while
    // the completed-level value and the level token both hold 14.
    EXPECT_EQ(game::Prefrence::getCompleteLevel(), 14);
    EXPECT_TRUE(Click().isPlaying());
    // Counted after the touch, so an unchanged count at 0.05 s shows that the load is put off. The
    // second run brings the total to 0.15 s, past the 0.1 s wait.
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
    // A locked button is silent as well as idle. The half second that follows is well beyond the
    // 0.1 s an unlocked button takes to load its level.
    EXPECT_FALSE(Click().isPlaying());
    w.Run(0.5f);
    EXPECT_EQ(w.eng.scenes().loadCount(), loads);
    EXPECT_EQ(w.scene().name(), "GameMenu");
}

TEST_F(MenuFixture, ShareRunsTheChooserOnlyWithSoundOn) {
    // The stored value runs opposite to what one might expect: 1 keeps the share button from
    // reaching the bridge, 0 lets it through.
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
    // Must be an ASSERT: with fewer calls than expected, the loop below would index past the end
    // of the list.
    ASSERT_EQ(w.bridge.calls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        for (const std::string& part : expected[i]) {
            EXPECT_NE(w.bridge.calls[i].find(part), std::string::npos) << w.bridge.calls[i];
        }
    }
}

}  // namespace
