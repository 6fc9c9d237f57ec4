#include "game/frontend/BackKey.hpp"

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"

namespace game {

namespace {
engine::SceneObject* Shown(engine::Engine& engine, const char* name) {
    engine::Scene* scene = engine.activeScene();
    return scene != nullptr ? scene->Find(name) : nullptr;
}
}  // namespace

void HandleBackKeyAndFocus(engine::Engine& engine, bool focusLost) {
    engine::SceneObject* pause = Shown(engine, "PauseButton");
    const bool playing = pause != nullptr && Shown(engine, "PausePage") == nullptr &&
                         Shown(engine, "OptionsPage") == nullptr;
    if (engine.input().GetKeyUp(engine::Key::Escape)) {
        // The topmost page closes first: the options page lies over the home or settings page,
        // the settings page over the pause page.
        if (Shown(engine, "OptionsPage") != nullptr) {
            if (engine::SceneObject* back = Shown(engine, "OptionsBackButton")) {
                engine.QueuePress(*back);
            }
            return;
        }
        if (Shown(engine, "SettingPage") != nullptr) {
            if (engine::SceneObject* close = Shown(engine, "CloseSettingsButton")) {
                engine.QueuePress(*close);
            }
            return;
        }
        if (playing) {
            engine.QueuePress(*pause);
            return;
        }
        if (engine::SceneObject* resume = Shown(engine, "ResumeButton")) {
            engine.QueuePress(*resume);
            return;
        }
    }
    if (focusLost && playing) {
        engine.QueuePress(*pause);
    }
}

bool InPlay(const engine::Scene& scene) {
    return scene.Find("PauseButton") != nullptr && scene.Find("PausePage") == nullptr &&
           scene.Find("SettingPage") == nullptr && scene.Find("FailedPage") == nullptr &&
           scene.Find("OptionsPage") == nullptr;
}

}  // namespace game
