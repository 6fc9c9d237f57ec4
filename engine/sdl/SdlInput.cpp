#include "engine/sdl/SdlInput.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"

namespace engine::sdl {

namespace {

// Compares squares, which spares a root. A distance of exactly the slop is not far: with a slop of
// 10, 10 pixels away still counts as a tap.
bool Far(Vec2 a, Vec2 b, float slop) {
    return (a - b).SqrMagnitude() > slop * slop;
}

// ButtonAt and FocusOrder both choose through this, so pointer and focus reach the same set of
// buttons.
const Button* LiveButton(const SceneObject& o) {
    const auto* button = o.GetComponent<Button>();
    return button != nullptr && button->enabled && o.activeInHierarchy() ? button : nullptr;
}

// Hidden is how a browser tells of its page going out of sight: another tab, the phone's home
// button, the screen turned off. A desktop window is hidden and shown again as it is mapped
// (an X server without a window manager does so as the window opens), and its real losses of
// sight come with a focus loss or a minimise anyway.
bool HiddenPage(Uint8 event) {
#ifdef __EMSCRIPTEN__
    return event == SDL_WINDOWEVENT_HIDDEN;
#else
    static_cast<void>(event);
    return false;
#endif
}

// A list walked from its end, for a range loop (std::ranges::reverse_view does not build
// with clang 14 over libstdc++ 12).
template <typename List>
class Backward {
  public:
    // Keeps a reference only, so the list must outlive the loop that walks it.
    explicit Backward(const List& list) : list_(list) {}
    [[nodiscard]] auto begin() const { return list_.rbegin(); }
    [[nodiscard]] auto end() const { return list_.rend(); }

  private:
    const List& list_;
};

}  // namespace

void SdlInput::Rumble(int ms) {
    for (auto& [id, pad] : pads_) {
        SDL_GameControllerRumble(pad.controller, 0x6000, 0xA000, static_cast<Uint32>(ms));
    }
}

// The map holds plain SDL handles and would not close them itself; pads unplugged earlier were
// closed by PadRemoved.
SdlInput::~SdlInput() {
    for (auto& [id, pad] : pads_) {
        SDL_GameControllerClose(pad.controller);
    }
}

SceneObject* SdlInput::ButtonAt(const Scene& scene, Vec2 p, float minimum) {
    const auto& objects = scene.objects();
    // Later objects draw over earlier ones, so the last hit is the topmost. A picture takes
    // the taps inside it: a page over other buttons (the settings page over the pause page)
    // lets none through to them.
    for (const auto& owned : Backward(objects)) {
        SceneObject& o = *owned;
        if (const Button* button = LiveButton(o)) {
            CanvasRect r = PlaceOnCanvas(o, button->rect);
            // Each side grows on its own: with a minimum of 44, a button 30 by 60 is hit as 44 by
            // 60.
            r.size = {std::max(r.size.x, minimum), std::max(r.size.y, minimum)};
            if (r.Contains(p)) {
                return &o;
            }
        }
        // Looked at after the object's own button, so a button's picture does not block the button
        // it belongs to.
        const auto* image = o.GetComponent<Image>();
        if (image != nullptr && image->enabled && o.activeInHierarchy() &&
            PlaceOnCanvas(o, image->rect).Contains(p)) {
            return nullptr;
        }
    }
    return nullptr;
}

std::vector<SceneObject*> SdlInput::FocusOrder(const Scene& scene) {
    struct Placed {
        SceneObject* object;
        Vec2 centre;
    };
    std::vector<Placed> placed;
    // Only the buttons a tap on their middle reaches: a page over others (the settings page
    // over the pause page) keeps the focus, and Space, from the buttons under it. Walked from
    // the top down, as ButtonAt walks, gathering what covers the objects below.
    std::vector<CanvasRect> above;
    for (const auto& owned : Backward(scene.objects())) {
        SceneObject& o = *owned;
        if (const Button* button = LiveButton(o)) {
            const CanvasRect r = PlaceOnCanvas(o, button->rect);
            const bool covered = std::any_of(above.begin(), above.end(), [&r](const CanvasRect& a) {
                return a.Contains(r.centre);
            });
            if (!covered) {
                placed.push_back({&o, r.centre});
            }
            above.push_back(r);
        }
        const auto* image = o.GetComponent<Image>();
        if (image != nullptr && image->enabled && o.activeInHierarchy()) {
            above.push_back(PlaceOnCanvas(o, image->rect));
        }
    }
    std::reverse(placed.begin(), placed.end());  // listing order, which the sort keeps for ties
    // Buttons in one row (centres in the same band of 16 pixels) read left to right.
    const auto row = [](const Placed& p) { return std::lround(p.centre.y / 16.0f); };
    std::stable_sort(placed.begin(), placed.end(), [&row](const Placed& a, const Placed& b) {
        if (row(a) != row(b)) {
            return row(a) > row(b);
        }
        return a.centre.x < b.centre.x;
    });
    std::vector<SceneObject*> order;
    order.reserve(placed.size());
    for (const Placed& p : placed) {
        order.push_back(p.object);
    }
    return order;
}

SceneObject* SdlInput::HeldButton(const Scene* scene) const {
    if (scene == nullptr || pointer_ == Pointer::None || !heldForTap_) {
        return nullptr;
    }
    return ButtonAt(*scene, last_, minimumTarget_);
}

SceneObject* SdlInput::HoveredButton(const Scene* scene) const {
    if (scene == nullptr || pointer_ != Pointer::None || !mouseSeen_) {
        return nullptr;
    }
    return ButtonAt(*scene, mouse_, minimumTarget_);
}

// The focus may point to a button that has since been disabled, hidden or destroyed. It is looked
// up by address among the live buttons and returned only if found there, so callers may follow the
// result.
SceneObject* SdlInput::ShownFocus(const Scene* scene) const {
    if (!focusShown_ || focus_ == nullptr || scene == nullptr) {
        return nullptr;
    }
    const std::vector<SceneObject*> order = FocusOrder(*scene);
    return std::find(order.begin(), order.end(), focus_) != order.end() ? focus_ : nullptr;
}

void SdlInput::StepFocus(const Scene* scene, int step) {
    if (scene == nullptr) {
        return;
    }
    const std::vector<SceneObject*> order = FocusOrder(*scene);
    if (order.empty()) {
        focus_ = nullptr;
        return;
    }
    const auto at = std::find(order.begin(), order.end(), focus_);
    const int n = static_cast<int>(order.size());
    // A focus that was hidden by a click but is still among the buttons comes back in its old
    // place without stepping.
    if (at == order.end() || !focusShown_) {
        // The first move shows the focus where it starts: the first button, or the last one
        // when stepping backwards.
        focus_ = at != order.end() ? *at : order[step > 0 ? 0 : n - 1];
    } else {
        const int i = static_cast<int>(at - order.begin());
        // Wraps at both ends. In C++ the remainder of a negative number is negative, hence the
        // added n: with 3 buttons, stepping -1 from 0 gives (-1 + 3) % 3 = 2, the last one.
        focus_ = order[static_cast<std::size_t>(((i + step) % n + n) % n)];
    }
    focusShown_ = true;
}

void SdlInput::MoveFocus(const Scene* scene, Vec2 dir) {
    if (scene == nullptr) {
        return;
    }
    // This also vouches for the lines below: past it, focus_ is a live object of this scene with a
    // Button, so it can be followed.
    if (ShownFocus(scene) == nullptr) {
        StepFocus(scene, 1);
        return;
    }
    const auto* own = focus_->GetComponent<Button>();
    const Vec2 from = PlaceOnCanvas(*focus_, own->rect).centre;
    SceneObject* best = nullptr;
    float bestCost = 0.0f;
    for (SceneObject* o : FocusOrder(*scene)) {
        if (o == focus_) {
            continue;
        }
        const Vec2 d = PlaceOnCanvas(*o, o->GetComponent<Button>()->rect).centre - from;
        // With dir one unit long, along is the distance covered that way and across the distance
        // to the side. Buttons level with the focus or behind it have an along of 1 or less and
        // drop out.
        const float along = d.x * dir.x + d.y * dir.y;
        const float across = std::abs(d.x * dir.y - d.y * dir.x);
        if (along <= 1.0f || across > along) {
            continue;  // not within 45 degrees of that way
        }
        // Straight ahead is nearer than the same distance off to the side.
        const float cost = along + 2.0f * across;
        // Going right, a button 90 straight ahead costs 90 and beats one 60 ahead and 20 aside,
        // which costs 60 + 40 = 100. On equal cost the earlier in reading order stays.
        if (best == nullptr || cost < bestCost) {
            best = o;
            bestCost = cost;
        }
    }
    // With no button that way the focus stays put; unlike StepFocus, this does not wrap round.
    if (best != nullptr) {
        focus_ = best;
    }
}

// After a click has hidden the focus, the first press only brings it back and the second one
// presses the button.
void SdlInput::PressFocus(const Scene* scene, InputFrame& frame) {
    if (SceneObject* focused = ShownFocus(scene)) {
        frame.press = focused;
    } else {
        StepFocus(scene, 1);  // nothing shown to press yet: show where the focus is
    }
}

// With no test set the answer is yes even without a scene; with one set, no scene means not in
// play.
bool SdlInput::InPlay(const Scene* scene) const {
    return !inPlay_ || (scene != nullptr && inPlay_(*scene));
}

void SdlInput::Steer(Vec2 dir) {
    steers_.push_back(dir);
}

void SdlInput::Direction(const Scene* scene, Vec2 dir, Key key) {
    if (InPlay(scene)) {
        Steer(dir);
        Release(key);
    } else {
        MoveFocus(scene, dir);
    }
}

// Began, Moved, Moved and Ended arriving in one Pump leave three entries, and so take three
// frames. Only neighbouring moves merge; the other phases are kept, as the engine needs to see a
// touch start and end.
void SdlInput::Queue(Touch t) {
    // Motion faster than frames is one move to the latest point.
    if (t.phase == TouchPhase::Moved && !queued_.empty() &&
        queued_.back().phase == TouchPhase::Moved) {
        queued_.back() = t;
        return;
    }
    queued_.push_back(t);
}

void SdlInput::Press(Vec2 at, Pointer by, SDL_FingerID finger, const Scene* scene) {
    if (pointer_ != Pointer::None) {
        return;  // one finger only
    }
    if (capture_ != CaptureKind::None) {
        EndCapture({capture_, true, 0});  // the player went on by pointing
    }
    pointer_ = by;
    finger_ = finger;
    start_ = at;
    last_ = at;
    heldForTap_ = scene != nullptr && ButtonAt(*scene, at, minimumTarget_) != nullptr;
    focusShown_ = false;  // the focus is for those who play without pointing
    if (!heldForTap_) {
        Queue(Touch{TouchPhase::Began, at});
    }
}

// Once the slop is passed, this press cannot become a tap again, even if the pointer returns to
// the button.
void SdlInput::Move(Vec2 at) {
    last_ = at;
    if (heldForTap_) {
        if (!Far(at, start_, kTapSlop)) {
            return;
        }
        // Past the slop a press on a button becomes a swipe from where it began.
        heldForTap_ = false;
        Queue(Touch{TouchPhase::Began, start_});
    }
    Queue(Touch{TouchPhase::Moved, at});
}

void SdlInput::Release(Vec2 at, const Scene* scene, InputFrame& frame) {
    // The release may lie farther off than the last motion reported. Move then queues the Began
    // and Moved that were held back, and the Ended below completes the swipe.
    if (heldForTap_ && Far(at, start_, kTapSlop)) {
        Move(at);
    }
    if (heldForTap_) {
        // The button is looked up again where the pointer came up, as the press kept only the fact
        // that there was one. Sliding a few pixels off its edge presses nothing, or the neighbour
        // found there.
        frame.press = scene != nullptr ? ButtonAt(*scene, at, minimumTarget_) : nullptr;
    } else {
        Queue(Touch{TouchPhase::Ended, at});
    }
    pointer_ = Pointer::None;
    heldForTap_ = false;
}

void SdlInput::CancelPointer() {
    if (pointer_ == Pointer::None) {
        return;
    }
    // For a press still held on a button the engine was never sent a Began, so there is nothing to
    // cancel.
    if (!heldForTap_) {
        Queue(Touch{TouchPhase::Canceled, last_});
    }
    pointer_ = Pointer::None;
    heldForTap_ = false;
}

void SdlInput::Interrupt() {
    CancelPointer();
    queued_.clear();
    steers_.clear();
    released_.fill(false);
    swallowed_.insert(held_.begin(), held_.end());
    focus_ = nullptr;
    focusShown_ = false;
}

namespace {

constexpr std::array<Vec2, 4> kWays{Vec2::Up(), Vec2::Down(), Vec2::Left(), Vec2::Right()};
constexpr std::array<Key, 4> kWayKeys{Key::Up, Key::Down, Key::Left, Key::Right};

bool IsBackKey(SDL_Scancode code) {
    return code == SDL_SCANCODE_ESCAPE || code == SDL_SCANCODE_AC_BACK;
}

}  // namespace

void SdlInput::EndCapture(Captured c) {
    captured_ = c;
    capture_ = CaptureKind::None;
}

bool SdlInput::CaptureKey(const SDL_KeyboardEvent& k) {
    if (capture_ == CaptureKind::None || k.repeat != 0) {
        return capture_ != CaptureKind::None;
    }
    const SDL_Scancode code = k.keysym.scancode;
    // The key's release is no one's: it would otherwise go back, pause or steer.
    swallowed_.insert(code);
    if (IsBackKey(code) || capture_ != CaptureKind::Key) {
        EndCapture({capture_, true, 0});
    } else {
        EndCapture({CaptureKind::Key, false, static_cast<std::int32_t>(code)});
    }
    return true;
}

bool SdlInput::CapturePad(const SDL_ControllerButtonEvent& b) {
    if (capture_ == CaptureKind::None) {
        return false;
    }
    if (b.button == SDL_CONTROLLER_BUTTON_B || b.button == SDL_CONTROLLER_BUTTON_BACK ||
        capture_ != CaptureKind::Pad) {
        EndCapture({capture_, true, 0});
    } else {
        EndCapture({CaptureKind::Pad, false, static_cast<std::int32_t>(b.button)});
    }
    return true;
}

void SdlInput::KeyDown(const SDL_KeyboardEvent& k, const Scene* scene, InputFrame& frame) {
    const SDL_Scancode code = k.keysym.scancode;
    const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
    if (code == SDL_SCANCODE_F11 ||
        (alt && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER))) {
        if (k.repeat == 0) {
            frame.toggleFullscreen = true;
        }
        return;
    }
    if (CaptureKey(k)) {
        return;
    }
    if (code == SDL_SCANCODE_TAB) {
        // Held down, Tab walks on through the buttons as text fields do.
        StepFocus(scene, (k.keysym.mod & KMOD_SHIFT) != 0 ? -1 : 1);
        return;
    }
    if (k.repeat != 0 || IsBackKey(code)) {
        return;
    }
    const std::optional<Action> action = bindings_.KeyAction(static_cast<std::int32_t>(code));
    if (!action) {
        return;
    }
    const auto a = static_cast<std::size_t>(*action);
    if (a < kWays.size()) {
        Steer(kWays[a]);
    } else if (*action == Action::Press) {
        PressFocus(scene, frame);
    }
}

void SdlInput::KeyUp(const SDL_KeyboardEvent& k) {
    const SDL_Scancode code = k.keysym.scancode;
    if (IsBackKey(code)) {
        Release(Key::Escape);
        return;
    }
    if (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) {
        if ((k.keysym.mod & KMOD_ALT) == 0) {
            Release(Key::Return);
        }
        return;
    }
    const std::optional<Action> action = bindings_.KeyAction(static_cast<std::int32_t>(code));
    if (!action) {
        return;
    }
    const auto a = static_cast<std::size_t>(*action);
    if (a < kWayKeys.size()) {
        Release(kWayKeys[a]);
    } else if (*action == Action::Pause) {
        Release(Key::Escape);  // the pause key goes back as Escape does
    }
}

void SdlInput::PadButton(const SDL_ControllerButtonEvent& b, const Scene* scene,
                         InputFrame& frame) {
    if (CapturePad(b)) {
        return;
    }
    if (b.button == SDL_CONTROLLER_BUTTON_B || b.button == SDL_CONTROLLER_BUTTON_BACK) {
        Release(Key::Escape);  // as the phone's back key
        return;
    }
    const std::optional<Action> action = bindings_.PadAction(b.button);
    if (!action) {
        return;
    }
    const auto a = static_cast<std::size_t>(*action);
    if (a < kWays.size()) {
        Direction(scene, kWays[a], kWayKeys[a]);
    } else if (*action == Action::Press) {
        if (!InPlay(scene)) {
            PressFocus(scene, frame);
        }
    } else {
        // The pause button pauses and resumes, as the phone's back key.
        Release(Key::Escape);
    }
}

void SdlInput::PadAxis(const SDL_ControllerAxisEvent& a, const Scene* scene) {
    const auto it = pads_.find(a.which);
    if (it == pads_.end()) {
        return;
    }
    Pad& pad = it->second;
    const float v = std::clamp(static_cast<float>(a.value) / 32767.0f, -1.0f, 1.0f);
    if (a.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        pad.x = v;
    } else if (a.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        pad.y = v;
    } else {
        return;
    }
    const float ax = std::abs(pad.x), ay = std::abs(pad.y);
    if (pad.pushed) {
        pad.pushed = std::max(ax, ay) > kStickRest;
        return;
    }
    if (std::max(ax, ay) < kStickPush) {
        return;
    }
    pad.pushed = true;
    if (capture_ != CaptureKind::None) {
        // The stick is no button a capture can take: pushed, it leaves the capture.
        EndCapture({capture_, true, 0});
        return;
    }
    // The stronger axis says the way; the stick's y grows downward.
    if (ax > ay) {
        Direction(scene, pad.x > 0 ? Vec2::Right() : Vec2::Left(),
                  pad.x > 0 ? Key::Right : Key::Left);
    } else {
        Direction(scene, pad.y > 0 ? Vec2::Down() : Vec2::Up(), pad.y > 0 ? Key::Down : Key::Up);
    }
}

void SdlInput::PadAdded(int deviceIndex) {
    if (SDL_IsGameController(deviceIndex) == SDL_FALSE) {
        return;
    }
    // The added event carries a device index, which shifts as devices come and go. Axis and
    // removal events carry the instance id, so the map is keyed by that.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || pads_.count(id) != 0) {
        return;  // the same pad, announced once at start and once as it is opened
    }
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) {
        // A pad that cannot be opened gets no entry, and PadAxis passes over its events.
        pads_[id] = Pad{c};
    }
}

void SdlInput::PadRemoved(SDL_JoystickID id) {
    const auto it = pads_.find(id);
    if (it != pads_.end()) {
        SDL_GameControllerClose(it->second.controller);
        pads_.erase(it);
    }
}

// The mouse's own events: a touch screen's taps also come as mouse events, which are left to
// the finger events.
void SdlInput::Mouse(const SDL_Event& e, const Scene* scene, const CanvasLayout& window,
                     InputFrame& frame) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            frame.anyPress = frame.anyPress || e.button.which != SDL_TOUCH_MOUSEID;
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                Press(
                    window.ToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                    Pointer::Mouse, 0, scene);
            }
            break;
        case SDL_MOUSEMOTION:
            // Only a mouse that moves lights a button: a pointer resting where the window
            // opened under it (reported without a move) lights nothing.
            if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.xrel != 0 || e.motion.yrel != 0)) {
                mouse_ =
                    window.ToCanvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                mouseSeen_ = true;
            }
            if (pointer_ == Pointer::Mouse && e.motion.which != SDL_TOUCH_MOUSEID) {
                Move(window.ToCanvas(static_cast<float>(e.motion.x),
                                     static_cast<float>(e.motion.y)));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (pointer_ == Pointer::Mouse && e.button.button == SDL_BUTTON_LEFT &&
                e.button.which != SDL_TOUCH_MOUSEID) {
                Release(
                    window.ToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                    scene, frame);
            }
            break;
        default:
            break;
    }
}

// A finger's events, `at` the place on the canvas it is at.
void SdlInput::Finger(const SDL_Event& e, const Scene* scene, Vec2 at, InputFrame& frame) {
    switch (e.type) {
        case SDL_FINGERDOWN:
            mouseSeen_ = false;  // a finger has no hover: a mouse lights buttons once it moves
            frame.anyPress = true;
            Press(at, Pointer::Finger, e.tfinger.fingerId, scene);
            break;
        case SDL_FINGERMOTION:
            if (pointer_ == Pointer::Finger && e.tfinger.fingerId == finger_) {
                Move(at);
            }
            break;
        case SDL_FINGERUP:
            if (pointer_ == Pointer::Finger && e.tfinger.fingerId == finger_) {
                Release(at, scene, frame);
            }
            break;
        default:
            break;
    }
}

void SdlInput::Window(const SDL_WindowEvent& w, InputFrame& frame) {
    if (w.event == SDL_WINDOWEVENT_LEAVE) {
        mouseSeen_ = false;  // gone from the window: nothing stays lit
    }
    if (w.event == SDL_WINDOWEVENT_FOCUS_LOST || w.event == SDL_WINDOWEVENT_MINIMIZED ||
        HiddenPage(w.event)) {
        frame.focusLost = true;
        // A drag cut off by the focus change will send no release.
        CancelPointer();
    }
}

void SdlInput::Handle(const SDL_Event& e, const Scene* scene, const CanvasLayout& window,
                      int windowWidth, int windowHeight, InputFrame& frame) {
    switch (e.type) {
        case SDL_QUIT:
            frame.quit = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            frame.focusLost = true;
            break;
        case SDL_WINDOWEVENT:
            Window(e.window, frame);
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat == 0) {
                frame.anyPress = true;
                held_.insert(e.key.keysym.scancode);
            }
            KeyDown(e.key, scene, frame);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            PadAdded(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            PadRemoved(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            frame.anyPress = true;
            PadButton(e.cbutton, scene, frame);
            break;
        case SDL_CONTROLLERAXISMOTION:
            PadAxis(e.caxis, scene);
            break;
        case SDL_KEYUP:
            held_.erase(e.key.keysym.scancode);
            if (swallowed_.erase(e.key.keysym.scancode) == 0) {
                KeyUp(e.key);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONUP:
            Mouse(e, scene, window, frame);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            Finger(e, scene,
                   window.ToCanvas(e.tfinger.x * static_cast<float>(windowWidth),
                                   e.tfinger.y * static_cast<float>(windowHeight)),
                   frame);
            break;
        default:
            break;
    }
}

void SdlInput::Finish(Engine& engine) {
    Input& input = engine.input();
    if (!queued_.empty()) {
        input.SetTouches(1, queued_.front());
        queued_.pop_front();
    } else if (pointer_ != Pointer::None && !heldForTap_) {
        input.SetTouches(1, Touch{TouchPhase::Stationary, last_});
    } else {
        input.SetTouches(0, Touch{TouchPhase::Ended, last_});
    }
    // One press a frame, so that two keys pressed between frames are both turns.
    if (!steers_.empty()) {
        input.Steer(steers_.front());
        steers_.pop_front();
    }
    for (std::size_t k = 0; k < released_.size(); ++k) {
        if (released_[k]) {
            input.ReleaseKey(static_cast<Key>(k));
        }
    }
    released_.fill(false);
    if (captured_) {
        input.Capture(*captured_);
        captured_.reset();
    }
}

InputFrame SdlInput::Pump(Engine& engine, const CanvasLayout& window, int windowWidth,
                          int windowHeight) {
    InputFrame frame;
    const Scene* scene = engine.activeScene();
    FollowGame(engine.input());
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        Handle(e, scene, window, windowWidth, windowHeight, frame);
    }
    Finish(engine);
    return frame;
}

}  // namespace engine::sdl
