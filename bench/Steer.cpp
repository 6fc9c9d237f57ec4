// orbivale-bench-steer N: the frames a key press waits before the hero turns, over N presses
// in play on Level1, through the desktop's own input path (SDL's event queue, SdlInput) and
// its frame (the window driver, its clock that of a 60 Hz display whose frames come up to 4 ms
// early or late). Each press asks the hero to turn back, which it may do anywhere in a
// corridor: the shown frame it arrives in is frame 0, and the figure is how many shown frames
// later the hero's way changed. Prints the largest and the mean delay in frames.

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/common/WindowDriver.hpp"
#include "engine/sdl/SdlPlayer.hpp"
#include "game/hero/Nomlet.hpp"
#include "game/look/GameLook.hpp"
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

// The game in a window of SDL's dummy driver, its shown frames those of a 60 Hz display whose
// frames come up to 4 ms early or late: where each falls against the display's beat.
class Display {
  public:
    bool Open(std::string& error) {
        engine::sdl::SdlPlayerOptions open;
        open.look = &look_;
        open.softwareRenderer = true;
        open.fitToDisplay = false;
        open.vsync = false;
        open.sound = false;
        if (!window_.Open(open, error)) {
            return false;
        }
        driver_.clock = [this] { return now_; };
        driver_.StartClock();
        return true;
    }
    // One shown frame: the events read, the frames the clock made due run.
    void Frame(engine::Engine& eng) {
        ++shown_;
        now_ += 1.0 / 60.0 + Off(shown_) - Off(shown_ - 1);
        (void)window_.ReadEvents(eng);
        driver_.RunFrames(eng, driver_.DueFrames(eng));
    }
    void Close() { window_.Close(); }

  private:
    static double Off(long i) { return 0.004 * std::sin(static_cast<double>(i) * 12.9898); }

    game::look::GameLook look_;
    engine::sdl::SdlPlayer window_;
    common::WindowDriver driver_{window_, false};
    double now_{0.0};
    long shown_{0};
};

}  // namespace

int main(int argc, char** argv) {
    const long presses = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 147;
    Display display;
    soak::PlayRun run;
    std::string error;
    if (!display.Open(error) || !run.Start(soak::Mode::Endless, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const auto frame = [&] { display.Frame(*run.eng); };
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
    display.Close();
    if (counted == 0) {
        std::fprintf(stderr, "no press was answered\n");
        return 1;
    }
    std::printf("%ld %.3f %ld\n", worst, static_cast<double>(total) / static_cast<double>(counted),
                counted);
    return 0;
}
