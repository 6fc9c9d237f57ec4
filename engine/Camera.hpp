#pragma once

#include "engine/Vec2.hpp"

namespace engine {

struct Screen {
    int width{540};   // pixels
    int height{960};  // pixels
};

// The main camera of a scene: orthographic, looking at `position`.
struct Camera {
    float orthographicSize{20.0f};  // half the visible height, in world units
    Vec2 position{13.5f, 17.5f};

    // Viewport point: 0 to 1 across the visible area in x and y, for a screen of that shape.
    [[nodiscard]] Vec2 WorldToViewportPoint(Vec3 world, const Screen& screen) const noexcept {
        const float height = 2.0f * orthographicSize;
        const float aspect =
            screen.height > 0 ? static_cast<float>(screen.width) / static_cast<float>(screen.height)
                              : 1.0f;
        const float width = height * aspect;
        return {(world.x - position.x) / width + 0.5f, (world.y - position.y) / height + 0.5f};
    }
};

}  // namespace engine
