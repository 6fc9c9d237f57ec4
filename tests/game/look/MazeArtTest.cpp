#include "game/look/MazeArt.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using game::look::MazeArt;

// Row 4 is the first line, row 0 the last.
constexpr const char* kGrid =
    "######\n"
    "#....#\n"
    "#.##.#\n"
    "#.==.#\n"
    "######\n";

TEST(MazeArt, TheLastLineIsRowZeroAndOutsideTheGridIsOpen) {
    const MazeArt maze(kGrid);
    EXPECT_EQ(maze.columns(), 6);
    EXPECT_EQ(maze.rows(), 5);
    EXPECT_TRUE(maze.Wall(2, 2));
    EXPECT_FALSE(maze.Wall(1, 3));
    EXPECT_TRUE(maze.Door(2, 1));
    EXPECT_FALSE(maze.Wall(2, 1));
    EXPECT_FALSE(maze.Wall(-1, 2));
    EXPECT_FALSE(maze.Wall(2, 5));
}

TEST(MazeArt, BlankLinesAroundTheGridAndWindowsLineEndsAreNoRows) {
    const MazeArt maze("\n##\r\n#.\r\n\n");
    EXPECT_EQ(maze.rows(), 2);
    EXPECT_EQ(maze.columns(), 2);
    EXPECT_TRUE(maze.Wall(1, 1));
    EXPECT_FALSE(maze.Wall(1, 0));
}

TEST(MazeArt, TheOutlineRunsInsideTheWallByTheInset) {
    const MazeArt maze(kGrid);
    constexpr float c = MazeArt::kInset;
    // The top face of the wall pair in row 2 faces the corridor of row 3.
    EXPECT_NEAR(maze.OutlineDistance(2.5f, 2.5f - c), 0.0f, 1e-4f);
    // The bottom border is one cell thick with open space below: a line on each side.
    EXPECT_NEAR(maze.OutlineDistance(2.5f, 0.0f), -(0.5f - c), 1e-4f);
    EXPECT_NEAR(maze.OutlineDistance(2.5f, -0.5f + c), 0.0f, 1e-4f);
    // A corridor's centre is far from every line.
    EXPECT_GE(maze.OutlineDistance(1.0f, 3.0f), 0.45f);
}

TEST(MazeArt, OuterCornersAreRounded) {
    const MazeArt maze(kGrid);
    constexpr float c = MazeArt::kInset, r = MazeArt::kCorner;
    // Where the two straight lines of the wall pair's top-left corner would meet, the rounded
    // outline has already turned inward.
    const float d = maze.OutlineDistance(1.5f + c, 2.5f - c);
    EXPECT_NEAR(d, (std::sqrt(2.0f) - 1.0f) * r, 1e-3f);
    EXPECT_GT(d, 0.0f);
}

TEST(MazeArt, PaintsBothLooksAtTheAskedScale) {
    const MazeArt maze(kGrid);
    const MazeArt::Looks looks = maze.Paint(10.0f, 1);
    ASSERT_EQ(looks.blue.width(), 80);
    ASSERT_EQ(looks.blue.height(), 70);
    ASSERT_EQ(looks.white.width(), 80);
    // Pixel of world point (x, y): ((x + 1.5) * 10, (5.5 - y) * 10).
    const auto at = [](const engine::paint::Raster& r, float x, float y) {
        return r.At(static_cast<int>((x + 1.5f) * 10.0f), static_cast<int>((5.5f - y) * 10.0f));
    };
    EXPECT_EQ(at(looks.blue, 1.0f, 3.0f).a, 0.0f) << "a corridor stays clear";
    const auto line = at(looks.blue, 2.5f, 2.5f - MazeArt::kInset);
    EXPECT_GT(line.a, 0.9f);
    EXPECT_GT(line.b, 0.8f);
    EXPECT_LT(line.r, line.b);
    const auto whiteLine = at(looks.white, 2.5f, 2.5f - MazeArt::kInset);
    EXPECT_GT(whiteLine.r, 0.9f);
    EXPECT_GT(whiteLine.g, 0.9f);
    const auto door = at(looks.blue, 2.5f, 1.0f);
    EXPECT_GT(door.a, 0.9f);
    EXPECT_GT(door.r, door.g) << "the house door is pink";
}

TEST(MazeArt, AnEmptyGridHasNoCells) {
    const MazeArt maze("");
    EXPECT_EQ(maze.rows(), 0);
    EXPECT_EQ(maze.columns(), 0);
}

}  // namespace
