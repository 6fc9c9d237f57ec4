#include "engine/Raster.hpp"

namespace engine::paint {

Raster::Raster(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      unit_(0.5f * static_cast<float>(std::min(width_, height_))),
      rowsTo_(height_),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0u) {}

void Raster::Blend(int x, int y, Rgba colour, float coverage) {
    if (x < 0 || y < rowsFrom_ || x >= width_ || y >= rowsTo_) {
        return;
    }
    const float a = std::clamp(colour.a * coverage, 0.0f, 1.0f);
    if (a <= 0.0f) {
        return;
    }
    std::uint32_t& px = pixels_[static_cast<std::size_t>(y) * width_ + x];
    if (a >= 1.0f) {
        // Nothing below shows: the same bytes as the sum below, without its divide, for the
        // grounds that cover whole pictures and are painted on the way to the first frame.
        px = Byte(1.0f) << 24 | Byte(colour.r) << 16 | Byte(colour.g) << 8 | Byte(colour.b);
        return;
    }
    const auto channel = [px](int shift) {
        return static_cast<float>((px >> shift) & 0xFFu) / 255.0f;
    };
    // "Over" in straight alpha: the colour below counts by what of it still shows.
    const float below = channel(24) * (1.0f - a);
    const float out = a + below;
    const float k = 1.0f / out;
    px = Byte(out) << 24 | Byte((colour.r * a + channel(16) * below) * k) << 16 |
         Byte((colour.g * a + channel(8) * below) * k) << 8 |
         Byte((colour.b * a + channel(0) * below) * k);
}

Rgba Raster::At(int x, int y) const {
    if (x < 0 || y < rowsFrom_ || x >= width_ || y >= rowsTo_) {
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }
    const std::uint32_t px = pixels_[static_cast<std::size_t>(y) * width_ + x];
    if ((px >> 24) == 0) {
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }
    const auto channel = [px](int shift) {
        return static_cast<float>((px >> shift) & 0xFFu) / 255.0f;
    };
    return {channel(16), channel(8), channel(0), channel(24)};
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
