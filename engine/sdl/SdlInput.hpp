#pragma once

#include <SDL.h>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "engine/Input.hpp"
#include "engine/sdl/CanvasLayout.hpp"

namespace engine {
class Engine;
class Scene;
class SceneObject;
}  // namespace engine

namespace engine::sdl {

// What one frame's events asked of the player, beyond the engine's input.
struct InputFrame {
    bool quit{false};
    bool focusLost{false};         // the window lost focus or the app went to the background
    bool toggleFullscreen{false};  // F11 or Alt+Enter
    SceneObject* press{nullptr};   // a button tapped this frame, for Engine::QueuePress
    bool anyPress{false};          // a key, mouse button, finger or gamepad button went down
};

// Turns SDL events into the engine's one-finger touches and key releases.
//
// Which key or pad button serves which way, the pause and the press is the engine input's
// Bindings (the defaults are given below); Escape and the back key, Tab, Return, F11 and the
// pad's B and Back keep their meanings whatever is bound. While the game asks for a capture,
// the next key (or pad button) goes to the game as itself and its release to no one; Escape,
// B, Back, the other kind of press, a push of the stick, a click or a touch cancel it.
//
// The mouse (left button) and a real finger both drive the one touch: Began on press, Moved on
// motion, Ended on release, each phase in a frame of its own. A press on a button that is
// released within kTapSlop canvas pixels presses that button and is no swipe; the arrow keys
// (and W, A, S, D beside them) steer that way on the frame after they go down (Input::steer,
// a whole swipe in one frame) and report their key release, and press no button. P is the pause
// key: a release of Escape, as the back key is.
//
// Gamepads come through SDL's game controller layer, plugged in or out at any time. In play
// the d-pad and the left stick swipe as the arrow keys do, and Start is the pause key. On a
// page they move a focus between its buttons instead, A presses the focused button as a tap
// on it does, and B goes back as Escape. Tab and Shift+Tab move the same focus, Space presses.
class SdlInput {
  public:
    static constexpr float kTapSlop = 10.0f;  // canvas pixels
    // The stick swipes once pushed past kStickPush of its travel and is ready to swipe again
    // once back inside kStickRest, so a stick held over stays one swipe.
    static constexpr float kStickPush = 0.6f;
    static constexpr float kStickRest = 0.3f;

    SdlInput() = default;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;
    ~SdlInput();

    // Tells play from a page: true while the scene is steered (the d-pad swipes), false while
    // it shows a page (the d-pad moves the focus). Unset, the d-pad always swipes.
    void SetInPlay(std::function<bool(const Scene&)> inPlay) { inPlay_ = std::move(inPlay); }
    // The button the focus is on while it is shown (after Tab or a d-pad move on a page; a
    // click or touch hides it again), else null.
    [[nodiscard]] SceneObject* ShownFocus(const Scene* scene) const;
    // The button a press is on that its release would press (drawn held down), and the button
    // under the mouse while no button is down (drawn lit); else null.
    [[nodiscard]] SceneObject* HeldButton(const Scene* scene) const;
    [[nodiscard]] SceneObject* HoveredButton(const Scene* scene) const;
    // Tap targets smaller than this many canvas pixels across are hit as if they were this
    // big, so a small button stays easy to reach with a finger on a small screen.
    void SetMinimumTarget(float canvasPixels) { minimumTarget_ = canvasPixels; }
    // The keys and buttons of each action, and a capture as the game asked for it (Finish hands
    // back what came of it). Both are the engine input's, taken before each frame's events.
    void SetBindings(const Bindings& b) { bindings_ = b; }
    void WantCapture(CaptureKind kind) { capture_ = kind; }
    void FollowGame(const Input& in) {
        bindings_ = in.bindings();
        capture_ = in.captureWanted();
    }
    // Rumbles every open gamepad for `ms` milliseconds, where it can.
    void Rumble(int ms);
    // How many game controllers are open.
    [[nodiscard]] std::size_t padCount() const noexcept { return pads_.size(); }

    // Reads every waiting event and fills the engine's input for the coming frame; `window`
    // maps window coordinates to the canvas.
    InputFrame Pump(Engine& engine, const CanvasLayout& window, int windowWidth, int windowHeight);

    // The same in steps, for tests that hand over events one by one.
    void Handle(const SDL_Event& e, const Scene* scene, const CanvasLayout& window, int windowWidth,
                int windowHeight, InputFrame& frame);
    void Finish(Engine& engine);

    // Ends a press or drag that will get no release here (the window lost focus, or a sheet
    // took over the pointer): a drag ends as Canceled, a press held on a button presses nothing.
    void CancelPointer();
    // Everything under way goes to no one: the pointer as CancelPointer, and the releases of
    // keys held now are not reported when they come.
    void Interrupt();

    // The topmost active, enabled button of `scene` whose rect (grown to at least `minimum`
    // canvas pixels each way) holds canvas point `p`, unless an active picture lies over it there.
    [[nodiscard]] static SceneObject* ButtonAt(const Scene& scene, Vec2 p, float minimum = 0.0f);
    // The active, enabled buttons of `scene` that no page covers (ButtonAt finds each at its
    // middle), in reading order: top to bottom, then left to right. The focus steps through
    // them.
    [[nodiscard]] static std::vector<SceneObject*> FocusOrder(const Scene& scene);

  private:
    enum class Pointer { None, Mouse, Finger };
    void Press(Vec2 at, Pointer by, SDL_FingerID finger, const Scene* scene);
    void Move(Vec2 at);
    void Release(Vec2 at, const Scene* scene, InputFrame& frame);
    void Queue(Touch t);
    void KeyDown(const SDL_KeyboardEvent& k, const Scene* scene, InputFrame& frame);
    void KeyUp(const SDL_KeyboardEvent& k);
    // A key or pad button down while a capture is wanted; true when it went to the capture.
    bool CaptureKey(const SDL_KeyboardEvent& k);
    bool CapturePad(const SDL_ControllerButtonEvent& b);
    void EndCapture(Captured c);
    void Steer(Vec2 dir);
    void Release(Key key) { released_[static_cast<std::size_t>(key)] = true; }
    [[nodiscard]] bool InPlay(const Scene* scene) const;
    // Steps the focus `step` places along the reading order (Tab, Shift+Tab).
    void StepFocus(const Scene* scene, int step);
    // Moves the focus to the nearest button that lies `dir` of it (the d-pad on a page).
    void MoveFocus(const Scene* scene, Vec2 dir);
    void PressFocus(const Scene* scene, InputFrame& frame);
    // The d-pad's or the stick's direction: a swipe in play, a focus move on a page.
    void Direction(const Scene* scene, Vec2 dir, Key key);
    void PadButton(const SDL_ControllerButtonEvent& b, const Scene* scene, InputFrame& frame);
    void PadAxis(const SDL_ControllerAxisEvent& a, const Scene* scene);
    void PadAdded(int deviceIndex);
    void PadRemoved(SDL_JoystickID id);
    void Window(const SDL_WindowEvent& w, InputFrame& frame);
    void Mouse(const SDL_Event& e, const Scene* scene, const CanvasLayout& window,
               InputFrame& frame);
    void Finger(const SDL_Event& e, const Scene* scene, Vec2 at, InputFrame& frame);

    std::deque<Touch> queued_;  // phases waiting for a frame each
    std::deque<Vec2> steers_;   // key, d-pad and stick presses waiting for a frame each
    Pointer pointer_{Pointer::None};
    SDL_FingerID finger_{0};
    Vec2 start_{};
    Vec2 last_{};
    bool heldForTap_{false};  // pressed on a button, not moved past the slop yet
    Vec2 mouse_{};            // where the mouse was last seen, on the canvas
    bool mouseSeen_{false};
    std::array<bool, static_cast<std::size_t>(Key::Count)> released_{};
    std::function<bool(const Scene&)> inPlay_;
    float minimumTarget_{0.0f};
    // Compared with the scene's buttons only, never followed: it may outlive its scene.
    SceneObject* focus_{nullptr};
    bool focusShown_{false};
    struct Pad {
        SDL_GameController* controller{nullptr};
        float x{0.0f}, y{0.0f};  // the left stick, -1 to 1, y down
        bool pushed{false};      // swiped, not yet back at rest
    };
    std::map<SDL_JoystickID, Pad> pads_;
    std::set<SDL_Scancode> held_;       // keys down now
    std::set<SDL_Scancode> swallowed_;  // held at an Interrupt: their release is no one's
    Bindings bindings_{Bindings::Defaults()};
    CaptureKind capture_{CaptureKind::None};
    std::optional<Captured> captured_;  // for the next Finish
};

}  // namespace engine::sdl
