// What a screen reader is told of the game: the page on top, and each button in words.
#include <gtest/gtest.h>

#include <string>

#include "game/frontend/Spoken.hpp"
#include "tests/game/play/FlowWorld.hpp"

namespace {

using flowtest::FlowWorld;

// Loads scenes through FlowWorld and compares the words game::PageTitle and game::ButtonLabel give
// with fixed strings. The first test walks one world from the menu to the settings page, so a step
// relies on the page the step before it left open. Label dereferences the result of FindAny, so
// the name it is given must exist in the loaded scene.
std::string Label(const FlowWorld& w, const char* name) {
    return game::ButtonLabel(*w.scene().FindAny(name));
}

TEST(Spoken, ThePageOnTopAndEveryButtonHaveWords) {
    FlowWorld w;
    w.Load("GameMenu");
    EXPECT_EQ(game::PageTitle(w.scene()), "Home");
    EXPECT_EQ(Label(w, "PlayButton"), "PLAY");
    EXPECT_EQ(Label(w, "HomeSoundButton"), "home sound, on");
    // The label must follow the setting, so the same button is read on both sides of the toggle.
    w.scene().Find("Menu")->GetComponent<game::GameMenu>()->Sound();
    EXPECT_EQ(Label(w, "HomeSoundButton"), "home sound, off");
    EXPECT_EQ(Label(w, "LevelButton1"), "level button 1") << "its number shows with the page";
    w.scene().Find("Menu")->GetComponent<game::GameMenu>()->TransferToOptions();
    EXPECT_EQ(game::PageTitle(w.scene()), "Options");
    EXPECT_EQ(Label(w, "OptionsSpeedMore"), "options speed more") << "not \">\"";

    w.LoadLevel();
    EXPECT_EQ(game::PageTitle(w.scene()), "How to play") << "the first game's guide";
    // Enough time for the guide to have given way to play before the title is read again.
    w.Run(4.5f);
    EXPECT_EQ(game::PageTitle(w.scene()), "Playing");
    EXPECT_EQ(Label(w, "PauseButton"), "pause");
    w.board().TransferGamePlayToPausePage();
    EXPECT_EQ(game::PageTitle(w.scene()), "Paused");
    w.board().TransferPAusePageToSetting();
    EXPECT_EQ(game::PageTitle(w.scene()), "Settings");
    EXPECT_EQ(Label(w, "MusicButton"), "music, on");
}

// The player count's buttons are told apart by colour on screen; read aloud, the chosen one
// says so.
TEST(Spoken, ThePlayerCountsButtonsSayWhichIsChosen) {
    FlowWorld w;
    w.Load("GameMenu");
    game::GameMenu& menu = *w.scene().Find("Menu")->GetComponent<game::GameMenu>();
    // The second "1" shows that the mark also comes off the two-player button, not just off the
    // first one.
    for (const char* count : {"1", "2", "1"}) {
        SCOPED_TRACE(count);
        menu.ChoosePlayers(count);
        const bool one = std::string(count) == "1";
        EXPECT_EQ(Label(w, "OnePlayerText"), one ? "1 PLAYER, chosen" : "1 PLAYER");
        EXPECT_EQ(Label(w, "TwoPlayerText"), one ? "2 PLAYERS" : "2 PLAYERS, chosen");
    }
}

}  // namespace
