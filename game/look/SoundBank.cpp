#include "game/look/SoundBank.hpp"

#include <algorithm>
#include <cmath>
#include <future>
#include <numbers>

#include "engine/Parallel.hpp"

namespace game::look {

using engine::RunAside;

namespace {

constexpr float kRate = static_cast<float>(SoundBank::kSampleRate);
constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

float Midi(float note) {
    return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

enum class Wave { Sine, Triangle, Soft, Pulse };

// One cycle of a waveform at phase 0 to 1.
float Shape(Wave w, float phase) {
    switch (w) {
        case Wave::Sine:
            return std::sin(kTau * phase);
        case Wave::Triangle:
            return 4.0f * std::abs(phase - std::floor(phase + 0.5f)) - 1.0f;
        case Wave::Soft:
            return std::tanh(2.5f * std::sin(kTau * phase)) * 0.8f;
        case Wave::Pulse:
            return phase - std::floor(phase) < 0.3f ? 0.7f : -0.3f;
    }
    return 0.0f;
}

// A buffer of a given length that notes are mixed into; a looping track wraps tails round.
class Track {
  public:
    Track(float seconds, bool loop)
        : samples_(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0f), loop_(loop) {}

    // A note: pitch from `from` to `to` Hz (exponential glide), attack and exponential decay.
    void Note(float at, float length, float from, float to, Wave wave, float volume,
              float decay = 0.25f, float attack = 0.004f) {
        const auto start = static_cast<long>(std::lround(at * kRate));
        const auto n = static_cast<long>(std::lround(length * kRate));
        const long release = std::min<long>(n, static_cast<long>(0.012f * kRate));
        float phase = 0.0f;
        const float glide = std::pow(to / from, 1.0f / static_cast<float>(std::max(n, 1L)));
        float f = from;
        for (long i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / kRate;
            f *= glide;
            phase += f / kRate;
            phase -= std::floor(phase);
            float env = std::min(1.0f, t / attack) * std::exp(-t / decay);
            if (i > n - release) {
                env *= static_cast<float>(n - i) / static_cast<float>(release);
            }
            Mix(start + i, Shape(wave, phase) * env * volume);
        }
    }

    // A short burst of noise (a tick of the hi-hat, the snap of a click).
    void Noise(float at, float length, float volume, std::uint32_t seed) {
        const auto start = static_cast<long>(std::lround(at * kRate));
        const auto n = static_cast<long>(std::lround(length * kRate));
        float last = 0.0f;
        for (long i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const float white = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
            const float bright = white - last;  // a first difference leaves only the hiss
            last = white;
            const float env = std::exp(-static_cast<float>(i) / (0.25f * static_cast<float>(n)));
            Mix(start + i, bright * env * volume);
        }
    }

    // A soft drum: a sine dropping in pitch.
    void Kick(float at, float volume) {
        Note(at, 0.18f, 130.0f, 45.0f, Wave::Sine, volume, 0.07f, 0.002f);
    }

    [[nodiscard]] std::vector<float>& samples() noexcept { return samples_; }

  private:
    void Mix(long i, float v) {
        const auto size = static_cast<long>(samples_.size());
        if (loop_) {
            i = ((i % size) + size) % size;
        }
        if (i >= 0 && i < size) {
            samples_[static_cast<std::size_t>(i)] += v;
        }
    }

    std::vector<float> samples_;
    bool loop_;
};

std::vector<float> Chomp(float from, float to) {
    Track t(0.12f, false);
    t.Note(0.0f, 0.12f, from, to, Wave::Triangle, 0.8f, 0.09f, 0.003f);
    t.Note(0.0f, 0.12f, from * 2.0f, to * 2.0f, Wave::Soft, 0.18f, 0.05f, 0.003f);
    return t.samples();
}

// The tune under play: bass, a bright arpeggio, a small melody and a light beat, 120 beats a
// minute for two bars, looping with no seam.
std::vector<float> MusicNormal() {
    constexpr float kBeat = 0.5f;
    Track t(8.0f * kBeat, true);
    struct Chord {
        float root;  // MIDI note of the bass
        float tones[4];
    };
    constexpr Chord kChords[4] = {{48, {72, 76, 79, 84}},
                                  {45, {69, 72, 76, 81}},
                                  {41, {65, 69, 72, 77}},
                                  {43, {67, 71, 74, 79}}};
    constexpr int kArp[8] = {0, 1, 2, 3, 2, 1, 2, 1};
    for (int c = 0; c < 4; ++c) {
        const float bar = static_cast<float>(c) * 2.0f * kBeat;
        const Chord& chord = kChords[c];
        constexpr float kBass[4] = {0, 12, 7, 12};
        for (int i = 0; i < 4; ++i) {
            const float f = Midi(chord.root + kBass[i]);
            t.Note(bar + static_cast<float>(i) * 0.25f, 0.24f, f, f, Wave::Triangle, 0.55f, 0.18f);
        }
        for (int i = 0; i < 8; ++i) {
            const float f = Midi(chord.tones[kArp[i]]);
            t.Note(bar + static_cast<float>(i) * 0.125f, 0.12f, f, f, Wave::Pulse, 0.09f, 0.07f);
        }
    }
    constexpr float kMelody[16] = {76, 79, 81, 79, 76, 72, 74, 76, 77, 81, 84, 81, 79, 77, 74, 71};
    for (int i = 0; i < 16; ++i) {
        const float f = Midi(kMelody[i]);
        t.Note(static_cast<float>(i) * 0.25f, 0.23f, f, f, Wave::Soft, 0.16f, 0.2f, 0.01f);
    }
    for (int b = 0; b < 8; ++b) {
        const float at = static_cast<float>(b) * kBeat;
        t.Kick(at, (b % 2 == 0) ? 0.55f : 0.35f);
        t.Noise(at + 0.25f, 0.04f, 0.08f, 17u + static_cast<std::uint32_t>(b));
    }
    return t.samples();
}

// A rising and falling wail. The carrier's phase comes back to its start at the loop point.
std::vector<float> MusicFrightened() {
    constexpr float kSeconds = 2.0f, kWobble = 3.0f;  // wails a second
    const auto n = static_cast<std::size_t>(kSeconds * kRate);
    const auto freq = [&](float t) { return 520.0f + 190.0f * std::sin(kTau * kWobble * t); };
    double cycles = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        cycles += freq(static_cast<float>(i) / kRate) / kRate;
    }
    const double k = std::round(cycles) / cycles;
    std::vector<float> out(n);
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        phase += freq(t) * k / kRate;
        const auto p = static_cast<float>(phase - std::floor(phase));
        const float tremolo = 0.8f + 0.2f * std::sin(kTau * kWobble * 2.0f * t);
        out[i] = (0.6f * Shape(Wave::Soft, p) + 0.4f * Shape(Wave::Sine, 2.0f * p)) * tremolo;
    }
    return out;
}

std::vector<float> Death() {
    Track t(1.75f, false);
    const auto n = static_cast<std::size_t>(1.2f * kRate);
    float phase = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const float s = static_cast<float>(i) / static_cast<float>(n);
        const float f = 900.0f * std::pow(110.0f / 900.0f, s) *
                        (1.0f + 0.05f * std::sin(kTau * 9.0f * s * 1.2f));
        phase += f / kRate;
        const float env = std::min(1.0f, s * 40.0f) * (1.0f - 0.4f * s);
        t.samples()[i] += Shape(Wave::Soft, phase) * env * 0.7f;
    }
    t.Note(1.3f, 0.12f, 196.0f, 150.0f, Wave::Soft, 0.7f, 0.08f);
    t.Note(1.5f, 0.2f, 150.0f, 98.0f, Wave::Soft, 0.7f, 0.12f);
    return t.samples();
}

std::vector<float> GhostEaten() {
    Track t(0.5f, false);
    t.Note(0.0f, 0.45f, 180.0f, 1900.0f, Wave::Soft, 0.7f, 0.5f);
    t.Note(0.0f, 0.45f, 360.0f, 3800.0f, Wave::Sine, 0.2f, 0.3f);
    return t.samples();
}

std::vector<float> Click() {
    Track t(0.06f, false);
    t.Note(0.0f, 0.06f, 1500.0f, 1100.0f, Wave::Sine, 0.8f, 0.015f, 0.001f);
    t.Noise(0.0f, 0.01f, 0.3f, 99u);
    return t.samples();
}

// The jingle before a level: a bright rising phrase, an answer and a final chord.
std::vector<float> Opening() {
    constexpr float kBeat = 0.4f;
    Track t(4.1f, false);
    struct Step {
        float note;
        float beats;
    };
    constexpr Step kTune[] = {{67, 0.5f}, {72, 0.5f}, {76, 0.5f}, {79, 0.5f}, {76, 0.5f},
                              {79, 0.5f}, {84, 1.0f}, {81, 0.5f}, {77, 0.5f}, {74, 0.5f},
                              {71, 0.5f}, {72, 0.5f}, {76, 0.5f}, {79, 0.5f}};
    float at = 0.0f;
    for (const Step& s : kTune) {
        const float f = Midi(s.note);
        const float len = s.beats * kBeat;
        t.Note(at, len * 0.95f, f, f, Wave::Soft, 0.35f, 0.35f, 0.006f);
        t.Note(at, len * 0.95f, f * 2.0f, f * 2.0f, Wave::Sine, 0.08f, 0.2f, 0.006f);
        at += len;
    }
    constexpr Step kBass[] = {{48, 2.0f}, {48, 1.0f}, {45, 1.0f},
                              {41, 1.0f}, {43, 1.0f}, {48, 1.5f}};
    float bass = 0.0f;
    for (const Step& s : kBass) {
        const float f = Midi(s.note);
        t.Note(bass, s.beats * kBeat * 0.9f, f, f, Wave::Triangle, 0.5f, 0.5f);
        bass += s.beats * kBeat;
    }
    for (const float note : {72.0f, 76.0f, 79.0f, 84.0f}) {
        const float f = Midi(note);
        t.Note(at, 1.4f, f, f, Wave::Soft, 0.22f, 0.6f, 0.01f);
    }
    t.Note(at, 1.2f, Midi(36), Midi(36), Wave::Triangle, 0.6f, 0.5f);
    for (int b = 0; b < 9; ++b) {
        t.Noise(static_cast<float>(b) * kBeat + 0.2f, 0.04f, 0.06f,
                31u + static_cast<std::uint32_t>(b));
    }
    return t.samples();
}

}  // namespace

SoundBank::SoundBank() {
    struct Recipe {
        const char* name;
        std::vector<float> (*make)();
        float peak;
    };
    static constexpr Recipe kRecipes[] = {
        {"chomp1", [] { return Chomp(520.0f, 240.0f); }, 0.55f},
        {"chomp2", [] { return Chomp(240.0f, 520.0f); }, 0.55f},
        {"musicNormal", MusicNormal, 0.45f},
        {"musicFrightened", MusicFrightened, 0.4f},
        {"death", Death, 0.7f},
        {"ghostEaten", GhostEaten, 0.65f},
        {"click", Click, 0.6f},
        {"opening", Opening, 0.6f},
    };
    // Each clip on a thread of its own, so the wait is the longest clip rather than them all.
    std::vector<std::future<std::vector<float>>> signals;
    for (const Recipe& r : kRecipes) {
        signals.push_back(RunAside(r.make));
    }
    for (std::size_t i = 0; i < signals.size(); ++i) {
        Add(kRecipes[i].name, signals[i].get(), kRecipes[i].peak);
    }
}

void SoundBank::Add(std::string name, const std::vector<float>& signal, float peak) {
    float loudest = 0.0f;
    for (const float v : signal) {
        loudest = std::max(loudest, std::abs(v));
    }
    const float gain = loudest > 0.0f ? peak / loudest : 0.0f;
    Clip clip;
    clip.samples.reserve(signal.size());
    for (const float v : signal) {
        clip.samples.push_back(
            static_cast<std::int16_t>(std::lround(std::clamp(v * gain, -1.0f, 1.0f) * 32767.0f)));
    }
    clip.wav = EncodeWav(clip.samples, kSampleRate);
    names_.push_back(name);
    clips_.emplace(std::move(name), std::move(clip));
}

const std::vector<std::uint8_t>* SoundBank::Wav(std::string_view name) const {
    const auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second.wav;
}

const std::vector<std::int16_t>* SoundBank::Samples(std::string_view name) const {
    const auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second.samples;
}

double SoundBank::Seconds(std::string_view name) const {
    const auto* s = Samples(name);
    return s == nullptr ? 0.0 : static_cast<double>(s->size()) / kSampleRate;
}

std::vector<std::uint8_t> SoundBank::EncodeWav(const std::vector<std::int16_t>& samples,
                                               int sampleRate) {
    std::vector<std::uint8_t> out;
    out.reserve(44 + samples.size() * 2);
    const auto put32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    };
    const auto put16 = [&out](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto tag = [&out](const char* t) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<std::uint8_t>(t[i]));
        }
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    tag("RIFF");
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(static_cast<std::uint32_t>(sampleRate));
    put32(static_cast<std::uint32_t>(sampleRate) * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(dataBytes);
    for (const std::int16_t s : samples) {
        put16(static_cast<std::uint16_t>(s));
    }
    return out;
}

}  // namespace game::look
