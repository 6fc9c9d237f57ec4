#include "game/play/Feel.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "engine/Engine.hpp"
#include "engine/Moments.hpp"
#include "game/frontend/Prefrence.hpp"

namespace game::feel {

namespace {

using engine::Moment;

constexpr engine::Colour kGold{1.0f, 0.85f, 0.29f, 1.0f};
constexpr engine::Colour kCyan{0.37f, 0.95f, 1.0f, 1.0f};
constexpr engine::Colour kPellet{1.0f, 0.86f, 0.72f, 1.0f};
constexpr engine::Colour kBlastWhite{1.0f, 0.93f, 0.86f, 1.0f};

// Buzzes for `ms` unless the player switched vibration off (any value but 0 is off).
int BuzzOf(engine::Engine& e, int ms) {
    return e.store().GetInt(keys::kHaptics) == 0 ? ms : 0;
}

// A jingle is heard as the chomps are, while the music switch is on.
const char* SoundOf(engine::Engine& e, const char* clip) {
    return e.store().GetInt(keys::kMusic) == 0 ? clip : nullptr;
}

Moment Banner(std::string_view text, engine::Vec2 at, float fontSize, engine::Colour colour,
              float seconds) {
    Moment m;
    m.kind = Moment::Kind::kBanner;
    m.at = at;
    m.fontSize = fontSize;
    m.colour = colour;
    m.seconds = seconds;
    m.SetText(text);
    return m;
}

}  // namespace

void SuperPellet(engine::Engine& e, engine::Vec2 at) {
    Moment m;
    m.kind = Moment::Kind::kRing;
    m.at = at;
    m.colour = kPellet;
    m.seconds = 0.45f;
    e.Post(m);
}

void Death(engine::Engine& e, engine::Vec2 at) {
    Moment m;
    m.kind = Moment::Kind::kBlast;
    m.at = at;
    m.colour = kBlastWhite;
    m.seconds = 0.45f;
    m.buzzMs = BuzzOf(e, 120);
    e.Post(m);
}

void GhostEaten(engine::Engine& e, engine::Vec2 at) {
    Moment m;
    m.kind = Moment::Kind::kRing;
    m.at = at;
    m.colour = kCyan;
    m.seconds = 0.35f;
    m.buzzMs = BuzzOf(e, 40);
    e.Post(m);
}

void LevelClear(engine::Engine& e, std::int32_t unlocks) {
    // The win freezes play for 2 s and flashes the maze for 2 s more: the banner stays over both.
    Moment clear = Banner("LEVEL CLEAR", {270.0f, 585.0f}, 58.0f, kGold, 3.9f);
    clear.sound = SoundOf(e, "fanfare");
    e.Post(clear);
    if (unlocks > 0) {
        // Written into the moment's own room: a win makes no allocation either.
        std::array<char, 24> text{};
        const auto [end, ec] = std::to_chars(text.data() + 6, text.data() + 12, unlocks);
        std::string_view words(text.data(), 0);
        if (ec == std::errc()) {
            std::copy_n("LEVEL ", 6, text.data());
            const std::string_view tail = " UNLOCKED";
            std::copy(tail.begin(), tail.end(), end);
            words = std::string_view(text.data(),
                                     static_cast<std::size_t>(end - text.data()) + tail.size());
        }
        e.Post(Banner(words, {270.0f, 515.0f}, 30.0f, kCyan, 3.9f));
    }
}

void NewBest(engine::Engine& e, bool onPage) {
    Moment m = onPage ? Banner("NEW BEST!", {270.0f, 436.0f}, 28.0f, kGold, 2.6f)
                      : Banner("NEW BEST!", {270.0f, 585.0f}, 40.0f, kGold, 1.8f);
    m.overPages = onPage;
    m.sound = SoundOf(e, "chime");
    e.Post(m);
}

}  // namespace game::feel
