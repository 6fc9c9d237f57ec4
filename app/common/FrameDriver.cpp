#include "app/common/FrameDriver.hpp"

#include "engine/Engine.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/frontend/BackKey.hpp"

namespace common {

FrameDriver::Outcome FrameDriver::Step(engine::Engine& engine, double time) {
    if (autopilot != nullptr) {
        autopilot->Drive(engine);
        AfterAutopilot(engine);
    }
    if (script && script(engine, time)) {
        return Outcome::Quit;
    }
    if (!FrameGoesOn(engine)) {
        return Outcome::Stopped;
    }
    // After the script: a scripted Escape is read in its own frame, as a real one is.
    game::HandleBackKeyAndFocus(engine, focusLost());
    BeforeRun(engine);
    const float dt = NextStep();
    engine.RunFrame(dt);
    Present(engine, dt);
    return Outcome::Ran;
}

}  // namespace common
