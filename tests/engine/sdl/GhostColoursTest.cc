// The ghosts as players with a colour vision deficiency see them. Each picture is seen through
// the simulations of protanopia, deuteranopia and tritanopia (Machado, Oliveira and Fernandes,
// 2009, full severity, in linear RGB), then told apart in CIELAB: the four chasers by the marks
// on their bellies (their colours run together for some players), the frightened ghost and its
// blink from each other and from the chasers, and every one of them from the maze's walls.
// ORBIVALE_GHOST_STRIP=FILE.png writes the pictures as seen, one row a simulation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "SdlTestSupport.hpp"
#include "engine/Look.hpp"
#include "engine/Raster.hpp"
#include "engine/sdl/PngWriter.hpp"

namespace {

using engine::paint::Raster;
using engine::paint::Rgba;

struct Rgb {
    double r, g, b;
};
using Matrix = std::array<std::array<double, 3>, 3>;

struct Vision {
    const char* name;
    Matrix m;
};

const std::array<Vision, 4> kVisions{{
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868},
       {0.114503, 0.786281, 0.099216},
       {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968},
       {0.280085, 0.672501, 0.047413},
       {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779},
       {-0.078411, 0.930809, 0.147602},
       {0.004733, 0.691367, 0.303900}}}},
}};

double Linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Gamma(double c) {
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

// A straight-alpha colour as the vision sees it, in linear RGB.
Rgb Seen(const Rgba& c, const Vision& v) {
    const Rgb l{Linear(c.r), Linear(c.g), Linear(c.b)};
    const auto row = [&](int i) {
        const auto& m = v.m[static_cast<std::size_t>(i)];
        return std::clamp(m[0] * l.r + m[1] * l.g + m[2] * l.b, 0.0, 1.0);
    };
    return {row(0), row(1), row(2)};
}

struct Lab {
    double l, a, b;
};

Lab ToLab(const Rgb& c) {
    const double x = (0.4124 * c.r + 0.3576 * c.g + 0.1805 * c.b) / 0.95047;
    const double y = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    const double z = (0.0193 * c.r + 0.1192 * c.g + 0.9505 * c.b) / 1.08883;
    const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

double DeltaE(const Lab& p, const Lab& q) {
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) +
                     (p.b - q.b) * (p.b - q.b));
}

constexpr int kSize = 96;

Raster Paint(const char* name) {
    Raster r(kSize, kSize);
    EXPECT_TRUE(sdltest::Look().pictures().Paint(name, r, 64.0f)) << name;
    return r;
}

// The mean colour of the picture's solid pixels as `v` sees it.
Lab MeanSeen(const Raster& r, const Vision& v) {
    Rgb sum{0, 0, 0};
    int n = 0;
    for (int y = 0; y < r.height(); ++y) {
        for (int x = 0; x < r.width(); ++x) {
            const Rgba c = r.At(x, y);
            if (c.a > 0.9f) {
                const Rgb s = Seen(c, v);
                sum = {sum.r + s.r, sum.g + s.g, sum.b + s.b};
                ++n;
            }
        }
    }
    EXPECT_GT(n, 0);
    return ToLab({sum.r / n, sum.g / n, sum.b / n});
}

// The light pixels of the belly, where a chaser wears its mark, as `v` sees them: a mark is a
// shape of light on a dark rim, so it holds under every vision.
std::vector<bool> MarkSeen(const Raster& r, const Vision& v) {
    std::vector<bool> mask;
    for (int y = kSize * 55 / 100; y < kSize * 80 / 100; ++y) {
        for (int x = kSize * 30 / 100; x < kSize * 70 / 100; ++x) {
            const Rgb s = Seen(r.At(x, y), v);
            mask.push_back(0.2126 * s.r + 0.7152 * s.g + 0.0722 * s.b > 0.8);
        }
    }
    return mask;
}

double Overlap(const std::vector<bool>& a, const std::vector<bool>& b) {
    int both = 0, either = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i] ? 1 : 0;
        either += a[i] || b[i] ? 1 : 0;
    }
    return either == 0 ? 1.0 : static_cast<double>(both) / either;
}

int Lit(const std::vector<bool>& mask) {
    return static_cast<int>(std::count(mask.begin(), mask.end(), true));
}

// The wall lines of a traced maze, the maze the ghosts are seen against.
Raster Walls() {
    const auto maze =
        sdltest::Look().pictures().PaintGrid("#####\n#...#\n#.#.#\n#...#\n#####\n", 24.0f, 0);
    return maze.plain;
}

void WriteStrip(const std::vector<Raster>& pictures, const char* path) {
    const int w = kSize * static_cast<int>(pictures.size());
    const int h = kSize * static_cast<int>(kVisions.size());
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 0);
    for (std::size_t v = 0; v < kVisions.size(); ++v) {
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            for (int y = 0; y < kSize; ++y) {
                for (int x = 0; x < kSize; ++x) {
                    const Rgba c = pictures[i].At(x * pictures[i].width() / kSize,
                                                  y * pictures[i].height() / kSize);
                    const Rgb s = Seen(c, kVisions[v]);
                    // Over the night sky's dark blue, as in play.
                    const double a = c.a;
                    const std::array<double, 3> over{Gamma(s.r) * a + 0.05 * (1 - a),
                                                     Gamma(s.g) * a + 0.06 * (1 - a),
                                                     Gamma(s.b) * a + 0.16 * (1 - a)};
                    std::uint8_t* px =
                        &rgba[((static_cast<std::size_t>(v) * kSize + y) * w + i * kSize + x) * 4];
                    for (int k = 0; k < 3; ++k) {
                        px[k] = static_cast<std::uint8_t>(std::lround(over[k] * 255.0));
                    }
                    px[3] = 255;
                }
            }
        }
    }
    std::string error;
    EXPECT_TRUE(engine::sdl::PngWriter::Write(path, w, h, rgba.data(),
                                              static_cast<std::size_t>(w) * 4u, error))
        << error;
}

TEST(GhostColours, EveryGhostStaysDistinctUnderEachColourVisionDeficiency) {
    const std::array<const char*, 4> chasers{"redLeft.0", "pinkLeft.0", "blueLeft.0",
                                             "orangeLeft.0"};
    const Raster walls = Walls();
    std::vector<Raster> pictures;
    for (const char* name : chasers) {
        pictures.push_back(Paint(name));
    }
    pictures.push_back(Paint("frightBlue.0"));
    pictures.push_back(Paint("frightWhite.0"));
    const Raster& frightened = pictures[4];
    const Raster& blink = pictures[5];
    for (const Vision& v : kVisions) {
        SCOPED_TRACE(v.name);
        const Lab wall = MeanSeen(walls, v);
        std::vector<Lab> seen;
        for (const Raster& r : pictures) {
            seen.push_back(MeanSeen(r, v));
        }
        std::cout << std::fixed << std::setprecision(0) << v.name << ": walls L" << wall.l << " a"
                  << wall.a << " b" << wall.b << " ghosts";
        for (const Lab& g : seen) {
            std::cout << " (" << g.l << ' ' << g.a << ' ' << g.b << ")";
        }
        std::cout << "; from the walls";
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const double d = DeltaE(seen[i], wall);
            std::cout << ' ' << d;
            EXPECT_GE(d, 15.0) << "picture " << i << " against the walls";
        }
        // The blink is the frightened ghost's own: told by lightness, whatever the colours.
        EXPECT_GE(DeltaE(seen[4], seen[5]), 30.0) << "the blink";
        std::cout << "; blink " << DeltaE(seen[4], seen[5]) << "; chasers apart by colour";
        for (std::size_t i = 0; i < chasers.size(); ++i) {
            const std::vector<bool> mark = MarkSeen(pictures[i], v);
            EXPECT_GT(Lit(mark), kSize * kSize / 200) << chasers[i] << " shows no mark";
            for (std::size_t j = i + 1; j < chasers.size(); ++j) {
                std::cout << ' ' << DeltaE(seen[i], seen[j]);
                EXPECT_LT(Overlap(mark, MarkSeen(pictures[j], v)), 0.7)
                    << chasers[i] << " and " << chasers[j] << " wear marks too alike";
            }
            // The frightened ghost and its blink wear no mark (and a frown for eyes), and differ
            // from every chaser by colour as well, if less than the chasers among themselves.
            for (const Raster* scared : {&frightened, &blink}) {
                EXPECT_LT(Lit(MarkSeen(*scared, v)), Lit(mark) / 3);
            }
            EXPECT_GE(DeltaE(seen[i], seen[4]), 8.0) << chasers[i] << " and the frightened";
            EXPECT_GE(DeltaE(seen[i], seen[5]), 8.0) << chasers[i] << " and the blink";
        }
        std::cout << '\n';
    }
    pictures.push_back(walls);
    if (const char* strip = std::getenv("ORBIVALE_GHOST_STRIP")) {
        WriteStrip(pictures, strip);
    }
}

}  // namespace
