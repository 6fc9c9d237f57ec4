#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/common/Replays.hpp"
#include "app/common/WindowDriver.hpp"

namespace engine {
class Engine;
namespace sdl {
class SdlPlayer;
}
}  // namespace engine

namespace common {

// A replay watched in a window, the same on the desktop and in the browser: its playback, and
// the bar of controls every scene it plays shows along its foot (PAUSE, 1X, 2X, 4X, NEXT LIFE,
// SHARE), pressed by touch, mouse, or Tab and Space; Escape pauses and resumes it. When its
// game ends the watcher says on screen whether it came out as recorded, and a game that did
// not is covered by a panel saying what was recorded, what came out and which rules made it.
class Watching {
  public:
    // `user`: an input script that runs beside the replay (for a scripted look at one), also
    // while it is held still; its presses of the game's own buttons are dropped.
    explicit Watching(game::replay::Replay r, FrameDriver::Script user = {});

    // The frame script that plays it (see Playback::Step), and the user's beside it.
    [[nodiscard]] FrameDriver::Script Script(int linger);

    // One shown frame: the speed times the game frames the clock made due (while skipping a
    // life, up to a minute's worth, shown once the life is lost), or, paused or under a sheet,
    // the same frame again with its buttons read and no time passing. Quit once the replay is
    // over. `time` is the script's clock while it is held still.
    FrameDriver::Outcome Frame(engine::sdl::SdlPlayer& window, WindowDriver& driver,
                               engine::Engine& eng, const std::function<double()>& time);

    // Game frames a shown frame: 0 paused, else 1, 2 or 4 from the bar (a page may ask more).
    [[nodiscard]] int speed() const noexcept { return speed_; }
    void SetSpeed(int speed);

    // Whether the game has been judged (it ended, or the playback gave up) and how it came out.
    [[nodiscard]] bool judged() const noexcept { return judged_; }
    [[nodiscard]] bool matched() const noexcept { return matched_; }
    [[nodiscard]] Playback& playback() noexcept { return *playback_; }

    // The names of the bar's objects; a replay lets presses of "Watch..." objects act.
    static constexpr const char* kTitle = "WatchTitle";

  private:
    void ShowBar(engine::Engine& eng);
    // What the bar's button `name` does: pick `speed` (0: pause or resume), skip or share.
    std::function<void()> PressOf(const char* name, int speed, engine::Engine& eng);
    // Judges the game once, and covers one that did not come out as recorded.
    void Judge(engine::sdl::SdlPlayer& window, engine::Engine& eng);

    // On the heap: the frame script keeps a pointer to it, and the watcher may be moved.
    std::unique_ptr<Playback> playback_;
    FrameDriver::Script user_;
    int speed_{1};
    int resumeSpeed_{1};         // the speed PAUSE goes back to
    std::int32_t skipFrom_{-1};  // the lives when NEXT LIFE was pressed; -1: not skipping
    bool judged_{false};
    bool matched_{false};
};

}  // namespace common
