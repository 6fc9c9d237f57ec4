#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace engine {
class Engine;
class SettingsStore;
}  // namespace engine

namespace game {

// The options page's choices, each stored under a key of its own beside the game's other keys.
// A key never written reads as its default; a value no choice has (a hand edit) reads as the
// default too, and stays in the file untouched until the player picks another.
namespace keys {
inline constexpr const char* kSpeed = "OptionSpeed";                 // percent of the game's pace
inline constexpr const char* kLives = "OptionLives";                 // lives a game starts with
inline constexpr const char* kReduceFlash = "OptionReduceFlashing";  // 1: slow, soft flashes
inline constexpr const char* kSoundLevel = "OptionSoundVolume";      // percent, 0 to 100
inline constexpr const char* kMusicLevel = "OptionMusicVolume";      // percent, 0 to 100
inline constexpr const char* kQuickSwipe = "OptionQuickSwipe";       // canvas pixels; 0 off
inline constexpr const char* kGuideSeen = "OptionGuideSeen";  // 1 once the guide is dismissed
}  // namespace keys

namespace options {

inline constexpr std::array<std::int32_t, 4> kSpeeds{100, 85, 70, 55};
inline constexpr std::array<std::int32_t, 2> kLives{3, 5};
// Off, then the distances a finger may travel before the hero turns, short to long.
inline constexpr std::array<std::int32_t, 4> kQuickSwipes{0, 24, 40, 64};
inline constexpr std::int32_t kLevelStep = 10;  // percent a volume press moves

// What the options page has chosen, read from the store with the defaults filled in.
struct Choices {
    std::int32_t speed{100};
    std::int32_t lives{3};
    bool reduceFlash{false};
    std::int32_t soundLevel{100};
    std::int32_t musicLevel{100};
    std::int32_t quickSwipe{0};
    bool guideSeen{false};
};

[[nodiscard]] Choices Read(const engine::SettingsStore& store);

// The game's pace, the sound levels and the keys and buttons of each action as the store has
// them, handed to the engine; level scenes play at the chosen speed, every other scene at full
// speed.
void Apply(engine::Engine& engine, bool inPlay);

// The number of lives a new game starts with.
[[nodiscard]] std::int32_t StartingLives(const engine::SettingsStore& store);
// The quick-swipe distance alone: read at every swipe, so not the whole set of choices.
[[nodiscard]] std::int32_t QuickSwipe(const engine::SettingsStore& store);

// Seconds between two flips of the win's maze flash, and of a frightened ghost's blink: the
// level's own (`fast`) unless the player asked for fewer flashes. Reduced, the maze flips at
// most twice a second and a ghost four times: one and two flashes a second, under the three a
// second that may bring on a seizure whatever the share of the screen they cover.
inline constexpr float kReducedMazeFlip = 0.5f;
inline constexpr float kReducedBlinkFlip = 0.25f;
[[nodiscard]] float MazeFlipSeconds(const engine::SettingsStore& store, float fast);
[[nodiscard]] float BlinkFlipSeconds(const engine::SettingsStore& store, float fast);

}  // namespace options
}  // namespace game
