#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/common/FrameDriver.hpp"
#include "app/common/Session.hpp"
#include "game/replay/Replay.hpp"

namespace common {

// Reads the replay file at `path`; on a fault gives nothing and one line, "FILE: what is
// wrong", naming the version that made it where it can be read.
[[nodiscard]] std::optional<game::replay::Replay> ReadReplay(const std::string& path,
                                                             std::string& error);
// Writes `r` as its text, in one step (a temporary file renamed over the path).
[[nodiscard]] bool WriteReplay(const std::string& path, const game::replay::Replay& r,
                               std::string& error);

// The session that plays `r` back on `data`: its seed, mode and first scene, its level, lives
// and options set before that scene loads, and the tape set to play it.
[[nodiscard]] SessionOptions ReplaySession(const game::replay::Replay& r, std::string data);

// The local date as YYYYMMDD, from the machine's clock.
[[nodiscard]] std::int32_t LocalDate();

// What a panel over the game says.
struct Notice {
    std::string title;
    std::string text;
};

// Steps a replay's frames and says how it came out.
class Playback {
  public:
    explicit Playback(game::replay::Replay r) : replay_(std::move(r)) {}

    // The frame script: queues the press due in the coming frame; its quit is due once the game
    // has ended and `linger` frames more have run, or once it ran far past its recorded length.
    [[nodiscard]] FrameDriver::Script Step(int linger = 0);

    // Once it stopped: whether the game came out as it was recorded.
    [[nodiscard]] bool matched(engine::Engine& e) const;
    // One line: what was played, and whether it matched.
    [[nodiscard]] std::string Verdict(engine::Engine& e) const;
    // Once it stopped, for a game that did not come out as recorded: a panel saying what was
    // recorded, what came out here and which rules made the replay. None for one that did.
    [[nodiscard]] std::optional<Notice> Mismatch(engine::Engine& e) const;
    [[nodiscard]] const game::replay::Replay& replay() const noexcept { return replay_; }
    // The most frames a playback runs before it gives up on an end that never comes.
    [[nodiscard]] std::uint64_t mostFrames() const noexcept;

  private:
    game::replay::Replay replay_;
    std::uint64_t frames_{0};
};

}  // namespace common
