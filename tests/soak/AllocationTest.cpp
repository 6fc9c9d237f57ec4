// Play makes no heap allocation: a frame of a level in play, deaths, eaten ghosts and bonus
// items included, runs on memory the scene set aside when it loaded. Scene loads and the
// level's opening may allocate; they are left out of the count.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "game/play/GameBoard.hpp"
#include "tests/soak/PlayRun.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define ORBIVALE_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORBIVALE_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef ORBIVALE_COUNT_ALLOCATIONS
#define ORBIVALE_COUNT_ALLOCATIONS 1
#endif

namespace {
// Per thread and only while set, so other tests and other threads are untouched by the count.
constinit thread_local bool tCounting = false;
constinit thread_local std::uint64_t tAllocations = 0;
}  // namespace

#if ORBIVALE_COUNT_ALLOCATIONS
// The sanitizer's allocator must stay in charge under AddressSanitizer, so only plain builds
// replace the global allocation functions; they hand out malloc memory, as the default ones do.
void* operator new(std::size_t size) {
    if (tCounting) {
        ++tAllocations;
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return ::operator new(size, std::nothrow);
}
// g++ pairs the free with the nothrow new it inlines here and sees a mismatch; the memory came
// from malloc in this file's own operator new, so the pairing is right.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept {
    std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
void operator delete[](void* p) noexcept {
    ::operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
    ::operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    ::operator delete(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    ::operator delete(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    ::operator delete(p);
}
#endif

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
    std::int32_t lives = game::GameBoard::nomletLives;
    while (s.frames < maxFrames) {
        swiper.Drive(e);
        const std::uint64_t before = tAllocations;
        tCounting = true;
        e.RunFrame(soak::kFrame);
        tCounting = false;
        if (e.sceneChanged()) {
            s.over = true;  // the frame that loads the next scene is a load, not play
            break;
        }
        s.allocations += tAllocations - before;
        ++s.frames;
        if (game::GameBoard::nomletLives < lives) {
            ++s.deaths;
        }
        lives = game::GameBoard::nomletLives;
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
