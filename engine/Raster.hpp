#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/Parallel.hpp"

namespace engine::paint {

// A colour with straight (not premultiplied) alpha, each channel 0 to 1.
struct Rgba {
    float r{0.0f}, g{0.0f}, b{0.0f}, a{1.0f};
};

// 0xRRGGBB as a colour.
[[nodiscard]] constexpr Rgba Hex(std::uint32_t rgb, float alpha = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
            alpha};
}

[[nodiscard]] constexpr Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

[[nodiscard]] constexpr Rgba WithAlpha(Rgba c, float a) {
    return {c.r, c.g, c.b, a};
}

// A point of the local drawing space of a raster.
struct P {
    float x{0.0f};
    float y{0.0f};
};

// A box of the local drawing space that bounds a shape, so a fill need not visit every pixel.
struct Bounds {
    float x0{-std::numeric_limits<float>::infinity()};
    float y0{-std::numeric_limits<float>::infinity()};
    float x1{std::numeric_limits<float>::infinity()};
    float y1{std::numeric_limits<float>::infinity()};

    [[nodiscard]] static Bounds Around(P c, float r) {
        return {c.x - r, c.y - r, c.x + r, c.y + r};
    }
};

// An RGBA picture painted on the CPU from signed distance functions, so every shape has an
// anti-aliased edge at any size and the result uploads as one texture.
//
// Local space: origin at the centre, y up, one unit is half the shorter side, so a square raster
// spans -1 to 1 both ways and a wider one spans more than that across.
class Raster {
  public:
    Raster(int width, int height);

    [[nodiscard]] int width() const noexcept { return width_; }
    [[nodiscard]] int height() const noexcept { return height_; }
    // Pixels per local unit.
    [[nodiscard]] float unit() const noexcept { return unit_; }
    // Half the width and half the height, in local units.
    [[nodiscard]] float halfWidth() const noexcept { return 0.5f * width_ / unit_; }
    [[nodiscard]] float halfHeight() const noexcept { return 0.5f * height_ / unit_; }

    // Paints `paint(p)` over the area where `sdf(p)` (local units) is below zero.
    template <class Sdf, class Paint>
    void Fill(const Sdf& sdf, const Paint& paint, Bounds bounds = {}) {
        Visit(bounds, 2.0f / unit_, [&](int x, int y, P p) {
            const float coverage = std::clamp(0.5f - sdf(p) * unit_, 0.0f, 1.0f);
            if (coverage > 0.0f) {
                Blend(x, y, paint(p), coverage);
            }
        });
    }

    // Paints `paint(p)` over every pixel, in bands of rows on a few threads: for the ground of
    // a full-screen picture. `paint` must be safe to call from several threads at once.
    template <class Paint>
    void Cover(const Paint& paint) {
        ForRowBands(rowsTo_ - rowsFrom_, [&](int y0, int y1) {
            for (int y = rowsFrom_ + y0; y < rowsFrom_ + y1; ++y) {
                for (int x = 0; x < width_; ++x) {
                    Blend(
                        x, y,
                        paint(ToLocal(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)),
                        1.0f);
                }
            }
        });
    }

    template <class Sdf>
    void Fill(const Sdf& sdf, Rgba colour, Bounds bounds = {}) {
        Fill(
            sdf, [colour](P) { return colour; }, bounds);
    }

    // Paints a line `half` units to each side of the outline of `sdf`.
    template <class Sdf>
    void Stroke(const Sdf& sdf, Rgba colour, float half, Bounds bounds = {}) {
        Fill([&](P p) { return std::abs(sdf(p)) - half; }, colour, bounds);
    }

    // As Fill, with an edge blurred over `soft` local units (never sharper than one pixel).
    template <class Sdf>
    void FillSoft(const Sdf& sdf, Rgba colour, float soft, Bounds bounds = {}) {
        const float width = std::max(soft, 1.0f / unit_);
        Visit(bounds, width, [&](int x, int y, P p) {
            const float coverage = std::clamp(0.5f - sdf(p) / width, 0.0f, 1.0f);
            if (coverage > 0.0f) {
                Blend(x, y, colour, coverage);
            }
        });
    }

    // A soft halo: full strength inside the shape, fading out with distance `radius` outside.
    template <class Sdf>
    void Glow(const Sdf& sdf, Rgba colour, float radius, Bounds bounds = {}) {
        Visit(bounds, radius * 4.0f, [&](int x, int y, P p) {
            const float d = std::max(sdf(p), 0.0f);
            const float k = std::exp(-d / radius);
            if (k > 0.003f) {
                Blend(x, y, colour, k);
            }
        });
    }

    // From now on every way of painting touches only rows `y0` to `y1` (top row 0, the end left
    // out), clamped to the picture. Each pixel sees the same blends in the same order whatever
    // the window, so a painter run once for each band of rows gives the very pixels of running
    // it once over the whole: a large picture can be painted a little each frame.
    void LimitRows(int y0, int y1) noexcept {
        rowsFrom_ = std::clamp(y0, 0, height_);
        rowsTo_ = std::clamp(y1, rowsFrom_, height_);
    }
    [[nodiscard]] int rowsFrom() const noexcept { return rowsFrom_; }
    [[nodiscard]] int rowsTo() const noexcept { return rowsTo_; }

    // Composites `colour` over pixel (x, y) at `coverage` (0 to 1); nothing outside the rows
    // painted.
    void Blend(int x, int y, Rgba colour, float coverage);
    [[nodiscard]] P ToLocal(float px, float py) const noexcept {
        return {(px - 0.5f * width_) / unit_, (0.5f * height_ - py) / unit_};
    }
    // The colour of a pixel, straight alpha.
    [[nodiscard]] Rgba At(int x, int y) const;
    // Straight-alpha pixels as 0xAARRGGBB, rows top to bottom.
    [[nodiscard]] std::vector<std::uint32_t> ToArgb() const { return pixels_; }
    [[nodiscard]] const std::vector<std::uint32_t>& argb() const noexcept { return pixels_; }

    // A channel of 0..1 as a byte, half up. Floor of the float sum rather than std::lround: the
    // two differ for one input (a channel a hair under 0.5/255, whose sum the float add rounds
    // up to 1), and the pictures the tests pin were made this way.
    [[nodiscard]] static std::uint32_t Byte(float v) noexcept {
        return static_cast<std::uint32_t>(std::floor(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f));
    }

  private:
    template <class F>
    void Visit(Bounds b, float grow, const F& f) {
        const float x0 = b.x0 - grow, x1 = b.x1 + grow, y0 = b.y0 - grow, y1 = b.y1 + grow;
        const int px0 = ClampX(std::floor(0.5f * width_ + x0 * unit_) - 1.0f);
        const int px1 = ClampX(std::ceil(0.5f * width_ + x1 * unit_) + 1.0f);
        const int py0 = std::max(ClampY(std::floor(0.5f * height_ - y1 * unit_) - 1.0f), rowsFrom_);
        const int py1 = std::min(ClampY(std::ceil(0.5f * height_ - y0 * unit_) + 1.0f), rowsTo_);
        for (int y = py0; y < py1; ++y) {
            for (int x = px0; x < px1; ++x) {
                f(x, y, ToLocal(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
            }
        }
    }
    [[nodiscard]] int ClampX(float v) const noexcept {
        return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(width_)));
    }
    [[nodiscard]] int ClampY(float v) const noexcept {
        return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(height_)));
    }

    int width_;
    int height_;
    float unit_;       // pixels per local unit
    int rowsFrom_{0};  // the rows painted (LimitRows)
    int rowsTo_;
    // Straight-alpha 0xAARRGGBB, rows top to bottom, ready to upload: four bytes a pixel, as
    // the texture will hold it. Each blend rounds to the byte, a step the eye cannot see.
    std::vector<std::uint32_t> pixels_;
};

// Signed distances in local units, negative inside.
namespace sdf {

[[nodiscard]] inline float Length(float x, float y) {
    return std::sqrt(x * x + y * y);
}

[[nodiscard]] inline float Circle(P p, P c, float r) {
    return Length(p.x - c.x, p.y - c.y) - r;
}

[[nodiscard]] inline float Ellipse(P p, P c, float rx, float ry) {
    // Scaled-circle distance, corrected by the gradient so edges stay one pixel soft.
    const float dx = (p.x - c.x) / rx, dy = (p.y - c.y) / ry;
    const float k = Length(dx, dy);
    const float g = Length(dx / rx, dy / ry);
    return g > 1e-6f ? k * (k - 1.0f) / g : -std::min(rx, ry);
}

// A box of half extents (hx, hy) with corners rounded by `r`.
[[nodiscard]] inline float Box(P p, P c, float hx, float hy, float r = 0.0f) {
    const float qx = std::abs(p.x - c.x) - hx + r;
    const float qy = std::abs(p.y - c.y) - hy + r;
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// A segment from a to b with round ends, `r` thick on each side.
[[nodiscard]] inline float Segment(P p, P a, P b, float r) {
    const float px = p.x - a.x, py = p.y - a.y, bx = b.x - a.x, by = b.y - a.y;
    const float len2 = bx * bx + by * by;
    const float h = len2 > 0.0f ? std::clamp((px * bx + py * by) / len2, 0.0f, 1.0f) : 0.0f;
    return Length(px - bx * h, py - by * h) - r;
}

// The wedge of half-angle `half` (radians) opening from `c` toward angle `dir`.
[[nodiscard]] inline float Wedge(P p, P c, float dir, float half) {
    const float cd = std::cos(dir), sd = std::sin(dir);
    const float lx = (p.x - c.x) * cd + (p.y - c.y) * sd;
    const float ly = std::abs(-(p.x - c.x) * sd + (p.y - c.y) * cd);
    const float nx = std::cos(half), ny = std::sin(half);
    const float t = std::max(lx * nx + ly * ny, 0.0f);
    const float d = Length(lx - nx * t, ly - ny * t);
    return nx * ly - ny * lx < 0.0f ? -d : d;
}

// A convex or concave polygon, points in either winding.
[[nodiscard]] float Polygon(P p, const std::vector<P>& pts);

[[nodiscard]] inline float Union(float a, float b) {
    return std::min(a, b);
}
[[nodiscard]] inline float Cut(float a, float b) {
    return std::max(a, -b);
}
[[nodiscard]] inline float Intersect(float a, float b) {
    return std::max(a, b);
}
// A union that melts the two shapes into each other over `k` units.
[[nodiscard]] inline float SmoothUnion(float a, float b, float k) {
    const float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return b + (a - b) * h - k * h * (1.0f - h);
}

}  // namespace sdf

}  // namespace engine::paint
