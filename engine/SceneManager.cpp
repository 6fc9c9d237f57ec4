#include "engine/SceneManager.hpp"

#include <algorithm>

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"

namespace engine {

namespace {

// A source's Build as the one step of a build.
class WholeBuild final : public SceneBuild {
  public:
    WholeBuild(SceneSource& source, std::string_view name, int buildIndex, Engine& engine)
        : source_(source), name_(name), buildIndex_(buildIndex), engine_(engine) {}
    bool Step() override {
        if (!built_) {
            built_ = true;
            scene_ = source_.Build(name_, buildIndex_, engine_, error_);
        }
        return false;
    }
    std::unique_ptr<Scene> Take(std::string& error) override {
        Step();
        if (!scene_) {
            error = error_;
        }
        return std::move(scene_);
    }

  private:
    SceneSource& source_;
    std::string name_;
    int buildIndex_;
    Engine& engine_;
    bool built_{false};
    std::unique_ptr<Scene> scene_;
    std::string error_;
};

}  // namespace

std::unique_ptr<SceneBuild> SceneSource::StartBuild(std::string_view name, int buildIndex,
                                                    Engine& engine) {
    return std::make_unique<WholeBuild>(*this, name, buildIndex, engine);
}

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
    building_.reset();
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
    if (building_) {
        // Begun a step at a time: finished at once.
        while (building_) {
            StepBuilding();
        }
        return true;
    }
    if (source_ == nullptr || !source_->BuildsAhead() || active_ == nullptr) {
        return false;
    }
    for (const std::string& name : source_->NextOf(*active_)) {
        if (!Tried(name) && !Prepared(name)) {
            triedAhead_.push_back(name);  // once: one that fails is not built again and again
            BuildAhead(name);
            return true;
        }
    }
    return false;
}

bool SceneManager::PrepareMoreStep() {
    if (!building_) {
        if (source_ == nullptr || !source_->BuildsAhead() || active_ == nullptr) {
            return false;
        }
        const std::vector<std::string> next = source_->NextOf(*active_);
        const auto name = std::find_if(next.begin(), next.end(), [this](const std::string& n) {
            return !Tried(n) && !Prepared(n);
        });
        if (name == next.end()) {
            return false;
        }
        StartBuilding(*name);
    }
    StepBuilding();
    return true;
}

bool SceneManager::PrepareStep(std::string_view name) {
    if (!building_ || building_->name != name) {
        if (source_ == nullptr || !source_->BuildsAhead() || Tried(name) || Prepared(name)) {
            return false;
        }
        StartBuilding(std::string(name));
    }
    StepBuilding();
    return building_.has_value();
}

void SceneManager::StartBuilding(const std::string& name) {
    triedAhead_.push_back(name);  // once, as a scene built whole
    building_.emplace(Building{name, source_->StartBuild(name, BuildIndexOf(name), *engine_)});
}

void SceneManager::StepBuilding() {
    if (building_->build->Step()) {
        return;
    }
    std::string error;  // a scene that fails is told of when it is loaded, as ever
    if (auto scene = building_->build->Take(error)) {
        prepared_.push_back(std::move(scene));
    }
    building_.reset();
}

bool SceneManager::Tried(std::string_view name) const {
    return std::find(triedAhead_.begin(), triedAhead_.end(), name) != triedAhead_.end();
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
