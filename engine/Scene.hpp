#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Camera.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Sequence.hpp"

namespace engine {

class Engine;
class TriggerArea;

namespace internal {
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
        return std::hash<std::string_view>{}(s);
    }
};
using ObjectIndex =
    std::unordered_map<std::string, std::vector<SceneObject*>, StringHash, std::equal_to<>>;
}  // namespace internal

// A loaded scene: its objects in a stable listing order, their behaviours, their sequences.
class Scene {
  public:
    Scene(std::string name, int buildIndex, Engine& engine);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    [[nodiscard]] const std::string& name() const noexcept { return name_; }
    [[nodiscard]] int buildIndex() const noexcept { return buildIndex_; }
    [[nodiscard]] Engine& engine() const noexcept { return *engine_; }
    [[nodiscard]] Camera& camera() noexcept { return camera_; }
    [[nodiscard]] const Camera& camera() const noexcept { return camera_; }

    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);

    // Every object, active or not, in listing order.
    [[nodiscard]] const std::vector<std::unique_ptr<SceneObject>>& objects() const noexcept {
        return objects_;
    }
    // The active objects in listing order.
    [[nodiscard]] std::vector<SceneObject*> ActiveObjects() const;
    // The first active object of that name, in listing order.
    [[nodiscard]] SceneObject* Find(std::string_view name) const;
    // The first object of that name, active or not (for tools and the loader).
    [[nodiscard]] SceneObject* FindAny(std::string_view name) const;
    // The active objects with that tag, in listing order.
    [[nodiscard]] std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    [[nodiscard]] SceneObject* FindWithTag(std::string_view tag) const;
    template <class F>
    void ForEachWithTag(std::string_view tag, F&& f) const {
        const auto it = tags_.find(tag);
        if (it == tags_.end()) {
            return;
        }
        for (SceneObject* o : it->second) {
            if (o->activeInHierarchy()) {
                f(*o);
            }
        }
    }

    [[nodiscard]] SequenceRunner& sequences() noexcept { return sequences_; }

    // Scene data for the backend (for example the maze drawing), by key.
    std::unordered_map<std::string, std::string> data;

    // The loop's steps, in the order Engine::RunFrame calls them.
    void StartPending();
    void UpdateAll();
    void DeliverContacts();

  private:
    friend class SceneObject;
    void Reindex(internal::ObjectIndex& index, const std::string& from, const std::string& to,
                 SceneObject& object);
    void RegisterComponent(SceneObject& object, Component& component);

    std::string name_;
    int buildIndex_;
    Engine* engine_;
    Camera camera_{};
    std::vector<std::unique_ptr<SceneObject>> objects_;
    internal::ObjectIndex names_;
    internal::ObjectIndex tags_;
    std::vector<Behaviour*> behaviours_;  // listing order
    std::vector<Behaviour*> toStart_;
    std::vector<std::pair<Behaviour*, std::size_t>> ready_;  // reused by StartPending
    std::vector<Behaviour*> ticks_;  // the behaviours with a frame tick, in listing order
    bool ticksSorted_{false};
    std::vector<TriggerArea*> triggers_;
    using TriggerPair = std::pair<const TriggerArea*, const TriggerArea*>;
    // Reused every frame, so contacts cost no allocation once play is under way.
    std::vector<const TriggerArea*> live_;
    std::vector<TriggerPair> overlapping_;
    std::vector<TriggerPair> nowOverlapping_;
    std::vector<TriggerPair> entered_;
    SequenceRunner sequences_;
};

}  // namespace engine
