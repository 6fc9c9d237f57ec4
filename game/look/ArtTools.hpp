#pragma once

// The brushes the sprite painters share: the palette, a turn of the drawing space, and the lit,
// glossy fill that gives the pictures their candy look.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Raster.hpp"

namespace game::look::art {

using namespace engine::paint;

constexpr float kPi = std::numbers::pi_v<float>;

// The palette: a night sky, neon lines and warm candy colours on top.
constexpr Rgba kWhite = Hex(0xFFFFFF);
constexpr Rgba kInk = Hex(0x141B4D);  // pupils, keyholes, dark details
constexpr Rgba kHeroLight = Hex(0xFFF4B0);
constexpr Rgba kHeroMid = Hex(0xFFC635);
constexpr Rgba kLeaf = Hex(0x63D24A);
constexpr Rgba kLeafDark = Hex(0x2F8A2E);
constexpr Rgba kStem = Hex(0x8A5A2B);
constexpr Rgba kGold = Hex(0xFFD54A);
constexpr Rgba kGoldDark = Hex(0xD9861A);
constexpr Rgba kBadgeTop = Hex(0x34419F);
constexpr Rgba kBadgeBottom = Hex(0x161B56);
constexpr Rgba kNeon = Hex(0x7FB2FF);
constexpr Rgba kOffGrey = Hex(0x8E96BE);
constexpr Rgba kAlarm = Hex(0xFF4D6D);
constexpr Rgba kSwitchOn = Hex(0x5CF2A0);

// Point p in the frame of a shape centred at c and turned by `angle` (radians, counter-clockwise).
inline P Rot(P p, P c, float angle) {
    const float s = std::sin(-angle), co = std::cos(-angle);
    const float x = p.x - c.x, y = p.y - c.y;
    return {x * co - y * s, x * s + y * co};
}

inline Rgba Darken(Rgba c, float k) {
    return Mix(c, Hex(0x000000, c.a), k);
}
inline Rgba Lighten(Rgba c, float k) {
    return Mix(c, Hex(0xFFFFFF, c.a), k);
}

// A light from the upper left: bright near `light`, deep far from it.
inline auto Shaded(Rgba base, P light, float reach) {
    return [=](P p) {
        const float t = std::clamp(sdf::Length(p.x - light.x, p.y - light.y) / reach, 0.0f, 1.0f);
        return t < 0.45f ? Mix(Lighten(base, 0.45f), base, t / 0.45f)
                         : Mix(base, Darken(base, 0.35f), (t - 0.45f) / 0.55f);
    };
}

inline void Gloss(Raster& r, P c, float rx, float ry, float alpha) {
    r.FillSoft([=](P p) { return sdf::Ellipse(p, c, rx, ry); }, WithAlpha(kWhite, alpha),
               0.35f * std::min(rx, ry), Bounds::Around(c, std::max(rx, ry) * 1.5f));
}

// A shape with a glow behind, a fill lit from `light` and a thin darker rim.
template <class Sdf>
void Glossy(Raster& r, const Sdf& shape, Rgba base, P light, float reach) {
    r.Glow(shape, WithAlpha(Lighten(base, 0.2f), 0.28f), 0.05f);
    r.Fill(shape, Shaded(base, light, reach));
    r.Fill([&](P p) { return std::abs(shape(p) + 0.02f) - 0.02f; },
           WithAlpha(Darken(base, 0.5f), 0.55f));
}

}  // namespace game::look::art
