#include "engine/Engine.hpp"

#include "engine/NullServices.hpp"
#include "engine/Scene.hpp"
#include "engine/Ui.hpp"

namespace engine {

struct Engine::Owned {
    SettingsStore store;
    NullUrlOpener urls;
    OfflineAdClient ads;
    NullAndroidBridge android;
};

Engine::Engine(Services services, std::uint64_t seed)
    : owned_(std::make_unique<Owned>()),
      random_(seed),
      store_(services.store != nullptr ? services.store : &owned_->store),
      urls_(services.urls != nullptr ? services.urls : &owned_->urls),
      ads_(services.ads != nullptr ? services.ads : &owned_->ads),
      android_(services.android != nullptr ? services.android : &owned_->android),
      scenes_(*this) {
    // Room for a busy frame's sounds (a super pellet sets every ghost's off at once), so frames
    // in play never grow the list.
    soundEvents_.reserve(64);
    presses_.reserve(8);
}

Engine::~Engine() = default;

void Engine::QueuePress(SceneObject& object) {
    presses_.push_back(&object);
}

bool Engine::QueuePress(std::string_view objectName) {
    Scene* scene = activeScene();
    SceneObject* o = scene != nullptr ? scene->Find(objectName) : nullptr;
    if (o == nullptr || o->GetComponent<Button>() == nullptr) {
        return false;
    }
    QueuePress(*o);
    return true;
}

bool Engine::PressButtons() {
    // Buttons are pressed only on objects still active, and only in the scene they were aimed
    // at: a press queued just before a scene load is dropped with the old scene.
    const bool loading = scenes_.HasPendingLoad();
    for (SceneObject* o : presses_) {
        auto* button = o->GetComponent<Button>();
        if (button != nullptr && button->interactable && button->enabled &&
            o->activeInHierarchy() && button->onClick) {
            if (pressWatch && !pressWatch(*o)) {
                continue;
            }
            button->onClick();
            if (!loading && scenes_.HasPendingLoad()) {
                // A press that leaves the scene (home, restart, a level) is final: what it set
                // up for the next scene must reach it, so neither another press nor the rest
                // of the frame (updates, sequence steps, contacts) runs in the scene it leaves.
                presses_.clear();
                return true;
            }
        }
    }
    presses_.clear();
    return false;
}

void Engine::RunFrame(float dt) {
    if (scenes_.loadCount() != framesOfLoad_) {
        framesOfLoad_ = scenes_.loadCount();
        framesInScene_ = 0;
    }
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = dt * time_.timeScale * time_.speed;
    time_.time += time_.deltaTime;
    log_.BeginFrame();
    soundEvents_.clear();

    Scene* scene = activeScene();
    if (scene != nullptr) {
        scene->StartPending();
        if (presses_.empty() || !PressButtons()) {
            scene->UpdateAll();
            scene->sequences().Resume(time_.time, time_.frameCount);
            scene->DeliverContacts();
        }
    }
    presses_.clear();
    const int loadsBefore = scenes_.loadCount();
    if (scenes_.HasPendingLoad()) {
        scenes_.ApplyPending();
    }
    sceneChanged_ = scenes_.loadCount() != loadsBefore;
    // At the end of a scene's 30th frame, half a second into its opening or a page, the scenes
    // it may load next are built ahead, so a restart or the way home costs its frame no build.
    if (!sceneChanged_ && ++framesInScene_ == kPrepareAfterFrames) {
        scenes_.PrepareAhead();
    }
    if (sceneChanged_) {
        moments_.Clear();
        for (SoundEvent& e : soundEvents_) {
            e.source = nullptr;
        }
    }
    input_.ClearReleases();
    ++time_.frameCount;
    time_.unscaledTime += dt;
}

}  // namespace engine
