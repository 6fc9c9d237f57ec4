#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/FileSystem.hpp"
#include "engine/SceneManager.hpp"
#include "game/data/MazeLayout.hpp"
#include "game/data/SceneTable.hpp"

namespace engine {
class Engine;
class Scene;
class SceneObject;
}  // namespace engine

namespace game {

namespace loader {
struct ParsedFiles;
}

// Where each object of a loaded scene was declared, for messages that name file and line.
struct SourceLine {
    std::string file;
    int line{0};
};

// A picture or an animation controller a scene names, and where: the scene checker holds them
// to the pictures of the game's look (CheckNames).
struct NameUse {
    enum class Kind { Picture, Controller };
    Kind kind{Kind::Picture};
    std::string name;
    SourceLine where;
};

struct SceneInfo {
    std::string file;                // the scene's own file
    std::optional<MazeLayout> maze;  // the level's maze, if it draws one
    int mazeLine{0};                 // line of the maze grid's first row
    std::unordered_map<const engine::SceneObject*, SourceLine> origin;
    std::vector<NameUse> names;  // every picture and controller named, in reading order
    std::vector<std::pair<std::string, std::string>> sources;  // each file read, with its text
};

struct LoadResult {
    std::unique_ptr<engine::Scene> scene;  // null when the file has faults
    SceneInfo info;
    std::vector<std::string> errors;  // "FILE:LINE: what is wrong", one a fault
};

// Reads DATADIR/NAME.toml (and the files it includes) into a new scene.
LoadResult LoadScene(const std::string& dataDir, std::string_view name, int buildIndex,
                     engine::Engine& engine, const std::string& gameScenes = {});
// The same for a file at any path, the scene named after it (for tools and tests); what it
// includes is looked for beside it, then in `gameScenes`, the game's scenes folder, if named.
LoadResult LoadSceneFile(const std::string& path, int buildIndex, engine::Engine& engine,
                         const std::string& gameScenes);

// Serves the scene manager from a data folder; a scene whose file has faults, or fails the
// checks of the scene checker, is refused with its first fault rather than run. What a scene
// includes is looked for in the data folder, then in `gameScenes` (the game's own scenes, for a
// data folder of a player's or a test's own), if named. Every file is read through `fs`, and
// what is parsed is kept for the next load for as long as these scene files live (a session's).
class SceneFiles final : public engine::SceneSource {
  public:
    explicit SceneFiles(std::string dataDir, bool check = true, std::string gameScenes = {},
                        engine::FileSystem& fs = engine::FileSystem::Real());
    SceneFiles(const SceneFiles&) = delete;
    SceneFiles& operator=(const SceneFiles&) = delete;
    ~SceneFiles() override;

    std::unique_ptr<engine::Scene> Build(std::string_view name, int buildIndex,
                                         engine::Engine& engine, std::string& error) override;
    // A step reads the scene's files, parsing no more than one the session has not parsed yet,
    // or makes a part of the scene, or checks it.
    std::unique_ptr<engine::SceneBuild> StartBuild(std::string_view name, int buildIndex,
                                                   engine::Engine& engine) override;
    // Its scenes are made from their files alone; one made ahead is current while every file
    // it was built from reads as it did.
    [[nodiscard]] bool BuildsAhead() const override { return true; }
    bool StillCurrent(const engine::Scene& scene) override;
    // Endless play from anywhere; after a puzzle level the next one and its game-over page,
    // after endless play its game-over page.
    [[nodiscard]] std::vector<std::string> NextOf(const engine::Scene& active) const override;
    // Reads NAME.toml of the data folder into a new scene, unchecked.
    LoadResult Load(std::string_view name, int buildIndex, engine::Engine& engine);
    // The same for a file at any path, the scene named after it.
    LoadResult LoadFile(const std::string& path, int buildIndex, engine::Engine& engine);
    [[nodiscard]] const std::string& dataDir() const noexcept { return dataDir_; }

  private:
    class Building;
    std::string dataDir_;
    std::string gameScenes_;
    bool check_;
    engine::FileSystem& fs_;
    std::unique_ptr<loader::ParsedFiles> parsed_;
};

// Installs the build order of kSceneTable.
void UseSceneTable(engine::SceneManager& scenes);

}  // namespace game
