#pragma once

#include <functional>

#include "app/common/FrameDriver.hpp"
#include "app/common/StepClock.hpp"
#include "engine/Engine.hpp"
#include "engine/sdl/DesktopServices.hpp"

namespace engine::sdl {
class SdlPlayer;
}

namespace common {

// The frame of a program with a window: its time step from the clock (or fixed), the window's
// focus, and after the frame the share sheet or notice the game asked for, then the picture.
// It owns the window's web-address opener and share sheet, which outlive every session.
//
// A shown frame reads the window's events (SdlPlayer::ReadEvents), asks DueFrames how many
// game frames the clock has made due, and runs them with RunFrames.
class WindowDriver : public FrameDriver {
  public:
    // `fixedStep`: every shown frame runs one frame of 1/60 s, so a scripted or photographed
    // run shows the same every time. Otherwise a game in play runs whole frames of 1/60 s as
    // the clock makes them due (its replay is its turns by frame, which play the same game only
    // on the same steps), and a page runs one frame a shown frame, of the time since the last
    // (at most 0.1 s).
    WindowDriver(engine::sdl::SdlPlayer& player, bool fixedStep);

    // The services the window gives the game. Ads: the client of a device with no network, so
    // play never waits for one.
    [[nodiscard]] engine::Services services() noexcept {
        return engine::Services{nullptr, &urls_, nullptr, &share_};
    }
    // Seconds on a steady clock, read once a shown frame; a test sets one of its own.
    std::function<double()> clock;
    // The clock starts now: call once the first scene is loaded.
    void StartClock();
    // The game frames due in the coming shown frame of `engine`, by the clock.
    [[nodiscard]] int DueFrames(engine::Engine& engine);
    // Runs `frames` game frames as one shown frame, each handed its own input, and shows the
    // last; with none to run, the last picture is shown again. `lastIf`, asked before each
    // frame, may end the shown frame early: the frame about to run is then the last. The
    // outcome of the last frame run, or of the first that did not run.
    Outcome RunFrames(engine::Engine& engine, int frames,
                      const std::function<bool()>& lastIf = nullptr);
    // Hands the engine's input what was read for its coming frame, for a program that looks
    // at it before the frame runs; RunFrames and ShowStill hand it over themselves, once.
    void HandOver(engine::Engine& engine);
    // Runs a frame with no time passing in the game, its buttons read, and shows it (a replay
    // held still); `dt` is the time it covers on the screen, as the program's clock counts it.
    void ShowStill(engine::Engine& engine, float dt);
    // Seconds of game frames run: the input script's clock.
    [[nodiscard]] double elapsed() const noexcept { return elapsed_; }

  protected:
    [[nodiscard]] bool focusLost() const override;
    void BeforeRun(engine::Engine& engine) override;
    float NextStep() override;
    void Present(engine::Engine& engine, float dt) override;

    engine::sdl::SdlPlayer& player_;

  private:
    engine::sdl::SdlUrlOpener urls_;
    engine::sdl::DesktopShareBridge share_;
    StepClock steps_;
    bool fixedStep_;
    bool show_{true};        // the frame running is the one its shown frame shows
    bool firstFrame_{true};  // the frame running is the first of its shown frame
    bool newScene_{false};   // the last frame run loaded a scene
    // The engine whose input holds what was handed over for a frame that has not run yet.
    const engine::Engine* handedTo_{nullptr};
    bool inGame_{false};   // the frame running is a game's: it covers one step
    float seconds_{0.0f};  // since the last shown frame, at most 0.1 s
    double last_{0.0};     // the clock's seconds at the last shown frame
    double elapsed_{0.0};
};

}  // namespace common
