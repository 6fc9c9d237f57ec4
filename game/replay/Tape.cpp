/*
 * Records a game as turns and presses stamped with game frames, or feeds such a list back into a
 * game started from the same seed. Begin resets the counters and settles the seed; Sync, Way,
 * NextWay, Press and End then go through Count, so the first of them in an engine frame moves the
 * clock and the later ones share its number. Way and Press append events while recording, and
 * NextWay and DuePress walk the one list with separate cursors. End closes the game and writes the
 * outcome into the replay only when recording.
 */
#include "game/replay/Tape.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/Crc32.hpp"
#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"

namespace game::replay {
namespace {

// Sideways wins over vertical, so (0.7, 0.7) is Right. Whatever has no upward part ends as Down, a
// zero vector included.
Event::Kind KindOf(engine::Vec2 way) {
    if (way.x > 0.5f) {
        return Event::Kind::Right;
    }
    if (way.x < -0.5f) {
        return Event::Kind::Left;
    }
    return way.y > 0.0f ? Event::Kind::Up : Event::Kind::Down;
}

// The press kinds share Right's way out only so that every path returns; NextWay filters them out
// before it calls this.
engine::Vec2 WayOf(Event::Kind k) {
    switch (k) {
        case Event::Kind::Up:
            return engine::Vec2::Up();
        case Event::Kind::Down:
            return engine::Vec2::Down();
        case Event::Kind::Left:
            return engine::Vec2::Left();
        case Event::Kind::Right:
        case Event::Kind::Press:
        case Event::Kind::FrozenPress:
            break;
    }
    return engine::Vec2::Right();
}

}  // namespace

// Only arms the tape: the game runs from the next Begin. Clearing ended_ matters, because Begin
// will not run a replay that already has an ending.
void Tape::Play(Replay r) {
    replay_ = std::move(r);
    playing_ = true;
    running_ = false;
    ended_.reset();
    ending_.reset();
}

void Tape::Begin(engine::Engine& e, std::string_view scene, bool endless, std::int32_t level,
                 std::int32_t lives, std::vector<std::pair<std::string, std::int32_t>> options) {
    frame_ = 0;
    // A number no engine frame has, so the first Count after this takes effect even within the
    // frame that called Begin.
    seenFrame_ = ~std::uint64_t{0};
    nextWay_ = 0;
    nextPress_ = 0;
    startedAt_ = e.time().unscaledTime;
    if (playing_) {
        // A replay is one game: a level that follows it is not part of it.
        running_ = !ended_.has_value();
        if (running_) {
            e.random().Seed(replay_.seed);
        }
        return;
    }
    engine::Random& random = e.random();
    if (random.draws() != 0) {
        // The generator's state is no longer told by its seed alone: start it afresh from one
        // of its own draws, so games still differ from one another as they did.
        const auto high = static_cast<std::uint64_t>(random.Range(0, 0x7FFFFFFF));
        const auto low = static_cast<std::uint64_t>(random.Range(0, 0x7FFFFFFF));
        // Each draw fits in 31 bits, so high fills bits 31 to 61 and leaves low alone: high 1 and
        // low 5 give 2147483653.
        random.Seed((high << 31) | low);
    }
    // Cleared, not made anew: the room for a long game's events is taken once, never in play.
    replay_.events.clear();
    replay_.events.reserve(kMostEvents);
    replay_.buttons.clear();
    replay_.rules = kRulesVersion;
    replay_.result = Result{};
    // Read after the possible reseeding above, so it is the seed this game's own draws start from.
    replay_.seed = random.seed();
    replay_.endless = endless;
    replay_.scene = std::string(scene);
    replay_.level = level;
    replay_.lives = lives;
    replay_.options = std::move(options);
    running_ = true;
    ended_.reset();
    ending_.reset();
}

// Safe to call repeatedly in one engine frame: only the first call can move frame_. A frame with
// no time in it is noted as seen but not counted, and the count stops at kMostFrames.
void Tape::Count(engine::Engine& e) {
    const std::uint64_t now = e.time().frameCount;
    if (now == seenFrame_) {
        return;
    }
    seenFrame_ = now;
    if (running_ && e.time().deltaTime > 0.0f && frame_ < kMostFrames) {
        ++frame_;
    }
}

void Tape::Sync(engine::Engine& e) {
    Count(e);
}

void Tape::Way(engine::Engine& e, engine::Vec2 way) {
    // Counted before the event is made, so the turn carries this frame's number even when Sync has
    // not run yet.
    Count(e);
    if (!running_ || playing_ || replay_.events.size() >= kMostEvents) {
        return;
    }
    replay_.events.push_back(Event{frame_, KindOf(way), 0});
}

// Gives one turn a call, so several turns of one frame take several calls. With Up at 10, a press
// at 10 and Left at 12, frame 10 yields Up, then false. On false, `way` is left as it was.
bool Tape::NextWay(engine::Engine& e, engine::Vec2& way) {
    Count(e);
    if (!running_) {
        return false;
    }
    const std::vector<Event>& events = replay_.events;
    while (nextWay_ < events.size() && events[nextWay_].frame <= frame_) {
        const Event& event = events[nextWay_++];
        if (!event.press()) {
            way = WayOf(event.kind);
            return true;
        }
    }
    return false;
}

void Tape::Press(engine::Engine& e, std::string_view name) {
    Count(e);
    if (!running_ || playing_ || replay_.events.size() >= kMostEvents) {
        return;
    }
    // Names are kept once and events carry an index into them, which kMostButtons keeps small
    // enough for the event's single byte.
    std::vector<std::string>& buttons = replay_.buttons;
    std::size_t button = 0;
    while (button < buttons.size() && buttons[button] != name) {
        ++button;
    }
    if (button == buttons.size()) {
        // A name that cannot be listed leaves no event either, so no event points past the list.
        if (buttons.size() >= kMostButtons || name.empty() || name.size() > kMostName) {
            return;
        }
        buttons.emplace_back(name);
    }
    const Event::Kind kind =
        e.time().deltaTime > 0.0f ? Event::Kind::Press : Event::Kind::FrozenPress;
    replay_.events.push_back(Event{frame_, kind, static_cast<std::uint8_t>(button)});
}

bool Tape::AllowPress(std::string_view name) {
    if (!playing_ || name.substr(0, 5) == "Watch") {
        return true;
    }
    // Compared by name and used up at once: one due press lets one press through, and a second of
    // the same name in that frame is refused.
    if (duePress_ != nullptr && *duePress_ == name) {
        duePress_ = nullptr;
        return true;
    }
    return false;
}

// Runs ahead of the frame and does not count it. A press handed out earlier but not used is
// forgotten here.
const std::string* Tape::DuePress(engine::Engine& e) {
    duePress_ = nullptr;
    if (!playing_ || !running_) {
        return nullptr;
    }
    // The frame about to run is counted when time runs in it. A press made in play waits for a
    // frame of play, one made while time stood still for a frozen frame, unless it is overdue.
    const bool frozen = e.time().timeScale == 0.0f;
    const std::uint32_t next = frame_ + (frozen ? 0 : 1);
    const std::vector<Event>& events = replay_.events;
    while (nextPress_ < events.size() && !events[nextPress_].press()) {
        ++nextPress_;
    }
    // With frame_ at 41 and time running, next is 42: a Press at 42 is due, a FrozenPress at 42
    // waits, and either kind at 41 is overdue and goes out. While frozen, next stays 41 and only a
    // FrozenPress matches it.
    const auto due = [&](const Event& ev) {
        const bool inFrozen = ev.kind == Event::Kind::FrozenPress;
        return ev.frame < next || (ev.frame == next && inFrozen == frozen);
    };
    if (nextPress_ < events.size() && due(events[nextPress_])) {
        // The pointer leads into replay_.buttons, so it holds only while that replay stays in
        // place. An index beyond the names throws.
        duePress_ = &replay_.buttons.at(events[nextPress_++].button);
        return duePress_;
    }
    return nullptr;
}

void Tape::End(engine::Engine& e, Ending how, std::int32_t score, std::int32_t scoreTwo,
               std::int32_t level, std::uint32_t checksum) {
    // Must come before running_ is cleared, or the frame the game ends on would be missing from
    // result.frames.
    Count(e);
    if (!running_) {
        return;
    }
    running_ = false;
    Result result;
    result.score = score;
    result.scoreTwo = scoreTwo;
    result.level = level;
    result.frames = frame_;
    result.checksum = checksum;
    const double seconds = std::max(0.0, e.time().unscaledTime - startedAt_);
    // Held between 0 and 216000 before the cast, since converting a double outside the target's
    // range is undefined.
    result.seconds = static_cast<std::uint32_t>(std::min<double>(seconds, kMostFrames));
    ended_ = result;
    ending_ = how;
    // The replay keeps its recorded result, so a caller can compare it with ended().
    if (playing_) {
        return;
    }
    replay_.result = result;
    // Made once with full room, so later copies of the events can reuse it.
    if (!last_) {
        last_.emplace();
        last_->events.reserve(kMostEvents);
    }
    *last_ = replay_;
    if (onEnded) {
        // Called last, when ended() and last() already hold this game. The reference is to the
        // tape's own replay, which the next Begin overwrites.
        onEnded(replay_, how);
    }
}

// Each value is chained onto the checksum so far, so the order counts as much as the values:
// adding, dropping or swapping one breaks the match with checksums in existing replays.
std::uint32_t StateChecksum(const engine::Scene& scene, std::int32_t score, std::int32_t lives,
                            std::int32_t level, std::uint32_t frame) {
    std::uint32_t crc = 0;
    const auto add = [&crc](std::uint32_t v) { crc = engine::Crc32(&v, sizeof v, crc); };
    add(static_cast<std::uint32_t>(score));
    add(static_cast<std::uint32_t>(lives));
    add(static_cast<std::uint32_t>(level));
    add(frame);
    const auto place = [&add](const engine::SceneObject& o) {
        const engine::Vec3 p = o.position();
        // The bits, not the value: the browser's library has no std::bit_cast.
        std::uint32_t x = 0;
        std::uint32_t y = 0;
        std::memcpy(&x, &p.x, sizeof x);
        std::memcpy(&y, &p.y, sizeof y);
        add(x);
        add(y);
    };
    // With no hero in the scene nothing is added in its place.
    if (const engine::SceneObject* hero = scene.Find("Nomlet")) {
        place(*hero);
    }
    scene.ForEachWithTag("Ghost", [&place](engine::SceneObject& o) { place(o); });
    return crc;
}

}  // namespace game::replay
