// The headless runner from outside: what it refuses on its command line, what reaches its trace
// and how a script and the autopilot drive it together.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

struct SimRun {
    int status{-1};
    std::string out;
    std::string err;
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Sim : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/orbivale-simtest-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Runs orbivale-sim in the test's folder; a run that would hang is stopped after 20 s.
    SimRun Start(const std::string& args) {
        const std::string command = "cd " + dir_.string() + " && timeout 20 " + ORBIVALE_SIM + " " +
                                    args + " >out.txt 2>err.txt";
        SimRun r;
        const int raw = std::system(command.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = ReadAll(dir_ / "out.txt");
        r.err = ReadAll(dir_ / "err.txt");
        return r;
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    std::vector<nlohmann::json> Trace(const std::string& name) {
        std::vector<nlohmann::json> frames;
        std::istringstream in(ReadAll(dir_ / name));
        for (std::string line; std::getline(in, line);) {
            frames.push_back(nlohmann::json::parse(line));
        }
        return frames;
    }
    fs::path dir_;
};

TEST_F(Sim, NumbersThatAreNotNumbersOrOutOfRangeExitTwoWithOneLine) {
    // NaN passes a plain range check; a seed wrapped or rounded to 2^64-1 would run.
    const char* cases[] = {
        "--dt nan",
        "--dt inf",
        "--dt -0.01",
        "--dt 1e-400",
        "--seconds nan",
        "--seconds -nan",
        "--seconds inf",
        "--seconds -1",
        "--seconds 1e300",
        "--seed -1",
        "--seed 18446744073709551616",
        "--seed 1e23",
        "--seed nan",
        "--seed 1.5",
        "--seed ''",
        "--every nan",
        "--every -1",
        "--every 99999999999999999999",
        "--every 1e23",
        "--set best=2147483648",
        "--set best=nan",
    };
    for (const char* args : cases) {
        const SimRun r = Start(std::string("--seconds 0.05 ") + args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.err.rfind("orbivale-sim: --", 0), 0u) << args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    }
    // The edges of each range still run.
    for (const char* args : {"--seed 18446744073709551615", "--seed 0", "--dt 1", "--dt 0.0001"}) {
        EXPECT_EQ(Start(std::string("--seconds 0.001 ") + args).status, 0) << args;
    }
}

TEST_F(Sim, ReportsMadeBeforeTheFirstFrameAppearInFrameZerosLog) {
    // A good value, a bad one, then a line no parser takes: the store says so while it opens,
    // before the engine runs a frame.
    Write("settings.toml", "musicOn = 1\n[[[\n");
    const SimRun r = Start("--settings settings.toml --seconds 0.05 --trace trace.jsonl");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto frames = Trace("trace.jsonl");
    ASSERT_FALSE(frames.empty());
    bool reported = false;
    for (const auto& line : frames.front()["log"]) {
        reported = reported || line.get<std::string>().find("settings.toml:2") != std::string::npos;
    }
    EXPECT_TRUE(reported) << frames.front()["log"].dump();
}

TEST_F(Sim, AScriptedEscapePausesAndResumesTheLevel) {
    Write("input.txt",
          "0.5 button PlayButton\n1.0 button EndlessButton\n7 key escape\n9 key escape\n");
    const SimRun r = Start("--input input.txt --seconds 10 --every 30 --trace trace.jsonl");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto frames = Trace("trace.jsonl");
    bool paused = false;
    bool resumed = false;
    for (const auto& f : frames) {
        const double t = f["time"].get<double>();
        if (t > 8.0 && t < 9.0) {
            paused = paused || (f["pages"]["pause"].get<bool>() && f["timeScale"] == 0.0);
        }
        if (t > 9.2) {
            resumed = !f["pages"]["pause"].get<bool>() && f["timeScale"] == 1.0;
        }
    }
    EXPECT_TRUE(paused);
    EXPECT_TRUE(resumed);
}

// A slowed game says its pace on every frame; at full speed the trace has no such field, so it
// reads as it always has.
TEST_F(Sim, TheTraceSaysThePaceOnlyOfASlowedGame) {
    for (const int speed : {100, 55}) {
        SCOPED_TRACE(speed);
        const SimRun r =
            Start("--scene Level1 --mode endless --seconds 2 --trace t.jsonl --set OptionSpeed=" +
                  std::to_string(speed));
        ASSERT_EQ(r.status, 0) << r.err;
        const auto frames = Trace("t.jsonl");
        ASSERT_FALSE(frames.empty());
        for (const auto& f : frames) {
            if (speed == 100) {
                ASSERT_FALSE(f.contains("speed"));
            } else {
                ASSERT_EQ(f["speed"], speed);
            }
        }
    }
}

TEST_F(Sim, AScriptAndTheAutopilotDriveTogether) {
    const std::string level =
        "--scene Level1 --mode endless --set playerOneLeveltoken=1 --seconds 30 --autopilot";
    const SimRun alone = Start(level);
    ASSERT_EQ(alone.status, 0) << alone.err;
    // A script that touches nothing leaves the autopilot's game as it was.
    Write("quiet.txt", "25 key up\n");
    const SimRun quiet = Start(level + " --input quiet.txt");
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out, alone.out);
    EXPECT_NE(alone.out.find("score"), std::string::npos);
    EXPECT_EQ(alone.out.find("score 0,"), std::string::npos) << alone.out;
    // A script's own swipe and a pause land among the autopilot's swipes; the autopilot plays on
    // after them.
    Write("mixed.txt", "6 swipe up 80\n12 button PauseButton\n13 button ResumeButton\n");
    const SimRun mixed = Start(level + " --input mixed.txt --every 60 --trace trace.jsonl");
    ASSERT_EQ(mixed.status, 0) << mixed.err;
    const auto frames = Trace("trace.jsonl");
    ASSERT_FALSE(frames.empty());
    int scoreAt14 = -1;
    int scoreAtEnd = -1;
    for (const auto& f : frames) {
        if (f["board"].is_null()) {
            continue;
        }
        const int score = f["board"]["score"][0].get<int>();
        if (f["time"].get<double>() <= 14.0) {
            scoreAt14 = score;
        }
        scoreAtEnd = score;
    }
    EXPECT_GT(scoreAtEnd, scoreAt14) << "the autopilot stopped eating after the script's events";
}

// Whose turn it is reaches the trace and the summary in a two-player game alone; a one-player
// trace has no field of it.
TEST_F(Sim, TheTurnIsTracedInTwoPlayerGamesOnly) {
    const std::string level = "--scene Level1 --mode endless --seconds 0.1 --every 6";
    for (const bool two : {false, true}) {
        SCOPED_TRACE(two);
        const SimRun r = Start(level + (two ? " --players 2" : "") + " --trace trace.jsonl");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.find("player one up") != std::string::npos, two) << r.out;
        for (const auto& f : Trace("trace.jsonl")) {
            ASSERT_TRUE(f["board"].is_object());
            EXPECT_EQ(f["board"].contains("turn"), two);
            if (two) {
                EXPECT_EQ(f["board"]["turn"]["up"], 1);
                EXPECT_EQ(f["board"]["turn"]["waitingLives"], 3);
            }
        }
    }
    EXPECT_NE(Start("--players 3").err.find("--players"), std::string::npos);
}

// The autopilot plays for whoever is up: after a lost life it plays player two's maze.
TEST_F(Sim, TheAutopilotPlaysBothTurns) {
    const SimRun r = Start("--scene Level1 --mode endless --players 2 --autopilot --seconds 60");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto two = r.out.find("2UP score ");
    ASSERT_NE(two, std::string::npos) << r.out;
    EXPECT_GT(std::stoi(r.out.substr(two + 10)), 0) << r.out;
    EXPECT_EQ(r.out.find("score 0,"), std::string::npos) << r.out;
}

}  // namespace

// The runner's outside files: a trace path that is a device or pipe is refused before the run
// (writing beside it and renaming over it would replace it), and an input script is read only
// up to its bound, never from a device that never ends.
TEST_F(Sim, ATraceOrScriptThatIsNoFileOrTooLargeIsRefusedInOneLine) {
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0644), 0);
    const bool root = ::mknod((dir_ / "zero").c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0;
    Write("big.txt", std::string(5u << 20, '#') + "\n");
    struct Case {
        std::string args;
        const char* said;
    };
    std::vector<Case> cases = {
        {"--trace pipe", "--trace pipe: pipe is a pipe, not a file"},
        {"--input big.txt", "big.txt:1: cannot be read: 5242881 bytes, more than the"},
    };
    if (root) {
        cases.push_back({"--trace zero", "--trace zero: zero is a device, not a file"});
        cases.push_back({"--input zero", "zero:1: cannot be read: a device, not a file"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const SimRun r = Start("--scene Level1 --seconds 0.1 --settings s.toml " + c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_TRUE(fs::is_fifo(dir_ / "pipe")) << "the pipe is left as it was";
    EXPECT_FALSE(fs::exists(dir_ / "pipe.part"));
    if (root) {
        EXPECT_TRUE(fs::is_character_file(dir_ / "zero"));
    }
}
