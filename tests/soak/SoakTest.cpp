// Long headless play: the autopilot, and a random player who also mashes every button, play the
// endless and the puzzle game while the rules of play are checked every frame. The default run
// is half an hour of game time over all cases; ORBIVALE_SOAK_HOURS=10 plays ten hours.
// Also: two runs of orbivale-sim with the same seed and input write byte-identical traces.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/data/MazeLayout.hpp"
#include "game/frontend/Options.hpp"
#include "game/ghosts/Ghost.hpp"
#include "game/hero/Nomlet.hpp"
#include "game/maze/Node.hpp"
#include "game/play/GameBoard.hpp"
#include "tests/soak/Heap.hpp"
#include "tests/soak/PlayRun.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define ORBIVALE_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORBIVALE_SOAK_ASAN 1
#endif
#endif
#ifndef ORBIVALE_SOAK_ASAN
#define ORBIVALE_SOAK_ASAN 0
#endif

namespace {

constexpr int kCases = 4;  // two players times two modes share the game time

// Game seconds for one case: half an hour over all cases, or ORBIVALE_SOAK_HOURS of it.
double CaseSeconds() {
    double hours = 0.5;
    if (const char* h = std::getenv("ORBIVALE_SOAK_HOURS")) {
        hours = std::strtod(h, nullptr);
    }
    return hours * 3600.0 / kCases;
}

long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The mazes of the levels, read once from their files, to tell corridor from wall.
class Mazes {
  public:
    const game::MazeLayout* For(const engine::Scene& scene, engine::Engine& e) {
        auto it = mazes_.find(scene.name());
        if (it == mazes_.end()) {
            game::LoadResult r =
                game::LoadSceneFile(std::string(ORBIVALE_SCENES_DIR) + "/" + scene.name() + ".toml",
                                    scene.buildIndex(), e, ORBIVALE_SCENES_DIR);
            it = mazes_.emplace(scene.name(), std::move(r.info.maze)).first;
        }
        return it->second ? &*it->second : nullptr;
    }

  private:
    std::map<std::string, std::optional<game::MazeLayout>> mazes_;
};

// A mover keeps to the corridors: the cell nearest it is open, or it is on the straight run
// between the junction it left and the one it heads for.
bool OnCorridor(const game::MazeLayout& maze, engine::Vec2 p, const game::Node* from,
                const game::Node* to) {
    const game::Cell nearest{static_cast<int>(std::lround(p.x)),
                             static_cast<int>(std::lround(p.y))};
    if (maze.Walkable(nearest)) {
        return true;
    }
    if (from == nullptr || to == nullptr) {
        return false;
    }
    const engine::Vec2 a = from->gameObject().position().xy();
    const engine::Vec2 b = to->gameObject().position().xy();
    constexpr float kSlack = 1e-3f;
    const auto within = [](float v, float lo, float hi) {
        return v >= std::min(lo, hi) - kSlack && v <= std::max(lo, hi) + kSlack;
    };
    return (std::abs(a.x - b.x) < kSlack && std::abs(p.x - a.x) < kSlack &&
            within(p.y, a.y, b.y)) ||
           (std::abs(a.y - b.y) < kSlack && std::abs(p.y - a.y) < kSlack && within(p.x, a.x, b.x));
}

// The rule above is only worth checking if it can fail: walls and the space off the grid fail it.
TEST(Soak, CorridorRuleTellsCorridorFromWall) {
    soak::PlayRun run;
    game::LoadResult level = game::LoadSceneFile(std::string(ORBIVALE_SCENES_DIR) + "/Level1.toml",
                                                 10, *run.eng, ORBIVALE_SCENES_DIR);
    ASSERT_TRUE(level.info.maze.has_value());
    const game::MazeLayout& maze = *level.info.maze;
    EXPECT_TRUE(OnCorridor(maze, {1.0f, 1.0f}, nullptr, nullptr));
    EXPECT_TRUE(OnCorridor(maze, {1.4f, 1.0f}, nullptr, nullptr));
    EXPECT_FALSE(OnCorridor(maze, {0.0f, 0.0f}, nullptr, nullptr));
    EXPECT_FALSE(OnCorridor(maze, {2.0f, 2.0f}, nullptr, nullptr));
    EXPECT_FALSE(OnCorridor(maze, {-3.0f, 40.0f}, nullptr, nullptr));
}

enum class Player { Autopilot, Masher };

struct Stats {
    std::uint64_t levelFrames{0};
    int scoreHigh{0};
    int loads{0};
};

// Plays one case for `seconds` of game time, checking the rules each frame; stops at the
// first broken rule, with a message naming the frame.
Stats Soak(Player player, soak::Mode mode, double seconds, std::uint64_t seed) {
    Stats stats;
    soak::PlayRun run(seed);
    std::string error;
    if (!run.Start(mode, error)) {
        ADD_FAILURE() << error;
        return stats;
    }
    engine::Engine& e = *run.eng;
    game::Autopilot autopilot;
    soak::Swiper swiper(seed);
    Mazes mazes;
    const auto frames = static_cast<std::uint64_t>(seconds * 60.0);
    std::int32_t score = game::State(e).playerOneScore;
    long halfKb = 0;
    for (std::uint64_t frame = 0; frame < frames; ++frame) {
        if (player == Player::Autopilot) {
            autopilot.Drive(e);
        } else {
            swiper.Drive(e, 9);
            // About one press every second and a half, on any button on screen.
            if (swiper.Next() % 90 == 0) {
                std::vector<engine::SceneObject*> buttons;
                for (engine::SceneObject* o : e.activeScene()->ActiveObjects()) {
                    if (o->GetComponent<engine::Button>() != nullptr) {
                        buttons.push_back(o);
                    }
                }
                if (!buttons.empty()) {
                    e.QueuePress(*buttons[swiper.Next() % buttons.size()]);
                }
            }
        }
        e.RunFrame(soak::kFrame);
        if (e.scenes().quitRequested() && !run.Start(mode, error)) {
            ADD_FAILURE() << error;  // a player who quits starts again
            return stats;
        }
        engine::Scene& scene = *e.activeScene();
        const std::string where = scene.name() + " frame " + std::to_string(frame);

        const std::int32_t lives = game::State(e).nomletLives;
        // Five at most: a game may begin with five, chosen on the options page.
        if (lives < 0 || lives > game::options::kLives.back()) {
            ADD_FAILURE() << where << ": lives " << lives;
            return stats;
        }
        const std::int32_t now = game::State(e).playerOneScore;
        if (now < score && !e.sceneChanged()) {
            ADD_FAILURE() << where << ": score fell from " << score << " to " << now
                          << " with no scene change";
            return stats;
        }
        score = now;
        stats.scoreHigh = std::max(stats.scoreHigh, now);
        stats.loads += e.sceneChanged() ? 1 : 0;
        const std::size_t sequences = scene.sequences().Count();
        if (sequences >= 500) {
            ADD_FAILURE() << where << ": " << sequences << " timed sequences alive";
            return stats;
        }

        engine::SceneObject* heroObject = e.sceneChanged() ? nullptr : scene.Find("Nomlet");
        const game::MazeLayout* maze = heroObject != nullptr ? mazes.For(scene, e) : nullptr;
        if (maze != nullptr) {
            ++stats.levelFrames;
            const auto* hero = heroObject->GetComponent<game::Nomlet>();
            if (!OnCorridor(*maze, heroObject->position().xy(), hero->previousNode,
                            hero->targetNode)) {
                ADD_FAILURE() << where << ": hero off the corridors at ("
                              << heroObject->position().x << ", " << heroObject->position().y
                              << ")";
                return stats;
            }
            bool ok = true;
            scene.ForEachWithTag("Ghost", [&](engine::SceneObject& o) {
                const auto* g = o.GetComponent<game::Ghost>();
                if (ok && g != nullptr &&
                    !OnCorridor(*maze, o.position().xy(), g->previousNode, g->targetNode)) {
                    ADD_FAILURE() << where << ": " << o.name() << " off the corridors at ("
                                  << o.position().x << ", " << o.position().y << ")";
                    ok = false;
                }
            });
            if (!ok) {
                return stats;
            }
        }
        if (frame == frames / 2) {
            halfKb = ResidentKb();
        }
    }
    ::testing::Test::RecordProperty("levelFrames", std::to_string(stats.levelFrames));
    ::testing::Test::RecordProperty("sceneLoads", stats.loads);
    ::testing::Test::RecordProperty("bestScore", stats.scoreHigh);
#if ORBIVALE_SOAK_ASAN
    static_cast<void>(halfKb);
#else
    // Whatever play needs it has by the middle of the run; the sanitizer's quarantine would
    // make the number meaningless, so this is checked in plain builds only.
    const long endKb = ResidentKb();
    EXPECT_LE(endKb - halfKb, 1024) << "resident memory grew from " << halfKb << " KB to " << endKb
                                    << " KB over the second half";
#endif
    return stats;
}

TEST(Soak, AutopilotPlaysEndless) {
    const Stats s = Soak(Player::Autopilot, soak::Mode::Endless, CaseSeconds(), 11);
    EXPECT_GT(s.levelFrames, 0u);
    EXPECT_GT(s.scoreHigh, 0);
}

TEST(Soak, AutopilotPlaysPuzzle) {
    const Stats s = Soak(Player::Autopilot, soak::Mode::Puzzle, CaseSeconds(), 12);
    EXPECT_GT(s.levelFrames, 0u);
    EXPECT_GT(s.scoreHigh, 0);
}

TEST(Soak, RandomPlayerMashingButtonsPlaysEndless) {
    const Stats s = Soak(Player::Masher, soak::Mode::Endless, CaseSeconds(), 13);
    EXPECT_GT(s.levelFrames, 0u);
    EXPECT_GT(s.loads, 0);
}

TEST(Soak, RandomPlayerMashingButtonsPlaysPuzzle) {
    const Stats s = Soak(Player::Masher, soak::Mode::Puzzle, CaseSeconds(), 14);
    EXPECT_GT(s.levelFrames, 0u);
    EXPECT_GT(s.loads, 0);
}

// ---------------------------------------------------------------- memory over hours

// Nothing the game keeps may grow with play time. Memory in use swings with the scene (a menu
// holds less than a level) and with the moment (a level's opening runs its sequences), so it
// is read as each scene loads, and each quarter of a run is summed up, scene by scene, by the
// least it read: what the program holds whatever the play before. In no scene may the last
// quarter's least exceed the second's (the first holds one-off set-up) by half of what a leak
// of 1 KiB an hour of game time would add between them. Game time runs as fast as the machine
// can play it: the hours of play take seconds.
struct HeapTrend {
    static constexpr std::size_t kUnseen = ~std::size_t{0};
    // Scene name, least bytes in use. Each scene has its place in both from its first load on,
    // so the tables themselves take no more memory once the heap is read.
    std::map<std::string, std::size_t> second;
    std::map<std::string, std::size_t> last;
    double hours{0.0};
    // The most any scene seen in both quarters grew, and which one.
    [[nodiscard]] std::pair<std::string, double> Growth() const {
        std::pair<std::string, double> most{"", -1e18};
        for (const auto& [scene, bytes] : last) {
            if (const auto it = second.find(scene);
                bytes != kUnseen && it != second.end() && it->second != kUnseen) {
                const double grew = static_cast<double>(bytes) - static_cast<double>(it->second);
                if (grew > most.second) {
                    most = {scene, grew};
                }
            }
        }
        return most;
    }
    // Half of what 1 KiB an hour adds from the second quarter to the last, half a run apart.
    [[nodiscard]] double AllowedBytes() const { return 1024.0 * hours / 2.0 / 2.0; }
};

constexpr double kMemoryHours = 8.0;

// The autopilot plays endless for `hours` of game time, winning, dying, losing and starting
// again from the menu; `leak` runs once a game second, for the test that shows the check fails.
HeapTrend PlayForHours(double hours, const std::function<void()>& leak = {}) {
    HeapTrend trend;
    trend.hours = hours;
    soak::PlayRun run(21);
    std::string error;
    if (!run.Start(soak::Mode::Endless, error)) {
        ADD_FAILURE() << error;
        return trend;
    }
    engine::Engine& e = *run.eng;
    game::Autopilot autopilot;
    const auto frames = static_cast<std::uint64_t>(hours * 3600.0 * 60.0);
    for (std::uint64_t frame = 0; frame < frames; ++frame) {
        autopilot.Drive(e);
        e.RunFrame(soak::kFrame);
        if (e.scenes().quitRequested() && !run.Start(soak::Mode::Endless, error)) {
            ADD_FAILURE() << error;
            return trend;
        }
        if (leak && frame % 60 == 0) {
            leak();
        }
        const std::uint64_t quarter = frame * 4 / frames;
        if (!e.sceneChanged()) {
            continue;
        }
        const std::string& scene = e.activeScene()->name();
        trend.second.try_emplace(scene, HeapTrend::kUnseen);
        trend.last.try_emplace(scene, HeapTrend::kUnseen);
        if (quarter == 1 || quarter == 3) {
            std::size_t& least = (quarter == 1 ? trend.second : trend.last)[scene];
            least = std::min(least, soak::HeapInUse());
        }
    }
    return trend;
}

// Under the sanitizers the hours of play take minutes; plain builds run them in seconds.
constexpr const char* kSlowUnderSanitizer = "hours of play under the sanitizer: plain builds only";

TEST(SoakMemory, StaysFlatOverHoursOfPlay) {
    if (ORBIVALE_SOAK_ASAN) {
        GTEST_SKIP() << kSlowUnderSanitizer;
    }
    const HeapTrend t = PlayForHours(std::max(kMemoryHours, CaseSeconds() / 3600.0));
    const auto [scene, grew] = t.Growth();
    // A game that loads no scene for a quarter of the run (two hours) is stuck.
    ASSERT_FALSE(scene.empty()) << "no scene loaded in both the second and the last quarter";
    ::testing::Test::RecordProperty("heapGrowthBytes", std::to_string(grew));
    EXPECT_LE(grew, t.AllowedBytes()) << "memory in use on " << scene << " grew by " << grew
                                      << " bytes over " << t.hours / 2.0 << " hours of play";
}

// The check above is only worth running if it sees the smallest growth it is meant to.
TEST(SoakMemory, TheCheckSeesAKibibyteAnHour) {
    if (ORBIVALE_SOAK_ASAN) {
        GTEST_SKIP() << kSlowUnderSanitizer;
    }
    std::vector<std::unique_ptr<char[]>> kept;
    std::uint64_t seconds = 0;
    std::size_t owed = 0;
    const HeapTrend t = PlayForHours(kMemoryHours, [&] {
        // 1024 bytes an hour, in blocks of 64 as a slow leak would keep them.
        const std::size_t due = static_cast<std::size_t>(++seconds * 1024 / 3600);
        for (; owed + 64 <= due; owed += 64) {
            kept.push_back(std::make_unique<char[]>(48));  // a 64-byte block with its header
        }
    });
    const auto [scene, grew] = t.Growth();
    EXPECT_GT(grew, t.AllowedBytes())
        << "a leak of 1 KiB an hour showed as " << grew << " bytes on " << scene;
}

// ---------------------------------------------------------------- determinism

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int RunSim(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string sim = ORBIVALE_SIM;
    argv.push_back(sim.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr) {
            _exit(126);
        }
        ::execv(sim.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Determinism : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/orbivale-determinism-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        for (const char* f : {"/input.txt", "/a.jsonl", "/b.jsonl"}) {
            std::remove((dir_ + f).c_str());
        }
        ::rmdir(dir_.c_str());
    }
    // Two runs with the same arguments; their traces, byte for byte.
    void ExpectSameTraces(std::vector<std::string> args) {
        // Every third frame: a difference anywhere carries into the frames traced after it.
        args.insert(args.end(), {"--every", "3", "--trace", dir_ + "/a.jsonl"});
        ASSERT_EQ(RunSim(args), 0);
        args.back() = dir_ + "/b.jsonl";
        ASSERT_EQ(RunSim(args), 0);
        const std::string a = ReadAll(dir_ + "/a.jsonl");
        const std::string b = ReadAll(dir_ + "/b.jsonl");
        ASSERT_GT(a.size(), 1000u);
        EXPECT_TRUE(a == b) << "traces of the same seed and input differ";
    }
    std::string dir_;
};

TEST_F(Determinism, SameSeedAndInputScriptGiveIdenticalTraces) {
    // Swipes all through the level, with a pause, a resume and a restart on the way.
    std::ostringstream script;
    const char* dirs[] = {"left", "up", "right", "down"};
    for (int i = 0; i < 150; ++i) {
        script << 4.5 + i * 0.27 << " swipe " << dirs[(i * 7 + i / 3) % 4] << " 80\n";
    }
    script << "20 button PauseButton\n21 button ResumeButton\n30 button PauseButton\n"
           << "31 button RestartButton\n";
    std::ofstream(dir_ + "/input.txt") << script.str();
    ExpectSameTraces({"--scene", "Level1", "--mode", "endless", "--set", "playerOneLeveltoken=1",
                      "--seed", "77", "--seconds", "45", "--input", dir_ + "/input.txt"});
}

TEST_F(Determinism, SameSeedGivesIdenticalAutopilotTraces) {
    ExpectSameTraces({"--scene", "Level1", "--mode", "endless", "--set", "playerOneLeveltoken=1",
                      "--seed", "5", "--seconds", "30", "--autopilot"});
}

// The seed reaches the game (frightened ghosts wander by it): the same start with another seed
// begins alike and then goes its own way.
TEST_F(Determinism, AnotherSeedGivesAnotherTrace) {
    std::vector<std::string> args = {
        "--scene", "Level1",  "--mode",         "endless", "--set",       "playerOneLeveltoken=1",
        "--seed",  "5",       "--seconds",      "30",      "--autopilot", "--every",
        "3",       "--trace", dir_ + "/a.jsonl"};
    ASSERT_EQ(RunSim(args), 0);
    args[7] = "6";
    args.back() = dir_ + "/b.jsonl";
    ASSERT_EQ(RunSim(args), 0);
    const std::string a = ReadAll(dir_ + "/a.jsonl");
    const std::string b = ReadAll(dir_ + "/b.jsonl");
    ASSERT_GT(a.size(), 1000u);
    EXPECT_EQ(a.substr(0, a.find('\n')), b.substr(0, b.find('\n')));
    EXPECT_FALSE(a == b) << "seeds 5 and 6 give the same game";
}

}  // namespace
