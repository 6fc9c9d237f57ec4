#include "engine/Raster.hpp"

namespace engine::paint {

Raster::Raster(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      unit_(0.5f * static_cast<float>(std::min(width_, height_))),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0.0f) {}

void Raster::Blend(int x, int y, Rgba colour, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    const float a = std::clamp(colour.a * coverage, 0.0f, 1.0f);
    float* px = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    const float keep = 1.0f - a;
    px[0] = colour.r * a + px[0] * keep;
    px[1] = colour.g * a + px[1] * keep;
    px[2] = colour.b * a + px[2] * keep;
    px[3] = a + px[3] * keep;
}

Rgba Raster::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }
    const float* px = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    if (px[3] <= 0.0f) {
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }
    return {px[0] / px[3], px[1] / px[3], px[2] / px[3], px[3]};
}

std::vector<std::uint32_t> Raster::ToArgb() const {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width_) * height_);
    const auto byte = [](float v) {
        return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    ForRowBands(height_, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < width_; ++x) {
                const Rgba c = At(x, y);
                out[static_cast<std::size_t>(y) * width_ + x] =
                    byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
            }
        }
    });
    return out;
}

namespace sdf {

float Polygon(P p, const std::vector<P>& pts) {
    if (pts.size() < 3) {
        return std::numeric_limits<float>::infinity();
    }
    float d2 = std::numeric_limits<float>::infinity();
    bool inside = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const P a = pts[j], b = pts[i];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float wx = p.x - a.x, wy = p.y - a.y;
        const float len2 = ex * ex + ey * ey;
        const float h = len2 > 0.0f ? std::clamp((wx * ex + wy * ey) / len2, 0.0f, 1.0f) : 0.0f;
        const float dx = wx - ex * h, dy = wy - ey * h;
        d2 = std::min(d2, dx * dx + dy * dy);
        // Even-odd crossing of a ray toward +x.
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * ex / ey) {
            inside = !inside;
        }
    }
    const float d = std::sqrt(d2);
    return inside ? -d : d;
}

}  // namespace sdf

}  // namespace engine::paint
