// The software renderer redraws and sends the display only what changed in a frame. Here the
// endless maze is played for a while and drawn twice a frame: by a renderer working that way,
// whose sends land on a stand-in display, and by one made to redraw everything every frame.
// After every frame the display and the redrawn window must match pixel for pixel.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

namespace {

constexpr int kWidth = 540, kHeight = 960;

struct Screen {
    engine::sdl::SdlWindow window;
    std::unique_ptr<engine::sdl::SdlRenderer> renderer;

    void Open(const std::string& font) {
        engine::sdl::SdlWindowOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.softwareRenderer = true;
        o.fitToDisplay = false;
        std::string error;
        ASSERT_TRUE(window.Open(o, error)) << error;
        renderer =
            std::make_unique<engine::sdl::SdlRenderer>(window, font, sdltest::Look().pictures());
        ASSERT_TRUE(renderer->Open(error)) << error;
    }
    std::vector<std::uint32_t> Read() {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
        EXPECT_EQ(SDL_RenderReadPixels(window.renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                                       pixels.data(), kWidth * 4),
                  0)
            << SDL_GetError();
        return pixels;
    }
};

TEST(PartialPresent, TheDisplayAlwaysHoldsTheWholeFrame) {
    sdltest::UseHeadlessDrivers();
    std::string error;
    const std::string font = engine::sdl::FontLocator::Find("DejaVu Sans:style=Bold", error);
    ASSERT_FALSE(font.empty()) << error;
    Screen partly, whole;
    ASSERT_NO_FATAL_FAILURE(partly.Open(font));
    ASSERT_NO_FATAL_FAILURE(whole.Open(font));

    engine::SettingsStore store;
    engine::Engine eng(engine::Services{&store, nullptr, nullptr, nullptr});
    game::SceneFiles files(ORBIVALE_SCENES_DIR);
    game::Game fresh(eng, files);
    fresh.state().endlessMode = true;
    ASSERT_TRUE(eng.scenes().LoadNow("Level1", error)) << error;
    game::Autopilot autopilot;

    std::vector<std::uint32_t> display;
    int partial = 0;
    const int frames = 1500;  // the opening, then 20 s of play: pellets, ghosts, labels
    for (int frame = 0; frame < frames; ++frame) {
        autopilot.Drive(eng);
        eng.RunFrame(1.0f / 60.0f);
        ASSERT_NE(eng.activeScene(), nullptr);
        if (frame % 50 == 25) {
            // Drawn twice before one showing, as a screenshot does: the showing must send
            // what both drawings changed.
            partly.renderer->Draw(*eng.activeScene());
            eng.RunFrame(1.0f / 60.0f);
        }
        partly.renderer->Draw(*eng.activeScene());
        partly.renderer->Present();
        whole.renderer->RepaintAll();
        whole.renderer->Draw(*eng.activeScene());
        whole.renderer->Present();
        ASSERT_TRUE(whole.renderer->shownWhole());
        const std::vector<std::uint32_t> drawn = partly.Read();
        const std::vector<std::uint32_t> expected = whole.Read();
        if (partly.renderer->shownWhole()) {
            display = drawn;
        } else {
            ASSERT_EQ(display.size(), drawn.size()) << "the first frame is shown whole";
            ++partial;
            for (const SDL_Rect& r : partly.renderer->shownAreas()) {
                ASSERT_GE(r.x, 0);
                ASSERT_GE(r.y, 0);
                ASSERT_LE(r.x + r.w, kWidth);
                ASSERT_LE(r.y + r.h, kHeight);
                for (int y = r.y; y < r.y + r.h; ++y) {
                    const std::size_t at = static_cast<std::size_t>(y) * kWidth + r.x;
                    std::memcpy(display.data() + at, drawn.data() + at,
                                static_cast<std::size_t>(r.w) * 4);
                }
            }
        }
        for (int y = 0; y < kHeight; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * kWidth;
            if (std::memcmp(display.data() + at, expected.data() + at, std::size_t{kWidth} * 4) !=
                0) {
                int x = 0;
                while (display[at + x] == expected[at + x]) {
                    ++x;
                }
                FAIL() << "frame " << frame << ": the display differs from the whole frame at ("
                       << x << ", " << y << ")";
            }
        }
    }
    // Most frames must have gone the partial way, or this shows nothing.
    EXPECT_GT(partial, frames * 8 / 10);
    partly.renderer.reset();
    whole.renderer.reset();
    partly.window.Close();
    whole.window.Close();
    engine::sdl::FontLocator::Shutdown();
    SDL_Quit();
}

// The display scale changes and changes back before a frame is drawn at the passing one (a
// phone turned and turned back while the scene is held for its pictures): every picture was
// made again meanwhile, so the drawings that had stood still are drawn afresh, not from
// remembered pictures that are gone (or whose place a label has taken since).
TEST(PartialPresent, AScaleThatComesBackUndrawnDrawsTheWholeFrame) {
    sdltest::UseHeadlessDrivers();
    std::string error;
    const std::string font = engine::sdl::FontLocator::Find("DejaVu Sans:style=Bold", error);
    ASSERT_FALSE(font.empty()) << error;
    Screen partly, whole;
    ASSERT_NO_FATAL_FAILURE(partly.Open(font));
    ASSERT_NO_FATAL_FAILURE(whole.Open(font));

    engine::SettingsStore store;
    engine::Engine eng(engine::Services{&store, nullptr, nullptr, nullptr});
    game::SceneFiles files(ORBIVALE_SCENES_DIR);
    game::Game fresh(eng, files);
    fresh.state().endlessMode = true;
    ASSERT_TRUE(eng.scenes().LoadNow("Level1", error)) << error;
    for (int frame = 0; frame < 30; ++frame) {  // the pellets settle into the still layer
        eng.RunFrame(1.0f / 60.0f);
        partly.renderer->Draw(*eng.activeScene());
        partly.renderer->Present();
    }
    SDL_SetWindowSize(partly.window.window(), kWidth / 2, kHeight / 2);
    SDL_PumpEvents();
    // A frame held at the passing scale: its pictures and labels made, nothing drawn.
    static_cast<void>(partly.renderer->Holding(*eng.activeScene()));
    partly.renderer->Prepared(0.5);
    SDL_SetWindowSize(partly.window.window(), kWidth, kHeight);
    SDL_PumpEvents();
    partly.renderer->RepaintAll();  // as the player does when the window changes size
    partly.renderer->Draw(*eng.activeScene());
    partly.renderer->Present();
    whole.renderer->Draw(*eng.activeScene());
    whole.renderer->Present();
    const std::vector<std::uint32_t> drawn = partly.Read();
    const std::vector<std::uint32_t> expected = whole.Read();
    ASSERT_EQ(drawn.size(), expected.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        differ += drawn[i] != expected[i] ? 1 : 0;
    }
    EXPECT_EQ(differ, 0u) << "pixels differ from the frame drawn whole";
    partly.renderer.reset();
    whole.renderer.reset();
    partly.window.Close();
    whole.window.Close();
    engine::sdl::FontLocator::Shutdown();
    SDL_Quit();
}

}  // namespace
