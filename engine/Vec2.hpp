#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

// A point or direction on the board, measured in grid cells, with y growing upward.
struct Vec2 {
    float x{0.0f};
    float y{0.0f};

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vec2 Up() { return {0.0f, 1.0f}; }
    static constexpr Vec2 Down() { return {0.0f, -1.0f}; }
    static constexpr Vec2 Left() { return {-1.0f, 0.0f}; }
    static constexpr Vec2 Right() { return {1.0f, 0.0f}; }
    static constexpr Vec2 Zero() { return {0.0f, 0.0f}; }

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }

    [[nodiscard]] constexpr float SqrMagnitude() const { return x * x + y * y; }
    [[nodiscard]] float Magnitude() const { return std::sqrt(SqrMagnitude()); }

    // Unit vector in the same direction; a vector of length 0.00001 or less gives (0, 0).
    [[nodiscard]] Vec2 Normalized() const {
        const float m = Magnitude();
        if (m <= 1e-5f) {
            return Zero();
        }
        return {x / m, y / m};
    }

    // Approximate equality: every direction comparison in the game relies on this tolerance.
    friend constexpr bool operator==(Vec2 a, Vec2 b) { return (a - b).SqrMagnitude() < 1e-10f; }
};

// Positions of scene objects carry a depth that the game never reads but keeps.
struct Vec3 {
    float x{0.0f};
    float y{0.0f};
    float z{0.0f};

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Implicit on purpose: a board point is a position at depth 0.
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y) {}

    [[nodiscard]] constexpr Vec2 xy() const { return {x, y}; }
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    friend constexpr bool operator==(Vec3 a, Vec3 b) {
        const Vec3 d = a - b;
        return d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f;
    }
};

namespace internal {
constexpr double kIntMin = static_cast<double>(std::numeric_limits<std::int32_t>::min());
constexpr double kIntMax = static_cast<double>(std::numeric_limits<std::int32_t>::max());

// Converting an out-of-range float to int is undefined; positions from data never get there,
// but a broken file must not turn into undefined behaviour.
constexpr std::int32_t ClampToInt(double v) {
    if (!(v == v)) {
        return 0;  // NaN
    }
    if (v <= kIntMin) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (v >= kIntMax) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(v);
}
}  // namespace internal

// Float to integer by truncation toward zero (-0.4 gives 0, 31.9 gives 31).
[[nodiscard]] constexpr std::int32_t TruncToInt(float v) {
    return internal::ClampToInt(static_cast<double>(v));
}

// Nearest integer, exact halves to the even neighbour (2.5 gives 2, 3.5 gives 4, -0.5 gives 0).
// Adding and taking away 2^52 leaves a double of smaller size rounded to an integer by the
// processor's own rounding, nearest with halves to even (the one mode the game runs in); a
// larger one is an integer already. No floor or remainder call: the movers round every frame.
[[nodiscard]] inline std::int32_t RoundHalfEven(float v) {
    constexpr double kTwo52 = 4503599627370496.0;
    const double d = static_cast<double>(v);
    if (!(d == d)) {
        return 0;
    }
    double r = d;
    if (d >= 0.0 && d < kTwo52) {
        r = (d + kTwo52) - kTwo52;
    } else if (d < 0.0 && d > -kTwo52) {
        r = (d - kTwo52) + kTwo52;
    }
    return internal::ClampToInt(r);
}

[[nodiscard]] inline Vec2 RoundHalfEven(Vec2 v) {
    return {static_cast<float>(RoundHalfEven(v.x)), static_cast<float>(RoundHalfEven(v.y))};
}

}  // namespace engine
