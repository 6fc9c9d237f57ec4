#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/Ui.hpp"
#include "engine/Vec2.hpp"

namespace engine {

// Something that just happened in play which the player should see and feel: a ring where a
// super pellet went, a flash and a shake at a death, a banner over the play. The game posts it;
// a backend draws it (and buzzes the phone) on real time, and nothing of the rules reads it
// back, so a run without a window plays frame for frame as it did before.
struct Moment {
    enum class Kind : std::uint8_t {
        kRing,    // a short bright ring spreading from `at` (world units)
        kBlast,   // a flash round `at` (world units) with a small shake of the world
        kBanner,  // `text` popping in at `at` (canvas pixels), over the pages when `overPages`
        kBuzz,    // only the vibration
    };
    Kind kind{Kind::kRing};
    Vec2 at{};
    Colour colour{};
    float seconds{0.5f};    // how long it shows, in real time
    float fontSize{40.0f};  // a banner's, canvas pixels
    bool overPages{false};
    int buzzMs{0};               // a vibration where the device has one; 0 for none
    const char* sound{nullptr};  // a clip the backend plays once as it shows; null for none
    std::array<char, 32> text{};
    double start{0.0};        // real time it was posted
    std::uint64_t number{0};  // in posting order, from 1

    [[nodiscard]] std::string_view Text() const noexcept {
        return {text.data(), std::min(text.size() - 1, std::string_view(text.data()).size())};
    }
    void SetText(std::string_view words) noexcept {
        const std::size_t n = std::min(words.size(), text.size() - 1);
        std::copy_n(words.begin(), n, text.begin());
        text[n] = '\0';
    }
};

// The moments still showing, in a fixed ring of room: play posts them with no allocation, and
// the oldest gives way should more be live at once than the ring holds.
class Moments {
  public:
    static constexpr std::size_t kRoom = 16;

    void Post(Moment m, double now) noexcept {
        m.start = now;
        m.number = ++posted_;
        ring_[static_cast<std::size_t>(posted_ % kRoom)] = m;
    }
    // Moments posted so far, shown or not: a backend that remembers it knows which are new.
    [[nodiscard]] std::uint64_t posted() const noexcept { return posted_; }
    // Hands `visit` each moment still showing at real time `now`, oldest first.
    template <typename Visit>
    void ForEachLive(double now, Visit&& visit) const {
        const std::uint64_t first = posted_ >= kRoom ? posted_ - kRoom + 1 : 1;
        for (std::uint64_t n = first; n <= posted_; ++n) {
            const Moment& m = ring_[static_cast<std::size_t>(n % kRoom)];
            if (m.number == n && now - m.start < static_cast<double>(m.seconds)) {
                visit(m);
            }
        }
    }
    // A new scene starts with none showing.
    void Clear() noexcept {
        for (Moment& m : ring_) {
            m.number = 0;
        }
    }

  private:
    std::array<Moment, kRoom> ring_{};
    std::uint64_t posted_{0};
};

}  // namespace engine
