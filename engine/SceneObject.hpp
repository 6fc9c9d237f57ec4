#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Vec2.hpp"

namespace engine {

class Scene;

// An object of a scene: a name, a tag, a place in a parent-child tree, a position, a local
// scale and rotation, an active flag, and components.
class SceneObject {
  public:
    SceneObject(Scene& scene, std::string name, std::size_t order);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    [[nodiscard]] const std::string& name() const noexcept { return name_; }
    void SetName(std::string name);
    [[nodiscard]] const std::string& tag() const noexcept { return tag_; }
    void SetTag(std::string tag);
    [[nodiscard]] bool CompareTag(std::string_view tag) const noexcept { return tag_ == tag; }

    [[nodiscard]] SceneObject* parent() const noexcept { return parent_; }
    [[nodiscard]] const std::vector<SceneObject*>& children() const noexcept { return children_; }
    // Keeps the world position; only the scene builder rearranges the tree.
    void SetParent(SceneObject* parent);

    // Positions: the world position is the parent's world position plus the local position.
    [[nodiscard]] Vec3 localPosition() const noexcept { return localPosition_; }
    void SetLocalPosition(Vec3 p) noexcept { localPosition_ = p; }
    [[nodiscard]] Vec3 position() const noexcept;
    void SetPosition(Vec3 world) noexcept;

    [[nodiscard]] Vec3 localScale() const noexcept { return localScale_; }
    void SetLocalScale(Vec3 s) noexcept { localScale_ = s; }
    // Rotation as angles in degrees about x, y and z, applied z, x, y.
    [[nodiscard]] Vec3 localEulerAngles() const noexcept { return localEuler_; }
    void SetLocalEulerAngles(Vec3 degrees) noexcept { localEuler_ = degrees; }

    [[nodiscard]] bool activeSelf() const noexcept { return active_; }
    // Active only when it and every parent up the tree are active.
    [[nodiscard]] bool activeInHierarchy() const noexcept;
    void SetActive(bool active) noexcept { active_ = active; }

    [[nodiscard]] std::size_t order() const noexcept { return order_; }
    [[nodiscard]] Scene& scene() const noexcept { return *scene_; }

    template <class T>
    [[nodiscard]] T* GetComponent() const noexcept {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }

    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const noexcept {
        return components_;
    }

  private:
    void Attach(std::unique_ptr<Component> component);

    Scene* scene_;
    std::string name_;
    std::string tag_{"Untagged"};
    std::size_t order_;
    SceneObject* parent_{nullptr};
    std::vector<SceneObject*> children_;
    Vec3 localPosition_{};
    Vec3 localScale_{1.0f, 1.0f, 1.0f};
    Vec3 localEuler_{};
    bool active_{true};
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
