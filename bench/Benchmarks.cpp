// The frame thread's costs: a frame of the endless level in play, loading that level from its
// file, and a stored write with its save.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/Fixtures.hpp"
#include "engine/Scene.hpp"
#include "engine/store/FileSettingsStore.hpp"
#include "game/data/SceneLoader.hpp"
#include "tests/soak/PlayRun.hpp"

namespace {

// One frame of "Level1" after its opening, the hero steered by swipes and the ghosts chasing.
// When the game ends the level is loaded again with the clock stopped, so only play is timed.
void BM_Level1Frame(benchmark::State& state) {
    soak::PlayRun run;
    soak::Swiper swiper(7);
    std::string error;
    const auto start = [&] {
        if (!run.Start(soak::Mode::Endless, error)) {
            state.SkipWithError(error.c_str());
            return false;
        }
        for (int i = 0; i < soak::kOpeningFrames; ++i) {
            swiper.Drive(*run.eng);
            run.eng->RunFrame(soak::kFrame);
        }
        return true;
    };
    if (!start()) {
        return;
    }
    for (auto _ : state) {
        swiper.Drive(*run.eng);
        run.eng->RunFrame(soak::kFrame);
        if (run.eng->sceneChanged()) {
            state.PauseTiming();
            const bool ok = start();
            state.ResumeTiming();
            if (!ok) {
                return;
            }
        }
    }
}
BENCHMARK(BM_Level1Frame);

// "Level1" read from its file into a new scene, includes and all.
void BM_LoadLevel1(benchmark::State& state) {
    soak::PlayRun run;
    run.game->state().endlessMode = true;
    const std::string dir = ORBIVALE_SCENES_DIR;
    for (auto _ : state) {
        game::LoadResult r = game::LoadScene(dir, "Level1", 10, *run.eng);
        if (!r.scene) {
            state.SkipWithError("Level1 did not load");
            return;
        }
        benchmark::DoNotOptimize(r.scene.get());
    }
}
BENCHMARK(BM_LoadLevel1)->Unit(benchmark::kMicrosecond);

// The frame that restarts "Level1" (a load asked for during it, carried out at its end), with
// the scene cold (asked for on the frame after the level loaded) or built ahead (asked for once
// the engine has built it ahead, half a second in). Argument: 1 for built ahead.
void BM_RestartFrame(benchmark::State& state) {
    const bool ahead = state.range(0) != 0;
    soak::PlayRun run;
    std::string error;
    if (!run.Start(soak::Mode::Endless, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        (void)run.eng->scenes().LoadNow("Level1", error);
        for (int i = 0; i < (ahead ? 40 : 1); ++i) {
            run.eng->RunFrame(soak::kFrame);
        }
        run.eng->scenes().LoadScene("Level1");
        state.ResumeTiming();
        run.eng->RunFrame(soak::kFrame);
    }
}
BENCHMARK(BM_RestartFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(200);

// The fixtures, made once for the whole run.
const bench::Fixtures& TheFixtures() {
    static const bench::Fixtures fixtures = [] {
        bench::Fixtures f;
        if (!f.Make()) {
            f = bench::Fixtures{};
        }
        return f;
    }();
    return fixtures;
}

// "Level1" with 1,600 more objects under eight tags: the cost of filing them must grow with
// their number, not faster.
void BM_LoadLevel1Objects1600(benchmark::State& state) {
    soak::PlayRun run;
    run.game->state().endlessMode = true;
    const std::string& dir = TheFixtures().objects;
    if (dir.empty()) {
        state.SkipWithError("the fixture folder could not be made");
        return;
    }
    for (auto _ : state) {
        game::LoadResult r =
            game::LoadScene(dir, "Level1Objects1600", 10, *run.eng, ORBIVALE_SCENES_DIR);
        if (!r.scene) {
            state.SkipWithError(r.errors.empty() ? "no scene" : r.errors.front().c_str());
            return;
        }
        benchmark::DoNotOptimize(r.scene.get());
    }
}
BENCHMARK(BM_LoadLevel1Objects1600)->Unit(benchmark::kMicrosecond);

// The contacts of one frame of play (Scene::DeliverContacts alone) in "Level1", and in the
// same level with 16 ghosts; the scene as it stands after the opening and a second of play.
void Contacts(benchmark::State& state, const std::string& folder) {
    soak::PlayRun run;
    game::SceneFiles files(folder, false, ORBIVALE_SCENES_DIR);
    run.eng->scenes().SetSource(&files);
    std::string error;
    if (folder.empty() || !run.Start(soak::Mode::Endless, error)) {
        state.SkipWithError(error.empty() ? "the fixture folder could not be made" : error.c_str());
        return;
    }
    for (int i = 0; i < soak::kOpeningFrames + 60; ++i) {
        run.eng->RunFrame(soak::kFrame);
    }
    engine::Scene& scene = *run.eng->activeScene();
    for (auto _ : state) {
        scene.DeliverContacts();
    }
}
void BM_ContactsLevel1(benchmark::State& state) {
    Contacts(state, std::string(ORBIVALE_SCENES_DIR));
}
void BM_Contacts16Ghosts(benchmark::State& state) {
    Contacts(state, TheFixtures().ghosts);
}
BENCHMARK(BM_ContactsLevel1);
BENCHMARK(BM_Contacts16Ghosts);

// What the frame thread waits for when the game stores a value: SetInt, then Save.
void BM_SettingsSetIntSave(benchmark::State& state) {
    char tmpl[] = "/tmp/orbivale-bench-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (dir == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = std::string(dir) + "/settings.toml";
    {
        engine::FileSettingsStore store(path, [](std::string_view) {});
        store.Load();
        std::int32_t value = 0;
        for (auto _ : state) {
            store.SetInt("highscore", ++value);
            store.Save();
        }
    }
    // The store may finish its writing when it goes; the folder is removed after that.
    std::remove(path.c_str());
    ::rmdir(dir);
}
BENCHMARK(BM_SettingsSetIntSave)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
