// The settings file as toml++ writes it against the file as earlier versions wrote it by hand:
// both read back the same, and the bytes agree wherever TOML leaves a writer no choice.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FileSettingsStore.hpp"
#include "engine/SettingsStore.hpp"

namespace {

using Values = std::map<std::string, std::int32_t, std::less<>>;

// The writer of earlier versions, kept here word for word as the measure of the new one.
namespace earlier {

// Returns the length in bytes of the UTF-8 character that s starts with, or 0 if there is no
// well-formed one of two to four bytes; plain ASCII gives 0 too. s must not be empty, since its
// first byte is read unchecked.
std::size_t Utf8Length(std::string_view s) {
    const auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // The range allowed for the second byte, which some lead bytes narrow below.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0, a second byte under A0 would encode a character that fits in two bytes. After
        // ED, one above 9F would encode a surrogate: ED A0 80 is U+D800.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After F0, a second byte under 90 would be an overlong form; after F4, one above 8F would
        // pass U+10FFFF, the last code point.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size is tested first, so byte(1) is not read past the end. The cut-off key ending in E2
    // 98 stops here: two bytes where three are needed.
    if (s.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

std::string Quote(std::string_view key) {
    std::string out = "\"";
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        // Plain char may be signed, which would make byte FF negative and defeat the range tests
        // below.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            const std::size_t length = Utf8Length(key.substr(i));
            if (length > 0) {
                out += key.substr(i, length);
                // The loop's own ++i supplies the last step: for the two bytes C3 A9, i moves by
                // one here and by one there.
                i += length - 1;
                continue;
            }
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u >= 0x7f) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string Serialise(const engine::SettingsStore& store) {
    std::string out = "# Orbivale settings: one \"key\" = whole number a line.\n";
    for (const auto& [key, value] : store.values()) {
        out += Quote(key);
        out += " = ";
        out += std::to_string(value);
        out += '\n';
    }
    return out;
}

}  // namespace earlier

// Uses EXPECT, because ASSERT needs a function that returns void. After a failed parse the caller
// still gets whatever the store holds.
Values ReadBack(const std::string& text) {
    engine::SettingsStore store;
    std::string error;
    EXPECT_TRUE(engine::FileSettingsStore::Parse(text, "settings.toml", store, error))
        << error << "\n"
        << text;
    return store.values();
}

TEST(SettingsFormat, TheFileWrittenThroughTomlReadsBackAsTheEarlierOneAndMatchesItsBytes) {
    struct Case {
        const char* what;
        Values values;
        bool sameBytes;  // false where the two writers may escape a character differently
    };
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const Case cases[] = {
        {"nothing stored", {}, true},
        {"the game's own keys",
         {{"SoundToken", 0},
          {"MusicToken", 1},
          {"highscore", 52930},
          {"highscoreP", 1200},
          {"playerOneLeveltoken", 7},
          {"completelevel", 3},
          {"LevelPref", 16},
          {"Difficulty", 14}},
         true},
        {"the ends of the range",
         {{"best", kMax}, {"debt", kMin}, {"zero", 0}, {"minus", -7}},
         true},
        {"keys TOML must quote",
         {{"say \"hi\"", 1},
          {"back\\slash", 2},
          {"a = 1", 3},
          {"# not a note", 4},
          {"[section]", 5},
          {" spaced out ", 6},
          {"dotted.key", 7},
          {"", 8},
          {"'single'", 9},
          {"\\u0041", 10},
          {"del\x7f", 11}},
         true},
        {"text beyond ASCII",
         {{"caf\xc3\xa9", 1}, {"\xe2\x98\x83", 2}, {"\xf0\x9f\x91\xbb", 3}},
         true},
        {"control characters",
         {{"two\nlines", 1}, {"tab\there", 2}, {"cr\rlf", 3}, {"\x01\x1f", 4}},
         false},
        {"bytes that are no UTF-8",
         {{"bad \xff\xfe byte", 1}, {"cut \xe2\x98", 2}, {"surrogate \xed\xa0\x80", 3}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SettingsStore store;
        for (const auto& [k, v] : c.values) {
            store.SetInt(k, v);
        }
        const std::string before = earlier::Serialise(store);
        const std::string now = engine::FileSettingsStore::Serialise(store);
        const Values readBefore = ReadBack(before);
        EXPECT_EQ(ReadBack(now), readBefore);
        // Catches two keys that fall together once escaped, which the comparison above would miss
        // if both writers did it.
        EXPECT_EQ(readBefore.size(), c.values.size());
        // The original values are compared only here, since keys with invalid UTF-8 do not come
        // back byte for byte.
        if (c.sameBytes) {
            EXPECT_EQ(now, before);
            EXPECT_EQ(readBefore, c.values);
        }
    }
}

}  // namespace
