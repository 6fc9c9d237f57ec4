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

#include "engine/Engine.hpp"
#include "engine/FileSettingsStore.hpp"
#include "engine/Scene.hpp"
#include "engine/SettingsStore.hpp"
#include "engine/headless/InputScript.hpp"
#include "game/Boot.hpp"
#include "game/data/SceneLoader.hpp"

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
        std::filesystem::copy(game::DefaultDataDir() + "/common", dir_ + "/common",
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
        game::LoadResult r = game::LoadSceneFile(path, 10, *engine_);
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
