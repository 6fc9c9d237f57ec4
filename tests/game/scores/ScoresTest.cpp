// The score tables: the ten best endless games and the best of each puzzle level, each with its
// replay, kept on the settings store so that a kill at any instant loses no entry.
#include "game/scores/Scores.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/store/FileSettingsStore.hpp"
#include "engine/store/SettingsStore.hpp"
#include "tests/tools/KillChild.hpp"

namespace {

namespace replay = game::replay;
namespace scores = game::scores;

replay::Replay Game(std::int32_t score, bool endless = true, std::int32_t level = 1,
                    std::uint64_t seed = 1) {
    replay::Replay r;
    r.seed = seed;
    r.endless = endless;
    r.scene = endless ? "Level1" : "Level14";
    r.events = {{5, replay::Event::Kind::Left, 0}, {40, replay::Event::Kind::Up, 0}};
    r.result.score = score;
    r.result.level = level;
    r.result.frames = 100;
    r.result.seconds = 125;
    return r;
}

std::vector<std::int32_t> EndlessScores(const scores::Table& t) {
    std::vector<std::int32_t> out;
    for (const scores::Entry& e : t.Endless()) {
        out.push_back(e.score);
    }
    return out;
}

TEST(ScoreTable, EachGameTakesItsPlaceAndKeepsItsOwnReplay) {
    engine::SettingsStore store;
    store.SetInt("highscore", 4321);
    scores::Table table(store);
    struct Case {
        std::int32_t score;
        std::int32_t place;  // the place it takes; 0 none
    };
    // Eleven games fill the table and drop the lowest; a tie goes below; none of 0 enters.
    const Case cases[] = {{500, 1}, {300, 2}, {900, 1}, {300, 4}, {0, 0},  {100, 5}, {800, 2},
                          {700, 3}, {600, 4}, {200, 8}, {50, 10}, {10, 0}, {400, 6}};
    std::uint64_t seed = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(table.Enter(Game(c.score, true, 2, seed++), 20270103), c.place) << c.score;
    }
    EXPECT_EQ(EndlessScores(table),
              (std::vector<std::int32_t>{900, 800, 700, 600, 500, 400, 300, 300, 200, 100}));
    // Every entry's replay is its own game, however the entries moved around it.
    for (const scores::Entry& e : table.Endless()) {
        std::string error;
        const auto r = table.ReplayIn(e.slot, error);
        ASSERT_TRUE(r) << error;
        EXPECT_EQ(r->result.score, e.score);
        EXPECT_EQ(e.date, 20270103);
        EXPECT_EQ(e.seconds, 125);
        EXPECT_EQ(e.level, 2);
    }
    std::string error;
    const auto last = table.ReplayIn(scores::Table::kLastSlot, error);
    ASSERT_TRUE(last) << error;
    EXPECT_EQ(last->result.score, 400);
    EXPECT_EQ(store.GetInt("highscore"), 4321);  // the best-score key is the game's, as before

    // A puzzle level keeps its best; a game left from the pause page enters no table.
    EXPECT_EQ(table.Enter(Game(700, false, 3), 0), 1);
    EXPECT_EQ(table.Enter(Game(600, false, 3), 0), 0);
    EXPECT_EQ(table.Enter(Game(5000, true, 1), 0, /*ranked=*/false), 0);
    ASSERT_TRUE(table.Puzzle(3));
    EXPECT_EQ(table.Puzzle(3)->score, 700);
    EXPECT_FALSE(table.Puzzle(4));
    EXPECT_EQ(EndlessScores(table).front(), 900);
    EXPECT_EQ(table.ReplayIn(scores::Table::kLastSlot, error)->result.score, 5000);

    // A kept replay whose bytes were changed by hand is refused in one line.
    store.SetInt("Replays." + std::to_string(table.Puzzle(3)->slot) + ".3", 12345);
    EXPECT_FALSE(table.ReplayIn(table.Puzzle(3)->slot, error));
    EXPECT_NE(error.find("cannot be played"), std::string::npos) << error;
    EXPECT_EQ(scores::DateText(20270103), "2027-01-03");
    EXPECT_EQ(scores::TimeText(125), "2:05");
}

TEST(ScoreTableKill, AnEntryWhoseSaveReturnedSurvivesAKillAtAnyInstant) {
    std::string pattern = testing::TempDir() + "orbivale-scores-kill-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    struct Cleanup {
        std::filesystem::path dir;
        ~Cleanup() { std::filesystem::remove_all(dir); }
    } cleanup{dir};
    const std::string path = (dir / "settings.toml").string();

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicros(0, 20000);
    std::int32_t acknowledged = 0;
    constexpr int kKills = 60;
    for (int kill = 0; kill < kKills; ++kill) {
        const killtest::Child child = killtest::Start(ORBIVALE_SCORES_CHILD, path, false);
        ASSERT_GE(child.pid, 0) << "could not start " << ORBIVALE_SCORES_CHILD;
        // Until a first entry has landed the kill waits for one (a sanitized build starts
        // slowly); after that the kills land anywhere in its saves.
        std::string pending;
        std::int32_t last = acknowledged;
        if (acknowledged == 0 && killtest::ReadAcks(child.acks, 1, pending, last) > 0) {
            acknowledged = last;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        if (killtest::ReadAcks(child.acks, SIZE_MAX, pending, last) > 0) {
            acknowledged = last;
        }
        ::close(child.acks);

        // Reopened as the game would: the best is at least the last acknowledged entry, the
        // table holds ten games counting down from its best, and each has its own replay.
        engine::FileSettingsStore store(path, [](std::string_view) {});
        store.Load();
        scores::Table table(store);
        const std::vector<scores::Entry> kept = table.Endless();
        if (acknowledged == 0) {
            continue;
        }
        ASSERT_FALSE(kept.empty()) << "kill " << kill;
        EXPECT_GE(kept.front().score, acknowledged) << "kill " << kill;
        EXPECT_LE(kept.front().score, acknowledged + 1) << "kill " << kill;
        EXPECT_EQ(kept.size(), std::min<std::size_t>(10, kept.front().score));
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i].score, kept.front().score - static_cast<std::int32_t>(i));
            std::string error;
            const auto r = table.ReplayIn(kept[i].slot, error);
            ASSERT_TRUE(r) << "kill " << kill << ", place " << i + 1 << ": " << error;
            EXPECT_EQ(r->result.score, kept[i].score);
        }
    }
    EXPECT_GT(acknowledged, 0) << "no entry was ever acknowledged";
    std::cout << "[ scores   ] " << kKills << " kills, " << acknowledged << " entries\n";
}

}  // namespace
