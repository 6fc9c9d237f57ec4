#include "engine/Scene.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/Engine.hpp"
#include "engine/Rendering.hpp"
#include "engine/Trigger.hpp"
#include "engine/Ui.hpp"

namespace engine {

namespace {

bool Overlap(const TriggerArea& a, Vec2 pa, const TriggerArea& b, Vec2 pb) {
    using Shape = TriggerArea::Shape;
    if (a.shape == Shape::Circle && b.shape == Shape::Circle) {
        const float r = a.radius + b.radius;
        return (pa - pb).SqrMagnitude() < r * r;
    }
    if (a.shape == Shape::Box && b.shape == Shape::Box) {
        return std::abs(pa.x - pb.x) * 2.0f < a.size.x + b.size.x &&
               std::abs(pa.y - pb.y) * 2.0f < a.size.y + b.size.y;
    }
    const TriggerArea& circle = a.shape == Shape::Circle ? a : b;
    const TriggerArea& box = a.shape == Shape::Circle ? b : a;
    const Vec2 c = a.shape == Shape::Circle ? pa : pb;
    const Vec2 m = a.shape == Shape::Circle ? pb : pa;
    const Vec2 half = box.size * 0.5f;
    const Vec2 nearest{std::clamp(c.x, m.x - half.x, m.x + half.x),
                       std::clamp(c.y, m.y - half.y, m.y + half.y)};
    return (c - nearest).SqrMagnitude() < circle.radius * circle.radius;
}

bool Live(const Component& c) {
    return c.enabled && c.gameObject().activeInHierarchy();
}

// Whether a behaviour of `o` acts on contacts with an object tagged `tag`.
bool Heeds(const SceneObject& o, const std::string& tag) {
    for (const auto& c : o.components()) {
        if (const auto* b = dynamic_cast<const Behaviour*>(c.get());
            b != nullptr && b->HasContactHandler() &&
            (b->ContactTag().empty() || b->ContactTag() == tag)) {
            return true;
        }
    }
    return false;
}

void Deliver(SceneObject& to, SceneObject& other) {
    // By index, and only to the parts there when the news began: a handler may add components,
    // which would move the list under an iterator.
    const auto& components = to.components();
    const std::size_t count = components.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (auto* b = dynamic_cast<Behaviour*>(components[i].get())) {
            b->OnTriggerEnter(other);
        }
    }
}

}  // namespace

Scene::Scene(std::string name, int buildIndex, Engine& engine)
    : name_(std::move(name)), buildIndex_(buildIndex), engine_(&engine) {}

Scene::~Scene() {
    // Sequences go first: their frames point into the behaviours that own them.
    sequences_.Clear();
}

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name), objects_.size()));
    ++structure_;
    drawingsListed_ = false;
    SceneObject& o = *objects_.back();
    names_[o.name()].push_back(&o);
    if (!tagsStale_) {
        tags_[o.tag()].push_back(&o);
    }
    if (parent != nullptr) {
        o.SetParent(parent);
    }
    return o;
}

std::vector<SceneObject*> Scene::ActiveObjects() const {
    std::vector<SceneObject*> out;
    out.reserve(objects_.size());
    for (const auto& o : objects_) {
        if (o->activeInHierarchy()) {
            out.push_back(o.get());
        }
    }
    return out;
}

SceneObject* Scene::Find(std::string_view name) const {
    const auto it = names_.find(name);
    if (it == names_.end()) {
        return nullptr;
    }
    for (SceneObject* o : it->second) {
        if (o->activeInHierarchy()) {
            return o;
        }
    }
    return nullptr;
}

SceneObject* Scene::FindAny(std::string_view name) const {
    const auto it = names_.find(name);
    return it == names_.end() || it->second.empty() ? nullptr : it->second.front();
}

SceneObject* Scene::OnlyNamed(std::string_view name) const {
    const auto it = names_.find(name);
    return it == names_.end() || it->second.size() != 1 ? nullptr : it->second.front();
}

std::vector<SceneObject*> Scene::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    ForEachWithTag(tag, [&out](SceneObject& o) { out.push_back(&o); });
    return out;
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    ForEachWithTag(tag, [&found](SceneObject& o) {
        if (found == nullptr) {
            found = &o;
        }
    });
    return found;
}

void Scene::FileTags() const {
    for (auto& entry : tags_) {
        entry.second.clear();
    }
    for (const auto& o : objects_) {
        tags_[o->tag()].push_back(o.get());
    }
    std::erase_if(tags_, [](const auto& entry) { return entry.second.empty(); });
    tagsStale_ = false;
}

void Scene::Reindex(internal::ObjectIndex& index, const std::string& from, const std::string& to,
                    SceneObject& object) {
    if (from == to) {
        return;  // already filed under that name, in listing order
    }
    if (auto it = index.find(from); it != index.end()) {
        std::erase(it->second, &object);
        if (it->second.empty()) {
            // The emptied entry is reused under the new name when that name is new here, so a
            // rename during play (a bonus item's) costs no heap allocation.
            if (!index.contains(to)) {
                auto entry = index.extract(it);
                entry.key() = to;
                index.insert(std::move(entry));
            } else {
                index.erase(it);
            }
        }
    }
    auto& list = index[to];
    // Keep each list in listing order, so Find returns the first object as the scene lists them.
    list.insert(std::upper_bound(list.begin(), list.end(), &object,
                                 [](const SceneObject* a, const SceneObject* b) {
                                     return a->order() < b->order();
                                 }),
                &object);
}

void Scene::RegisterComponent(SceneObject& object, Component& component) {
    ++structure_;
    drawingsListed_ = false;
    if (auto* b = dynamic_cast<Behaviour*>(&component)) {
        behaviours_.push_back(b);
        toStart_.push_back(b);
        ticksSorted_ = false;
        object.loopPart_ = true;
    } else if (auto* t = dynamic_cast<TriggerArea*>(&component)) {
        triggers_.push_back(t);
        object.loopPart_ = true;
    }
}

// A member list and an in-place sort: a behaviour switched on during play (a bonus item)
// starts without a heap allocation. The position in the waiting list breaks ties, as a
// stable sort would.
void Scene::StartReady() {
    ready_.clear();
    waitingActive_.clear();
    for (std::size_t i = 0; i < toStart_.size(); ++i) {
        if (Live(*toStart_[i])) {
            ready_.emplace_back(toStart_[i], i);
        } else if (toStart_[i]->gameObject().activeInHierarchy()) {
            waitingActive_.push_back(toStart_[i]);
        }
    }
    waitActivity_ = loopActivity_;
    waitCount_ = toStart_.size();
    if (ready_.empty()) {
        return;
    }
    std::sort(ready_.begin(), ready_.end(), [](const auto& x, const auto& y) {
        const Behaviour* a = x.first;
        const Behaviour* b = y.first;
        if (a->StartOrder() != b->StartOrder()) {
            return a->StartOrder() < b->StartOrder();
        }
        if (a->gameObject().order() != b->gameObject().order()) {
            return a->gameObject().order() < b->gameObject().order();
        }
        return x.second < y.second;
    });
    for (const auto& r : ready_) {
        r.first->started_ = true;
    }
    std::erase_if(toStart_, [](const Behaviour* b) { return b->started_; });
    waitCount_ = toStart_.size();
    ++starts_;
    // By index: a Start may switch on objects, whose behaviours join toStart_ for the next frame.
    const std::size_t count = ready_.size();
    for (std::size_t i = 0; i < count; ++i) {
        ready_[i].first->Start();
    }
}

// The frame's steps are split for reading only: g++ keeps a member helper out of line even
// when marked inline, which costs the frame a call and its register spills, so the helpers
// below are forced in.
[[gnu::always_inline]] inline void Scene::ListTicks() {
    if (!ticksSorted_) {
        ticks_.clear();
        for (Behaviour* b : behaviours_) {
            if (b->HasFrameTick()) {
                ticks_.push_back(b);
            }
        }
        std::stable_sort(ticks_.begin(), ticks_.end(), [](const Behaviour* a, const Behaviour* b) {
            return a->gameObject().order() < b->gameObject().order();
        });
        ticksSorted_ = true;
        liveTicksActivity_ = 0;
    }
    // The ticks of started behaviours on active objects, listed again only when an object was
    // switched or moved in the tree or a behaviour started; enabled is asked at each call.
    if (liveTicksActivity_ != loopActivity_ || liveTicksStarts_ != starts_) {
        liveTicks_.clear();
        for (std::size_t i = 0; i < ticks_.size(); ++i) {
            if (ticks_[i]->started_ && ticks_[i]->gameObject().activeInHierarchy()) {
                liveTicks_.push_back(LiveTick{ticks_[i], i});
            }
        }
        liveTicksActivity_ = loopActivity_;
        liveTicksStarts_ = starts_;
    }
}

// The tick at i switched something: the ticks after it are asked as they come, as the list
// would not know.
[[gnu::always_inline]] inline void Scene::UpdateTicksAfter(std::size_t i) {
    for (std::size_t j = i + 1; j < ticks_.size(); ++j) {
        Behaviour* later = ticks_[j];
        if (later->started_ && Live(*later)) {
            later->Update();
        }
    }
}

void Scene::UpdateAll() {
    ListTicks();
    for (const LiveTick& tick : liveTicks_) {
        if (tick.behaviour->enabled) {
            tick.behaviour->Update();
        }
        if (liveTicksActivity_ != loopActivity_) {
            UpdateTicksAfter(tick.at);
            return;
        }
    }
}

const std::vector<Scene::WorldDrawing>& Scene::worldDrawings() const {
    if (!drawingsListed_) {
        world_.clear();
        interface_.clear();
        for (const auto& owned : objects_) {
            const SceneObject& o = *owned;
            if (const auto* r = o.GetComponent<SpriteRenderer>()) {
                world_.push_back(WorldDrawing{&o, r, o.GetComponent<Animator>()});
            }
            const auto* image = o.GetComponent<Image>();
            const auto* label = o.GetComponent<TextLabel>();
            if (image != nullptr || label != nullptr) {
                interface_.push_back(InterfaceDrawing{&o, image, label});
            }
        }
        drawingsListed_ = true;
    }
    return world_;
}

const std::vector<Scene::InterfaceDrawing>& Scene::interfaceDrawings() const {
    (void)worldDrawings();
    return interface_;
}

// Only pairs that a handler acts on are looked at: ghosts pass each other by, so a scene of
// many ghosts costs one pair a ghost rather than one a pair of ghosts.
void Scene::FindContactPairs() {
    // Into a list kept from the last time: a bonus item renamed in play costs no allocation.
    std::vector<ContactPair>& pairs = pairsBefore_;
    pairs.clear();
    for (std::size_t i = 0; i < triggers_.size(); ++i) {
        const SceneObject& a = triggers_[i]->gameObject();
        for (std::size_t j = i + 1; j < triggers_.size(); ++j) {
            const SceneObject& b = triggers_[j]->gameObject();
            if (&a == &b || !(Heeds(a, b.tag()) || Heeds(b, a.tag()))) {
                continue;
            }
            ContactPair p{static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j), false};
            // A pair already touching stays so: its contact does not begin again.
            for (const ContactPair& old : pairs_) {
                if (old.a == p.a && old.b == p.b) {
                    p.touching = old.touching;
                }
            }
            pairs.push_back(p);
        }
    }
    pairs_.swap(pairs);
    pairsBefore_.reserve(pairs_.size());
    triggerStates_.assign(triggers_.size(), TriggerState{});
    paired_.clear();
    for (const ContactPair& p : pairs_) {
        triggerStates_[p.a].paired = true;
        triggerStates_[p.b].paired = true;
    }
    for (std::size_t i = 0; i < triggerStates_.size(); ++i) {
        if (triggerStates_[i].paired) {
            paired_.push_back(static_cast<std::uint32_t>(i));
        }
    }
    entered_.clear();
    entered_.reserve(pairs_.size());
    livePairs_.clear();
    livePairs_.reserve(pairs_.size());
    liveTriggers_.clear();
    liveTriggers_.reserve(paired_.size());
    dormant_.clear();
    dormant_.reserve(paired_.size());
    liveActivity_ = 0;  // listed again on the next frame
    pairsStructure_ = structure_;
}

// Which pairs can touch changes only when an object is switched or a trigger enabled or
// disabled: until then only the pairs of two live triggers are looked at, each trigger's place
// worked out once rather than once for every pair it is in.
[[gnu::always_inline]] inline void Scene::ListLiveContacts() {
    TriggerArea* const* const triggers = triggers_.data();
    TriggerState* const states = triggerStates_.data();
    dormant_.clear();
    for (const std::uint32_t i : paired_) {
        states[i].live = Live(*triggers[i]);
        states[i].moving = false;
        if (!triggers[i]->enabled && triggers[i]->gameObject().activeInHierarchy()) {
            dormant_.push_back(i);
        }
    }
    livePairs_.clear();
    liveTriggers_.clear();
    for (std::size_t k = 0; k < pairs_.size(); ++k) {
        ContactPair& p = pairs_[k];
        if (!states[p.a].live || !states[p.b].live) {
            p.touching = false;  // a contact ends when either side goes
            continue;
        }
        livePairs_.push_back(LivePair{static_cast<std::uint32_t>(k), p.a, p.b});
        for (const std::uint32_t i : {p.a, p.b}) {
            if (!states[i].moving) {
                states[i].moving = true;
                liveTriggers_.push_back(i);
            }
        }
    }
    liveActivity_ = loopActivity_;
}

// Each live pair's touching flag for this frame, and in entered_ the pairs that just began;
// false, with nothing marked, when a trigger of a live pair has been switched off since the
// pairs were listed.
[[gnu::always_inline]] inline bool Scene::MarkContacts() {
    TriggerArea* const* const triggers = triggers_.data();
    TriggerState* const states = triggerStates_.data();
    for (const std::uint32_t i : liveTriggers_) {
        const TriggerArea& t = *triggers[i];
        if (!t.enabled) {
            return false;
        }
        states[i].at = t.gameObject().position().xy() + t.offset;
    }
    entered_.clear();
    ContactPair* const pairs = pairs_.data();
    for (const LivePair& live : livePairs_) {
        const TriggerArea& a = *triggers[live.a];
        const TriggerArea& b = *triggers[live.b];
        bool touching = false;
        // Two circles, the pair the game has, in line; the same sum as Overlap makes.
        if (a.shape == TriggerArea::Shape::Circle && b.shape == TriggerArea::Shape::Circle) {
            const float r = a.radius + b.radius;
            touching = (states[live.a].at - states[live.b].at).SqrMagnitude() < r * r;
        } else {
            touching = Overlap(a, states[live.a].at, b, states[live.b].at);
        }
        ContactPair& p = pairs[live.pair];
        if (touching && !p.touching) {
            entered_.push_back(live.pair);
        }
        p.touching = touching;
    }
    return true;
}

void Scene::DeliverContacts() {
    if (pairsStructure_ != structure_) {
        FindContactPairs();
    }
    // A trigger on an inactive object stays out whatever its enabled flag, until something is
    // switched. Of those on active objects, a switched-off one may have been switched on (they
    // are asked here), and one in a live pair switched off (MarkContacts finds it); switching
    // any other changes no pair that can touch.
    bool relist = liveActivity_ != loopActivity_;
    for (const std::uint32_t i : dormant_) {
        relist = relist || triggers_[i]->enabled;
    }
    if (relist) {
        ListLiveContacts();
    }
    if (!MarkContacts()) {
        ListLiveContacts();
        (void)MarkContacts();
    }
    // By index into the pairs: a handler may add components, and the pairs are found again
    // only on the next frame.
    for (const std::uint32_t k : entered_) {
        const ContactPair p = pairs_[k];
        Deliver(triggers_[p.a]->gameObject(), triggers_[p.b]->gameObject());
        Deliver(triggers_[p.b]->gameObject(), triggers_[p.a]->gameObject());
    }
}

}  // namespace engine
