/*
 * Pins down the corner cases of the vector and rounding helpers: ties, values outside the int
 * range, NaN, and nearly equal or zero vectors.
 */
#include "engine/Vec2.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Vec2, RoundsHalvesToEven) {
    struct Case {
        float in;
        int out;
    };
    // Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4.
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

TEST(Vec2, TruncatesTowardZeroAndNeverOverflows) {
    EXPECT_EQ(engine::TruncToInt(-0.4f), 0);
    EXPECT_EQ(engine::TruncToInt(31.9f), 31);
    // Out of range values stop at the nearest int limit; converting them directly would be
    // undefined.
    EXPECT_EQ(engine::TruncToInt(1e20f), INT32_MAX);
    EXPECT_EQ(engine::TruncToInt(-1e20f), INT32_MIN);
    EXPECT_EQ(engine::TruncToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(Vec2, EqualityUsesTheSquaredTolerance) {
    // The squared gaps are about 8e-11 here and 4e-10 below, either side of the limit.
    EXPECT_TRUE(engine::Vec2(1.0f, 0.0f) == engine::Vec2(1.0f + 9e-6f, 0.0f));
    EXPECT_FALSE(engine::Vec2(1.0f, 0.0f) == engine::Vec2(1.0f + 2e-5f, 0.0f));
    EXPECT_TRUE(engine::Vec2(0.0f, 0.0f).Normalized() == engine::Vec2::Zero());
    EXPECT_TRUE(engine::Vec2(0.0f, -3.0f).Normalized() == engine::Vec2::Down());
}

}  // namespace
