// The game controller's outcomes: a cleared maze, a death, an eaten ghost, a bonus item.
#include <algorithm>
#include <string>
#include <utility>

#include "engine/Audio.hpp"
#include "engine/Engine.hpp"
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "engine/Ui.hpp"
#include "game/data/SceneTable.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/frontend/Options.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/frontend/Share.hpp"
#include "game/ghosts/Ghost.hpp"
#include "game/hero/Nomlet.hpp"
#include "game/play/Feel.hpp"
#include "game/play/GameBoard.hpp"
#include "game/play/Show.hpp"
#include "game/scores/Scores.hpp"
#include "game/services/Loadads.hpp"

namespace game {

namespace {

constexpr std::size_t BonusEntryForLevel(std::int32_t level) {
    if (level >= 1 && level < kFirstPuzzleLevel) {
        return static_cast<std::size_t>(level - 1);
    }
    if (level >= kFirstPuzzleLevel && level <= kLastPuzzleLevel) {
        return static_cast<std::size_t>(level - kFirstPuzzleLevel);
    }
    return 1;  // every level outside 1 to 22 shows entry 1, not entry 0
}
static_assert(BonusEntryForLevel(1) == 0 && BonusEntryForLevel(13) == 12);
static_assert(BonusEntryForLevel(14) == 0 && BonusEntryForLevel(22) == 8);
static_assert(BonusEntryForLevel(0) == 1 && BonusEntryForLevel(23) == 1);

void StopAnimation(engine::SceneObject& o) {
    if (auto* a = o.GetComponent<engine::Animator>()) {
        a->enabled = false;
    }
}

void HideArrows(Nomlet& hero) {
    SetActive(hero.arrowDown, false);
    SetActive(hero.arrowLeft, false);
    SetActive(hero.arrowUp, false);
    SetActive(hero.arrowRight, false);
}

}  // namespace

// ---------------------------------------------------------------- level win

void GameBoard::CheckPelletsConsumed() {
    const std::int32_t eaten =
        state().isPlayerOneUp ? playerOnePelletsConsume : playerTwoPelletsConsume;
    if (eaten == totalPellets) {
        // Each of two players climbs levels of their own.
        PlayerWin(state().twoPlayerTurns() && !state().isPlayerOneUp ? 2 : 1);
    }
}

void GameBoard::PlayerWin(std::int32_t playerNum) {
    if (!didIncrementLevel) {
        didIncrementLevel = true;
        if (playerNum == 1) {
            ++state().playerOneLevel;
        } else {
            ++state().playerTwoLevel;
        }
    }
    StartSequence(ProcessWin(2.0f));
}

engine::Sequence GameBoard::ProcessWin(float delay) {
    // One win sequence starts a frame while the maze stays cleared; the banner comes with the
    // first.
    if (!didPostWin_) {
        didPostWin_ = true;
        feel::LevelClear(engine(), LevelThisWinUnlocks());
    }
    LetHeroMove(false);
    if (Nomlet* hero = Hero()) {
        StopAnimation(hero->gameObject());
        HideArrows(*hero);
    }
    Enable(playerLives3, false);
    Enable(playerLives2, false);
    for (engine::SceneObject* item : BonusItemfood) {
        SetActive(item, false);
    }
    for (engine::Image* image : levelImages) {
        Enable(image, false);
    }
    livesShown_ = kNotShown;  // the next frame of the controller shows them again, as ever
    levelsShown_ = kNotShown;
    StopMusic();
    ForEachTagged<Ghost>(scene(), "Ghost", [](Ghost& g) {
        g.canMove = false;
        StopAnimation(g.gameObject());
    });
    co_await engine::Wait(delay);
    StartSequence(BlinkBoard(2.0f));
}

engine::Sequence GameBoard::BlinkBoard(float delay) {
    if (Nomlet* hero = Hero()) {
        ShowSprite(hero->gameObject(), false);
    }
    ForEachTagged<Ghost>(scene(), "Ghost", [](Ghost& g) { ShowSprite(g.gameObject(), false); });
    shouldBlink = true;
    co_await engine::Wait(delay);
    shouldBlink = false;
    StartNextLevel();
}

// The puzzle level the win step will open when the next scene loads (0 for none), read ahead so
// the banner can say so over the win's freeze; the step itself still does the writing.
std::int32_t GameBoard::LevelThisWinUnlocks() {
    if (state().endlessMode || !state().puzzleMode) {
        return 0;
    }
    const std::int32_t unlocked = Prefs().getLevel();
    return unlocked < scene().buildIndex() + 1 && unlocked + 1 <= 9 ? unlocked + 1 : 0;
}

void GameBoard::CheckShouldBlink() {
    if (!shouldBlink) {
        return;
    }
    // Reduced flashing (the options page) flips the maze at a slow pace instead.
    // Never quicker than blinkIntervalTime: the stored option is read only once that passed.
    if (blinkIntervalTimer < blinkIntervalTime ||
        blinkIntervalTimer < options::MazeFlipSeconds(engine().store(), blinkIntervalTime)) {
        blinkIntervalTimer += engine().time().deltaTime;
        return;
    }
    blinkIntervalTimer = 0.0f;
    if (engine::SceneObject* map = scene().Find("map")) {
        if (auto* r = map->GetComponent<engine::SpriteRenderer>()) {
            r->sprite = r->sprite == mazeBlue ? mazeWhite : mazeBlue;
        }
    }
}

void GameBoard::StartNextLevel() {
    // One win sequence is launched per frame while the maze stays cleared, so several can end
    // in one frame (a long frame, or a pause during the win): the level moves on once.
    if (didStartNextLevel_) {
        return;
    }
    didStartNextLevel_ = true;
    didSpawnBonusItem1_Player1 = false;
    didSpawnBonusItem2_Player1 = false;
    engine::Engine& e = engine();
    if (state().twoPlayerTurns()) {
        state().mazeUp() = {};  // the next level opens fresh for the player up
    }
    if (state().endlessMode) {
        Prefs().Write(keys::kLevelToken, state().levelUp());
        e.scenes().LoadScene(kEndlessScene);
    } else if (state().puzzleMode) {
        EndTape(replay::Tape::Ending::Won);
        state().playerOneScore = 0;
        state().nomletLives = options::StartingLives(e.store());
        Prefs().setcompletelevel(Prefs().getCompleteLevel() + 1);
        if (Prefs().getLevel() < scene().buildIndex() + 1) {
            Prefs().setLevel(Prefs().getLevel() + 1);
        }
        if (Prefs().getLevel() <= 9) {
            e.log().Log("levelcomp" + std::to_string(Prefs().getCompleteLevel()));
        } else {
            Prefs().setcompletelevel(1);
        }
        e.scenes().LoadScene(Prefs().getCompleteLevel());
    }
    Loadads::GameOver(state());
}

// ---------------------------------------------------------------- death, restart, game over

void GameBoard::StartDeath() {
    if (didStartDeath) {
        return;
    }
    StopAllSequences();
    if (paused_ && engine().time().timeScale != 0.0f) {
        // The pause's freeze went with the other sequences; it is due all the same.
        const double left = std::max(0.0, freezeAt_ - engine().time().time);
        StartSequence(PausePageCo(static_cast<float>(left)));
    }
    // A ghost-eaten sequence cut short here would leave its flag set for the rest of the level,
    // and every later ghost would be eaten with no freeze, label or sound: end it cleanly.
    if (didStartConsumed) {
        Enable(consumedGhostScoreText, false);
        didStartConsumed = false;
    }
    if (scene().Find("bonusItem") != nullptr) {
        for (engine::SceneObject* item : BonusItemfood) {
            SetActive(item, false);
        }
    }
    didStartDeath = true;
    ForEachTagged<Ghost>(scene(), "Ghost", [](Ghost& g) { g.canMove = false; });
    LetHeroMove(false);
    if (Nomlet* hero = Hero()) {
        StopAnimation(hero->gameObject());
        feel::Death(engine(), hero->gameObject().position().xy());
    }
    StopMusic();
    StartSequence(ProcessDeathAfter(2.0f));
}

engine::Sequence GameBoard::ProcessDeathAfter(float delay) {
    co_await engine::Wait(delay);
    if (Nomlet* hero = Hero()) {
        HideArrows(*hero);
    }
    ForEachTagged<Ghost>(scene(), "Ghost", [](Ghost& g) { ShowSprite(g.gameObject(), false); });
    StartSequence(ProcessDeathAnimation(1.9f));
}

engine::Sequence GameBoard::ProcessDeathAnimation(float delay) {
    if (Nomlet* hero = Hero()) {
        engine::SceneObject& o = hero->gameObject();
        o.SetLocalScale({1.0f, 1.0f, 1.0f});
        o.SetLocalEulerAngles({});
        if (auto* a = o.GetComponent<engine::Animator>()) {
            a->controller = hero->deathAnimation;
            a->enabled = true;
        }
    }
    PlayMusic(backgroundAudioDeath);
    co_await engine::Wait(delay);
    StartSequence(ProcessRestart(1.0f));
}

engine::Sequence GameBoard::ProcessRestart(float delay) {
    // A death with no life left ends the game: the count never goes below none.
    if (state().nomletLives > 0) {
        --state().nomletLives;
    }
    if (state().twoPlayerTurns() && state().waitingLives > 0) {
        StartSequence(ProcessTurnOver(2.0f));  // a player out: their GAME OVER, 2 s
        co_return;
    }
    Nomlet* hero = Hero();
    if (state().nomletLives > 0) {
        Enable(PlayerLabel(), true);
        Enable(ReadyText, true);
        if (hero != nullptr) {
            ShowSprite(hero->gameObject(), true);
        }
        StopMusic();
        co_await engine::Wait(delay);
        StartSequence(ProcessRestartShowObject(1.0f));
    } else {
        if (hero != nullptr) {
            HideArrows(*hero);
            ShowSprite(hero->gameObject(), true);
        }
        StopMusic();
        StartSequence(ProcessGameOver(0.3f));
    }
}

engine::Sequence GameBoard::ProcessRestartShowObject(float delay) {
    Enable(PlayerLabel(), false);
    ForEachTagged<Ghost>(scene(), "Ghost", [](Ghost& g) {
        ShowSprite(g.gameObject(), true);
        g.MoveToStartingPosition();
    });
    if (Nomlet* hero = Hero()) {
        StopAnimation(hero->gameObject());
        ShowSprite(hero->gameObject(), true);
        hero->MoveToStartingPosition();
    }
    co_await engine::Wait(delay);
    Restart();
}

void GameBoard::Restart() {
    Enable(ReadyText, false);
    if (Nomlet* hero = Hero()) {
        hero->Restart();
        LetHeroMove(true);  // held on while the pause page is up
    }
    ForEachTagged<Ghost>(scene(), "Ghost", [](Ghost& g) { g.Restart(); });
    PlayMusic(backgroundAudioNormal);
    didStartDeath = false;
}

engine::Sequence GameBoard::ProcessGameOver(float delay) {
    co_await engine::Wait(delay);
    // The game-over page counts down to the menu; a pause pressed in the half second before
    // it would stop that countdown, so the page takes over from it.
    if (paused_) {
        DropPause();
    }
    Enable(ReadyText, false);
    state().lastPlace = 0;
    EndTape(replay::Tape::Ending::Over);
    ShowPlace();
    SetActive(failedPage, true);
    if (std::max(state().playerOneScore, state().playerTwoScore) > state().bestAtGameStart) {
        feel::NewBest(engine(), true);
    }
    if (Nomlet* hero = Hero()) {
        hero->canMove = false;
    }
    StartSequence(ProcessGameOverFinal(2.5f));
    Loadads::GameOver(state());
}

engine::Sequence GameBoard::ProcessGameOverFinal(float delay) {
    co_await engine::Wait(delay);
    state().playerOneScore = 0;
    state().playerTwoScore = 0;
    SetActive(failedPage, false);
    if (state().playerOneLevel >= 1 && state().playerOneLevel < kFirstPuzzleLevel) {
        engine().scenes().LoadScene("GameMenu2");
    } else if (state().playerOneLevel >= kFirstPuzzleLevel) {
        engine().scenes().LoadScene("GameMenu1");
    }
}

// ---------------------------------------------------------------- eating a ghost

void GameBoard::StartConsumed(Ghost* consumedGhost) {
    // A death already holds everyone (a chasing and a frightened ghost met the hero in one
    // frame, the chaser first): the ghost has its points and its eyes, but a freeze of its own
    // would end before the death does and set everyone going in the middle of it.
    if (didStartConsumed || didStartDeath || consumedGhost == nullptr) {
        return;
    }
    didStartConsumed = true;
    ForEachTagged<Ghost>(scene(), "Ghost", [](Ghost& g) { g.canMove = false; });
    LetHeroMove(false);
    if (Nomlet* hero = Hero()) {
        ShowSprite(hero->gameObject(), false);
    }
    ShowSprite(consumedGhost->gameObject(), false);
    StopMusic();
    feel::GhostEaten(engine(), consumedGhost->gameObject().position().xy());
    if (consumedGhostScoreText != nullptr) {
        const engine::Vec2 p = scene().camera().WorldToViewportPoint(
            engine::Vec3(consumedGhost->gameObject().position().xy()), engine().screen());
        consumedGhostScoreText->rect.anchorMin = p;
        consumedGhostScoreText->rect.anchorMax = p;
        SetText(consumedGhostScoreText, state().ghostConsumedRunningScore);
        consumedGhostScoreText->enabled = true;
    }
    if (audio_ != nullptr) {
        audio_->PlayOneShot(consumedGhostAudioClip);
    }
    StartSequence(ProcessConsumedAfter(0.75f, consumedGhost));
}

engine::Sequence GameBoard::ProcessConsumedAfter(float delay, Ghost* consumedGhost) {
    co_await engine::Wait(delay);
    Enable(consumedGhostScoreText, false);
    Nomlet* hero = Hero();
    if (hero != nullptr) {
        ShowSprite(hero->gameObject(), true);
    }
    ShowSprite(consumedGhost->gameObject(), true);
    ForEachTagged<Ghost>(scene(), "Ghost", [](Ghost& g) { g.canMove = true; });
    LetHeroMove(true);
    if (audio_ != nullptr) {
        PlayMusic(paused_ ? musicClipOnResume_ : audio_->clip);
    }
    didStartConsumed = false;
}

// ---------------------------------------------------------------- bonus items

void GameBoard::BonusItems() {
    if (state().isOnePlayerGame || state().isPlayerOneUp) {
        SpawnBonusItemForPlayer(1);
    } else {
        SpawnBonusItemForPlayer(2);
    }
}

void GameBoard::SpawnBonusItemForPlayer(std::int32_t playernum) {
    const bool one = playernum == 1;
    const std::int32_t count = one ? playerOnePelletsConsume : playerTwoPelletsConsume;
    bool& first = one ? didSpawnBonusItem1_Player1 : didSpawnBonusItem1_Player2;
    bool& second = one ? didSpawnBonusItem2_Player1 : didSpawnBonusItem2_Player2;
    if (count >= 70 && count <= 169) {
        if (first) {
            return;
        }
        first = true;
    } else if (count >= 170) {
        if (second) {
            return;
        }
        second = true;
    } else {
        return;
    }
    // The level of player one chooses the item, whichever player is up, but a player of two
    // sees the items of their own level.
    SpawnBonusItemForLevel(state().twoPlayerTurns() ? state().levelUp() : state().playerOneLevel);
}

void GameBoard::SpawnBonusItemForLevel(std::int32_t level) {
    const std::size_t entry = BonusEntryForLevel(level);
    if (entry < BonusItemfood.size()) {
        SetActive(BonusItemfood[entry], true);
    }
}

void GameBoard::StartConsumedBonusItem(engine::SceneObject* bonusItem, std::int32_t scorevalue) {
    if (consumedGhostScoreText != nullptr && bonusItem != nullptr) {
        const engine::Vec2 p =
            scene().camera().WorldToViewportPoint(bonusItem->position(), engine().screen());
        consumedGhostScoreText->rect.anchorMin = p;
        consumedGhostScoreText->rect.anchorMax = p;
        SetText(consumedGhostScoreText, scorevalue);
        consumedGhostScoreText->enabled = true;
    }
    for (engine::SceneObject* item : BonusItemfood) {
        SetActive(item, false);
    }
    StartSequence(ProcessConsumedBonusItem(0.75f));
}

engine::Sequence GameBoard::ProcessConsumedBonusItem(float delay) {
    co_await engine::Wait(delay);
    Enable(consumedGhostScoreText, false);
}

}  // namespace game

namespace game {

// ---------------------------------------------------------------- the tape

void GameBoard::BeginTape() {
    GameState& s = state();
    auto options = PlayOptions(Prefs());
    options.emplace_back(replay::kPlayersOption, s.isOnePlayerGame ? 1 : 2);
    s.tape.Begin(engine(), scene().name(), s.endlessMode && !s.puzzleMode, s.playerOneLevel,
                 s.nomletLives, std::move(options));
}

void GameBoard::EndTape(replay::Tape::Ending how) {
    GameState& s = state();
    if (!s.tape.running()) {
        return;
    }
    const std::int32_t level =
        s.endlessMode && !s.puzzleMode ? s.playerOneLevel : scene().buildIndex();
    s.tape.Sync(engine());
    s.tape.End(
        engine(), how, s.playerOneScore, s.twoPlayerTurns() ? s.playerTwoScore : 0, level,
        replay::StateChecksum(scene(), s.playerOneScore, s.nomletLives, level, s.tape.frame()));
}

}  // namespace game

namespace game {

void GameBoard::ShowPlace() {
    if (topTenText == nullptr) {
        return;
    }
    const std::int32_t place = state().lastPlace;
    const bool endless = state().endlessMode && !state().puzzleMode;
    if (place > 0) {
        topTenText->text = endless ? "NEW #" + std::to_string(place) + " IN YOUR TOP TEN"
                                   : "NEW BEST ON THIS LEVEL";
    }
    SetActive(&topTenText->gameObject(), place > 0);
}

}  // namespace game

namespace game {

void GameBoard::WatchLast() {
    PlayClick();
    std::string error;
    if (auto r = scores::Table(engine().store()).ReplayIn(scores::Table::kLastSlot, error)) {
        state().watch = std::move(*r);
    } else {
        engine().log().Log("watch: " + error);
    }
}

void GameBoard::ShareLast() {
    PlayClick();
    std::string error;
    if (auto r = scores::Table(engine().store()).ReplayIn(scores::Table::kLastSlot, error)) {
        ShareReplay(engine(), *r);
    } else {
        engine().log().Log("share: " + error);
    }
}

}  // namespace game
