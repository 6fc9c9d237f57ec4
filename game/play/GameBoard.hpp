#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Asset.hpp"
#include "engine/Component.hpp"
#include "engine/Sequence.hpp"
#include "game/GameState.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/maze/Board.hpp"
#include "game/maze/HomeRoutes.hpp"

namespace engine {
class Image;
class SceneObject;
class SoundSource;
class TextLabel;
}  // namespace engine

namespace game {

class Ghost;
class Nomlet;

// The game controller, on the scene object "Game" of every level scene. It holds what lives for
// one level scene; what is carried from one level scene to the next is the game's state.
class GameBoard final : public engine::Behaviour {
  public:
    // --- Run time, for one level scene. ---
    bool didStartConsumed{false};             // a ghost-eaten sequence is running
    std::int32_t playerOnePelletsConsume{0};  // pellets eaten by player one in this level
    std::int32_t playerTwoPelletsConsume{0};
    bool shouldBlink{false};         // the maze picture flashes
    float blinkIntervalTime{0.1f};   // seconds between two flashes (designer may set)
    float blinkIntervalTimer{0.0f};  // seconds gathered toward the next flash
    bool didStartDeath{false};       // a death is being processed
    std::int32_t totalPellets{0};    // pellets and super pellets of the level
    Board board;                     // the board grid
    HomeRoutes homeRoutes;           // the eyes' ways home, one per house junction
    bool didIncrementLevel{false};   // the level number rose for this level's win
    bool didSpawnBonusItem1_Player1{false};
    bool didSpawnBonusItem2_Player1{false};
    bool didSpawnBonusItem1_Player2{false};
    bool didSpawnBonusItem2_Player2{false};
    bool settingbool{false};  // the settings page is open

    // --- Set by the level designer. ---
    engine::AudioClip backgroundAudioNormal;
    engine::AudioClip backgroundAudioFrightened;
    engine::AudioClip backgroundAudioDeath;
    engine::AudioClip consumedGhostAudioClip;
    engine::AudioClip CLICKSOUND;
    engine::SoundSource* clickaudiosource{nullptr};
    engine::TextLabel* PlayerText{nullptr};
    engine::TextLabel* ReadyText{nullptr};
    engine::SceneObject* guide{nullptr};        // the first game's guide (may be left empty)
    engine::TextLabel* highScoreText{nullptr};  // may be left unassigned
    engine::TextLabel* failhighsc{nullptr};
    engine::TextLabel* fascore{nullptr};
    // The game-over page's line for a game that entered its table (may be left unassigned).
    engine::TextLabel* topTenText{nullptr};
    engine::TextLabel* playerOneScoreText{nullptr};
    engine::TextLabel* playerTwoScoreText{nullptr};
    engine::TextLabel* levelno{nullptr};
    engine::Image* playerLives2{nullptr};
    engine::Image* playerLives3{nullptr};
    // The pictures of a fourth and fifth life, for games begun with five (may be left empty).
    engine::Image* playerLives4{nullptr};
    engine::Image* playerLives5{nullptr};
    engine::TextLabel* consumedGhostScoreText{nullptr};
    engine::Sprite mazeBlue;
    engine::Sprite mazeWhite;
    engine::Sprite musicOn;
    engine::Sprite musicOff;
    engine::Sprite soundOn;
    engine::Sprite soundOff;
    engine::SceneObject* PausePage{nullptr};
    engine::SceneObject* settingpanel{nullptr};  // may be left empty
    engine::SceneObject* settingPage{nullptr};
    engine::SceneObject* failedPage{nullptr};
    engine::SceneObject* SoundButton{nullptr};
    engine::SceneObject* MusicButton{nullptr};
    // The vibration switch of the settings page and its two pictures (may be left empty).
    engine::SceneObject* HapticsButton{nullptr};
    engine::Sprite hapticsOn;
    engine::Sprite hapticsOff;
    engine::Image* Ball{nullptr};
    std::vector<engine::Image*> levelImages;
    std::vector<engine::SceneObject*> BonusItemfood;
    // Two players taking turns; each may be left empty. What only one kind of game shows
    // stands in the two lists; the 1UP and 2UP captions take each other's colour when player
    // two is up, so the one up keeps the mark the scene gives 1UP.
    engine::TextLabel* PlayerTwoText{nullptr};       // shown in place of PlayerText for player two
    engine::TextLabel* playerGameOverText{nullptr};  // one player out, the other plays on
    std::vector<engine::SceneObject*> onePlayerHud;  // shown in a one-player game only
    std::vector<engine::SceneObject*> twoPlayerHud;  // shown in a two-player game only
    engine::TextLabel* oneUpText{nullptr};
    engine::TextLabel* twoUpText{nullptr};
    engine::TextLabel* oneUpScoreText{nullptr};  // player one's score beside player two's
    engine::TextLabel* failOneUpScore{nullptr};  // both scores on the game-over page
    engine::TextLabel* failTwoUpScore{nullptr};
    engine::TextLabel* pausePlayerText{nullptr};  // whose turn the pause page holds

    void Start() override;
    void Update() override;
    [[nodiscard]] int StartOrder() const override { return 0; }

    // Level start.
    void StartGame();

    // Death, restart and game over.
    void StartDeath();
    void Restart();

    // Eating a ghost.
    void StartConsumed(Ghost* consumedGhost);

    // Bonus items.
    void StartConsumedBonusItem(engine::SceneObject* bonusItem, std::int32_t scorevalue);

    // Pause and settings, bound to buttons.
    void TransferGamePlayToPausePage();
    void TransferPausePageToGamePlay();
    void TransferPausePageToHomePage();
    void TransferPAusePageToSetting();
    void Sound();
    void music();
    // The vibration switch: toggles its own stored key as the other switches do theirs.
    void Haptics();
    void settingCnacle();
    // The game-over page's WATCH: asks the program to play the game just ended back.
    void WatchLast();
    // The game-over page's SHARE: sends the link that plays the game just ended.
    void ShareLast();
    // The options page, over the settings and pause pages, which come back when it closes.
    void TransferSettingToOptions();
    // Puts the first game's guide away for good.
    void DismissGuide();
    void ResetScene();

    // The game controller's own sound source, which plays the music.
    [[nodiscard]] engine::SoundSource* musicSource() const noexcept { return audio_; }
    [[nodiscard]] bool didStartNextLevel() const noexcept { return didStartNextLevel_; }

  private:
    // The game's state, and its stored keys.
    [[nodiscard]] GameState& state() const { return State(engine()); }
    [[nodiscard]] Prefrence Prefs() const { return Prefrence(state()); }

    void UpdateUI();
    void CheckHighScore(const char* key);
    [[nodiscard]] std::int32_t LevelThisWinUnlocks();
    void CheckPelletsConsumed();
    void PlayerWin(std::int32_t playerNum);
    void CheckShouldBlink();
    void StartNextLevel();
    void BonusItems();
    void SpawnBonusItemForPlayer(std::int32_t playernum);
    void SpawnBonusItemForLevel(std::int32_t level);
    void PlayClick();

    // Two players taking turns.
    [[nodiscard]] engine::TextLabel* PlayerLabel() const;
    bool OpenTurn();
    void ShowTurnHud();
    void UpdateTurnHud();
    void KeepMaze();
    void PassTurn();
    engine::Sequence ProcessTurnOver(float delay);

    // While the pause page is up the game controller's own sequences still run (for the half
    // second before time stops), but what they give the hero and the music is kept for resume.
    void LetHeroMove(bool move);
    void PlayMusic(engine::AudioClip clip);
    void StopMusic();
    void HushMusic();
    // Takes the pause page down without resuming anything (a game over, a scene load).
    void DropPause();

    engine::Sequence ShowObjectsAfter(float delay);
    engine::Sequence StartGameAfter(float delay);
    engine::Sequence ProcessWin(float delay);
    engine::Sequence BlinkBoard(float delay);
    engine::Sequence ProcessDeathAfter(float delay);
    engine::Sequence ProcessDeathAnimation(float delay);
    engine::Sequence ProcessRestart(float delay);
    engine::Sequence ProcessRestartShowObject(float delay);
    engine::Sequence ProcessGameOver(float delay);
    engine::Sequence ProcessGameOverFinal(float delay);
    engine::Sequence ProcessConsumedAfter(float delay, Ghost* consumedGhost);
    engine::Sequence ProcessConsumedBonusItem(float delay);
    engine::Sequence PausePageCo(float delay);
    engine::Sequence SoundEnum();
    engine::Sequence SettingPopUp();

    [[nodiscard]] Nomlet* Hero() const;

    // A game starts on this level, or ends: the tape records it (or plays it back).
    void BeginTape();
    void EndTape(replay::Tape::Ending how);
    // The game-over page says where the game entered its table, if it did.
    void ShowPlace();

    // A number a label shows, written into it only when it changes rather than every frame.
    struct Shown {
        const engine::TextLabel* label{nullptr};
        std::int32_t value{0};
    };
    void Show(engine::TextLabel* label, Shown& shown, std::int32_t value);
    Shown shownScore_;
    Shown shownTwoScore_;
    Shown shownFinalScore_;
    Shown shownBest_;
    Shown shownOneUp_;
    Shown shownFailOneUp_;
    Shown shownFailTwoUp_;
    // The stored best score of `bestKey_`, read from the store once rather than every frame;
    // only this controller writes it during a level.
    const char* bestKey_{nullptr};
    std::int32_t best_{0};
    // The lives and the level the pictures were last set for; kNotShown sets them again.
    static constexpr std::int64_t kNotShown = INT64_MIN;
    std::int64_t livesShown_{kNotShown};
    std::int64_t levelsShown_{kNotShown};

    engine::SoundSource* audio_{nullptr};  // the first sound source on "Game"
    bool didStartNextLevel_{false};        // a won level moves on once
    bool didPostWin_{false};               // LEVEL CLEAR is shown once a win
    std::uint64_t pauseGeneration_{0};     // a freeze acts only for the pause that asked for it
    std::uint64_t soundGeneration_{0};     // the sound switch's last press wins
    // What the pause took, given back by resume: set from the pause press to the resume.
    bool paused_{false};
    double freezeAt_{0.0};  // the game time at which the pause stops time
    bool heroMovesOnResume_{false};
    bool musicOnResume_{false};
    engine::AudioClip musicClipOnResume_;
};

}  // namespace game
