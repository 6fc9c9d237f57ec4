#pragma once

#include <cstdint>
#include <functional>

namespace engine {
class Engine;
}  // namespace engine

namespace game {
class Autopilot;
}

namespace common {

// The order of a frame, the same in every program: the autopilot steers, the input script's
// due events apply, the back key and a lost focus are read, the frame runs, and what it asked
// to show is shown. A program adds its own part at the points named below.
class FrameDriver {
  public:
    enum class Outcome : std::uint8_t {
        Ran,      // the frame ran
        Quit,     // the script's quit was due: the frame did not run
        Stopped,  // the program's own part stopped it after the script: it did not run
    };

    FrameDriver() = default;
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;
    virtual ~FrameDriver() = default;

    // Applies the events of an input script due at the start of a frame beginning at `time`;
    // true when its quit is due. A callable, so the browser build needs no script reader.
    using Script = std::function<bool(engine::Engine& engine, double time)>;

    // Runs one frame beginning at `time`, in seconds since the run began (the script's clock).
    Outcome Step(engine::Engine& engine, double time);

    game::Autopilot* autopilot{nullptr};  // steers when set
    Script script;                        // applies its due events when set

  protected:
    // Right after the autopilot has steered (the attract mode shows its banner here).
    virtual void AfterAutopilot(engine::Engine& /*engine*/) {}
    // After the script's events, whether the frame goes on: false stops it before it runs
    // (a key that ends the attract mode).
    virtual bool FrameGoesOn(engine::Engine& /*engine*/) { return true; }
    // Whether the program went to the background since the last frame.
    [[nodiscard]] virtual bool focusLost() const { return false; }
    // Just before the frame runs, after the back key was read.
    virtual void BeforeRun(engine::Engine& /*engine*/) {}
    // The time the frame covers, in seconds, asked for just before it runs.
    virtual float NextStep() = 0;
    // Shows what the frame that just ran for `dt` seconds asked for.
    virtual void Present(engine::Engine& /*engine*/, float /*dt*/) {}
};

}  // namespace common
