#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/replay/Replay.hpp"

namespace engine {
class SettingsStore;
}

namespace game::scores {

// One game kept in a table.
struct Entry {
    std::int32_t score{0};
    std::int32_t level{0};    // reached (endless) or played (puzzle)
    std::int32_t date{0};     // YYYYMMDD, local; 0 when the program had no clock
    std::int32_t seconds{0};  // of real time played
    std::int32_t slot{0};     // where its replay is kept; 0: none
    bool operator==(const Entry&) const = default;
};

inline constexpr std::size_t kTopTen = 10;
inline constexpr std::int32_t kPuzzleLevels = 9;

// The tables, as the store holds them: under "Scores.Endless.N.*" the ten best endless games,
// best first, and under "Scores.PuzzleK.*" the best game of puzzle level K. Each replay lies in
// a slot of its own ("Replays.S.*": its length in bytes, then its bytes four to a value), so a
// new entry moves the others by rewriting a few numbers, never their replays; the last game's
// replay has a slot of its own. Every change of an entry and its replay is made in one save,
// and a save is one journal line, which a kill keeps whole or not at all.
class Table {
  public:
    explicit Table(engine::SettingsStore& store) : store_(&store) {}

    [[nodiscard]] std::vector<Entry> Endless() const;
    [[nodiscard]] std::optional<Entry> Puzzle(std::int32_t level) const;

    // Enters a game that ended with replay `r` (the game's date given), keeps it as the last
    // game, and saves; the place it took (1 is the best), or 0 when it entered no table.
    // A game that is not `ranked` (left before its end) is kept as the last game only.
    std::int32_t Enter(const replay::Replay& r, std::int32_t date, bool ranked = true);

    // The replay kept in `slot`; nothing, with one line in `error`, when none is or it is
    // damaged.
    [[nodiscard]] std::optional<replay::Replay> ReplayIn(std::int32_t slot,
                                                         std::string& error) const;

    // The slot of the last game's replay.
    static constexpr std::int32_t kLastSlot = 1;
    // A replay longer than this is not kept (its entry is): a five-minute game takes well under
    // it. Every slot is written whole, so the store holds as many values after a thousand
    // games as after the first that used the slot.
    static constexpr std::size_t kMostKeptBytes = 2048;

  private:
    void WriteReplay(std::int32_t slot, const replay::Replay& r);
    [[nodiscard]] std::int32_t FreeEndlessSlot(const std::vector<Entry>& kept) const;

    engine::SettingsStore* store_;
};

// The text of an entry's date, as the table shows it ("2027-01-03"), or "-" with none.
[[nodiscard]] std::string DateText(std::int32_t date);
// The text of a time played ("4:05").
[[nodiscard]] std::string TimeText(std::int32_t seconds);

}  // namespace game::scores
