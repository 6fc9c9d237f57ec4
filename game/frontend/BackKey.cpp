#include "game/frontend/BackKey.hpp"

#include <algorithm>
#include <string_view>

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"

namespace game {

namespace {

// What the back key does on each kind of page is what one of its buttons does: the buttons that
// close a page, and the one that opens the pause page over a level in play.
constexpr std::string_view kPauses = "GameBoard.TransferGamePlayToPausePage";
constexpr std::string_view kCloses[] = {"GameBoard.settingCnacle",
                                        "GameBoard.TransferPausePageToGamePlay",
                                        "OptionsPage.Close", "ControlsPage.Close"};

bool GoesBack(std::string_view operation) {
    return operation == kPauses ||
           std::find(std::begin(kCloses), std::end(kCloses), operation) != std::end(kCloses);
}

// The back key's button of the topmost page shown: pages lie over one another in the order the
// scene lists them, so the last shown button that goes back is on top. Null when none shows.
engine::SceneObject* TopBackButton(const engine::Scene& scene) {
    const auto& objects = scene.objects();
    const auto top = std::find_if(objects.rbegin(), objects.rend(), [](const auto& o) {
        const auto* button = o->template GetComponent<engine::Button>();
        return button != nullptr && o->activeInHierarchy() && GoesBack(button->operation);
    });
    return top != objects.rend() ? top->get() : nullptr;
}

}  // namespace

void HandleBackKeyAndFocus(engine::Engine& engine, bool focusLost) {
    const bool back = engine.input().GetKeyUp(engine::Key::Escape);
    engine::Scene* scene = engine.activeScene();
    if ((!back && !focusLost) || scene == nullptr) {
        return;
    }
    engine::SceneObject* top = TopBackButton(*scene);
    if (top == nullptr) {
        return;
    }
    // Going to the background pauses a level in play, and leaves every page as it is.
    const bool pauses = top->GetComponent<engine::Button>()->operation == kPauses;
    if (back || pauses) {
        engine.QueuePress(*top);
    }
}

bool InPlay(const engine::Scene& scene) {
    return scene.Find("PauseButton") != nullptr && scene.Find("PausePage") == nullptr &&
           scene.Find("SettingPage") == nullptr && scene.Find("FailedPage") == nullptr &&
           scene.Find("OptionsPage") == nullptr && scene.Find("ControlsPage") == nullptr;
}

}  // namespace game
