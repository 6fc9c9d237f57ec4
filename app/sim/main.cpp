// orbivale-sim: runs any scene with no window, for tests, benchmarks, replays and demos.
#include <CLI/CLI.hpp>

#include <iostream>

#include "app/common/CommandLine.hpp"
#include "app/common/DataDir.hpp"
#include "app/sim/Run.hpp"

// Works in a fixed order: defaults, command line, data folder, parsed values, input script, then a
// replay or a plain run. Each step that fails ends the program with its own status, so what
// follows can rely on the fields before it.
int main(int argc, char** argv) {
    sim::Options o;
    // Set before the options are bound, so --data overrides it and it stands when the option is
    // not given.
    o.data = common::InstalledDataDir();
    CLI::App app{"Runs an Orbivale scene with no window and traces what happens."};
    app.add_option("--data", o.data, "scene data folder")->check(CLI::ExistingDirectory);
    app.add_option("--scene", o.scene, "first scene (default GameMenu)");
    app.add_option("--settings", o.settings, "stored settings file (default: a fresh one)");
    app.add_option("--set", o.sets, "store KEY=VALUE before start (repeatable)");
    app.add_option("--seed", o.seed, "seed of the run's random numbers");
    // The lower bound is above zero, so each frame covers some time; --seconds, in contrast,
    // accepts 0.
    app.add_option("--dt", o.dt, "frame time in seconds (default 1/60)")
        ->check(sim::Seconds(1e-4, 1.0));
    app.add_option("--seconds", o.seconds, "how long to run")->check(sim::Seconds(0.0, 1e6));
    app.add_option("--input", o.input, "timed input script")->check(CLI::ExistingFile);
    app.add_option("--trace", o.trace, "JSON Lines trace file, - for standard output");
    app.add_option("--every", o.every, "trace every Nth frame")->check(CLI::Range(1, 1000000));
    app.add_option("--watch", o.watch, "add a scene object to the trace (repeatable)");
    app.add_option("--mode", o.mode, "mode flags before start: endless, puzzle or none")
        ->check(CLI::IsMember({"endless", "puzzle", "none"}));
    app.add_option("--ads", o.ads, "ad client: offline (nothing loads) or loaded")
        ->check(CLI::IsMember({"offline", "loaded"}));
    app.add_flag("--autopilot", o.autopilot, "let the autopilot play through swipes");
    app.add_option("--record", o.record, "write the last game's replay to this file at the end");
    app.add_option("--replay", o.replay,
                   "play this replay file back and check it ends as recorded (exit 1 if not)");
    app.add_option("--players", o.players, "1, or 2 to take turns in endless mode (default 1)")
        ->check(CLI::Range(1, 2));
    if (const auto status = common::ParseCommandLine(app, argc, argv, "orbivale-sim")) {
        return *status;
    }
    // Checked only after parsing, because --data may have filled a folder that the default left
    // empty.
    if (o.data.empty()) {
        std::cerr << "orbivale-sim: " << common::NoDataDirMessage() << '\n';
        return 2;
    }
    // Comes before both ways of running, so a bad seed or preset stops a replay as well.
    if (const auto status = sim::ParseValues(o)) {
        return *status;
    }
    // An empty name means no script was asked for, and `script` stays unset. A script that cannot
    // be read ends the program with 2 instead of running without input.
    if (!o.input.empty()) {
        o.script = common::ReadScript(o.input);
        if (!o.script) {
            return 2;
        }
    }
    // A replay file takes the place of the normal run, and its result becomes the exit status.
    if (!o.replay.empty()) {
        return sim::PlayReplay(o);
    }
    return sim::Run(o);
}
