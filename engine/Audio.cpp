/*
 * Turns what is asked of a sound source into events recorded with the engine, and keeps its
 * playing and paused flags.
 */
#include "engine/Audio.hpp"

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"

namespace engine {

void SoundSource::Emit(SoundEvent::Kind kind, AudioClip c) {
    engine().RecordSound(
        SoundEvent{kind, this, internal::InternName(gameObject().name()), c, volume_, music});
}

void SoundSource::Play() {
    // Without a clip the source does not count as playing, yet the event is still recorded.
    playing_ = clip.IsSet();
    paused_ = false;
    Emit(SoundEvent::Kind::Play, clip);
}

// Leaves both flags alone, so isPlaying speaks only of `clip`.
void SoundSource::PlayOneShot(AudioClip once) {
    Emit(SoundEvent::Kind::PlayOnce, once);
}

void SoundSource::Pause() {
    if (playing_) {
        paused_ = true;
    }
    Emit(SoundEvent::Kind::Pause, clip);
}

void SoundSource::Stop() {
    playing_ = false;
    paused_ = false;
    Emit(SoundEvent::Kind::Stop, clip);
}

void SoundSource::SetVolume(float v) {
    volume_ = v;
    Emit(SoundEvent::Kind::Volume, clip);
}

}  // namespace engine
