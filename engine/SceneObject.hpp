#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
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
    void SetLocalPosition(Vec3 p) noexcept {
        localPosition_ = p;
        Moved();
    }
    [[nodiscard]] Vec3 position() const noexcept {
        return parent_ == nullptr ? localPosition_ : PositionUnderParent();
    }
    void SetPosition(Vec3 world) noexcept {
        localPosition_ = parent_ == nullptr ? world : world - parent_->position();
        Moved();
    }

    [[nodiscard]] Vec3 localScale() const noexcept { return localScale_; }
    // Setting the scale or rotation it has already, bit for bit, changes nothing (the hero
    // sets its facing every frame).
    void SetLocalScale(Vec3 s) noexcept {
        if (!SameBits(localScale_, s)) {
            localScale_ = s;
            Moved();
        }
    }
    // Rotation as angles in degrees about x, y and z, applied z, x, y.
    [[nodiscard]] Vec3 localEulerAngles() const noexcept { return localEuler_; }
    void SetLocalEulerAngles(Vec3 degrees) noexcept {
        if (!SameBits(localEuler_, degrees)) {
            localEuler_ = degrees;
            Moved();
        }
    }
    // Counts that rise whenever this object's position, scale, rotation or parent is set (the
    // scale and rotation to another value), and (the scene's) whenever that of an object with
    // children is: a drawing made when both were as they are now still stands where it was drawn.
    [[nodiscard]] std::uint64_t moves() const noexcept { return moves_; }
    [[nodiscard]] std::uint64_t parentMoves() const noexcept { return *sceneParentMoves_; }

    [[nodiscard]] bool activeSelf() const noexcept { return active_; }
    // Active only when it and every parent up the tree are active. Remembered until an object
    // of the scene is switched or moved in the tree, so the loop and the renderer asking every
    // frame do not climb the tree every time.
    [[nodiscard]] bool activeInHierarchy() const noexcept {
        return activeChecked_ == *sceneActivity_ ? activeInHierarchy_ : WorkOutActive();
    }
    void SetActive(bool active) noexcept;

    [[nodiscard]] std::size_t order() const noexcept { return order_; }
    [[nodiscard]] Scene& scene() const noexcept { return *scene_; }

    template <class T>
    [[nodiscard]] T* GetComponent() const noexcept {
        if constexpr (std::is_final_v<T>) {
            // Nothing derives from T, so a T is exactly what was made as one: a comparison of
            // addresses rather than a walk of the type information (which compares names).
            for (const auto& c : components_) {
                if (c->kind_ == &internal::kKind<std::remove_cv_t<T>>) {
                    return static_cast<T*>(c.get());
                }
            }
        } else {
            for (const auto& c : components_) {
                if (auto* t = dynamic_cast<T*>(c.get())) {
                    return t;
                }
            }
        }
        return nullptr;
    }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        owned->kind_ = &internal::kKind<std::remove_cv_t<T>>;
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }

    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const noexcept {
        return components_;
    }

  private:
    friend class Scene;
    static bool SameBits(Vec3 a, Vec3 b) noexcept {
        std::uint32_t x[3];
        std::uint32_t y[3];
        static_assert(sizeof x == sizeof a);
        std::memcpy(x, &a, sizeof x);
        std::memcpy(y, &b, sizeof y);
        return x[0] == y[0] && x[1] == y[1] && x[2] == y[2];
    }
    void Attach(std::unique_ptr<Component> component);
    bool WorkOutActive() const noexcept;
    [[nodiscard]] Vec3 PositionUnderParent() const noexcept;
    void Moved() noexcept {
        ++moves_;
        if (!children_.empty()) {
            ++*sceneParentMoves_;
        }
    }

    Scene* scene_;
    const std::uint64_t* sceneActivity_;  // the scene's activity count
    std::uint64_t* sceneParentMoves_;
    std::uint64_t moves_{0};
    std::string name_;
    std::string tag_{"Untagged"};
    std::size_t order_;
    SceneObject* parent_{nullptr};
    std::vector<SceneObject*> children_;
    Vec3 localPosition_{};
    Vec3 localScale_{1.0f, 1.0f, 1.0f};
    Vec3 localEuler_{};
    bool active_{true};
    bool loopPart_{false};  // it has a behaviour or a trigger, which the scene's loop lists
    mutable bool activeInHierarchy_{true};
    mutable std::uint64_t activeChecked_{0};  // the scene's activity count it was worked out at
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
