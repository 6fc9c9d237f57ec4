// The controls page and the stored keys behind it: each place of the page takes a new key or pad
// button, a key another action has is swapped or refused, RESET gives back the defaults, and a
// settings file edited by hand never gives one key to two actions nor loses what it holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Bindings.hpp"
#include "engine/Input.hpp"
#include "engine/Ui.hpp"
#include "engine/store/FileSettingsStore.hpp"
#include "game/frontend/BackKey.hpp"
#include "game/frontend/Controls.hpp"
#include "tests/game/play/FlowWorld.hpp"

namespace {

using engine::Action;
using engine::Bindings;
using engine::CaptureKind;
using flowtest::FlowWorld;
constexpr float kFrame = FlowWorld::kFrame;

// Keys and buttons by the numbers the backends give them.
constexpr std::int32_t kDown = 81, kLeft = 80, kW = 26, kS = 22, kI = 12, kJ = 13, kTab = 43;
constexpr std::int32_t kPadY = 3, kPadDown = 12;

std::int32_t Key(const Bindings& b, Action a, int slot) {
    return b.keys[static_cast<std::size_t>(a)][static_cast<std::size_t>(slot)];
}

std::int32_t Pad(const Bindings& b, Action a) {
    return b.pads[static_cast<std::size_t>(a)];
}

// No key and no button serves two actions, and every action keeps at least one key.
void ExpectNoneShared(const Bindings& b) {
    std::multiset<std::int32_t> keys;
    std::multiset<std::int32_t> pads;
    for (std::size_t a = 0; a < engine::kActions; ++a) {
        EXPECT_TRUE(b.keys[a][0] != Bindings::kNoKey || b.keys[a][1] != Bindings::kNoKey) << a;
        for (std::int32_t k : b.keys[a]) {
            if (k != Bindings::kNoKey) {
                keys.insert(k);
            }
        }
        pads.insert(b.pads[a]);
    }
    for (std::int32_t k : keys) {
        EXPECT_EQ(keys.count(k), 1u) << engine::KeyName(k);
    }
    for (std::int32_t p : pads) {
        EXPECT_EQ(pads.count(p), 1u) << engine::PadName(p);
    }
}

std::string TextOf(const engine::Scene& scene, const std::string& name) {
    return scene.FindAny(name)->GetComponent<engine::TextLabel>()->text;
}

class ControlsPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        w.Load("GameMenu");
        Press("OptionsButton");
        Press("OptionsControlsButton");
        ASSERT_NE(w.scene().Find("ControlsPage"), nullptr);
    }
    void Press(const std::string& name) {
        ASSERT_TRUE(w.eng.QueuePress(name)) << name << " is not on show";
        w.eng.RunFrame(kFrame);
    }
    // Presses a place, then answers its capture as the backend does on the next frame.
    void Give(const std::string& place, engine::Captured answer) {
        Press("Controls" + place);
        ASSERT_EQ(w.eng.input().captureWanted(),
                  place.ends_with("Pad") ? CaptureKind::Pad : CaptureKind::Key);
        EXPECT_EQ(TextOf(w.scene(), "Controls" + place), "...");
        w.eng.input().Capture(answer);
        w.eng.RunFrame(kFrame);
        EXPECT_EQ(w.eng.input().captureWanted(), CaptureKind::None);
    }
    [[nodiscard]] const Bindings& Now() { return w.eng.input().bindings(); }
    [[nodiscard]] std::string Status() { return TextOf(w.scene(), "ControlsStatus"); }
    FlowWorld w;
};

// Each step gives one place a key or button, or leaves it; the page says what came of it, the
// engine steers by it at once and the store holds the same.
TEST_F(ControlsPageTest, EachPlaceTakesTheKeyPressedSwappingOrRefusingOneAnotherActionHas) {
    struct Step {
        const char* place;
        engine::Captured answer;
        const char* status;
        Action action;
        int slot;  // 2: the pad button
        std::int32_t now;
    };
    const Step steps[] = {
        {"UpKey1", {CaptureKind::Key, false, kI}, "UP IS NOW I", Action::Up, 0, kI},
        // W is up's second key: down takes it, and up takes down's old key.
        {"DownKey1",
         {CaptureKind::Key, false, kW},
         "SWAPPED: DOWN W, UP DOWN",
         Action::Up,
         1,
         kDown},
        // An empty place takes a key from an action that keeps another.
        {"PauseKey2",
         {CaptureKind::Key, false, kS},
         "S MOVED FROM DOWN TO PAUSE",
         Action::Down,
         1,
         Bindings::kNoKey},
        // But not a key that is the last its action has.
        {"PressKey2",
         {CaptureKind::Key, false, kW},
         "W IS DOWN'S ONLY KEY: PICK ANOTHER",
         Action::Press,
         1,
         Bindings::kNoKey},
        {"UpKey2", {CaptureKind::Key, false, kI}, "I AND DOWN CHANGED PLACES", Action::Up, 1, kI},
        {"LeftKey1",
         {CaptureKind::Key, false, kTab},
         "THAT KEY KEEPS ITS OWN USE: PICK ANOTHER",
         Action::Left,
         0,
         kLeft},
        {"LeftKey1", {CaptureKind::Key, true, 0}, "LEFT AS IT WAS", Action::Left, 0, kLeft},
        {"LeftKey1", {CaptureKind::Key, false, kJ}, "LEFT IS NOW J", Action::Left, 0, kJ},
        {"UpPad", {CaptureKind::Pad, false, kPadY}, "UP IS NOW Y", Action::Up, 2, kPadY},
        {"UpPad",
         {CaptureKind::Pad, false, kPadDown},
         "SWAPPED: UP D-PAD DOWN, DOWN Y",
         Action::Down,
         2,
         kPadY},
        {"PressPad", {CaptureKind::Pad, true, 0}, "LEFT AS IT WAS", Action::Press, 2, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.place) + " " + s.status);
        Give(s.place, s.answer);
        EXPECT_EQ(Status(), s.status);
        EXPECT_EQ(s.slot == 2 ? Pad(Now(), s.action) : Key(Now(), s.action, s.slot), s.now);
        ExpectNoneShared(Now());
        EXPECT_EQ(game::controls::Read(w.eng.store()), Now()) << "stored at once";
    }
    // The places show the keys by name.
    EXPECT_EQ(TextOf(w.scene(), "ControlsUpKey1"), "DOWN");
    EXPECT_EQ(TextOf(w.scene(), "ControlsUpKey2"), "I");
    EXPECT_EQ(TextOf(w.scene(), "ControlsPauseKey2"), "S");
    EXPECT_EQ(TextOf(w.scene(), "ControlsDownPad"), "Y");
    EXPECT_EQ(TextOf(w.scene(), "ControlsUpPad"), "D-PAD DOWN");
    // A scene loaded later steers by the stored keys.
    w.Load("GameMenu");
    EXPECT_EQ(Key(Now(), Action::Down, 0), kW);

    Press("OptionsButton");
    Press("OptionsControlsButton");
    Press("ControlsResetButton");
    EXPECT_EQ(Now(), Bindings::Defaults());
    EXPECT_EQ(game::controls::Read(w.eng.store()), Bindings::Defaults());
    for (const auto& [key, value] : w.eng.store().values()) {
        if (key.starts_with("OptionKey") || key.starts_with("OptionPad")) {
            EXPECT_EQ(value, 0) << key << ": defaults need no entry";
        }
    }
}

// A capture never keeps the player: pressed again it stops waiting, BACK ends it, and the back
// key (once the capture is answered) leaves the page, then the options page.
TEST_F(ControlsPageTest, ACaptureCanBeLeftAndThePageClosesByItsBackAndTheBackKey) {
    Press("ControlsUpKey1");
    ASSERT_EQ(w.eng.input().captureWanted(), CaptureKind::Key);
    Press("ControlsUpKey1");
    EXPECT_EQ(w.eng.input().captureWanted(), CaptureKind::None);
    EXPECT_EQ(TextOf(w.scene(), "ControlsUpKey1"), "UP");
    EXPECT_EQ(Status(), "LEFT AS IT WAS");

    Press("ControlsDownPad");
    ASSERT_EQ(w.eng.input().captureWanted(), CaptureKind::Pad);
    Press("ControlsBackButton");
    EXPECT_EQ(w.eng.input().captureWanted(), CaptureKind::None);
    EXPECT_EQ(w.scene().Find("ControlsPage"), nullptr);
    ASSERT_NE(w.scene().Find("OptionsPage"), nullptr);

    Press("OptionsControlsButton");
    for (const char* gone : {"ControlsPage", "OptionsPage"}) {
        w.eng.input().ReleaseKey(engine::Key::Escape);
        game::HandleBackKeyAndFocus(w.eng, false);
        w.eng.RunFrame(kFrame);
        EXPECT_EQ(w.scene().Find(gone), nullptr) << gone;
    }
    EXPECT_NE(w.scene().Find("HomePage"), nullptr);
    EXPECT_EQ(Now(), Bindings::Defaults());
}

// On a paused level the page is reached through the settings page, and while it shows the
// level is not in play; the level steers by the keys given there.
TEST(ControlsPage, OverAPausedLevelItIsAPageAndNotPlay) {
    // The game's own level, which carries the page (the flow fixture's maze does not).
    engine::SettingsStore store;
    engine::Engine eng{engine::Services{&store, nullptr, nullptr, nullptr}};
    game::SceneFiles files{ORBIVALE_SCENES_DIR};
    game::Game game{eng, files};
    game.state().endlessMode = true;
    std::string error;
    ASSERT_TRUE(eng.scenes().LoadNow("Level1", error)) << error;
    const auto press = [&eng](const char* button) {
        ASSERT_TRUE(eng.QueuePress(button)) << button;
        for (int i = 0; i < 64; ++i) {
            eng.RunFrame(kFrame);
        }
    };
    for (int i = 0; i < 300; ++i) {
        eng.RunFrame(kFrame);
    }
    for (const char* button : {"PauseButton", "SettingsButton", "OptionsButton",
                               "OptionsControlsButton", "ControlsRightKey2"}) {
        press(button);
    }
    ASSERT_NE(eng.activeScene()->Find("ControlsPage"), nullptr);
    EXPECT_EQ(eng.activeScene()->Find("OptionsPage"), nullptr);
    EXPECT_FALSE(game::InPlay(*eng.activeScene()));
    eng.input().Capture({CaptureKind::Key, false, kJ});
    eng.RunFrame(kFrame);
    EXPECT_EQ(Key(eng.input().bindings(), Action::Right, 1), kJ);
    press("ControlsBackButton");
    EXPECT_NE(eng.activeScene()->Find("OptionsPage"), nullptr);
}

// ------------------------------------------------------------ the stored keys, edited by hand

struct FileCase {
    const char* what;
    const char* file;  // the settings file, from its second line
    // What differs from the defaults: an action, its first two keys and its pad button.
    std::vector<std::tuple<Action, std::int32_t, std::int32_t, std::int32_t>> bound;
    std::vector<std::string> said;  // the start of each line reported
};

class HandEdited : public ::testing::TestWithParam<FileCase> {};

TEST_P(HandEdited, FallsBackActionByActionNamingTheFileAndLineAndKeepsEveryValue) {
    const FileCase& c = GetParam();
    engine::SettingsStore store;
    std::string error;
    ASSERT_TRUE(engine::FileSettingsStore::Parse(std::string("# hand edited\n") + c.file,
                                                 "settings.toml", store, error))
        << error;
    const auto before = store.values();
    std::vector<std::string> said;
    const Bindings b =
        game::controls::Read(store, [&said](std::string_view line) { said.emplace_back(line); });
    Bindings expected = Bindings::Defaults();
    for (const auto& [action, key1, key2, pad] : c.bound) {
        expected.keys[static_cast<std::size_t>(action)] = {key1, key2};
        expected.pads[static_cast<std::size_t>(action)] = pad;
    }
    EXPECT_EQ(b, expected);
    ExpectNoneShared(b);
    ASSERT_EQ(said.size(), c.said.size()) << (said.empty() ? "" : said[0]);
    for (std::size_t i = 0; i < said.size(); ++i) {
        EXPECT_TRUE(said[i].starts_with(c.said[i])) << said[i];
        EXPECT_EQ(said[i].find('\n'), std::string::npos);
    }
    EXPECT_EQ(store.values(), before) << "nothing read is changed or dropped";
}

INSTANTIATE_TEST_SUITE_P(
    Controls, HandEdited,
    ::testing::Values(
        FileCase{"given keys",
                 "\"OptionKeyUp.I\" = 1\n\"OptionKeyUp.W\" = 2\n\"OptionPadUp.y\" = 1\n",
                 {{Action::Up, kI, kW, kPadY}},
                 {}},
        FileCase{"a key given up",
                 "\"OptionKeyUp.I\" = 0\n\"OptionKeyUp.J\" = 2\n",
                 {{Action::Up, Bindings::kNoKey, kJ, 11}},
                 {}},
        FileCase{"only zeros", "\"OptionKeyUp.I\" = 0\n", {}, {}},
        FileCase{"an unknown name",
                 "\"OptionKeyDown.I\" = 1\n\"OptionKeyUp.Banana\" = 1\n",
                 {{Action::Down, kI, Bindings::kNoKey, 12}},
                 {"settings.toml:3: \"OptionKeyUp.Banana\" names no key"}},
        FileCase{"a fixed key",
                 "\"OptionKeyPause.Escape\" = 1\n",
                 {},
                 {"settings.toml:2: \"OptionKeyPause.Escape\""}},
        FileCase{"a fixed button",
                 "\"OptionPadPress.b\" = 1\n",
                 {},
                 {"settings.toml:2: \"OptionPadPress.b\" names no pad button"}},
        FileCase{"no such place",
                 "\"OptionKeyUp.I\" = 3\n",
                 {},
                 {"settings.toml:2: \"OptionKeyUp.I\" is no key place"}},
        FileCase{"one place twice",
                 "\"OptionKeyLeft.I\" = 1\n\"OptionKeyLeft.J\" = 1\n",
                 {},
                 {"settings.toml:3: \"OptionKeyLeft.J\" gives one place a second key"}},
        FileCase{"a key two actions name",
                 "\"OptionKeyUp.I\" = 1\n\"OptionKeyRight.I\" = 1\n\"OptionPadLeft.y\" = 1\n"
                 "\"OptionPadPause.y\" = 1\n",
                 {{Action::Up, kI, Bindings::kNoKey, 11}, {Action::Left, kLeft, 4, kPadY}},
                 {"settings.toml:3: \"OptionKeyRight.I\" gives I, UP's already",
                  "settings.toml:5: \"OptionPadPause.y\" gives Y, LEFT's already"}},
        // Up takes S alone; down's defaults hold S as well, so every key goes back.
        FileCase{"defaults that would share a key",
                 "\"OptionKeyUp.S\" = 1\n",
                 {},
                 {"settings.toml: the defaults would give S to two actions"}}),
    [](const ::testing::TestParamInfo<FileCase>& param) {
        std::string name = param.param.what;
        std::replace_if(
            name.begin(), name.end(),
            [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; }, '_');
        return name;
    });

}  // namespace
