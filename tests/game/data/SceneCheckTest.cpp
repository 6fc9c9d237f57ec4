// The scene checker: each broken fixture level must be refused with its fault named at the
// file and line that caused it, and every real scene must pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "game/Game.hpp"
#include "game/data/SceneCheck.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/look/GameLook.hpp"

namespace {

std::string Fixture(const std::string& name) {
    return std::string(ORBIVALE_TEST_FIXTURES) + "/" + name + ".toml";
}

// The file line of the first line holding `needle`, counting from 1.
int LineWith(const std::string& path, const std::string& needle) {
    std::ifstream in(path);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.find(needle) != std::string::npos) {
            return n;
        }
    }
    return 0;
}

// The file line that drew maze row `row` of a grid `rows` rows high.
int GridLine(const std::string& path, int rows, int row) {
    return LineWith(path, "grid = \"\"\"") + 1 + (rows - 1 - row);
}

std::vector<std::string> Check(const std::string& path, int buildIndex) {
    engine::Engine eng(engine::Services{});
    game::LoadResult r = game::LoadSceneFile(path, buildIndex, eng, ORBIVALE_SCENES_DIR);
    if (!r.scene) {
        return r.errors;
    }
    return game::CheckScene(*r.scene, r.info);
}

std::string Joined(const std::vector<std::string>& errors) {
    std::string s;
    for (const auto& e : errors) {
        s += "\n  " + e;
    }
    return s;
}

struct BrokenCase {
    const char* fixture;
    int (*line)(const std::string& path);  // where the fault must be placed
    const char* what;                      // a piece of the message naming the fault
};

class SceneCheckBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(SceneCheckBroken, NamesTheFaultAtItsLine) {
    const BrokenCase& c = GetParam();
    const std::string path = Fixture(c.fixture);
    const std::vector<std::string> errors = Check(path, -1);
    const std::string where = path + ":" + std::to_string(c.line(path)) + ": ";
    const bool found = std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
        return e.starts_with(where) && e.find(c.what) != std::string::npos;
    });
    EXPECT_TRUE(found) << "wanted " << where << "..." << c.what << "; got" << Joined(errors);
    // The same fault must not be reported of the sound maze the broken ones are drawn from.
    for (const auto& e : Check(Fixture("Loop"), -1)) {
        EXPECT_EQ(e.find(c.what), std::string::npos) << e;
    }
}

INSTANTIATE_TEST_SUITE_P(
    SceneCheck, SceneCheckBroken,
    ::testing::Values(BrokenCase{"BrokenHeroOffJunction",
                                 [](const std::string& p) { return LineWith(p, "[hero]"); },
                                 "the hero must start on a junction, not at (2, 1)"},
                      BrokenCase{"BrokenPelletUnderBonus",
                                 [](const std::string& p) { return GridLine(p, 14, 13); },
                                 "the cell at column 14, row 13 holds a pellet"},
                      BrokenCase{"BrokenDeadEnd",
                                 [](const std::string& p) { return GridLine(p, 5, 0); },
                                 "the corridor ends at column 3"},
                      BrokenCase{"BrokenNoRedGhost", [](const std::string&) { return 1; },
                                 "needs the red one: a ghost of type \"Red\""},
                      BrokenCase{"BrokenUnreachablePellet",
                                 [](const std::string& p) { return GridLine(p, 7, 6); },
                                 "the pellet at column 4 cannot be reached"}),
    [](const auto& test) { return std::string(test.param.fixture); });

// Every real level and menu must load and pass; a failure here is a fault in that scene file.
TEST(SceneCheckReal, EveryRealSceneIsClean) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ORBIVALE_SCENES_DIR)) {
        const std::string file = entry.path().filename().string();
        if (entry.path().extension() == ".toml" &&
            (file.starts_with("Level") || file.starts_with("GameMenu"))) {
            names.push_back(entry.path().stem().string());
        }
    }
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const auto* at =
            std::find(std::begin(game::kSceneTable), std::end(game::kSceneTable), name);
        const int buildIndex = at != std::end(game::kSceneTable)
                                   ? static_cast<int>(at - std::begin(game::kSceneTable))
                                   : -1;
        const auto errors =
            Check(std::string(ORBIVALE_SCENES_DIR) + "/" + name + ".toml", buildIndex);
        EXPECT_TRUE(errors.empty()) << name << ":" << Joined(errors);
    }
}

// The names a scene loads with, held to the game's look.
std::vector<std::string> CheckNamesOf(const std::string& path) {
    engine::Engine eng(engine::Services{});
    game::LoadResult r = game::LoadSceneFile(path, -1, eng, ORBIVALE_SCENES_DIR);
    const game::look::GamePictures pictures;
    return game::CheckNames(r.info, pictures);
}

// Every sprite and animation a real scene names is one the look paints: a ghost drawn from
// an animation's name, as the won level draws its ghosts, would be the missing-picture box.
TEST(SceneCheckReal, EveryRealSceneNamesOnlyPicturesAndAnimationsTheLookHas) {
    int scenes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ORBIVALE_SCENES_DIR)) {
        if (entry.path().extension() != ".toml") {
            continue;
        }
        ++scenes;
        const auto errors = CheckNamesOf(entry.path().string());
        EXPECT_TRUE(errors.empty()) << entry.path().filename() << ":" << Joined(errors);
    }
    EXPECT_GE(scenes, 13);
}

TEST(SceneCheckNames, EachUnknownPictureAndAnimationIsRefusedAtItsLine) {
    const std::string path = Fixture("UnknownNames");
    const auto at = [&](const std::string& needle) {
        return path + ":" + std::to_string(LineWith(path, needle)) + ": ";
    };
    std::vector<std::string> expected{
        at("idealSprite") + "sprite \"heroStanding\" is no picture of the game's look",
        at("name = \"redLeft\"") +
            "sprite \"redLeft\" is no picture of the game's look (it is an animation: name "
            "one of its frames, as \"redLeft.0\")",
        at("redWobble") + "animation \"redWobble\" is no animation controller of the game's look",
        at("noSuchBadge") + "sprite \"noSuchBadge\" is no picture of the game's look",
    };
    std::vector<std::string> found = CheckNamesOf(path);
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

}  // namespace
