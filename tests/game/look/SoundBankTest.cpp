#include "game/look/SoundBank.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace {

using game::look::SoundBank;

// Lowest byte first: 0x44, 0xAC, 0, 0 gives 0x44 + 0xAC00 = 44100. The top byte is made unsigned
// before its shift, since 128 or more moved up 24 bits would not fit an int. The caller must know
// that at + 3 is inside the vector.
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
        // Ends the test on a file shorter than its 44-byte header, because the lines below index
        // that header unchecked.
        ASSERT_GE(wav.size(), 44u) << name;
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
        // The RIFF size leaves out the 8 bytes up to its own end: with 1000 samples the file has
        // 2044 bytes, this field says 2036 and the data size at byte 40 says 2000.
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
            // As an int, -32768 has the magnitude 32768, so a sample at either end of the 16-bit
            // range breaks the upper limit below.
            loudest = std::max(loudest, std::abs(static_cast<int>(v)));
        }
        EXPECT_GT(loudest, 3000) << name;
        EXPECT_LT(loudest, 32767) << name;
    }
}

TEST(SoundBank, LengthsSuitTheirUse) {
    EXPECT_GE(Bank().Seconds("musicNormal"), 16.0) << "heard for minutes: a long loop";
    // The play music starts 4.25 s into a level; the opening has ended by then.
    EXPECT_LT(Bank().Seconds("opening"), 4.25);
    EXPECT_GT(Bank().Seconds("opening"), 3.5);
    // The death animation lasts 1.9 s, then the game stops the sound.
    EXPECT_LT(Bank().Seconds("death"), 1.9);
    EXPECT_LT(Bank().Seconds("chomp1"), 0.25) << "a chomp must end before the next pellet";
    EXPECT_LT(Bank().Seconds("click"), 0.2);
}

TEST(SoundBank, OnlyTheMusicLoops) {
    for (const auto& name : Bank().names()) {
        const bool music = name == "musicNormal" || name == "musicFrightened";
        EXPECT_EQ(Bank().Loops(name), music) << name;
    }
    EXPECT_FALSE(Bank().Loops("noSuchClip"));
}

std::vector<double> Signal(const std::string& name) {
    const auto& s = *Bank().Samples(name);
    std::vector<double> out(s.size());
    std::transform(s.begin(), s.end(), out.begin(), [](std::int16_t v) { return v / 32768.0; });
    return out;
}

// RMS over the stretches that sound: 10 ms windows no more than 30 dB below the loudest.
double SoundingRms(const std::vector<double>& s) {
    // An incomplete window at the end is dropped, so a clip must fill at least one, or there would
    // be no maximum to read.
    constexpr std::size_t kWindow = 441;
    std::vector<double> power;
    for (std::size_t at = 0; at + kWindow <= s.size(); at += kWindow) {
        double sum = 0.0;
        for (std::size_t i = at; i < at + kWindow; ++i) {
            sum += s[i] * s[i];
        }
        power.push_back(sum / kWindow);
    }
    const double loudest = *std::max_element(power.begin(), power.end());
    double sum = 0.0;
    int n = 0;
    for (const double p : power) {
        // A thousandth of the power is 30 dB down. The loudest window passes its own test, even in
        // silence, so n is at least 1 at the division.
        if (p >= loudest * 1e-3) {
            sum += p;
            ++n;
        }
    }
    return std::sqrt(sum / n);
}

TEST(SoundBank, EveryClipIsAsLoudAsTheOthersWithinThreeDecibels) {
    double quietest = 1.0, loudest = 0.0;
    for (const auto& name : Bank().names()) {
        const double rms = SoundingRms(Signal(name));
        quietest = std::min(quietest, rms);
        loudest = std::max(loudest, rms);
        // Clips that match each other could still be faint together; this floor rules that out.
        EXPECT_GT(rms, 0.05) << name;
    }
    // Amplitude ratios take a factor of 20: 0.14 against 0.10 is 2.9 dB and passes, 0.15 against
    // 0.10 is 3.5 dB and fails.
    EXPECT_LE(20.0 * std::log10(loudest / quietest), 3.0);
}

// In-place radix-2 transform; the size must be a power of two.
void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // Puts the input in bit-reversed order. j counts upwards from its top bit, clearing set bits
    // until it can set a clear one: for n = 8 it runs 4, 2, 6, 1, 5, 3, 7.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        // Each pair is met twice, once from either side; swapping both times would undo the
        // reordering.
        if (i < j) {
            std::swap(a[i], a[j]);
        }
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const auto w = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> v = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k, v *= w) {
                // Both inputs are read before either is written, as the results go back into the
                // same two places.
                const auto x = a[i + k], y = a[i + k + len / 2] * v;
                a[i + k] = x + y;
                a[i + k + len / 2] = x - y;
            }
        }
    }
}

// The power of a clip by frequency, summed over Hann-windowed frames of 2048 samples (a bin is
// 21.5 Hz); a clip shorter than a frame is padded with silence.
std::vector<double> Spectrum(const std::vector<double>& s) {
    constexpr std::size_t kFrame = 2048;
    // Half the bins are enough: for real samples the upper half mirrors the lower.
    std::vector<double> power(kFrame / 2, 0.0);
    // Frames overlap by half, so samples that the window fades out at one frame's edge count
    // nearly in full in the next.
    for (std::size_t at = 0; at < s.size(); at += kFrame / 2) {
        std::vector<std::complex<double>> f(kFrame);
        for (std::size_t i = 0; i < kFrame && at + i < s.size(); ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kFrame);
            f[i] = s[at + i] * hann;
        }
        Fft(f);
        for (std::size_t k = 0; k < kFrame / 2; ++k) {
            power[k] += std::norm(f[k]);
        }
    }
    return power;
}

TEST(SoundBank, ClipsCarryEnergyUpTo4To8Kilohertz) {
    // Clips with next to nothing above 2 kHz sound muffled and vanish on a phone's speaker.
    for (const auto& name : Bank().names()) {
        const auto power = Spectrum(Signal(name));
        // Bin k lies at k times 21.5 Hz, so the band from 2 kHz starts at bin 93 and the one from
        // 4 to 8 kHz spans bins 186 to 371.
        const double hz = SoundBank::kSampleRate / 2048.0;
        double total = 0.0, above2k = 0.0, from4to8k = 0.0;
        for (std::size_t k = 0; k < power.size(); ++k) {
            const double f = static_cast<double>(k) * hz;
            total += power[k];
            above2k += f >= 2000.0 ? power[k] : 0.0;
            from4to8k += f >= 4000.0 && f < 8000.0 ? power[k] : 0.0;
        }
        // Shares of the total, not absolute power, so a clip's length and volume have no say.
        EXPECT_GT(above2k / total, 0.04) << name;
        EXPECT_GT(from4to8k / total, 0.004) << name;
    }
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

TEST(SoundBank, ThePlayMusicVariesAcrossItsLoop) {
    // No quarter of the loop is a copy of another: the tune moves on rather than repeating.
    const auto s = Signal("musicNormal");
    const std::size_t quarter = s.size() / 4;
    for (std::size_t a = 0; a < 4; ++a) {
        for (std::size_t b = a + 1; b < 4; ++b) {
            double ab = 0.0, aa = 0.0, bb = 0.0;
            for (std::size_t i = 0; i < quarter; ++i) {
                // Correlation at equal positions, normalised below: 1 for an exact copy at any
                // volume, near 0 for unrelated sound.
                ab += s[a * quarter + i] * s[b * quarter + i];
                aa += s[a * quarter + i] * s[a * quarter + i];
                bb += s[b * quarter + i] * s[b * quarter + i];
            }
            EXPECT_LT(ab / std::sqrt(aa * bb), 0.8) << "quarters " << a << " and " << b;
        }
    }
}

TEST(SoundBank, NoClipPlayedOnceEndsInAClick) {
    for (const auto& name : Bank().names()) {
        if (Bank().Loops(name)) {
            continue;
        }
        const auto& s = *Bank().Samples(name);
        int peak = 0, tail = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(s[i])));
            // Written as a sum because size() - 220 would wrap round to a huge number for a
            // shorter clip.
            if (i + 220 >= s.size()) {  // the last 5 ms
                tail = std::max(tail, std::abs(static_cast<int>(s[i])));
            }
        }
        EXPECT_LE(std::abs(static_cast<int>(s.back())), 2) << name << " stops on a step";
        // A twentieth of the peak is 26 dB down: a clip peaking at 20000 must stay below 1000
        // here.
        EXPECT_LT(tail, peak / 20) << name << " is still sounding as it ends";
    }
}

}  // namespace

// A page has no thread to make the clips on: it makes them a step at a time between frames.
// The steps must add up to the very same bank, and be many small ones rather than a few big.
TEST(SoundBank, MadeInStepsItIsTheSameBankBitForBit) {
    SoundBank::Maker maker;
    EXPECT_EQ(maker.Take(), nullptr) << "nothing to take before the last step";
    int steps = 1;
    while (maker.Step()) {
        ++steps;
    }
    EXPECT_FALSE(maker.Step()) << "a finished maker stays finished";
    // The longest clip alone is 16 seconds of 44.1 kHz samples, each gone over several times.
    EXPECT_GT(steps, 1000);
    const auto made = maker.Take();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(maker.Take(), nullptr) << "taken once";
    EXPECT_EQ(made->names(), Bank().names());
    for (const auto& name : Bank().names()) {
        EXPECT_EQ(*made->Wav(name), *Bank().Wav(name)) << name;
        EXPECT_EQ(made->Loops(name), Bank().Loops(name)) << name;
        EXPECT_EQ(made->Seconds(name), Bank().Seconds(name)) << name;
    }
}
