/*
 * Runs the home menu: it moves between pages by switching scene objects on and off, and prepares
 * the shared game state before a level scene loads. Start reads the player choice and best scores
 * back into the labels; the button methods and Update's keys then change the state, and a start of
 * the endless scene loads it last, once the lives and turns are set. The sound setting is stored
 * as 0 for on, and it gates both the click and the buttons that open links or share.
 */
#include "game/frontend/GameMenu.hpp"
#include "game/data/SceneTable.hpp"

#include "engine/Audio.hpp"
#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/Ui.hpp"
#include "game/frontend/LevelPage.hpp"
#include "game/frontend/Options.hpp"
#include "game/frontend/OptionsPage.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/frontend/Share.hpp"
#include "game/play/GameBoard.hpp"
#include "game/play/Show.hpp"
#include "game/services/BuildSettings.hpp"

namespace game {

void GameMenu::Start() {
    options::Apply(engine(), false);
    body = settings::kStoreUrl;
    // The choice outlives the scene; the selector is drawn where the designer left it.
    MoveSelector(state().isOnePlayerGame ? playerText1 : playerText2);
    click_ = gameObject().GetComponent<engine::SoundSource>();
    if (click_ != nullptr) {
        click_->clip = clicksound;
    }
    engine::SettingsStore& store = engine().store();
    SetText(bestText, store.GetInt(keys::kHighScore));
    SetText(puzzleBestText, store.GetInt(keys::kHighScorePuzzle));
    ShowSoundSwitch();
}

void GameMenu::ShowSoundSwitch() {
    if (SoundButton == nullptr) {
        return;
    }
    if (auto* image = SoundButton->GetComponent<engine::Image>()) {
        image->sprite = Prefs().Read(keys::kSound) != 0 ? soundOff : soundOn;
    }
}

void GameMenu::Sound() {
    // The press that turns the sound off is still heard; the one that turns it on is not.
    if (Prefs().Read(keys::kSound) != 0) {
        Prefs().Write(keys::kSound, 0);
    } else {
        // Click plays only while the stored value is 0, so it has to run before the 1 is written.
        Click();
        Prefs().Write(keys::kSound, 1);
    }
    ShowSoundSwitch();
}

void GameMenu::Click() {
    if (Prefs().Read(keys::kSound) == 0 && click_ != nullptr) {
        click_->Play();
    }
}

void GameMenu::ChooseOnePlayer(bool one) {
    // An unchanged choice does nothing here, though ChoosePlayers has clicked by then.
    if (state().isOnePlayerGame != one) {
        state().isOnePlayerGame = one;
        MoveSelector(one ? playerText1 : playerText2);
    }
}

void GameMenu::ChoosePlayers(const std::string& count) {
    // Any other text is ignored, without a click.
    if (count == "1" || count == "2") {
        Click();
        ChooseOnePlayer(count == "1");
    }
}

void GameMenu::Update() {
    const engine::Input& input = engine().input();
    // One choice a frame at most: Up goes before Down, and both before Return.
    if (input.GetKeyUp(engine::Key::Up)) {
        ChooseOnePlayer(true);
    } else if (input.GetKeyUp(engine::Key::Down)) {
        ChooseOnePlayer(false);
    } else if (input.GetKeyUp(engine::Key::Return)) {
        // A game starts with a full set of lives, whatever the last one ended with (none, after
        // a game over); the mode and the difficulty stay as they are.
        state().nomletLives = options::StartingLives(engine().store());
        state().BeginTurns();
        engine().scenes().LoadScene(kEndlessScene);
    }
}

void GameMenu::MoveSelector(const engine::TextLabel* to) {
    // With any of the labels missing, nothing is moved or measured.
    if (playerSelector == nullptr || playerText1 == nullptr || playerText2 == nullptr ||
        to == nullptr) {
        return;
    }
    engine::SceneObject& selector = playerSelector->gameObject();
    // Read once, before anything is moved or recoloured; a later reading would take in this
    // method's own changes. With the first label at x 40 and the selector at 10 the offset is -30,
    // so a second label at 200 puts the selector at 170.
    if (!drawn_) {
        const engine::Vec3 own = selector.localPosition();
        const engine::Vec3 first = playerText1->gameObject().localPosition();
        selectorOffset_ = {own.x - first.x, own.y - first.y, 0.0f};
        chosen_ = playerText1->colour;
        other_ = playerText2->colour;
        drawn_ = true;
    }
    const engine::Vec3 at = to->gameObject().localPosition();
    selector.SetLocalPosition(
        {at.x + selectorOffset_.x, at.y + selectorOffset_.y, selector.localPosition().z});
    playerText1->colour = to == playerText1 ? chosen_ : other_;
    playerText2->colour = to == playerText2 ? chosen_ : other_;
}

void GameMenu::TransferToOptions() {
    OpenOptions(scene(), "HomePage");
}

void GameMenu::Transfer() {
    Click();
    SetActive(HomePage, false);
    SetActive(SelectionMode, true);
}

void GameMenu::SelectToEndless() {
    // Unlike the Return key in Update, this start goes back to level 1 and sets the mode; the
    // number of players stays as chosen.
    state().nomletLives = options::StartingLives(engine().store());
    Click();
    Prefs().Write(keys::kLevelToken, 1);
    state().playerOneLevel = 1;
    state().endlessMode = true;
    state().puzzleMode = false;
    state().BeginTurns();
    engine().scenes().LoadScene(kEndlessScene);
}

void GameMenu::TransferToPuzzleLevelPage() {
    Click();
    Prefs().Write(keys::kLevelToken, state().playerOneLevel);
    state().puzzleMode = true;
    state().endlessMode = false;
    // A puzzle level is one player's: its progress, its lives and its best are a single
    // player's, so the selector says so.
    state().isOnePlayerGame = true;
    MoveSelector(playerText1);
    SetActive(SelectionMode, false);
    SetActive(levelPage, true);
    // The page's own start comes a frame later, after this frame is drawn.
    if (levelPage != nullptr) {
        if (auto* page = levelPage->GetComponent<LevelPage>()) {
            page->ShowProgress();
        }
    }
}

void GameMenu::TransferPuzzleLevelPageToMainLevel() {
    // Only the pages change back: puzzleMode and the one-player choice stay as the level page's
    // opening set them.
    Click();
    SetActive(levelPage, false);
    SetActive(SelectionMode, true);
}

void GameMenu::TransferMainLevelToHomePage() {
    Click();
    SetActive(SelectionMode, false);
    SetActive(HomePage, true);
}

bool GameMenu::ClickIfSoundOn() {
    if (Prefs().Read(keys::kSound) != 0) {
        // False stops the caller as well, so with the sound off these buttons do nothing more. A
        // missing sound source only drops the click: the answer is still true.
        return false;
    }
    if (click_ != nullptr) {
        click_->Play();
    }
    return true;
}

void GameMenu::RateIt() {
    if (ClickIfSoundOn()) {
        engine().urls().OpenURL(settings::kStoreUrl);
    }
}

void GameMenu::MoreApp() {
    if (ClickIfSoundOn()) {
        engine().urls().OpenURL(settings::kDeveloperUrl);
    }
}

void GameMenu::SheareIt() {
    if (!ClickIfSoundOn()) {
        return;
    }
    // The text is the store address that Start put in `body`.
    Share(engine(), subject, body);
}

}  // namespace game
