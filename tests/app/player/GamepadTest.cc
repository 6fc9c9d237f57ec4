// A virtual gamepad (SDL's virtual joystick, seen through the game controller layer) plays the
// real scenes: plugged in at the home page, it moves the focus to PLAY and ENDLESS and presses
// them, steers in the maze, pauses and resumes with Start, and is let go when unplugged. CTest
// runs it once on SDL's dummy video and once more in a virtual X display.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/sdl/SdlPlayer.hpp"
#include "game/Game.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/BackKey.hpp"
#include "game/play/GameBoard.hpp"
#include "tests/engine/sdl/SdlCanvas.hpp"
#include "tests/engine/sdl/SdlTestSupport.hpp"

namespace {

class Gamepad : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
            sdltest::UseHeadlessDrivers();
        }
        if (std::string(std::getenv("SDL_VIDEODRIVER")) == "dummy") {
            // SDL holds back a pad's events from a window without focus, and the dummy
            // driver's window never has it; a real display gives it focus as it opens.
            SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        }
        engine::sdl::SdlPlayerOptions o = sdltest::PlayerOptions();
        o.sound = false;
        o.inPlay = [](const engine::Scene& s) { return game::InPlay(s); };
        std::string error;
        ASSERT_TRUE(player.Open(o, error)) << error;
        game_.emplace(eng, files);
        ASSERT_TRUE(eng.scenes().LoadNow("GameMenu", error)) << error;
    }
    void TearDown() override {
        if (stick != nullptr) {
            SDL_JoystickClose(stick);
        }
        player.Close();
    }

    // One frame of the player's loop, as app/player runs it.
    void Frame() {
        ASSERT_TRUE(player.PumpEvents(eng));
        game::HandleBackKeyAndFocus(eng, player.focusLost());
        eng.RunFrame(1.0f / 60.0f);
        player.Present(eng);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
        }
    }
    // A press and release of one of the pad's buttons, a frame each, then a few frames more.
    void Press(SDL_GameControllerButton b) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(stick, b, SDL_PRESSED), 0) << SDL_GetError();
        Frame();
        ASSERT_EQ(SDL_JoystickSetVirtualButton(stick, b, SDL_RELEASED), 0) << SDL_GetError();
        Frames(3);
    }
    bool Shown(const char* name) { return eng.activeScene()->Find(name) != nullptr; }

    engine::sdl::SdlPlayer player;
    engine::Engine eng{engine::Services{}};
    game::SceneFiles files{ORBIVALE_SCENES_DIR};
    std::optional<game::Game> game_;
    SDL_Joystick* stick{nullptr};
};

TEST_F(Gamepad, FromTheHomePageIntoPlayAndPauseAndBack) {
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    Frames(2);
    ASSERT_EQ(player.gamepadCount(), 1u) << "the pad plugged in while the game runs is taken up";

    // The first d-pad press shows the focus on the page's first button, PLAY; A presses it.
    Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_TRUE(Shown("HomePage"));
    // The focus is seen: a gold ring just outside PLAY (300 x 70 around canvas (270, 520)).
    // Named by process: this test also runs at the same time in a virtual X display.
    const std::string shot =
        ::testing::TempDir() + "/gamepad-focus-" + std::to_string(::getpid()) + ".png";
    ASSERT_TRUE(player.Screenshot(shot));
    const auto pic = sdltest::ReadPng(sdltest::ReadFile(shot));
    const auto gold = [&pic](int x, int canvasY) {
        const std::uint8_t* p = pic.At(x * pic.width / 540, (960 - canvasY) * pic.height / 960);
        return p[0] > 230 && p[1] > 190 && p[2] < 120;
    };
    EXPECT_TRUE(gold(270, 557) && gold(270, 483) && gold(118, 520) && gold(422, 520));
    EXPECT_FALSE(gold(270, 575));
    Press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Shown("SelectionMode")) << "A pressed PLAY as a tap does";
    ASSERT_FALSE(Shown("HomePage"));
    Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // ENDLESS, the new page's first, shows the focus
    Press(SDL_CONTROLLER_BUTTON_A);
    Frames(20);
    ASSERT_EQ(eng.activeScene()->name(), "Level1") << "A pressed ENDLESS";

    // In play the d-pad swipes: wait out READY, then steer until something is eaten.
    Frames(300);
    ASSERT_TRUE(game::InPlay(*eng.activeScene()));
    const SDL_GameControllerButton ways[] = {
        SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_UP,
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_DOWN};
    for (int i = 0; i < 40 && game::State(eng).playerOneScore == 0; ++i) {
        Press(ways[i % 4]);
        Frames(20);
    }
    EXPECT_GT(game::State(eng).playerOneScore, 0) << "the d-pad steers the hero into pellets";

    // Start pauses, B goes back into play as Escape does, and Start pauses and resumes again.
    Press(SDL_CONTROLLER_BUTTON_START);
    Frames(40);
    EXPECT_TRUE(Shown("PausePage"));
    EXPECT_FALSE(game::InPlay(*eng.activeScene()));
    Press(SDL_CONTROLLER_BUTTON_B);
    Frames(5);
    EXPECT_FALSE(Shown("PausePage"));
    Press(SDL_CONTROLLER_BUTTON_START);
    Frames(40);
    EXPECT_TRUE(Shown("PausePage"));
    Press(SDL_CONTROLLER_BUTTON_START);
    Frames(5);
    EXPECT_FALSE(Shown("PausePage"));
    EXPECT_TRUE(game::InPlay(*eng.activeScene()));

    // Unplugged, the pad is let go.
    SDL_JoystickClose(stick);
    stick = nullptr;
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
    Frames(2);
    EXPECT_EQ(player.gamepadCount(), 0u);
}

}  // namespace
