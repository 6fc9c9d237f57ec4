#include "app/sim/Run.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/common/CommandLine.hpp"
#include "app/common/FrameDriver.hpp"
#include "app/common/Replays.hpp"
#include "app/common/Session.hpp"
#include "app/sim/Trace.hpp"
#include "engine/FileSystem.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/headless/Recorders.hpp"
#include "engine/store/FileSettingsStore.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/frontend/Controls.hpp"
#include "game/play/GameBoard.hpp"

namespace sim {
namespace {

int Usage(const std::string& what) {
    std::cerr << "orbivale-sim: " << what << '\n';
    return 2;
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
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        if (!path.empty()) {
            std::remove((path + "/settings.toml").c_str());
            ::rmdir(path.c_str());
        }
    }
};

// The trace's destination: standard output, nowhere, or a file written beside its name and
// put in place only once complete.
class TraceOut {
  public:
    explicit TraceOut(const std::string& trace)
        : name_(trace), part_(trace.empty() || trace == "-" ? "" : trace + ".part") {}

    // False, with the reason in `error`, when the file cannot be written. Only a regular file
    // is: the trace is written beside it and renamed over it, which would replace a device.
    [[nodiscard]] bool Open(std::string& error) {
        for (const std::string& file : {name_, part_}) {
            if (const std::string odd = engine::OddFile(file); !part_.empty() && !odd.empty()) {
                error =
                    file + " is " + odd + ", not a file (- writes the trace to standard output)";
                return false;
            }
        }
        if (!part_.empty()) {
            file_.open(part_, std::ios::trunc);
            return static_cast<bool>(file_);
        }
        return true;
    }
    [[nodiscard]] std::ostream* out() {
        return name_ == "-" ? &std::cout : (part_.empty() ? nullptr : &file_);
    }
    // False, said on standard error, when the trace could not be written whole.
    [[nodiscard]] bool Finish() {
        if (part_.empty()) {
            return true;
        }
        file_.close();
        if (!file_ || std::rename(part_.c_str(), name_.c_str()) != 0) {
            std::remove(part_.c_str());
            std::cerr << "orbivale-sim: could not write the trace " << name_ << '\n';
            return false;
        }
        return true;
    }

  private:
    std::string name_;
    std::string part_;
    std::ofstream file_;
};

// The runner's part of a frame: its fixed step, and the lines logged between two frames
// (the store's reports and the first scene's load before frame 0, the script's and the
// autopilot's before any frame), which the frame would clear as it starts: the trace gives
// them to the frame that follows.
class SimDriver final : public common::FrameDriver {
  public:
    SimDriver(float dt, Tracer& tracer) : dt_(dt), tracer_(tracer) {}
    std::size_t traced{0};  // of the log's frame lines, those already in the trace

  protected:
    void BeforeRun(engine::Engine& eng) override {
        const std::vector<std::string>& lines = eng.log().frameLines();
        tracer_.carried.assign(lines.begin() + static_cast<std::ptrdiff_t>(traced), lines.end());
    }
    float NextStep() override { return dt_; }

  private:
    float dt_;
    Tracer& tracer_;
};

common::Mode ModeOf(const std::string& mode) {
    if (mode == "endless") {
        return common::Mode::Endless;
    }
    return mode == "puzzle" ? common::Mode::Puzzle : common::Mode::Unchanged;
}

// Runs the frames asked for, or until the script or the game quits; how many ran.
std::uint64_t RunFrames(Options& o, engine::Engine& eng, Tracer& tracer, std::ostream* out) {
    const auto frames = static_cast<std::uint64_t>(std::llround(o.seconds / o.dt));
    std::uint64_t ran = 0;
    game::Autopilot autopilot;
    SimDriver driver(static_cast<float>(o.dt), tracer);
    driver.autopilot = o.autopilot ? &autopilot : nullptr;
    driver.script = common::ScriptStep(o.script);
    for (std::uint64_t frame = 0; frame < frames; ++frame) {
        const double time = static_cast<double>(frame) * o.dt;
        if (driver.Step(eng, time) != common::FrameDriver::Outcome::Ran) {
            break;
        }
        ++ran;
        if (out != nullptr && frame % static_cast<std::uint64_t>(o.every) == 0) {
            *out << tracer.Frame(eng, frame, time).dump() << '\n';
        }
        driver.traced = eng.log().frameLines().size();
        if (eng.scenes().quitRequested()) {
            break;
        }
    }
    return ran;
}

void PrintSummary(const Options& o, engine::Engine& eng, std::uint64_t ran) {
    const engine::Scene* scene = eng.activeScene();
    std::cout << "ran " << ran << " frames (" << static_cast<double>(ran) * o.dt << " s): scene "
              << (scene != nullptr ? scene->name() : "none") << ", score "
              << game::State(eng).playerOneScore << ", lives " << game::State(eng).nomletLives
              << ", level " << game::State(eng).playerOneLevel;
    if (const game::GameState& s = game::State(eng); s.twoPlayerTurns()) {
        std::cout << ", 2UP score " << s.playerTwoScore << ", level " << s.playerTwoLevel
                  << ", player " << (s.isPlayerOneUp ? "one" : "two") << " up";
    }
    std::cout << '\n';
}

// Writes the last game's replay where --record asks; a fault is said and fails the run.
int RecordLast(const Options& o, engine::Engine& eng) {
    if (o.record.empty()) {
        return 0;
    }
    const auto& last = game::State(eng).tape.last();
    if (!last) {
        std::cerr << "orbivale-sim: --record " << o.record << ": no game ended in the run\n";
        return 1;
    }
    std::string error;
    if (!common::WriteReplay(o.record, *last, error)) {
        std::cerr << "orbivale-sim: --record " << error << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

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

std::optional<int> ParseValues(Options& o) {
    if (!ParseSeed(o.seed, o.seedValue)) {
        return Usage("--seed " + o.seed +
                     ": expected a whole number from 0 to 18446744073709551615");
    }
    for (const std::string& s : o.sets) {
        std::string key;
        std::int32_t value = 0;
        if (!ParseSet(s, key, value)) {
            return Usage("--set " + s + ": expected KEY=VALUE with a 32-bit whole number");
        }
        o.presets.emplace_back(key, value);
    }
    return std::nullopt;
}

int Run(Options& o) {
    TempDir temp;
    const std::string path = o.settings.empty() ? temp.path + "/settings.toml" : o.settings;
    engine::RecordingAdClient ads(o.ads == "loaded");
    engine::RecordingUrlOpener urls;
    engine::RecordingAndroidBridge android;
    common::SessionOptions options;
    options.data = o.data;
    options.scene = o.scene;
    options.mode = ModeOf(o.mode);
    options.players = o.players;
    options.seed = o.seedValue;
    options.services = engine::Services{nullptr, &urls, &ads, &android};
    common::Session session(std::move(options), [&](const common::Session::Report& report) {
        auto store = std::make_unique<engine::FileSettingsStore>(path, report);
        store->Load();
        static_cast<void>(game::controls::Read(*store, report));
        for (const auto& [k, v] : o.presets) {
            store->SetInt(k, v);
        }
        if (!o.presets.empty()) {
            store->Save();
        }
        return store;
    });
    std::string error;
    if (!session.Start(error)) {
        std::cerr << error << '\n';
        return 1;
    }
    Tracer tracer;
    tracer.ads = &ads;
    tracer.urls = &urls;
    tracer.android = &android;
    tracer.watched = o.watch;
    TraceOut trace(o.trace);
    std::string traceError = "cannot be written";
    if (!trace.Open(traceError)) {
        return Usage("--trace " + o.trace + ": " + traceError);
    }
    const std::uint64_t ran = RunFrames(o, session.engine(), tracer, trace.out());
    if (!trace.Finish()) {
        return 1;
    }
    if (o.trace != "-") {
        PrintSummary(o, session.engine(), ran);
    }
    return RecordLast(o, session.engine());
}

int PlayReplay(Options& o) {
    std::string error;
    auto r = common::ReadReplay(o.replay, error);
    if (!r) {
        std::cerr << "orbivale-sim: " << error << '\n';
        return 2;
    }
    common::Playback playback(*r);
    common::Session session(common::ReplaySession(*r, o.data), [](const common::Session::Report&) {
        return std::make_unique<engine::SettingsStore>();
    });
    if (!session.Start(error)) {
        std::cerr << "orbivale-sim: " << o.replay << ": its first scene does not load: " << error
                  << '\n';
        return 2;
    }
    Tracer tracer;
    SimDriver driver(static_cast<float>(o.dt), tracer);
    driver.script = playback.Step();
    std::uint64_t frame = 0;
    while (driver.Step(session.engine(), static_cast<double>(frame) * o.dt) ==
           common::FrameDriver::Outcome::Ran) {
        ++frame;
    }
    std::cout << playback.Verdict(session.engine()) << '\n';
    return playback.matched(session.engine()) ? 0 : 1;
}

}  // namespace sim
