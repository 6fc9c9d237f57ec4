// Scene files reach the loader through the engine's file-system seam alone: a game handed files
// held in memory loads them, includes and all, and a changed file is read afresh.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/FileSystem.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "game/data/SceneLoader.hpp"

namespace {

// Files in memory under made-up folders no disk has; every read is counted.
class MemoryFiles final : public engine::FileSystem {
  public:
    std::map<std::string, std::string> files;
    int reads{0};

    bool Read(const std::string& path, std::size_t most, std::string& out,
              std::string& error) override {
        ++reads;
        const auto it = files.find(path);
        if (it == files.end()) {
            error = "No such file or directory";
            return false;
        }
        if (it->second.size() > most) {
            error = "too big";
            return false;
        }
        out = it->second;
        return true;
    }
    bool Exists(const std::string& path) override { return files.contains(path) || IsFolder(path); }
    bool IsFolder(const std::string& path) override {
        const auto it = files.lower_bound(path + "/");
        return it != files.end() && it->first.starts_with(path + "/");
    }
    std::string Canonical(const std::string& path) override { return path; }
};

float XOf(const game::LoadResult& r, const char* name) {
    const engine::SceneObject* o = r.scene != nullptr ? r.scene->Find(name) : nullptr;
    return o != nullptr ? o->localPosition().x : -1.0f;
}

TEST(SceneFiles, LoadFromTheSeamIncludesFromTheGameAndRereadAChangedFile) {
    MemoryFiles disk;
    disk.files["/mem/mine/Tiny.toml"] =
        "[scene]\ninclude = [\"common/shared.toml\"]\n\n"
        "[[object]]\nname = \"Own\"\nposition = [1, 2]\n";
    disk.files["/mem/game/common/shared.toml"] =
        "[[object]]\nname = \"Shared\"\nposition = [5, 6]\n";
    engine::Engine eng(engine::Services{});
    game::SceneFiles files("/mem/mine", /*check=*/false, "/mem/game", disk);

    game::LoadResult first = files.Load("Tiny", 0, eng);
    ASSERT_NE(first.scene, nullptr) << (first.errors.empty() ? "" : first.errors.front());
    EXPECT_EQ(XOf(first, "Own"), 1.0f);
    EXPECT_EQ(XOf(first, "Shared"), 5.0f) << "the include comes from the game's scenes";

    // The same text is not parsed again, but a changed one is: a stale parse would keep x = 1.
    disk.files["/mem/mine/Tiny.toml"] =
        "[scene]\ninclude = [\"common/shared.toml\"]\n\n"
        "[[object]]\nname = \"Own\"\nposition = [3, 2]\n";
    const int before = disk.reads;
    game::LoadResult second = files.Load("Tiny", 0, eng);
    EXPECT_EQ(XOf(second, "Own"), 3.0f);
    EXPECT_EQ(disk.reads - before, 2) << "each file is read once a load";
}

// A scene built ahead stands for a load only while every file it was built from, included
// ones too, reads as it did then.
TEST(SceneFiles, ASceneBuiltAheadIsCurrentUntilOneOfItsFilesChanges) {
    struct Case {
        const char* changed;  // the file changed after the build, or none
        bool current;
    };
    for (const Case c : {Case{nullptr, true}, Case{"/mem/mine/Tiny.toml", false},
                         Case{"/mem/game/common/shared.toml", false}}) {
        MemoryFiles disk;
        disk.files["/mem/mine/Tiny.toml"] =
            "[scene]\ninclude = [\"common/shared.toml\"]\n\n[[object]]\nname = \"Own\"\n";
        disk.files["/mem/game/common/shared.toml"] = "[[object]]\nname = \"Shared\"\n";
        engine::Engine eng(engine::Services{});
        game::SceneFiles files("/mem/mine", /*check=*/false, "/mem/game", disk);
        ASSERT_TRUE(files.BuildsAhead());
        std::string error;
        const auto scene = files.Build("Tiny", 0, eng, error);
        ASSERT_NE(scene, nullptr) << error;
        if (c.changed != nullptr) {
            disk.files[c.changed] += "# changed\n";
        }
        EXPECT_EQ(files.StillCurrent(*scene), c.current) << (c.changed ? c.changed : "none");
    }
}

TEST(SceneFiles, AMissingFileOrAFolderIsRefusedAtItsPath) {
    MemoryFiles disk;
    disk.files["/mem/mine/Folder.toml/inside.toml"] = "";
    disk.files["/mem/mine/Broken.toml"] = "[scene]\ninclude = [\"common/gone.toml\"]\n";
    engine::Engine eng(engine::Services{});
    game::SceneFiles files("/mem/mine", /*check=*/false, {}, disk);
    const struct {
        const char* scene;
        const char* fault;
    } cases[] = {
        {"Gone", "/mem/mine/Gone.toml:1: cannot be read: No such file or directory"},
        {"Folder", "/mem/mine/Folder.toml:1: a folder, not a scene file"},
        {"Broken",
         "/mem/mine/Broken.toml:2: include \"common/gone.toml\": no such file in /mem/mine"},
    };
    for (const auto& c : cases) {
        const game::LoadResult r = files.Load(c.scene, 0, eng);
        EXPECT_EQ(r.scene, nullptr) << c.scene;
        ASSERT_FALSE(r.errors.empty()) << c.scene;
        EXPECT_EQ(r.errors.front(), c.fault);
    }
}

// What the game's rules may load after each kind of scene: endless play from anywhere; after a
// puzzle level the next one (none after the last) and its game-over page; after endless play its
// own game-over page.
TEST(SceneFiles, TheScenesBuiltAheadAreTheOnesTheRulesMayLoadNext) {
    const struct {
        const char* active;
        int buildIndex;
        std::vector<std::string> next;
    } cases[] = {
        {"GameMenu", 0, {"Level1"}},
        {"Level1", 10, {"Level1", "GameMenu2"}},
        {"Level14", 1, {"Level1", "Level15", "GameMenu1"}},
        {"Level21", 8, {"Level1", "Level22", "GameMenu1"}},
        {"Level22", 9, {"Level1", "GameMenu1"}},
        {"GameMenu1", 11, {"Level1"}},
    };
    engine::Engine eng{engine::Services{}};
    const game::SceneFiles files("scenes", /*check=*/false);
    for (const auto& c : cases) {
        const engine::Scene scene(c.active, c.buildIndex, eng);
        EXPECT_EQ(files.NextOf(scene), c.next) << c.active;
    }
}

}  // namespace
