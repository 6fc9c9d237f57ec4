#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Input.hpp"

namespace engine {

class Engine;
struct Screen;

// A timed input script: one event a line, `TIME VERB ARGS`, `#` starts a comment. TIME is
// unscaled seconds from the start of the run; an event applies on the first frame that starts
// at or after it.
//
//   0.5 touch began 270 480      phase began|moved|stationary|ended|cancelled, pixels, [COUNT]
//   4.3 swipe left 80            one finger from the screen centre, ended 80 pixels away a frame
//   later 6   key return               a key release: up, down, left, right, return, escape 7
//   button PauseButton       presses the button on that scene object, if it is active 9   quit
class InputScript {
  public:
    struct Event {
        enum class Verb { Touch, Key, Button, Quit };
        double time{0.0};
        Verb verb{Verb::Touch};
        int count{1};        // touches on the screen
        Touch touch{};       // for Touch
        Key key{Key::Up};    // for Key
        std::string target;  // for Button
        int line{0};
    };

    // Parses a script; on a bad line returns nothing and sets `error` to "FILE:LINE: what is
    // wrong".
    static std::optional<InputScript> Parse(std::string_view text, const std::string& file,
                                            std::string& error);

    // Applies the events due at the start of a frame beginning at `time`; true when a quit is due.
    // Touches after the frame an event names stay down (stationary) until an end or a cancel.
    bool ApplyDue(double time, Engine& engine);

    [[nodiscard]] const std::vector<Event>& events() const noexcept { return events_; }

  private:
    void SetTouch(Input& input, int count, Touch t);
    void Defer(Event e, const Screen& screen);
    void KeepOrLift(Input& input);

    std::vector<Event> events_;
    std::size_t next_{0};
    std::deque<Event> deferred_;  // touch phases waiting for a frame of their own
    int heldCount_{0};
    Touch held_{};
    bool ownsTouch_{false};  // the touches input shows are the script's last ones
    int lastCount_{0};
    Touch last_{};
};

}  // namespace engine
