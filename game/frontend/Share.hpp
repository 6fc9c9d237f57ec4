#pragma once

#include <string>
#include <string_view>

#include "game/replay/Replay.hpp"

namespace engine {
class Engine;
}

namespace game {

struct GameState;

// Asks the phone's share chooser (or the desktop's and the browser's sheet, which stand in for
// it) to send `subject` and `text`.
void Share(engine::Engine& e, std::string_view subject, std::string_view text);

// The link that opens a replay in the browser build: the page the program was given, or the
// build's own setting.
[[nodiscard]] std::string ReplayLink(const GameState& state, const replay::Replay& r);

// What SHARE on a replay sends: the game's score and level, and its link.
[[nodiscard]] std::string ReplayShareText(const GameState& state, const replay::Replay& r);
inline constexpr const char* kReplayShareSubject = "An Orbivale replay";

// Shares `r` (ReplayShareText) through Share.
void ShareReplay(engine::Engine& e, const replay::Replay& r);

}  // namespace game
