// The desktop frame: "Level1" in play drawn by the software renderer in a 540 by 960 window.
// Prints three numbers: the median milliseconds of a frame (run, draw, present), the
// milliseconds from start to the first drawn frame, and the peak memory in KiB.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/SettingsStore.hpp"
#include "engine/sdl/SdlPlayer.hpp"
#include "game/Boot.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/look/GameLook.hpp"

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    const auto begin = Clock::now();
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 900;
    const game::look::GameLook look;
    engine::sdl::SdlPlayer player;
    engine::sdl::SdlPlayerOptions options;
    options.look = &look;
    options.softwareRenderer = true;
    options.fitToDisplay = false;
    options.vsync = false;  // the cost of a frame, not the display's rate
    options.sound = false;
    std::string error;
    if (!player.Open(options, error)) {
        std::fprintf(stderr, "orbivale-bench-desktop: %s\n", error.c_str());
        return 1;
    }
    engine::SettingsStore store;
    store.SetInt("playerOneLeveltoken", 1);
    engine::Engine eng(engine::Services{&store, nullptr, nullptr, nullptr});
    game::SceneFiles files(game::DefaultDataDir());
    game::Boot(eng, files);
    game::GameMenu::endlessMode = true;
    if (!eng.scenes().LoadNow("Level1", error)) {
        std::fprintf(stderr, "orbivale-bench-desktop: %s\n", error.c_str());
        return 1;
    }
    game::Autopilot autopilot;
    constexpr float kStep = 1.0f / 60.0f;
    double startup = 0;
    std::vector<double> costs;
    // 4.25 s of opening, then the frames of play that count.
    const int opening = 260;
    for (int i = 0; i < opening + frames && player.PumpEvents(eng); ++i) {
        autopilot.Drive(eng);
        const auto t0 = Clock::now();
        eng.RunFrame(kStep);
        player.Present(eng);
        const auto t1 = Clock::now();
        if (i == 0) {
            startup = std::chrono::duration<double, std::milli>(t1 - begin).count();
        }
        if (i >= opening) {
            costs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
    }
    player.Close();
    std::sort(costs.begin(), costs.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.3f %.1f %ld\n", costs.empty() ? 0.0 : costs[costs.size() / 2], startup,
                usage.ru_maxrss);
    return 0;
}
