// orbivale-bench-bare: the floor under the player's start-up. The least a program of the same
// libraries does before its first frame is shown: SDL's window with the renderer the player
// picks on a machine with no graphics card, the label font found through fontconfig and opened,
// one line of text drawn. It tells of that frame as the player does (ORBIVALE_FRAME_MARK_FD),
// so orbivale-bench-launch times both the same way, then waits to be asked to quit.

#include <SDL.h>
#include <SDL_ttf.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/sdl/FontLocator.hpp"

int main() {
    // As the player on a machine with no graphics card: the canvas is not shown through a
    // processor-drawn OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        return 1;
    }
    std::string error;
    const std::string font = engine::sdl::FontLocator::Find("League Spartan:style=Bold", error);
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          540, 960, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer =
        window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    TTF_Font* face = font.empty() ? nullptr : TTF_OpenFont(font.c_str(), 40);
    if (renderer == nullptr || face == nullptr) {
        return 1;
    }
    SDL_Surface* text = TTF_RenderUTF8_Blended(face, "ORBIVALE", SDL_Color{255, 216, 74, 255});
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, text);
    SDL_SetRenderDrawColor(renderer, 12, 18, 56, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect where{100, 400, text->w, text->h};
    SDL_RenderCopy(renderer, texture, nullptr, &where);
    SDL_RenderPresent(renderer);
    if (const char* fd = std::getenv("ORBIVALE_FRAME_MARK_FD")) {
        const char byte = 1;
        [[maybe_unused]] const auto sent = ::write(std::atoi(fd), &byte, 1);
    }
    for (bool quit = false; !quit;) {
        SDL_Event e;
        while (SDL_WaitEventTimeout(&e, 100) != 0) {
            quit = quit || e.type == SDL_QUIT;
        }
    }
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(text);
    TTF_CloseFont(face);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
