// A won level as a player sees it: for the two seconds before the maze flashes the ghosts stand
// still, their animators switched off, and every picture drawn must be one the look paints
// (an unknown name is drawn as the magenta missing-picture box).
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "SdlCanvas.hpp"
#include "SdlTestSupport.hpp"
#include "engine/Engine.hpp"
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "engine/sdl/FontLocator.hpp"
#include "engine/sdl/SdlRenderer.hpp"
#include "engine/sdl/SdlWindow.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/Game.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/play/GameBoard.hpp"

namespace {

// The game's pictures, noting every name painted that they lack. Painting may run on other
// threads, so the notes are guarded.
class Noting final : public engine::Pictures {
  public:
    explicit Noting(const engine::Pictures& inner) : inner_(inner) {}
    bool Paint(std::string_view name, engine::paint::Raster& out, float scale) const override {
        const bool known = inner_.Paint(name, out, scale);
        if (!known) {
            const std::scoped_lock lock(mutex_);
            missing_.emplace(name);
        }
        return known;
    }
    [[nodiscard]] std::set<std::string> missing() const {
        const std::scoped_lock lock(mutex_);
        return missing_;
    }
    bool Has(std::string_view name) const override { return inner_.Has(name); }
    bool KeepsWorldSize(std::string_view name) const override {
        return inner_.KeepsWorldSize(name);
    }
    const Animation* Controller(std::string_view name) const override {
        return inner_.Controller(name);
    }
    SheetPictures Sheet() const override { return inner_.Sheet(); }
    const Entrance* EntranceOf(std::string_view name) const override {
        return inner_.EntranceOf(name);
    }
    float Pulse(std::string_view name, double time) const override {
        return inner_.Pulse(name, time);
    }
    GridLook GridOf(std::string_view sprite) const override { return inner_.GridOf(sprite); }
    std::string_view GridData() const override { return inner_.GridData(); }
    std::pair<int, int> GridCells(std::string_view grid) const override {
        return inner_.GridCells(grid);
    }
    GridPictures PaintGrid(std::string_view grid, float pixels, int margin) const override {
        return inner_.PaintGrid(grid, pixels, margin);
    }

  private:
    const engine::Pictures& inner_;
    mutable std::mutex mutex_;
    mutable std::set<std::string> missing_;
};

class WonLevel : public ::testing::Test {
  protected:
    void SetUp() override {
        sdltest::UseHeadlessDrivers();
        std::string error;
        ASSERT_TRUE(canvas_.Open(540, 960, error, pictures_)) << error;
        game_.state().endlessMode = true;
        ASSERT_TRUE(eng_.scenes().LoadNow("Level1", error)) << error;
    }
    void TearDown() override { canvas_.Close(); }
    // Plays and draws, as the player does, for `seconds`.
    void Play(float seconds) {
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) {
            eng_.RunFrame(1.0f / 60.0f);
            canvas_.renderer->Draw(*eng_.activeScene());
            canvas_.renderer->Present();
        }
    }
    game::GameBoard& Board() {
        return *eng_.activeScene()->Find("Game")->GetComponent<game::GameBoard>();
    }

    Noting pictures_{sdltest::Look().pictures()};
    sdltest::Canvas canvas_;
    engine::SettingsStore store_;
    engine::Engine eng_{engine::Services{&store_, nullptr, nullptr, nullptr}};
    game::SceneFiles files_{ORBIVALE_SCENES_DIR};
    game::Game game_{eng_, files_};
};

TEST_F(WonLevel, ShowsNoMissingPictureWhileTheGhostsStandStill) {
    Play(5.0f);  // the opening, then some play
    ASSERT_TRUE(pictures_.missing().empty());
    Board().playerOnePelletsConsume = Board().totalPellets;  // the last pellet is eaten
    Play(1.0f);
    int stopped = 0;
    eng_.activeScene()->ForEachWithTag("Ghost", [&](engine::SceneObject& ghost) {
        const auto* a = ghost.GetComponent<engine::Animator>();
        stopped += a != nullptr && !a->enabled ? 1 : 0;
    });
    EXPECT_EQ(stopped, 4) << "the win has stopped every ghost's animator";
    Play(1.0f);
    const std::set<std::string> missing = pictures_.missing();
    std::string names;
    for (const std::string& n : missing) {
        names += " \"" + n + "\"";
    }
    EXPECT_TRUE(missing.empty()) << "drawn as the missing picture:" << names;
}

}  // namespace
