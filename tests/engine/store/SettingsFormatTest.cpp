// The settings file as toml++ writes it against the files earlier versions wrote by hand
// (tests/fixtures/settings-earlier/): both read back the same, and the bytes agree wherever TOML
// leaves a writer no choice.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string>

#include "engine/store/FileSettingsStore.hpp"
#include "engine/store/SettingsStore.hpp"

namespace {

using Values = std::map<std::string, std::int32_t, std::less<>>;

// What the writer of earlier versions wrote for each case, kept as the files it made.
std::string Earlier(const std::string& file) {
    std::ifstream in(std::string(ORBIVALE_TEST_FIXTURES) + "/settings-earlier/" + file,
                     std::ios::binary);
    EXPECT_TRUE(in) << file;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
        const char* file;  // what the earlier writer made of the values
        Values values;
        bool sameBytes;  // false where the two writers may escape a character differently
    };
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const Case cases[] = {
        {"nothing-stored.toml", {}, true},
        {"the-games-own-keys.toml",
         {{"SoundToken", 0},
          {"MusicToken", 1},
          {"highscore", 52930},
          {"highscoreP", 1200},
          {"playerOneLeveltoken", 7},
          {"completelevel", 3},
          {"LevelPref", 16},
          {"Difficulty", 14}},
         true},
        {"the-ends-of-the-range.toml",
         {{"best", kMax}, {"debt", kMin}, {"zero", 0}, {"minus", -7}},
         true},
        {"keys-toml-must-quote.toml",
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
        {"text-beyond-ascii.toml",
         {{"caf\xc3\xa9", 1}, {"\xe2\x98\x83", 2}, {"\xf0\x9f\x91\xbb", 3}},
         true},
        {"control-characters.toml",
         {{"two\nlines", 1}, {"tab\there", 2}, {"cr\rlf", 3}, {"\x01\x1f", 4}},
         false},
        {"bytes-that-are-no-utf-8.toml",
         {{"bad \xff\xfe byte", 1}, {"cut \xe2\x98", 2}, {"surrogate \xed\xa0\x80", 3}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        engine::SettingsStore store;
        for (const auto& [k, v] : c.values) {
            store.SetInt(k, v);
        }
        const std::string before = Earlier(c.file);
        const std::string now = engine::FileSettingsStore::Serialise(store);
        const Values readBefore = ReadBack(before);
        EXPECT_EQ(ReadBack(now), readBefore);
        EXPECT_EQ(readBefore.size(), c.values.size());
        if (c.sameBytes) {
            EXPECT_EQ(now, before);
            EXPECT_EQ(readBefore, c.values);
        }
    }
}

}  // namespace
