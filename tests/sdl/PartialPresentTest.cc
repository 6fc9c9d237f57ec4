// The software renderer sends the display only what changed in a frame. Here a stand-in display
// takes exactly what each present sends, while the endless maze is played for a while; after
// every frame it must hold the frame that was drawn, pixel for pixel.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SdlTestSupport.hpp"
#include "engine/Engine.hpp"
#include "engine/SettingsStore.hpp"
#include "engine/sdl/FontLocator.hpp"
#include "engine/sdl/SdlRenderer.hpp"
#include "engine/sdl/SdlWindow.hpp"
#include "game/Boot.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/GameMenu.hpp"

namespace {

// Pixel buffers here are packed rows of kWidth four-byte pixels, so pixel (x, y) sits at index y *
// kWidth + x.
constexpr int kWidth = 540, kHeight = 960;

// Reads back the whole target, since a null rectangle means all of it. A failed read is reported,
// yet the buffer is still returned.
std::vector<std::uint32_t> ReadWindow(SDL_Renderer* r) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), kWidth * 4),
              0)
        << SDL_GetError();
    return pixels;
}

TEST(PartialPresent, TheDisplayAlwaysEndsUpHoldingTheWholeFrame) {
    // SDL picks its video driver when video starts, so this has to come before the window opens.
    sdltest::UseHeadlessDrivers();
    std::string error;
    const std::string font = engine::sdl::FontLocator::Find("DejaVu Sans:style=Bold", error);
    ASSERT_FALSE(font.empty()) << error;
    engine::sdl::SdlWindow window;
    engine::sdl::SdlWindowOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.softwareRenderer = true;
    // The buffers and bounds below are fixed at kWidth by kHeight, so the window must keep the
    // size asked for.
    o.fitToDisplay = false;
    ASSERT_TRUE(window.Open(o, error)) << error;
    auto renderer = std::make_unique<engine::sdl::SdlRenderer>(window, font);
    ASSERT_TRUE(renderer->Open(error)) << error;

    engine::SettingsStore store;
    engine::Engine eng(engine::Services{&store, nullptr, nullptr, nullptr});
    game::SceneFiles files(game::DefaultDataDir());
    game::Boot(eng, files);
    game::GameMenu::endlessMode = true;
    ASSERT_TRUE(eng.scenes().LoadNow("Level1", error)) << error;
    game::Autopilot autopilot;

    std::vector<std::uint32_t> display;
    int partial = 0;
    // At 60 frames a second this is 25 s, the first 4.25 s of which pass before anything moves.
    const int frames = 1500;  // the opening, then 20 s of play: pellets, ghosts, labels
    for (int frame = 0; frame < frames; ++frame) {
        autopilot.Drive(eng);
        eng.RunFrame(1.0f / 60.0f);
        ASSERT_NE(eng.activeScene(), nullptr);
        renderer->Draw(*eng.activeScene());
        renderer->Present();
        const std::vector<std::uint32_t> drawn = ReadWindow(window.renderer());
        if (renderer->shownWhole()) {
            // A whole present replaces everything the display held, so there is nothing older left
            // to compare.
            display = drawn;
            continue;
        }
        // Until a whole present fills it, display is empty, and the copies below would write
        // outside it.
        ASSERT_EQ(display.size(), drawn.size()) << "the first frame is shown whole";
        ++partial;
        // Only these areas are copied. A pixel that changed outside them keeps its old value and
        // is caught by the row comparison, even when the list is empty.
        for (const SDL_Rect& r : renderer->shownAreas()) {
            ASSERT_GE(r.x, 0);
            ASSERT_GE(r.y, 0);
            // The right and bottom edges are exclusive: x = 500 with w = 40 ends at 540 and still
            // fits. One more would spill into the next row.
            ASSERT_LE(r.x + r.w, kWidth);
            ASSERT_LE(r.y + r.h, kHeight);
            for (int y = r.y; y < r.y + r.h; ++y) {
                const std::size_t at = static_cast<std::size_t>(y) * kWidth + r.x;
                std::memcpy(display.data() + at, drawn.data() + at,
                            static_cast<std::size_t>(r.w) * 4);
            }
        }
        for (int y = 0; y < kHeight; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * kWidth;
            if (std::memcmp(display.data() + at, drawn.data() + at, kWidth * 4) != 0) {
                int x = 0;
                // This needs no bound, because memcmp has just found a difference within this row.
                while (display[at + x] == drawn[at + x]) {
                    ++x;
                }
                FAIL() << "frame " << frame << ": the display is stale at (" << x << ", " << y
                       << ")";
            }
        }
    }
    // Most frames must have gone the partial way, or this shows nothing.
    EXPECT_GT(partial, frames * 8 / 10);
    // The renderer was made from the window, so it goes first; SDL_Quit waits until both are
    // finished with.
    renderer.reset();
    window.Close();
    engine::sdl::FontLocator::Shutdown();
    SDL_Quit();
}

}  // namespace
