/*
 * Fits the portrait canvas into a surface of any shape, and turns an element's anchors, offset and
 * scale into a canvas rectangle.
 */
#include "engine/sdl/CanvasLayout.hpp"

#include <algorithm>
#include <cmath>

#include "engine/SceneObject.hpp"

namespace engine::sdl {

CanvasLayout CanvasLayout::Fit(float surfaceWidth, float surfaceHeight) noexcept {
    CanvasLayout l;
    // The tighter side decides: 1080 x 1080 gives min(2, 1.125) = 1.125 and side bars of 236.25.
    // The lower bound keeps ToCanvas from dividing by zero.
    l.scale = std::max(std::min(surfaceWidth / kCanvasWidth, surfaceHeight / kCanvasHeight), 1e-3f);
    l.x = 0.5f * (surfaceWidth - kCanvasWidth * l.scale);
    l.y = 0.5f * (surfaceHeight - kCanvasHeight * l.scale);
    return l;
}

CanvasRect PlaceOnCanvas(const SceneObject& object, const UiRect& rect) noexcept {
    const Vec2 lo{rect.anchorMin.x * kCanvasWidth, rect.anchorMin.y * kCanvasHeight};
    const Vec2 hi{rect.anchorMax.x * kCanvasWidth, rect.anchorMax.y * kCanvasHeight};
    const Vec3 offset = object.position();
    const Vec3 scale = object.localScale();
    CanvasRect r;
    r.centre = {0.5f * (lo.x + hi.x) + offset.x, 0.5f * (lo.y + hi.y) + offset.y};
    // A mirrored object has a negative scale; without abs its size would be negative and Contains
    // would never be true.
    r.size = {(hi.x - lo.x + rect.size.x) * std::abs(scale.x),
              (hi.y - lo.y + rect.size.y) * std::abs(scale.y)};
    return r;
}

}  // namespace engine::sdl
