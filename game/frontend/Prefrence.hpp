#pragma once

#include <cstdint>

namespace engine {
class SettingsStore;
}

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
}  // namespace keys

// The accessor of the puzzle-progress keys. Goes to the store on every call; each write flushes.
class Prefrence {
  public:
    Prefrence() = delete;

    // The store of the running game; set once by the program before the first scene.
    static void Use(engine::SettingsStore& store) noexcept { store_ = &store; }
    [[nodiscard]] static engine::SettingsStore& Store() noexcept { return *store_; }

    static void setSound(std::int32_t sound);
    [[nodiscard]] static std::int32_t getSound();
    static void setLevel(std::int32_t level);
    [[nodiscard]] static std::int32_t getLevel();
    static void setCurrentLevel(std::int32_t level);
    [[nodiscard]] static std::int32_t getCurrentLevel();
    static void setcompletelevel(std::int32_t level);
    [[nodiscard]] static std::int32_t getCompleteLevel();

    // Write and flush in one, as every write of the game is.
    static void Write(const char* key, std::int32_t value);
    [[nodiscard]] static std::int32_t Read(const char* key);

  private:
    static inline engine::SettingsStore* store_ = nullptr;
};

}  // namespace game
