/*
 * Holds the float-to-integer helpers and the vector comparison to exact results. Rounding is
 * checked on picked ties, then against a reference rule worked in doubles; truncation at its
 * saturating ends and on NaN; equality just inside and just outside its tolerance.
 */
#include "engine/Vec2.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

TEST(Vec2, RoundsHalvesToEven) {
    struct Case {
        float in;
        int out;
    };
    for (const Case c : {Case{2.5f, 2},
                         {3.5f, 4},
                         {-0.5f, 0},
                         {12.5f, 12},
                         {13.5f, 14},
                         {-1.5f, -2},
                         {0.49f, 0},
                         {-0.6f, -1}}) {
        EXPECT_EQ(engine::RoundHalfEven(c.in), c.out) << c.in;
    }
}

// Against the plain floor-and-halves rule, over every quarter from -600 to 600, values just
// off a half, and the far ends where a float is an integer already.
TEST(Vec2, RoundsAsTheFloorRuleDoesEverywhere) {
    const auto rule = [](float v) {
        // A double holds every float exactly, so the floor and the difference below carry no
        // rounding of their own.
        const double d = v;
        const double lower = std::floor(d);
        const double diff = d - lower;
        double r = lower;
        // A tie moves up only from an odd floor: -0.5 has floor -1 and becomes 0, while -1.5 has
        // floor -2 and stays there.
        if (diff > 0.5 || (diff == 0.5 && std::fmod(lower, 2.0) != 0.0)) {
            r = lower + 1.0;
        }
        // Clamped before the cast, since converting an out-of-range double to an integer is
        // undefined; 3e9 gives 2147483647.
        return static_cast<std::int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
    };
    std::vector<float> values;
    for (int q = -2400; q <= 2400; ++q) {
        const float v = static_cast<float>(q) / 4.0f;
        values.insert(values.end(), {v, std::nextafter(v, 1e9f), std::nextafter(v, -1e9f)});
    }
    for (const float v : {8388607.5f, 16777216.0f, -16777217.0f, 3e9f, -3e9f, 1e30f, -1e30f}) {
        values.push_back(v);
    }
    for (const float v : values) {
        EXPECT_EQ(engine::RoundHalfEven(v), rule(v)) << v;
    }
}

TEST(Vec2, TruncatesTowardZeroAndNeverOverflows) {
    EXPECT_EQ(engine::TruncToInt(-0.4f), 0);
    EXPECT_EQ(engine::TruncToInt(31.9f), 31);
    EXPECT_EQ(engine::TruncToInt(1e20f), INT32_MAX);
    EXPECT_EQ(engine::TruncToInt(-1e20f), INT32_MIN);
    EXPECT_EQ(engine::TruncToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(Vec2, EqualityUsesTheSquaredTolerance) {
    // The squared distances are about 8.1e-11 here and 4e-10 below, so the tolerance lies between
    // them.
    EXPECT_TRUE(engine::Vec2(1.0f, 0.0f) == engine::Vec2(1.0f + 9e-6f, 0.0f));
    EXPECT_FALSE(engine::Vec2(1.0f, 0.0f) == engine::Vec2(1.0f + 2e-5f, 0.0f));
    EXPECT_TRUE(engine::Vec2(0.0f, 0.0f).Normalized() == engine::Vec2::Zero());
    EXPECT_TRUE(engine::Vec2(0.0f, -3.0f).Normalized() == engine::Vec2::Down());
}

}  // namespace
