#pragma once

#include <SDL.h>

#include <array>
#include <deque>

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
};

// Turns SDL events into the engine's one-finger touches and key releases.
//
// The mouse (left button) and a real finger both drive the one touch: Began on press, Moved on
// motion, Ended on release, each phase in a frame of its own. A press on a button that is
// released within kTapSlop canvas pixels presses that button and is no swipe; the arrow keys
// make a swipe from the canvas centre and their key release, and press no button.
class SdlInput {
  public:
    static constexpr float kTapSlop = 10.0f;   // canvas pixels
    static constexpr float kKeySwipe = 80.0f;  // canvas pixels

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

    // The topmost active, enabled button of `scene` whose rect holds canvas point `p`, unless
    // an active picture lies over it there.
    [[nodiscard]] static SceneObject* ButtonAt(const Scene& scene, Vec2 p);

  private:
    enum class Pointer { None, Mouse, Finger };
    void Press(Vec2 at, Pointer by, SDL_FingerID finger, const Scene* scene);
    void Move(Vec2 at);
    void Release(Vec2 at, const Scene* scene, InputFrame& frame);
    void Queue(Touch t);
    void KeyDown(const SDL_KeyboardEvent& k, InputFrame& frame);
    void KeyUp(const SDL_KeyboardEvent& k);

    std::deque<Touch> queued_;  // phases waiting for a frame each
    Pointer pointer_{Pointer::None};
    SDL_FingerID finger_{0};
    Vec2 start_{};
    Vec2 last_{};
    bool heldForTap_{false};  // pressed on a button, not moved past the slop yet
    std::array<bool, static_cast<std::size_t>(Key::Count)> released_{};
};

}  // namespace engine::sdl
