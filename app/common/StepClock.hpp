#pragma once

namespace common {

// Real time in, whole logic frames out. A game steps exactly 1/60 s a frame (its replay is its
// turns by frame, which play the same game only on the same steps), yet must keep to the
// clock on any display: at 144 Hz most shown frames run no step, at 30 Hz each runs two.
class StepClock {
  public:
    static constexpr double kStep = 1.0 / 60.0;
    // The most steps one shown frame runs. A machine too slow for them would otherwise spend
    // ever longer catching up; past it the game slows down instead, the time dropped.
    static constexpr int kMostSteps = 4;

    // The steps due in a shown frame that came `seconds` after the last one.
    [[nodiscard]] int Take(double seconds) noexcept;
    // Forgets the time owed, for a game whose time stood apart from the clock's.
    void Reset() noexcept { owed_ = 0.0; }
    // Seconds of real time not yet run as steps; between minus half a step and a step.
    [[nodiscard]] double owed() const noexcept { return owed_; }

  private:
    double owed_{0.0};
};

}  // namespace common
