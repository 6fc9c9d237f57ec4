// orbivale: the desktop player.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

#include "app/common/CommandLine.hpp"
#include "app/common/DataDir.hpp"
#include "app/player/Play.hpp"

int main(int argc, char** argv) {
    CLI::App app{"Orbivale: eat every pellet, dodge the ghosts."};
    player::Options o;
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
    app.add_option("--screenshot", shotArgs, "T FILE: save a PNG of the frame at T seconds")
        ->expected(2)
        ->take_all()
        ->allow_extra_args(false);
    if (const auto status = common::ParseCommandLine(app, argc, argv, "orbivale")) {
        return *status;
    }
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
        if (end == shotArgs[i].c_str() || *end != '\0' || !(t >= 0) || t > 1e6) {
            std::cerr << "orbivale: --screenshot " << shotArgs[i]
                      << ": the time must be seconds, 0 or more\n";
            return 2;
        }
        o.shots.push_back({t, shotArgs[i + 1]});
    }
    if (!input.empty()) {
        o.script = common::ReadScript(input);
        if (!o.script) {
            return 2;
        }
    }
    return player::Play(std::move(o));
}
