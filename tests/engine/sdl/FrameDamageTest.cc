/*
 * Checks which parts of the window have to be sent again when the list of drawings changes from
 * one frame to the next. A frame is Begin with the window size, Add for each drawing in painting
 * order, then Finish, which fills in the rectangles. Finish returns true if those rectangles cover
 * the change and false if the whole window must be shown. Each frame is compared with the one
 * before it on the same object, so Between puts two frames through one FrameDamage. The table
 * tests changes of the picture; the last test covers the cases that show everything.
 */
#include "engine/sdl/FrameDamage.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::sdl::FrameDamage;
using Drawing = FrameDamage::Drawing;

constexpr int kW = 320, kH = 320;

// A 10 by 10 picture at (x, y).
Drawing At(std::uint64_t what, float x, float y) {
    // The 0 after the picture is its tint, and the last number is its angle in degrees, as the
    // tint and turning cases below use them.
    return Drawing{what, 0, x, y, 10.0f, 10.0f, 0.0f};
}

bool Covers(const std::vector<FrameDamage::Rect>& rects, int x, int y) {
    for (const auto& r : rects) {
        // The right and bottom edges are outside: a rectangle at x = 40 that is 10 wide covers 40
        // to 49.
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) {
            return true;
        }
    }
    return false;
}

// Shows `first`, then returns what showing `second` changes.
std::vector<FrameDamage::Rect> Between(const std::vector<Drawing>& first,
                                       const std::vector<Drawing>& second, bool* partly = nullptr) {
    // Both frames must go through the same object, because it holds the frame to compare with.
    FrameDamage damage;
    std::vector<FrameDamage::Rect> rects;
    damage.Begin(kW, kH);
    for (const auto& d : first) {
        damage.Add(d);
    }
    EXPECT_FALSE(damage.Finish(rects)) << "the first frame is shown whole";
    damage.Begin(kW, kH);
    for (const auto& d : second) {
        damage.Add(d);
    }
    // The rectangles are the return value, so the yes or no goes out through `partly`, which may
    // be null.
    const bool p = damage.Finish(rects);
    if (partly != nullptr) {
        *partly = p;
    }
    return rects;
}

struct Case {
    std::string name;
    // The lists are in painting order, and order counts: swapping two overlapping drawings changes
    // the pixels they share.
    std::vector<Drawing> first, second;
    std::vector<std::pair<int, int>> changed;    // points that must be sent
    std::vector<std::pair<int, int>> unchanged;  // points that need not be
};

TEST(FrameDamage, MarksWhereDrawingsAppearVanishMoveOrChange) {
    // The backdrop fills the window and is the same in both frames. If it were marked as changed,
    // every `unchanged` point would be covered and fail.
    const Drawing backdrop{100, 0, 0, 0, kW, kH, 0};
    std::vector<Drawing> row;  // a row of pellets, as a maze has hundreds
    for (int i = 0; i < 30; ++i) {
        // Pellet i starts at x = 5 + 10 * i, so the thirty of them run from 5 to 305 and touch.
        // They all show the same picture and differ only in place.
        row.push_back(At(200, 5.0f + 10.0f * i, 150.0f));
    }
    std::vector<Drawing> eaten = row;
    // Every later pellet moves up one index although none of them moved on the window, so
    // comparing the lists index by index would mark them all.
    eaten.erase(eaten.begin() + 12);  // the pellet at x = 125 .. 135
    const std::vector<Case> cases = {
        {"still", {backdrop, At(1, 40, 40)}, {backdrop, At(1, 40, 40)}, {}, {{45, 45}, {300, 300}}},
        {"moved",
         {backdrop, At(1, 40, 40)},
         {backdrop, At(1, 240, 40)},
         {{45, 45}, {245, 45}},
         {{300, 300}}},
        {"gone from the middle of a long list",
         [&] {
             auto v = row;
             v.insert(v.begin(), backdrop);
             return v;
         }(),
         [&] {
             auto v = eaten;
             v.insert(v.begin(), backdrop);
             return v;
         }(),
         {{130, 155}},
         {{10, 300}, {300, 10}}},
        {"new picture in the same place",
         {backdrop, At(1, 40, 40)},
         {backdrop, At(2, 40, 40)},
         {{45, 45}},
         {{300, 300}}},
        {"new tint",
         {backdrop, At(1, 40, 40)},
         {backdrop, Drawing{1, 7, 40, 40, 10, 10, 0}},
         {{45, 45}},
         {{300, 300}}},
        {"two overlapping drawings swap order",
         {backdrop, At(1, 40, 40), At(2, 44, 44)},
         {backdrop, At(2, 44, 44), At(1, 40, 40)},
         {{46, 46}},
         {{300, 300}}},
        {"turned: the corners of the turned box",
         {backdrop, Drawing{1, 0, 100, 100, 60, 4, 0}},
         {backdrop, Drawing{1, 0, 100, 100, 60, 4, 90}},
         {{130, 75}, {130, 125}},
         {{300, 300}}},
        {"partly off the window", {backdrop, At(1, -5, -5)}, {backdrop}, {{2, 2}}, {{300, 300}}},
    };
    for (const Case& c : cases) {
        bool partly = false;
        const auto rects = Between(c.first, c.second, &partly);
        EXPECT_TRUE(partly) << c.name;
        // For the turned box: 60 by 4 at (100, 100) has its centre at (130, 102). Turned by 90
        // degrees it spans x 128 to 132 and y 72 to 132, so (130, 75) and (130, 125) lie in it,
        // though both are outside the flat box.
        for (const auto& [x, y] : c.changed) {
            EXPECT_TRUE(Covers(rects, x, y)) << c.name << ": (" << x << ", " << y << ")";
        }
        for (const auto& [x, y] : c.unchanged) {
            EXPECT_FALSE(Covers(rects, x, y)) << c.name << ": (" << x << ", " << y << ")";
        }
    }
}

TEST(FrameDamage, ShowsTheWholeWindowWhenItCannotTellOrMostOfItChanged) {
    const Drawing backdrop{100, 0, 0, 0, kW, kH, 0};
    std::vector<FrameDamage::Rect> rects;
    // Starts as true, so the expectation below holds only if Between wrote the answer.
    bool partly = true;
    Between({backdrop}, {Drawing{101, 0, 0, 0, kW, kH, 0}}, &partly);
    EXPECT_FALSE(partly) << "a new backdrop changes everything";

    FrameDamage damage;
    damage.Begin(kW, kH);
    damage.Add(backdrop);
    EXPECT_FALSE(damage.Finish(rects));
    damage.Begin(kW, kH);
    damage.Add(backdrop);
    EXPECT_TRUE(damage.Finish(rects));
    // True with no rectangles means send nothing; false means send everything. A caller has to
    // tell the two apart.
    EXPECT_TRUE(rects.empty()) << "nothing changed, nothing to send";

    // The same backdrop follows, so only the dropped comparison can explain a whole window.
    damage.Forget();
    damage.Begin(kW, kH);
    damage.Add(backdrop);
    EXPECT_FALSE(damage.Finish(rects)) << "after Forget";

    // One pixel wider with the same drawing: the size alone makes the last frame useless for
    // comparison.
    damage.Begin(kW + 1, kH);
    damage.Add(backdrop);
    EXPECT_FALSE(damage.Finish(rects)) << "a new window size";
    damage.Begin(kW + 1, kH);
    damage.Add(backdrop);
    EXPECT_TRUE(damage.Finish(rects)) << "the size after it compares again";
}

}  // namespace
