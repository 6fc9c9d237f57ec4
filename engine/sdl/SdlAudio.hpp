#pragma once

#include <SDL_mixer.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Audio.hpp"
#include "engine/sdl/Mixer.hpp"

namespace engine {
class Scene;
}

namespace engine {
class Clips;
}

namespace engine::sdl {

// Plays what the scene's sound sources asked for, through SDL_mixer. Each source owns one
// channel of its own (Play restarts it, Pause, Stop and Volume act on it); one-shots take any
// free channel, so they overlap. A source set to loop repeats only the clips the bank made to
// loop. With no sound device the game plays on in silence.
class SdlAudio {
  public:
    using Report = std::function<void(std::string_view)>;

    SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;
    ~SdlAudio();

    // Opens the sound device and loads every clip of `bank`. With no device, reports one line
    // through `report`, returns false and goes on silently: every later call is harmless.
    bool Open(const Clips& bank, const Report& report);
    // The same in steps, for a page with one thread: OpenDevice opens the device (false as
    // Open gives it), then each LoadClip converts one more piece of a clip to the device's
    // format (a long clip, the music, takes many), false once every clip is loaded.
    bool OpenDevice(const Clips& bank, const Report& report);
    bool LoadClip(const Clips& bank);
    void Close();
    [[nodiscard]] bool silent() const noexcept { return !open_; }
    // What the mixer plays for clip `name`; null while it is not loaded, or with no device.
    [[nodiscard]] const Mix_Chunk* Loaded(std::string_view name) const;

    // The sound events of one frame, in order. Events with no source come from a scene the
    // frame unloaded, whose sounds have ended: they play nothing.
    void Play(const std::vector<SoundEvent>& events);
    // Tells the sources of `scene` whose clip (played once, not looped) has ended; `dt` real
    // seconds since the last call keep the count when there is no device.
    void Update(const Scene& scene, float dt);
    // Plays clip `name` once on a free channel, as a one-shot no source asked for.
    void PlayClip(std::string_view name);
    // Silences everything and forgets the sources: their scene is gone.
    void StopAll();
    // Carries on what `before` was playing, a player that had no clips yet (the sound opens a
    // little after the first frame): loops it had started sound from their start, paused ones
    // stay paused, and what it played once counts as heard.
    void TakeSources(SdlAudio& before);
    // The player's sound and music levels; a change reaches what is playing at once.
    void SetLevels(AudioLevels levels);

  private:
    struct Channel {
        int index{-1};          // mixer channel, or -1 with no device
        double remaining{0.0};  // seconds left of a clip played once, for silent play
        bool loop{false};
        bool paused{false};
        bool active{false};  // something was started and has not been stopped
        AudioClip clip;      // the clip it plays
        float volume{1.0f};
        bool music{false};
    };
    static constexpr int kSourceChannels = 16;  // reserved, one per source
    static constexpr int kChannels = 32;        // the rest take one-shots
    static constexpr int kStopFadeMs = 12;

    Channel& ChannelOf(const SoundSource* source);
    void PlayOnce(const SoundEvent& e);
    void PlayOn(Channel& c, const SoundEvent& e);
    void Apply(Channel& c, const SoundEvent& e);
    [[nodiscard]] Mix_Chunk* Chunk(AudioClip clip) const;
    [[nodiscard]] static int MixVolume(float v) noexcept;
    // The mixer volume of a source's `volume`, at the level of its kind.
    [[nodiscard]] int Heard(float volume, bool music) const noexcept {
        return MixVolume(volume * (music ? levels_.music : levels_.sound));
    }

    // The clip under conversion: read whole, converted a piece a call.
    struct Conversion;
    void StartClip(const Clips& bank, const std::string& name);
    // False once the clip is converted (and loaded) or dropped.
    bool ConvertPiece();

    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    // What each chunk plays, in the device's format: the mixer only points at it.
    std::unordered_map<std::string, std::vector<Uint8>> samples_;
    std::unique_ptr<Conversion> converting_;
    SDL_AudioSpec device_{};  // as the device opened: its rate, format and channels
    std::unordered_map<std::string, double> lengths_;  // seconds
    std::unordered_set<std::string> loops_;            // the clips made to repeat
    std::unordered_map<const SoundSource*, Channel> channels_;
    std::vector<bool> taken_ = std::vector<bool>(kSourceChannels, false);
    AudioLevels levels_{};
    const Mixer* mixer_{nullptr};  // set when the device opens
    bool open_{false};
    bool audioStarted_{false};
    std::size_t clipsLoaded_{0};  // of the bank's names, in order
};

}  // namespace engine::sdl
