#pragma once

// What the drawing and window tests open: the player, or a bare window with the game's renderer,
// both with software drawing at the window's own size, so every machine reads back the same
// pixels. Call UseHeadlessDrivers first.

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/Look.hpp"
#include "engine/sdl/FontLocator.hpp"
#include "engine/sdl/SdlPlayer.hpp"
#include "engine/sdl/SdlRenderer.hpp"
#include "engine/sdl/SdlWindow.hpp"
#include "tests/engine/sdl/SdlTestSupport.hpp"

namespace sdltest {

// The player with the game's look, drawn in software at its own size and without vsync (the
// tests step frames faster than a display would). Sound is the caller's choice.
inline engine::sdl::SdlPlayerOptions PlayerOptions() {
    engine::sdl::SdlPlayerOptions o;
    o.look = &Look();
    o.softwareRenderer = true;
    o.fitToDisplay = false;
    o.vsync = false;
    return o;
}

// A window of `width` x `height` points with the game's renderer drawing `pictures`.
struct Canvas {
    std::string font;
    engine::sdl::SdlWindow window;
    std::unique_ptr<engine::sdl::SdlRenderer> renderer;

    bool Open(int width, int height, std::string& error,
              const engine::Pictures& pictures = Look().pictures()) {
        font = engine::sdl::FontLocator::Find("DejaVu Sans:style=Bold", error);
        if (font.empty()) {
            return false;
        }
        engine::sdl::SdlWindowOptions o;
        o.width = width;
        o.height = height;
        o.softwareRenderer = true;
        o.fitToDisplay = false;
        if (!window.Open(o, error)) {
            return false;
        }
        renderer = std::make_unique<engine::sdl::SdlRenderer>(window, font, pictures);
        return renderer->Open(error);
    }

    // Closes the window and ends SDL and its fonts, as each test's tear-down must.
    void Close() {
        renderer.reset();
        window.Close();
        engine::sdl::FontLocator::Shutdown();
        SDL_Quit();
    }
};

}  // namespace sdltest
