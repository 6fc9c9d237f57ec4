#include "engine/SceneManager.hpp"

#include <algorithm>

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"

namespace engine {

SceneManager::SceneManager(Engine& engine) : engine_(&engine) {}
SceneManager::~SceneManager() = default;

int SceneManager::BuildIndexOf(std::string_view name) const noexcept {
    const auto it = std::find(buildOrder_.begin(), buildOrder_.end(), name);
    return it == buildOrder_.end() ? -1 : static_cast<int>(it - buildOrder_.begin());
}

void SceneManager::LoadScene(std::string_view name) {
    pending_ = std::string(name);
}

void SceneManager::LoadScene(int buildIndex) {
    pending_ = buildIndex;
}

bool SceneManager::LoadNow(std::string_view name, std::string& error) {
    if (source_ == nullptr) {
        error = "no scene source";
        return false;
    }
    std::unique_ptr<Scene> scene;
    for (auto& ahead : prepared_) {
        if (ahead && ahead->name() == name && ahead->buildIndex() == BuildIndexOf(name) &&
            source_->StillCurrent(*ahead)) {
            scene = std::move(ahead);
            break;
        }
    }
    prepared_.clear();  // built for the scene that goes now
    triedAhead_.clear();
    if (!scene) {
        scene = source_->Build(name, BuildIndexOf(name), *engine_, error);
    }
    if (!scene) {
        return false;
    }
    // The old scene goes first, with its components and sequences; the game's state stays.
    active_.reset();
    active_ = std::move(scene);
    ++loadCount_;
    return true;
}

void SceneManager::PrepareAhead() {
    if (source_ == nullptr || !source_->BuildsAhead() || active_ == nullptr) {
        return;
    }
    std::vector<std::string> next{active_->name()};
    if (!buildOrder_.empty() && buildOrder_.front() != active_->name()) {
        next.push_back(buildOrder_.front());
    }
    for (const std::string& name : next) {
        if (!Prepared(name)) {
            BuildAhead(name);
        }
    }
}

bool SceneManager::PrepareMore() {
    if (source_ == nullptr || !source_->BuildsAhead() || active_ == nullptr) {
        return false;
    }
    for (const std::string& name : source_->NextOf(*active_)) {
        if (std::find(triedAhead_.begin(), triedAhead_.end(), name) == triedAhead_.end() &&
            !Prepared(name)) {
            triedAhead_.push_back(name);  // once: one that fails is not built again and again
            BuildAhead(name);
            return true;
        }
    }
    return false;
}

bool SceneManager::Prepared(std::string_view name) const {
    return std::any_of(prepared_.begin(), prepared_.end(),
                       [name](const std::unique_ptr<Scene>& s) { return s && s->name() == name; });
}

void SceneManager::BuildAhead(const std::string& name) {
    std::string error;  // a scene that fails is told of when it is loaded, as ever
    if (auto scene = source_->Build(name, BuildIndexOf(name), *engine_, error)) {
        prepared_.push_back(std::move(scene));
    }
}

void SceneManager::ApplyPending() {
    if (!pending_) {
        return;
    }
    const auto request = std::move(*pending_);
    pending_.reset();
    std::string name;
    if (const auto* index = std::get_if<int>(&request)) {
        if (*index < 0 || *index >= static_cast<int>(buildOrder_.size())) {
            engine_->log().Log("scene: no scene has build index " + std::to_string(*index));
            return;
        }
        name = buildOrder_[static_cast<std::size_t>(*index)];
    } else {
        name = std::get<std::string>(request);
    }
    std::string error;
    if (!LoadNow(name, error)) {
        engine_->log().Log("scene: cannot load \"" + name + "\": " + error);
        return;
    }
    // A scene the game moves on to starts running: a freeze that the old scene set in its last
    // frame (a pause whose half second ran out on the frame a button left the level) went with
    // it.
    engine_->time().timeScale = 1.0f;
}

}  // namespace engine
