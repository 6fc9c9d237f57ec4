/*
 * Paints sprites into small rasters and judges the pixels by measures such as coverage, mean
 * colour, median brightness and contrast, so the drawing may change as long as it still reads
 * well. Names lead everywhere: Paint takes a sprite's name, and Controller gives a clip whose
 * frames are again names for Paint. Each test makes its own SpriteArt and shares nothing with the
 * others. The last tests cover timing and scale: which frame a clock time selects, world size and
 * pulse.
 */
#include "game/look/SpriteArt.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::paint::Raster;
using game::look::SpriteArt;

// The share of pixels at least `opacity` opaque.
float CoveredShare(const Raster& r, float opacity = 0.5f) {
    int covered = 0;
    for (int y = 0; y < r.height(); ++y) {
        for (int x = 0; x < r.width(); ++x) {
            // The comparison is strict, so with an opacity of 0 a pixel counts as soon as it has
            // any alpha, which the check for an empty frame relies on.
            covered += r.At(x, y).a > opacity ? 1 : 0;
        }
    }
    return static_cast<float>(covered) / static_cast<float>(r.width() * r.height());
}

std::vector<std::string> NamedByScenes() {
    std::vector<std::string> names{
        "pellet",    "superPellet", "heroIdle",  "eyesUp",     "eyesDown",   "eyesLeft",
        "eyesRight", "arrowUp",     "arrowDown", "arrowLeft",  "arrowRight", "life",
        "levelIcon", "button",      "lock",      "background", "soundOn",    "soundOff",
        "musicOn",   "musicOff",    "pauseIcon", "panel"};
    for (int i = 0; i < 13; ++i) {
        names.push_back("bonus" + std::to_string(i));
    }
    return names;
}

TEST(SpriteArt, EverySpriteTheScenesNameIsDrawn) {
    const SpriteArt art;
    for (const auto& name : NamedByScenes()) {
        // Tested before painting because an unknown name still puts pixels in the raster, and
        // coverage alone would not tell its placeholder from a real sprite.
        ASSERT_TRUE(art.Knows(name)) << name;
        Raster r(48, 48);
        EXPECT_TRUE(art.Paint(name, r, 48.0f)) << name;
        // Of 2304 pixels, 0.5% means that at least 12 must be covered.
        EXPECT_GT(CoveredShare(r), 0.005f) << name << " paints next to nothing";
        // The sky is meant to fill its raster; the others must leave at least 3 of the 2304 pixels
        // clear.
        if (name != "background") {
            EXPECT_LT(CoveredShare(r), 0.999f) << name << " is a plain box";
        }
    }
}

TEST(SpriteArt, EveryControllerTheScenesNameHasDrawnFrames) {
    const SpriteArt art;
    std::vector<std::string> controllers{"heroChomp", "heroDeath", "frightBlue", "frightWhite"};
    for (const char* colour : {"red", "pink", "blue", "orange"}) {
        for (const char* dir : {"Up", "Down", "Left", "Right"}) {
            // Gives names such as "redUp": sixteen walking controllers, one for each colour and
            // direction.
            controllers.push_back(std::string(colour) + dir);
        }
    }
    for (const auto& name : controllers) {
        const SpriteArt::Clip* clip = art.Controller(name);
        ASSERT_NE(clip, nullptr) << name;
        // With no frames the loop below would check nothing and pass.
        ASSERT_FALSE(clip->frames.empty()) << name;
        for (std::size_t i = 0; i < clip->frames.size(); ++i) {
            Raster r(48, 48);
            EXPECT_TRUE(art.Paint(clip->frames[i], r, 48.0f)) << clip->frames[i];
            // The hero's end fades to sparks and leaves nothing on its last frame.
            const bool empty = name == "heroDeath" && i + 1 == clip->frames.size();
            if (empty) {
                // Opacity 0 makes even the faintest leftover pixel a failure.
                EXPECT_EQ(CoveredShare(r, 0.0f), 0.0f);
            } else {
                // The threshold drops to 0.05 here so that half-faded frames still count as drawn.
                EXPECT_GT(CoveredShare(r, 0.05f), 0.005f) << clip->frames[i];
            }
        }
    }
}

TEST(SpriteArt, WalkingFramesDifferSoTheSkirtWobbles) {
    const SpriteArt art;
    const SpriteArt::Clip* clip = art.Controller("redLeft");
    ASSERT_NE(clip, nullptr);
    // Must hold before frames 0 and 1 are indexed below.
    ASSERT_EQ(clip->frames.size(), 2u);
    Raster a(40, 40), b(40, 40);
    art.Paint(clip->frames[0], a, 40.0f);
    art.Paint(clip->frames[1], b, 40.0f);
    EXPECT_NE(a.ToArgb(), b.ToArgb());
}

TEST(SpriteArt, EyesLookWhereTheGhostGoes) {
    const SpriteArt art;
    // The pupils are the darkest pixels: their mean x tells where they look.
    const auto pupilX = [&](const char* name) {
        Raster r(64, 64);
        art.Paint(name, r, 64.0f);
        float sum = 0.0f;
        int n = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const auto c = r.At(x, y);
                // Picks out dark blue: white has too much red, black too little blue, and the
                // alpha limit drops the blended pixels at the edges.
                if (c.a > 0.9f && c.r < 0.3f && c.b > 0.35f) {
                    sum += static_cast<float>(x);
                    ++n;
                }
            }
        }
        // -1 means that no pupil was found; a real mean lies between 0 and 63.
        return n > 0 ? sum / static_cast<float>(n) : -1.0f;
    };
    // Rules out the -1 on the left side. The next line then covers the right side too, since a
    // value more than 4 above a positive one cannot be -1.
    EXPECT_GT(pupilX("eyesLeft"), 0.0f);
    EXPECT_LT(pupilX("eyesLeft") + 4.0f, pupilX("eyesRight"));
}

// Relative luminance of a colour, as contrast ratios are measured.
float Luminance(engine::paint::Rgba c) {
    // Undoes the sRGB curve, because the weights below apply to linear light: a stored 0.5 is only
    // about 0.21 in light. The weights add up to 1, so white gives 1 and black 0; alpha is
    // ignored.
    const auto lin = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

float Contrast(float a, float b) {
    // The order of the arguments does not matter. The 0.05 keeps black from dividing by zero and
    // bounds the ratio between 1 and 21.
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

// The median luminance of a picture's solid pixels: the tone the eye reads the sprite by, which
// stray highlights and dark details do not move.
float BodyLuminance(const Raster& r) {
    std::vector<float> solid;
    for (int y = 0; y < r.height(); ++y) {
        for (int x = 0; x < r.width(); ++x) {
            if (const auto c = r.At(x, y); c.a > 0.9f) {
                solid.push_back(Luminance(c));
            }
        }
    }
    if (solid.empty()) {
        // A picture without solid pixels counts as black, so against a dark sky it fails the
        // contrast check instead of reading from an empty vector.
        return 0.0f;
    }
    // Sorts only as far as needed to put the middle value in place; with an even count that is the
    // upper of the two middle ones.
    std::nth_element(solid.begin(), solid.begin() + static_cast<long>(solid.size() / 2),
                     solid.end());
    return solid[solid.size() / 2];
}

TEST(SpriteArt, EverySpriteOfTheMazeStandsOutFromTheNightSky) {
    const SpriteArt art;
    // The brightest ground of the sky, stars left out: the worst case behind a mover.
    Raster sky(54, 96);
    art.Paint("background", sky, 0.0f);
    std::vector<float> ground;
    for (int y = 0; y < sky.height(); ++y) {
        for (int x = 0; x < sky.width(); ++x) {
            ground.push_back(Luminance(sky.At(x, y)));
        }
    }
    std::sort(ground.begin(), ground.end());
    // The 90th percentile: of 54 * 96 = 5184 values this takes number 4665 in rising order, and
    // the brightest tenth, where the stars fall, is passed over.
    const float behind = ground[ground.size() * 9 / 10];
    std::vector<std::string> names{"pellet", "superPellet", "heroIdle", "life"};
    for (const char* dir : {"Up", "Down", "Left", "Right"}) {
        names.push_back(std::string("eyes") + dir);
        names.push_back(std::string("arrow") + dir);
    }
    // One direction stands for each ghost colour here. The names must exist, as the result is
    // dereferenced without a check.
    for (const char* controller : {"heroChomp", "frightBlue", "frightWhite", "redLeft", "pinkUp",
                                   "blueDown", "orangeRight"}) {
        for (const auto& frame : art.Controller(controller)->frames) {
            names.push_back(frame);
        }
    }
    for (int i = 0; i < 13; ++i) {
        names.push_back("bonus" + std::to_string(i));
    }
    for (const auto& name : names) {
        Raster r(64, 64);
        // The suffix matches both "pellet" and "superPellet", which are drawn at 40 pixels a world
        // unit.
        art.Paint(name, r, name.ends_with("ellet") ? 40.0f : 64.0f);
        // For a sky luminance of 0.02 the body needs at least 4.5 * 0.07 - 0.05 = 0.265.
        EXPECT_GE(Contrast(BodyLuminance(r), behind), 4.5f) << name;
    }
}

TEST(SpriteArt, FrightenedGhostsAreBlueAndBlinkWhite) {
    const SpriteArt art;
    const auto mean = [&](const char* name) {
        Raster r(64, 64);
        art.Paint(name, r, 64.0f);
        engine::paint::Rgba sum{0.0f, 0.0f, 0.0f, 0.0f};
        int n = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                if (const auto c = r.At(x, y); c.a > 0.9f) {
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, 0.0f};
                    ++n;
                }
            }
        }
        // Without a solid pixel this is 0 / 0, and the resulting NaN fails each comparison below.
        return engine::paint::Rgba{sum.r / n, sum.g / n, sum.b / n, 1.0f};
    };
    const auto blue = mean("frightBlue.0");
    EXPECT_GT(blue.b, blue.r + 0.25f);
    EXPECT_GT(blue.b, blue.g + 0.15f);
    const auto white = mean("frightWhite.0");
    // The lowest channel has to be high: a strong tint would pull one of them down.
    EXPECT_GT(std::min({white.r, white.g, white.b}), 0.75f);
}

TEST(SpriteArt, TheSettingsPagePopsInWithAShortScaleAndFade) {
    const SpriteArt art;
    const SpriteArt::Entrance* pop = art.EntranceOf("settingPop");
    ASSERT_NE(pop, nullptr);
    EXPECT_GT(pop->seconds, 0.05f);
    EXPECT_LT(pop->seconds, 0.4f) << "a page that takes long to appear feels slow";
    EXPECT_GT(pop->fromScale, 0.5f);
    EXPECT_LT(pop->fromScale, 1.0f);
    // Entrances are looked up apart from controllers, so a controller's name finds none.
    EXPECT_EQ(art.EntranceOf("heroChomp"), nullptr);
}

TEST(SpriteArt, SwitchesShowOnAndOffAtAGlance) {
    const SpriteArt art;
    // The ring and tag of a switch that is on glow green; one that is off is grey.
    const auto greenShare = [&](const char* name) {
        Raster r(90, 90);
        art.Paint(name, r, 0.0f);
        int green = 0;
        for (int y = 0; y < r.height(); ++y) {
            for (int x = 0; x < r.width(); ++x) {
                const auto c = r.At(x, y);
                // The limit on red keeps white and yellow from counting as green, and grey cannot
                // have high green with low red.
                green += c.a > 0.9f && c.g > 0.8f && c.r < 0.5f ? 1 : 0;
            }
        }
        return static_cast<float>(green) / static_cast<float>(r.width() * r.height());
    };
    // The first pair is spelled out to fix the element type of the list; the second takes it over.
    // Of 8100 pixels, "on" needs more than 324 green ones and "off" may have at most 16.
    for (const auto& [on, off] : {std::pair{"soundOn", "soundOff"}, {"musicOn", "musicOff"}}) {
        EXPECT_GT(greenShare(on), 0.04f) << on;
        EXPECT_LT(greenShare(off), 0.002f) << off;
    }
}

TEST(SpriteArt, ThePagePanelIsSolidInsideAndShadedAtItsEdge) {
    const SpriteArt art;
    Raster r(400, 300);
    ASSERT_TRUE(art.Paint("panel", r, 0.0f));
    EXPECT_GT(r.At(200, 150).a, 0.95f) << "nothing beneath may read through";
    EXPECT_LT(r.At(1, 1).a, 0.05f) << "rounded corners";
    // Row 288 of 300 must be partly transparent: the solid body has to end above it and the shadow
    // has to reach it.
    const float belowEdge = r.At(200, r.height() - 12).a;
    EXPECT_GT(belowEdge, 0.02f) << "a soft shadow under the panel";
    EXPECT_LT(belowEdge, 0.7f);
}

TEST(SpriteArt, AnUnknownNameDrawsTheMagentaPlaceholder) {
    const SpriteArt art;
    EXPECT_FALSE(art.Knows("noSuchPicture"));
    Raster r(32, 32);
    // The false result is the only sign of failure to the caller, as the raster is filled in
    // either way.
    EXPECT_FALSE(art.Paint("noSuchPicture", r, 32.0f));
    const auto c = r.At(4, 16);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    EXPECT_GT(c.r, 0.9f);
    EXPECT_GT(c.b, 0.9f);
    EXPECT_LT(c.g, 0.1f);
    // Controllers have no placeholder; callers must expect null.
    EXPECT_EQ(art.Controller("noSuchController"), nullptr);
}

TEST(SpriteArt, FramesFollowTheClockAndAOneShotHoldsItsLastFrame) {
    const SpriteArt art;
    const SpriteArt::Clip* chomp = art.Controller("heroChomp");
    ASSERT_NE(chomp, nullptr);
    EXPECT_NEAR(chomp->fps, 12.0f, 1.0f);
    EXPECT_TRUE(chomp->loop);
    const auto n = static_cast<double>(chomp->frames.size());
    EXPECT_EQ(SpriteArt::FrameAt(*chomp, 0.0), chomp->frames[0]);
    // The extra hundredth of a frame steps clear of the boundary, where rounding could still pick
    // the frame before. At 12 frames a second this is 0.084 s.
    EXPECT_EQ(SpriteArt::FrameAt(*chomp, 1.01 / chomp->fps), chomp->frames[1]);
    // Just past the last frame a looping clip starts again at the first.
    EXPECT_EQ(SpriteArt::FrameAt(*chomp, (n + 0.01) / chomp->fps), chomp->frames[0]);

    const SpriteArt::Clip* death = art.Controller("heroDeath");
    ASSERT_NE(death, nullptr);
    EXPECT_FALSE(death->loop);
    const double length = static_cast<double>(death->frames.size()) / death->fps;
    EXPECT_NEAR(length, 1.9, 0.1);
    EXPECT_EQ(SpriteArt::FrameAt(*death, 100.0), death->frames.back());
    // A time before the start holds the first frame rather than indexing below zero.
    EXPECT_EQ(SpriteArt::FrameAt(*death, -1.0), death->frames.front());
}

TEST(SpriteArt, PelletsKeepTheirWorldSizeWhateverTheirRectangle) {
    const SpriteArt art;
    // 40 pixels a world unit: once in a one-unit rectangle, once in a two-unit one.
    Raster small(40, 40), large(80, 80);
    art.Paint("pellet", small, 40.0f);
    art.Paint("pellet", large, 40.0f);
    // A share times the raster's area gives pixels again: a pellet of 200 pixels is 0.125 of the
    // small raster and 0.03125 of the large one. The 15% allowed below leaves room for edge
    // pixels.
    const float smallArea = CoveredShare(small) * 40.0f * 40.0f;
    const float largeArea = CoveredShare(large) * 80.0f * 80.0f;
    EXPECT_NEAR(smallArea, largeArea, 0.15f * smallArea);
    EXPECT_TRUE(SpriteArt::KeepsWorldSize("pellet"));
    EXPECT_FALSE(SpriteArt::KeepsWorldSize("heroIdle"));
}

TEST(SpriteArt, OnlyTheSuperPelletBreathes) {
    EXPECT_FLOAT_EQ(SpriteArt::Pulse("pellet", 0.3), 1.0f);
    float lo = 2.0f, hi = 0.0f;
    // Samples one second in steps of 10 ms, so the pulse has to show its dip within that time.
    for (int i = 0; i < 100; ++i) {
        const float k = SpriteArt::Pulse("superPellet", i * 0.01);
        lo = std::min(lo, k);
        hi = std::max(hi, k);
    }
    EXPECT_LT(lo, 0.9f);
    EXPECT_LE(hi, 1.0f + 1e-6f) << "a pulse above 1 would be cut by its own texture";
}

}  // namespace
