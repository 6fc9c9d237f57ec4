#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "SettingsFiles.hpp"
#include "engine/store/FileSettingsStore.hpp"

namespace {

namespace fs = std::filesystem;

// Enough kills to land in every step of a save and of a compaction many times over. For a
// longer run set ORBIVALE_KILLS, e.g. ORBIVALE_KILLS=10000 orbivale-tests
// --gtest_filter='SettingsKill*'; the line "[ settings ] N kills" tells how many were done.
constexpr int kKills = 1000;

int KillCount() {
    const char* text = std::getenv("ORBIVALE_KILLS");
    if (text == nullptr || *text == '\0') {
        return kKills;
    }
    const int n = std::atoi(text);
    return n > 0 ? n : kKills;
}

// A child saving in a tight loop, and the pipe on which it acknowledges each save.
struct Child {
    pid_t pid{-1};
    int acks{-1};
};

Child Start(const std::string& path) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return {};
    }
    // Spawned rather than forked: a fork copies the test process's page tables every time.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // What the child reports (a line dropped by the last kill) is checked on reopening.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = ORBIVALE_SETTINGS_CHILD;
    std::string file = path;
    char* argv[] = {program.data(), file.data(), nullptr};
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (failed != 0) {
        ::close(fds[0]);
        return {};
    }
    return {pid, fds[0]};
}

// Reads acknowledgements until `want` whole ones have come or the pipe is closed, and returns
// how many came; `last` is the last whole one. Bytes of a number not yet whole wait in `pending`.
std::size_t ReadAcks(int fd, std::size_t want, std::string& pending, std::int32_t& last) {
    std::vector<char> buffer(std::size_t{64} * 1024);
    std::size_t whole = 0;
    while (whole < want) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        pending.append(buffer.data(), static_cast<std::size_t>(n));
        const std::size_t complete = pending.size() / sizeof last;
        if (complete > 0) {
            std::memcpy(&last, pending.data() + (complete - 1) * sizeof last, sizeof last);
            pending.erase(0, complete * sizeof last);
            whole += complete;
        }
    }
    return whole;
}

TEST(SettingsKill, EveryAcknowledgedValueSurvivesAKillAtAnyInstant) {
    std::string pattern = testing::TempDir() + "orbivale-kill-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const std::string path = (dir / "settings.toml").string();
    // Cleared even when an assertion ends the test early.
    struct Cleanup {
        fs::path dir;
        ~Cleanup() { fs::remove_all(dir); }
    } cleanup{dir};

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::uniform_int_distribution<int> delayMicros(0, 3000);
    std::uniform_int_distribution<int> oneIn(0, 7);

    const int kills = KillCount();
    std::int32_t acknowledged = 0;  // the highest "n" whose Save() has returned
    int done = 0;
    settings_test::ReadOnlyFileSystem readOnly;
    for (; done < kills; ++done) {
        const Child child = Start(path);
        ASSERT_GE(child.pid, 0) << "could not start " << ORBIVALE_SETTINGS_CHILD;
        // Most kills land once saving is under way; some land while the child is still opening
        // the store (and replaying what the last one left).
        std::string pending;
        std::int32_t last = 0;
        const int kind = oneIn(random);
        if (kind != 0 && ReadAcks(child.acks, 1, pending, last) > 0) {
            acknowledged = last;
        }
        // Now and then a child lives long enough to finish a compaction or two, as a real run
        // does; without that no run would ever trim the journals it inherits.
        const int micros = kind == 1 ? 10 * delayMicros(random) / 3 : delayMicros(random);
        std::this_thread::sleep_for(std::chrono::microseconds(micros));
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        if (ReadAcks(child.acks, SIZE_MAX, pending, last) > 0) {
            acknowledged = last;
        }
        ::close(child.acks);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended by itself, status " << status << ", after kill " << done;

        // Looks without tidying, so the next child recovers from exactly what this one left.
        std::vector<std::string> reports;
        engine::FileSettingsStore store(
            path, [&reports](std::string_view line) { reports.emplace_back(line); }, readOnly);
        store.Load();
        for (const std::string& line : reports) {
            ASSERT_EQ(line.find("corrupt"), std::string::npos) << line << " after kill " << done;
            ASSERT_EQ(line.find("cannot be read"), std::string::npos) << line;
        }
        const std::int32_t n = store.GetInt("n");
        // The save after the last acknowledged one may have landed before the kill, no more.
        ASSERT_GE(n, acknowledged) << "a saved value was lost at kill " << done;
        ASSERT_LE(n, acknowledged + 1) << "a value no one saved at kill " << done;
        // Each save changed "n" and one "k" together; all of them must agree with "n".
        for (std::int32_t j = 0; j < 9; ++j) {
            const std::string key = "k" + std::to_string(j);
            std::int32_t expected = n - ((n - j) % 9 + 9) % 9;
            if (expected < 1) {
                ASSERT_FALSE(store.HasKey(key)) << key << " at kill " << done;
            } else {
                ASSERT_EQ(store.GetInt(key), expected) << key << " with n " << n;
            }
        }
        ASSERT_EQ(store.values().size(), static_cast<std::size_t>(std::min(n, 9) + (n > 0)));
        acknowledged = n;
    }
    std::cout << "[ settings ] " << done << " kills, the last acknowledged value " << acknowledged
              << '\n';
    testing::Test::RecordProperty("kills", done);
    EXPECT_EQ(done, kills);
}

}  // namespace
