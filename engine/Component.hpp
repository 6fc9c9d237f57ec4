#pragma once

#include <string_view>

namespace engine {

namespace internal {
// One address a component class, told apart without asking the run-time type information.
template <class T>
inline constexpr char kKind{};
}  // namespace internal

class Engine;
class Scene;
class SceneObject;
class Sequence;

// A part of a scene object. The scene owns objects; objects own their components.
class Component {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    [[nodiscard]] SceneObject& gameObject() const { return *owner_; }
    // In line (defined in Scene.hpp): the behaviours ask for them several times a frame.
    [[nodiscard]] inline Scene& scene() const;
    [[nodiscard]] inline Engine& engine() const;

    bool enabled{true};  // a disabled component is passed over by its object's users and the loop

  private:
    friend class SceneObject;
    SceneObject* owner_{nullptr};
    const void* kind_{nullptr};  // the class it was made as
};

// A component the loop calls: scene start, frame tick and contacts. Game components derive from it.
class Behaviour : public Component {
  public:
    // Scene start: once, on the first frame the object is active, before its first frame tick.
    virtual void Start() {}
    // Frame tick: once a frame while the object is active and the behaviour enabled.
    // Engine::time().deltaTime is the base for every timed calculation in it.
    virtual void Update() {}
    // A trigger area of this object began to overlap the trigger area of `other`.
    virtual void OnTriggerEnter(SceneObject& /*other*/) {}
    // Within one frame, behaviours start in rising order of this value, then in listing order.
    // The game controller and the junctions start before the hero and the ghosts that read them.
    [[nodiscard]] virtual int StartOrder() const { return 0; }
    // False for behaviours whose frame tick is empty, so the loop need not call them.
    [[nodiscard]] virtual bool HasFrameTick() const { return true; }
    // False for behaviours that do nothing on contact, and otherwise the tag of the only
    // objects whose contacts OnTriggerEnter acts on (empty: any object). The scene looks for
    // the contacts of a pair of objects only when a behaviour of one of them acts on the other.
    [[nodiscard]] virtual bool HasContactHandler() const { return true; }
    [[nodiscard]] virtual std::string_view ContactTag() const { return {}; }

    // Timed sequences owned by this behaviour; they end with the scene.
    void StartSequence(Sequence sequence);
    void StopAllSequences();

    [[nodiscard]] bool HasStarted() const noexcept { return started_; }

  private:
    friend class Scene;
    bool started_{false};
};

}  // namespace engine
