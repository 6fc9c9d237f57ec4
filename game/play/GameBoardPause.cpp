// The level's pause and settings pages: operations of the game controller bound to buttons.
#include <string>

#include "engine/Audio.hpp"
#include "engine/Engine.hpp"
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "engine/Ui.hpp"
#include "game/data/SceneTable.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/frontend/Options.hpp"
#include "game/frontend/OptionsPage.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/hero/Nomlet.hpp"
#include "game/play/GameBoard.hpp"
#include "game/play/Show.hpp"

namespace game {

namespace {

bool SoundOn(const Prefrence& prefs) {
    return prefs.Read(keys::kSound) == 0;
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
    if (SoundOn(Prefs()) && clickaudiosource != nullptr) {
        clickaudiosource->Play();
    }
}

void GameBoard::TransferGamePlayToPausePage() {
    // A game-over page counts down to the menu: a pause under it would stop that countdown
    // with no way out. A second press while paused would take what the first one took.
    if (paused_ || (failedPage != nullptr && failedPage->activeSelf())) {
        return;
    }
    PlayClick();
    paused_ = true;
    if (Nomlet* hero = Hero()) {
        heroMovesOnResume_ = hero->canMove;
        hero->canMove = false;
    }
    if (audio_ != nullptr) {
        musicOnResume_ = audio_->isPlaying() && !audio_->isPaused();
        musicClipOnResume_ = audio_->clip;
        audio_->clip = backgroundAudioNormal;
        audio_->Pause();
    }
    state().pause = true;
    SetActive(PausePage, true);
    freezeAt_ = engine().time().time + 0.5;
    StartSequence(PausePageCo(0.5f));
}

engine::Sequence GameBoard::PausePageCo(float delay) {
    const std::uint64_t pausedAt = ++pauseGeneration_;
    co_await engine::Wait(delay);
    // A resume pressed within the half second cancels the freeze: otherwise the game would
    // stop with no page left to resume it from.
    if (pausedAt == pauseGeneration_ && paused_) {
        engine().time().timeScale = 0.0f;
        HushMusic();
    }
}

void GameBoard::LetHeroMove(bool move) {
    Nomlet* hero = Hero();
    if (hero == nullptr) {
        return;
    }
    if (paused_) {
        heroMovesOnResume_ = move;
        hero->canMove = false;
    } else {
        hero->canMove = move;
    }
}

void GameBoard::PlayMusic(engine::AudioClip clip) {
    if (audio_ == nullptr) {
        return;
    }
    if (paused_) {
        musicClipOnResume_ = clip;
        musicOnResume_ = true;
        return;
    }
    audio_->clip = clip;
    audio_->Play();
}

void GameBoard::StopMusic() {
    if (paused_) {
        musicOnResume_ = false;
    } else if (audio_ != nullptr) {
        audio_->Stop();
    }
}

void GameBoard::HushMusic() {
    // A ghost's frightened time may end in the half second before time stops and start the
    // music: it waits for the resume with the rest.
    if (paused_ && audio_ != nullptr && audio_->isPlaying() && !audio_->isPaused()) {
        musicOnResume_ = true;
        musicClipOnResume_ = audio_->clip;
        audio_->Pause();
    }
}

void GameBoard::DropPause() {
    ++pauseGeneration_;
    engine().time().timeScale = 1.0f;
    state().pause = false;
    paused_ = false;
    SetActive(PausePage, false);
    SetActive(settingpanel, false);
    SetActive(settingPage, false);
    settingbool = false;
}

void GameBoard::TransferPausePageToGamePlay() {
    ++pauseGeneration_;
    PlayClick();
    engine().time().timeScale = 1.0f;
    state().pause = false;
    // Only what the pause took comes back: a hero held by a death, a win, the opening or an
    // eaten ghost stays held until that sequence lets it go, and the music that played (or
    // the silence) returns.
    const bool taken = paused_;
    paused_ = false;
    if (Nomlet* hero = Hero(); hero != nullptr && taken) {
        hero->canMove = heroMovesOnResume_;
    }
    PlayClick();
    if (audio_ != nullptr && taken) {
        audio_->clip = musicClipOnResume_;
        if (musicOnResume_) {
            audio_->Play();
        } else if (audio_->isPaused()) {
            audio_->Stop();  // a sequence stopped the music while the page was up
        }
    }
    SetActive(PausePage, false);
}

void GameBoard::TransferPausePageToHomePage() {
    EndTape(replay::Tape::Ending::Quit);
    ++pauseGeneration_;
    engine().time().timeScale = 1.0f;
    PlayClick();
    state().playerOneScore = 0;
    state().playerTwoScore = 0;
    PlayClick();
    state().pause = false;
    engine().scenes().LoadScene("GameMenu");
}

void GameBoard::TransferPAusePageToSetting() {
    PlayClick();
    SetButtonSprite(SoundButton, Prefs().Read(keys::kSound) != 0 ? soundOff : soundOn);
    SetButtonSprite(MusicButton, Prefs().Read(keys::kMusic) != 0 ? musicOff : musicOn);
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
    // The settings page lies over the pause page: the music waits for the resume.
    if (SoundOn(Prefs()) && audio_ != nullptr && !paused_) {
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
    if (Prefs().Read(keys::kSound) != 0) {
        ++soundGeneration_;  // an off switch still waiting to silence the clicks is overruled
        Prefs().Write(keys::kSound, 0);
        SetButtonSprite(SoundButton, soundOn);
        if (clickaudiosource != nullptr) {
            clickaudiosource->SetVolume(1.0f);
        }
    } else {
        if (clickaudiosource != nullptr) {
            clickaudiosource->Play();  // the press that switches the sound off is heard
        }
        Prefs().Write(keys::kSound, 1);
        SetButtonSprite(SoundButton, soundOff);
        StartSequence(SoundEnum());
    }
}

engine::Sequence GameBoard::SoundEnum() {
    const std::uint64_t pressedAt = ++soundGeneration_;
    co_await engine::Wait(0.1f);
    if (pressedAt == soundGeneration_ && clickaudiosource != nullptr) {
        clickaudiosource->SetVolume(0.0f);
    }
}

void GameBoard::Haptics() {
    PlayClick();
    const bool on = Prefs().Read(keys::kHaptics) != 0;
    Prefs().Write(keys::kHaptics, on ? 0 : 1);
    SetButtonSprite(HapticsButton, on ? hapticsOn : hapticsOff);
}

void GameBoard::music() {
    PlayClick();
    if (Prefs().Read(keys::kMusic) != 0) {
        Prefs().Write(keys::kMusic, 0);
        SetButtonSprite(MusicButton, musicOn);
        if (audio_ != nullptr) {
            audio_->SetVolume(1.0f);
        }
    } else {
        Prefs().Write(keys::kMusic, 1);
        SetButtonSprite(MusicButton, musicOff);
        if (audio_ != nullptr) {
            audio_->SetVolume(0.0f);
        }
    }
}

void GameBoard::TransferSettingToOptions() {
    OpenOptions(scene(), "SettingPage PausePage");
}

void GameBoard::DismissGuide() {
    PlayClick();
    Prefs().Write(keys::kGuideSeen, 1);
    SetActive(guide, false);
}

void GameBoard::ResetScene() {
    EndTape(replay::Tape::Ending::Quit);
    if (SoundOn(Prefs()) && audio_ != nullptr) {
        audio_->Play();
    }
    engine::Engine& e = engine();
    state().nomletLives = options::StartingLives(e.store());
    state().pause = false;
    state().playerOneScore = 0;
    if (state().twoPlayerTurns()) {
        // Both players start again, player one up.
        state().BeginTurns();
        Prefs().Write(keys::kLevelToken, state().playerOneLevel);
    }
    e.log().Log(std::string("ResetendlessMode===") + TrueFalse(state().endlessMode));
    e.log().Log(std::string("ResetpuzzleMode===") + TrueFalse(state().puzzleMode));
    ++pauseGeneration_;  // a freeze due in this very frame must not stop the next scene
    if (state().endlessMode) {
        e.scenes().LoadScene(kEndlessScene);
    } else {
        // With no mode chosen (Return on a fresh home page) the level restarts as a puzzle
        // level does: staying put would leave the pause page up over a level running at full
        // time.
        e.scenes().LoadScene(scene().buildIndex());
    }
    e.time().timeScale = 1.0f;
}

}  // namespace game
