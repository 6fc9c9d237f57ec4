// Play makes no heap allocation: a frame of a level in play, deaths, eaten ghosts and bonus
// items included, runs on memory the scene set aside when it loaded. Scene loads and the
// level's opening may allocate; they are left out of the count.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/play/GameBoard.hpp"
#include "tests/soak/PlayRun.hpp"

#include "tests/soak/CountingAllocator.hpp"

namespace {

// Plays the endless level until the game is over (or `maxFrames` have run); returns the
// allocations made by the frames in play, and how many such frames ran.
struct Session {
    std::uint64_t allocations{0};
    int frames{0};
    int deaths{0};
    bool over{false};
};

Session Play(soak::PlayRun& run, soak::Swiper& swiper, int maxFrames) {
    Session s;
    std::string error;
    EXPECT_TRUE(run.Start(soak::Mode::Endless, error)) << error;
    engine::Engine& e = *run.eng;
    for (int i = 0; i < soak::kOpeningFrames; ++i) {
        swiper.Drive(e);
        e.RunFrame(soak::kFrame);
    }
    std::int32_t lives = game::State(e).nomletLives;
    while (s.frames < maxFrames) {
        swiper.Drive(e);
        const std::uint64_t before = alloccount::allocations;
        const bool recording = game::State(e).tape.running();
        alloccount::counting = true;
        e.RunFrame(soak::kFrame);
        alloccount::counting = false;
        if (e.sceneChanged()) {
            s.over = true;  // the frame that loads the next scene is a load, not play
            break;
        }
        // The frame a game ends on keeps its replay and enters it in the tables: a save, once
        // a game, not play.
        if (!(recording && !game::State(e).tape.running())) {
            s.allocations += alloccount::allocations - before;
        }
        ++s.frames;
        if (game::State(e).nomletLives < lives) {
            ++s.deaths;
        }
        lives = game::State(e).nomletLives;
    }
    return s;
}

TEST(Allocation, TenThousandFramesOfEndlessPlayMakeNoHeapAllocation) {
#if !ORBIVALE_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
#endif
    soak::PlayRun run;
    soak::Swiper swiper(7);
    // One game first: what a process sets up once (sound names, the pools of sequence frames,
    // the stored high score key, the sound list of the engine) is set up by then.
    const Session warm = Play(run, swiper, 20000);
    ASSERT_TRUE(warm.over) << "the first game should end within 20000 frames";

    std::uint64_t allocations = 0;
    int frames = 0;
    int deaths = 0;
    while (frames < 10000) {
        const Session s = Play(run, swiper, 10000 - frames);
        allocations += s.allocations;
        frames += s.frames;
        deaths += s.deaths;
        ASSERT_GT(s.frames, 0);
    }
    EXPECT_EQ(allocations, 0u) << "over " << frames << " frames of play";
    // The count means something only if the rarer paths of play ran in it.
    EXPECT_GT(deaths, 0);
}

}  // namespace
