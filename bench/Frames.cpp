// orbivale-bench-frames N: loads "Level1", plays its opening, then N frames under swipes.
// Run under callgrind with N and with 0, the difference is the cost of N frames of play.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/soak/PlayRun.hpp"

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
    soak::PlayRun run;
    soak::Swiper swiper(7);
    std::string error;
    if (!run.Start(soak::Mode::Endless, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    for (int i = 0; i < soak::kOpeningFrames; ++i) {
        swiper.Drive(*run.eng);
        run.eng->RunFrame(soak::kFrame);
    }
    long reloads = 0;
    for (long i = 0; i < frames; ++i) {
        swiper.Drive(*run.eng);
        run.eng->RunFrame(soak::kFrame);
        if (run.eng->sceneChanged()) {
            ++reloads;  // a game ended: counted, as the load's cost is then in the total
            if (!run.Start(soak::Mode::Endless, error)) {
                return 1;
            }
        }
    }
    std::printf("%ld frames, %ld reloads\n", frames, reloads);
    return 0;
}
