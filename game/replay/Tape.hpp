#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Vec2.hpp"
#include "game/replay/Replay.hpp"

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace game::replay {

// What a game was recorded from, or plays back from. The game's parts tell it what they do at
// the points that decide a game (its start, each turn asked for, each button press, its end);
// it numbers them by game frame: frames of play since the start, frames with time stopped not
// counted, so the same turns on the same frames of the same seed make the same game whatever
// the real time between them.
class Tape {
  public:
    enum class Ending : std::uint8_t { Over, Won, Quit };

    // Playing back `r`: the game takes its seed from it and its turns and presses from it, and
    // the player's own input steers nothing.
    void Play(Replay r);
    [[nodiscard]] bool playing() const noexcept { return playing_; }
    // Between a game's start and its end.
    [[nodiscard]] bool running() const noexcept { return running_; }

    // A game starts on `scene` with `level` and `lives`; `options` are the stored options that
    // change play. Recording, it keeps the random numbers' seed (a fresh one unless none was
    // drawn since the last seeding); playing, it seeds them from the replay.
    void Begin(engine::Engine& e, std::string_view scene, bool endless, std::int32_t level,
               std::int32_t lives, std::vector<std::pair<std::string, std::int32_t>> options);
    // Called from every level frame before the rules read input: counts the frame once.
    void Sync(engine::Engine& e);
    // A turn the player asked for this frame (recording).
    void Way(engine::Engine& e, engine::Vec2 way);
    // Playing: the next turn due by this frame, in the order they were asked for; false when
    // none is left for it.
    [[nodiscard]] bool NextWay(engine::Engine& e, engine::Vec2& way);
    // A button pressed in play (recording).
    void Press(engine::Engine& e, std::string_view name);
    // Whether a press of the object `name` may act: while a replay plays, only the presses it
    // holds and the watcher's own controls (objects named "Watch...") do.
    [[nodiscard]] bool AllowPress(std::string_view name);
    // Playing, before a frame: the press due in it, if any (one a frame).
    [[nodiscard]] const std::string* DuePress(engine::Engine& e);
    // The game ends, with the players' scores and the level it ended on and the checksum of
    // its state.
    void End(engine::Engine& e, Ending how, std::int32_t score, std::int32_t scoreTwo,
             std::int32_t level, std::uint32_t checksum);

    // The game frame now.
    [[nodiscard]] std::uint32_t frame() const noexcept { return frame_; }
    // The replay being played, or the one being recorded.
    [[nodiscard]] const Replay& replay() const noexcept { return replay_; }
    // Once a game has ended: how it came out (playing: as played now, to compare).
    [[nodiscard]] const std::optional<Result>& ended() const noexcept { return ended_; }
    [[nodiscard]] std::optional<Ending> ending() const noexcept { return ending_; }
    // Recording: the last game's replay, whole, once it ended.
    [[nodiscard]] const std::optional<Replay>& last() const noexcept { return last_; }
    // Recording: told of each game that ended, with its replay and how it ended.
    std::function<void(const Replay&, Ending)> onEnded;

  private:
    void Count(engine::Engine& e);

    Replay replay_;
    bool playing_{false};
    bool running_{false};
    std::uint32_t frame_{0};
    std::uint64_t seenFrame_{~std::uint64_t{0}};  // the engine frame last counted
    double startedAt_{0.0};                       // real seconds at the start
    std::size_t nextWay_{0};                      // playing: the next event to look at
    std::size_t nextPress_{0};
    const std::string* duePress_{nullptr};  // playing: the press handed out for this frame
    std::optional<Result> ended_;
    std::optional<Ending> ending_;
    std::optional<Replay> last_;
};

// The checksum of a level's state: score, lives, level, game frame, and where the hero and
// every ghost stand, to the bit.
[[nodiscard]] std::uint32_t StateChecksum(const engine::Scene& scene, std::int32_t score,
                                          std::int32_t lives, std::int32_t level,
                                          std::uint32_t frame);

}  // namespace game::replay
