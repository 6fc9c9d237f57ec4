#include "game/play/GameBoard.hpp"
#include "game/data/SceneTable.hpp"

#include <algorithm>
#include <string>

#include "engine/Audio.hpp"
#include "engine/Engine.hpp"
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "engine/Ui.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/frontend/Options.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/ghosts/Ghost.hpp"
#include "game/hero/Nomlet.hpp"
#include "game/play/Feel.hpp"
#include "game/play/Show.hpp"

namespace game {

// The label is compared as well as the value, because a fresh cache holds null and 0: a score of 0
// is still written the first time.
inline void GameBoard::Show(engine::TextLabel* label, Shown& shown, std::int32_t value) {
    if (label != nullptr && (shown.label != label || shown.value != value)) {
        SetText(label, value);
        shown.label = label;
        shown.value = value;
    }
}

namespace {

bool EndlessMode(const GameState& s) {
    return s.endlessMode && !s.puzzleMode;
}
bool PuzzleMode(const GameState& s) {
    return s.puzzleMode && !s.endlessMode;
}

}  // namespace

Nomlet* GameBoard::Hero() const {
    engine::SceneObject* o = scene().Find("Nomlet");
    return o != nullptr ? o->GetComponent<Nomlet>() : nullptr;
}

// ---------------------------------------------------------------- level start and frame tick

void GameBoard::Start() {
    audio_ = gameObject().GetComponent<engine::SoundSource>();
    engine::Engine& e = engine();
    // A level opens with its pause page hidden, whatever the scene before it left behind.
    state().pause = false;
    const int buildIndex = scene().buildIndex();
    Prefs().setcompletelevel(buildIndex);
    e.log().Log("levelstart" + std::to_string(Prefs().getCompleteLevel()));
    // Endless play replays one scene, whose build index would read 10 on every level: there the
    // label shows the level the player is on, and a puzzle scene's index is its level number.
    SetText(levelno, EndlessMode(state()) ? state().levelUp() : buildIndex);
    options::Apply(e, true);
    if (PuzzleMode(state())) {
        state().nomletLives = options::StartingLives(e.store());
        state().playerOneLevel = kFirstPuzzleLevel;
        if (highScoreText != nullptr) {
            e.log().Log("high");
            SetText(highScoreText, e.store().GetInt(keys::kHighScorePuzzle));
        }
    }
    if (EndlessMode(state()) && highScoreText != nullptr) {
        SetText(highScoreText, e.store().GetInt(keys::kHighScore));
    }
    if (state().playerOneScore == 0 && state().playerTwoScore == 0) {
        state().bestAtGameStart =
            e.store().GetInt(PuzzleMode(state()) ? keys::kHighScorePuzzle : keys::kHighScore);
        state().saidNewBest = false;
        BeginTape();
    }
    if (audio_ != nullptr) {
        audio_->music = true;
        audio_->SetVolume(e.store().GetInt(keys::kMusic) != 0 ? 0.0f : 1.0f);
    }
    if (clickaudiosource != nullptr) {
        if (auto* source = clickaudiosource->gameObject().GetComponent<engine::SoundSource>()) {
            source->clip = CLICKSOUND;
        }
    }
    if (HapticsButton != nullptr) {
        if (auto* image = HapticsButton->GetComponent<engine::Image>()) {
            image->sprite = e.store().GetInt(keys::kHaptics) != 0 ? hapticsOff : hapticsOn;
        }
    }
    totalPellets += board.Register(scene(), e.log());
    // A turn that comes back to a maze already opened does not play its opening again.
    const bool resumed = OpenTurn();
    if (state().levelUp() == 1 && audio_ != nullptr && !resumed) {
        audio_->Play();
    }
    StartGame();
}

void GameBoard::StartGame() {
    // The guide shows over the READY time of a game's first level, until the player has put it
    // away once; it holds nothing back.
    if (state().playerOneScore == 0 && !options::Read(engine().store()).guideSeen) {
        SetActive(guide, true);
    }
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
    Enable(PlayerLabel(), false);
    Enable(Ball, false);
    StartSequence(StartGameAfter(2.0f));
}

engine::Sequence GameBoard::StartGameAfter(float delay) {
    co_await engine::Wait(delay);
    ForEachTagged<Ghost>(scene(), "Ghost", [](Ghost& g) { g.canMove = true; });
    LetHeroMove(true);
    Enable(ReadyText, false);
    SetActive(guide, false);
    PlayMusic(backgroundAudioNormal);
}

void GameBoard::Update() {
    state().tape.Sync(engine());
    // The steps that act only now and then are called only then: each is a call into
    // another file.
    if (paused_) {
        HushMusic();
    }
    UpdateUI();
    // The level is won when the player up has eaten every pellet, and a bonus item is due
    // from 70 pellets on: until then neither step has anything to do.
    const std::int32_t eaten =
        state().isPlayerOneUp ? playerOnePelletsConsume : playerTwoPelletsConsume;
    if (eaten == totalPellets) {
        CheckPelletsConsumed();
    }
    if (shouldBlink) {
        CheckShouldBlink();
    }
    if (std::max(playerOnePelletsConsume, playerTwoPelletsConsume) >= 70) {
        BonusItems();
    }
}

[[gnu::always_inline]] inline void GameBoard::UpdateUI() {
    Show(playerOneScoreText, shownScore_, state().playerOneScore);
    Show(playerTwoScoreText, shownTwoScore_, state().playerTwoScore);
    Show(fascore, shownFinalScore_, state().playerOneScore);
    if (state().twoPlayerTurns()) {
        UpdateTurnHud();
    }
    if (EndlessMode(state())) {
        CheckHighScore(keys::kHighScore);
    }
    if (PuzzleMode(state())) {
        engine().log().Log("puzzel" +
                           std::to_string(engine().store().GetInt(keys::kHighScorePuzzle)));
        CheckHighScore(keys::kHighScorePuzzle);
    }
    // The lives and level pictures change only with the count they show, and only the win
    // (ProcessWin) hides them otherwise, so they are set again only then. One picture for each
    // life after the one in play; none change with no life left.
    const GameState& game = state();
    if (livesShown_ != game.nomletLives) {
        livesShown_ = game.nomletLives;
        if (const std::int32_t lives = game.nomletLives; lives >= 1) {
            Enable(playerLives2, lives >= 2);
            Enable(playerLives3, lives >= 3);
            Enable(playerLives4, lives >= 4);
            Enable(playerLives5, lives >= 5);
        }
    }
    if (levelsShown_ != game.levelUp()) {
        levelsShown_ = game.levelUp();
        for (engine::Image* image : levelImages) {
            Enable(image, false);
        }
        for (std::size_t i = 0; i < levelImages.size(); ++i) {
            if (static_cast<std::int64_t>(i) + 1 <= game.levelUp()) {
                Enable(levelImages[i], true);
            }
        }
    }
}

// Both scores, in the score column and on the game-over page.
void GameBoard::UpdateTurnHud() {
    Show(oneUpScoreText, shownOneUp_, state().playerOneScore);
    Show(failOneUpScore, shownFailOneUp_, state().playerOneScore);
    Show(failTwoUpScore, shownFailTwoUp_, state().playerTwoScore);
}

[[gnu::always_inline]] inline void GameBoard::CheckHighScore(const char* key) {
    engine::SettingsStore& store = engine().store();
    if (bestKey_ != key) {
        bestKey_ = key;
        best_ = store.GetInt(key);
    }
    // Two players share one best: either may beat it.
    const std::int32_t score = state().twoPlayerTurns()
                                   ? std::max(state().playerOneScore, state().playerTwoScore)
                                   : state().playerOneScore;
    if (best_ < score) {
        SetText(highScoreText, score);
        store.SetInt(key, score);
        store.Save();
        best_ = store.GetInt(key);
        // A first game has no best to beat; later ones say so once, as it happens.
        if (!state().saidNewBest && state().bestAtGameStart > 0) {
            state().saidNewBest = true;
            feel::NewBest(engine(), false);
        }
    }
    Show(failhighsc, shownBest_, best_);
}

}  // namespace game
