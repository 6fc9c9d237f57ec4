#include "engine/sdl/SdlInput.hpp"

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"

namespace engine::sdl {

namespace {

bool Far(Vec2 a, Vec2 b, float slop) {
    return (a - b).SqrMagnitude() > slop * slop;
}

}  // namespace

SceneObject* SdlInput::ButtonAt(const Scene& scene, Vec2 p) {
    const auto& objects = scene.objects();
    // Later objects draw over earlier ones, so the last hit is the topmost. A picture takes
    // the taps inside it: a page over other buttons (the settings page over the pause page)
    // lets none through to them.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        SceneObject& o = **it;
        if (!o.activeInHierarchy()) {
            continue;
        }
        const auto* button = o.GetComponent<Button>();
        if (button != nullptr && button->enabled && PlaceOnCanvas(o, button->rect).Contains(p)) {
            return &o;
        }
        const auto* image = o.GetComponent<Image>();
        if (image != nullptr && image->enabled && PlaceOnCanvas(o, image->rect).Contains(p)) {
            return nullptr;
        }
    }
    return nullptr;
}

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
    pointer_ = by;
    finger_ = finger;
    start_ = at;
    last_ = at;
    heldForTap_ = scene != nullptr && ButtonAt(*scene, at) != nullptr;
    if (!heldForTap_) {
        Queue(Touch{TouchPhase::Began, at});
    }
}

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
    if (heldForTap_ && Far(at, start_, kTapSlop)) {
        Move(at);
    }
    if (heldForTap_) {
        frame.press = scene != nullptr ? ButtonAt(*scene, at) : nullptr;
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
    if (!heldForTap_) {
        Queue(Touch{TouchPhase::Canceled, last_});
    }
    pointer_ = Pointer::None;
    heldForTap_ = false;
}

void SdlInput::KeyDown(const SDL_KeyboardEvent& k, InputFrame& frame) {
    const SDL_Scancode code = k.keysym.scancode;
    const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
    if (code == SDL_SCANCODE_F11 ||
        (alt && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER))) {
        if (k.repeat == 0) {
            frame.toggleFullscreen = true;
        }
        return;
    }
    if (k.repeat != 0) {
        return;
    }
    Vec2 dir{};
    switch (code) {
        case SDL_SCANCODE_UP:
            dir = Vec2::Up();
            break;
        case SDL_SCANCODE_DOWN:
            dir = Vec2::Down();
            break;
        case SDL_SCANCODE_LEFT:
            dir = Vec2::Left();
            break;
        case SDL_SCANCODE_RIGHT:
            dir = Vec2::Right();
            break;
        default:
            return;
    }
    const Vec2 centre{0.5f * kCanvasWidth, 0.5f * kCanvasHeight};
    queued_.push_back(Touch{TouchPhase::Began, centre});
    queued_.push_back(Touch{TouchPhase::Ended, centre + dir * kKeySwipe});
}

void SdlInput::KeyUp(const SDL_KeyboardEvent& k) {
    const auto release = [this](Key key) { released_[static_cast<std::size_t>(key)] = true; };
    switch (k.keysym.scancode) {
        case SDL_SCANCODE_UP:
            release(Key::Up);
            break;
        case SDL_SCANCODE_DOWN:
            release(Key::Down);
            break;
        case SDL_SCANCODE_LEFT:
            release(Key::Left);
            break;
        case SDL_SCANCODE_RIGHT:
            release(Key::Right);
            break;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            if ((k.keysym.mod & KMOD_ALT) == 0) {
                release(Key::Return);
            }
            break;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
            release(Key::Escape);
            break;
        default:
            break;
    }
}

void SdlInput::Handle(const SDL_Event& e, const Scene* scene, const CanvasLayout& window,
                      int windowWidth, int windowHeight, InputFrame& frame) {
    const auto fingerAt = [&](const SDL_TouchFingerEvent& f) {
        return window.ToCanvas(f.x * static_cast<float>(windowWidth),
                               f.y * static_cast<float>(windowHeight));
    };
    switch (e.type) {
        case SDL_QUIT:
            frame.quit = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            frame.focusLost = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                frame.focusLost = true;
                // A drag cut off by the focus change will send no release.
                CancelPointer();
            }
            break;
        case SDL_KEYDOWN:
            KeyDown(e.key, frame);
            break;
        case SDL_KEYUP:
            KeyUp(e.key);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                Press(
                    window.ToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                    Pointer::Mouse, 0, scene);
            }
            break;
        case SDL_MOUSEMOTION:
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
        case SDL_FINGERDOWN:
            Press(fingerAt(e.tfinger), Pointer::Finger, e.tfinger.fingerId, scene);
            break;
        case SDL_FINGERMOTION:
            if (pointer_ == Pointer::Finger && e.tfinger.fingerId == finger_) {
                Move(fingerAt(e.tfinger));
            }
            break;
        case SDL_FINGERUP:
            if (pointer_ == Pointer::Finger && e.tfinger.fingerId == finger_) {
                Release(fingerAt(e.tfinger), scene, frame);
            }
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
    for (std::size_t k = 0; k < released_.size(); ++k) {
        if (released_[k]) {
            input.ReleaseKey(static_cast<Key>(k));
        }
    }
    released_.fill(false);
}

InputFrame SdlInput::Pump(Engine& engine, const CanvasLayout& window, int windowWidth,
                          int windowHeight) {
    InputFrame frame;
    const Scene* scene = engine.activeScene();
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        Handle(e, scene, window, windowWidth, windowHeight, frame);
    }
    Finish(engine);
    return frame;
}

}  // namespace engine::sdl
