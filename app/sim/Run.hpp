#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "engine/headless/InputScript.hpp"

namespace sim {

struct Options {
    std::string data;                // the scenes folder
    std::string scene{"GameMenu"};   // the first scene
    std::string settings;            // the stored settings file; empty: a fresh one
    std::vector<std::string> sets;   // KEY=VALUE, stored before the start
    std::string seed{"1"};           // as given; parsed into `seedValue`
    double dt{1.0 / 60.0};           // seconds a frame covers
    double seconds{10.0};            // how long to run
    std::string input;               // the timed input script's file
    std::string trace;               // JSON Lines trace file, - for standard output
    int every{1};                    // trace every Nth frame
    std::vector<std::string> watch;  // scene objects added to the trace
    std::string mode;                // endless, puzzle, none or empty
    std::string ads{"offline"};      // offline or loaded
    bool autopilot{false};           // the autopilot plays
    std::string record;              // the last game's replay is written here at the end
    std::string replay;              // a replay file to play back and check, instead
    int players{1};                  // 2: two players take turns (endless mode)

    std::uint64_t seedValue{1};
    std::vector<std::pair<std::string, std::int32_t>> presets;  // `sets`, parsed
    std::optional<engine::InputScript> script;                  // `input`, parsed
};

// A finite number of seconds within [lo, hi]: NaN and infinities pass a plain range check.
[[nodiscard]] CLI::Validator Seconds(double lo, double hi);

// Parses the seed and the presets into `o`; an exit status after printing the first fault.
[[nodiscard]] std::optional<int> ParseValues(Options& o);

// Runs the scene for the seconds asked, tracing as asked; the program's exit status.
int Run(Options& o);

// Plays the replay file `o.replay` back and says in one line whether it ended as recorded: 0
// when it did, 1 when it did not, 2 when the file is no replay this build can play.
int PlayReplay(Options& o);

}  // namespace sim
