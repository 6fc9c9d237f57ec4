#pragma once

// What the pieces of SdlRenderer (its list, the world, the still layer, the interface) share.

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/Vec2.hpp"

namespace engine::sdl {

// How an object's scale and rotation look on the screen: sizes, a turn and a mirror.
struct Pose {
    float scaleX{1.0f};
    float scaleY{1.0f};
    float turn{0.0f};  // degrees, counter-clockwise as seen
    bool mirrorX{false};
    bool mirrorY{false};
};

namespace paint {

inline constexpr std::size_t kStillATile = 48;  // still drawings a tile holds without growing
inline constexpr SDL_Color kCanvasBackground{9, 13, 40, 255};
// The one dim under every page, the share sheet and the notices: the whole window, bars and all.
inline constexpr SDL_Color kDim{3, 4, 18, 150};

// The rotation is applied about z, then x, then y, after the scale; a half turn about y (or x)
// is seen as a mirror.
Pose PoseOf(Vec3 scale, Vec3 euler);

// A colour channel (0 to 1) as a byte, halves rounded up. std::lround would differ: one value,
// 0.0019607842, rounds to 1 here but to 0 there, and a colour the scenes gave would change.
inline Uint8 Byte(float v) {
    return static_cast<Uint8>(std::floor(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f));
}

inline bool Meet(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
    return SDL_IntersectRect(&a, &b, &out) == SDL_TRUE;
}

inline bool Cross(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The same bits, as a compare of the bytes would say: -0 is not 0, and a NaN is itself.
inline bool SameBits(float a, float b) noexcept {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    static_assert(sizeof x == sizeof a);
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}
inline bool SameBits(Vec2 a, Vec2 b) noexcept {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y);
}
inline bool SameBits(Vec3 a, Vec3 b) noexcept {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

}  // namespace paint

}  // namespace engine::sdl
