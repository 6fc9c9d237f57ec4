/*
 * Moves, turns and scales scene pictures through three behaviours that share no state. One fits
 * its sprite to the camera's view at start, one turns by a step each frame, and one shuttles
 * between two points at a speed tied to frame time. FromEuler serves the turning and MoveTowards
 * the shuttling.
 */
#include "game/frontend/Decorations.hpp"

#include <cmath>
#include <numbers>

#include "engine/Engine.hpp"
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"

namespace game {

namespace {

struct Quaternion {
    float x, y, z, w;
};

// The rotation of angles applied about z, then x, then y, as the engine composes them.
Quaternion FromEuler(engine::Vec3 degrees) {
    // A quaternion is built from half angles: pi / 180 turns degrees into radians, and halving
    // that gives pi / 360.
    constexpr float kHalfRadian = std::numbers::pi_v<float> / 360.0f;
    const float cx = std::cos(degrees.x * kHalfRadian), sx = std::sin(degrees.x * kHalfRadian);
    const float cy = std::cos(degrees.y * kHalfRadian), sy = std::sin(degrees.y * kHalfRadian);
    const float cz = std::cos(degrees.z * kHalfRadian), sz = std::sin(degrees.z * kHalfRadian);
    return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
}

engine::Vec3 MoveTowards(engine::Vec3 from, engine::Vec3 to, float maxStep) {
    const engine::Vec3 d = to - from;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Returns the target itself, not a computed point, so that Running's exact comparison can
    // succeed: with 3 units left and a step of 4 it lands here.
    if (length <= maxStep || length == 0.0f) {
        return to;
    }
    const float k = maxStep / length;
    return {from.x + d.x * k, from.y + d.y * k, from.z + d.z * k};
}

}  // namespace

void mapset::Start() {
    engine::SceneObject& self = gameObject();
    auto* renderer = self.GetComponent<engine::SpriteRenderer>();
    if (renderer == nullptr) {
        return;
    }
    // After this reset, an axis whose sprite size is zero keeps scale 1, and so does z.
    self.SetLocalScale({1.0f, 1.0f, 1.0f});
    const float w = renderer->size.x;
    const float h = renderer->size.y;
    const engine::Screen& screen = engine().screen();
    // The camera's size is half its view height: size 5 on a 1080 by 1920 screen gives a view 10
    // high and 5.625 wide, so a sprite 2.5 wide gets x scale 2.25.
    const float viewHeight = 2.0f * scene().camera().orthographicSize;
    const float viewWidth =
        viewHeight / static_cast<float>(screen.height) * static_cast<float>(screen.width);
    engine::Vec3 scale = self.localScale();
    if (w > 0.0f) {
        scale.x = viewWidth / w;
    }
    if (h > 0.0f) {
        scale.y = viewHeight / h;
    }
    self.SetLocalScale(scale);
}

void ReadyAnimation::Update() {
    // A step a frame, not a step a second: it keeps turning while the game is paused.
    engine::SceneObject& self = gameObject();
    const engine::Vec3 e = self.localEulerAngles();
    const Quaternion q = FromEuler(e);
    // The quaternion's z lies between -1 and 1, so a frame turns the picture by 4 to 6 degrees: at
    // 90 degrees about z alone the step is 5.707 or -4.293.
    const float step = clockwiserot ? q.z + 5.0f : q.z - 5.0f;
    self.SetLocalEulerAngles({e.x + q.x, e.y + q.y, std::fmod(e.z + step, 360.0f)});
}

void Running::Start() {
    A = true;
}

void Running::Update() {
    engine::SceneObject& self = gameObject();
    const float maxStep = 200.0f * engine().time().deltaTime;
    if (A && pointB != nullptr) {
        self.SetPosition(MoveTowards(self.position(), pointB->position(), maxStep));
        if (self.position().xy() == pointB->position().xy()) {
            A = false;
            b = true;
            self.SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
        }
    }
    // Tested after the outward leg, so on reaching pointB the way back begins in the same call;
    // after reaching pointA the outward leg waits for the next frame.
    if (b && pointA != nullptr) {
        self.SetPosition(MoveTowards(self.position(), pointA->position(), maxStep));
        if (self.position().xy() == pointA->position().xy()) {
            A = true;
            b = false;
            self.SetLocalEulerAngles({});
        }
    }
}

}  // namespace game
