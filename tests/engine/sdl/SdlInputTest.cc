#include "engine/sdl/SdlInput.hpp"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "SdlTestSupport.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"

namespace {

using engine::Key;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;
using engine::sdl::CanvasLayout;
using engine::sdl::InputFrame;
using engine::sdl::SdlInput;

// A window twice the canvas, so window coordinates and canvas pixels differ.
constexpr int kWindowW = 1080, kWindowH = 1920;

SDL_Event MouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMove(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.fingerId = id;
    return e;
}

SDL_Event KeyEvent(Uint32 type, SDL_Scancode code, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// A scene with a button near the bottom of the canvas: 200 x 80 canvas pixels around (270, 100).
class SdlInputTest : public ::testing::Test {
  protected:
    SdlInputTest()
        : world([this](engine::Scene& s) {
              button = &s.CreateObject("PlayButton");
              button->SetPosition(engine::Vec3{270.0f, 100.0f, 0.0f});
              auto& b = button->AddComponent<engine::Button>();
              b.rect = engine::UiRect{{0.0f, 0.0f}, {0.0f, 0.0f}, {200.0f, 80.0f}};
          }) {}

    // Hands `events` over as one frame's worth and returns what the engine then sees.
    InputFrame Frame(const std::vector<SDL_Event>& events) {
        world.engine.input().ClearReleases();
        InputFrame f;
        for (const SDL_Event& e : events) {
            input.Handle(e, world.engine.activeScene(), layout, kWindowW, kWindowH, f);
        }
        input.Finish(world.engine);
        return f;
    }
    [[nodiscard]] Touch TouchNow() { return world.engine.input().GetTouch(0); }
    [[nodiscard]] int Count() { return world.engine.input().touchCount(); }
    [[nodiscard]] Vec2 SteerNow() { return world.engine.input().steer(); }

    engine::SceneObject* button{nullptr};
    sdltest::World world;
    SdlInput input;
    const CanvasLayout layout = CanvasLayout::Fit(kWindowW, kWindowH);
};

void ExpectTouch(const Touch& t, TouchPhase phase, Vec2 at) {
    EXPECT_EQ(t.phase, phase);
    EXPECT_NEAR(t.position.x, at.x, 1e-3f);
    EXPECT_NEAR(t.position.y, at.y, 1e-3f);
}

TEST_F(SdlInputTest, AMouseDragIsATouchInCanvasPixelsWithYUp) {
    // Window (200, 400) is canvas (100, 960 - 200).
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 200, 400)});
    ASSERT_EQ(Count(), 1);
    ExpectTouch(TouchNow(), TouchPhase::Began, {100.0f, 760.0f});
    Frame({MouseMove(300, 400), MouseMove(400, 400)});
    ExpectTouch(TouchNow(), TouchPhase::Moved, {200.0f, 760.0f});
    Frame({});
    ExpectTouch(TouchNow(), TouchPhase::Stationary, {200.0f, 760.0f});
    Frame({MouseButton(SDL_MOUSEBUTTONUP, 400, 200)});
    ExpectTouch(TouchNow(), TouchPhase::Ended, {200.0f, 860.0f});
    Frame({});
    EXPECT_EQ(Count(), 0);
}

TEST_F(SdlInputTest, EachPhaseHasAFrameOfItsOwn) {
    // A quick flick inside one frame still shows as began, moved and ended.
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 200, 400), MouseMove(400, 400),
           MouseButton(SDL_MOUSEBUTTONUP, 400, 400)});
    EXPECT_EQ(TouchNow().phase, TouchPhase::Began);
    Frame({});
    EXPECT_EQ(TouchNow().phase, TouchPhase::Moved);
    Frame({});
    EXPECT_EQ(TouchNow().phase, TouchPhase::Ended);
    Frame({});
    EXPECT_EQ(Count(), 0);
}

TEST_F(SdlInputTest, ATapOnAButtonPressesItAndIsNoSwipe) {
    // Canvas (270, 100) is window (540, 1720).
    EXPECT_EQ(Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 540, 1720)}).press, nullptr);
    EXPECT_EQ(Count(), 0);
    const InputFrame up = Frame({MouseMove(550, 1716), MouseButton(SDL_MOUSEBUTTONUP, 550, 1716)});
    EXPECT_EQ(up.press, button);
    EXPECT_EQ(Count(), 0);
    Frame({});
    EXPECT_EQ(Count(), 0);
}

TEST_F(SdlInputTest, ADragThatStartsOnAButtonIsASwipeFromWhereItBegan) {
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 540, 1720)});
    Frame({MouseMove(700, 1720)});
    ExpectTouch(TouchNow(), TouchPhase::Began, {270.0f, 100.0f});
    const InputFrame up = Frame({MouseButton(SDL_MOUSEBUTTONUP, 740, 1720)});
    EXPECT_EQ(up.press, nullptr);
    ExpectTouch(TouchNow(), TouchPhase::Moved, {350.0f, 100.0f});
    Frame({});
    ExpectTouch(TouchNow(), TouchPhase::Ended, {370.0f, 100.0f});
}

TEST_F(SdlInputTest, OnlyActiveEnabledButtonsAreHitAndTheTopmostWins) {
    engine::Scene& s = world.scene();
    auto& over = s.CreateObject("Over");
    over.SetPosition(engine::Vec3{270.0f, 100.0f, 0.0f});
    over.AddComponent<engine::Button>().rect = engine::UiRect{{0, 0}, {0, 0}, {50.0f, 50.0f}};
    EXPECT_EQ(SdlInput::ButtonAt(s, {270.0f, 100.0f}), &over);
    EXPECT_EQ(SdlInput::ButtonAt(s, {200.0f, 100.0f}), button);
    over.SetActive(false);
    EXPECT_EQ(SdlInput::ButtonAt(s, {270.0f, 100.0f}), button);
    button->GetComponent<engine::Button>()->enabled = false;
    EXPECT_EQ(SdlInput::ButtonAt(s, {270.0f, 100.0f}), nullptr);
}

TEST_F(SdlInputTest, ButtonRectsFollowTheirAnchors) {
    engine::Scene& s = world.scene();
    auto& corner = s.CreateObject("Corner");
    corner.SetPosition(engine::Vec3{-40.0f, -40.0f, 0.0f});
    corner.AddComponent<engine::Button>().rect = engine::UiRect{{1, 1}, {1, 1}, {60.0f, 60.0f}};
    EXPECT_EQ(SdlInput::ButtonAt(s, {500.0f, 920.0f}), &corner);
    EXPECT_EQ(SdlInput::ButtonAt(s, {420.0f, 920.0f}), nullptr);
}

TEST_F(SdlInputTest, ArrowKeysSteerOnTheFrameTheyArriveAndAreReleasedButPressNoButton) {
    // A button over the centre must not catch the key.
    auto& centre = world.scene().CreateObject("Centre");
    centre.SetPosition(engine::Vec3{270.0f, 480.0f, 0.0f});
    centre.AddComponent<engine::Button>().rect = engine::UiRect{{0, 0}, {0, 0}, {300.0f, 300.0f}};
    const InputFrame down = Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT)});
    EXPECT_EQ(down.press, nullptr);
    EXPECT_EQ(SteerNow(), Vec2::Left()) << "the whole swipe in the frame the key went down";
    EXPECT_EQ(Count(), 0) << "and no touch of a swipe to finish a frame later";
    EXPECT_FALSE(world.engine.input().GetKeyUp(Key::Left));
    const InputFrame up = Frame({KeyEvent(SDL_KEYUP, SDL_SCANCODE_LEFT)});
    EXPECT_EQ(up.press, nullptr);
    EXPECT_EQ(SteerNow(), Vec2::Zero());
    EXPECT_TRUE(world.engine.input().GetKeyUp(Key::Left));
    Frame({});
    EXPECT_EQ(Count(), 0);
    EXPECT_FALSE(world.engine.input().GetKeyUp(Key::Left));
}

TEST_F(SdlInputTest, TwoKeysBetweenFramesSteerOneFrameEachAndLeaveADragAlone) {
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 200, 400)});
    Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_UP), KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RIGHT),
           MouseMove(300, 400)});
    EXPECT_EQ(SteerNow(), Vec2::Up());
    ExpectTouch(TouchNow(), TouchPhase::Moved, {150.0f, 760.0f});
    Frame({});
    EXPECT_EQ(SteerNow(), Vec2::Right());
    Frame({MouseButton(SDL_MOUSEBUTTONUP, 300, 400)});
    EXPECT_EQ(SteerNow(), Vec2::Zero());
    ExpectTouch(TouchNow(), TouchPhase::Ended, {150.0f, 760.0f});
}

TEST_F(SdlInputTest, EveryArrowSteersItsOwnWay) {
    for (const auto& [code, key, way] :
         {std::tuple{SDL_SCANCODE_UP, Key::Up, Vec2::Up()},
          std::tuple{SDL_SCANCODE_DOWN, Key::Down, Vec2::Down()},
          std::tuple{SDL_SCANCODE_RIGHT, Key::Right, Vec2::Right()}}) {
        Frame({KeyEvent(SDL_KEYDOWN, code), KeyEvent(SDL_KEYUP, code)});
        EXPECT_TRUE(world.engine.input().GetKeyUp(key));
        EXPECT_EQ(SteerNow(), way);
        EXPECT_EQ(Count(), 0);
        Frame({});
        EXPECT_EQ(SteerNow(), Vec2::Zero());
    }
}

TEST_F(SdlInputTest, ReturnEscapeAndTheBackKeyAreReleases) {
    Frame({KeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN)});
    EXPECT_TRUE(world.engine.input().GetKeyUp(Key::Return));
    Frame({KeyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE)});
    EXPECT_TRUE(world.engine.input().GetKeyUp(Key::Escape));
    EXPECT_FALSE(world.engine.input().GetKeyUp(Key::Return));
    Frame({KeyEvent(SDL_KEYUP, SDL_SCANCODE_AC_BACK)});
    EXPECT_TRUE(world.engine.input().GetKeyUp(Key::Escape));
}

TEST_F(SdlInputTest, F11AndAltEnterToggleFullscreenAndAreNoReturn) {
    EXPECT_TRUE(Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F11)}).toggleFullscreen);
    const InputFrame alt = Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT),
                                  KeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT)});
    EXPECT_TRUE(alt.toggleFullscreen);
    EXPECT_FALSE(world.engine.input().GetKeyUp(Key::Return));
    EXPECT_FALSE(Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN)}).toggleFullscreen);
}

TEST_F(SdlInputTest, RealFingersAreTouchesToo) {
    // Fingers come in 0 to 1 across the window.
    Frame({Finger(SDL_FINGERDOWN, 0.25f, 0.5f)});
    ExpectTouch(TouchNow(), TouchPhase::Began, {135.0f, 480.0f});
    Frame({Finger(SDL_FINGERMOTION, 0.5f, 0.5f), Finger(SDL_FINGERMOTION, 0.9f, 0.1f, 2)});
    ExpectTouch(TouchNow(), TouchPhase::Moved, {270.0f, 480.0f});
    Frame({Finger(SDL_FINGERUP, 0.5f, 0.25f)});
    ExpectTouch(TouchNow(), TouchPhase::Ended, {270.0f, 720.0f});
}

TEST_F(SdlInputTest, LosingFocusIsReportedAndCancelsADrag) {
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 200, 400)});
    const InputFrame lost = Frame({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_TRUE(lost.focusLost);
    EXPECT_EQ(TouchNow().phase, TouchPhase::Canceled);
    EXPECT_FALSE(Frame({}).focusLost);
    EXPECT_EQ(Count(), 0);
}

TEST_F(SdlInputTest, AMinimisedWindowIsLostFocusToo) {
    EXPECT_TRUE(Frame({WindowEvent(SDL_WINDOWEVENT_MINIMIZED)}).focusLost);
    EXPECT_FALSE(Frame({WindowEvent(SDL_WINDOWEVENT_SHOWN)}).focusLost);
    // A desktop window is hidden and shown as it is mapped, which must not pause a game that
    // just opened; a browser's hidden page (web/test) is another matter.
    EXPECT_FALSE(Frame({WindowEvent(SDL_WINDOWEVENT_HIDDEN)}).focusLost);
}

TEST_F(SdlInputTest, QuitIsReported) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_TRUE(Frame({quit}).quit);
    EXPECT_FALSE(Frame({}).quit);
}

TEST_F(SdlInputTest, LetterboxingIsTakenOutOfPositions) {
    // A wide window: the canvas sits in the middle, 1 to 1, with bars at both sides.
    const CanvasLayout wide = CanvasLayout::Fit(1000.0f, 960.0f);
    EXPECT_FLOAT_EQ(wide.scale, 1.0f);
    EXPECT_FLOAT_EQ(wide.x, 230.0f);
    const Vec2 p = wide.ToCanvas(230.0f, 960.0f);
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
}

// Three buttons of a page: two side by side above one, and the test's own at the bottom.
class FocusTest : public SdlInputTest {
  protected:
    FocusTest() {
        left = &Add("Left", {170.0f, 600.0f});
        right = &Add("Right", {370.0f, 600.0f});
        middle = &Add("Middle", {270.0f, 400.0f});
    }
    engine::SceneObject& Add(const char* name, Vec2 at) {
        auto& o = world.scene().CreateObject(name);
        o.SetPosition(engine::Vec3{at.x, at.y, 0.0f});
        o.AddComponent<engine::Button>().rect = engine::UiRect{{0, 0}, {0, 0}, {120.0f, 60.0f}};
        return o;
    }
    engine::SceneObject* Focus() { return input.ShownFocus(world.engine.activeScene()); }
    static SDL_Event Pad(Uint32 type, Uint8 button) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.button = button;
        return e;
    }
    engine::SceneObject* left{nullptr};
    engine::SceneObject* right{nullptr};
    engine::SceneObject* middle{nullptr};
};

TEST_F(FocusTest, TabWalksThePageInReadingOrderAndSpacePressesAsATapDoes) {
    EXPECT_EQ(Focus(), nullptr) << "no focus shows before it is asked for";
    const std::vector<engine::SceneObject*> order{left, right, middle, button, left};
    for (engine::SceneObject* expected : order) {
        EXPECT_EQ(Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_TAB)}).press, nullptr);
        EXPECT_EQ(Focus(), expected) << expected->name();
    }
    const SDL_Event back = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_TAB, KMOD_LSHIFT);
    Frame({back});
    EXPECT_EQ(Focus(), button) << "Shift+Tab steps back, round the end";
    EXPECT_EQ(Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE)}).press, button);
    EXPECT_EQ(Count(), 0) << "a press is no swipe";
    // A click hides the focus; the next Tab shows it again where it was.
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10)});
    EXPECT_EQ(Focus(), nullptr);
    Frame({MouseButton(SDL_MOUSEBUTTONUP, 10, 10)});
    EXPECT_EQ(Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE)}).press, nullptr)
        << "Space with no focus shown shows it first";
    EXPECT_EQ(Focus(), button);
    // A focused button that goes away takes the focus with it.
    button->SetActive(false);
    EXPECT_EQ(Focus(), nullptr);
    EXPECT_EQ(Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE)}).press, nullptr);
}

TEST_F(FocusTest, OnAPageTheDpadMovesTheFocusTheWayItPointsAndAPresses) {
    bool playing = false;
    input.SetInPlay([&playing](const engine::Scene&) { return playing; });
    struct Step {
        Uint8 button;
        engine::SceneObject* focus;
    };
    // The first press shows the focus; then each way goes to the nearest button lying that way,
    // and stays put where there is none.
    for (const Step s : {Step{SDL_CONTROLLER_BUTTON_DPAD_DOWN, left},
                         Step{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, right},
                         Step{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, right},
                         Step{SDL_CONTROLLER_BUTTON_DPAD_DOWN, middle},
                         Step{SDL_CONTROLLER_BUTTON_DPAD_DOWN, button},
                         Step{SDL_CONTROLLER_BUTTON_DPAD_UP, middle},
                         Step{SDL_CONTROLLER_BUTTON_DPAD_LEFT, middle}}) {
        const InputFrame f = Frame({Pad(SDL_CONTROLLERBUTTONDOWN, s.button)});
        EXPECT_EQ(Focus(), s.focus) << s.focus->name();
        EXPECT_EQ(f.press, nullptr);
        EXPECT_TRUE(f.anyPress);
        EXPECT_EQ(Count(), 0) << "on a page the d-pad is no swipe";
        EXPECT_FALSE(world.engine.input().GetKeyUp(Key::Down));
    }
    EXPECT_EQ(Frame({Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A)}).press, middle);
    Frame({Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B)});
    EXPECT_TRUE(world.engine.input().GetKeyUp(Key::Escape)) << "B goes back as Escape";

    // In play the d-pad swipes as the arrow keys do, A presses nothing, and Start is Escape.
    playing = true;
    Frame({Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT)});
    EXPECT_EQ(SteerNow(), Vec2::Left()) << "on the frame the press arrives";
    EXPECT_TRUE(world.engine.input().GetKeyUp(Key::Left));
    Frame({Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A)});
    EXPECT_EQ(SteerNow(), Vec2::Zero());
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Frame({Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START)}).press, nullptr);
    EXPECT_TRUE(world.engine.input().GetKeyUp(Key::Escape));
}

TEST_F(SdlInputTest, WasdSteerAsTheArrowsDoAndPIsThePauseKey) {
    for (const auto& [code, key, way] : {std::tuple{SDL_SCANCODE_W, Key::Up, Vec2::Up()},
                                         std::tuple{SDL_SCANCODE_A, Key::Left, Vec2::Left()},
                                         std::tuple{SDL_SCANCODE_S, Key::Down, Vec2::Down()},
                                         std::tuple{SDL_SCANCODE_D, Key::Right, Vec2::Right()}}) {
        Frame({KeyEvent(SDL_KEYDOWN, code), KeyEvent(SDL_KEYUP, code)});
        EXPECT_TRUE(world.engine.input().GetKeyUp(key));
        EXPECT_EQ(SteerNow(), way);
        Frame({});
    }
    Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_P), KeyEvent(SDL_KEYUP, SDL_SCANCODE_P)});
    EXPECT_TRUE(world.engine.input().GetKeyUp(Key::Escape));
    EXPECT_EQ(Count(), 0);
}

TEST_F(SdlInputTest, TheStickSwipesOncePerPushAndOnlyPastItsDeadZone) {
    // A pad must be open for its axes to count; SDL's virtual joystick stands in for one.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    added.cdevice.which = index;
    Frame({added, added});
    ASSERT_EQ(input.padCount(), 1u) << "one pad, however often announced";
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    const auto axis = [id](Uint8 which, float v) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = id;
        e.caxis.axis = which;
        e.caxis.value = static_cast<Sint16>(v * 32767.0f);
        return e;
    };
    // Under the push threshold: nothing. Past it, the stronger axis wins: one swipe up (the
    // stick's y grows downward), however long it is held or how it wobbles above rest.
    Frame({axis(SDL_CONTROLLER_AXIS_LEFTY, -0.5f)});
    EXPECT_EQ(Count(), 0);
    Frame({axis(SDL_CONTROLLER_AXIS_LEFTX, 0.4f), axis(SDL_CONTROLLER_AXIS_LEFTY, -0.8f)});
    EXPECT_EQ(SteerNow(), Vec2::Up());
    Frame({axis(SDL_CONTROLLER_AXIS_LEFTY, -0.4f), axis(SDL_CONTROLLER_AXIS_LEFTY, -0.9f)});
    EXPECT_EQ(SteerNow(), Vec2::Zero()) << "held over, the stick is still one swipe";
    Frame({});
    EXPECT_EQ(SteerNow(), Vec2::Zero());
    EXPECT_EQ(Count(), 0);
    // Back at rest, it swipes again.
    Frame({axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f), axis(SDL_CONTROLLER_AXIS_LEFTY, 0.1f),
           axis(SDL_CONTROLLER_AXIS_LEFTX, -0.7f)});
    EXPECT_EQ(SteerNow(), Vec2::Left());
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = id;
    Frame({removed});
    EXPECT_EQ(input.padCount(), 0u);
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

TEST_F(SdlInputTest, ASmallButtonIsHitAsIfItWereTheMinimumTargetAcross) {
    auto& small = world.scene().CreateObject("Small");
    small.SetPosition(engine::Vec3{500.0f, 900.0f, 0.0f});
    small.AddComponent<engine::Button>().rect = engine::UiRect{{0, 0}, {0, 0}, {40.0f, 40.0f}};
    EXPECT_EQ(SdlInput::ButtonAt(world.scene(), {470.0f, 900.0f}), nullptr);
    EXPECT_EQ(SdlInput::ButtonAt(world.scene(), {470.0f, 900.0f}, 70.0f), &small);
    EXPECT_EQ(SdlInput::ButtonAt(world.scene(), {460.0f, 900.0f}, 70.0f), nullptr);
    // A big button is not shrunk to it.
    EXPECT_EQ(SdlInput::ButtonAt(world.scene(), {180.0f, 100.0f}, 70.0f), button);
    // And a tap uses it.
    input.SetMinimumTarget(70.0f);
    // Canvas (470, 900) is window (940, 120).
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 940, 120)});
    EXPECT_EQ(Frame({MouseButton(SDL_MOUSEBUTTONUP, 940, 120)}).press, &small);
}

TEST_F(SdlInputTest, AfterAnInterruptTheHeldKeysAndPressReachNoOne) {
    const InputFrame down = Frame(
        {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN), MouseButton(SDL_MOUSEBUTTONDOWN, 540, 1720)});
    EXPECT_TRUE(down.anyPress);
    input.Interrupt();
    const InputFrame up = Frame(
        {KeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN), MouseButton(SDL_MOUSEBUTTONUP, 540, 1720)});
    EXPECT_FALSE(world.engine.input().GetKeyUp(Key::Return));
    EXPECT_EQ(up.press, nullptr);
    EXPECT_FALSE(up.anyPress);
    // The next press of the same key is its own again.
    Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN), KeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN)});
    EXPECT_TRUE(world.engine.input().GetKeyUp(Key::Return));
}

}  // namespace

namespace {

// The button drawn held while a press on it would press it, and lit while a moving mouse is
// over it and nothing is held: the window's pictures follow the same rule as the press.
TEST_F(SdlInputTest, AHeldButtonAndAButtonUnderTheMouseAreToldApart) {
    const engine::Scene* scene = world.engine.activeScene();
    // Canvas (270, 100), the button's centre, is window (540, 1720).
    SDL_Event rest = MouseMove(540, 1720);
    Frame({rest});
    EXPECT_EQ(input.HoveredButton(scene), nullptr) << "a pointer that never moved lights it";
    SDL_Event over = MouseMove(540, 1720);
    over.motion.xrel = 3;
    Frame({over});
    EXPECT_EQ(input.HoveredButton(scene), button);
    EXPECT_EQ(input.HeldButton(scene), nullptr);
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 540, 1720)});
    EXPECT_EQ(input.HeldButton(scene), button);
    EXPECT_EQ(input.HoveredButton(scene), nullptr) << "held, not lit";
    // Dragged off past the slop it is a swipe, and the button lets go.
    Frame({MouseMove(540, 1600)});
    EXPECT_EQ(input.HeldButton(scene), nullptr);
    const InputFrame up = Frame({MouseButton(SDL_MOUSEBUTTONUP, 540, 1600)});
    EXPECT_EQ(up.press, nullptr);
    // A press released on it presses it, and shows it held until then.
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 560, 1720)});
    EXPECT_EQ(input.HeldButton(scene), button);
    EXPECT_EQ(Frame({MouseButton(SDL_MOUSEBUTTONUP, 560, 1720)}).press, button);
    EXPECT_EQ(input.HeldButton(scene), nullptr);
    Frame({WindowEvent(SDL_WINDOWEVENT_LEAVE)});
    EXPECT_EQ(input.HoveredButton(scene), nullptr) << "lit after the mouse left the window";
}

}  // namespace
