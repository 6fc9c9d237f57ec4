#pragma once

// The two texts the settings store writes: the settings file, TOML read and written through
// toml++, and the journal's lines, which only the store reads. Kept apart from the store's file
// handling so each can be read, tested and fuzzed on its own.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::settings_text {

using Values = std::map<std::string, std::int32_t, std::less<>>;

// What a settings file held.
enum class Parsed {
    Whole,    // every value read
    SomeBad,  // TOML, but some values are no 32-bit whole number; the rest read
    Broken,   // not TOML at all, nothing read
};

// Reads every good value of `text` into `into`; `error` names the first bad line as FILE:LINE.
// `lines`, if given, takes the line of each key read.
using Lines = std::map<std::string, std::size_t, std::less<>>;
Parsed ParseFile(std::string_view text, const std::string& file, Values& into, std::string& error,
                 Lines* lines = nullptr);
// The settings file for `values`: a comment line, then one `"key" = value` line a key. Files
// written before toml++ wrote them read back the same, and mostly byte for byte.
[[nodiscard]] std::string WriteFile(const Values& values);

// The main file names the last journal change it holds, so replay skips lines it already has.
inline constexpr std::string_view kThroughMark = "# journal: through change ";
// The change number after kThroughMark, 0 when there is none.
[[nodiscard]] std::uint64_t ThroughChange(std::string_view text);

// A key as a TOML basic string, so any text a caller used survives the round trip. A byte that
// is not part of UTF-8 text cannot stand in a file as it is (the whole file would then fail to
// load); it is written as the character of the same number instead.
[[nodiscard]] std::string Quote(std::string_view key);

// One journal line: `<change> {"key" = value, ...} <crc32 of what comes before it>`.
struct Record {
    std::uint64_t change{0};
    std::vector<std::pair<std::string, std::int32_t>> values;
};
// The line for change `change` of `body` (`"key" = value, ...`, keys quoted), with its line break.
[[nodiscard]] std::string RecordLine(std::uint64_t change, std::string_view body);
// False when the line is damaged: cut short, its checksum wrong, or not as RecordLine writes.
bool ParseRecord(std::string_view line, Record& out);

}  // namespace engine::settings_text
