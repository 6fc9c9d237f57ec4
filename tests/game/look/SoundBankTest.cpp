#include "game/look/SoundBank.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

using game::look::SoundBank;

std::uint32_t Little32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

const SoundBank& Bank() {
    static const SoundBank bank;
    return bank;
}

TEST(SoundBank, HasEveryClipTheScenesName) {
    for (const char* name : {"chomp1", "chomp2", "musicNormal", "musicFrightened", "death",
                             "ghostEaten", "click", "opening"}) {
        EXPECT_NE(Bank().Wav(name), nullptr) << name;
        EXPECT_GT(Bank().Seconds(name), 0.0) << name;
    }
    EXPECT_EQ(Bank().Wav("noSuchClip"), nullptr);
    EXPECT_EQ(Bank().Seconds("noSuchClip"), 0.0);
}

TEST(SoundBank, ClipsAreWellFormedMonoWavFiles) {
    for (const auto& name : Bank().names()) {
        const auto& wav = *Bank().Wav(name);
        const auto& samples = *Bank().Samples(name);
        ASSERT_GE(wav.size(), 44u) << name;
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
        EXPECT_EQ(Little32(wav, 4), wav.size() - 8) << name;
        EXPECT_EQ(wav[22], 1) << "mono";
        EXPECT_EQ(Little32(wav, 24), static_cast<std::uint32_t>(SoundBank::kSampleRate));
        EXPECT_EQ(wav[34], 16) << "16-bit";
        EXPECT_EQ(Little32(wav, 40), samples.size() * 2) << name;
        EXPECT_EQ(wav.size(), 44 + samples.size() * 2) << name;
    }
}

TEST(SoundBank, ClipsAreAudibleAndNeverClip) {
    for (const auto& name : Bank().names()) {
        const auto& s = *Bank().Samples(name);
        int loudest = 0;
        for (const std::int16_t v : s) {
            loudest = std::max(loudest, std::abs(static_cast<int>(v)));
        }
        EXPECT_GT(loudest, 3000) << name;
        EXPECT_LT(loudest, 32767) << name;
    }
}

TEST(SoundBank, LengthsSuitTheirUse) {
    EXPECT_NEAR(Bank().Seconds("musicNormal"), 4.0, 0.5);
    EXPECT_NEAR(Bank().Seconds("opening"), 4.0, 0.5);
    EXPECT_LT(Bank().Seconds("chomp1"), 0.25) << "a chomp must end before the next pellet";
    EXPECT_LT(Bank().Seconds("click"), 0.2);
}

TEST(SoundBank, LoopsJoinWithoutAClick) {
    // Across the loop point the wave moves no more than it does between any two samples inside.
    for (const char* name : {"musicNormal", "musicFrightened"}) {
        const auto& s = *Bank().Samples(name);
        int biggestStep = 0;
        for (std::size_t i = 1; i < s.size(); ++i) {
            biggestStep = std::max(biggestStep, std::abs(s[i] - s[i - 1]));
        }
        EXPECT_LE(std::abs(s.front() - s.back()), biggestStep) << name;
    }
}

}  // namespace
