// Replays: the bytes read back as written, every damaged or foreign replay gets one line naming
// the version and the fault, and a recorded game plays back to the same end.
#include "game/replay/Replay.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/common/FrameDriver.hpp"
#include "app/common/Replays.hpp"
#include "app/common/Session.hpp"
#include "engine/Crc32.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/GameState.hpp"
#include "game/autopilot/Autopilot.hpp"

namespace {

namespace replay = game::replay;

replay::Replay Sample() {
    replay::Replay r;
    r.seed = 0x1234567890ULL;
    r.scene = "Level1";
    r.options = {{"playerOneLeveltoken", 1}};
    for (std::uint32_t f = 10; f < 4000; f += 37) {
        r.events.push_back({f, static_cast<replay::Event::Kind>(f % 4), 0});
    }
    r.buttons = {"PauseButton", "ResumeButton"};
    r.events.push_back({4001, replay::Event::Kind::Press, 0});
    r.events.push_back({4050, replay::Event::Kind::Press, 1});
    r.result = {1230, 2, 4100, 0xDEADBEEF, 70};
    return r;
}

// Rewrites the trailing checksum, so a change inside reaches the reader's other checks.
std::vector<std::uint8_t> Resummed(std::vector<std::uint8_t> bytes) {
    const std::size_t body = bytes.size() - 4;
    const std::uint32_t crc = engine::Crc32(bytes.data(), body);
    for (int i = 0; i < 4; ++i) {
        bytes[body + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (8 * i));
    }
    return bytes;
}

void ExpectOneLine(const std::optional<replay::Replay>& r, const std::string& error,
                   const std::string& what) {
    EXPECT_FALSE(r.has_value()) << what;
    EXPECT_FALSE(error.empty()) << what;
    EXPECT_EQ(error.find('\n'), std::string::npos) << what << ": " << error;
}

TEST(ReplayFormat, ReadsBackAsWrittenAsBytesTextAndLink) {
    const replay::Replay r = Sample();
    std::string error;
    const auto bytes = replay::Encode(r);
    EXPECT_EQ(replay::Decode(bytes, error), r) << error;
    const std::string text = replay::ToText(r);
    EXPECT_EQ(
        text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
        std::string::npos);
    EXPECT_EQ(replay::FromText(text, error), r) << error;
    EXPECT_EQ(replay::FromText("  #replay=" + text + "\r\n", error), r) << error;
}

TEST(ReplayFormat, AFiveMinuteGameOfTurnsEverySecondFitsInTwoKilobytes) {
    replay::Replay r = Sample();
    r.events.clear();
    // Five minutes at 60 frames a second, two turns a second, some far apart.
    for (std::uint32_t f = 1; f < 5 * 60 * 60; f += (f % 7 == 0 ? 90 : 30)) {
        r.events.push_back({f, static_cast<replay::Event::Kind>(f % 4), 0});
    }
    r.result.frames = 5 * 60 * 60;
    EXPECT_LE(replay::ToText(r).size(), 2048u);
}

TEST(ReplayFormat, EveryDamagedOrForeignReplayGetsOneLineAndNoGame) {
    const std::vector<std::uint8_t> good = replay::Encode(Sample());
    std::string error;
    // Cut at every length, and every byte flipped: none is read as a game.
    for (std::size_t n = 0; n < good.size(); ++n) {
        error.clear();
        ExpectOneLine(replay::Decode(std::span(good).first(n), error), error,
                      "cut to " + std::to_string(n));
        std::vector<std::uint8_t> flipped = good;
        flipped[n] ^= 0x5A;
        error.clear();
        ExpectOneLine(replay::Decode(flipped, error), error, "byte " + std::to_string(n));
    }

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* says;
    };
    std::vector<std::uint8_t> later = good;
    later[4] = 7;  // rules version 7
    std::vector<std::uint8_t> format = good;
    format[3] = replay::kFormat + 1;
    std::vector<std::uint8_t> extra = good;
    extra.insert(extra.end() - 4, 0);
    replay::Replay many = Sample();
    many.events.assign(replay::kMostEvents + 1, {1, replay::Event::Kind::Up, 0});
    replay::Replay late = Sample();
    late.events.push_back({late.result.frames + 1, replay::Event::Kind::Up, 0});
    replay::Replay odd = Sample();
    odd.scene = "Level1\n\x1b[2J";
    replay::Replay unnamed = Sample();
    unnamed.events.back().button = 5;
    replay::Replay lives = Sample();
    lives.lives = 1000;
    const std::vector<Case> cases = {
        {"empty", {}, "empty"},
        {"no replay", {'h', 'e', 'l', 'l', 'o'}, "no replay"},
        {"later rules", later, "rules version 7"},
        {"other format", format, "format 3"},
        {"bytes past the end", Resummed(extra), "past its end"},
        {"damaged",
         [&] {
             auto b = good;
             b[good.size() / 2] ^= 1;
             return b;
         }(),
         "rules version 1"},
        {"too many events", replay::Encode(many), "event count"},
        {"an event after the end", replay::Encode(late), "past the game's end"},
        {"a scene name with control characters", replay::Encode(odd), "scene name"},
        {"lives no game starts with", replay::Encode(lives), "lives"},
        {"a press of a button it does not name", replay::Encode(unnamed), "does not name"},
        {"huge", std::vector<std::uint8_t>(replay::kMostBytes + 1, 'O'), "more than any"},
    };
    for (const Case& c : cases) {
        error.clear();
        ExpectOneLine(replay::Decode(c.bytes, error), error, c.what);
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
    error.clear();
    ExpectOneLine(replay::FromText("#replay=AAA*AAA", error), error, "a stray character");
    EXPECT_NE(error.find("character 4"), std::string::npos) << error;
}

// Plays a session until its script quits, at most `most` frames.
class FixedDriver final : public common::FrameDriver {
    float NextStep() override { return 1.0f / 60.0f; }
};

std::unique_ptr<common::Session> MemorySession(common::SessionOptions o) {
    o.data = ORBIVALE_SCENES_DIR;
    return std::make_unique<common::Session>(std::move(o), [](const common::Session::Report&) {
        return std::make_unique<engine::SettingsStore>();
    });
}

// The autopilot plays one endless game to its end, for `players` taking turns; its replay.
replay::Replay RecordGame(std::uint64_t seed, int players = 1) {
    common::SessionOptions o;
    o.scene = "Level1";
    o.mode = common::Mode::Endless;
    o.seed = seed;
    o.players = players;
    auto session = MemorySession(o);
    std::string error;
    EXPECT_TRUE(session->Start(error)) << error;
    game::Autopilot pilot;
    FixedDriver driver;
    driver.autopilot = &pilot;
    const game::GameState& state = game::State(session->engine());
    for (int f = 0; f < 60 * 60 * 10 && !state.tape.last(); ++f) {
        driver.Step(session->engine(), f / 60.0);
    }
    EXPECT_TRUE(state.tape.last().has_value());
    return state.tape.last().value_or(replay::Replay{});
}

// Plays `r` back headless; says whether it matched, and what a panel over it would say.
std::string PlayBack(const replay::Replay& r, bool& matched,
                     std::optional<common::Notice>* panel = nullptr) {
    common::Playback playback(r);
    auto session = MemorySession(common::ReplaySession(r, {}));
    std::string error;
    EXPECT_TRUE(session->Start(error)) << error;
    FixedDriver driver;
    driver.script = playback.Step();
    for (int f = 0; driver.Step(session->engine(), f / 60.0) == common::FrameDriver::Outcome::Ran;
         ++f) {
    }
    matched = playback.matched(session->engine());
    if (panel != nullptr) {
        *panel = playback.Mismatch(session->engine());
    }
    return playback.Verdict(session->engine());
}

TEST(ReplayPlayback, ARecordedGamePlaysBackToTheSameEndAndATamperedOneIsCaught) {
    const replay::Replay r = RecordGame(7);
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(r.seed, 7u);  // nothing drew a number before the game: the run's seed tells it
    bool matched = false;
    std::optional<common::Notice> panel;
    const std::string verdict = PlayBack(r, matched, &panel);
    EXPECT_TRUE(matched) << verdict;
    EXPECT_FALSE(panel.has_value()) << "a game that came out as recorded is covered by nothing";

    // Text that travels plays the same.
    std::string error;
    const auto travelled = replay::FromText(replay::ToText(r), error);
    ASSERT_TRUE(travelled) << error;
    PlayBack(*travelled, matched);
    EXPECT_TRUE(matched);

    // A turn changed, a score claimed, a seed changed: each is reported, not shown as the game.
    replay::Replay turned = r;
    turned.events[turned.events.size() / 2].kind =
        turned.events[turned.events.size() / 2].kind == replay::Event::Kind::Up
            ? replay::Event::Kind::Down
            : replay::Event::Kind::Up;
    replay::Replay claimed = r;
    claimed.result.score += 1000;
    replay::Replay reseeded = r;
    reseeded.seed += 1;
    for (const replay::Replay* bad : {&turned, &claimed, &reseeded}) {
        const std::string said = PlayBack(*bad, matched, &panel);
        EXPECT_FALSE(matched) << said;
        EXPECT_NE(said.find("does not match"), std::string::npos) << said;
        // On screen: what was recorded, what came out here, and which rules made the replay.
        ASSERT_TRUE(panel.has_value()) << said;
        const auto has = [&](const std::string& part) {
            return panel->text.find(part) != std::string::npos;
        };
        std::ostringstream want;
        want << "Recorded: " << bad->result.score << " points, level " << bad->result.level
             << ", state " << std::hex << bad->result.checksum;
        EXPECT_TRUE(has(want.str())) << panel->text;
        EXPECT_TRUE(has("Played here: ")) << panel->text;
        EXPECT_TRUE(has("rules version " + std::to_string(bad->rules))) << panel->text;
    }
    // What came out is the true game's, whatever the replay claims.
    PlayBack(claimed, matched, &panel);
    ASSERT_TRUE(panel.has_value());
    EXPECT_NE(panel->text.find("Played here: " + std::to_string(r.result.score) + " points"),
              std::string::npos)
        << panel->text;
}

TEST(ReplayPlayback, ATwoPlayerGameKeepsBothScoresAndIsHeldToBoth) {
    const replay::Replay r = RecordGame(9, 2);
    ASSERT_TRUE(r.result.scoreTwo.has_value());
    ASSERT_GT(*r.result.scoreTwo, 0) << "player two never scored: no second turn was played";
    const std::string both =
        std::to_string(r.result.score) + " and " + std::to_string(*r.result.scoreTwo);
    bool matched = false;
    std::string said = PlayBack(r, matched);
    EXPECT_TRUE(matched) << said;
    EXPECT_NE(said.find("score " + both), std::string::npos) << said;
    std::string error;
    const auto travelled = replay::FromText(replay::ToText(r), error);
    ASSERT_TRUE(travelled) << error;
    EXPECT_EQ(travelled->result.scoreTwo, r.result.scoreTwo);

    // Player two's score claimed higher: caught, and both are said.
    replay::Replay claimed = r;
    *claimed.result.scoreTwo += 500;
    std::optional<common::Notice> panel;
    said = PlayBack(claimed, matched, &panel);
    EXPECT_FALSE(matched) << said;
    ASSERT_TRUE(panel.has_value()) << said;
    EXPECT_NE(panel->text.find("Recorded: " + std::to_string(r.result.score) + " and " +
                               std::to_string(*r.result.scoreTwo + 500) + " points"),
              std::string::npos)
        << panel->text;
    EXPECT_NE(panel->text.find("Played here: " + both + " points"), std::string::npos)
        << panel->text;

    // A replay of the first format kept player one's score alone: it is still written and read
    // so, and judged by what it holds.
    replay::Replay first = r;
    first.result.scoreTwo.reset();
    const std::vector<std::uint8_t> bytes = replay::Encode(first);
    ASSERT_GT(bytes.size(), 3u);
    EXPECT_EQ(bytes[3], replay::kFirstFormat);
    const auto read = replay::Decode(bytes, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(*read, first);
    said = PlayBack(*read, matched);
    EXPECT_TRUE(matched) << said;
}

// The replays kept beside the tests (a game with no turns, a paused one, a puzzle level) play
// to their recorded end: the same files the browser build plays from a link.
TEST(ReplayPlayback, TheKeptReplaysPlayToTheirRecordedEnd) {
    int played = 0;
    for (const auto& file :
         std::filesystem::directory_iterator(std::string(ORBIVALE_TEST_FIXTURES) + "/replays")) {
        std::string error;
        const auto r = common::ReadReplay(file.path().string(), error);
        ASSERT_TRUE(r) << error;
        bool matched = false;
        const std::string verdict = PlayBack(*r, matched);
        EXPECT_TRUE(matched) << file.path() << ": " << verdict;
        ++played;
    }
    EXPECT_GE(played, 3);
}

}  // namespace
