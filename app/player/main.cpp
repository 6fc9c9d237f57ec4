// orbivale: the desktop player.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "app/common/CommandLine.hpp"
#include "app/common/DataDir.hpp"
#include "app/common/Replays.hpp"
#include "app/player/Play.hpp"
#include "game/frontend/Options.hpp"

namespace {

// The options page's choices that suit a command line; each is stored, as the page stores it.
struct CommandLineChoices {
    // Each field stays empty unless its option was given, so a run without the option leaves the
    // stored choice as it was.
    std::optional<std::int32_t> speed;
    std::optional<std::int32_t> lives;
    std::optional<std::int32_t> quickSwipe;
    std::optional<bool> reduceFlashing;
};

// The options are bound to the fields of `c` by reference and filled only when the command line is
// parsed, so `c` must live until then.
void AddChoices(CLI::App& app, CommandLineChoices& c) {
    app.add_option("--speed", c.speed, "game speed in percent, 100, 85, 70 or 55 (stored)")
        ->check(CLI::IsMember({100, 85, 70, 55}));
    app.add_option("--lives", c.lives, "lives a game starts with, 3 or 5 (stored)")
        ->check(CLI::IsMember({3, 5}));
    app.add_option("--quick-swipes", c.quickSwipe,
                   "turn once a finger has moved 24, 40 or 64 pixels; 0 on release (stored)")
        ->check(CLI::IsMember({0, 24, 40, 64}));
    // The name after the `!` sets the flag to false, so both spellings fill the field and only
    // leaving both out keeps it empty.
    app.add_flag("--reduce-flashing,!--no-reduce-flashing", c.reduceFlashing,
                 "slow the win's maze flash and the ghosts' blink, or not (stored)");
}

// Collects only what was given; as a run starts, Play sets each pair over the loaded settings and
// saves them.
void StoreChoices(const CommandLineChoices& c, player::Options& o) {
    if (c.speed) {
        o.choices.emplace_back(game::keys::kSpeed, *c.speed);
    }
    if (c.lives) {
        o.choices.emplace_back(game::keys::kLives, *c.lives);
    }
    if (c.quickSwipe) {
        o.choices.emplace_back(game::keys::kQuickSwipe, *c.quickSwipe);
    }
    if (c.reduceFlashing) {
        // Choices are stored as whole numbers. Here --no-reduce-flashing holds false, which still
        // counts as given, so 0 is stored rather than nothing.
        o.choices.emplace_back(game::keys::kReduceFlash, *c.reduceFlashing ? 1 : 0);
    }
}

// Reads --replay's file, if one was given; false after saying in one line why it cannot play.
bool ReadReplayFile(const std::string& file, player::Options& o) {
    // No file is a success too: `o.replay` stays empty, and Play starts a usual run.
    if (file.empty()) {
        return true;
    }
    std::string error;
    o.replay = common::ReadReplay(file, error);
    if (!o.replay) {
        std::cerr << "orbivale: " << error << '\n';
    }
    return o.replay.has_value();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Orbivale: eat every pellet, dodge the ghosts."};
    player::Options o;
    // Set before the parse, so that --data replaces it and the check for an empty folder covers
    // both.
    o.data = common::InstalledDataDir();
    bool version = false;
    std::string input;
    std::vector<std::string> shotArgs;
    app.add_flag("--fullscreen", o.fullscreen, "start in full screen (F11 or Alt+Enter toggles)");
    app.add_flag("--demo", o.demo, "attract mode: the autopilot plays");
    app.add_flag("--version", version, "print the version");
    app.add_option("--settings", o.settings,
                   "stored settings file (default: the user data folder)");
    app.add_option("--data", o.data, "scene data folder")->check(CLI::ExistingDirectory);
    app.add_option("--input", input, "timed input script, as orbivale-sim reads it")
        ->check(CLI::ExistingFile);
    std::string replayFile;
    app.add_option(
        "--replay", replayFile,
        "watch a replay file, with pause, 1x, 2x, 4x, next life and share along its foot");
    CommandLineChoices choices;
    AddChoices(app, choices);
    // Each use takes exactly two words and repeated uses add up in one flat list: `--screenshot 1
    // a.png --screenshot 2.5 b.png` gives 1, a.png, 2.5, b.png.
    app.add_option("--screenshot", shotArgs, "T FILE: save a PNG of the frame at T seconds")
        ->expected(2)
        ->take_all()
        ->allow_extra_args(false);
    if (const auto status = common::ParseCommandLine(app, argc, argv, "orbivale")) {
        return *status;
    }
    // Answered before the data folder is checked, so the version prints even where no scenes are
    // found.
    if (version) {
        std::cout << "orbivale " << ORBIVALE_VERSION << '\n';
        return 0;
    }
    if (o.data.empty()) {
        std::cerr << "orbivale: " << common::NoDataDirMessage() << '\n';
        return 2;
    }
    for (std::size_t i = 0; i + 1 < shotArgs.size(); i += 2) {
        char* end = nullptr;
        const double t = std::strtod(shotArgs[i].c_str(), &end);
        // Refuses text with no number and text after one, as in `2s`. Written as `!(t >= 0)`, the
        // test refuses NaN as well as negatives; infinity falls to the upper bound.
        if (end == shotArgs[i].c_str() || *end != '\0' || !(t >= 0) || t > 1e6) {
            std::cerr << "orbivale: --screenshot " << shotArgs[i]
                      << ": the time must be seconds, 0 or more\n";
            return 2;
        }
        // Any order will do, since the driver sorts the shots by time.
        o.shots.push_back({t, shotArgs[i + 1]});
    }
    StoreChoices(choices, o);
    if (!ReadReplayFile(replayFile, o)) {
        return 2;
    }
    // Without --input the script stays unset, which matters: Play runs in fixed steps whenever one
    // is set.
    if (!input.empty()) {
        o.script = common::ReadScript(input);
        if (!o.script) {
            return 2;
        }
    }
    return player::Play(std::move(o));
}
