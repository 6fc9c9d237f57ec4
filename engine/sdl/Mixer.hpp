#pragma once

#include <SDL_mixer.h>

#include <string>

namespace engine::sdl {

// The SDL_mixer calls the sound makes. On the desktop the library is opened when the sound
// is, on the thread that opens it, not by the loader at the program's start: with the
// players of every music format it brings, loading it takes longer than the window does to
// show its first frame. In a page it is part of the program.
struct Mixer {
    int (*OpenAudio)(int frequency, Uint16 format, int channels, int chunkSize);
    void (*CloseAudio)();
    int (*AllocateChannels)(int count);
    int (*ReserveChannels)(int count);
    int (*QuerySpec)(int* frequency, Uint16* format, int* channels);
    Mix_Chunk* (*QuickLoad_RAW)(Uint8* samples, Uint32 bytes);
    void (*FreeChunk)(Mix_Chunk* chunk);
    int (*PlayChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks);
    int (*HaltChannel)(int channel);
    int (*FadeOutChannel)(int channel, int ms);
    void (*Pause)(int channel);
    int (*Playing)(int channel);
    int (*Volume)(int channel, int volume);

    // The library's calls, found the first time they are asked for (from any thread); null,
    // with the reason in `error`, where the library or one of its calls is missing.
    static const Mixer* Load(std::string& error);
};

}  // namespace engine::sdl
