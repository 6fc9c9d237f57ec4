#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "SettingsFiles.hpp"
#include "engine/store/FileSettingsStore.hpp"
#include "tests/tools/KillChild.hpp"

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

using killtest::ReadAcks;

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
        const killtest::Child child = killtest::Start(ORBIVALE_SETTINGS_CHILD, path, true);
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
