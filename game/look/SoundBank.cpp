#include "game/look/SoundBank.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <numbers>
#include <optional>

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
// Each note is a voice that mixes its samples in order. A track made at once mixes every voice
// as it comes; a track made in steps queues them and mixes a budget of samples a step, each
// voice wholly before the next, so the sums come out the same to the last bit.
class Track {
  public:
    // Mixes at most `budget` samples (taking them off it); true once the voice is done.
    using Voice = std::function<bool(long& budget)>;

    Track(float seconds, bool loop, bool inSteps = false)
        : samples_(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0f),
          loop_(loop),
          inSteps_(inSteps) {}

    // A note: pitch from `from` to `to` Hz (exponential glide), attack and exponential decay,
    // and a vibrato of `vibrato` semitones at 5.5 Hz.
    void Note(float at, float length, float from, float to, Wave wave, float volume,
              float decay = 0.25f, float attack = 0.004f, float vibrato = 0.0f) {
        const auto start = static_cast<long>(std::lround(at * kRate));
        const auto n = static_cast<long>(std::lround(length * kRate));
        const long release = std::min<long>(n, static_cast<long>(0.015f * kRate));
        const float glide = std::pow(to / from, 1.0f / static_cast<float>(std::max(n, 1L)));
        Play([=, this, i = 0L, phase = 0.0f, f = from](long& budget) mutable {
            for (; i < n && budget > 0; ++i, --budget) {
                const float t = static_cast<float>(i) / kRate;
                f *= glide;
                const float bend = vibrato > 0.0f
                                       ? std::pow(2.0f, vibrato / 12.0f * std::sin(kTau * 5.5f * t))
                                       : 1.0f;
                const float dt = f * bend / kRate;
                phase += dt;
                phase -= std::floor(phase);
                float env = std::min(1.0f, t / attack) * std::exp(-t / decay);
                if (i > n - release) {
                    env *= static_cast<float>(n - i) / static_cast<float>(release);
                }
                Mix(start + i, Shape(wave, phase, dt) * env * volume);
            }
            return i >= n;
        });
    }

    // A short burst of noise (a tick of the hi-hat, the snap of a click). `bright` 1 keeps only
    // the hiss (a first difference); 0 leaves the whole band, for the body of a snare.
    void Noise(float at, float length, float volume, std::uint32_t seed, float bright = 1.0f) {
        const auto start = static_cast<long>(std::lround(at * kRate));
        const auto n = static_cast<long>(std::lround(length * kRate));
        const long release = std::min<long>(n, static_cast<long>(0.004f * kRate));
        Play([=, this, i = 0L, last = 0.0f](long& budget) mutable {
            for (; i < n && budget > 0; ++i, --budget) {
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
            return i >= n;
        });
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

    // A voice of the recipe's own, mixed in its turn as the notes are.
    void Play(Voice voice) {
        if (inSteps_) {
            voices_.push_back(std::move(voice));
            return;
        }
        long all = std::numeric_limits<long>::max();
        voice(all);
    }
    // Mixes up to `budget` samples of the voices queued; true while some remain.
    bool Mix(long& budget) {
        while (next_ < voices_.size() && budget > 0) {
            if (voices_[next_](budget)) {
                voices_[next_++] = nullptr;
            }
        }
        if (next_ == voices_.size()) {
            voices_.clear();
            next_ = 0;
        }
        return !voices_.empty();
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
    bool inSteps_;
    std::vector<Voice> voices_;  // queued, made in steps
    std::size_t next_{0};
};

constexpr float kChompSeconds = 0.12f;
void Chomp(Track& t, float from, float to) {
    t.Note(0.0f, 0.11f, from, to, Wave::Square, 0.5f, 0.08f, 0.003f);
    t.Note(0.0f, 0.11f, from * 2.0f, to * 2.0f, Wave::Saw, 0.2f, 0.05f, 0.003f);
    t.Noise(0.0f, 0.015f, 0.12f, 3u);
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

constexpr float kMusicSeconds = static_cast<float>(kBars) * 4.0f * kBeat;

// Every part of a bar is mixed before the next bar's, in this order.
void MusicBar(Track& t, int c) {
    const float bar = static_cast<float>(c) * 4.0f * kBeat;
    const bool quick = c >= 4;
    Bass(t, bar, kChords[c]);
    Arpeggio(t, bar, kChords[c], quick);
    Melody(t, bar, c);
    Drums(t, bar, c, quick);
}

// A rising and falling wail. The carrier's phase comes back to its start at the loop point.
constexpr float kFrightenedSeconds = 2.0f;
void MusicFrightened(Track& track) {
    constexpr float kSeconds = kFrightenedSeconds, kWobble = 3.0f;  // wails a second
    constexpr auto n = static_cast<std::size_t>(kSeconds * kRate);
    const auto freq = [&](float t) { return 520.0f + 190.0f * std::sin(kTau * kWobble * t); };
    double cycles = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        cycles += freq(static_cast<float>(i) / kRate) / kRate;
    }
    const double k = std::round(cycles) / cycles;
    std::vector<float>& out = track.samples();
    out.assign(n, 0.0f);
    track.Play([&out, freq, k, i = std::size_t{0}, phase = 0.0](long& budget) mutable {
        for (; i < n && budget > 0; ++i, --budget) {
            const float t = static_cast<float>(i) / kRate;
            const float dt = freq(t) * static_cast<float>(k) / kRate;
            phase += dt;
            const auto p = static_cast<float>(phase - std::floor(phase));
            const float tremolo = 0.8f + 0.2f * std::sin(kTau * kWobble * 2.0f * t);
            out[i] = (0.45f * Shape(Wave::Soft, p, dt) + 0.35f * Shape(Wave::Saw, p, dt) +
                      0.2f * Shape(Wave::Sine, 2.0f * p, 2.0f * dt)) *
                     tremolo;
        }
        return i >= n;
    });
}

// A long fall with a wobble, then two low blips; it has faded out well before the 1.9 seconds
// the game gives it.
constexpr float kDeathSeconds = 1.75f;
void Death(Track& t) {
    constexpr auto n = static_cast<std::size_t>(1.2f * kRate);
    std::vector<float>& out = t.samples();
    t.Play([&out, i = std::size_t{0}, phase = 0.0f](long& budget) mutable {
        for (; i < n && budget > 0; ++i, --budget) {
            const float s = static_cast<float>(i) / static_cast<float>(n);
            const float f = 900.0f * std::pow(110.0f / 900.0f, s) *
                            (1.0f + 0.05f * std::sin(kTau * 9.0f * s * 1.2f));
            const float dt = f / kRate;
            phase += dt;
            phase -= std::floor(phase);
            const float env =
                std::min(1.0f, s * 40.0f) * (1.0f - 0.4f * s) * std::min(1.0f, (1.0f - s) * 30.0f);
            out[i] += (0.6f * Shape(Wave::Square, phase, dt) +
                       0.4f * Shape(Wave::Saw, 2.0f * phase, dt)) *
                      env * 0.5f;
        }
        return i >= n;
    });
    t.Note(1.3f, 0.12f, 196.0f, 150.0f, Wave::Square, 0.5f, 0.08f);
    t.Note(1.5f, 0.22f, 150.0f, 98.0f, Wave::Square, 0.5f, 0.1f);
}

// The moments that land: a short rising fanfare over a cleared maze's freeze, and a bright
// two-note chime for a beaten best.
constexpr float kFanfareSeconds = 1.3f;
void Fanfare(Track& t) {
    constexpr float kNotes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    for (int i = 0; i < 4; ++i) {
        const float at = 0.11f * static_cast<float>(i);
        const float length = i == 3 ? 0.8f : 0.14f;
        t.Note(at, length, kNotes[i], kNotes[i], Wave::Pulse, 0.32f, i == 3 ? 0.5f : 0.1f);
        t.Note(at, length, kNotes[i] * 2.0f, kNotes[i] * 2.0f, Wave::Sine, 0.12f, 0.3f);
    }
    t.Note(0.33f, 0.9f, 261.63f, 261.63f, Wave::Triangle, 0.3f, 0.6f);
}

constexpr float kChimeSeconds = 0.7f;
void Chime(Track& t) {
    t.Note(0.0f, 0.18f, 1318.5f, 1318.5f, Wave::Sine, 0.35f, 0.12f);
    t.Note(0.12f, 0.55f, 1760.0f, 1760.0f, Wave::Sine, 0.35f, 0.4f);
    // Overtones high up give it the sparkle a phone's speaker carries.
    t.Note(0.12f, 0.55f, 3520.0f, 3520.0f, Wave::Sine, 0.16f, 0.25f);
    t.Note(0.12f, 0.4f, 5274.0f, 5274.0f, Wave::Sine, 0.1f, 0.2f);
    t.Note(0.0f, 0.15f, 5274.0f, 5274.0f, Wave::Sine, 0.08f, 0.1f);
}

constexpr float kGhostEatenSeconds = 0.5f;
void GhostEaten(Track& t) {
    t.Note(0.0f, 0.45f, 180.0f, 1900.0f, Wave::Saw, 0.45f, 0.5f);
    t.Note(0.0f, 0.45f, 360.0f, 3800.0f, Wave::Square, 0.15f, 0.3f);
}

constexpr float kClickSeconds = 0.06f;
void Click(Track& t) {
    t.Note(0.0f, 0.055f, 1500.0f, 1100.0f, Wave::Square, 0.4f, 0.015f, 0.001f);
    t.Noise(0.0f, 0.012f, 0.35f, 99u);
}

// The jingle before a level: a bright rising phrase, an answer and a final chord. It has died
// away before the play music starts 4.25 seconds into the level.
constexpr float kOpeningBeat = 0.4f;
constexpr float kOpeningSeconds = 4.15f;
struct Step {
    float note;
    float beats;
};
constexpr Step kOpeningTune[] = {{67, 0.5f}, {72, 0.5f}, {76, 0.5f}, {79, 0.5f}, {76, 0.5f},
                                 {79, 0.5f}, {84, 1.0f}, {81, 0.5f}, {77, 0.5f}, {74, 0.5f},
                                 {71, 0.5f}, {72, 0.5f}, {76, 0.5f}, {79, 0.5f}};
constexpr Step kOpeningBass[] = {{48, 2.0f}, {48, 1.0f}, {45, 1.0f},
                                 {41, 1.0f}, {43, 1.0f}, {48, 1.5f}};

// Where the tune's last note ends: the final chord starts there.
float OpeningTuneEnd() {
    float at = 0.0f;
    for (const Step& s : kOpeningTune) {
        at += s.beats * kOpeningBeat;
    }
    return at;
}

void OpeningTune(Track& t) {
    float at = 0.0f;
    for (const Step& s : kOpeningTune) {
        const float f = Midi(s.note);
        const float len = s.beats * kOpeningBeat;
        t.Note(at, len * 0.95f, f, f, Wave::Square, 0.25f, 0.35f, 0.006f);
        t.Note(at, len * 0.95f, f * 2.0f, f * 2.0f, Wave::Saw, 0.06f, 0.2f, 0.006f);
        at += len;
    }
}

void OpeningBass(Track& t) {
    float bass = 0.0f;
    for (const Step& s : kOpeningBass) {
        const float f = Midi(s.note);
        t.Note(bass, s.beats * kOpeningBeat * 0.9f, f, f, Wave::Saw, 0.3f, 0.5f);
        bass += s.beats * kOpeningBeat;
    }
}

void OpeningChord(Track& t) {
    const float at = OpeningTuneEnd();
    for (const float note : {72.0f, 76.0f, 79.0f, 84.0f}) {
        const float f = Midi(note);
        t.Note(at, 1.1f, f, f, Wave::Square, 0.12f, 0.35f, 0.01f, 0.2f);
    }
    t.Note(at, 1.1f, Midi(36), Midi(36), Wave::Saw, 0.35f, 0.35f);
    for (int b = 0; b < 8; ++b) {
        t.Noise(static_cast<float>(b) * kOpeningBeat + 0.2f, 0.04f, 0.08f,
                31u + static_cast<std::uint32_t>(b));
    }
}

// The RMS of samples `at` to `end` of a clip.
float WindowRms(const std::vector<float>& s, std::size_t at, std::size_t end) {
    double sum = 0.0;
    for (std::size_t i = at; i < end; ++i) {
        sum += static_cast<double>(s[i]) * s[i];
    }
    return static_cast<float>(std::sqrt(sum / static_cast<double>(end - at)));
}

// The RMS of the sounding part of a clip, from the RMS of each of its 10 ms windows.
float LoudnessOf(const std::vector<float>& windows) {
    const float loudest =
        windows.empty() ? 0.0f : *std::max_element(windows.begin(), windows.end());
    double sum = 0.0;
    std::size_t count = 0;
    for (const float w : windows) {
        if (w > 0.0f && w >= loudest * SoundBank::kSoundingFloor) {
            sum += static_cast<double>(w) * w;
            ++count;
        }
    }
    return count == 0 ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
}

// Every clip is brought to one loudness, so no effect drowns the music or vanishes under it;
// the few peaks that would then pass full scale are rounded off rather than cut. Samples `at`
// to `end` of one pass that multiplies by `gain`.
void LevelPart(std::vector<float>& s, std::size_t at, std::size_t end, float gain) {
    constexpr float kKnee = 0.85f;  // peaks above this are rounded off, not cut
    for (std::size_t i = at; i < end; ++i) {
        const float x = s[i] * gain;
        const float a = std::abs(x);
        s[i] = a <= kKnee
                   ? x
                   : std::copysign(kKnee + (1.0f - kKnee) * std::tanh((a - kKnee) / (1.0f - kKnee)),
                                   x);
    }
}

}  // namespace

float SoundBank::Loudness(const std::vector<float>& signal) {
    constexpr std::size_t kWindow = SoundBank::kSampleRate / 100;
    std::vector<float> windows;
    for (std::size_t at = 0; at < signal.size(); at += kWindow) {
        windows.push_back(WindowRms(signal, at, std::min(signal.size(), at + kWindow)));
    }
    return LoudnessOf(windows);
}

namespace {

// A clip's recipe in pieces, each mixing one part of it into the clip's track, in order: a clip
// made a piece at a time is the same to the last bit as one made in one go.
using Piece = std::function<void(Track&)>;
struct Recipe {
    const char* name;
    float seconds;
    bool loop;
    std::vector<Piece> pieces;
};

// Every clip the scenes play, in the order the bank lists them.
const std::vector<Recipe>& Recipes() {
    static const std::vector<Recipe> recipes = [] {
        std::vector<Piece> music;
        for (int c = 0; c < kBars; ++c) {
            music.emplace_back([c](Track& t) { MusicBar(t, c); });
        }
        return std::vector<Recipe>{
            {"chomp1", kChompSeconds, false, {[](Track& t) { Chomp(t, 520.0f, 240.0f); }}},
            {"chomp2", kChompSeconds, false, {[](Track& t) { Chomp(t, 240.0f, 520.0f); }}},
            {"musicNormal", kMusicSeconds, true, std::move(music)},
            {"musicFrightened", kFrightenedSeconds, true, {MusicFrightened}},
            {"death", kDeathSeconds, false, {Death}},
            {"ghostEaten", kGhostEatenSeconds, false, {GhostEaten}},
            {"click", kClickSeconds, false, {Click}},
            {"opening", kOpeningSeconds, false, {OpeningTune, OpeningBass, OpeningChord}},
            {"fanfare", kFanfareSeconds, false, {Fanfare}},
            {"chime", kChimeSeconds, false, {Chime}},
        };
    }();
    return recipes;
}

}  // namespace

// One clip on its way: its pieces mixed one by one, then each pass that brings it to the
// bank's loudness, then its fade and its encoding. Made in steps, each step does a budget of
// samples' work; made at once, one step does it all.
class SoundBank::Making {
  public:
    Making(const Recipe& recipe, bool inSteps)
        : recipe_(&recipe), track_(recipe.seconds, recipe.loop, inSteps) {}
    Making(const Making&) = delete;
    Making& operator=(const Making&) = delete;

    // Works on the clip for at most about `budget` samples; false once it is made.
    bool Step(long budget) {
        while (budget > 0) {
            if (!Advance(budget)) {
                return false;
            }
        }
        return true;
    }
    // The clip, once Step has said it is made.
    [[nodiscard]] Clip Take() { return std::move(clip_); }

  private:
    static constexpr int kPasses = 3;
    static constexpr std::size_t kWindow = SoundBank::kSampleRate / 100;
    enum class Stage : std::uint8_t { Mix, Measure, Level, Encode, Done };

    // One stretch of work; false once the clip is made.
    bool Advance(long& budget) {
        switch (stage_) {
            case Stage::Mix:
                if (!track_.Mix(budget)) {
                    if (piece_ < recipe_->pieces.size()) {
                        recipe_->pieces[piece_++](track_);
                    } else {
                        stage_ = Stage::Measure;
                    }
                }
                return true;
            case Stage::Measure:
                Measure(budget);
                return true;
            case Stage::Level:
                Level(budget);
                return true;
            case Stage::Encode:
                Encode(budget);
                return true;
            case Stage::Done:
                break;
        }
        return false;
    }

    // The loudness of the clip, a 10 ms window at a time; then whether a pass must change it.
    void Measure(long& budget) {
        const std::vector<float>& s = track_.samples();
        for (; at_ < s.size() && budget > 0; at_ += kWindow) {
            const std::size_t end = std::min(s.size(), at_ + kWindow);
            windows_.push_back(WindowRms(s, at_, end));
            budget -= static_cast<long>(end - at_);
        }
        if (at_ < s.size()) {
            return;
        }
        const float now = LoudnessOf(windows_);
        windows_.clear();
        at_ = 0;
        if (pass_ == kPasses || now <= 0.0f || std::abs(now / kLoudness - 1.0f) < 0.02f) {
            StartEncoding();
            return;
        }
        gain_ = kLoudness / now;
        ++pass_;
        stage_ = Stage::Level;
    }

    void Level(long& budget) {
        std::vector<float>& s = track_.samples();
        const std::size_t end = std::min(s.size(), at_ + static_cast<std::size_t>(budget));
        budget -= static_cast<long>(end - at_);
        LevelPart(s, at_, end, gain_);
        at_ = end;
        if (at_ == s.size()) {
            at_ = 0;
            stage_ = Stage::Measure;
        }
    }

    // A clip played once fades out over its last moments, so it never ends on a step.
    void StartEncoding() {
        std::vector<float>& signal = track_.samples();
        if (!recipe_->loop) {
            const auto fade =
                std::min(signal.size(), static_cast<std::size_t>(kFadeSeconds * kRate));
            for (std::size_t i = 0; i < fade; ++i) {
                const float k = static_cast<float>(i) / static_cast<float>(fade);
                signal[signal.size() - 1 - i] *=
                    0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * k);
            }
        }
        clip_.loop = recipe_->loop;
        clip_.samples.reserve(signal.size());
        clip_.wav = WavHeader(signal.size(), kSampleRate);
        clip_.wav.reserve(clip_.wav.size() + signal.size() * 2);
        stage_ = Stage::Encode;
    }

    void Encode(long& budget) {
        const std::vector<float>& signal = track_.samples();
        const std::size_t end = std::min(signal.size(), at_ + static_cast<std::size_t>(budget));
        budget -= static_cast<long>(end - at_);
        for (; at_ < end; ++at_) {
            const auto v = static_cast<std::int16_t>(
                std::lround(std::clamp(signal[at_], -1.0f, 1.0f) * 32767.0f));
            clip_.samples.push_back(v);
            const auto u = static_cast<std::uint16_t>(v);
            clip_.wav.push_back(static_cast<std::uint8_t>(u));
            clip_.wav.push_back(static_cast<std::uint8_t>(u >> 8));
        }
        if (at_ == signal.size()) {
            track_.samples() = {};
            stage_ = Stage::Done;
        }
    }

    const Recipe* recipe_;
    Track track_;
    Stage stage_{Stage::Mix};
    std::size_t piece_{0};
    int pass_{0};
    std::size_t at_{0};  // the next sample of the stage
    std::vector<float> windows_;
    float gain_{1.0f};
    Clip clip_;
};

SoundBank::SoundBank() {
    const auto& recipes = Recipes();
    // Each clip on a thread of its own, so the wait is the longest clip rather than them all.
    std::vector<std::future<Clip>> made;
    made.reserve(recipes.size());
    for (const Recipe& r : recipes) {
        made.push_back(RunAside([&r] {
            Making m(r, false);
            while (m.Step(std::numeric_limits<long>::max())) {
            }
            return m.Take();
        }));
    }
    for (std::size_t i = 0; i < made.size(); ++i) {
        Add(recipes[i].name, made[i].get());
    }
}

struct SoundBank::Maker::State {
    std::unique_ptr<SoundBank> bank = std::unique_ptr<SoundBank>(new SoundBank(Empty{}));
    std::vector<std::size_t> order;  // places in the recipes, in the order they are made
    std::size_t next{0};             // in `order`
    std::optional<Making> making;
    std::vector<std::optional<Clip>> made;  // by place in the recipes
};

SoundBank::Maker::Maker() : state_(std::make_unique<State>()) {
    const auto& recipes = Recipes();
    // The music last: the effects are what a player hears first.
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        if (!recipes[i].loop) {
            state_->order.push_back(i);
        }
    }
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        if (recipes[i].loop) {
            state_->order.push_back(i);
        }
    }
    state_->made.resize(recipes.size());
}

SoundBank::Maker::~Maker() = default;

bool SoundBank::Maker::Step() {
    State& s = *state_;
    if (!s.bank) {
        return false;
    }
    if (!s.making) {
        if (s.next == s.order.size()) {
            return false;
        }
        s.making.emplace(Recipes()[s.order[s.next]], true);
    }
    if (!s.making->Step(kStepSamples)) {
        s.made[s.order[s.next]] = s.making->Take();
        s.making.reset();
        ++s.next;
    }
    if (s.next < s.order.size()) {
        return true;
    }
    // Listed in the recipes' order, as the bank made at once lists them.
    const auto& recipes = Recipes();
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        s.bank->Add(recipes[i].name, std::move(*s.made[i]));
    }
    s.made.clear();
    return false;
}

std::unique_ptr<const engine::Clips> SoundBank::Maker::Take() {
    State& s = *state_;
    if (s.next < s.order.size()) {
        return nullptr;
    }
    return std::move(s.bank);
}

void SoundBank::Add(std::string name, Clip clip) {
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

std::vector<std::uint8_t> SoundBank::WavHeader(std::size_t count, int sampleRate) {
    std::vector<std::uint8_t> out;
    out.reserve(44);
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
    const auto dataBytes = static_cast<std::uint32_t>(count * 2);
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
    return out;
}

std::vector<std::uint8_t> SoundBank::EncodeWav(const std::vector<std::int16_t>& samples,
                                               int sampleRate) {
    std::vector<std::uint8_t> out = WavHeader(samples.size(), sampleRate);
    out.reserve(out.size() + samples.size() * 2);
    for (const std::int16_t s : samples) {
        const auto u = static_cast<std::uint16_t>(s);
        out.push_back(static_cast<std::uint8_t>(u));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return out;
}

}  // namespace game::look
