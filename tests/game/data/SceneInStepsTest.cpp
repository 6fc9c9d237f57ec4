// A scene built a piece at a time, as a page builds it to keep its frames short, is the scene
// built whole: the same objects and parts, the same faults, and a file that changes while it is
// built is taken as it reads at the end.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Engine.hpp"
#include "engine/FileSystem.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/data/SceneTable.hpp"

namespace {

// Files in memory under made-up folders no disk has.
class MemoryFiles final : public engine::FileSystem {
  public:
    std::map<std::string, std::string> files;

    bool Read(const std::string& path, std::size_t most, std::string& out,
              std::string& error) override {
        const auto it = files.find(path);
        if (it == files.end() || it->second.size() > most) {
            error = "No such file or directory";
            return false;
        }
        out = it->second;
        return true;
    }
    bool Exists(const std::string& path) override { return files.contains(path); }
    bool IsFolder(const std::string& path) override {
        const auto it = files.lower_bound(path + "/");
        return it != files.end() && it->first.starts_with(path + "/");
    }
    std::string Canonical(const std::string& path) override { return path; }
};

// Every object, in the scene's order, with what the loader set on it: its tag, its parent,
// whether it is active, where it stands and its parts.
std::vector<std::string> Outline(const engine::Scene& scene) {
    std::vector<std::string> lines;
    for (const auto& o : scene.objects()) {
        const engine::Vec3 p = o->localPosition();
        std::string line = o->name() + " tag=" + o->tag() +
                           " parent=" + (o->parent() != nullptr ? o->parent()->name() : "-") +
                           (o->activeSelf() ? " on" : " off") + " at " + std::to_string(p.x) + "," +
                           std::to_string(p.y) + "," + std::to_string(p.z);
        for (const auto& c : o->components()) {
            const engine::Component& part = *c;
            line += std::string(" ") + typeid(part).name();
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

struct Stepped {
    std::unique_ptr<engine::Scene> scene;
    std::string error;
    int steps{0};
};

// Steps a build to its end, then takes what it made; `between` runs after each step.
template <class Between>
Stepped InSteps(game::SceneFiles& files, std::string_view name, engine::Engine& eng,
                Between between) {
    Stepped s;
    auto build = files.StartBuild(name, 0, eng);
    while (build->Step()) {
        between(++s.steps);
        if (s.steps > 10000) {
            ADD_FAILURE() << name << ": the build does not end";
            return s;
        }
    }
    s.scene = build->Take(s.error);
    return s;
}
Stepped InSteps(game::SceneFiles& files, std::string_view name, engine::Engine& eng) {
    return InSteps(files, name, eng, [](int) {});
}

TEST(SceneInSteps, EveryGameSceneIsTheSceneBuiltWholeAndPassesTheSameChecks) {
    engine::Engine eng(engine::Services{});
    for (const std::string_view name : game::kSceneTable) {
        game::SceneFiles whole(ORBIVALE_SCENES_DIR);
        game::SceneFiles stepped(ORBIVALE_SCENES_DIR);
        std::string error;
        const auto a = whole.Build(name, 0, eng, error);
        ASSERT_NE(a, nullptr) << error;
        const Stepped b = InSteps(stepped, name, eng);
        ASSERT_NE(b.scene, nullptr) << b.error;
        EXPECT_EQ(Outline(*a), Outline(*b.scene)) << name;
        EXPECT_EQ(a->builtFrom, b.scene->builtFrom) << name;
        // Every file of a level parsed in a piece of its own, then the parts made: many pieces.
        EXPECT_GT(b.steps, static_cast<int>(b.scene->builtFrom.size())) << name;
        EXPECT_TRUE(stepped.StillCurrent(*b.scene)) << name;
    }
}

// Faults at every stage of a build, the scene checker's too, are found as the build in one piece
// finds them, and a file that does not parse ends the build rather than being tried again and
// again.
TEST(SceneInSteps, AFaultyFileFailsAsItFailsBuiltWhole) {
    const std::string shared = "/mem/game/common/shared.toml";
    const struct {
        const char* what;
        const char* scene;
        std::string sharedText;
        std::string ownText;  // after the scene's own object
    } cases[] = {
        {"an included file that does not parse", "Tiny", "[[object]\nname = \"Shared\"\n", ""},
        {"an included file nested too deep", "Tiny", "a = " + std::string(70, '['), ""},
        {"an unknown section", "Tiny", "", "[bogus]\nx = 1\n"},
        {"a parent that is no object", "Tiny", "[[object]]\nname = \"S\"\nparent = \"Nobody\"\n",
         ""},
        {"a button whose target lacks its part", "Tiny", "",
         "button = { action = \"GameMenu.Transfer\", target = \"Own\", size = [9, 9] }\n"},
        {"a missing scene file", "Gone", "", ""},
        {"a name that is no scene name", "../Tiny", "", ""},
    };
    for (const auto& c : cases) {
        MemoryFiles disk;
        disk.files["/mem/mine/Tiny.toml"] =
            "[scene]\ninclude = [\"common/shared.toml\", \"common/other.toml\"]\n\n"
            "[[object]]\nname = \"Own\"\n" +
            c.ownText;
        disk.files["/mem/game/common/other.toml"] = "[[object]]\nname = \"Other\"\n";
        disk.files[shared] = c.sharedText;
        engine::Engine eng(engine::Services{});
        game::SceneFiles whole("/mem/mine", /*check=*/true, "/mem/game", disk);
        game::SceneFiles stepped("/mem/mine", /*check=*/true, "/mem/game", disk);
        std::string error;
        EXPECT_EQ(whole.Build(c.scene, 0, eng, error), nullptr) << c.what;
        const Stepped s = InSteps(stepped, c.scene, eng);
        EXPECT_EQ(s.scene, nullptr) << c.what;
        EXPECT_EQ(s.error, error) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // And the faults only the scene checker finds, in the levels the test keeps for them.
    engine::Engine eng(engine::Services{});
    for (const char* broken : {"BrokenDeadEnd", "BrokenHeroOffJunction", "BrokenNoRedGhost",
                               "BrokenPelletUnderBonus", "BrokenUnreachablePellet"}) {
        game::SceneFiles whole(ORBIVALE_TEST_FIXTURES, /*check=*/true, ORBIVALE_SCENES_DIR);
        game::SceneFiles stepped(ORBIVALE_TEST_FIXTURES, /*check=*/true, ORBIVALE_SCENES_DIR);
        std::string error;
        EXPECT_EQ(whole.Build(broken, 0, eng, error), nullptr) << broken;
        const Stepped s = InSteps(stepped, broken, eng);
        EXPECT_EQ(s.scene, nullptr) << broken;
        EXPECT_EQ(s.error, error) << broken;
    }
}

// Whenever during the build an included file changes, the scene is made either from its new
// text, and is current for a load, or from the old one, and is not: never a mix of the two.
TEST(SceneInSteps, AFileChangedDuringTheBuildIsEitherTakenUpOrMakesTheSceneStale) {
    const std::string shared = "/mem/game/common/shared.toml";
    const auto files = [&shared] {
        MemoryFiles disk;
        disk.files["/mem/mine/Tiny.toml"] =
            "[scene]\ninclude = [\"common/shared.toml\"]\n\n[[object]]\nname = \"Own\"\n";
        disk.files[shared] = "[[object]]\nname = \"Shared\"\nposition = [5, 6]\n";
        return disk;
    };
    int steps = 0;
    {
        MemoryFiles disk = files();
        engine::Engine eng(engine::Services{});
        game::SceneFiles scenes("/mem/mine", /*check=*/false, "/mem/game", disk);
        steps = InSteps(scenes, "Tiny", eng).steps;
    }
    ASSERT_GT(steps, 2);
    for (int changeAfter = 1; changeAfter <= steps; ++changeAfter) {
        MemoryFiles disk = files();
        engine::Engine eng(engine::Services{});
        game::SceneFiles scenes("/mem/mine", /*check=*/false, "/mem/game", disk);
        const Stepped s = InSteps(scenes, "Tiny", eng, [&](int step) {
            if (step == changeAfter) {
                disk.files[shared] = "[[object]]\nname = \"Shared\"\nposition = [7, 6]\n";
            }
        });
        ASSERT_NE(s.scene, nullptr) << s.error;
        const engine::SceneObject* o = s.scene->Find("Shared");
        ASSERT_NE(o, nullptr);
        const bool taken = o->localPosition().x == 7.0f;
        EXPECT_EQ(scenes.StillCurrent(*s.scene), taken) << "changed after step " << changeAfter;
        if (changeAfter == 1) {
            EXPECT_TRUE(taken) << "the files are read again after the first";
        }
        if (changeAfter == steps) {
            EXPECT_FALSE(taken) << "the scene was made by then";
        }
    }
}

}  // namespace
