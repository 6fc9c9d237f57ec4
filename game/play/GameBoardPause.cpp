// The level's pause and settings pages: operations of the game controller bound to buttons.
#include <string>

#include "engine/Audio.hpp"
#include "engine/Engine.hpp"
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "engine/Ui.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/hero/Nomlet.hpp"
#include "game/play/GameBoard.hpp"
#include "game/play/Show.hpp"

namespace game {

namespace {

bool SoundOn() {
    return Prefrence::Read(keys::kSound) == 0;
}

void SetButtonSprite(engine::SceneObject* button, engine::Sprite sprite) {
    if (button == nullptr) {
        return;
    }
    if (auto* image = button->GetComponent<engine::Image>()) {
        image->sprite = sprite;
    }
}

const char* TrueFalse(bool b) {
    return b ? "True" : "False";
}

}  // namespace

void GameBoard::PlayClick() {
    if (SoundOn() && clickaudiosource != nullptr) {
        clickaudiosource->Play();
    }
}

void GameBoard::TransferGamePlayToPausePage() {
    PlayClick();
    if (Nomlet* hero = Hero()) {
        hero->canMove = false;
    }
    if (audio_ != nullptr) {
        audio_->clip = backgroundAudioNormal;
        audio_->Pause();
    }
    pause = true;
    SetActive(PausePage, true);
    StartSequence(PausePageCo());
}

engine::Sequence GameBoard::PausePageCo() {
    const std::uint64_t pausedAt = ++pauseGeneration_;
    co_await engine::Wait(0.5f);
    // A resume pressed within the half second cancels the freeze: otherwise the game would
    // stop with no page left to resume it from.
    if (pausedAt == pauseGeneration_) {
        engine().time().timeScale = 0.0f;
    }
}

void GameBoard::TransferPausePageToGamePlay() {
    ++pauseGeneration_;
    PlayClick();
    engine().time().timeScale = 1.0f;
    pause = false;
    if (Nomlet* hero = Hero()) {
        hero->canMove = true;
    }
    PlayClick();
    if (audio_ != nullptr) {
        audio_->clip = backgroundAudioNormal;
        audio_->Play();
    }
    SetActive(PausePage, false);
}

void GameBoard::TransferPausePageToHomePage() {
    engine().time().timeScale = 1.0f;
    PlayClick();
    playerOneScore = 0;
    PlayClick();
    pause = false;
    engine().scenes().LoadScene("GameMenu");
}

void GameBoard::TransferPAusePageToSetting() {
    PlayClick();
    SetButtonSprite(SoundButton, Prefrence::Read(keys::kSound) != 0 ? soundOff : soundOn);
    SetButtonSprite(MusicButton, Prefrence::Read(keys::kMusic) != 0 ? musicOff : musicOn);
    engine::Animator* pop =
        settingPage != nullptr ? settingPage->GetComponent<engine::Animator>() : nullptr;
    if (settingbool) {
        SetActive(settingpanel, false);
        if (pop != nullptr) {
            pop->SetBool("SettingPop", false);
        }
        StartSequence(SettingPopUp());
    } else {
        if (pop != nullptr) {
            pop->SetBool("SettingPop", true);
        }
        SetActive(settingpanel, true);
        SetActive(settingPage, true);
        settingbool = true;
    }
}

engine::Sequence GameBoard::SettingPopUp() {
    if (SoundOn() && audio_ != nullptr) {
        audio_->Play();
    }
    co_await engine::Wait(0.5f);
    SetActive(settingPage, false);
    settingbool = false;
}

void GameBoard::settingCnacle() {
    PlayClick();
    SetActive(settingpanel, false);
    SetActive(settingPage, false);
    settingbool = false;
}

void GameBoard::Sound() {
    if (Prefrence::Read(keys::kSound) != 0) {
        Prefrence::Write(keys::kSound, 0);
        SetButtonSprite(SoundButton, soundOn);
        if (clickaudiosource != nullptr) {
            clickaudiosource->SetVolume(1.0f);
        }
    } else {
        if (clickaudiosource != nullptr) {
            clickaudiosource->Play();  // the press that switches the sound off is heard
        }
        Prefrence::Write(keys::kSound, 1);
        SetButtonSprite(SoundButton, soundOff);
        StartSequence(SoundEnum());
    }
}

engine::Sequence GameBoard::SoundEnum() {
    co_await engine::Wait(0.1f);
    if (clickaudiosource != nullptr) {
        clickaudiosource->SetVolume(0.0f);
    }
}

void GameBoard::music() {
    PlayClick();
    if (Prefrence::Read(keys::kMusic) != 0) {
        Prefrence::Write(keys::kMusic, 0);
        SetButtonSprite(MusicButton, musicOn);
        if (audio_ != nullptr) {
            audio_->SetVolume(1.0f);
        }
    } else {
        Prefrence::Write(keys::kMusic, 1);
        SetButtonSprite(MusicButton, musicOff);
        if (audio_ != nullptr) {
            audio_->SetVolume(0.0f);
        }
    }
}

void GameBoard::ResetScene() {
    if (SoundOn() && audio_ != nullptr) {
        audio_->Play();
    }
    nomletLives = 3;
    pause = false;
    playerOneScore = 0;
    engine::Engine& e = engine();
    e.log().Log(std::string("ResetendlessMode===") + TrueFalse(GameMenu::endlessMode));
    e.log().Log(std::string("ResetpuzzleMode===") + TrueFalse(GameMenu::puzzleMode));
    if (GameMenu::endlessMode) {
        e.scenes().LoadScene(10);
    } else if (GameMenu::puzzleMode) {
        e.scenes().LoadScene(scene().buildIndex());
    }
    e.time().timeScale = 1.0f;
}

}  // namespace game
