/*
 * Keeps an object's name, tag, active flag and place in the tree in step with its scene, whose
 * indexes and counters it changes directly. Switching or reparenting raises the scene's activity
 * count, which outdates every remembered active state; the next query then climbs the tree again.
 * The scene is held by plain pointers, so it must outlive these calls.
 */
#include "engine/SceneObject.hpp"

#include <algorithm>

#include "engine/Scene.hpp"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name, std::size_t order)
    : scene_(&scene),
      sceneActivity_(&scene.activity_),
      sceneParentMoves_(&scene.parentMoves_),
      name_(std::move(name)),
      order_(order) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetName(std::string name) {
    if (name == name_) {
        return;
    }
    // Must come before the move below, which overwrites the old name and empties the new one.
    scene_->Reindex(scene_->names_, name_, name, *this);
    name_ = std::move(name);
    ++scene_->structure_;
}

void SceneObject::SetTag(std::string tag) {
    if (tag == tag_) {
        return;
    }
    scene_->tagsStale_ = true;
    tag_ = std::move(tag);
    ++scene_->structure_;
}

void SceneObject::SetActive(bool active) noexcept {
    if (active != active_) {
        active_ = active;
        ++scene_->activity_;
        // The loop's lists hold only behaviours and triggers: switching an object with neither
        // and with nothing under it (an arrow, a picture) leaves them as they are.
        if (loopPart_ || !children_.empty()) {
            ++scene_->loopActivity_;
        }
    }
}

// A null parent makes this a root. The new parent must not be this object or one below it, or the
// walks up the tree would never end.
void SceneObject::SetParent(SceneObject* parent) {
    ++scene_->activity_;
    ++scene_->loopActivity_;
    ++scene_->parentMoves_;
    const Vec3 world = position();
    if (parent_ != nullptr) {
        std::erase(parent_->children_, this);
    }
    parent_ = parent;
    if (parent_ != nullptr) {
        parent_->children_.push_back(this);
    }
    // With the world position at x 12 and the new parent at x 10, the local x becomes 2.
    SetPosition(world);
}

Vec3 SceneObject::PositionUnderParent() const noexcept {
    Vec3 p = localPosition_;
    for (const SceneObject* o = parent_; o != nullptr; o = o->parent_) {
        p = p + o->localPosition_;
    }
    return p;
}

bool SceneObject::WorkOutActive() const noexcept {
    bool active = true;
    for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
        if (!o->active_) {
            active = false;
            break;
        }
    }
    activeInHierarchy_ = active;
    // Stamped with the current count, so the answer holds until that count next rises.
    activeChecked_ = scene_->activity_;
    return active;
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    component->owner_ = this;
    Component& ref = *component;
    components_.push_back(std::move(component));
    scene_->RegisterComponent(*this, ref);
}

}  // namespace engine
