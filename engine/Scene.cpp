#include "engine/Scene.hpp"

#include <algorithm>

#include "engine/Engine.hpp"
#include "engine/Trigger.hpp"

namespace engine {

namespace {

bool Overlap(const TriggerArea& a, const TriggerArea& b) {
    const Vec2 pa = a.gameObject().position().xy() + a.offset;
    const Vec2 pb = b.gameObject().position().xy() + b.offset;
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
    SceneObject& o = *objects_.back();
    names_[o.name()].push_back(&o);
    tags_[o.tag()].push_back(&o);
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
    (void)object;
    if (auto* b = dynamic_cast<Behaviour*>(&component)) {
        behaviours_.push_back(b);
        toStart_.push_back(b);
        ticksSorted_ = false;
    } else if (auto* t = dynamic_cast<TriggerArea*>(&component)) {
        triggers_.push_back(t);
    }
}

void Scene::StartPending() {
    if (toStart_.empty()) {
        return;
    }
    // A member list and an in-place sort: a behaviour switched on during play (a bonus item)
    // starts without a heap allocation. The position in the waiting list breaks ties, as a
    // stable sort would.
    ready_.clear();
    for (std::size_t i = 0; i < toStart_.size(); ++i) {
        if (Live(*toStart_[i])) {
            ready_.emplace_back(toStart_[i], i);
        }
    }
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
    // By index: a Start may switch on objects, whose behaviours join toStart_ for the next frame.
    const std::size_t count = ready_.size();
    for (std::size_t i = 0; i < count; ++i) {
        ready_[i].first->Start();
    }
}

void Scene::UpdateAll() {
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
    }
    for (std::size_t i = 0; i < ticks_.size(); ++i) {
        Behaviour* b = ticks_[i];
        if (b->started_ && Live(*b)) {
            b->Update();
        }
    }
}

void Scene::DeliverContacts() {
    // Room for every trigger on the first frame, so contacts in play never grow the lists.
    if (live_.capacity() < triggers_.size()) {
        live_.reserve(triggers_.size());
        overlapping_.reserve(triggers_.size());
        nowOverlapping_.reserve(triggers_.size());
        entered_.reserve(triggers_.size());
    }
    live_.clear();
    for (TriggerArea* t : triggers_) {
        if (Live(*t)) {
            live_.push_back(t);
        }
    }
    nowOverlapping_.clear();
    entered_.clear();
    for (std::size_t i = 0; i < live_.size(); ++i) {
        for (std::size_t j = i + 1; j < live_.size(); ++j) {
            const TriggerArea* a = live_[i];
            const TriggerArea* b = live_[j];
            if (&a->gameObject() == &b->gameObject() || !Overlap(*a, *b)) {
                continue;
            }
            const std::pair key{a, b};
            nowOverlapping_.push_back(key);
            if (std::find(overlapping_.begin(), overlapping_.end(), key) == overlapping_.end()) {
                entered_.push_back(key);
            }
        }
    }
    overlapping_.swap(nowOverlapping_);
    for (const auto& [a, b] : entered_) {
        Deliver(a->gameObject(), b->gameObject());
        Deliver(b->gameObject(), a->gameObject());
    }
}

}  // namespace engine
