#pragma once

#include <cstdint>

namespace engine {

struct Time {
    float deltaTime{0.0f};          // this frame's elapsed scaled game time, seconds
    float unscaledDeltaTime{0.0f};  // this frame's elapsed real time, seconds
    double time{0.0};               // scaled game time so far, this frame's included
    double unscaledTime{0.0};       // real time at the start of this frame
    float timeScale{1.0f};          // 0 stops scaled time; frame ticks and buttons still run
    // The pace of play, beside the time scale: below 1 every mover, timer and timed sequence
    // of the game runs slower by the same factor, so the rules keep their proportions.
    float speed{1.0f};
    std::uint64_t frameCount{0};  // frames run so far; the running frame's number
};

}  // namespace engine
