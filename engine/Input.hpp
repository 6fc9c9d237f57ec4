#pragma once

#include <array>
#include <cstdint>

#include "engine/Bindings.hpp"
#include "engine/Vec2.hpp"

namespace engine {

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    TouchPhase phase{TouchPhase::Began};
    Vec2 position{};  // screen pixels, x to the right, y upward
};

enum class Key : std::uint8_t { Up, Down, Left, Right, Return, Escape, Count };

// A "press a key" row of the options page asks the backend for the next key or pad button
// itself rather than its meaning. Escape, the back key, B and Back cancel it, and so does a
// press of the other kind, a click or a touch, so a capture never keeps the player.
enum class CaptureKind : std::uint8_t { None, Key, Pad };
struct Captured {
    CaptureKind kind{CaptureKind::None};  // None: nothing came this frame
    bool cancelled{false};
    std::int32_t code{0};  // the key or pad button, as Bindings numbers them
};

// The input of one frame, filled by the backend before the frame runs.
class Input {
  public:
    [[nodiscard]] int touchCount() const noexcept { return touchCount_; }
    // Only the first touch is reported; the game reads no other.
    [[nodiscard]] Touch GetTouch(int /*index*/) const noexcept { return firstTouch_; }
    [[nodiscard]] bool GetKeyUp(Key k) const noexcept {
        return released_[static_cast<std::size_t>(k)];
    }

    void SetTouches(int count, Touch first) noexcept {
        touchCount_ = count < 0 ? 0 : count;
        firstTouch_ = first;
    }
    void ReleaseKey(Key k) noexcept { released_[static_cast<std::size_t>(k)] = true; }
    // A way pressed this frame on a key, d-pad or stick: a whole swipe that way at once, taken
    // as a swipe's end is, so the hero turns on the frame the press arrives. Zero: none.
    [[nodiscard]] Vec2 steer() const noexcept { return steer_; }
    void Steer(Vec2 way) noexcept { steer_ = way; }
    // Key releases and steering last one frame.
    void ClearReleases() noexcept {
        released_.fill(false);
        steer_ = Vec2{};
    }

    // The keys and buttons of each action, which the backend reads as events come.
    [[nodiscard]] const Bindings& bindings() const noexcept { return bindings_; }
    void SetBindings(const Bindings& b) noexcept { bindings_ = b; }
    // A capture asked for, until the backend answers (which ends it) or it is withdrawn.
    // Asking drops an answer no one took.
    [[nodiscard]] CaptureKind captureWanted() const noexcept { return captureWanted_; }
    void WantCapture(CaptureKind kind) noexcept {
        captureWanted_ = kind;
        captured_ = Captured{};
    }
    // The answer, from the frame after the key or button went down until it is taken (kept off
    // the frame's own clearing, which every frame of play pays for).
    [[nodiscard]] const Captured& captured() const noexcept { return captured_; }
    [[nodiscard]] Captured TakeCaptured() noexcept {
        const Captured c = captured_;
        captured_ = Captured{};
        return c;
    }
    void Capture(Captured c) noexcept {
        captured_ = c;
        captureWanted_ = CaptureKind::None;
    }

  private:
    int touchCount_{0};
    Touch firstTouch_{};
    Vec2 steer_{};
    std::array<bool, static_cast<std::size_t>(Key::Count)> released_{};
    Bindings bindings_{Bindings::Defaults()};
    CaptureKind captureWanted_{CaptureKind::None};
    Captured captured_{};
};

}  // namespace engine
