// The desktop frame: "Level1" in play drawn by the software renderer in a 540 by 960 window.
// Prints three numbers: the median milliseconds of a frame (run, draw, present), the
// milliseconds from start to the first drawn frame, and the peak memory in KiB.
//   orbivale-bench-desktop FRAMES [PELLETS]
// PELLETS 4 draws four pellets for every one of the maze: three more pictures beside each pellet,
// which play never touches, for the cost of a frame against the number of objects.
// Under callgrind, --toggle-collect=CountedFrame counts the instructions of the frames of play
// after the first FRAMES / 3, by when every picture of the level has been painted.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "engine/sdl/SdlPlayer.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/Game.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/look/GameLook.hpp"

namespace {

// One frame of play, drawn and shown; apart, so callgrind can count it alone.
[[gnu::noinline]] void OneFrame(engine::Engine& eng, engine::sdl::SdlPlayer& player, float step) {
    eng.RunFrame(step);
    player.Present(eng);
}
[[gnu::noinline]] void CountedFrame(engine::Engine& eng, engine::sdl::SdlPlayer& player,
                                    float step) {
    OneFrame(eng, player, step);
}

// More pellet pictures beside each pellet of the maze, a quarter of a cell apart to its right,
// in the maze's own pellet folder.
void AddPellets(engine::Scene& scene, int times) {
    engine::SceneObject* folder = scene.FindAny("Pellets");
    if (folder == nullptr || times <= 1) {
        return;
    }
    std::vector<engine::Vec3> spots;
    for (engine::SceneObject* pellet : folder->children()) {
        const auto* r = pellet->GetComponent<engine::SpriteRenderer>();
        if (r != nullptr && r->sprite.Name() == "pellet") {
            spots.push_back(pellet->position());
        }
    }
    for (const engine::Vec3 at : spots) {
        for (int k = 1; k < times; ++k) {
            engine::SceneObject& o = scene.CreateObject("ExtraPellet", folder);
            const float step = 0.25f * static_cast<float>(k);
            o.SetPosition({at.x + step, at.y, at.z});
            auto& r = o.AddComponent<engine::SpriteRenderer>();
            r.sprite = engine::Sprite("pellet");
            r.size = {0.3f, 0.3f};
            r.sortingOrder = 1;
        }
    }
}

// A window of the size the benchmark measures, drawn in software and not held to the display.
bool OpenPlayer(engine::sdl::SdlPlayer& player, const game::look::GameLook& look,
                std::string& error) {
    engine::sdl::SdlPlayerOptions options;
    options.look = &look;
    options.softwareRenderer = true;
    options.fitToDisplay = false;
    options.vsync = false;  // the cost of a frame, not the display's rate
    options.sound = false;
    return player.Open(options, error);
}

struct Timings {
    double startup = 0;         // milliseconds from start to the first drawn frame
    std::vector<double> costs;  // milliseconds of each frame of play that counts
};

// Plays the level under the autopilot: 4.25 s of opening, then the frames of play that count.
Timings Play(engine::Engine& eng, engine::sdl::SdlPlayer& player, int frames, int pellets,
             std::chrono::steady_clock::time_point begin) {
    using Clock = std::chrono::steady_clock;
    game::Autopilot autopilot;
    constexpr float kStep = 1.0f / 60.0f;
    Timings timings;
    const int opening = 260;
    for (int i = 0; i < opening + frames && player.PumpEvents(eng); ++i) {
        autopilot.Drive(eng);
        if (i == 1 && eng.activeScene() != nullptr) {
            // After the level's start, so the board grid holds only the maze's own cells.
            AddPellets(*eng.activeScene(), pellets);
        }
        const auto t0 = Clock::now();
        if (i >= opening + frames / 3) {
            CountedFrame(eng, player, kStep);
        } else {
            OneFrame(eng, player, kStep);
        }
        const auto t1 = Clock::now();
        if (i == 0) {
            timings.startup = std::chrono::duration<double, std::milli>(t1 - begin).count();
        }
        if (i >= opening) {
            timings.costs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
    }
    return timings;
}

}  // namespace

int main(int argc, char** argv) {
    const auto begin = std::chrono::steady_clock::now();
    const int frames = argc > 1 ? std::max(0, std::atoi(argv[1])) : 900;
    const int pellets = argc > 2 ? std::atoi(argv[2]) : 1;
    const game::look::GameLook look;
    engine::sdl::SdlPlayer player;
    std::string error;
    if (!OpenPlayer(player, look, error)) {
        std::fprintf(stderr, "orbivale-bench-desktop: %s\n", error.c_str());
        return 1;
    }
    engine::SettingsStore store;
    store.SetInt("playerOneLeveltoken", 1);
    engine::Engine eng(engine::Services{&store, nullptr, nullptr, nullptr});
    game::SceneFiles files(ORBIVALE_SCENES_DIR);
    game::Game fresh(eng, files);
    fresh.state().endlessMode = true;
    if (!eng.scenes().LoadNow("Level1", error)) {
        std::fprintf(stderr, "orbivale-bench-desktop: %s\n", error.c_str());
        return 1;
    }
    Timings timings = Play(eng, player, frames, pellets, begin);
    player.Close();
    std::vector<double>& costs = timings.costs;
    std::sort(costs.begin(), costs.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.3f %.1f %ld\n", costs.empty() ? 0.0 : costs[costs.size() / 2], timings.startup,
                usage.ru_maxrss);
    return 0;
}
