#pragma once

#include <string_view>

namespace game {

// The game's scenes in build order: the build index is a scene's place in this list.
inline constexpr std::string_view kSceneTable[] = {
    "GameMenu", "Level14", "Level15", "Level16", "Level17",   "Level18",  "Level19",
    "Level20",  "Level21", "Level22", "Level1",  "GameMenu1", "GameMenu2"};

// The scene endless play replays, level after level.
inline constexpr std::string_view kEndlessScene = "Level1";

// The level number a level scene's name carries ("Level14" is level 14); 0 for other scenes.
constexpr int LevelNumberOf(std::string_view scene) {
    constexpr std::string_view kPrefix = "Level";
    if (!scene.starts_with(kPrefix) || scene.size() == kPrefix.size()) {
        return 0;
    }
    int n = 0;
    for (const char c : scene.substr(kPrefix.size())) {
        if (c < '0' || c > '9') {
            return 0;
        }
        n = n * 10 + (c - '0');
    }
    return n;
}

// The puzzle levels are the table's other level scenes, numbered by their names; the levels
// of endless play are the numbers below the first of them.
constexpr int PuzzleLevelBound(bool last) {
    int bound = 0;
    for (const std::string_view scene : kSceneTable) {
        const int n = scene == kEndlessScene ? 0 : LevelNumberOf(scene);
        if (n != 0 && (bound == 0 || (last ? n > bound : n < bound))) {
            bound = n;
        }
    }
    return bound;
}
inline constexpr int kFirstPuzzleLevel = PuzzleLevelBound(false);
inline constexpr int kLastPuzzleLevel = PuzzleLevelBound(true);
static_assert(kFirstPuzzleLevel == 14 && kLastPuzzleLevel == 22);

}  // namespace game
