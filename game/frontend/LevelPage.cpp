/*
 * Shows stored puzzle progress as number marks, locks and won marks, and turns a press on one of
 * the nine level buttons into a scene load. Each button handler hands its number to Press, which
 * checks that the level is open, plays the click and starts the sequence of that number. Those
 * sequences all run LoadPuzzleLevel. Progress is read from the store on every call, so
 * ShowProgress can run again whenever the page is opened.
 */
#include "game/frontend/LevelPage.hpp"
#include "game/data/SceneTable.hpp"

#include <string>

#include "engine/Audio.hpp"
#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "game/frontend/MainMenu.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/play/Show.hpp"

namespace game {

void LevelPage::Start() {
    ShowProgress();
}

void LevelPage::ShowProgress() {
    // A count of zero or less would leave every lock on, so it is raised to 1 here, before the
    // count is read again below.
    if (Prefs().getLevel() <= 0) {
        Prefs().setLevel(1);
        Prefs().setcompletelevel(14);
    }
    for (engine::SceneObject* mark : lvlfont) {
        SetActive(mark, true);
    }
    const std::int32_t unlocked = Prefs().getLevel();
    // The count may be larger than the number of locks, so both bounds are needed. With 3
    // unlocked, elements 0, 1 and 2 are hidden; locks are only hidden here and not put back.
    for (std::size_t i = 0; static_cast<std::int64_t>(i) < unlocked && i < locker.size(); ++i) {
        SetActive(locker[i], false);
    }
    // A level is won once the one after it is open (all nine once the count passes nine).
    for (std::size_t i = 0; i < finished.size(); ++i) {
        // With 3 unlocked, elements 0 and 1 are shown (1 < 3, 2 < 3) and element 2 is hidden (3 <
        // 3 fails), so the newest open level is not yet marked as won.
        SetActive(finished[i], static_cast<std::int64_t>(i) + 1 < unlocked);
    }
}

void LevelPage::Press(int button) {
    // Button 1 opens by the level counter in the game's state, the others by the stored count:
    // button 4 needs a count of 4 or more.
    const bool open = button == 1 ? state().levelno >= 1 : Prefs().getLevel() >= button;
    if (!open) {
        return;
    }
    if (Prefs().Read(keys::kSound) == 0) {
        if (engine::SceneObject* click = scene().Find("MUSICGMCLICK")) {
            if (auto* source = click->GetComponent<engine::SoundSource>()) {
                source->Play();
            }
        }
    }
    switch (button) {
        case 1:
            StartSequence(ontouch1());
            break;
        case 2:
            StartSequence(ontouch2());
            break;
        case 3:
            StartSequence(ontouch3());
            break;
        case 4:
            StartSequence(ontouch4());
            break;
        case 5:
            StartSequence(ontouch5());
            break;
        case 6:
            StartSequence(ontouch6());
            break;
        case 7:
            StartSequence(ontouch7());
            break;
        case 8:
            StartSequence(ontouch8());
            break;
        case 9:
            StartSequence(ontouch9());
            break;
        default:
            break;
    }
}

// Button N stores the difficulty of the Nth puzzle level (14 for the first) and loads "Level"
// followed by that number.
engine::Sequence LevelPage::LoadPuzzleLevel(int button) {
    SetActive(Loading, true);
    // The pause lets frames pass with the loading object showing before the load is asked for.
    co_await engine::Wait(0.1f);
    // With 14 as the first puzzle level, button 3 gives 14 - 1 + 3 = 16, which is stored and loads
    // "Level16". The store is written before the load, so the new scene can read its difficulty.
    const int difficulty = kFirstPuzzleLevel - 1 + button;
    Prefs().Write(keys::kLevelToken, difficulty);
    engine().scenes().LoadScene("Level" + std::to_string(difficulty));
    SetActive(LevelSelectMenu, false);
}

void LevelPage::OnTouch1() {
    Press(1);
}
void LevelPage::OnTouch2() {
    Press(2);
}
void LevelPage::OnTouch3() {
    Press(3);
}
void LevelPage::OnTouch4() {
    Press(4);
}
void LevelPage::OnTouch5() {
    Press(5);
}
void LevelPage::OnTouch6() {
    Press(6);
}
void LevelPage::OnTouch7() {
    Press(7);
}
void LevelPage::OnTouch8() {
    Press(8);
}
void LevelPage::OnTouch9() {
    Press(9);
}

engine::Sequence LevelPage::ontouch1() {
    return LoadPuzzleLevel(1);
}
engine::Sequence LevelPage::ontouch2() {
    return LoadPuzzleLevel(2);
}
engine::Sequence LevelPage::ontouch3() {
    return LoadPuzzleLevel(3);
}
engine::Sequence LevelPage::ontouch4() {
    return LoadPuzzleLevel(4);
}
engine::Sequence LevelPage::ontouch5() {
    return LoadPuzzleLevel(5);
}
engine::Sequence LevelPage::ontouch6() {
    return LoadPuzzleLevel(6);
}
engine::Sequence LevelPage::ontouch7() {
    return LoadPuzzleLevel(7);
}
engine::Sequence LevelPage::ontouch8() {
    return LoadPuzzleLevel(8);
}
engine::Sequence LevelPage::ontouch9() {
    return LoadPuzzleLevel(9);
}

}  // namespace game
