/*
 * Keeps the best endless games, the best game of each puzzle level and their replays as integers
 * in the settings store. Enter is the writing path: it stores the replay as the last game, looks
 * for a place in the table the game belongs to, writes the entry and its replay, then saves.
 * Endless and Puzzle read the entries back, and an entry's slot is what ReplayIn needs to rebuild
 * its replay. Entries and replays lie under separate keys, tied together by that slot number
 * alone.
 */
#include "game/scores/Scores.hpp"

#include <algorithm>

#include "engine/store/SettingsStore.hpp"

namespace game::scores {
namespace {

// Endless entries keep their replays in slots 2 to 12: one more than the table holds, so a new
// entry's replay always has a free slot, even in the save that drops the tenth.
constexpr std::int32_t kFirstEndlessSlot = 2;
constexpr std::int32_t kEndlessSlots = static_cast<std::int32_t>(kTopTen) + 1;
// Puzzle level K keeps its replay in slot 20 + K, so 21 to 29, clear of the endless slots and of
// kLastSlot.
constexpr std::int32_t kFirstPuzzleSlot = 20;

// Places count from 1, so the best score lies under "Scores.Endless.1.score". These strings are
// the saved format: changing one loses sight of what was stored under it.
std::string EndlessKey(std::size_t place, const char* field) {
    return "Scores.Endless." + std::to_string(place) + "." + field;
}
std::string PuzzleKey(std::int32_t level, const char* field) {
    return "Scores.Puzzle" + std::to_string(level) + "." + field;
}
std::string SlotKey(std::int32_t slot, const std::string& field) {
    return "Replays." + std::to_string(slot) + "." + field;
}

// The caller's `key` turns a field name into a full key, which lets both tables share this. The
// field names must match those in WriteEntry.
template <class KeyOf>
Entry ReadEntry(const engine::SettingsStore& store, KeyOf key) {
    Entry e;
    e.score = store.GetInt(key("score"));
    e.level = store.GetInt(key("level"));
    e.date = store.GetInt(key("date"));
    e.seconds = store.GetInt(key("seconds"));
    e.slot = store.GetInt(key("replay"));
    return e;
}

template <class KeyOf>
void WriteEntry(engine::SettingsStore& store, const Entry& e, KeyOf key) {
    store.SetInt(key("score"), e.score);
    store.SetInt(key("level"), e.level);
    store.SetInt(key("date"), e.date);
    store.SetInt(key("seconds"), e.seconds);
    store.SetInt(key("replay"), e.slot);
}

}  // namespace

std::vector<Entry> Table::Endless() const {
    // The stored count is not taken on trust: 50 reads as 10 and -3 as an empty table.
    const std::int32_t count =
        std::clamp(store_->GetInt("Scores.Endless.count"), 0, static_cast<std::int32_t>(kTopTen));
    std::vector<Entry> entries;
    for (std::size_t place = 1; place <= static_cast<std::size_t>(count); ++place) {
        entries.push_back(
            ReadEntry(*store_, [place](const char* f) { return EndlessKey(place, f); }));
    }
    return entries;
}

std::optional<Entry> Table::Puzzle(std::int32_t level) const {
    // The presence of the score key is what says a level has a best game.
    if (level < 1 || level > kPuzzleLevels || !store_->HasKey(PuzzleKey(level, "score"))) {
        return std::nullopt;
    }
    return ReadEntry(*store_, [level](const char* f) { return PuzzleKey(level, f); });
}

// Takes the lowest slot no entry names: with 2, 3 and 5 in use it gives 4. Enter passes at most
// ten entries for eleven slots, so it does not meet the 0 there.
std::int32_t Table::FreeEndlessSlot(const std::vector<Entry>& kept) const {
    for (std::int32_t slot = kFirstEndlessSlot; slot < kFirstEndlessSlot + kEndlessSlots; ++slot) {
        if (std::none_of(kept.begin(), kept.end(),
                         [slot](const Entry& e) { return e.slot == slot; })) {
            return slot;
        }
    }
    return 0;
}

void Table::WriteReplay(std::int32_t slot, const replay::Replay& r) {
    const std::vector<std::uint8_t> bytes = replay::Encode(r);
    if (bytes.size() > kMostKeptBytes) {
        // Length 0 is what ReplayIn reads as no replay, so an older one in this slot is no longer
        // found.
        store_->SetInt(SlotKey(slot, "bytes"), 0);
        return;  // the words it held stay: they are read only with a length
    }
    store_->SetInt(SlotKey(slot, "bytes"), static_cast<std::int32_t>(bytes.size()));
    // Goes on to the full 512 words, past the end of the bytes, writing zeros over whatever a
    // longer replay left.
    for (std::size_t at = 0; at < kMostKeptBytes; at += 4) {
        std::uint32_t word = 0;
        for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i) {
            // The lowest byte comes first: 01 02 03 04 becomes 0x04030201. ReplayIn undoes exactly
            // this, so the two must change together.
            word |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
        }
        store_->SetInt(SlotKey(slot, std::to_string(at / 4)), static_cast<std::int32_t>(word));
    }
}

std::optional<replay::Replay> Table::ReplayIn(std::int32_t slot, std::string& error) const {
    const std::int32_t size = store_->GetInt(SlotKey(slot, "bytes"));
    if (size <= 0 || static_cast<std::size_t>(size) > kMostKeptBytes) {
        error = "no replay is kept for this game";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const auto word =
            static_cast<std::uint32_t>(store_->GetInt(SlotKey(slot, std::to_string(at / 4))));
        // Byte 5, for example, is in word 1, shifted down by 8.
        bytes[at] = static_cast<std::uint8_t>(word >> (8 * (at % 4)));
    }
    auto r = replay::Decode(bytes, error);
    if (!r) {
        error = "the kept replay cannot be played: " + error;
    }
    return r;
}

std::int32_t Table::Enter(const replay::Replay& r, std::int32_t date, bool ranked) {
    Entry entry;
    entry.score = r.result.score;
    entry.level = r.result.level;
    entry.date = date;
    entry.seconds = static_cast<std::int32_t>(r.result.seconds);
    std::int32_t place = 0;
    // Done before any ranking, so a game that was left or scored too little is still there to
    // watch as the last one.
    WriteReplay(kLastSlot, r);
    if (!ranked) {
        store_->Save();
        return 0;
    }
    // A score of 0 enters no table.
    if (entry.score > 0 && r.endless) {
        std::vector<Entry> kept = Endless();
        // An equal score goes below the one already there: the earlier game keeps its place.
        const auto at =
            std::upper_bound(kept.begin(), kept.end(), entry.score,
                             [](std::int32_t score, const Entry& e) { return score > e.score; });
        if (at - kept.begin() < static_cast<std::ptrdiff_t>(kTopTen)) {
            // Worked out before the insert, which invalidates `at`. A 500 entering 900, 500, 500,
            // 100 lands at index 3, so place 4.
            place = static_cast<std::int32_t>(at - kept.begin()) + 1;
            kept.insert(at, entry);
            kept.resize(std::min(kept.size(), kTopTen));
            const std::size_t index = static_cast<std::size_t>(place) - 1;
            // Chosen after the eleventh entry is dropped, so that one's slot counts as free. The
            // new entry still has slot 0 here and blocks none.
            kept[index].slot = FreeEndlessSlot(kept);
            WriteReplay(kept[index].slot, r);
            // Every place is written again, since those below the new entry have moved down by
            // one. Each keeps its slot number, so its replay stays put.
            for (std::size_t i = 0; i < kept.size(); ++i) {
                WriteEntry(*store_, kept[i], [i](const char* f) { return EndlessKey(i + 1, f); });
            }
            store_->SetInt("Scores.Endless.count", static_cast<std::int32_t>(kept.size()));
        }
    } else if (entry.score > 0 && entry.level >= 1 && entry.level <= kPuzzleLevels) {
        const std::optional<Entry> best = Puzzle(entry.level);
        // An equal score does not replace the best game, the same rule as in the endless table.
        if (!best || entry.score > best->score) {
            place = 1;
            entry.slot = kFirstPuzzleSlot + entry.level;
            WriteReplay(entry.slot, r);
            WriteEntry(*store_, entry,
                       [level = entry.level](const char* f) { return PuzzleKey(level, f); });
        }
    }
    // One save for the entry, the others it moved and both replays: one journal line.
    store_->Save();
    return place;
}

// Takes the digits apart: 20270103 gives 2027, then 202701 % 100 = 1, then 3, with the last two
// padded to two digits.
std::string DateText(std::int32_t date) {
    if (date <= 0) {
        return "-";
    }
    const std::int32_t y = date / 10000;
    const std::int32_t m = date / 100 % 100;
    const std::int32_t d = date % 100;
    std::string text = std::to_string(y) + "-";
    text += (m < 10 ? "0" : "") + std::to_string(m) + "-";
    text += (d < 10 ? "0" : "") + std::to_string(d);
    return text;
}

// Minutes are not split into hours: 3725 gives "62:05". A negative time shows as "0:00".
std::string TimeText(std::int32_t seconds) {
    seconds = std::max(0, seconds);
    const std::int32_t s = seconds % 60;
    return std::to_string(seconds / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

}  // namespace game::scores
