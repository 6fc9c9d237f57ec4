#include "engine/headless/InputScript.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/Engine.hpp"

namespace engine {

namespace {

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    std::string w;
    while (in >> w) {
        out.push_back(w);
    }
    return out;
}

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
        start = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        if (const auto hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        const auto w = Words(line);
        if (w.empty()) {
            continue;
        }
        const auto fail = [&](const std::string& what) {
            error = file + ':' + std::to_string(lineNo) + ": " + what;
            return std::nullopt;
        };
        Event e;
        e.line = lineNo;
        if (!ToNumber(w[0], e.time) || e.time < 0) {
            return fail("\"" + w[0] + "\" is not a time in seconds (a number, 0 or more)");
        }
        if (w.size() < 2) {
            return fail("a verb must follow the time: touch, swipe, key, button or quit");
        }
        const std::string& verb = w[1];
        if (verb == "touch") {
            if (w.size() < 5 || w.size() > 6) {
                return fail("touch takes PHASE X Y [COUNT]");
            }
            const auto phase = PhaseOf(w[2]);
            if (!phase) {
                return fail("\"" + w[2] +
                            "\" is not a phase: began, moved, stationary, ended or cancelled");
            }
            double x = 0;
            double y = 0;
            if (!ToNumber(w[3], x) || !ToNumber(w[4], y)) {
                return fail("touch position must be two numbers of pixels");
            }
            if (w.size() == 6 && !ToCount(w[5], e.count)) {
                return fail("\"" + w[5] + "\" is not a touch count from 0 to 10");
            }
            e.verb = Event::Verb::Touch;
            e.touch = Touch{*phase, Vec2{static_cast<float>(x), static_cast<float>(y)}};
            script.events_.push_back(e);
        } else if (verb == "swipe") {
            if (w.size() < 3 || w.size() > 4) {
                return fail("swipe takes up|down|left|right [PIXELS]");
            }
            Vec2 dir{};
            if (w[2] == "up") {
                dir = Vec2::Up();
            } else if (w[2] == "down") {
                dir = Vec2::Down();
            } else if (w[2] == "left") {
                dir = Vec2::Left();
            } else if (w[2] == "right") {
                dir = Vec2::Right();
            } else {
                return fail("\"" + w[2] + "\" is not a swipe direction: up, down, left or right");
            }
            double pixels = 60;
            if (w.size() == 4 && (!ToNumber(w[3], pixels) || pixels <= 0 || pixels > 100000)) {
                return fail("\"" + w[3] + "\" is not a swipe length in pixels (above 0)");
            }
            // The centre is filled in when the event applies, from the screen of that run.
            e.verb = Event::Verb::Touch;
            e.count = 1;
            e.touch = Touch{TouchPhase::Began, Vec2{-1.0f, -1.0f}};
            e.target = "swipe";
            e.touch.position = dir * static_cast<float>(pixels);
            script.events_.push_back(e);
        } else if (verb == "key") {
            if (w.size() != 3) {
                return fail("key takes one of up, down, left, right, return, escape");
            }
            const auto key = KeyOf(w[2]);
            if (!key) {
                return fail("\"" + w[2] + "\" is not a key: up, down, left, right, return, escape");
            }
            e.verb = Event::Verb::Key;
            e.key = *key;
            script.events_.push_back(e);
        } else if (verb == "button") {
            if (w.size() < 3) {
                return fail("button takes the name of a scene object");
            }
            e.verb = Event::Verb::Button;
            for (std::size_t i = 2; i < w.size(); ++i) {
                e.target += (i > 2 ? " " : "") + w[i];
            }
            script.events_.push_back(e);
        } else if (verb == "quit") {
            if (w.size() != 2) {
                return fail("quit takes nothing after it");
            }
            e.verb = Event::Verb::Quit;
            script.events_.push_back(e);
        } else {
            return fail("\"" + verb + "\" is not a verb: touch, swipe, key, button or quit");
        }
    }
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    return script;
}

bool InputScript::ApplyDue(double time, Engine& engine) {
    Input& input = engine.input();
    bool touchSet = false;
    bool quit = false;
    const auto setTouch = [&](int count, Touch t) {
        input.SetTouches(count, t);
        touchSet = true;
        lastCount_ = count;
        last_ = t;
        ownsTouch_ = true;
        const bool down =
            count > 0 && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        heldCount_ = down ? count : 0;
        held_ = Touch{TouchPhase::Stationary, t.position};
    };
    if (!deferred_.empty()) {
        const Event e = deferred_.front();
        deferred_.pop_front();
        setTouch(e.count, e.touch);
    }
    constexpr double kSlack = 1e-9;
    while (next_ < events_.size() && events_[next_].time <= time + kSlack) {
        Event e = events_[next_++];
        switch (e.verb) {
            case Event::Verb::Touch:
                if (e.target == "swipe") {
                    const Screen& s = engine.screen();
                    const Vec2 centre{static_cast<float>(s.width) / 2.0f,
                                      static_cast<float>(s.height) / 2.0f};
                    Event end = e;
                    end.target.clear();
                    end.touch = Touch{TouchPhase::Ended, centre + e.touch.position};
                    e.target.clear();
                    e.touch = Touch{TouchPhase::Began, centre};
                    deferred_.push_back(e);
                    deferred_.push_back(end);
                } else {
                    deferred_.push_back(e);
                }
                break;
            case Event::Verb::Key:
                input.ReleaseKey(e.key);
                break;
            case Event::Verb::Button:
                engine.QueuePress(e.target);
                break;
            case Event::Verb::Quit:
                quit = true;
                break;
        }
    }
    if (!touchSet && !deferred_.empty()) {
        const Event e = deferred_.front();
        deferred_.pop_front();
        setTouch(e.count, e.touch);
    }
    if (!touchSet) {
        // A finger the script holds stays down. Otherwise the touches are someone else's (the
        // autopilot's, or a real player's) and are left alone, except that the script lifts
        // its own last touch if nobody has set others since.
        const Touch now = input.GetTouch(0);
        if (heldCount_ > 0) {
            setTouch(heldCount_, held_);
        } else if (ownsTouch_ && input.touchCount() == lastCount_ && now.phase == last_.phase &&
                   now.position == last_.position) {
            input.SetTouches(0, Touch{});
        }
        ownsTouch_ = heldCount_ > 0;
    }
    return quit;
}

}  // namespace engine
