// orbivale-bench-steer N: the frames a key press waits before the hero turns, over N presses
// in play on Level1, through the desktop's own input path (SDL's event queue, SdlInput).
// Each press asks the hero to turn back, which it may do anywhere in a corridor: the frame it
// arrives in is frame 0, and the figure is how many frames later the hero's way changed.
// Prints the largest and the mean delay in frames.

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/sdl/CanvasLayout.hpp"
#include "engine/sdl/SdlInput.hpp"
#include "game/hero/Nomlet.hpp"
#include "tests/soak/PlayRun.hpp"

namespace {

SDL_Scancode KeyFor(engine::Vec2 way) {
    if (way == engine::Vec2::Up()) {
        return SDL_SCANCODE_UP;
    }
    if (way == engine::Vec2::Down()) {
        return SDL_SCANCODE_DOWN;
    }
    return way == engine::Vec2::Left() ? SDL_SCANCODE_LEFT : SDL_SCANCODE_RIGHT;
}

void PushKey(Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

game::Nomlet* Hero(engine::Engine& eng) {
    engine::SceneObject* o = eng.activeScene()->Find("Nomlet");
    return o != nullptr ? o->GetComponent<game::Nomlet>() : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const long presses = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 147;
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    soak::PlayRun run;
    std::string error;
    if (!run.Start(soak::Mode::Endless, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    engine::sdl::SdlInput input;
    const auto layout = engine::sdl::CanvasLayout::Fit(540, 960);
    const auto frame = [&] {
        (void)input.Pump(*run.eng, layout, 540, 960);
        run.eng->RunFrame(soak::kFrame);
    };
    for (int i = 0; i < soak::kOpeningFrames; ++i) {
        frame();
    }
    long worst = -1, total = 0, counted = 0;
    for (long frames = 0; counted < presses && frames < 600 * presses; ++frames) {
        game::Nomlet* hero = Hero(*run.eng);
        if (hero == nullptr || !hero->canMove || hero->direction == engine::Vec2::Zero()) {
            frame();  // between lives, or standing at a wall: wait for the hero to move
            continue;
        }
        const engine::Vec2 back = hero->direction * -1.0f;
        PushKey(SDL_KEYDOWN, KeyFor(back));
        long waited = 0;
        for (frame(); waited < 10 && !(Hero(*run.eng)->direction == back); frame()) {
            ++waited;
        }
        PushKey(SDL_KEYUP, KeyFor(back));
        frame();
        if (waited < 10) {
            worst = std::max(worst, waited);
            total += waited;
            ++counted;
        }
        for (int i = 0; i < 7; ++i) {
            frame();  // a short walk between presses
        }
    }
    SDL_Quit();
    if (counted == 0) {
        std::fprintf(stderr, "no press was answered\n");
        return 1;
    }
    std::printf("%ld %.3f %ld\n", worst, static_cast<double>(total) / static_cast<double>(counted),
                counted);
    return 0;
}
