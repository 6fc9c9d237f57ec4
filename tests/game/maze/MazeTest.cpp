// The board grid and its three lookups, registration, and the junction directions.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "game/Game.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/maze/Board.hpp"
#include "game/maze/Node.hpp"
#include "game/maze/Tile.hpp"

namespace {

using engine::Vec2;

class BoardGrid : public ::testing::Test {
  protected:
    engine::SceneObject& Put(const std::string& name, float x, float y) {
        engine::SceneObject& o = scene_.CreateObject(name);
        o.SetPosition({x, y, 0.0f});
        return o;
    }
    engine::SceneObject& Pellet(const std::string& name, float x, float y, bool super = false) {
        engine::SceneObject& o = Put(name, x, y);
        auto& t = o.AddComponent<game::Tile>();
        t.isPellet = !super;
        t.isSuperPellet = super;
        return o;
    }

    engine::Engine eng_{engine::Services{}};
    engine::Scene scene_{"Board", -1, eng_};
    game::Board board_;
};

// Registration truncates while the tile lookup rounds half to even: an object standing
// half-way between columns 13 and 14 is filed in 13, yet a mover there reads column 14.
TEST_F(BoardGrid, RegistrationTruncatesWhileTileLookupRoundsHalfToEven) {
    engine::SceneObject& between = Put("Between", 13.5f, 2.0f);
    between.AddComponent<game::Node>();
    engine::SceneObject& right = Put("Right", 14.0f, 2.0f);
    engine::SceneObject& left = Put("Left", 12.0f, 2.0f);
    board_.Register(scene_, eng_.log());

    EXPECT_EQ(board_.At(13, 2), &between);
    EXPECT_EQ(board_.NodeAt({13.5f, 2.0f}), between.GetComponent<game::Node>());
    const struct {
        Vec2 at;
        engine::SceneObject* expected;
    } cases[] = {
        {{13.5f, 2.0f}, &right},    // half rounds to the even 14
        {{12.5f, 2.0f}, &left},     // half rounds to the even 12, not up to 13
        {{13.4f, 2.0f}, &between},  // below half rounds down
        {{13.0f, 2.4f}, &between},
        {{13.0f, 2.5f}, &between},  // rows round the same way: 2.5 reads row 2
    };
    for (const auto& c : cases) {
        EXPECT_EQ(board_.TileAt(c.at), c.expected) << c.at.x << ", " << c.at.y;
    }
}

// The tile lookup is the cell RoundHalfEven names, at every quarter over the grid, one off
// each of them, past its edges and at odd values.
TEST_F(BoardGrid, TileLookupFindsTheCellRoundingHalfToEvenNames) {
    for (int c = 0; c < game::Board::kColumns; ++c) {
        for (int r = 0; r < game::Board::kRows; ++r) {
            Put("Cell_" + std::to_string(c) + "_" + std::to_string(r), static_cast<float>(c),
                static_cast<float>(r));
        }
    }
    board_.Register(scene_, eng_.log());
    std::vector<float> values{
        -1e30f, -3.0f, -1.5f, -1.0f, -0.5f, -0.0f, 31.5f,
        32.5f,  33.0f, 35.5f, 36.5f, 37.0f, 1e30f, std::numeric_limits<float>::quiet_NaN()};
    for (int q = -8; q <= 38 * 4; ++q) {
        const float v = static_cast<float>(q) / 4.0f;
        values.insert(values.end(), {v, std::nextafter(v, 1e9f), std::nextafter(v, -1e9f)});
    }
    for (const float x : values) {
        for (const float y : {0.0f, 2.5f, 35.0f, x}) {
            EXPECT_EQ(board_.TileAt({x, y}),
                      board_.At(engine::RoundHalfEven(x), engine::RoundHalfEven(y)))
                << x << ", " << y;
        }
    }
}

TEST_F(BoardGrid, CountsPelletsAndSuperPelletsButNotSkippedObjects) {
    Pellet("Cell_1_1", 1.0f, 1.0f);
    Pellet("Cell_2_1", 2.0f, 1.0f, /*super=*/true);
    Put("Cell_3_1", 3.0f, 1.0f).AddComponent<game::Tile>();  // a bare corridor cell
    Pellet("Pellets", 4.0f, 1.0f);                           // the folder of pellets
    Pellet("Cell_5_1", 5.0f, 1.0f).SetActive(false);
    EXPECT_EQ(board_.Register(scene_, eng_.log()), 2);
    EXPECT_EQ(board_.At(4, 1), nullptr);
    EXPECT_EQ(board_.At(5, 1), nullptr);
}

TEST_F(BoardGrid, LeavesOutObjectsOutsideTheGridWithOneLogLine) {
    Put("FarRight", 32.0f, 1.0f);
    Put("Below", 3.0f, -1.0f);
    Put("Inside", 31.0f, 35.0f);
    Put("Corner", 0.0f, 0.0f);
    board_.Register(scene_, eng_.log());
    const auto& lines = eng_.log().frameLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\"FarRight\" at (32, 1)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"Below\" at (3, -1)"), std::string::npos) << lines[1];
    EXPECT_EQ(board_.At(31, 35)->name(), "Inside");
    EXPECT_EQ(board_.At(0, 0)->name(), "Corner");
}

TEST_F(BoardGrid, PortalLookupGivesTheOtherMouth) {
    engine::SceneObject& a = Put("MouthA", 0.0f, 4.0f);
    engine::SceneObject& b = Put("MouthB", 9.0f, 4.0f);
    auto& ta = a.AddComponent<game::Tile>();
    ta.isPortal = true;
    ta.poatalReciever = &b;
    b.AddComponent<game::Tile>();  // not a mouth itself
    board_.Register(scene_, eng_.log());
    EXPECT_EQ(board_.PortalAt({0.9f, 4.0f}), &b);
    EXPECT_EQ(board_.PortalAt({9.0f, 4.0f}), nullptr);
    EXPECT_EQ(board_.PortalAt({5.0f, 4.0f}), nullptr);
}

// A four-way junction lists its directions up, left, down, right: ghosts rely on the order to
// break ties, and a waiting ghost's way out is its first one.
TEST(MazeJunction, DirectionsRunUpLeftDownRight) {
    engine::Engine eng(engine::Services{});
    game::SceneFiles files(ORBIVALE_TEST_FIXTURES, /*check=*/false, ORBIVALE_SCENES_DIR);
    game::Game fresh(eng, files);
    std::string err;
    ASSERT_TRUE(eng.scenes().LoadNow("Cross", err)) << err;
    eng.RunFrame(1.0f / 60);
    const auto* node = eng.scenes().active()->Find("Cell_2_2")->GetComponent<game::Node>();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->ValidDirection,
              (std::vector<Vec2>{Vec2::Up(), Vec2::Left(), Vec2::Down(), Vec2::Right()}));
}

}  // namespace
