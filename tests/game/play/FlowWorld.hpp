#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/headless/Recorders.hpp"
#include "game/Game.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/ghosts/Ghost.hpp"
#include "game/hero/Nomlet.hpp"
#include "game/play/GameBoard.hpp"

namespace flowtest {

// Every level name builds the one fixture maze, keeping the build index the game asked for, so
// the progress rules that depend on the index run without a maze file per level. Menus come
// from the game's own scene files.
class FlowScenes final : public engine::SceneSource {
  public:
    std::unique_ptr<engine::Scene> Build(std::string_view name, int buildIndex,
                                         engine::Engine& engine, std::string& error) override {
        if (name.starts_with("Level")) {
            return maze_.Build("Maze", buildIndex, engine, error);
        }
        return real_.Build(name, buildIndex, engine, error);
    }
    game::SceneFiles real_{ORBIVALE_SCENES_DIR, false};

  private:
    game::SceneFiles maze_{ORBIVALE_TEST_FIXTURES "/flow", false, ORBIVALE_SCENES_DIR};
};

// A fresh game with recording services; frames of 1/64 s add up without rounding error.
struct FlowWorld {
    static constexpr float kFrame = 1.0f / 64.0f;

    engine::RecordingAdClient ads{true};
    engine::RecordingUrlOpener urls;
    engine::RecordingAndroidBridge bridge;
    engine::Engine eng;
    FlowScenes files;
    game::Game game{eng, files.real_};
    std::vector<std::string> log;

    // With no store of its own the engine keeps the settings in memory.
    explicit FlowWorld(engine::SettingsStore* store = nullptr)
        : eng{engine::Services{store, &urls, &ads, &bridge}} {
        eng.scenes().SetSource(&files);
        eng.log().SetSink([this](std::string_view line) { log.emplace_back(line); });
    }

    // Loads a scene at once and runs its first frame, so every behaviour has started.
    void Load(std::string_view name) {
        std::string err;
        ASSERT_TRUE(eng.scenes().LoadNow(name, err)) << err;
        eng.RunFrame(kFrame);
    }
    void LoadLevel(std::string_view name = "Level1") {
        state().endlessMode = true;
        Load(name);
    }

    void Run(float seconds, float dt = kFrame) {
        for (float t = 0.0f; t < seconds; t += dt) {
            eng.RunFrame(dt);
        }
    }

    [[nodiscard]] engine::Scene& scene() const { return *eng.activeScene(); }
    [[nodiscard]] game::GameState& state() { return game.state(); }
    [[nodiscard]] game::GameBoard& board() const {
        return *scene().Find("Game")->GetComponent<game::GameBoard>();
    }
    [[nodiscard]] game::Ghost& ghost(std::string_view name) const {
        return *scene().FindAny(name)->GetComponent<game::Ghost>();
    }
    [[nodiscard]] game::Nomlet& hero() const {
        return *scene().Find("Nomlet")->GetComponent<game::Nomlet>();
    }
    [[nodiscard]] bool Logged(std::string_view line) const {
        for (const std::string& l : log) {
            if (l == line) {
                return true;
            }
        }
        return false;
    }
};

inline constexpr std::string_view kGhostNames[] = {"Ghost_Blinky", "Ghost_Pink", "Ghost_Blue",
                                                   "Ghost_Orange"};

}  // namespace flowtest
