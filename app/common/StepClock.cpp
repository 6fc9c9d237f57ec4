#include "app/common/StepClock.hpp"

#include <algorithm>
#include <cmath>

namespace common {

int StepClock::Take(double seconds) noexcept {
    owed_ += std::max(0.0, seconds);
    // Rounded rather than cut: the frames of a 60 Hz display come a little early or late, and
    // each must still run one step, or a key pressed in a frame that ran none would wait.
    const double due = std::floor(owed_ / kStep + 0.5);
    if (due > kMostSteps) {
        owed_ = 0.0;
        return kMostSteps;
    }
    owed_ -= due * kStep;
    return static_cast<int>(due);
}

}  // namespace common
