#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Look.hpp"

namespace game::look {

// Every clip the scenes name, synthesised at start-up: short effects, two loops and a jingle.
// Each is kept as 16-bit mono samples and as a WAV file in memory for the mixer to load. All are
// equally loud while they sound, and every clip that is not a loop fades to silence at its end.
class SoundBank final : public engine::Clips {
  public:
    static constexpr int kSampleRate = 44100;  // samples a second
    static constexpr float kLoudness = 0.2f;   // RMS of every clip's sounding part, full scale 1
    // A 10 ms stretch is part of the sound when its RMS is at least this share of the loudest.
    static constexpr float kSoundingFloor = 0.03f;
    static constexpr float kFadeSeconds = 0.03f;  // the fade at the end of a clip played once

    // Every clip at once, each on a thread of its own.
    SoundBank();

    // The same bank made a step at a time, the music last: for a program with no thread to
    // spare, which makes a few steps each frame and draws its frames meanwhile.
    class Maker final : public engine::ClipMaking {
      public:
        Maker();
        Maker(const Maker&) = delete;
        Maker& operator=(const Maker&) = delete;
        ~Maker() override;
        bool Step() override;
        std::unique_ptr<const engine::Clips> Take() override;

      private:
        struct State;
        std::unique_ptr<State> state_;
    };

    // The clip as a RIFF WAV file, or null for a name the bank lacks.
    [[nodiscard]] const std::vector<std::uint8_t>* Wav(std::string_view name) const override;
    [[nodiscard]] const std::vector<std::int16_t>* Samples(std::string_view name) const;
    // Length in seconds; 0 for a name the bank lacks.
    [[nodiscard]] double Seconds(std::string_view name) const override;
    [[nodiscard]] const std::vector<std::string>& names() const noexcept override { return names_; }
    [[nodiscard]] int sampleRate() const noexcept override { return kSampleRate; }
    [[nodiscard]] bool Loops(std::string_view name) const override;
    // The RMS of the sounding part of `signal` (see kSoundingFloor).
    [[nodiscard]] static float Loudness(const std::vector<float>& signal);

    [[nodiscard]] static std::vector<std::uint8_t> EncodeWav(
        const std::vector<std::int16_t>& samples, int sampleRate);

  private:
    struct Clip {
        std::vector<std::int16_t> samples;
        std::vector<std::uint8_t> wav;
        bool loop{false};
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    class Making;
    struct Empty {};
    explicit SoundBank(Empty /*nothing made yet*/) {}
    // The work of one step of a Maker, in samples: well under a millisecond here.
    static constexpr long kStepSamples = 4096;
    // The head of a WAV file of `count` samples.
    [[nodiscard]] static std::vector<std::uint8_t> WavHeader(std::size_t count, int sampleRate);
    void Add(std::string name, Clip clip);

    std::unordered_map<std::string, Clip, Hash, std::equal_to<>> clips_;
    std::vector<std::string> names_;
};

}  // namespace game::look
