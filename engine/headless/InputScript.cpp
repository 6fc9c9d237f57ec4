/*
 * Turns a text script into a list of events sorted by time, then plays them into the engine frame
 * by frame. Parsing is all or nothing: the first bad line ends it with a message. ApplyDue expects
 * one call a frame with time that does not run back, since its place in the list only moves
 * forward. Keys, buttons and quits act in the frame they fall due, while touches pass through a
 * queue that lets out at most one phase a frame. What the last touch left down is set again on
 * frames without a new one.
 */
#include "engine/headless/InputScript.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/Engine.hpp"

namespace engine {

namespace {

std::vector<std::string> SplitWords(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    std::string w;
    while (in >> w) {
        out.push_back(w);
    }
    return out;
}

// The whole word must be a number: 5px fails on the end pointer. from_chars also takes inf and
// nan, which isfinite turns away.
bool ToNumber(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    const auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

bool ToCount(const std::string& s, int& out) {
    const char* end = s.data() + s.size();
    const auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && out >= 0 && out <= 10;
}

std::optional<TouchPhase> PhaseOf(const std::string& s) {
    if (s == "began")
        return TouchPhase::Began;
    if (s == "moved")
        return TouchPhase::Moved;
    if (s == "stationary")
        return TouchPhase::Stationary;
    if (s == "ended")
        return TouchPhase::Ended;
    if (s == "cancelled" || s == "canceled")
        return TouchPhase::Canceled;
    return std::nullopt;
}

std::optional<Key> KeyOf(const std::string& s) {
    if (s == "up")
        return Key::Up;
    if (s == "down")
        return Key::Down;
    if (s == "left")
        return Key::Left;
    if (s == "right")
        return Key::Right;
    if (s == "return")
        return Key::Return;
    if (s == "escape")
        return Key::Escape;
    return std::nullopt;
}

using Event = InputScript::Event;
using Words = std::vector<std::string>;

// Each verb's reader fills the event from the words after the time, or says what is wrong.
std::string ReadTouch(const Words& w, Event& e) {
    // The counts include the time and the verb, so five words mean no COUNT and the event keeps
    // its default of one touch.
    if (w.size() < 5 || w.size() > 6) {
        return "touch takes PHASE X Y [COUNT]";
    }
    const auto phase = PhaseOf(w[2]);
    if (!phase) {
        return "\"" + w[2] + "\" is not a phase: began, moved, stationary, ended or cancelled";
    }
    double x = 0;
    double y = 0;
    if (!ToNumber(w[3], x) || !ToNumber(w[4], y)) {
        return "touch position must be two numbers of pixels";
    }
    if (w.size() == 6 && !ToCount(w[5], e.count)) {
        return "\"" + w[5] + "\" is not a touch count from 0 to 10";
    }
    e.verb = Event::Verb::Touch;
    e.touch = Touch{*phase, Vec2{static_cast<float>(x), static_cast<float>(y)}};
    return {};
}

std::optional<Vec2> SwipeDirection(const std::string& s) {
    if (s == "up")
        return Vec2::Up();
    if (s == "down")
        return Vec2::Down();
    if (s == "left")
        return Vec2::Left();
    if (s == "right")
        return Vec2::Right();
    return std::nullopt;
}

std::string ReadSwipe(const Words& w, Event& e) {
    if (w.size() < 3 || w.size() > 4) {
        return "swipe takes up|down|left|right [PIXELS]";
    }
    const auto dir = SwipeDirection(w[2]);
    if (!dir) {
        return "\"" + w[2] + "\" is not a swipe direction: up, down, left or right";
    }
    double pixels = 60;
    if (w.size() == 4 && (!ToNumber(w[3], pixels) || pixels <= 0 || pixels > 100000)) {
        return "\"" + w[3] + "\" is not a swipe length in pixels (above 0)";
    }
    // The centre is filled in when the event applies, from the screen of that run.
    e.verb = Event::Verb::Touch;
    e.count = 1;
    e.touch = Touch{TouchPhase::Began, Vec2{-1.0f, -1.0f}};
    // This target marks the event as a swipe for Defer, and the position below is an offset from
    // the centre, not a point: swipe left 80 stores (-80, 0).
    e.target = "swipe";
    e.touch.position = *dir * static_cast<float>(pixels);
    return {};
}

std::string ReadKey(const Words& w, Event& e) {
    if (w.size() != 3) {
        return "key takes one of up, down, left, right, return, escape";
    }
    const auto key = KeyOf(w[2]);
    if (!key) {
        return "\"" + w[2] + "\" is not a key: up, down, left, right, return, escape";
    }
    e.verb = Event::Verb::Key;
    e.key = *key;
    return {};
}

std::string ReadButton(const Words& w, Event& e) {
    if (w.size() < 3) {
        return "button takes the name of a scene object";
    }
    e.verb = Event::Verb::Button;
    // The line was split at white space, so a name of several words is put together again with
    // single spaces; a wider gap in the script shrinks to one.
    for (std::size_t i = 2; i < w.size(); ++i) {
        e.target += (i > 2 ? " " : "") + w[i];
    }
    return {};
}

std::string ReadQuit(const Words& w, Event& e) {
    if (w.size() != 2) {
        return "quit takes nothing after it";
    }
    e.verb = Event::Verb::Quit;
    return {};
}

// One line's words into an event; the text of the fault, or nothing.
std::string ReadEvent(const Words& w, Event& e) {
    if (!ToNumber(w[0], e.time) || e.time < 0) {
        return "\"" + w[0] + "\" is not a time in seconds (a number, 0 or more)";
    }
    if (w.size() < 2) {
        return "a verb must follow the time: touch, swipe, key, button or quit";
    }
    const std::string& verb = w[1];
    if (verb == "touch")
        return ReadTouch(w, e);
    if (verb == "swipe")
        return ReadSwipe(w, e);
    if (verb == "key")
        return ReadKey(w, e);
    if (verb == "button")
        return ReadButton(w, e);
    if (verb == "quit")
        return ReadQuit(w, e);
    return "\"" + verb + "\" is not a verb: touch, swipe, key, button or quit";
}

}  // namespace

std::optional<InputScript> InputScript::Parse(std::string_view text, const std::string& file,
                                              std::string& error) {
    InputScript script;
    int lineNo = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t nl = text.find('\n', start);
        std::string_view line =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        // One past the size ends the loop after a last line without a break. Text that ends in a
        // break yields one more empty line, which is skipped.
        start = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        if (const auto hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        const auto w = SplitWords(line);
        if (w.empty()) {
            continue;
        }
        Event e;
        e.line = lineNo;
        if (const std::string what = ReadEvent(w, e); !what.empty()) {
            error = file + ':' + std::to_string(lineNo) + ": " + what;
            return std::nullopt;
        }
        script.events_.push_back(e);
    }
    // A stable sort keeps events of equal time in file order, so a began written above an ended at
    // the same time is still applied first. The script itself may list times in any order.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    return script;
}

// Sets the touches the script makes this frame, and what stays down after it.
void InputScript::SetTouch(Input& input, int count, Touch t) {
    input.SetTouches(count, t);
    // KeepOrLift compares these with what the input shows later, to tell whether the touch is
    // still the script's.
    lastCount_ = count;
    last_ = t;
    ownsTouch_ = true;
    const bool down = count > 0 && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    heldCount_ = down ? count : 0;
    held_ = Touch{TouchPhase::Stationary, t.position};
}

// A touch waits for a frame of its own; a swipe becomes a press at the centre of the screen
// and a lift where it ends.
void InputScript::Defer(Event e, const Screen& screen) {
    // Only Touch events come here, so a button on an object named swipe is not mistaken for one.
    // `e` is a copy, so the changes below leave the parsed list alone.
    if (e.target != "swipe") {
        deferred_.push_back(e);
        return;
    }
    const Vec2 centre{static_cast<float>(screen.width) / 2.0f,
                      static_cast<float>(screen.height) / 2.0f};
    Event end = e;
    end.target.clear();
    // On an 800 by 600 screen the centre is (400, 300), so swipe left 80 lifts at (320, 300).
    end.touch = Touch{TouchPhase::Ended, centre + e.touch.position};
    e.target.clear();
    e.touch = Touch{TouchPhase::Began, centre};
    deferred_.push_back(e);
    deferred_.push_back(end);
}

// With no touch of the script's this frame: a finger the script holds stays down. Otherwise
// the touches are someone else's (the autopilot's, or a real player's) and are left alone,
// except that the script lifts its own last touch if nobody has set others since.
void InputScript::KeepOrLift(Input& input) {
    const Touch now = input.GetTouch(0);
    if (heldCount_ > 0) {
        SetTouch(input, heldCount_, held_);
    } else if (ownsTouch_ && input.touchCount() == lastCount_ && now.phase == last_.phase &&
               now.position == last_.position) {
        input.SetTouches(0, Touch{});
    }
    // After a lift, or once others have set touches, the script gives up its claim and does not
    // clear theirs on later frames.
    ownsTouch_ = heldCount_ > 0;
}

bool InputScript::ApplyDue(double time, Engine& engine) {
    Input& input = engine.input();
    bool touchSet = false;
    bool quit = false;
    // A phase left from an earlier frame goes out before events due now are read, which keeps the
    // order of the script.
    if (!deferred_.empty()) {
        const Event e = deferred_.front();
        deferred_.pop_front();
        SetTouch(input, e.count, e.touch);
        touchSet = true;
    }
    // Rounding may leave a frame's time a hair short: with an event at 0.5, a frame starting at
    // 0.4999999995 still takes it.
    constexpr double kSlack = 1e-9;
    while (next_ < events_.size() && events_[next_].time <= time + kSlack) {
        const Event& e = events_[next_++];
        switch (e.verb) {
            case Event::Verb::Touch:
                Defer(e, engine.screen());
                break;
            case Event::Verb::Key:
                input.ReleaseKey(e.key);
                break;
            case Event::Verb::Button:
                engine.QueuePress(e.target);
                break;
            case Event::Verb::Quit:
                // The loop goes on, so other events due now still apply before the caller learns
                // of the quit.
                quit = true;
                break;
        }
    }
    // With nothing left over, a touch due now applies in this frame. Of two due together the
    // second waits for the next frame, as a swipe's lift does after its press.
    if (!touchSet && !deferred_.empty()) {
        const Event e = deferred_.front();
        deferred_.pop_front();
        SetTouch(input, e.count, e.touch);
        touchSet = true;
    }
    if (!touchSet) {
        KeepOrLift(input);
    }
    return quit;
}

}  // namespace engine
