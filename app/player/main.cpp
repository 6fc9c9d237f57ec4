// orbivale: the desktop player.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "engine/Engine.hpp"
#include "engine/FileSettingsStore.hpp"
#include "engine/Scene.hpp"
#include "engine/headless/InputScript.hpp"
#include "engine/sdl/DesktopServices.hpp"
#include "engine/sdl/SdlPlayer.hpp"
#include "game/Boot.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/BackKey.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/frontend/Prefrence.hpp"

namespace {

// The debug log, kept beside the settings and never let grow past a small bound.
class LogFile {
  public:
    explicit LogFile(std::string path) : path_(std::move(path)) {}
    void Write(std::string_view line) {
        if (path_.empty()) {
            return;
        }
        if (!out_.is_open() || written_ > kLimit) {
            out_.close();
            if (written_ > kLimit) {
                std::rename(path_.c_str(), (path_ + ".1").c_str());
            }
            out_.open(path_, std::ios::trunc);
            written_ = 0;
        }
        out_ << line << '\n';
        out_.flush();
        written_ += line.size() + 1;
    }

  private:
    static constexpr std::size_t kLimit = 256 * 1024;
    std::string path_;
    std::ofstream out_;
    std::size_t written_{0};
};

struct Shot {
    double time;
    std::string file;
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Orbivale: eat every pellet, dodge the ghosts."};
    bool fullscreen = false;
    bool demo = false;
    bool version = false;
    std::string settings;
    std::string data = game::DefaultDataDir();
    std::string input;
    std::vector<std::string> shotArgs;
    app.add_flag("--fullscreen", fullscreen, "start in full screen (F11 or Alt+Enter toggles)");
    app.add_flag("--demo", demo, "attract mode: the autopilot plays");
    app.add_flag("--version", version, "print the version");
    app.add_option("--settings", settings, "stored settings file (default: the user data folder)");
    app.add_option("--data", data, "scene data folder")->check(CLI::ExistingDirectory);
    app.add_option("--input", input, "timed input script, as orbivale-sim reads it")
        ->check(CLI::ExistingFile);
    app.add_option("--screenshot", shotArgs, "T FILE: save a PNG of the frame at T seconds")
        ->expected(2)
        ->take_all()
        ->allow_extra_args(false);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        what.resize(std::min(what.find('\n'), what.size()));
        std::cerr << "orbivale: " << what << '\n';
        return 2;
    }
    if (version) {
        std::cout << "orbivale " << ORBIVALE_VERSION << '\n';
        return 0;
    }
    std::vector<Shot> shots;
    for (std::size_t i = 0; i + 1 < shotArgs.size(); i += 2) {
        char* end = nullptr;
        const double t = std::strtod(shotArgs[i].c_str(), &end);
        if (end == shotArgs[i].c_str() || *end != '\0' || !(t >= 0) || t > 1e6) {
            std::cerr << "orbivale: --screenshot " << shotArgs[i]
                      << ": the time must be seconds, 0 or more\n";
            return 2;
        }
        shots.push_back({t, shotArgs[i + 1]});
    }
    std::optional<engine::InputScript> script;
    if (!input.empty()) {
        std::ifstream in(input);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        script = engine::InputScript::Parse(text.str(), input, error);
        if (!script) {
            std::cerr << error << '\n';
            return 2;
        }
    }

    const std::string folder = engine::sdl::SdlPlayer::PrefPath("Orbivale", "orbivale");
    if (settings.empty()) {
        // The attract mode plays on a store of its own, so it never touches a player's scores.
        settings = folder.empty() ? std::string("orbivale-settings.toml")
                                  : folder + (demo ? "demo-settings.toml" : "settings.toml");
    }
    LogFile log(folder.empty() ? std::string() : folder + "orbivale.log");
    engine::PendingLog reports;  // the store opens before the engine and its log
    engine::FileSettingsStore store(settings,
                                    [&reports](std::string_view line) { reports.Report(line); });
    store.Load();

    engine::sdl::SdlPlayer player;
    engine::sdl::SdlPlayerOptions options;
    options.fullscreen = fullscreen;
    options.dataFolder = folder;
    options.vsync = shots.empty();  // a run for pictures goes as fast as it can
    options.report = [&log](std::string_view line) {
        log.Write(line);
        std::cerr << "orbivale: " << line << '\n';
    };
    std::string error;
    if (!player.Open(options, error)) {
        std::cerr << "orbivale: " << error << '\n';
        return 1;
    }

    engine::sdl::SdlUrlOpener urls;
    engine::sdl::DesktopShareBridge share;
    // Ads: the client of a device with no network, so play never waits for one.
    engine::Engine eng(engine::Services{&store, &urls, nullptr, &share});
    eng.log().SetSink([&log](std::string_view line) { log.Write(line); });
    // The store outlives the engine: its last reports, at exit, must not reach a dead log.
    const auto attached = reports.Attach(eng.log());
    game::SceneFiles files(data);
    game::Boot(eng, files);
    std::string first = "GameMenu";
    if (demo) {
        game::GameMenu::endlessMode = true;
        game::GameMenu::puzzleMode = false;
        game::Prefrence::Write(game::keys::kLevelToken, 1);
        first = "Level1";
    }
    if (!eng.scenes().LoadNow(first, error)) {
        std::cerr << "orbivale: " << error << '\n';
        return 1;
    }

    game::Autopilot autopilot;
    // A scripted or photographed run steps in fixed frames, so it shows the same every time.
    const bool fixedStep = script.has_value() || !shots.empty();
    constexpr float kStep = 1.0f / 60.0f;
    double last = engine::sdl::SdlPlayer::Now();
    double elapsed = 0.0;
    std::size_t nextShot = 0;
    std::sort(shots.begin(), shots.end(),
              [](const Shot& a, const Shot& b) { return a.time < b.time; });
    int status = 0;
    while (player.PumpEvents(eng)) {
        game::HandleBackKeyAndFocus(eng, player.focusLost());
        if (demo) {
            autopilot.Drive(eng);
        }
        if (script && script->ApplyDue(elapsed, eng)) {
            break;
        }
        const double now = engine::sdl::SdlPlayer::Now();
        const float dt = fixedStep ? kStep : static_cast<float>(std::clamp(now - last, 0.0, 0.1));
        last = now;
        eng.RunFrame(dt);
        elapsed += dt;
        if (auto request = share.TakeRequest()) {
            player.ShowShareSheet(request->title, request->subject, request->text);
        }
        player.Present(eng);
        while (nextShot < shots.size() && shots[nextShot].time <= elapsed + 1e-9) {
            if (!player.Screenshot(shots[nextShot].file)) {
                status = 1;
            }
            ++nextShot;
        }
        if (!shots.empty() && nextShot == shots.size()) {
            break;  // every picture asked for is taken
        }
    }
    store.Save();
    store.Flush();  // nothing a player did is left waiting for the disk when the window closes
    player.Close();
    return status;
}
