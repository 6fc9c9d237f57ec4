/*
 * Paints small pictures in memory and checks the pixels, and evaluates the signed distance shapes
 * on their own, where negative means inside. Most painting tests follow one path: a lambda gives
 * the distance at a local point, a paint call turns it into coverage and blends a colour, and the
 * result is read back through At as floats or as packed ARGB words. Where no simple number can be
 * expected, a second result serves as reference: an unbounded fill, a floating point blend or an
 * unrestricted picture.
 */
#include "engine/Raster.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace engine::paint;

TEST(Raster, LocalSpaceIsCentredWithYUpAndHalfTheShorterSideAsUnit) {
    // The unit is 100 / 2 = 50 pixels, so the 200 pixel width spans -2 to 2 and the height -1 to
    // 1. Pixel (0, 0) maps to the picture's corner, with y flipped.
    const Raster r(200, 100);
    EXPECT_FLOAT_EQ(r.unit(), 50.0f);
    EXPECT_FLOAT_EQ(r.halfWidth(), 2.0f);
    EXPECT_FLOAT_EQ(r.halfHeight(), 1.0f);
    const P topLeft = r.ToLocal(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(topLeft.x, -2.0f);
    EXPECT_FLOAT_EQ(topLeft.y, 1.0f);
}

TEST(Raster, FillCoversTheInsideAndSoftensOnlyTheEdge) {
    Raster r(64, 64);
    // The unit is 32 pixels, so 0.51 puts the left edge at 32 - 16.32 = 15.68, within pixel 15. A
    // radius of 0.5 would put it exactly between pixels 15 and 16.
    r.Fill([](P p) { return sdf::Circle(p, {}, 0.51f); }, Hex(0xFF8000));
    const Rgba centre = r.At(32, 32);
    EXPECT_FLOAT_EQ(centre.a, 1.0f);
    EXPECT_NEAR(centre.r, 1.0f, 1e-5f);
    EXPECT_NEAR(centre.g, 128.0f / 255.0f, 1e-5f);
    EXPECT_FLOAT_EQ(r.At(0, 0).a, 0.0f);
    // The circle's edge (16.3 pixels from the centre) crosses pixel 15 of the middle row.
    const float edge = r.At(15, 32).a;
    EXPECT_GT(edge, 0.1f);
    EXPECT_LT(edge, 0.9f);
}

TEST(Raster, BoundedFillsStillReachEveryPixelOfTheirShape) {
    Raster bounded(100, 100), free(100, 100);
    const auto dot = [](P p) { return sdf::Circle(p, {0.3f, -0.2f}, 0.1f); };
    // The bounds get the bare radius, with no room added for the soft rim, so a rim pixel cut off
    // by them would differ from the unbounded fill.
    bounded.Fill(dot, Hex(0xFFFFFF), Bounds::Around({0.3f, -0.2f}, 0.1f));
    free.Fill(dot, Hex(0xFFFFFF));
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            ASSERT_FLOAT_EQ(bounded.At(x, y).a, free.At(x, y).a) << x << "," << y;
        }
    }
}

TEST(Raster, ArgbIsStraightAlphaInTheTopByte) {
    Raster r(2, 2);
    // A distance of -1 everywhere gives full coverage, leaving only the colour's alpha: 0.5 * 255
    // = 127.5, rounded to 0x80. Premultiplied storage would show green as 0x33 instead of 0x66.
    r.Fill([](P) { return -1.0f; }, Hex(0x336699, 0.5f));
    const auto argb = r.ToArgb();
    ASSERT_EQ(argb.size(), 4u);
    EXPECT_EQ(argb[0], 0x80336699u);
}

TEST(Raster, LayersKeepTheirColourThroughBytePixels) {
    // Translucent layers over each other, against the same "over" in floating point: pixels
    // of a byte a channel may drift by rounding, never by more than the eye can see.
    struct Layer {
        Rgba colour;
        float coverage;
    };
    // The first layer covers fully at alpha 0.7, so the reference alpha never falls below that and
    // the divisions by it are sound.
    const std::vector<Layer> layers{{Hex(0x0C1446, 0.7f), 1.0f},  {Hex(0x2E6BFF), 0.35f},
                                    {Hex(0xFF5FC0), 0.1f},        {Hex(0xD8EEFF), 0.6f},
                                    {Hex(0xFFFFFF, 0.25f), 0.5f}, {Hex(0x58A8FF), 0.05f}};
    Raster r(1, 1);
    float pr = 0, pg = 0, pb = 0, pa = 0;  // premultiplied reference
    for (const Layer& l : layers) {
        r.Blend(0, 0, l.colour, l.coverage);
        // Coverage scales alpha: the second layer adds 0.35, taking the total to 0.35 + 0.7 * 0.65
        // = 0.805.
        const float a = l.colour.a * l.coverage;
        pr = l.colour.r * a + pr * (1 - a);
        pg = l.colour.g * a + pg * (1 - a);
        pb = l.colour.b * a + pb * (1 - a);
        pa = a + pa * (1 - a);
        const Rgba c = r.At(0, 0);
        EXPECT_NEAR(c.a, pa, 1.5f / 255.0f);
        // At gives straight colour, so the reference is divided by its alpha. That division also
        // magnifies rounding, hence a wider tolerance than for alpha.
        EXPECT_NEAR(c.r, pr / pa, 3.0f / 255.0f);
        EXPECT_NEAR(c.g, pg / pa, 3.0f / 255.0f);
        EXPECT_NEAR(c.b, pb / pa, 3.0f / 255.0f);
    }
}

TEST(Raster, PolygonsAreInsideWhateverTheirWinding) {
    const std::vector<P> square{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const std::vector<P> reversed{{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    EXPECT_NEAR(sdf::Polygon({0, 0}, square), -1.0f, 1e-6f);
    EXPECT_NEAR(sdf::Polygon({0, 0}, reversed), -1.0f, 1e-6f);
    // The nearest side is x = 1, so the distance is 3 - 1 = 2.
    EXPECT_NEAR(sdf::Polygon({3, 0}, square), 2.0f, 1e-6f);
}

TEST(Raster, WedgesOpenTowardTheirDirection) {
    // A mouth opening to the right, 30 degrees each side.
    const float half = 0.5236f;
    EXPECT_LT(sdf::Wedge({1.0f, 0.0f}, {}, 0.0f, half), 0.0f);
    EXPECT_GT(sdf::Wedge({-1.0f, 0.0f}, {}, 0.0f, half), 0.0f);
    EXPECT_GT(sdf::Wedge({0.0f, 1.0f}, {}, 0.0f, half), 0.0f);
    // Wider than a half turn, it swallows everything but the back.
    EXPECT_LT(sdf::Wedge({0.0f, 1.0f}, {}, 0.0f, 2.5f), 0.0f);
    // 2.5 radians is about 143 degrees each side, so straight up at 90 is inside and straight back
    // at 180 is not.
    EXPECT_GT(sdf::Wedge({-1.0f, 0.0f}, {}, 0.0f, 2.5f), 0.0f);
}

// A window of rows keeps every way of painting inside it, and inside it paints what painting
// the whole picture would.
TEST(Raster, AWindowOfRowsPaintsThoseRowsAsTheWholeWouldAndNoOthers) {
    const auto disc = [](P p) { return sdf::Circle(p, {0.1f, 0.2f}, 0.6f); };
    const std::vector<std::pair<const char*, std::function<void(Raster&)>>> ways{
        {"Fill", [&](Raster& r) { r.Fill(disc, Hex(0xFF8000, 0.8f)); }},
        {"bounded Fill",
         [&](Raster& r) {
             r.Fill(disc, Hex(0x00FF80), Bounds::Around({0.1f, 0.2f}, 0.6f));
         }},
        {"Cover", [](Raster& r) { r.Cover([](P p) { return Hex(0x102030, 0.5f + 0.2f * p.y); }); }},
        {"Glow", [&](Raster& r) { r.Glow(disc, Hex(0x4080FF, 0.6f), 0.2f); }},
        {"FillSoft", [&](Raster& r) { r.FillSoft(disc, Hex(0xFFFFFF, 0.7f), 0.3f); }},
        {"Stroke", [&](Raster& r) { r.Stroke(disc, Hex(0xFF00FF), 0.05f); }},
        {"Blend",
         [](Raster& r) {
             // The loop visits rows outside the window too, so Blend itself has to turn them away.
             for (int y = 0; y < r.height(); ++y) {
                 for (int x = 0; x < r.width(); ++x) {
                     r.Blend(x, y, Hex(0x336699), 0.5f);
                 }
             }
         }},
    };
    for (const auto& [name, paint] : ways) {
        Raster whole(12, 20), window(12, 20);
        paint(whole);
        // The limit has to be set before painting. It is half open: rows 5 to 10 are painted, 11
        // is not.
        window.LimitRows(5, 11);
        paint(window);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 12; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * 12 + x;
                // Whole words are compared exactly, so the window must keep the full picture's
                // coordinates and indexing. Rows outside it stay at the initial 0.
                const std::uint32_t want = y >= 5 && y < 11 ? whole.argb()[i] : 0u;
                ASSERT_EQ(window.argb()[i], want) << name << " at " << x << "," << y;
            }
        }
    }
    Raster clamped(4, 6);
    // Limits beyond the picture are clamped to 0 and to the height, 6, which is the exclusive end.
    clamped.LimitRows(-3, 40);
    EXPECT_EQ(clamped.rowsFrom(), 0);
    EXPECT_EQ(clamped.rowsTo(), 6);
}

}  // namespace
