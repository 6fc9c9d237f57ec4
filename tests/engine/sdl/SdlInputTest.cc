/*
 * Feeds hand-made SDL events to SdlInput and checks what the engine sees of them: touches in
 * canvas pixels, steering, key releases, pressed and focused buttons, captures. The Frame helper
 * is the common path: it clears the last frame's releases, passes the events to Handle in order,
 * then calls Finish once. SdlInput keeps state from one Frame to the next, such as a held press,
 * phases still to be shown, the focus and a waiting capture, so the order of the calls in a test
 * matters. FocusTest adds more buttons to the same scene, and the Bindings test compares key names
 * with SDL's own.
 */
#include "engine/sdl/SdlInput.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "SdlTestSupport.hpp"
#include "engine/Bindings.hpp"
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

// Positions are window coordinates, with y growing downward. The rest of the event stays zero.
SDL_Event MouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The relative motion stays zero, which counts as a pointer that did not move when a button is to
// be lit; a test of that sets xrel itself.
SDL_Event MouseMove(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Takes fractions of the window, not pixels. Two events belong to the same finger when their ids
// match.
SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.fingerId = id;
    return e;
}

// Keys are told apart by scancode, so the keycode is left at zero.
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
    // The callback fills in `button` through `this` while `world` is being set up, which relies on
    // the order of the members below.
    SdlInputTest()
        : world([this](engine::Scene& s) {
              button = &s.CreateObject("PlayButton");
              button->SetPosition(engine::Vec3{270.0f, 100.0f, 0.0f});
              auto& b = button->AddComponent<engine::Button>();
              // With both anchors at 0 the position counts from the lower left corner of the
              // canvas, so the button covers x 170 to 370 and y 60 to 140.
              b.rect = engine::UiRect{{0.0f, 0.0f}, {0.0f, 0.0f}, {200.0f, 80.0f}};
          }) {}

    // Hands `events` over as one frame's worth and returns what the engine then sees.
    InputFrame Frame(const std::vector<SDL_Event>& events) {
        // A release is to be seen for one frame. Without this, a key let go in an earlier Frame
        // would still answer GetKeyUp in a later one.
        world.engine.input().ClearReleases();
        InputFrame f;
        for (const SDL_Event& e : events) {
            // The results of all the events gather in the one InputFrame, so a press and a lost
            // focus in the same batch would both show in it.
            input.Handle(e, world.engine.activeScene(), layout, kWindowW, kWindowH, f);
        }
        // Called even for an empty list: a frame without events still has to move a touch on to
        // its next phase and take up a steer left waiting.
        input.Finish(world.engine);
        return f;
    }
    // Reads the first touch; Count tells whether there is one.
    [[nodiscard]] Touch TouchNow() { return world.engine.input().GetTouch(0); }
    [[nodiscard]] int Count() { return world.engine.input().touchCount(); }
    [[nodiscard]] Vec2 SteerNow() { return world.engine.input().steer(); }

    // Must stay above `world`: members are initialised in this order, and a null set after the
    // scene was built would wipe out the pointer stored by the callback.
    engine::SceneObject* button{nullptr};
    sdltest::World world;
    SdlInput input;
    // 1080 x 1920 fits the 540 x 960 canvas at scale 2 with no bars, so window (x, y) is canvas (x
    // / 2, 960 - y / 2).
    const CanvasLayout layout = CanvasLayout::Fit(kWindowW, kWindowH);
};

// The small tolerance allows for rounding in the change from window to canvas coordinates.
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
    // Two moves in one frame come out as one Moved touch at the last place: window x 400 is canvas
    // 200.
    Frame({MouseMove(300, 400), MouseMove(400, 400)});
    ExpectTouch(TouchNow(), TouchPhase::Moved, {200.0f, 760.0f});
    Frame({});
    ExpectTouch(TouchNow(), TouchPhase::Stationary, {200.0f, 760.0f});
    // The release brings a position of its own: window y 200 is canvas 960 - 100 = 860.
    Frame({MouseButton(SDL_MOUSEBUTTONUP, 400, 200)});
    ExpectTouch(TouchNow(), TouchPhase::Ended, {200.0f, 860.0f});
    Frame({});
    // Ended was shown for one frame, and after it the touch is gone.
    EXPECT_EQ(Count(), 0);
}

TEST_F(SdlInputTest, EachPhaseHasAFrameOfItsOwn) {
    // A quick flick inside one frame still shows as began, moved and ended.
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 200, 400), MouseMove(400, 400),
           MouseButton(SDL_MOUSEBUTTONUP, 400, 400)});
    // One phase comes out per Finish and the others wait, so the empty frames below still bring
    // Moved and Ended.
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
    // A press that starts on a button is held back, since it may yet turn out to be a tap; no
    // touch shows so far.
    EXPECT_EQ(Count(), 0);
    // The pointer slips by window (10, -4), which is canvas (5, 2). That is near enough to the
    // start to remain a tap.
    const InputFrame up = Frame({MouseMove(550, 1716), MouseButton(SDL_MOUSEBUTTONUP, 550, 1716)});
    EXPECT_EQ(up.press, button);
    EXPECT_EQ(Count(), 0);
    Frame({});
    EXPECT_EQ(Count(), 0);
}

TEST_F(SdlInputTest, ADragThatStartsOnAButtonIsASwipeFromWhereItBegan) {
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 540, 1720)});
    // Window x 700 is canvas 350, 80 pixels from the start and too far for a tap. The touch held
    // back until now begins at the place of the press, not at the pointer.
    Frame({MouseMove(700, 1720)});
    ExpectTouch(TouchNow(), TouchPhase::Began, {270.0f, 100.0f});
    const InputFrame up = Frame({MouseButton(SDL_MOUSEBUTTONUP, 740, 1720)});
    EXPECT_EQ(up.press, nullptr);
    // Began took the frame before, so the move to 350 shows only now, and the release at window
    // 740, canvas 370, waits for one frame more.
    ExpectTouch(TouchNow(), TouchPhase::Moved, {350.0f, 100.0f});
    Frame({});
    ExpectTouch(TouchNow(), TouchPhase::Ended, {370.0f, 100.0f});
}

TEST_F(SdlInputTest, OnlyActiveEnabledButtonsAreHitAndTheTopmostWins) {
    engine::Scene& s = world.scene();
    auto& over = s.CreateObject("Over");
    over.SetPosition(engine::Vec3{270.0f, 100.0f, 0.0f});
    // Over covers 245 to 295 in x, on top of the wider button. Canvas x 270 lies in both, x 200 in
    // the lower one alone.
    over.AddComponent<engine::Button>().rect = engine::UiRect{{0, 0}, {0, 0}, {50.0f, 50.0f}};
    EXPECT_EQ(SdlInput::ButtonAt(s, {270.0f, 100.0f}), &over);
    EXPECT_EQ(SdlInput::ButtonAt(s, {200.0f, 100.0f}), button);
    over.SetActive(false);
    // An inactive button does not block the one beneath it.
    EXPECT_EQ(SdlInput::ButtonAt(s, {270.0f, 100.0f}), button);
    button->GetComponent<engine::Button>()->enabled = false;
    EXPECT_EQ(SdlInput::ButtonAt(s, {270.0f, 100.0f}), nullptr);
}

TEST_F(SdlInputTest, ButtonRectsFollowTheirAnchors) {
    engine::Scene& s = world.scene();
    auto& corner = s.CreateObject("Corner");
    corner.SetPosition(engine::Vec3{-40.0f, -40.0f, 0.0f});
    // Anchors at 1 count from the upper right corner, (540, 960), so the centre is (500, 920) and
    // the rect spans x 470 to 530. The miss at x 420 is well to the left of it.
    corner.AddComponent<engine::Button>().rect = engine::UiRect{{1, 1}, {1, 1}, {60.0f, 60.0f}};
    EXPECT_EQ(SdlInput::ButtonAt(s, {500.0f, 920.0f}), &corner);
    EXPECT_EQ(SdlInput::ButtonAt(s, {420.0f, 920.0f}), nullptr);
}

TEST_F(SdlInputTest, ArrowKeysSteerOnTheFrameTheyArriveAndAreReleasedButPressNoButton) {
    // A button over the centre must not catch the key.
    auto& centre = world.scene().CreateObject("Centre");
    centre.SetPosition(engine::Vec3{270.0f, 480.0f, 0.0f});
    centre.AddComponent<engine::Button>().rect = engine::UiRect{{0, 0}, {0, 0}, {300.0f, 300.0f}};
    // The arrow goes down with no mouse or finger held, so the engine sees a steer and no touch at
    // all.
    const InputFrame down = Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT)});
    EXPECT_EQ(down.press, nullptr);
    EXPECT_EQ(SteerNow(), Vec2::Left()) << "the whole swipe in the frame the key went down";
    EXPECT_EQ(Count(), 0) << "and no touch of a swipe to finish a frame later";
    EXPECT_FALSE(world.engine.input().GetKeyUp(Key::Left));
    const InputFrame up = Frame({KeyEvent(SDL_KEYUP, SDL_SCANCODE_LEFT)});
    EXPECT_EQ(up.press, nullptr);
    // The steer belonged to the one frame before; letting go of the key adds none.
    EXPECT_EQ(SteerNow(), Vec2::Zero());
    EXPECT_TRUE(world.engine.input().GetKeyUp(Key::Left));
    Frame({});
    EXPECT_EQ(Count(), 0);
    EXPECT_FALSE(world.engine.input().GetKeyUp(Key::Left));
}

TEST_F(SdlInputTest, TwoKeysBetweenFramesSteerOneFrameEachAndLeaveADragAlone) {
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 200, 400)});
    // Both keys arrive in one batch, but a frame carries one steer: Up goes out now and Right
    // waits for the empty frame below. The drag runs on beside them, to canvas x 300 / 2 = 150.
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
        // Down and up fall into the same frame, as with a quick tap. The steer must not be lost
        // because the key is already up again.
        Frame({KeyEvent(SDL_KEYDOWN, code), KeyEvent(SDL_KEYUP, code)});
        EXPECT_TRUE(world.engine.input().GetKeyUp(key));
        EXPECT_EQ(SteerNow(), way);
        EXPECT_EQ(Count(), 0);
        Frame({});
        EXPECT_EQ(SteerNow(), Vec2::Zero());
    }
}

TEST_F(SdlInputTest, ReturnEscapeAndTheBackKeyAreReleases) {
    // The release counts without a key down before it in these events.
    Frame({KeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN)});
    EXPECT_TRUE(world.engine.input().GetKeyUp(Key::Return));
    Frame({KeyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE)});
    EXPECT_TRUE(world.engine.input().GetKeyUp(Key::Escape));
    // The Return from the first Frame was cleared when the second one began.
    EXPECT_FALSE(world.engine.input().GetKeyUp(Key::Return));
    Frame({KeyEvent(SDL_KEYUP, SDL_SCANCODE_AC_BACK)});
    EXPECT_TRUE(world.engine.input().GetKeyUp(Key::Escape));
}

TEST_F(SdlInputTest, F11AndAltEnterToggleFullscreenAndAreNoReturn) {
    EXPECT_TRUE(Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F11)}).toggleFullscreen);
    // The Return that makes up Alt+Enter is used up by the toggle, so its release must not reach
    // the engine as well.
    const InputFrame alt = Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT),
                                  KeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT)});
    EXPECT_TRUE(alt.toggleFullscreen);
    EXPECT_FALSE(world.engine.input().GetKeyUp(Key::Return));
    // Without Alt, Return toggles nothing.
    EXPECT_FALSE(Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN)}).toggleFullscreen);
}

TEST_F(SdlInputTest, RealFingersAreTouchesToo) {
    // Fingers come in 0 to 1 across the window.
    Frame({Finger(SDL_FINGERDOWN, 0.25f, 0.5f)});
    ExpectTouch(TouchNow(), TouchPhase::Began, {135.0f, 480.0f});
    // The second finger, id 2, moves in the same frame and is ignored: the touch stays with the
    // finger that began it, at 0.5 * 540 = 270.
    Frame({Finger(SDL_FINGERMOTION, 0.5f, 0.5f), Finger(SDL_FINGERMOTION, 0.9f, 0.1f, 2)});
    ExpectTouch(TouchNow(), TouchPhase::Moved, {270.0f, 480.0f});
    Frame({Finger(SDL_FINGERUP, 0.5f, 0.25f)});
    // Fractions count from the top, so 0.25 down the window is 960 * 0.75 = 720 on the canvas.
    ExpectTouch(TouchNow(), TouchPhase::Ended, {270.0f, 720.0f});
}

TEST_F(SdlInputTest, LosingFocusIsReportedAndCancelsADrag) {
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 200, 400)});
    const InputFrame lost = Frame({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_TRUE(lost.focusLost);
    // The drag ends as Canceled, not Ended, without waiting for the mouse button. That phase also
    // lasts a single frame.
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
    // This point is the lower left corner of the canvas within the window, so both the bar and the
    // flip of y have to be taken out to reach (0, 0).
    const Vec2 p = wide.ToCanvas(230.0f, 960.0f);
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
}

// Three buttons of a page: two side by side above one, and the test's own at the bottom.
class FocusTest : public SdlInputTest {
  protected:
    // Runs after the base constructor, so the scene already holds the test's own button. That one
    // is the first created but the lowest on the page, which tells an order by position from an
    // order of creation.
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
    // Gives the focus only while it is shown; null does not mean that its place is forgotten.
    engine::SceneObject* Focus() { return input.ShownFocus(world.engine.activeScene()); }
    // The parameter hides the fixture's `button`, which a static function could not reach anyway.
    // No controller id is set: these presses count without an open pad, unlike the axis events
    // further down.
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
    // The upper row from left to right, then the rows beneath it, then round to the start. The
    // first Tab shows the first button and does not step past it.
    const std::vector<engine::SceneObject*> order{left, right, middle, button, left};
    for (engine::SceneObject* expected : order) {
        EXPECT_EQ(Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_TAB)}).press, nullptr);
        EXPECT_EQ(Focus(), expected) << expected->name();
    }
    const SDL_Event back = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_TAB, KMOD_LSHIFT);
    Frame({back});
    EXPECT_EQ(Focus(), button) << "Shift+Tab steps back, round the end";
    // Space acts as the key goes down; the tests send no release for it.
    EXPECT_EQ(Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE)}).press, button);
    EXPECT_EQ(Count(), 0) << "a press is no swipe";
    // A click hides the focus; the next Tab shows it again where it was.
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10)});
    // Window (10, 10) is canvas (5, 955), clear of all four buttons, so the click does nothing but
    // hide the focus.
    EXPECT_EQ(Focus(), nullptr);
    Frame({MouseButton(SDL_MOUSEBUTTONUP, 10, 10)});
    EXPECT_EQ(Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE)}).press, nullptr)
        << "Space with no focus shown shows it first";
    EXPECT_EQ(Focus(), button);
    // A focused button that goes away takes the focus with it.
    button->SetActive(false);
    EXPECT_EQ(Focus(), nullptr);
    // With the focus gone there is nothing for Space to press; at most it shows a focus again.
    EXPECT_EQ(Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE)}).press, nullptr);
}

TEST_F(FocusTest, OnAPageTheDpadMovesTheFocusTheWayItPointsAndAPresses) {
    bool playing = false;
    // The lambda holds `playing` by reference, so setting the variable later switches the mode
    // without another call.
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
        // Down from right reaches middle, 100 to the side and 200 below. Left from middle goes
        // nowhere: the left button is 100 to the side but 200 above, so it does not count as lying
        // that way.
        const InputFrame f = Frame({Pad(SDL_CONTROLLERBUTTONDOWN, s.button)});
        EXPECT_EQ(Focus(), s.focus) << s.focus->name();
        EXPECT_EQ(f.press, nullptr);
        EXPECT_TRUE(f.anyPress);
        EXPECT_EQ(Count(), 0) << "on a page the d-pad is no swipe";
        // The d-pad's press is used for the focus and is not passed on as an arrow key's release.
        EXPECT_FALSE(world.engine.input().GetKeyUp(Key::Down));
    }
    EXPECT_EQ(Frame({Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A)}).press, middle);
    Frame({Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B)});
    EXPECT_TRUE(world.engine.input().GetKeyUp(Key::Escape)) << "B goes back as Escape";

    // In play the d-pad swipes as the arrow keys do, A presses nothing, and Start is Escape.
    playing = true;
    // Just the press is sent: in play it brings both the steer and the key release in one frame,
    // without waiting for the button to come up.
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
    // Both keys of a way end in the same engine key: W answers as Key::Up, just as the up arrow
    // does.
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
    // Attaches a pad with the full set of axes and buttons and no hats. The result is a device
    // index, or negative on failure.
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    // SDL puts the device index into an added event but the instance id into a removed or axis
    // event, so `index` and `id` must not be swapped.
    added.cdevice.which = index;
    Frame({added, added});
    ASSERT_EQ(input.padCount(), 1u) << "one pad, however often announced";
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    const auto axis = [id](Uint8 which, float v) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = id;
        e.caxis.axis = which;
        // Scales -1 to 1 to the range of an SDL axis: -0.8 becomes -26213, the fraction being cut
        // off.
        e.caxis.value = static_cast<Sint16>(v * 32767.0f);
        return e;
    };
    // Under the push threshold: nothing. Past it, the stronger axis wins: one swipe up (the
    // stick's y grows downward), however long it is held or how it wobbles above rest.
    Frame({axis(SDL_CONTROLLER_AXIS_LEFTY, -0.5f)});
    EXPECT_EQ(Count(), 0);
    Frame({axis(SDL_CONTROLLER_AXIS_LEFTX, 0.4f), axis(SDL_CONTROLLER_AXIS_LEFTY, -0.8f)});
    EXPECT_EQ(SteerNow(), Vec2::Up());
    // At -0.4 the stick is below the push threshold but not yet at rest, so the move back to -0.9
    // is still the same push.
    Frame({axis(SDL_CONTROLLER_AXIS_LEFTY, -0.4f), axis(SDL_CONTROLLER_AXIS_LEFTY, -0.9f)});
    EXPECT_EQ(SteerNow(), Vec2::Zero()) << "held over, the stick is still one swipe";
    Frame({});
    EXPECT_EQ(SteerNow(), Vec2::Zero());
    EXPECT_EQ(Count(), 0);
    // Back at rest, it swipes again.
    Frame({axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f), axis(SDL_CONTROLLER_AXIS_LEFTY, 0.1f),
           axis(SDL_CONTROLLER_AXIS_LEFTX, -0.7f)});
    // Within one batch both axes first come back to rest, which readies the stick, and the new
    // push follows; no frame in between is needed.
    EXPECT_EQ(SteerNow(), Vec2::Left());
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = id;
    // The pad is reported as removed before it is detached, so SdlInput lets go of it while the
    // device still exists.
    Frame({removed});
    EXPECT_EQ(input.padCount(), 0u);
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// The stick can be given to no action: pushed while a capture waits, it leaves the capture and
// steers nowhere; pushed again, it steers.
TEST_F(SdlInputTest, AStickPushLeavesACapture) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    added.cdevice.which = index;
    Frame({added});
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    // As the axis helper in the test before, but for the upright axis alone; negative values push
    // up.
    const auto axisY = [id](float v) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = id;
        e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
        e.caxis.value = static_cast<Sint16>(v * 32767.0f);
        return e;
    };
    input.WantCapture(engine::CaptureKind::Pad);
    // The push goes to the capture, which ends as cancelled and names the kind that was asked for.
    // It is not kept to steer later.
    Frame({axisY(-0.9f)});
    EXPECT_EQ(world.engine.input().captured().kind, engine::CaptureKind::Pad);
    EXPECT_TRUE(world.engine.input().captured().cancelled);
    EXPECT_EQ(SteerNow(), Vec2::Zero());
    // The stick must come to rest first: the push that left the capture is still held, and a held
    // stick makes no new swipe.
    Frame({axisY(0.0f), axisY(-0.9f)});
    EXPECT_EQ(SteerNow(), Vec2::Up());
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = id;
    Frame({removed});
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

TEST_F(SdlInputTest, ASmallButtonIsHitAsIfItWereTheMinimumTargetAcross) {
    auto& small = world.scene().CreateObject("Small");
    small.SetPosition(engine::Vec3{500.0f, 900.0f, 0.0f});
    // The rect reaches from x 480 to 520. With a minimum of 70 it counts as 465 to 535, so x 470
    // is hit and x 460 still misses.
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
    // The tap lies 10 canvas pixels outside the drawn button, so it presses only because the
    // minimum was set on `input`.
    EXPECT_EQ(Frame({MouseButton(SDL_MOUSEBUTTONUP, 940, 120)}).press, &small);
}

// Every key an action may take goes by the name SDL gives it (the name a settings file keeps),
// both ways; the fixed keys and buttons have none, so no action can take them.
TEST(Bindings, EveryBindableKeyAndButtonGoesBySdlsOwnNameAndTheFixedOnesByNone) {
    // The codes in the engine's table are SDL scancodes, so the lookup has to lead from code to
    // name and from name back to the same code.
    for (const engine::NamedInput& k : engine::BindableKeys()) {
        EXPECT_EQ(std::string_view(SDL_GetScancodeName(static_cast<SDL_Scancode>(k.code))), k.name);
        // SDL wants a terminated string, which a string_view does not promise; the temporary
        // string lasts until the call is over.
        EXPECT_EQ(SDL_GetScancodeFromName(std::string(k.name).c_str()), k.code) << k.name;
        EXPECT_FALSE(k.words.empty()) << k.name;
    }
    // Pads follow the same rule with SDL's controller button names, which differ from the scancode
    // names.
    for (const engine::NamedInput& b : engine::BindablePads()) {
        const auto button = static_cast<SDL_GameControllerButton>(b.code);
        EXPECT_EQ(std::string_view(SDL_GameControllerGetStringForButton(button)), b.name);
        EXPECT_EQ(SDL_GameControllerGetButtonFromString(std::string(b.name).c_str()), button);
    }
    for (const SDL_Scancode fixed :
         {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK, SDL_SCANCODE_TAB, SDL_SCANCODE_RETURN,
          SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_F11}) {
        // An empty name is how the engine says that a key is not among those that can be bound.
        EXPECT_TRUE(engine::KeyName(fixed).empty()) << SDL_GetScancodeName(fixed);
    }
    for (const auto fixed :
         {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_GUIDE}) {
        EXPECT_TRUE(engine::PadName(fixed).empty());
    }
    // The engine's constants are used as plain numbers in place of SDL's, so they have to stay
    // equal to them.
    EXPECT_EQ(engine::kKeyEscape, SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(engine::kKeyTab, SDL_SCANCODE_TAB);
    EXPECT_EQ(engine::kKeyReturn, SDL_SCANCODE_RETURN);
    EXPECT_EQ(engine::kPadB, SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(engine::kPadBack, SDL_CONTROLLER_BUTTON_BACK);
}

// Given away, a key or button serves its new action alone, on the frame it arrives as before;
// Escape, the back key, Return, B and Back keep their meanings whatever is bound.
TEST_F(FocusTest, KeysAndButtonsServeTheActionsTheyAreGivenAndTheFixedOnesKeepTheirs) {
    engine::Bindings b;
    // The entries go up, down, left, right, pause, press, with room for two scancodes each. The 0
    // is SDL's unknown scancode and leaves the second place empty.
    b.keys = {std::array{12, 0}, std::array{14, 0}, std::array{13, 0}, std::array{15, 0},
              std::array{20, 0}, std::array{8, 0}};  // I, K, J, L; Q pauses; E presses
    // One button per action in the same order as the keys: Y is up, X down, the shoulders left and
    // right, A pauses and Start presses.
    b.pads = {SDL_CONTROLLER_BUTTON_Y,
              SDL_CONTROLLER_BUTTON_X,
              SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
              SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
              SDL_CONTROLLER_BUTTON_A,
              SDL_CONTROLLER_BUTTON_START};
    input.SetBindings(b);
    bool playing = true;
    input.SetInPlay([&playing](const engine::Scene&) { return playing; });
    // An empty `released` means that no engine key at all may be let go, as for the arrows, W and
    // P once their actions have moved to other keys.
    struct KeyCase {
        SDL_Scancode code;
        Vec2 steer;
        std::optional<Key> released;
    };
    for (const KeyCase& c : {KeyCase{SDL_SCANCODE_I, Vec2::Up(), Key::Up},
                             KeyCase{SDL_SCANCODE_K, Vec2::Down(), Key::Down},
                             KeyCase{SDL_SCANCODE_J, Vec2::Left(), Key::Left},
                             KeyCase{SDL_SCANCODE_L, Vec2::Right(), Key::Right},
                             KeyCase{SDL_SCANCODE_Q, Vec2::Zero(), Key::Escape},
                             KeyCase{SDL_SCANCODE_UP, Vec2::Zero(), std::nullopt},
                             KeyCase{SDL_SCANCODE_W, Vec2::Zero(), std::nullopt},
                             KeyCase{SDL_SCANCODE_P, Vec2::Zero(), std::nullopt},
                             KeyCase{SDL_SCANCODE_ESCAPE, Vec2::Zero(), Key::Escape},
                             KeyCase{SDL_SCANCODE_RETURN, Vec2::Zero(), Key::Return}}) {
        SCOPED_TRACE(SDL_GetScancodeName(c.code));
        Frame({KeyEvent(SDL_KEYDOWN, c.code), KeyEvent(SDL_KEYUP, c.code)});
        EXPECT_EQ(SteerNow(), c.steer) << "on the frame the key arrives";
        // Goes through the whole Key enum, so a release under a wrong key is caught too. An empty
        // optional equals no key, which makes the expected answer false throughout.
        for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
            EXPECT_EQ(world.engine.input().GetKeyUp(static_cast<Key>(k)), c.released == Key(k))
                << k;
        }
        // An empty frame between cases, so that nothing of this key is left for the next one.
        Frame({});
    }
    // Pausing shows as an Escape release: A does so because it now holds the pause action, B and
    // Back because they are fixed.
    struct PadCase {
        Uint8 button;
        Vec2 steer;
        bool escape;
    };
    for (const PadCase& c : {PadCase{SDL_CONTROLLER_BUTTON_Y, Vec2::Up(), false},
                             PadCase{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Vec2::Right(), false},
                             PadCase{SDL_CONTROLLER_BUTTON_A, Vec2::Zero(), true},
                             PadCase{SDL_CONTROLLER_BUTTON_DPAD_UP, Vec2::Zero(), false},
                             PadCase{SDL_CONTROLLER_BUTTON_B, Vec2::Zero(), true},
                             PadCase{SDL_CONTROLLER_BUTTON_BACK, Vec2::Zero(), true}}) {
        SCOPED_TRACE(static_cast<int>(c.button));
        Frame({Pad(SDL_CONTROLLERBUTTONDOWN, c.button)});
        EXPECT_EQ(SteerNow(), c.steer);
        EXPECT_EQ(world.engine.input().GetKeyUp(Key::Escape), c.escape);
        Frame({});
    }
    // On a page the press key and the press button press the focused button; Space and A no
    // longer do.
    playing = false;
    // Tab is a fixed key, so it still brings up the focus, at the first button in reading order.
    Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_TAB)});
    ASSERT_EQ(Focus(), left);
    EXPECT_EQ(Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE)}).press, nullptr);
    EXPECT_EQ(Frame({Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A)}).press, nullptr);
    // E and Start hold the press action now, so they do what Space and A did by default.
    EXPECT_EQ(Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_E)}).press, left);
    EXPECT_EQ(Frame({Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START)}).press, left);
    Frame({Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_LEFTSHOULDER)});
    EXPECT_EQ(Focus(), left) << "nothing lies left of it";
    Frame({Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)});
    EXPECT_EQ(Focus(), right) << "on a page the pad's ways move the focus";
}

// A capture takes the next key (or pad button) as itself, and its release reaches no one; Escape,
// the back key, B, Back, the other kind of press and a click leave it, so it never keeps the
// player. Each answer ends the capture.
TEST_F(FocusTest, ACaptureTakesTheNextKeyAsItselfAndEscapeBOrAClickLeaveIt) {
    using engine::CaptureKind;
    // `expected` holds the kind, whether the capture was cancelled, and the code.
    struct Case {
        const char* what;
        CaptureKind wanted;
        std::vector<SDL_Event> events;
        engine::Captured expected;
    };
    // The kind in the answer is the one that was wanted, even when another kind of press ended the
    // capture; a cancelled answer has code 0. Tab is taken like other keys, and refusing it is
    // left to the page.
    const std::vector<Case> cases = {
        {"a key",
         CaptureKind::Key,
         {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W), KeyEvent(SDL_KEYUP, SDL_SCANCODE_W)},
         {CaptureKind::Key, false, SDL_SCANCODE_W}},
        {"the pause key",
         CaptureKind::Key,
         {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_P), KeyEvent(SDL_KEYUP, SDL_SCANCODE_P)},
         {CaptureKind::Key, false, SDL_SCANCODE_P}},
        {"Tab, for the page to refuse",
         CaptureKind::Key,
         {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_TAB), KeyEvent(SDL_KEYUP, SDL_SCANCODE_TAB)},
         {CaptureKind::Key, false, SDL_SCANCODE_TAB}},
        {"Escape",
         CaptureKind::Key,
         {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), KeyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE)},
         {CaptureKind::Key, true, 0}},
        {"the back key",
         CaptureKind::Pad,
         {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK), KeyEvent(SDL_KEYUP, SDL_SCANCODE_AC_BACK)},
         {CaptureKind::Pad, true, 0}},
        {"a pad button for a key",
         CaptureKind::Key,
         {Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A)},
         {CaptureKind::Key, true, 0}},
        {"a pad button",
         CaptureKind::Pad,
         {Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_Y)},
         {CaptureKind::Pad, false, SDL_CONTROLLER_BUTTON_Y}},
        {"B",
         CaptureKind::Pad,
         {Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B)},
         {CaptureKind::Pad, true, 0}},
        {"a key for a pad button",
         CaptureKind::Pad,
         {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_UP), KeyEvent(SDL_KEYUP, SDL_SCANCODE_UP)},
         {CaptureKind::Pad, true, 0}},
        {"a click",
         CaptureKind::Key,
         {MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10)},
         {CaptureKind::Key, true, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Asked for anew in each round, because the answer in the round before ended the capture.
        input.WantCapture(c.wanted);
        const InputFrame f = Frame(c.events);
        // This refers to the engine's own record, so it is read here, before the later frames and
        // TakeCaptured can change it.
        const engine::Captured& got = world.engine.input().captured();
        EXPECT_EQ(got.kind, c.expected.kind);
        EXPECT_EQ(got.cancelled, c.expected.cancelled);
        EXPECT_EQ(got.code, c.expected.code);
        EXPECT_EQ(SteerNow(), Vec2::Zero());
        for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
            EXPECT_FALSE(world.engine.input().GetKeyUp(static_cast<Key>(k))) << k;
        }
        EXPECT_EQ(f.press, nullptr);
        EXPECT_EQ(Focus(), nullptr) << "Tab went to the capture";
        // Lets go of the mouse button that the click case left down. In the other cases it is a
        // release with no press before it.
        Frame({MouseButton(SDL_MOUSEBUTTONUP, 10, 10)});
        // Answered, the capture is over: the next key is its own again.
        Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_UP), KeyEvent(SDL_KEYUP, SDL_SCANCODE_UP)});
        EXPECT_EQ(SteerNow(), Vec2::Up());
        // Takes the answer away, result unused. Otherwise the old one would still be there below
        // and look like a second answer.
        static_cast<void>(world.engine.input().TakeCaptured());
        Frame({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W), KeyEvent(SDL_KEYUP, SDL_SCANCODE_W)});
        EXPECT_EQ(world.engine.input().captured().kind, CaptureKind::None) << "no second answer";
    }
}

TEST_F(SdlInputTest, AfterAnInterruptTheHeldKeysAndPressReachNoOne) {
    const InputFrame down = Frame(
        {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN), MouseButton(SDL_MOUSEBUTTONDOWN, 540, 1720)});
    EXPECT_TRUE(down.anyPress);
    // Return and the mouse button are both down at this point, so the releases that follow belong
    // to presses from before the interrupt.
    input.Interrupt();
    const InputFrame up = Frame(
        {KeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN), MouseButton(SDL_MOUSEBUTTONUP, 540, 1720)});
    EXPECT_FALSE(world.engine.input().GetKeyUp(Key::Return));
    // Without the interrupt this would be a tap on the button, down and up in the same place.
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
    // The pointer is on the button, but its event has no relative motion, so it does not count as
    // moving there.
    EXPECT_EQ(input.HoveredButton(scene), nullptr) << "a pointer that never moved lights it";
    SDL_Event over = MouseMove(540, 1720);
    // Any motion will do; the position is the same as before, so this alone makes the difference.
    over.motion.xrel = 3;
    Frame({over});
    EXPECT_EQ(input.HoveredButton(scene), button);
    EXPECT_EQ(input.HeldButton(scene), nullptr);
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 540, 1720)});
    EXPECT_EQ(input.HeldButton(scene), button);
    EXPECT_EQ(input.HoveredButton(scene), nullptr) << "held, not lit";
    // Dragged off past the slop it is a swipe, and the button lets go.
    Frame({MouseMove(540, 1600)});
    // Window y 1600 is canvas 160: 60 up from the press and also above the button, whose top is at
    // 140.
    EXPECT_EQ(input.HeldButton(scene), nullptr);
    const InputFrame up = Frame({MouseButton(SDL_MOUSEBUTTONUP, 540, 1600)});
    EXPECT_EQ(up.press, nullptr);
    // A press released on it presses it, and shows it held until then.
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 560, 1720)});
    // Window x 560 is canvas 280, off centre but on the button. The swipe before it has left
    // nothing that keeps the button from being held again.
    EXPECT_EQ(input.HeldButton(scene), button);
    EXPECT_EQ(Frame({MouseButton(SDL_MOUSEBUTTONUP, 560, 1720)}).press, button);
    EXPECT_EQ(input.HeldButton(scene), nullptr);
    // The leave event carries no position, so the light has to go out on the event itself and not
    // on a move off the button.
    Frame({WindowEvent(SDL_WINDOWEVENT_LEAVE)});
    EXPECT_EQ(input.HoveredButton(scene), nullptr) << "lit after the mouse left the window";
}

}  // namespace
