#include "app/common/WindowDriver.hpp"

#include <algorithm>

#include "engine/sdl/SdlPlayer.hpp"
#include "game/GameState.hpp"

namespace common {

WindowDriver::WindowDriver(engine::sdl::SdlPlayer& player, bool fixedStep)
    : player_(player), fixedStep_(fixedStep) {}

void WindowDriver::StartClock() {
    last_ = engine::sdl::SdlPlayer::Now();
}

bool WindowDriver::focusLost() const {
    return player_.focusLost();
}

void WindowDriver::BeforeRun(engine::Engine& engine) {
    recording_ = engine.game() != nullptr && game::State(engine).tape.running();
}

float WindowDriver::NextStep() {
    constexpr float kStep = 1.0f / 60.0f;
    const double now = engine::sdl::SdlPlayer::Now();
    const float dt =
        fixedStep_ || recording_ ? kStep : static_cast<float>(std::clamp(now - last_, 0.0, 0.1));
    last_ = now;
    return dt;
}

void WindowDriver::ShowStill(engine::Engine& engine, float dt) {
    engine.RunFrame(0.0f);
    Present(engine, dt);
}

void WindowDriver::Present(engine::Engine& engine, float /*dt*/) {
    if (auto request = share_.TakeRequest()) {
        player_.ShowShareSheet(request->title, request->subject, request->text);
    }
    if (urls_.TakeNoPageNotice()) {
        player_.ShowNotice(engine::sdl::SdlUrlOpener::kNoPageTitle,
                           engine::sdl::SdlUrlOpener::kNoPageText);
    }
    if (show) {
        player_.Present(engine);
    }
}

}  // namespace common
