#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game::replay {

// The rules this build plays by. A replay made under other rules would play another game, so
// it is refused with both numbers named. Raise it with any change that moves a game: speeds,
// timings, scoring, the ghosts' choices, the mazes.
inline constexpr std::uint32_t kRulesVersion = 1;

// The layout of the bytes themselves. The first kept player one's score alone, and is still
// written for a replay that knows no other (one read from it); a reader takes both and
// refuses any other.
inline constexpr std::uint8_t kFormat = 2;
inline constexpr std::uint8_t kFirstFormat = 1;

// The option that says how many players take turns; the others are stored keys.
inline constexpr const char* kPlayersOption = "Players";

// One thing the player did that moves the game, at the game frame it happened on (frames of
// play since the game began, paused ones not counted).
// Plain bytes, so a game's worth is kept without a heap allocation per event.
struct Event {
    // A press while time stands still (the pause page up) is told from one in play: the first
    // frozen frame and the last frame of play before it share a game frame number.
    enum class Kind : std::uint8_t { Up, Down, Left, Right, Press, FrozenPress };
    [[nodiscard]] bool press() const noexcept { return kind >= Kind::Press; }
    std::uint32_t frame{0};
    Kind kind{Kind::Up};
    std::uint8_t button{0};  // for a press: which of the replay's buttons was pressed
    bool operator==(const Event&) const = default;
};

// How the game ended, with what was on the board then.
struct Result {
    std::int32_t score{0};      // player one's
    std::int32_t level{0};      // the level reached (endless) or played (puzzle)
    std::uint32_t frames{0};    // game frames the game lasted
    std::uint32_t checksum{0};  // of the state at the end, see Tape
    std::uint32_t seconds{0};   // of real time played, for the table
    // Player two's score, in a game of two players taking turns (0 in a game of one); none in
    // a replay of the first format, which did not keep it.
    std::optional<std::int32_t> scoreTwo{};
    bool operator==(const Result&) const = default;
};

// Everything that decides a game, and how it came out.
struct Replay {
    std::uint32_t rules{kRulesVersion};
    std::uint64_t seed{0};
    bool endless{true};     // else a puzzle level
    std::string scene;      // the first level scene
    std::int32_t level{1};  // the level number the game starts on
    std::int32_t lives{3};  // lives at the start
    // The player's options that change play, by their stored key, as they stood at the start.
    std::vector<std::pair<std::string, std::int32_t>> options;
    // The names of the scene objects whose buttons the events press.
    std::vector<std::string> buttons;
    std::vector<Event> events;
    Result result;
    bool operator==(const Replay&) const = default;
};

// What a reader may meet, and no more: far past a long game, small enough that a hostile file
// costs nothing to refuse.
inline constexpr std::size_t kMostBytes = std::size_t{64} * 1024;
inline constexpr std::size_t kMostEvents = 20000;
inline constexpr std::uint32_t kMostFrames = 60u * 60u * 60u;  // an hour of play
inline constexpr std::size_t kMostName = 32;
inline constexpr std::size_t kMostOptions = 16;
inline constexpr std::size_t kMostButtons = 16;

// The compact bytes of a replay, and back. Decode gives nothing and one line in `error` (which
// version made it, what is wrong) for anything it cannot play.
[[nodiscard]] std::vector<std::uint8_t> Encode(const Replay& r);
[[nodiscard]] std::optional<Replay> Decode(std::span<const std::uint8_t> bytes, std::string& error);

// The same as text that travels: URL-safe base64 with no padding, as a file holds it and as a
// link's fragment carries it after "#replay=".
[[nodiscard]] std::string ToText(const Replay& r);
// Reads ToText's text; surrounding blank space and a leading "#replay=" are allowed.
[[nodiscard]] std::optional<Replay> FromText(std::string_view text, std::string& error);

// What comes before the text in a link's fragment.
inline constexpr std::string_view kLinkFragment = "#replay=";
// The link that opens `page` (the browser build's address) playing `r`; a fragment the address
// already has gives way to the replay's.
[[nodiscard]] std::string Link(std::string_view page, const Replay& r);

}  // namespace game::replay
