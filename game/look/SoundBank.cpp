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

// Saw, Square and Pulse carry their harmonics up to the top of hearing, so the clips stay clear
// on a phone's small speaker; Sine, Triangle and Soft are the rounder voices under them.
enum class Wave { Sine, Triangle, Soft, Pulse, Saw, Square };

// The smoothing that takes the step out of a sharp wave's jump, so its harmonics do not fold
// back below the note as a rough hiss. `t` is the phase, `dt` the phase step of a sample.
float Blep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// One cycle of a waveform at phase 0 to 1; `dt` is the phase step of one sample.
float Shape(Wave w, float phase, float dt) {
    phase -= std::floor(phase);
    switch (w) {
        case Wave::Sine:
            return std::sin(kTau * phase);
        case Wave::Triangle:
            return 4.0f * std::abs(phase - std::floor(phase + 0.5f)) - 1.0f;
        case Wave::Soft:
            return std::tanh(2.5f * std::sin(kTau * phase)) * 0.8f;
        case Wave::Saw:
            return 2.0f * phase - 1.0f - Blep(phase, dt);
        case Wave::Square:
        case Wave::Pulse: {
            const float width = w == Wave::Square ? 0.5f : 0.25f;
            const float up = phase < width ? 1.0f : -1.0f;
            const float down = phase + (1.0f - width);
            return up + Blep(phase, dt) - Blep(down - std::floor(down), dt) - (2.0f * width - 1.0f);
        }
    }
    return 0.0f;
}

// A buffer of a given length that notes are mixed into; a looping track wraps tails round.
class Track {
  public:
    Track(float seconds, bool loop)
        : samples_(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0f), loop_(loop) {}

    // A note: pitch from `from` to `to` Hz (exponential glide), attack and exponential decay,
    // and a vibrato of `vibrato` semitones at 5.5 Hz.
    void Note(float at, float length, float from, float to, Wave wave, float volume,
              float decay = 0.25f, float attack = 0.004f, float vibrato = 0.0f) {
        const auto start = static_cast<long>(std::lround(at * kRate));
        const auto n = static_cast<long>(std::lround(length * kRate));
        const long release = std::min<long>(n, static_cast<long>(0.015f * kRate));
        float phase = 0.0f;
        const float glide = std::pow(to / from, 1.0f / static_cast<float>(std::max(n, 1L)));
        float f = from;
        for (long i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / kRate;
            f *= glide;
            const float bend =
                vibrato > 0.0f ? std::pow(2.0f, vibrato / 12.0f * std::sin(kTau * 5.5f * t)) : 1.0f;
            const float dt = f * bend / kRate;
            phase += dt;
            phase -= std::floor(phase);
            float env = std::min(1.0f, t / attack) * std::exp(-t / decay);
            if (i > n - release) {
                env *= static_cast<float>(n - i) / static_cast<float>(release);
            }
            Mix(start + i, Shape(wave, phase, dt) * env * volume);
        }
    }

    // A short burst of noise (a tick of the hi-hat, the snap of a click). `bright` 1 keeps only
    // the hiss (a first difference); 0 leaves the whole band, for the body of a snare.
    void Noise(float at, float length, float volume, std::uint32_t seed, float bright = 1.0f) {
        const auto start = static_cast<long>(std::lround(at * kRate));
        const auto n = static_cast<long>(std::lround(length * kRate));
        const long release = std::min<long>(n, static_cast<long>(0.004f * kRate));
        float last = 0.0f;
        for (long i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const float white = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
            const float hiss = white - bright * last;
            last = white;
            float env = std::exp(-static_cast<float>(i) / (0.25f * static_cast<float>(n)));
            if (i > n - release) {
                env *= static_cast<float>(n - i) / static_cast<float>(release);
            }
            Mix(start + i, hiss * env * volume);
        }
    }

    // A drum: a sine dropping in pitch with a click of noise on top.
    void Kick(float at, float volume) {
        Note(at, 0.2f, 150.0f, 45.0f, Wave::Sine, volume, 0.08f, 0.002f);
        Noise(at, 0.012f, 0.25f * volume, 5u, 0.5f);
    }
    void Snare(float at, float volume, std::uint32_t seed) {
        Noise(at, 0.16f, volume, seed, 0.3f);
        Note(at, 0.09f, 240.0f, 170.0f, Wave::Triangle, 0.6f * volume, 0.05f, 0.001f);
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
    t.Note(0.0f, 0.11f, from, to, Wave::Square, 0.5f, 0.08f, 0.003f);
    t.Note(0.0f, 0.11f, from * 2.0f, to * 2.0f, Wave::Saw, 0.2f, 0.05f, 0.003f);
    t.Noise(0.0f, 0.015f, 0.12f, 3u);
    return t.samples();
}

// The tune under play: eight bars at 120 beats a minute, two four-bar phrases over different
// chords, a melody that answers itself, an arpeggio that doubles its pace in the second half, a
// beat with a fill into the loop point. The track wraps every tail round, so it loops unseen.
constexpr float kBeat = 0.5f;
constexpr int kBars = 8;
struct Chord {
    float root;  // MIDI note of the bass
    float tones[4];
};
constexpr Chord kChords[kBars] = {
    {48, {72, 76, 79, 84}}, {45, {69, 72, 76, 81}}, {41, {65, 69, 72, 77}}, {43, {67, 71, 74, 79}},
    {48, {72, 76, 79, 84}}, {45, {69, 72, 76, 81}}, {50, {69, 74, 77, 81}}, {43, {67, 71, 74, 77}}};
constexpr float kMelody[kBars][4] = {{76, 79, 84, 79}, {81, 76, 72, 76}, {77, 81, 84, 81},
                                     {79, 83, 86, 83}, {88, 86, 84, 79}, {81, 84, 88, 84},
                                     {86, 81, 77, 81}, {79, 77, 74, 71}};
constexpr int kArp[8] = {0, 1, 2, 3, 2, 1, 2, 1};

// Eighth notes of the root, every other one an octave up.
void Bass(Track& t, float bar, const Chord& chord) {
    for (int i = 0; i < 8; ++i) {
        const float f = Midi(chord.root + ((i & 1) != 0 ? 12.0f : 0.0f));
        t.Note(bar + static_cast<float>(i) * 0.25f, 0.23f, f, f, Wave::Saw, 0.32f, 0.16f);
    }
}

void Arpeggio(Track& t, float bar, const Chord& chord, bool quick) {
    const int steps = quick ? 16 : 8;
    for (int i = 0; i < steps; ++i) {
        const float f = Midi(chord.tones[kArp[i % 8]]);
        const float step = 2.0f / static_cast<float>(steps);
        t.Note(bar + static_cast<float>(i) * step, step * 0.9f, f, f, Wave::Pulse, 0.07f, 0.06f);
    }
}

void Melody(Track& t, float bar, int c) {
    for (int i = 0; i < 4; ++i) {
        const float f = Midi(kMelody[c][i]);
        // The last beat of every other bar is split in two, a small skip in the line.
        if (i == 3 && c % 2 == 1) {
            t.Note(bar + 1.5f, 0.23f, f, f, Wave::Square, 0.14f, 0.18f, 0.008f, 0.15f);
            const float g = Midi(kMelody[c][i] + 2.0f);
            t.Note(bar + 1.75f, 0.23f, g, g, Wave::Square, 0.14f, 0.18f, 0.008f, 0.15f);
            continue;
        }
        t.Note(bar + static_cast<float>(i) * kBeat, 0.47f, f, f, Wave::Square, 0.14f, 0.3f, 0.008f,
               0.15f);
        t.Note(bar + static_cast<float>(i) * kBeat, 0.47f, f * 2.0f, f * 2.0f, Wave::Sine, 0.05f,
               0.2f, 0.008f);
    }
}

void Drums(Track& t, float bar, int c, bool quick) {
    for (int b = 0; b < 4; ++b) {
        const float at = bar + static_cast<float>(b) * kBeat;
        const auto seed = static_cast<std::uint32_t>(c * 8 + b);
        if (b % 2 == 0) {
            t.Kick(at, 0.6f);
        } else {
            t.Snare(at, 0.22f, 101u + seed);
        }
        t.Noise(at + 0.25f, 0.05f, 0.09f, 17u + seed);
        t.Noise(at, 0.03f, 0.05f, 57u + seed);
    }
    if (c % 2 == 1) {
        t.Kick(bar + 2.5f * kBeat, 0.45f);
    }
    if (quick) {
        t.Kick(bar + 1.5f * kBeat, 0.4f);
        for (int i = 0; i < 4; ++i) {
            t.Noise(bar + (static_cast<float>(i) + 0.75f) * kBeat, 0.03f, 0.06f,
                    301u + static_cast<std::uint32_t>(c * 4 + i));
        }
    }
    if (c == kBars - 1) {
        for (const float at : {3.25f, 3.5f, 3.75f}) {
            t.Snare(bar + at * kBeat, 0.16f, 211u + static_cast<std::uint32_t>(at * 4.0f));
        }
    }
}

std::vector<float> MusicNormal() {
    Track t(static_cast<float>(kBars) * 4.0f * kBeat, true);
    // Every part of a bar is mixed before the next bar's, in this order.
    for (int c = 0; c < kBars; ++c) {
        const float bar = static_cast<float>(c) * 4.0f * kBeat;
        const bool quick = c >= 4;
        Bass(t, bar, kChords[c]);
        Arpeggio(t, bar, kChords[c], quick);
        Melody(t, bar, c);
        Drums(t, bar, c, quick);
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
        const float dt = freq(t) * static_cast<float>(k) / kRate;
        phase += dt;
        const auto p = static_cast<float>(phase - std::floor(phase));
        const float tremolo = 0.8f + 0.2f * std::sin(kTau * kWobble * 2.0f * t);
        out[i] = (0.45f * Shape(Wave::Soft, p, dt) + 0.35f * Shape(Wave::Saw, p, dt) +
                  0.2f * Shape(Wave::Sine, 2.0f * p, 2.0f * dt)) *
                 tremolo;
    }
    return out;
}

// A long fall with a wobble, then two low blips; it has faded out well before the 1.9 seconds
// the game gives it.
std::vector<float> Death() {
    Track t(1.75f, false);
    const auto n = static_cast<std::size_t>(1.2f * kRate);
    float phase = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const float s = static_cast<float>(i) / static_cast<float>(n);
        const float f = 900.0f * std::pow(110.0f / 900.0f, s) *
                        (1.0f + 0.05f * std::sin(kTau * 9.0f * s * 1.2f));
        const float dt = f / kRate;
        phase += dt;
        phase -= std::floor(phase);
        const float env =
            std::min(1.0f, s * 40.0f) * (1.0f - 0.4f * s) * std::min(1.0f, (1.0f - s) * 30.0f);
        t.samples()[i] +=
            (0.6f * Shape(Wave::Square, phase, dt) + 0.4f * Shape(Wave::Saw, 2.0f * phase, dt)) *
            env * 0.5f;
    }
    t.Note(1.3f, 0.12f, 196.0f, 150.0f, Wave::Square, 0.5f, 0.08f);
    t.Note(1.5f, 0.22f, 150.0f, 98.0f, Wave::Square, 0.5f, 0.1f);
    return t.samples();
}

std::vector<float> GhostEaten() {
    Track t(0.5f, false);
    t.Note(0.0f, 0.45f, 180.0f, 1900.0f, Wave::Saw, 0.45f, 0.5f);
    t.Note(0.0f, 0.45f, 360.0f, 3800.0f, Wave::Square, 0.15f, 0.3f);
    return t.samples();
}

std::vector<float> Click() {
    Track t(0.06f, false);
    t.Note(0.0f, 0.055f, 1500.0f, 1100.0f, Wave::Square, 0.4f, 0.015f, 0.001f);
    t.Noise(0.0f, 0.012f, 0.35f, 99u);
    return t.samples();
}

// The jingle before a level: a bright rising phrase, an answer and a final chord. It has died
// away before the play music starts 4.25 seconds into the level.
std::vector<float> Opening() {
    constexpr float kBeat = 0.4f;
    Track t(4.15f, false);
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
        t.Note(at, len * 0.95f, f, f, Wave::Square, 0.25f, 0.35f, 0.006f);
        t.Note(at, len * 0.95f, f * 2.0f, f * 2.0f, Wave::Saw, 0.06f, 0.2f, 0.006f);
        at += len;
    }
    constexpr Step kBass[] = {{48, 2.0f}, {48, 1.0f}, {45, 1.0f},
                              {41, 1.0f}, {43, 1.0f}, {48, 1.5f}};
    float bass = 0.0f;
    for (const Step& s : kBass) {
        const float f = Midi(s.note);
        t.Note(bass, s.beats * kBeat * 0.9f, f, f, Wave::Saw, 0.3f, 0.5f);
        bass += s.beats * kBeat;
    }
    for (const float note : {72.0f, 76.0f, 79.0f, 84.0f}) {
        const float f = Midi(note);
        t.Note(at, 1.1f, f, f, Wave::Square, 0.12f, 0.35f, 0.01f, 0.2f);
    }
    t.Note(at, 1.1f, Midi(36), Midi(36), Wave::Saw, 0.35f, 0.35f);
    for (int b = 0; b < 8; ++b) {
        t.Noise(static_cast<float>(b) * kBeat + 0.2f, 0.04f, 0.08f,
                31u + static_cast<std::uint32_t>(b));
    }
    return t.samples();
}

// 10 ms steps of a clip: the RMS of each.
std::vector<float> WindowRms(const std::vector<float>& s) {
    constexpr std::size_t kWindow = SoundBank::kSampleRate / 100;
    std::vector<float> out;
    for (std::size_t at = 0; at < s.size(); at += kWindow) {
        const std::size_t end = std::min(s.size(), at + kWindow);
        double sum = 0.0;
        for (std::size_t i = at; i < end; ++i) {
            sum += static_cast<double>(s[i]) * s[i];
        }
        out.push_back(static_cast<float>(std::sqrt(sum / static_cast<double>(end - at))));
    }
    return out;
}

}  // namespace

float SoundBank::Loudness(const std::vector<float>& signal) {
    const std::vector<float> windows = WindowRms(signal);
    const float loudest =
        windows.empty() ? 0.0f : *std::max_element(windows.begin(), windows.end());
    double sum = 0.0;
    std::size_t count = 0;
    for (const float w : windows) {
        if (w > 0.0f && w >= loudest * kSoundingFloor) {
            sum += static_cast<double>(w) * w;
            ++count;
        }
    }
    return count == 0 ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
}

SoundBank::SoundBank() {
    struct Recipe {
        const char* name;
        std::vector<float> (*make)();
        bool loop;
    };
    static constexpr Recipe kRecipes[] = {
        {"chomp1", [] { return Chomp(520.0f, 240.0f); }, false},
        {"chomp2", [] { return Chomp(240.0f, 520.0f); }, false},
        {"musicNormal", MusicNormal, true},
        {"musicFrightened", MusicFrightened, true},
        {"death", Death, false},
        {"ghostEaten", GhostEaten, false},
        {"click", Click, false},
        {"opening", Opening, false},
    };
    // Each clip on a thread of its own, so the wait is the longest clip rather than them all.
    std::vector<std::future<std::vector<float>>> signals;
    for (const Recipe& r : kRecipes) {
        signals.push_back(RunAside(r.make));
    }
    for (std::size_t i = 0; i < signals.size(); ++i) {
        Add(kRecipes[i].name, signals[i].get(), kRecipes[i].loop);
    }
}

// Every clip is brought to one loudness, so no effect drowns the music or vanishes under it;
// the few peaks that would then pass full scale are rounded off rather than cut. A clip played
// once fades out over its last moments, so it never ends on a step.
void SoundBank::Add(std::string name, std::vector<float> signal, bool loop) {
    const auto level = [](std::vector<float>& s, float gain) {
        for (float& v : s) {
            const float x = v * gain;
            const float a = std::abs(x);
            v = a <= kKnee
                    ? x
                    : std::copysign(
                          kKnee + (1.0f - kKnee) * std::tanh((a - kKnee) / (1.0f - kKnee)), x);
        }
    };
    for (int pass = 0; pass < 3; ++pass) {
        const float now = Loudness(signal);
        if (now <= 0.0f || std::abs(now / kLoudness - 1.0f) < 0.02f) {
            break;
        }
        level(signal, kLoudness / now);
    }
    if (!loop) {
        const auto fade = std::min(signal.size(), static_cast<std::size_t>(kFadeSeconds * kRate));
        for (std::size_t i = 0; i < fade; ++i) {
            const float k = static_cast<float>(i) / static_cast<float>(fade);
            signal[signal.size() - 1 - i] *= 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * k);
        }
    }
    Clip clip;
    clip.loop = loop;
    clip.samples.reserve(signal.size());
    for (const float v : signal) {
        clip.samples.push_back(
            static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
    }
    clip.wav = EncodeWav(clip.samples, kSampleRate);
    names_.push_back(name);
    clips_.emplace(std::move(name), std::move(clip));
}

bool SoundBank::Loops(std::string_view name) const {
    const auto it = clips_.find(name);
    return it != clips_.end() && it->second.loop;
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
