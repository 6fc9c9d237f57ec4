#pragma once

#include <cstdint>
#include <string>

#include "engine/Component.hpp"
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"

namespace game {

// Small steps the game repeats everywhere: show or hide a picture, switch a label or image,
// write a number into a label. Each passes over a reference the designer left empty.

inline void ShowSprite(engine::SceneObject& o, bool visible) {
    if (auto* r = o.GetComponent<engine::SpriteRenderer>()) {
        r->enabled = visible;
    }
}

inline void SetSprite(engine::SceneObject& o, engine::Sprite sprite) {
    if (auto* r = o.GetComponent<engine::SpriteRenderer>()) {
        r->SetSprite(sprite);
    }
}

inline void Enable(engine::Component* c, bool on) {
    if (c != nullptr) {
        c->enabled = on;
    }
}

inline void SetActive(engine::SceneObject* o, bool on) {
    if (o != nullptr) {
        o->SetActive(on);
    }
}

inline void SetText(engine::TextLabel* label, std::int32_t value) {
    if (label != nullptr) {
        label->text = std::to_string(value);
    }
}

// Calls f(Ghost&) for the component of every active object tagged "Ghost", in listing order.
template <class GhostT, class F>
void ForEachTagged(const engine::Scene& scene, const char* tag, F&& f) {
    scene.ForEachWithTag(tag, [&f](engine::SceneObject& o) {
        if (auto* g = o.GetComponent<GhostT>()) {
            f(*g);
        }
    });
}

}  // namespace game
