/*
 * Fills a table of SDL_mixer function pointers and hands out one shared copy of it. In a page the
 * table holds the addresses of linked functions; elsewhere Open loads the library at run time and
 * looks each function up by name. Load gives the table out only when it is complete, so a caller
 * with a non-null result can use every pointer unchecked.
 */
#include "engine/sdl/Mixer.hpp"

#include <SDL.h>

namespace engine::sdl {

namespace {

#ifndef __EMSCRIPTEN__
// The name the library's runtime package installs it under.
#if defined(_WIN32)
constexpr const char* kLibrary = "SDL2_mixer.dll";
#elif defined(__APPLE__)
constexpr const char* kLibrary = "libSDL2_mixer-2.0.0.dylib";
#else
constexpr const char* kLibrary = "libSDL2_mixer-2.0.so.0";
#endif

// Sets `call` to the library's function `name`; false when it has none.
template <class Call>
bool Find(void* library, const char* name, Call& call) {
    // The cast trusts the caller for the signature: Call comes from the table's member, so that
    // member must be declared exactly as the library defines the function.
    call = reinterpret_cast<Call>(SDL_LoadFunction(library, name));
    return call != nullptr;
}

struct Loaded {
    Mixer mixer{};
    std::string error;  // empty when every call was found
};

Loaded Open() {
    Loaded out;
    // Kept open for the program's life: its sound may be opened again.
    void* library = SDL_LoadObject(kLibrary);
    if (library == nullptr) {
        out.error = std::string("no ") + kLibrary + " (" + SDL_GetError() + ")";
        return out;
    }
    Mixer& m = out.mixer;
    // Once one name is missing the rest are skipped, so the error names the first and later
    // members stay null.
    const auto find = [&](const char* name, auto& call) {
        if (out.error.empty() && !Find(library, name, call)) {
            out.error = std::string(kLibrary) + " has no " + name;
        }
    };
    find("Mix_OpenAudio", m.OpenAudio);
    find("Mix_CloseAudio", m.CloseAudio);
    find("Mix_AllocateChannels", m.AllocateChannels);
    find("Mix_ReserveChannels", m.ReserveChannels);
    find("Mix_QuerySpec", m.QuerySpec);
    find("Mix_QuickLoad_RAW", m.QuickLoad_RAW);
    find("Mix_FreeChunk", m.FreeChunk);
    find("Mix_PlayChannelTimed", m.PlayChannelTimed);
    find("Mix_HaltChannel", m.HaltChannel);
    find("Mix_FadeOutChannel", m.FadeOutChannel);
    find("Mix_Pause", m.Pause);
    find("Mix_Playing", m.Playing);
    find("Mix_Volume", m.Volume);
    return out;
}
#endif

}  // namespace

const Mixer* Mixer::Load(std::string& error) {
#ifdef __EMSCRIPTEN__
    // Values go in by member order. AllocateChannels and ReserveChannels have the same type, so
    // swapping them would still compile.
    static const Mixer linked{&Mix_OpenAudio,
                              &Mix_CloseAudio,
                              &Mix_AllocateChannels,
                              &Mix_ReserveChannels,
                              &Mix_QuerySpec,
                              &Mix_QuickLoad_RAW,
                              &Mix_FreeChunk,
                              &Mix_PlayChannelTimed,
                              &Mix_HaltChannel,
                              &Mix_FadeOutChannel,
                              &Mix_Pause,
                              &Mix_Playing,
                              &Mix_Volume};
    error.clear();
    return &linked;
#else
    // A failure is remembered too: later calls get the same error and null without trying the
    // library again.
    static const Loaded loaded = Open();  // once, whichever thread asks first
    error = loaded.error;
    return loaded.error.empty() ? &loaded.mixer : nullptr;
#endif
}

}  // namespace engine::sdl
