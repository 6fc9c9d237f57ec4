// orbivale-sim: runs any scene with no window, for tests, benchmarks, replays and demos.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "app/sim/Trace.hpp"
#include "engine/Engine.hpp"
#include "engine/FileSettingsStore.hpp"
#include "engine/Scene.hpp"
#include "engine/headless/InputScript.hpp"
#include "engine/headless/Recorders.hpp"
#include "game/Boot.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/BackKey.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/play/GameBoard.hpp"

namespace {

struct Options {
    std::string data = game::DefaultDataDir();
    std::string scene = "GameMenu";
    std::string settings;
    std::vector<std::string> sets;
    std::string seed = "1";
    double dt = 1.0 / 60.0;
    double seconds = 10.0;
    std::string input;
    std::string trace;
    int every = 1;
    std::vector<std::string> watch;
    std::string mode;
    std::string ads = "offline";
    bool autopilot = false;
};

int Usage(const std::string& what) {
    std::cerr << "orbivale-sim: " << what << '\n';
    return 2;
}

// A finite number of seconds within [lo, hi]: NaN and infinities pass a plain range check.
CLI::Validator Seconds(double lo, double hi) {
    return CLI::Validator(
        [lo, hi](const std::string& s) -> std::string {
            char* end = nullptr;
            errno = 0;
            const double v = std::strtod(s.c_str(), &end);
            if (s.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v) || v < lo ||
                v > hi) {
                std::ostringstream what;
                what << s << " is not a number of seconds from " << lo << " to " << hi;
                return what.str();
            }
            return {};
        },
        "SECONDS");
}

// The seed is a whole number from 0 to 2^64-1, in decimal; a sign, a fraction, an exponent or
// a value past the range is refused rather than wrapped or rounded.
bool ParseSeed(const std::string& s, std::uint64_t& out) {
    if (s.empty() || s.size() > 20 ||
        !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (errno == ERANGE || *end != '\0') {
        return false;
    }
    out = static_cast<std::uint64_t>(v);
    return true;
}

bool ParseSet(const std::string& s, std::string& key, std::int32_t& value) {
    const auto eq = s.find('=');
    if (eq == std::string::npos || eq == 0) {
        return false;
    }
    key = s.substr(0, eq);
    const std::string v = s.substr(eq + 1);
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(v.c_str(), &end, 10);
    if (v.empty() || *end != '\0' || errno != 0 || n < INT32_MIN || n > INT32_MAX) {
        return false;
    }
    value = static_cast<std::int32_t>(n);
    return true;
}

// A settings file of its own for a run that names none, removed at the end.
struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/orbivale-sim-XXXXXX";
        if (const char* d = ::mkdtemp(tmpl)) {
            path = d;
        }
    }
    ~TempDir() {
        if (!path.empty()) {
            std::remove((path + "/settings.toml").c_str());
            ::rmdir(path.c_str());
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App app{"Runs an Orbivale scene with no window and traces what happens."};
    app.add_option("--data", o.data, "scene data folder")->check(CLI::ExistingDirectory);
    app.add_option("--scene", o.scene, "first scene (default GameMenu)");
    app.add_option("--settings", o.settings, "stored settings file (default: a fresh one)");
    app.add_option("--set", o.sets, "store KEY=VALUE before start (repeatable)");
    app.add_option("--seed", o.seed, "seed of the run's random numbers");
    app.add_option("--dt", o.dt, "frame time in seconds (default 1/60)")->check(Seconds(1e-4, 1.0));
    app.add_option("--seconds", o.seconds, "how long to run")->check(Seconds(0.0, 1e6));
    app.add_option("--input", o.input, "timed input script")->check(CLI::ExistingFile);
    app.add_option("--trace", o.trace, "JSON Lines trace file, - for standard output");
    app.add_option("--every", o.every, "trace every Nth frame")->check(CLI::Range(1, 1000000));
    app.add_option("--watch", o.watch, "add a scene object to the trace (repeatable)");
    app.add_option("--mode", o.mode, "mode flags before start: endless, puzzle or none")
        ->check(CLI::IsMember({"endless", "puzzle", "none"}));
    app.add_option("--ads", o.ads, "ad client: offline (nothing loads) or loaded")
        ->check(CLI::IsMember({"offline", "loaded"}));
    app.add_flag("--autopilot", o.autopilot, "let the autopilot play through swipes");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        if (const auto nl = what.find('\n'); nl != std::string::npos) {
            what.resize(nl);
        }
        return Usage(what);
    }
    std::uint64_t seed = 1;
    if (!ParseSeed(o.seed, seed)) {
        return Usage("--seed " + o.seed +
                     ": expected a whole number from 0 to 18446744073709551615");
    }
    std::vector<std::pair<std::string, std::int32_t>> presets;
    for (const std::string& s : o.sets) {
        std::string key;
        std::int32_t value = 0;
        if (!ParseSet(s, key, value)) {
            return Usage("--set " + s + ": expected KEY=VALUE with a 32-bit whole number");
        }
        presets.emplace_back(key, value);
    }
    std::optional<engine::InputScript> script;
    if (!o.input.empty()) {
        std::ifstream in(o.input);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        script = engine::InputScript::Parse(text.str(), o.input, error);
        if (!script) {
            std::cerr << error << '\n';
            return 2;
        }
    }

    TempDir temp;
    const std::string settingsPath = o.settings.empty() ? temp.path + "/settings.toml" : o.settings;
    engine::PendingLog reports;  // the store opens before the engine and its log
    engine::FileSettingsStore store(settingsPath,
                                    [&reports](std::string_view line) { reports.Report(line); });
    store.Load();
    for (const auto& [k, v] : presets) {
        store.SetInt(k, v);
    }
    if (!presets.empty()) {
        store.Save();
    }
    engine::RecordingAdClient ads(o.ads == "loaded");
    engine::RecordingUrlOpener urls;
    engine::RecordingAndroidBridge android;
    engine::Engine eng(engine::Services{&store, &urls, &ads, &android}, seed);
    // The store outlives the engine: its last reports, at exit, must not reach a dead log.
    const auto attached = reports.Attach(eng.log());
    game::SceneFiles files(o.data);
    game::Boot(eng, files);
    if (o.mode == "endless") {
        game::GameMenu::endlessMode = true;
        game::GameMenu::puzzleMode = false;
    } else if (o.mode == "puzzle") {
        game::GameMenu::endlessMode = false;
        game::GameMenu::puzzleMode = true;
    }
    std::string error;
    if (!eng.scenes().LoadNow(o.scene, error)) {
        std::cerr << error << '\n';
        return 1;
    }

    sim::Tracer tracer;
    tracer.ads = &ads;
    tracer.urls = &urls;
    tracer.android = &android;
    tracer.watched = o.watch;
    std::ofstream traceFile;
    const std::string tracePart = o.trace.empty() || o.trace == "-" ? "" : o.trace + ".part";
    if (!tracePart.empty()) {
        traceFile.open(tracePart, std::ios::trunc);
        if (!traceFile) {
            return Usage("--trace " + o.trace + ": cannot be written");
        }
    }
    std::ostream* out = o.trace == "-" ? &std::cout : (tracePart.empty() ? nullptr : &traceFile);

    const auto frames = static_cast<std::uint64_t>(std::llround(o.seconds / o.dt));
    const float dt = static_cast<float>(o.dt);
    std::uint64_t ran = 0;
    game::Autopilot autopilot;
    // Lines logged between two frames (the store's reports and the first scene's load before
    // frame 0, the script's and the autopilot's before any frame) would be cleared when the
    // frame starts: the trace gives them to the frame that follows.
    std::size_t traced = 0;
    for (std::uint64_t frame = 0; frame < frames; ++frame) {
        const double time = static_cast<double>(frame) * o.dt;
        if (o.autopilot) {
            autopilot.Drive(eng);
        }
        if (script && script->ApplyDue(time, eng)) {
            break;
        }
        // A scripted Escape pauses and resumes as the desktop player's does.
        game::HandleBackKeyAndFocus(eng, false);
        const std::vector<std::string>& lines = eng.log().frameLines();
        tracer.carried.assign(lines.begin() + static_cast<std::ptrdiff_t>(traced), lines.end());
        eng.RunFrame(dt);
        ++ran;
        if (out != nullptr && frame % static_cast<std::uint64_t>(o.every) == 0) {
            *out << tracer.Frame(eng, frame, time).dump() << '\n';
        }
        traced = eng.log().frameLines().size();
        if (eng.scenes().quitRequested()) {
            break;
        }
    }
    if (!tracePart.empty()) {
        traceFile.close();
        if (!traceFile || std::rename(tracePart.c_str(), o.trace.c_str()) != 0) {
            std::remove(tracePart.c_str());
            std::cerr << "orbivale-sim: could not write the trace " << o.trace << '\n';
            return 1;
        }
    }
    if (o.trace != "-") {
        const engine::Scene* scene = eng.activeScene();
        std::cout << "ran " << ran << " frames (" << static_cast<double>(ran) * o.dt
                  << " s): scene " << (scene != nullptr ? scene->name() : "none") << ", score "
                  << game::GameBoard::playerOneScore << ", lives " << game::GameBoard::nomletLives
                  << ", level " << game::GameBoard::playerOneLevel << '\n';
    }
    return 0;
}
