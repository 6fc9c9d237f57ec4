#include "game/play/GameBoard.hpp"

#include <string>

#include "engine/Audio.hpp"
#include "engine/Engine.hpp"
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "engine/Ui.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/ghosts/Ghost.hpp"
#include "game/hero/Nomlet.hpp"
#include "game/play/Show.hpp"

namespace game {

inline void GameBoard::Show(engine::TextLabel* label, Shown& shown, std::int32_t value) {
    if (label != nullptr && (shown.label != label || shown.value != value)) {
        SetText(label, value);
        shown.label = label;
        shown.value = value;
    }
}

namespace {

bool EndlessMode() {
    return GameMenu::endlessMode && !GameMenu::puzzleMode;
}
bool PuzzleMode() {
    return GameMenu::puzzleMode && !GameMenu::endlessMode;
}

}  // namespace

void GameBoard::ResetStatics() {
    boardWidth = 32;
    boardheight = 36;
    ghostConsumedRunningScore = 0;
    playerOneScore = 0;
    playerTwoScore = 0;
    playerOneLevel = 1;
    playerTwoLevel = 1;
    pause = false;
    isPlayerOneUp = true;
    nomletLives = 3;
}

Nomlet* GameBoard::Hero() const {
    engine::SceneObject* o = scene().Find("Nomlet");
    return o != nullptr ? o->GetComponent<Nomlet>() : nullptr;
}

// ---------------------------------------------------------------- level start and frame tick

void GameBoard::Start() {
    audio_ = gameObject().GetComponent<engine::SoundSource>();
    engine::Engine& e = engine();
    // A level opens with its pause page hidden, whatever the scene before it left behind.
    pause = false;
    const int buildIndex = scene().buildIndex();
    Prefrence::setcompletelevel(buildIndex);
    e.log().Log("levelstart" + std::to_string(Prefrence::getCompleteLevel()));
    // Endless play replays one scene, whose build index would read 10 on every level: there the
    // label shows the level the player is on, and a puzzle scene's index is its level number.
    SetText(levelno, EndlessMode() ? playerOneLevel : buildIndex);
    if (PuzzleMode()) {
        nomletLives = 3;
        playerOneLevel = 14;
        if (highScoreText != nullptr) {
            e.log().Log("high");
            SetText(highScoreText, e.store().GetInt(keys::kHighScorePuzzle));
        }
    }
    if (EndlessMode() && highScoreText != nullptr) {
        SetText(highScoreText, e.store().GetInt(keys::kHighScore));
    }
    if (audio_ != nullptr) {
        audio_->SetVolume(e.store().GetInt(keys::kMusic) != 0 ? 0.0f : 1.0f);
    }
    if (clickaudiosource != nullptr) {
        if (auto* source = clickaudiosource->gameObject().GetComponent<engine::SoundSource>()) {
            source->clip = CLICKSOUND;
        }
    }
    totalPellets += board.Register(scene(), e.log());
    const std::int32_t level = isPlayerOneUp ? playerOneLevel : playerTwoLevel;
    if (level == 1 && audio_ != nullptr) {
        audio_->Play();
    }
    StartGame();
}

void GameBoard::StartGame() {
    ForEachTagged<Ghost>(scene(), "Ghost", [](Ghost& g) {
        ShowSprite(g.gameObject(), false);
        g.canMove = false;
    });
    if (Nomlet* hero = Hero()) {
        ShowSprite(hero->gameObject(), false);
        hero->canMove = false;
    }
    StartSequence(ShowObjectsAfter(2.25f));
}

engine::Sequence GameBoard::ShowObjectsAfter(float delay) {
    co_await engine::Wait(delay);
    ForEachTagged<Ghost>(scene(), "Ghost", [](Ghost& g) { ShowSprite(g.gameObject(), true); });
    if (Nomlet* hero = Hero()) {
        ShowSprite(hero->gameObject(), true);
    }
    Enable(PlayerText, false);
    Enable(Ball, false);
    StartSequence(StartGameAfter(2.0f));
}

engine::Sequence GameBoard::StartGameAfter(float delay) {
    co_await engine::Wait(delay);
    ForEachTagged<Ghost>(scene(), "Ghost", [](Ghost& g) { g.canMove = true; });
    LetHeroMove(true);
    Enable(ReadyText, false);
    PlayMusic(backgroundAudioNormal);
}

void GameBoard::Update() {
    // The steps that act only now and then are called only then: each is a call into
    // another file.
    if (paused_) {
        HushMusic();
    }
    UpdateUI();
    CheckPelletsConsumed();
    if (shouldBlink) {
        CheckShouldBlink();
    }
    BonusItems();
}

[[gnu::always_inline]] inline void GameBoard::UpdateUI() {
    Show(playerOneScoreText, shownScore_, playerOneScore);
    Show(playerTwoScoreText, shownTwoScore_, playerTwoScore);
    Show(fascore, shownFinalScore_, playerOneScore);
    if (EndlessMode()) {
        CheckHighScore(keys::kHighScore);
    }
    if (PuzzleMode()) {
        engine().log().Log("puzzel" +
                           std::to_string(engine().store().GetInt(keys::kHighScorePuzzle)));
        CheckHighScore(keys::kHighScorePuzzle);
    }
    // The lives and level pictures change only with the count they show, and only the win
    // (ProcessWin) hides them otherwise, so they are set again only then.
    if (livesShown_ != nomletLives) {
        livesShown_ = nomletLives;
        if (nomletLives == 3) {
            Enable(playerLives3, true);
            Enable(playerLives2, true);
        } else if (nomletLives == 2) {
            Enable(playerLives3, false);
            Enable(playerLives2, true);
        } else if (nomletLives == 1) {
            Enable(playerLives3, false);
            Enable(playerLives2, false);
        }
    }
    if (levelsShown_ != playerOneLevel) {
        levelsShown_ = playerOneLevel;
        for (engine::Image* image : levelImages) {
            Enable(image, false);
        }
        for (std::size_t i = 0; i < levelImages.size(); ++i) {
            if (static_cast<std::int64_t>(i) + 1 <= playerOneLevel) {
                Enable(levelImages[i], true);
            }
        }
    }
}

[[gnu::always_inline]] inline void GameBoard::CheckHighScore(const char* key) {
    engine::SettingsStore& store = engine().store();
    if (bestKey_ != key) {
        bestKey_ = key;
        best_ = store.GetInt(key);
    }
    if (best_ < playerOneScore) {
        SetText(highScoreText, playerOneScore);
        store.SetInt(key, playerOneScore);
        store.Save();
        best_ = store.GetInt(key);
    }
    Show(failhighsc, shownBest_, best_);
}

}  // namespace game
