#pragma once

#include "app/common/FrameDriver.hpp"
#include "engine/Engine.hpp"
#include "engine/sdl/DesktopServices.hpp"

namespace engine::sdl {
class SdlPlayer;
}

namespace common {

// The frame of a program with a window: its time step from the clock (or fixed), the window's
// focus, and after the frame the share sheet or notice the game asked for, then the picture.
// It owns the window's web-address opener and share sheet, which outlive every session.
class WindowDriver : public FrameDriver {
  public:
    // `fixedStep`: every frame covers 1/60 s, so a scripted or photographed run shows the same
    // every time; otherwise the time since the last frame, at most 0.1 s. A game in play steps
    // 1/60 s a frame always: its replay is its turns by frame, which play the same game only on
    // the same steps.
    WindowDriver(engine::sdl::SdlPlayer& player, bool fixedStep);

    // The services the window gives the game. Ads: the client of a device with no network, so
    // play never waits for one.
    [[nodiscard]] engine::Services services() noexcept {
        return engine::Services{nullptr, &urls_, nullptr, &share_};
    }
    // The clock starts now: call once the first scene is loaded.
    void StartClock();
    // False: the frames run but are not shown (a replay run faster than the screen).
    bool show{true};
    // Runs a frame with no time passing in the game, its buttons read, and shows it (a replay
    // held still); `dt` is the time it covers on the screen, as the program's clock counts it.
    void ShowStill(engine::Engine& engine, float dt);

  protected:
    [[nodiscard]] bool focusLost() const override;
    void BeforeRun(engine::Engine& engine) override;
    float NextStep() override;
    void Present(engine::Engine& engine, float dt) override;

    engine::sdl::SdlPlayer& player_;

  private:
    engine::sdl::SdlUrlOpener urls_;
    engine::sdl::DesktopShareBridge share_;
    bool fixedStep_;
    bool recording_{false};  // a game is being played and recorded: its frames are fixed too
    double last_{0.0};       // the clock's seconds at the last frame
};

}  // namespace common
