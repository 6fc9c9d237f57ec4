#pragma once

#include <array>
#include <cstdint>

#include "engine/Vec2.hpp"

namespace engine {

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    TouchPhase phase{TouchPhase::Began};
    Vec2 position{};  // screen pixels, x to the right, y upward
};

enum class Key : std::uint8_t { Up, Down, Left, Right, Return, Escape, Count };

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

  private:
    int touchCount_{0};
    Touch firstTouch_{};
    Vec2 steer_{};
    std::array<bool, static_cast<std::size_t>(Key::Count)> released_{};
};

}  // namespace engine
