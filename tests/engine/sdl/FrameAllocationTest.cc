// A steady desktop frame makes no heap allocation of ours: the endless maze played and drawn
// by the software renderer, frame after frame, runs on memory set aside before. Frames that
// make a new picture (a label showing a new score, a size of a picture not painted before) may
// allocate for it and are left out; SDL's own allocations (malloc) are not counted.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SdlTestSupport.hpp"
#include "engine/Engine.hpp"
#include "engine/sdl/FontLocator.hpp"
#include "engine/sdl/SdlRenderer.hpp"
#include "engine/sdl/SdlWindow.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/Game.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/GameMenu.hpp"
#include "tests/soak/CountingAllocator.hpp"

namespace {

TEST(FrameAllocation, ASteadyDesktopFrameMakesNoHeapAllocation) {
#if !ORBIVALE_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
#endif
    sdltest::UseHeadlessDrivers();
    std::string error;
    const std::string font = engine::sdl::FontLocator::Find("DejaVu Sans:style=Bold", error);
    ASSERT_FALSE(font.empty()) << error;
    engine::sdl::SdlWindow window;
    engine::sdl::SdlWindowOptions o;
    o.width = 540;
    o.height = 960;
    o.softwareRenderer = true;
    o.fitToDisplay = false;
    ASSERT_TRUE(window.Open(o, error)) << error;
    auto renderer =
        std::make_unique<engine::sdl::SdlRenderer>(window, font, sdltest::Look().pictures());
    ASSERT_TRUE(renderer->Open(error)) << error;

    engine::SettingsStore store;
    engine::Engine eng(engine::Services{&store, nullptr, nullptr, nullptr});
    game::SceneFiles files(ORBIVALE_SCENES_DIR);
    game::Game fresh(eng, files);
    fresh.state().endlessMode = true;
    ASSERT_TRUE(eng.scenes().LoadNow("Level1", error)) << error;
    game::Autopilot autopilot;

    // The opening and some play first: every picture of the level is painted by then.
    const int warm = 900, counted = 1200;
    std::uint64_t allocations = 0;
    int steady = 0;
    for (int frame = 0; frame < warm + counted; ++frame) {
        autopilot.Drive(eng);
        const std::size_t labels = renderer->labels().size();
        const std::size_t pictures = renderer->art().textureCount();
        const std::uint64_t before = alloccount::allocations;
        alloccount::counting = frame >= warm;
        eng.RunFrame(1.0f / 60.0f);
        ASSERT_FALSE(eng.sceneChanged()) << "the level should last the whole run";
        renderer->Draw(*eng.activeScene());
        const bool made =
            renderer->labels().size() > labels || renderer->art().textureCount() > pictures;
        renderer->Present();
        alloccount::counting = false;
        if (frame >= warm && !made) {
            allocations += alloccount::allocations - before;
            ++steady;
        }
    }
    EXPECT_EQ(allocations, 0u) << "over " << steady << " steady frames";
    // Most frames draw only what was drawn before, or the count means little.
    EXPECT_GT(steady, counted * 3 / 4);
    renderer.reset();
    window.Close();
    engine::sdl::FontLocator::Shutdown();
    SDL_Quit();
}

}  // namespace
