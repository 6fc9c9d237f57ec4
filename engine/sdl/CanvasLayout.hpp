#pragma once

#include "engine/Ui.hpp"
#include "engine/Vec2.hpp"

namespace engine {
class SceneObject;
}

namespace engine::sdl {

// The reference canvas every scene is laid out on: portrait, in canvas pixels, y up.
inline constexpr float kCanvasWidth = 540.0f;
inline constexpr float kCanvasHeight = 960.0f;

// A rectangle of the canvas: centre and size in canvas pixels, y up.
struct CanvasRect {
    Vec2 centre{};
    Vec2 size{};

    [[nodiscard]] bool Contains(Vec2 p) const noexcept {
        return p.x >= centre.x - 0.5f * size.x && p.x <= centre.x + 0.5f * size.x &&
               p.y >= centre.y - 0.5f * size.y && p.y <= centre.y + 0.5f * size.y;
    }
};

// Where the canvas lands on a surface (the window in window coordinates, or the renderer's
// output in pixels): letterboxed, centred, one canvas pixel = `scale` surface units.
struct CanvasLayout {
    float x{0.0f};      // left edge of the canvas on the surface
    float y{0.0f};      // top edge of the canvas on the surface
    float scale{1.0f};  // surface units per canvas pixel

    [[nodiscard]] static CanvasLayout Fit(float surfaceWidth, float surfaceHeight) noexcept;

    // A surface point (y down) as a canvas point (y up), and back.
    [[nodiscard]] Vec2 ToCanvas(float sx, float sy) const noexcept {
        return {(sx - x) / scale, kCanvasHeight - (sy - y) / scale};
    }
    [[nodiscard]] Vec2 ToSurface(Vec2 canvas) const noexcept {
        return {x + canvas.x * scale, y + (kCanvasHeight - canvas.y) * scale};
    }
};

// The canvas rectangle of a user-interface element of `object`: the anchor area plus the
// object's world position as an offset, grown by the element's own size, times the object's
// scale. With both anchors at one point this is a rect of `rect.size` around that point.
[[nodiscard]] CanvasRect PlaceOnCanvas(const SceneObject& object, const UiRect& rect) noexcept;

}  // namespace engine::sdl
