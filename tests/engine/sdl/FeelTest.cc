// How the level's pages and moments look in a real window: one dim over the whole window, bars
// included, under every page; only the page on top drawn; and none of it, transitions and all,
// moving a rule's step by a frame or holding a button's press back.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SdlCanvas.hpp"
#include "SdlTestSupport.hpp"
#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/sdl/FontLocator.hpp"
#include "engine/sdl/SdlRenderer.hpp"
#include "engine/sdl/SdlWindow.hpp"
#include "engine/sdl/ShareSheet.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/Game.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/hero/Nomlet.hpp"
#include "game/play/GameBoard.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The endless level in a landscape window (bars left and right of the portrait canvas).
class Feel : public ::testing::Test {
  protected:
    void SetUp() override {
        sdltest::UseHeadlessDrivers();
        std::string error;
        ASSERT_TRUE(canvas_.Open(900, 600, error)) << error;
    }
    void TearDown() override { canvas_.Close(); }

    // The mean brightness of the left bar, and of a patch of canvas, as last drawn.
    struct Light {
        double bar{0.0};
        double canvas{0.0};
    };
    Light Measure() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(canvas_.window.renderer(), &w, &h);
        const auto mean = [&](SDL_Rect r) {
            std::vector<std::uint8_t> px(static_cast<std::size_t>(r.w) * r.h * 4);
            EXPECT_EQ(SDL_RenderReadPixels(canvas_.window.renderer(), &r, SDL_PIXELFORMAT_RGBA32,
                                           px.data(), r.w * 4),
                      0);
            double sum = 0.0;
            for (std::size_t i = 0; i < px.size(); i += 4) {
                sum += px[i] + px[i + 1] + px[i + 2];
            }
            return sum / (3.0 * r.w * r.h);
        };
        // The top left of the window is bar; the top of the canvas is the score line's sky.
        return Light{mean(SDL_Rect{4, 4, 120, h - 8}), mean(SDL_Rect{w / 2 - 20, 4, 40, 8})};
    }

    sdltest::Canvas canvas_;
};

struct Level {
    engine::SettingsStore store;
    engine::Engine eng{engine::Services{&store, nullptr, nullptr, nullptr}};
    game::SceneFiles files{ORBIVALE_SCENES_DIR};
    game::Game game{eng, files};

    Level() {
        game.state().endlessMode = true;
        std::string error;
        EXPECT_TRUE(eng.scenes().LoadNow("Level1", error)) << error;
    }
    engine::Scene& scene() { return *eng.activeScene(); }
};

TEST_F(Feel, EveryPageDimsTheWholeWindowBarsAndAll) {
    Level level;
    const auto run = [&](float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame) {
            level.eng.RunFrame(kFrame);
            canvas_.renderer->Draw(level.scene());
            canvas_.renderer->Present();
        }
    };
    run(4.5f);
    canvas_.renderer->Draw(level.scene());
    const Light open = Measure();
    ASSERT_GT(open.bar, 4.0) << "the bars show the night sky";
    const auto expectDimmed = [&](const char* page) {
        SCOPED_TRACE(page);
        canvas_.renderer->Draw(level.scene());
        const Light now = Measure();
        EXPECT_LT(now.bar, 0.55 * open.bar) << "the bar beside the canvas is not dimmed";
        EXPECT_LT(now.canvas, 0.55 * open.canvas) << "the canvas is not dimmed";
        canvas_.renderer->Present();
    };
    ASSERT_TRUE(level.eng.QueuePress("PauseButton"));
    run(1.0f);
    expectDimmed("pause");
    ASSERT_TRUE(level.eng.QueuePress("SettingsButton"));
    run(0.5f);
    expectDimmed("settings");
    ASSERT_TRUE(level.eng.QueuePress("CloseSettingsButton"));
    run(0.5f);
    expectDimmed("pause again");
    ASSERT_TRUE(level.eng.QueuePress("ResumeButton"));
    run(0.5f);
    canvas_.renderer->Draw(level.scene());
    EXPECT_NEAR(Measure().bar, open.bar, 0.5) << "the dim went with the last page";
    canvas_.renderer->Present();
    // The game-over page, as the game shows it.
    level.scene().FindAny("FailedPage")->SetActive(true);
    run(0.5f);
    expectDimmed("game over");
    level.scene().FindAny("FailedPage")->SetActive(false);
    run(0.5f);
    // The share sheet and the notices are drawn over the frame with the same dim.
    engine::sdl::ShareSheet sheet;
    sheet.Show("Share Via", "Orbivale", "text");
    canvas_.renderer->Draw(level.scene());
    canvas_.renderer->DrawSheet(sheet);
    const Light shared = Measure();
    EXPECT_LT(shared.bar, 0.55 * open.bar) << "the share sheet leaves the bars bright";
    canvas_.renderer->Present();
}

// Only the page on top is drawn: with the settings page open, nothing of the pause panel shows
// above or below it.
TEST_F(Feel, TheSettingsPageReplacesThePausePanelsLook) {
    Level level;
    const auto run = [&](float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame) {
            level.eng.RunFrame(kFrame);
            canvas_.renderer->Draw(level.scene());
            canvas_.renderer->Present();
        }
    };
    run(4.5f);
    ASSERT_TRUE(level.eng.QueuePress("PauseButton"));
    run(1.0f);
    ASSERT_TRUE(level.eng.QueuePress("SettingsButton"));
    run(0.5f);
    canvas_.renderer->Draw(level.scene());
    const Light both = Measure();
    canvas_.renderer->Present();
    // The same frame with the pause page taken away is the same picture.
    level.scene().FindAny("PausePage")->SetActive(false);
    canvas_.renderer->Draw(level.scene());
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(canvas_.window.renderer(), &w, &h);
    std::vector<std::uint8_t> alone(static_cast<std::size_t>(w) * h * 4);
    ASSERT_EQ(SDL_RenderReadPixels(canvas_.window.renderer(), nullptr, SDL_PIXELFORMAT_RGBA32,
                                   alone.data(), w * 4),
              0);
    canvas_.renderer->Present();
    level.scene().FindAny("PausePage")->SetActive(true);
    canvas_.renderer->Draw(level.scene());
    std::vector<std::uint8_t> over(alone.size());
    ASSERT_EQ(SDL_RenderReadPixels(canvas_.window.renderer(), nullptr, SDL_PIXELFORMAT_RGBA32,
                                   over.data(), w * 4),
              0);
    canvas_.renderer->Present();
    EXPECT_EQ(over, alone) << "the pause panel shows round the settings page";
    EXPECT_LT(both.bar, 60.0);
}

// What a frame of the rules shows, for comparing runs.
std::string Step(engine::Engine& e) {
    const engine::Scene& s = *e.activeScene();
    const engine::SceneObject* hero = s.Find("Nomlet");
    std::string out = s.name() + " " + std::to_string(e.time().timeScale) + " " +
                      std::to_string(game::State(e).playerOneScore) + " " +
                      std::to_string(game::State(e).pause);
    if (hero != nullptr) {
        out += " " + std::to_string(hero->position().x) + "," + std::to_string(hero->position().y);
    }
    for (const char* page :
         {"PausePage", "SettingPage", "FailedPage", "HomePage", "SelectionMode"}) {
        const engine::SceneObject* o = s.FindAny(page);
        out += o != nullptr && o->activeInHierarchy() ? " +" : " -";
    }
    return out;
}

// A session through the home page, a level, its pause and settings pages, played once with no
// window and once drawn into one frame by frame (transitions, moments, the dim): the rules take
// every step on the same frame, and every press lands on the frame it was made, mid-transition.
TEST_F(Feel, DrawingTransitionsMovesNoStepOfTheRules) {
    struct Press {
        int frame;
        const char* button;
    };
    const std::vector<Press> presses{{30, "PlayButton"},           {31, "EndlessButton"},
                                     {600, "PauseButton"},         {602, "ResumeButton"},
                                     {700, "PauseButton"},         {760, "SettingsButton"},
                                     {762, "CloseSettingsButton"}, {764, "ResumeButton"}};
    const auto play = [&](bool drawn) {
        engine::SettingsStore store;
        engine::Engine eng{engine::Services{&store, nullptr, nullptr, nullptr}, 7};
        game::SceneFiles files{ORBIVALE_SCENES_DIR};
        game::Game fresh(eng, files);
        std::string error;
        EXPECT_TRUE(eng.scenes().LoadNow("GameMenu", error)) << error;
        game::Autopilot pilot;
        std::vector<std::string> steps;
        std::size_t next = 0;
        for (int frame = 0; frame < 1100; ++frame) {
            for (; next < presses.size() && presses[next].frame == frame; ++next) {
                EXPECT_TRUE(eng.QueuePress(presses[next].button)) << presses[next].button;
            }
            if (eng.activeScene()->Find("Game") != nullptr) {
                pilot.Drive(eng);
            }
            eng.RunFrame(kFrame);
            steps.push_back(Step(eng));
            if (drawn) {
                canvas_.renderer->Draw(*eng.activeScene());
                canvas_.renderer->Present();
            }
        }
        return steps;
    };
    const std::vector<std::string> plain = play(false);
    const std::vector<std::string> drawn = play(true);
    ASSERT_EQ(plain.size(), drawn.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        ASSERT_EQ(plain[i], drawn[i]) << "frame " << i;
    }
    // Each press took effect on its own frame, while its page was still coming in.
    EXPECT_NE(plain[600].find(" 1 "), std::string::npos) << plain[600];
    EXPECT_EQ(plain[600].substr(plain[600].size() - 10, 2), " +") << "pause page: " << plain[600];
    EXPECT_EQ(plain[602].substr(plain[602].size() - 10, 2), " -") << "resumed: " << plain[602];
    EXPECT_EQ(plain[760].substr(plain[760].size() - 8, 2), " +") << "settings: " << plain[760];
    EXPECT_EQ(plain[762].substr(plain[762].size() - 8, 2), " -") << "closed: " << plain[762];
}

}  // namespace

namespace {

// The focus ring follows the buttons' rounded corners: gold along the middle of each side, and
// nothing gold out at the square corner of its box.
TEST_F(Feel, TheFocusRingIsRounded) {
    engine::SettingsStore store;
    engine::Engine eng{engine::Services{&store, nullptr, nullptr, nullptr}};
    game::SceneFiles files{ORBIVALE_SCENES_DIR};
    game::Game game{eng, files};
    std::string error;
    ASSERT_TRUE(eng.scenes().LoadNow("GameMenu", error)) << error;
    eng.RunFrame(kFrame);
    const engine::SceneObject& play = *eng.activeScene()->FindAny("PlayButton");
    const engine::sdl::CanvasRect button =
        engine::sdl::PlaceOnCanvas(play, play.GetComponent<engine::Button>()->rect);
    canvas_.renderer->Draw(*eng.activeScene());
    canvas_.renderer->DrawFocus(button);
    const engine::sdl::CanvasLayout layout = canvas_.window.OutputLayout();
    const auto gold = [&](engine::Vec2 canvas) {
        const engine::Vec2 at = layout.ToSurface(canvas);
        SDL_Rect r{static_cast<int>(at.x), static_cast<int>(at.y), 1, 1};
        std::uint8_t px[4] = {};
        EXPECT_EQ(
            SDL_RenderReadPixels(canvas_.window.renderer(), &r, SDL_PIXELFORMAT_RGBA32, px, 4), 0);
        return px[0] > 200 && px[1] > 170 && px[2] < 140;
    };
    // Gold somewhere in the few pixels just outside each side's middle.
    const auto goldOut = [&](engine::Vec2 from, engine::Vec2 way) {
        for (float d = 0.0f; d <= 10.0f; d += 0.5f) {
            if (gold(from + way * d)) {
                return true;
            }
        }
        return false;
    };
    const engine::Vec2 c = button.centre, half = button.size * 0.5f;
    EXPECT_TRUE(goldOut({c.x, c.y + half.y}, {0.0f, 1.0f})) << "top";
    EXPECT_TRUE(goldOut({c.x, c.y - half.y}, {0.0f, -1.0f})) << "bottom";
    EXPECT_TRUE(goldOut({c.x - half.x, c.y}, {-1.0f, 0.0f})) << "left";
    EXPECT_TRUE(goldOut({c.x + half.x, c.y}, {1.0f, 0.0f})) << "right";
    for (float d = 0.0f; d <= 6.0f; d += 1.0f) {
        EXPECT_FALSE(gold({c.x - half.x - d, c.y + half.y + d})) << "a square corner, " << d;
    }
    canvas_.renderer->Present();
}

}  // namespace
