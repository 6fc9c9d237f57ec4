#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/GameState.hpp"
#include "game/frontend/Options.hpp"

namespace engine {
class Engine;
class SettingsStore;
}  // namespace engine

namespace game {

// The stored keys the game reads and writes.
namespace keys {
inline constexpr const char* kSound = "SoundToken";            // 0 clicks on, else off
inline constexpr const char* kMusic = "MusicToken";            // 0 music and chomps on, else off
inline constexpr const char* kHighScore = "highscore";         // best endless score
inline constexpr const char* kHighScorePuzzle = "highscoreP";  // best puzzle score
inline constexpr const char* kLevelToken = "playerOneLeveltoken";  // difficulty of the next level
inline constexpr const char* kLevelPref = "LevelPref";             // puzzle levels unlocked
inline constexpr const char* kCompleteLevel = "completelevel";     // build index in play / next
inline constexpr const char* kSoundPrefs = "soundPrefs";
inline constexpr const char* kCurrentLevel = "CLevelPref";
// 0 the phone buzzes at a death and an eaten ghost, else it does not. A key of its own, so the
// other switches read as they always did.
inline constexpr const char* kHaptics = "HapticsToken";

// The stored keys that change how a game plays, read as it starts: a replay carries them. (A
// quick swipe changes only how a drag is read: the turns it makes are on the tape.)
inline constexpr std::array<const char*, 4> kPlayOptionKeys{kLevelToken, kSpeed, kLives,
                                                            kReduceFlash};
}  // namespace keys

// The accessor of the puzzle-progress keys, on the store of a game's state. Goes to the store
// on every call; each write flushes.
class Prefrence {
  public:
    explicit Prefrence(engine::SettingsStore& store) noexcept : store_(&store) {}
    explicit Prefrence(const GameState& state) noexcept : store_(state.store) {}

    void setSound(std::int32_t sound) const;
    [[nodiscard]] std::int32_t getSound() const;
    void setLevel(std::int32_t level) const;
    [[nodiscard]] std::int32_t getLevel() const;
    void setCurrentLevel(std::int32_t level) const;
    [[nodiscard]] std::int32_t getCurrentLevel() const;
    void setcompletelevel(std::int32_t level) const;
    [[nodiscard]] std::int32_t getCompleteLevel() const;

    // Write and flush in one, as every write of the game is.
    void Write(const char* key, std::int32_t value) const;
    [[nodiscard]] std::int32_t Read(const char* key) const;

  private:
    engine::SettingsStore* store_;
};

// The play options' values as they stand, by key.
[[nodiscard]] std::vector<std::pair<std::string, std::int32_t>> PlayOptions(const Prefrence& prefs);

// The stored keys of the game running on `engine`.
[[nodiscard]] inline Prefrence Prefs(engine::Engine& engine) noexcept {
    return Prefrence(State(engine));
}

}  // namespace game
