#pragma once

// The bodies of the fuzz targets, shared with tests/regressions, which replays saved inputs
// through exactly what the fuzzer ran. Each aborts when a rule of its function is broken.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/headless/InputScript.hpp"
#include "engine/store/FileSettingsStore.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/Game.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/data/SceneCheck.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/play/GameBoard.hpp"

namespace fuzz {

// A scene file is read from disk and its includes resolve against its own folder: the input is
// written next to a copy of the game's scenes/common.
class SceneFolder {
  public:
    SceneFolder() {
        char tmpl[] = "/tmp/orbivale-fuzz-scene-XXXXXX";
        if (::mkdtemp(tmpl) == nullptr) {
            std::abort();
        }
        dir_ = tmpl;
        std::filesystem::copy(std::string(ORBIVALE_SCENES_DIR) + "/common", dir_ + "/common",
                              std::filesystem::copy_options::recursive);
        engine_ = std::make_unique<engine::Engine>(engine::Services{});
    }
    SceneFolder(const SceneFolder&) = delete;
    SceneFolder& operator=(const SceneFolder&) = delete;
    ~SceneFolder() {
        engine_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    void Load(const std::uint8_t* data, std::size_t size) {
        const std::string path = dir_ + "/Fuzz.toml";
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        }
        // The loader keeps a file it has read until its time or size changes, and two inputs
        // of one size can be written within the file system's clock tick: stamp each anew.
        ++written_;
        const timespec stamp{static_cast<time_t>(written_ / 1000000000),
                             static_cast<long>(written_ % 1000000000)};
        const timespec times[2] = {stamp, stamp};
        if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
            std::abort();
        }
        game::LoadResult r = game::LoadSceneFile(path, 10, *engine_, ORBIVALE_SCENES_DIR);
        // A scene comes with no faults, a refusal with at least one.
        if (r.scene == nullptr && r.errors.empty()) {
            std::abort();
        }
    }

  private:
    std::string dir_;
    std::unique_ptr<engine::Engine> engine_;
    long long written_{0};
};

// A scene file goes through the loader and the checker as the game takes it, and a scene both
// accept is played: a few seconds of the autopilot after the level's opening, on the file's
// own maze. Every refusal names FILE:LINE; play never crashes, hangs or flings the hero off
// the board.
class ScenePlay {
  public:
    ScenePlay() {
        char tmpl[] = "/tmp/orbivale-fuzz-play-XXXXXX";
        if (::mkdtemp(tmpl) == nullptr) {
            std::abort();
        }
        dir_ = tmpl;
        path_ = dir_ + "/Fuzz.toml";
    }
    ScenePlay(const ScenePlay&) = delete;
    ScenePlay& operator=(const ScenePlay&) = delete;
    ~ScenePlay() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    static constexpr int kFrames = 60 * 8;  // the opening's 4.25 s, then play

    // The score the autopilot made, or -1 if the scene was refused.
    int Run(const std::uint8_t* data, std::size_t size) {
        {
            std::ofstream out(path_, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        }
        engine::SettingsStore store;
        engine::Engine eng(engine::Services{&store});
        Source source(path_);
        game::Game fresh(eng, source.real);
        eng.scenes().SetSource(&source);
        fresh.state().endlessMode = true;
        fresh.state().puzzleMode = false;
        std::string error;
        const bool loaded = eng.scenes().LoadNow("Fuzz", error);
        for (const std::string& e : source.errors) {
            if (!NamesFileAndLine(e)) {
                std::abort();  // a refusal says where
            }
        }
        if (!loaded) {
            if (source.errors.empty()) {
                std::abort();  // and always says why
            }
            return -1;
        }
        game::Autopilot autopilot;
        for (int frame = 0; frame < kFrames && !eng.scenes().quitRequested(); ++frame) {
            autopilot.Drive(eng);
            eng.RunFrame(1.0f / 60.0f);
            const engine::Scene* scene = eng.activeScene();
            const engine::SceneObject* hero = scene != nullptr ? scene->Find("Nomlet") : nullptr;
            if (hero != nullptr) {
                const auto p = hero->position();
                if (!(p.x > -40.0f && p.x < 72.0f && p.y > -40.0f && p.y < 76.0f)) {
                    std::abort();  // off the board by more than a board
                }
            }
        }
        return fresh.state().playerOneScore;
    }

  private:
    // The fuzzed file stands for the scene "Fuzz" at Level1's place in the build order; every
    // other scene (the menu after a game over, the next level) is the game's own.
    struct Source final : engine::SceneSource {
        explicit Source(std::string p) : path(std::move(p)) {}
        std::unique_ptr<engine::Scene> Build(std::string_view name, int buildIndex,
                                             engine::Engine& engine, std::string& error) override {
            if (name != "Fuzz") {
                return real.Build(name, buildIndex, engine, error);
            }
            game::LoadResult r = game::LoadSceneFile(path, 10, engine, ORBIVALE_SCENES_DIR);
            if (r.scene) {
                r.errors = game::CheckScene(*r.scene, r.info);
                if (!r.errors.empty()) {
                    r.scene.reset();
                }
            }
            errors = r.errors;
            if (!r.scene) {
                error = errors.empty() ? std::string() : errors.front();
            }
            return std::move(r.scene);
        }
        std::string path;
        std::vector<std::string> errors;
        game::SceneFiles real{ORBIVALE_SCENES_DIR};
    };

    // "FILE:LINE: what", with a line number of digits.
    static bool NamesFileAndLine(const std::string& e) {
        const auto sep = e.find(": ");
        const auto colon = sep == std::string::npos ? sep : e.rfind(':', sep - 1);
        if (sep == std::string::npos || colon == std::string::npos || colon == 0 ||
            colon + 1 >= sep) {
            return false;
        }
        for (std::size_t i = colon + 1; i < sep; ++i) {
            if (e[i] < '0' || e[i] > '9') {
                return false;
            }
        }
        return true;
    }

    std::string dir_;
    std::string path_;
};

// What the settings parser accepts must come back unchanged through Serialise.
inline void SettingsParser(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::SettingsStore parsed;
    std::string error;
    if (!engine::FileSettingsStore::Parse(text, "fuzz.toml", parsed, error)) {
        if (error.empty()) {
            std::abort();  // a refusal always says why
        }
        return;
    }
    const std::string saved = engine::FileSettingsStore::Serialise(parsed);
    engine::SettingsStore again;
    if (!engine::FileSettingsStore::Parse(saved, "fuzz.toml", again, error) ||
        again.values() != parsed.values()) {
        std::abort();  // the game could not read back what it wrote
    }
}

// An accepted input script is played into an engine with no scene at the times it names.
inline void InputScript(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto script = engine::InputScript::Parse(text, "fuzz.txt", error);
    if (!script) {
        if (error.empty()) {
            std::abort();  // a refusal always says why
        }
        return;
    }
    engine::Engine eng(engine::Services{});
    const auto events = script->events();
    std::size_t played = 0;
    for (const auto& e : events) {
        if (++played > 256) {
            break;
        }
        // The frame the event is due in and the one after, where touch phases carry on.
        if (script->ApplyDue(e.time, eng) || script->ApplyDue(e.time + 1.0 / 60.0, eng)) {
            break;
        }
        eng.RunFrame(1.0f / 60.0f);
    }
}

}  // namespace fuzz
