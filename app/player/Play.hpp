#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/headless/InputScript.hpp"
#include "game/replay/Replay.hpp"

namespace player {

// A picture of the frame to save once `time` seconds of play have run.
struct Shot {
    double time{0.0};
    std::string file;
};

struct Options {
    bool fullscreen{false};  // start in full screen
    bool demo{false};        // the attract mode: the autopilot plays until a key or a tap
    std::string settings;    // the stored settings file; empty: the user data folder's
    std::string data;        // the scenes folder
    std::optional<engine::InputScript> script;
    std::vector<Shot> shots;  // the run ends once every one is taken
    // Options page choices given on the command line, stored as the page stores them.
    std::vector<std::pair<std::string, std::int32_t>> choices;
    // A replay to watch, instead of playing; the exit status says whether it ended as recorded.
    std::optional<game::replay::Replay> replay;
};

// Plays in a window until the player or the script quits, or every picture is taken; the
// program's exit status.
int Play(Options options);

}  // namespace player
