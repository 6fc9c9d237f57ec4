#pragma once

#include <cstdint>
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

class Animator;
class Engine;
class Image;
class SpriteRenderer;
class TextLabel;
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
    // The object of that name when the scene has exactly one, active or not; else null.
    [[nodiscard]] SceneObject* OnlyNamed(std::string_view name) const;
    // The active objects with that tag, in listing order.
    [[nodiscard]] std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    [[nodiscard]] SceneObject* FindWithTag(std::string_view tag) const;
    template <class F>
    void ForEachWithTag(std::string_view tag, F&& f) const {
        if (tagsStale_) {
            FileTags();
        }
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

    // What the scene draws, kept as components are added, so a renderer need not look through
    // every object and component each frame. Each object's first sprite renderer (with its
    // first animator), or first image and first label, as GetComponent finds them; in listing
    // order, whether active or not.
    struct WorldDrawing {
        const SceneObject* object{nullptr};
        const SpriteRenderer* renderer{nullptr};
        const Animator* animator{nullptr};
    };
    struct InterfaceDrawing {
        const SceneObject* object{nullptr};
        const Image* image{nullptr};
        const TextLabel* label{nullptr};
    };
    [[nodiscard]] const std::vector<WorldDrawing>& worldDrawings() const;
    [[nodiscard]] const std::vector<InterfaceDrawing>& interfaceDrawings() const;

    // Counts that rise when an object is added, renamed or retagged or gains a component
    // (`structure`), or is switched on or off or moved in the tree (`activity`): what was
    // looked up before either moved is still right.
    [[nodiscard]] std::uint64_t structure() const noexcept { return structure_; }
    [[nodiscard]] std::uint64_t activity() const noexcept { return activity_; }

    // Scene data for the backend (for example the grid the look traces), by key.
    std::unordered_map<std::string, std::string> data;
    // The files, and their texts, its source built it from: how the source tells whether a
    // scene built ahead is still what a build now would give (SceneSource::StillCurrent).
    std::vector<std::pair<std::string, std::string>> builtFrom;

    // The loop's steps, in the order Engine::RunFrame calls them.
    void StartPending() {
        // While nothing was switched or moved in the tree and none joined the waiting list,
        // only a behaviour waiting on an active object can have become live, by being enabled.
        if (toStart_.empty() || (waitActivity_ == loopActivity_ && waitCount_ == toStart_.size() &&
                                 !AnyWaitingEnabled())) {
            return;
        }
        StartReady();
    }
    void UpdateAll();
    void DeliverContacts();

  private:
    friend class SceneObject;
    void Reindex(internal::ObjectIndex& index, const std::string& from, const std::string& to,
                 SceneObject& object);
    void RegisterComponent(SceneObject& object, Component& component);
    void StartReady();
    [[nodiscard]] bool AnyWaitingEnabled() const noexcept {
        for (const Behaviour* b : waitingActive_) {
            if (b->enabled) {
                return true;
            }
        }
        return false;
    }
    void FindContactPairs();
    void ListTicks();
    void UpdateTicksAfter(std::size_t i);
    void ListLiveContacts();
    bool MarkContacts();
    void FileTags() const;

    std::string name_;
    int buildIndex_;
    Engine* engine_;
    Camera camera_{};
    std::vector<std::unique_ptr<SceneObject>> objects_;
    internal::ObjectIndex names_;
    // Filed again in one pass, in listing order, at the first look after a retagging: a
    // loader tagging objects one by one would otherwise move long lists at every tag.
    mutable internal::ObjectIndex tags_;
    mutable bool tagsStale_{false};
    std::vector<Behaviour*> behaviours_;  // listing order
    std::vector<Behaviour*> toStart_;
    std::vector<std::pair<Behaviour*, std::size_t>> ready_;  // reused by StartPending
    std::vector<Behaviour*> ticks_;  // the behaviours with a frame tick, in listing order
    bool ticksSorted_{false};
    struct LiveTick {
        Behaviour* behaviour{nullptr};
        std::size_t at{0};  // in ticks_
    };
    std::vector<LiveTick> liveTicks_;  // of them, started and on active objects
    std::uint64_t liveTicksActivity_{0};
    std::uint64_t liveTicksStarts_{0};
    std::uint64_t starts_{0};  // frames in which behaviours started
    // The waiting behaviours on active objects (disabled ones), as of the last look.
    std::vector<Behaviour*> waitingActive_;
    std::uint64_t waitActivity_{0};
    std::size_t waitCount_{0};
    std::uint64_t structure_{1};
    std::uint64_t activity_{1};
    // Of those switches, the ones that can change what the loop runs: of an object with a
    // behaviour, a trigger or children, and every move in the tree.
    std::uint64_t loopActivity_{1};
    std::uint64_t parentMoves_{1};
    std::vector<TriggerArea*> triggers_;  // listing order of their adding
    // The pairs of triggers whose contact a behaviour of either object acts on, in the order
    // the triggers were added; worked out again when the scene's structure changes.
    struct ContactPair {
        std::uint32_t a{0};
        std::uint32_t b{0};
        bool touching{false};
    };
    struct TriggerState {
        Vec2 at{};
        bool live{false};
        bool paired{false};
        bool moving{false};  // in a live pair
    };
    std::vector<ContactPair> pairs_;
    std::vector<ContactPair> pairsBefore_;
    std::vector<TriggerState> triggerStates_;
    std::vector<std::uint32_t> paired_;  // the triggers in any pair
    struct LivePair {
        std::uint32_t pair{0};
        std::uint32_t a{0};
        std::uint32_t b{0};
    };
    std::vector<LivePair> livePairs_;          // the pairs of two live triggers
    std::vector<std::uint32_t> liveTriggers_;  // the triggers of those pairs
    std::vector<std::uint32_t> dormant_;       // the paired triggers switched off on active objects
    std::uint64_t liveActivity_{0};            // the activity count they were listed at
    std::uint64_t pairsStructure_{0};
    // Reused every frame, so contacts cost no allocation once play is under way.
    std::vector<std::uint32_t> entered_;
    mutable std::vector<WorldDrawing> world_;
    mutable std::vector<InterfaceDrawing> interface_;
    mutable bool drawingsListed_{false};
    SequenceRunner sequences_;
};

// The first active object of a name and its first component of type T, as Find and
// GetComponent give them, looked up again only once the scene's structure or activity changed:
// for a behaviour that asks every frame.
template <class T>
class FoundComponent {
  public:
    explicit FoundComponent(std::string_view name) : name_(name) {}
    [[nodiscard]] T* Get(const Scene& scene) {
        if (&scene == scene_ && scene.structure() == structure_) {
            if (scene.activity() == activity_) {
                return found_;
            }
            // Something was switched; with one object of that name, only its own state counts.
            if (only_ != nullptr) {
                activity_ = scene.activity();
                found_ = only_->activeInHierarchy() ? onlyComponent_ : nullptr;
                return found_;
            }
        }
        SceneObject* o = scene.Find(name_);
        found_ = o != nullptr ? o->GetComponent<T>() : nullptr;
        only_ = scene.OnlyNamed(name_);
        onlyComponent_ = only_ != nullptr ? only_->GetComponent<T>() : nullptr;
        scene_ = &scene;
        structure_ = scene.structure();
        activity_ = scene.activity();
        return found_;
    }

  private:
    std::string_view name_;
    T* found_{nullptr};
    SceneObject* only_{nullptr};  // the one object of that name, active or not, if just one
    T* onlyComponent_{nullptr};
    const Scene* scene_{nullptr};
    std::uint64_t structure_{0};
    std::uint64_t activity_{0};
};

inline Scene& Component::scene() const {
    return owner_->scene();
}

inline Engine& Component::engine() const {
    return owner_->scene().engine();
}

}  // namespace engine
