// The game's flashes held against the three-flashes-a-second rule, in a real window frame by
// frame: a flash is a pair of opposite changes of relative luminance, each of at least a tenth
// of the whole range over at least a quarter of the screen, and no second of play may hold more
// than three. Measured for the win's maze flash and the frightened ghosts' blink, as the level
// sets them and with reduced flashing (the options page).
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "SdlCanvas.hpp"
#include "SdlTestSupport.hpp"
#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/sdl/FontLocator.hpp"
#include "engine/sdl/PngWriter.hpp"
#include "engine/sdl/SdlRenderer.hpp"
#include "engine/sdl/SdlWindow.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/Game.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/Options.hpp"
#include "game/ghosts/Ghost.hpp"
#include "game/play/GameBoard.hpp"
#include "game/play/Show.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kStep = 2;  // every second pixel each way: a quarter of the screen is still that

// Relative luminance of an sRGB byte triple, 0 to 1.
float Luminance(const std::uint8_t* p) {
    const auto lin = [](std::uint8_t v) {
        const float c = static_cast<float>(v) / 255.0f;
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(p[0]) + 0.7152f * lin(p[1]) + 0.0722f * lin(p[2]);
}

// What the measurement found over a stretch of frames.
struct Flashes {
    double flipArea{0.0};  // the largest share of the screen one frame's change covered
    int mostFlips{0};      // the most opposite changes over `seen` of the screen in a second
    int mostPerSecond{0};  // the most flashes (pairs of opposite changes) over a quarter
};

class Flash : public ::testing::Test {
  protected:
    void SetUp() override {
        sdltest::UseHeadlessDrivers();
        std::string error;
        ASSERT_TRUE(canvas_.Open(540, 960, error)) << error;
    }
    void TearDown() override { canvas_.Close(); }

    // Keeps the changes of the last second, a change of the same sign as the one before counting
    // with it.
    static void Count(std::deque<std::pair<float, int>>& list, float t, int sign) {
        if (sign != 0 && (list.empty() || list.back().second != sign)) {
            list.emplace_back(t, sign);
        }
        while (!list.empty() && list.front().first <= t - 1.0f) {
            list.pop_front();
        }
    }

    // ORBIVALE_FLASH_SHOTS=PREFIX saves a few of the measured frames, for a person to look at.
    void Photograph(float t) {
        const char* prefix = std::getenv("ORBIVALE_FLASH_SHOTS");
        const int tenth = static_cast<int>(std::lround(t * 10.0f));
        if (prefix == nullptr ||
            std::abs(t * 10.0f - static_cast<float>(tenth)) > 0.5f * kFrame * 10.0f ||
            tenth % 2 != 0 || tenth > 8) {
            return;
        }
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(canvas_.window.renderer(), &w, &h);
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
        SDL_RenderReadPixels(canvas_.window.renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, px.data(),
                             w * 4);
        std::string error;
        engine::sdl::PngWriter::Write(
            std::string(prefix) + shotName_ + "-" + std::to_string(tenth) + ".png", w, h, px.data(),
            static_cast<std::size_t>(w) * 4, error);
    }
    std::string shotName_;

    std::vector<float> Frame() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(canvas_.window.renderer(), &w, &h);
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
        EXPECT_EQ(SDL_RenderReadPixels(canvas_.window.renderer(), nullptr, SDL_PIXELFORMAT_RGBA32,
                                       px.data(), w * 4),
                  0);
        std::vector<float> lum;
        lum.reserve(static_cast<std::size_t>(w / kStep) * (h / kStep));
        for (int y = 0; y < h; y += kStep) {
            for (int x = 0; x < w; x += kStep) {
                lum.push_back(Luminance(&px[(static_cast<std::size_t>(y) * w + x) * 4]));
            }
        }
        return lum;
    }

    // Runs and draws `seconds` of play, measuring every frame against the one before.
    // Changes over less than `seen` of the screen are not counted as flips at all.
    template <class Level>
    Flashes Measure(Level& level, float seconds, double seen = 0.05) {
        Flashes out;
        std::vector<float> last;
        std::deque<std::pair<float, int>> changes;  // time and sign of each change of a quarter
        std::deque<std::pair<float, int>> flips;    // and of each change over `seen`
        for (float t = 0.0f; t < seconds; t += kFrame) {
            level.eng.RunFrame(kFrame);
            canvas_.renderer->Draw(level.scene());
            std::vector<float> now = Frame();
            Photograph(t);
            canvas_.renderer->Present();
            if (!last.empty()) {
                std::size_t up = 0, down = 0;
                for (std::size_t i = 0; i < now.size(); ++i) {
                    const float d = now[i] - last[i];
                    up += d >= 0.1f ? 1 : 0;
                    down += d <= -0.1f ? 1 : 0;
                }
                const double n = static_cast<double>(now.size());
                const double area = static_cast<double>(std::max(up, down)) / n;
                const int sign = up >= down ? 1 : -1;
                Count(changes, t, area >= 0.25 ? sign : 0);
                Count(flips, t, area >= seen ? sign : 0);
                if (area >= seen) {
                    out.flipArea = std::max(out.flipArea, area);
                }
                out.mostPerSecond =
                    std::max(out.mostPerSecond, static_cast<int>(changes.size()) / 2);
                out.mostFlips = std::max(out.mostFlips, static_cast<int>(flips.size()));
            }
            last = std::move(now);
        }
        return out;
    }

    sdltest::Canvas canvas_;
};

struct Level {
    engine::SettingsStore store;
    engine::Engine eng{engine::Services{&store, nullptr, nullptr, nullptr}};
    game::SceneFiles files{ORBIVALE_SCENES_DIR};
    game::Game game{eng, files};

    explicit Level(bool reduced) {
        if (reduced) {
            store.SetInt(game::keys::kReduceFlash, 1);
        }
        game.state().endlessMode = true;
        std::string error;
        EXPECT_TRUE(eng.scenes().LoadNow("Level1", error)) << error;
    }
    engine::Scene& scene() { return *eng.activeScene(); }
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame) {
            eng.RunFrame(kFrame);
        }
    }
};

// The level's flash flips the maze about eight times a second, four flashes, but its wall lines
// change over a tenth of the screen: short of the quarter, so it breaks no rule. Reduced, it flips
// twice a second, so it would not even if it covered the screen.
TEST_F(Flash, TheWinsMazeFlashBreaksNoRuleAndReducedItIsSlow) {
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced" : "as the level sets it");
        Level level(reduced);
        level.Run(4.5f);
        auto& board = *level.scene().Find("Game")->GetComponent<game::GameBoard>();
        board.playerOnePelletsConsume = board.totalPellets;
        level.Run(1.95f);  // the freeze before the flash
        shotName_ = reduced ? "win-reduced" : "win";
        const Flashes f = Measure(level, 2.0f);
        std::cout << "win flash" << (reduced ? " reduced" : "") << ": " << f.mostFlips
                  << " opposite changes in the worst second over " << 100 * f.flipArea
                  << "% of the screen; " << f.mostPerSecond << " flashes over a quarter\n";
        EXPECT_LE(f.mostPerSecond, 3);
        EXPECT_GT(f.flipArea, 0.05) << "the walls' change is measured";
        EXPECT_LT(f.flipArea, 0.25);
        if (reduced) {
            EXPECT_LE(f.mostFlips, 3) << "one flash a second at most";
        } else {
            EXPECT_GE(f.mostFlips, 7) << "the level's interval";
        }
    }
}

TEST_F(Flash, TheFrightenedBlinkBreaksNoRuleAndReducedItIsSlow) {
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced" : "as the level sets it");
        Level level(reduced);
        level.Run(4.5f);
        game::ForEachTagged<game::Ghost>(level.scene(), "Ghost",
                                         [](game::Ghost& g) { g.StartFrightenedMode(); });
        level.Run(7.0f);  // the blink starts at second 7 of the ten
        shotName_ = reduced ? "blink-reduced" : "blink";
        const Flashes f = Measure(level, 2.5f, 0.001);
        std::cout << "frightened blink" << (reduced ? " reduced" : "") << ": " << f.mostFlips
                  << " opposite changes in the worst second over " << 100 * f.flipArea
                  << "% of the screen; " << f.mostPerSecond << " flashes over a quarter\n";
        EXPECT_LE(f.mostPerSecond, 3);
        EXPECT_LT(f.flipArea, 0.25);
        // The ghosts go on moving, so a few small changes besides the blink's are counted too.
        if (reduced) {
            EXPECT_LE(f.mostFlips / 2, 3) << "three flashes a second at most, whatever their size";
        } else {
            EXPECT_GE(f.mostFlips, 8) << "the blink's 0.1 s";
        }
    }
}

}  // namespace
