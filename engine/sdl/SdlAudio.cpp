#include "engine/sdl/SdlAudio.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Look.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"

namespace engine::sdl {

namespace {

// The bytes of a clip as made that one LoadClip converts: well under a millisecond in a page,
// where the music's conversion in one go took some 20.
constexpr Uint32 kPieceBytes = 64 * 1024;

}  // namespace

// Converted as the mixer's own loader converts a whole clip, and to the same bytes: a change of
// format or of channels works on each sample frame alone, so it is done a piece at a time; a
// change of rate looks at the neighbours, and is done whole.
struct SdlAudio::Conversion {
    std::string name;
    Uint8* wav{nullptr};  // the clip's samples as made
    Uint32 length{0};     // bytes, whole sample frames
    Uint32 at{0};         // bytes converted so far
    Uint32 piece{0};      // bytes a step
    SDL_AudioCVT cvt{};
    std::vector<Uint8> out;  // in the device's format

    Conversion() = default;
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;
    ~Conversion() { SDL_FreeWAV(wav); }
};

SdlAudio::SdlAudio() = default;

SdlAudio::~SdlAudio() {
    Close();
}

bool SdlAudio::Open(const Clips& bank, const Report& report) {
    if (!OpenDevice(bank, report)) {
        return false;
    }
    while (LoadClip(bank)) {
    }
    return true;
}

bool SdlAudio::OpenDevice(const Clips& bank, const Report& report) {
    Close();
    lengths_.clear();
    loops_.clear();
    for (const auto& name : bank.names()) {
        lengths_[name] = bank.Seconds(name);
        if (bank.Loops(name)) {
            loops_.insert(name);
        }
    }
    const auto fail = [&](const std::string& why) {
        if (report) {
            report("sound: " + why + "; the game plays on without sound");
        }
        // SDL's sound system stays up until Close: shutting it down waits on its device-watch
        // thread for about a tenth of a second, which would hold up the first frame.
        chunks_.clear();
        channels_.clear();
        return false;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return fail(std::string("no sound system (") + SDL_GetError() + ")");
    }
    audioStarted_ = true;
    std::string missing;
    mixer_ = Mixer::Load(missing);
    if (mixer_ == nullptr) {
        return fail("no sound mixer: " + missing);
    }
    if (mixer_->OpenAudio(bank.sampleRate(), AUDIO_S16SYS, 2, 1024) != 0) {
        return fail(std::string("no sound device (") + SDL_GetError() + ")");
    }
    open_ = true;
    int rate = 0;
    int channels = 0;
    mixer_->QuerySpec(&rate, &device_.format, &channels);
    device_.freq = rate;
    device_.channels = static_cast<Uint8>(channels);
    mixer_->AllocateChannels(kChannels);
    mixer_->ReserveChannels(kSourceChannels);
    clipsLoaded_ = 0;
    return true;
}

// A clip that cannot be read or converted is left out: it plays as silence.
void SdlAudio::StartClip(const Clips& bank, const std::string& name) {
    const auto* file = bank.Wav(name);
    if (file == nullptr) {
        return;
    }
    auto c = std::make_unique<Conversion>();
    c->name = name;
    SDL_AudioSpec from{};
    if (SDL_LoadWAV_RW(SDL_RWFromConstMem(file->data(), static_cast<int>(file->size())), 1, &from,
                       &c->wav, &c->length) == nullptr ||
        SDL_BuildAudioCVT(&c->cvt, from.format, from.channels, from.freq, device_.format,
                          device_.channels, device_.freq) < 0) {
        return;
    }
    const Uint32 frame = SDL_AUDIO_BITSIZE(from.format) / 8 * from.channels;
    c->length -= c->length % frame;
    c->piece = from.freq == device_.freq ? kPieceBytes - kPieceBytes % frame : c->length;
    // Room for the whole clip converted, and for the working space of its last piece.
    c->out.reserve(static_cast<std::size_t>(c->length * c->cvt.len_ratio) +
                   static_cast<std::size_t>(c->piece) *
                       static_cast<std::size_t>(std::max(1, c->cvt.len_mult)));
    converting_ = std::move(c);
}

bool SdlAudio::ConvertPiece() {
    Conversion& c = *converting_;
    const Uint32 n = std::min(c.piece, c.length - c.at);
    const std::size_t done = c.out.size();
    c.out.resize(done + static_cast<std::size_t>(n) *
                            static_cast<std::size_t>(std::max(1, c.cvt.len_mult)));
    std::copy_n(c.wav + c.at, n, c.out.data() + done);
    c.at += n;
    c.cvt.buf = c.out.data() + done;
    c.cvt.len = static_cast<int>(n);
    bool ok = true;
    if (c.cvt.needed != 0) {
        ok = SDL_ConvertAudio(&c.cvt) == 0;
        c.out.resize(done + static_cast<std::size_t>(ok ? c.cvt.len_cvt : 0));
    } else {
        c.out.resize(done + n);
    }
    if (ok && c.at < c.length) {
        return true;
    }
    if (ok && !c.out.empty()) {
        std::vector<Uint8>& kept = samples_[c.name] = std::move(c.out);
        Mix_Chunk* chunk = mixer_->QuickLoad_RAW(kept.data(), static_cast<Uint32>(kept.size()));
        if (chunk != nullptr) {
            chunks_[c.name] = chunk;
        }
    }
    converting_.reset();
    return false;
}

bool SdlAudio::LoadClip(const Clips& bank) {
    const auto& names = bank.names();
    if (!open_ || (!converting_ && clipsLoaded_ >= names.size())) {
        return false;
    }
    if (!converting_) {
        StartClip(bank, names[clipsLoaded_]);
    } else if (ConvertPiece()) {
        return true;
    }
    if (!converting_) {
        ++clipsLoaded_;
    }
    return converting_ || clipsLoaded_ < names.size();
}

void SdlAudio::Close() {
    if (open_) {
        mixer_->HaltChannel(-1);
        for (auto& [name, chunk] : chunks_) {
            mixer_->FreeChunk(chunk);
        }
        mixer_->CloseAudio();
        open_ = false;
    }
    converting_.reset();
    chunks_.clear();
    samples_.clear();
    channels_.clear();
    std::fill(taken_.begin(), taken_.end(), false);
    if (audioStarted_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioStarted_ = false;
    }
}

// Volumes outside 0 to 1 are clamped, then scaled to the mixer's 0 to 128: 0.3 gives 38.4, which
// rounds to 38.
int SdlAudio::MixVolume(float v) noexcept {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

Mix_Chunk* SdlAudio::Chunk(AudioClip clip) const {
    if (!clip) {
        return nullptr;
    }
    const auto it = chunks_.find(std::string(clip.Name()));
    return it == chunks_.end() ? nullptr : it->second;
}

const Mix_Chunk* SdlAudio::Loaded(std::string_view name) const {
    const auto it = chunks_.find(std::string(name));
    return it == chunks_.end() ? nullptr : it->second;
}

// The first event of a source gives it the lowest channel not taken, and it keeps that one until
// StopAll or Close. Sources 1 to 16 get channels 0 to 15. The reference stays good as the map
// grows, because an unordered_map does not move its elements.
SdlAudio::Channel& SdlAudio::ChannelOf(const SoundSource* source) {
    const auto [it, fresh] = channels_.try_emplace(source);
    if (fresh && open_) {
        const auto free = std::find(taken_.begin(), taken_.end(), false);
        // More sources than reserved channels: the newcomer shares the last one.
        const auto index =
            free == taken_.end() ? kSourceChannels - 1 : static_cast<int>(free - taken_.begin());
        taken_[static_cast<std::size_t>(index)] = true;
        it->second.index = index;
    }
    return it->second;
}

// A one-shot takes the first free channel past the sources' own; none free, it is dropped.
void SdlAudio::PlayClip(std::string_view name) {
    SoundEvent e;
    e.kind = SoundEvent::Kind::PlayOnce;
    e.clip = AudioClip(name);
    PlayOnce(e);
}

void SdlAudio::PlayOnce(const SoundEvent& e) {
    Mix_Chunk* chunk = Chunk(e.clip);
    if (!open_ || chunk == nullptr) {
        return;
    }
    for (int ch = kSourceChannels; ch < kChannels; ++ch) {
        if (mixer_->Playing(ch) == 0) {
            mixer_->Volume(ch, Heard(e.volume, e.music));
            mixer_->PlayChannelTimed(ch, chunk, 0, -1);
            break;
        }
    }
}

// Play restarts the source's channel with the event's clip.
void SdlAudio::PlayOn(Channel& c, const SoundEvent& e) {
    const bool loop = e.source->loop && e.clip && loops_.contains(std::string(e.clip.Name()));
    Mix_Chunk* chunk = Chunk(e.clip);
    c.loop = loop;
    c.paused = false;
    c.active = true;
    c.clip = e.clip;
    c.volume = e.volume;
    c.music = e.music;
    const auto length = e.clip ? lengths_.find(std::string(e.clip.Name())) : lengths_.end();
    // With no clips yet, nothing is known to end: a clip started before the sound opened is
    // told over only once there are clips to tell its length.
    c.remaining = lengths_.empty()           ? std::numeric_limits<double>::infinity()
                  : length == lengths_.end() ? 0.0
                                             : length->second;
    if (lengths_.empty()) {
        c.loop = e.source->loop;
    }
    if (c.index >= 0) {
        mixer_->HaltChannel(c.index);
        mixer_->Volume(c.index, Heard(e.volume, e.music));
        if (chunk != nullptr) {
            mixer_->PlayChannelTimed(c.index, chunk, loop ? -1 : 0, -1);
        }
    }
}

// An event for the source's own channel.
void SdlAudio::Apply(Channel& c, const SoundEvent& e) {
    switch (e.kind) {
        case SoundEvent::Kind::Play:
            PlayOn(c, e);
            break;
        case SoundEvent::Kind::Pause:
            c.paused = c.active;
            if (c.index >= 0) {
                mixer_->Pause(c.index);
            }
            break;
        case SoundEvent::Kind::Stop:
            c.active = false;
            c.paused = false;
            if (c.index >= 0) {
                // A few milliseconds of fade: a wave cut where it stands clicks.
                mixer_->FadeOutChannel(c.index, kStopFadeMs);
            }
            break;
        case SoundEvent::Kind::Volume:
            c.volume = e.volume;
            c.music = e.music;
            if (c.index >= 0) {
                mixer_->Volume(c.index, Heard(e.volume, e.music));
            }
            break;
        case SoundEvent::Kind::PlayOnce:
            break;
    }
}

void SdlAudio::Play(const std::vector<SoundEvent>& events) {
    for (const SoundEvent& e : events) {
        if (e.source == nullptr) {
            continue;
        }
        if (e.kind == SoundEvent::Kind::PlayOnce) {
            PlayOnce(e);
            continue;
        }
        Apply(ChannelOf(e.source), e);
    }
}

void SdlAudio::Update(const Scene& scene, float dt) {
    bool anyOver = false;
    for (auto& [source, c] : channels_) {
        if (c.active && !c.paused && !c.loop) {
            c.remaining -= dt;
            anyOver =
                anyOver || (c.index >= 0 ? mixer_->Playing(c.index) == 0 : c.remaining <= 0.0);
        }
    }
    // The sources are found through the scene, which hands them out for change; the events
    // only name them.
    if (!anyOver) {
        return;
    }
    for (const auto& owned : scene.objects()) {
        auto* source = owned->GetComponent<SoundSource>();
        if (source == nullptr || !source->isPlaying()) {
            continue;
        }
        const auto it = channels_.find(source);
        if (it == channels_.end() || it->second.paused || !it->second.active || it->second.loop) {
            continue;
        }
        Channel& c = it->second;
        const bool over = c.index >= 0 ? mixer_->Playing(c.index) == 0 : c.remaining <= 0.0;
        if (over) {
            c.active = false;
            source->MarkFinished();
        }
    }
}

void SdlAudio::TakeSources(SdlAudio& before) {
    for (const auto& [source, old] : before.channels_) {
        if (!old.active) {
            continue;
        }
        Channel& c = ChannelOf(source);
        const bool loop = old.clip && loops_.contains(std::string(old.clip.Name())) && old.loop;
        c.active = true;
        c.clip = old.clip;
        c.volume = old.volume;
        c.music = old.music;
        c.loop = loop;
        c.paused = old.paused;
        c.remaining = 0.0;  // a clip played once was heard by now, or never will be
        Mix_Chunk* chunk = loop ? Chunk(c.clip) : nullptr;
        if (c.index >= 0 && chunk != nullptr) {
            mixer_->Volume(c.index, Heard(c.volume, c.music));
            mixer_->PlayChannelTimed(c.index, chunk, -1, -1);
            if (c.paused) {
                mixer_->Pause(c.index);
            }
        }
    }
    before.channels_.clear();
}

void SdlAudio::SetLevels(AudioLevels levels) {
    if (levels.sound == levels_.sound && levels.music == levels_.music) {
        return;
    }
    levels_ = levels;
    for (const auto& [source, c] : channels_) {
        if (c.index >= 0) {
            mixer_->Volume(c.index, Heard(c.volume, c.music));
        }
    }
}

void SdlAudio::StopAll() {
    if (open_) {
        mixer_->HaltChannel(-1);
    }
    channels_.clear();
    std::fill(taken_.begin(), taken_.end(), false);
}

}  // namespace engine::sdl
