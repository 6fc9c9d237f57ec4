// Real time in, whole game frames of 1/60 s out, on displays of every rate.
#include "app/common/StepClock.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using common::StepClock;

TEST(StepClock, GameTimeFollowsRealTimeWithinAStepOnEveryDisplay) {
    struct Case {
        const char* name;
        std::function<double(int)> interval;  // seconds before shown frame i
        int mostAFrame;                       // the most steps any one shown frame may run
        int leastAFrame;
    };
    // Where a shown frame falls against the display's beat: up to 4 ms either side.
    const auto off = [](int i) { return 0.004 * std::sin(i * 12.9898); };
    const std::vector<Case> cases = {
        {"60 Hz", [](int) { return 1.0 / 60.0; }, 1, 1},
        // Frames of a 60 Hz display come a little early or late: each still runs one step,
        // or a key pressed in one that ran none would wait a frame.
        {"60 Hz, each frame up to 4 ms early or late",
         [&](int i) { return 1.0 / 60.0 + off(i) - off(i - 1); }, 1, 1},
        {"144 Hz", [](int) { return 1.0 / 144.0; }, 1, 0},
        {"120 Hz", [](int) { return 1.0 / 120.0; }, 1, 0},
        {"75 Hz", [](int) { return 1.0 / 75.0; }, 1, 0},
        {"30 Hz", [](int) { return 1.0 / 30.0; }, 2, 2},
        {"20 Hz", [](int) { return 1.0 / 20.0; }, 3, 3},
        {"uneven frames, 3 to 60 ms",
         [](int i) { return 0.003 + 0.057 * std::fabs(std::sin(i * 1.7)); }, 4, 0},
    };
    for (const Case& c : cases) {
        StepClock clock;
        double real = 0.0;
        long steps = 0;
        int most = 0;
        int least = 1000;
        for (int i = 0; i < 6000; ++i) {
            const double dt = c.interval(i);
            real += dt;
            const int n = clock.Take(dt);
            steps += n;
            most = std::max(most, n);
            least = std::min(least, n);
            ASSERT_LE(std::fabs(real - static_cast<double>(steps) * StepClock::kStep),
                      StepClock::kStep)
                << c.name << ": game time strayed from real time at shown frame " << i;
        }
        EXPECT_EQ(most, c.mostAFrame) << c.name;
        EXPECT_EQ(least, c.leastAFrame) << c.name;
    }
}

TEST(StepClock, AStallRunsAFewStepsAndDropsTheRest) {
    StepClock clock;
    EXPECT_EQ(clock.Take(1.0 / 60.0), 1);
    EXPECT_EQ(clock.Take(0.5), StepClock::kMostSteps) << "half a second stalled";
    EXPECT_EQ(clock.owed(), 0.0) << "the rest is dropped, not run in the frames after";
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(clock.Take(1.0 / 60.0), 1) << "frame " << i << " after the stall";
    }
    // Time running backwards (a clock set back) owes nothing.
    EXPECT_EQ(clock.Take(-1.0), 0);
    EXPECT_EQ(clock.Take(1.0 / 60.0), 1);
}

}  // namespace
