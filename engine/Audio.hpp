#pragma once

#include <string>
#include <vector>

#include "engine/Asset.hpp"
#include "engine/Component.hpp"

namespace engine {

class SoundSource;

// What the sources were asked to do in one frame: the backend plays it, the trace shows it.
struct SoundEvent {
    enum class Kind { Play, PlayOnce, Pause, Stop, Volume };
    Kind kind{Kind::Play};
    // The source that was asked; null once the frame has loaded another scene, which ends
    // every sound of the old one.
    const SoundSource* source{nullptr};
    const std::string* sourceName{nullptr};  // the source's object name, kept past a scene load
    AudioClip clip;
    float volume{1.0f};
    bool music{false};  // from a source that plays music, which has a level of its own
};

// How loud the player wants the game's sounds and its music, each 0 to 1; the backend scales
// what the sources ask for by them, so the sources' own volumes (the switches) stay as set.
struct AudioLevels {
    float sound{1.0f};
    float music{1.0f};
};

class SoundSource final : public Component {
  public:
    AudioClip clip;  // the clip that Play starts
    bool loop{false};
    bool playOnAwake{false};
    bool music{false};  // plays music, heard at the music level rather than the sound level

    // Starts `clip` from its beginning.
    void Play();
    // Plays `once` over whatever this source plays; several may overlap.
    void PlayOneShot(AudioClip once);
    void Pause();
    void Stop();
    [[nodiscard]] float volume() const noexcept { return volume_; }
    void SetVolume(float v);
    [[nodiscard]] bool isPlaying() const noexcept { return playing_; }
    [[nodiscard]] bool isPaused() const noexcept { return paused_; }
    // The backend reports the end of a clip that does not loop.
    void MarkFinished() noexcept { playing_ = false; }

  private:
    void Emit(SoundEvent::Kind kind, AudioClip c);
    float volume_{1.0f};
    bool playing_{false};
    bool paused_{false};
};

}  // namespace engine
