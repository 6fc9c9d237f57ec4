// The window's frame against a clock of the test's own: a game keeps to real time on a display
// of any rate, each of its frames covers exactly 1/60 s so its replay plays back the same, and
// what the player did in a shown frame that ran no game frame reaches the next that does.
#include "app/common/WindowDriver.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/common/Replays.hpp"
#include "app/common/Session.hpp"
#include "engine/Scene.hpp"
#include "engine/sdl/SdlPlayer.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/GameState.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/hero/Nomlet.hpp"
#include "tests/engine/sdl/SdlCanvas.hpp"
#include "tests/engine/sdl/SdlTestSupport.hpp"

namespace {

namespace replay = game::replay;
using Outcome = common::FrameDriver::Outcome;

std::unique_ptr<common::Session> EndlessGame(std::uint64_t seed) {
    common::SessionOptions o;
    o.data = ORBIVALE_SCENES_DIR;
    o.scene = "Level1";
    o.mode = common::Mode::Endless;
    o.seed = seed;
    auto session = std::make_unique<common::Session>(
        std::move(o),
        [](const common::Session::Report&) { return std::make_unique<engine::SettingsStore>(); });
    std::string error;
    EXPECT_TRUE(session->Start(error)) << error;
    return session;
}

// A game shown through a window driver whose clock the test moves on.
struct Shown {
    engine::sdl::SdlPlayer player;  // opened only by the tests that send it events
    common::WindowDriver driver{player, false};
    std::unique_ptr<common::Session> session;
    double now{100.0};

    explicit Shown(std::uint64_t seed = 3) {
        driver.clock = [this] { return now; };
        session = EndlessGame(seed);
        driver.StartClock();
    }
    engine::Engine& eng() { return session->engine(); }
    const replay::Tape& tape() { return game::State(eng()).tape; }
    // One shown frame `seconds` after the last: the events read, the frames due run. How many.
    int Frame(double seconds) {
        now += seconds;
        (void)player.ReadEvents(eng());
        const int due = driver.DueFrames(eng());
        EXPECT_EQ(driver.RunFrames(eng(), due), Outcome::Ran);
        return due;
    }
};

TEST(WindowDriver, AGameKeepsToRealTimeOnADisplayOfAnyRate) {
    struct Case {
        const char* name;
        double hz;
    };
    for (const Case& c : std::vector<Case>{{"144 Hz", 144.0},
                                           {"120 Hz", 120.0},
                                           {"60 Hz", 60.0},
                                           {"frames dropped to 30 Hz", 30.0}}) {
        Shown shown;
        game::Autopilot pilot;
        shown.driver.autopilot = &pilot;
        for (int i = 0; i < 10; ++i) {
            shown.Frame(1.0 / c.hz);
        }
        ASSERT_TRUE(shown.tape().running()) << c.name;
        const std::uint32_t from = shown.tape().frame();
        const int shownFrames = static_cast<int>(6.0 * c.hz);
        for (int i = 0; i < shownFrames; ++i) {
            shown.Frame(1.0 / c.hz);
        }
        // Six seconds of the game's own time, whatever the rate: not 2.4 times that at 144 Hz.
        EXPECT_NEAR(static_cast<double>(shown.tape().frame() - from), 360.0, 1.0) << c.name;
        EXPECT_FLOAT_EQ(shown.eng().time().unscaledDeltaTime, 1.0f / 60.0f) << c.name;
    }
}

TEST(WindowDriver, AReplayRecordedUnderUnevenFramesPlaysBackToTheSameEnd) {
    Shown shown(11);
    game::Autopilot pilot;
    shown.driver.autopilot = &pilot;
    int shownFrames = 0;
    for (int i = 0; i < 60 * 60 * 10 && !shown.tape().last(); ++i) {
        // 3 to 40 ms, and now and then a stall of a fifth of a second.
        const double seconds = i % 97 == 0 ? 0.2 : 0.003 + 0.037 * std::fabs(std::sin(i * 1.3));
        shown.Frame(seconds);
        ++shownFrames;
    }
    ASSERT_TRUE(shown.tape().last().has_value()) << "the autopilot's game never ended";
    const replay::Replay recorded = *shown.tape().last();
    EXPECT_NE(static_cast<std::uint32_t>(shownFrames), recorded.result.frames)
        << "the frames shown were the game's frames: nothing uneven was tested";

    common::Playback playback(recorded);
    auto session = std::make_unique<common::Session>(
        common::ReplaySession(recorded, ORBIVALE_SCENES_DIR),
        [](const common::Session::Report&) { return std::make_unique<engine::SettingsStore>(); });
    std::string error;
    ASSERT_TRUE(session->Start(error)) << error;
    // Watched at 4x, on frames as uneven as another machine's.
    engine::sdl::SdlPlayer unshown;
    common::WindowDriver watch(unshown, false);
    double now = 0.0;
    watch.clock = [&now] { return now; };
    watch.StartClock();
    watch.script = playback.Step();
    engine::Engine& e = session->engine();
    for (int i = 0; watch.RunFrames(e, 4 * watch.DueFrames(e)) == Outcome::Ran; ++i) {
        now += 0.001 + 0.03 * std::fabs(std::cos(i * 0.7));
    }
    EXPECT_TRUE(playback.matched(e)) << playback.Verdict(e);
}

// ---------------------------------------------------------------- input

class WindowDriverInput : public ::testing::Test {
  protected:
    void SetUp() override {
        sdltest::UseHeadlessDrivers();
        engine::sdl::SdlPlayerOptions o = sdltest::PlayerOptions();
        o.sound = false;
        std::string error;
        ASSERT_TRUE(shown.player.Open(o, error)) << error;
        // Into play at 60 Hz, the hero on its way.
        for (int i = 0; i < 600 && !Moving(); ++i) {
            shown.Frame(1.0 / 60.0);
        }
        ASSERT_TRUE(Moving());
    }
    void TearDown() override { shown.player.Close(); }

    game::Nomlet* Hero() {
        engine::SceneObject* o = shown.eng().activeScene()->Find("Nomlet");
        return o != nullptr ? o->GetComponent<game::Nomlet>() : nullptr;
    }
    bool Moving() {
        const game::Nomlet* hero = Hero();
        return hero != nullptr && hero->canMove && !(hero->direction == engine::Vec2::Zero());
    }
    // The turns the tape recorded from event `from` on.
    std::vector<replay::Event> TurnsSince(std::size_t from) {
        const auto& events = shown.tape().replay().events;
        std::vector<replay::Event> turns;
        for (std::size_t i = from; i < events.size(); ++i) {
            if (!events[i].press()) {
                turns.push_back(events[i]);
            }
        }
        return turns;
    }

    Shown shown;
};

void Push(SDL_Event e) {
    SDL_PushEvent(&e);
}
SDL_Event Key(Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}
SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// The way back along the hero's corridor, which it may take anywhere: the key, a swipe that
// way (from and to, in window points), and the turn the tape records. A swipe whose start
// were lost would be read from the canvas's corner, and its end lies another way from there.
struct Back {
    SDL_Scancode key;
    int x0, y0, x1, y1;
    replay::Event::Kind kind;
};
Back BackFrom(engine::Vec2 way) {
    if (way == engine::Vec2::Up()) {
        return {SDL_SCANCODE_DOWN, 270, 480, 270, 680, replay::Event::Kind::Down};
    }
    if (way == engine::Vec2::Down()) {
        return {SDL_SCANCODE_UP, 440, 860, 440, 660, replay::Event::Kind::Up};
    }
    if (way == engine::Vec2::Left()) {
        return {SDL_SCANCODE_RIGHT, 100, 260, 300, 260, replay::Event::Kind::Right};
    }
    return {SDL_SCANCODE_LEFT, 270, 480, 70, 480, replay::Event::Kind::Left};
}

TEST_F(WindowDriverInput, WhatCameInAShownFrameThatRanNoGameFrameReachesTheNextOnce) {
    // Two shown frames this soon after the last run no frame (a display at 300 Hz).
    const double quick = 1.0 / 300.0;
    using Frames = std::vector<std::pair<std::vector<SDL_Event>, double>>;
    struct Case {
        const char* name;
        // The events of each shown frame, pushed before it, and its time since the last.
        std::function<Frames(const Back&)> frames;
    };
    const std::vector<Case> cases = {
        {"a key pressed and let go in frames that ran none",
         [&](const Back& b) {
             return Frames{{{Key(SDL_KEYDOWN, b.key)}, quick},
                           {{Key(SDL_KEYUP, b.key)}, quick},
                           {{}, 1.0 / 60.0}};
         }},
        {"a key pressed in a shown frame that runs two",
         [](const Back& b) {
             return Frames{{{Key(SDL_KEYDOWN, b.key), Key(SDL_KEYUP, b.key)}, 1.0 / 30.0}};
         }},
        {"a swipe whose every phase came in frames that ran none",
         [&](const Back& b) {
             return Frames{
                 {{Mouse(SDL_MOUSEBUTTONDOWN, b.x0, b.y0)}, quick},
                 {{Mouse(SDL_MOUSEMOTION, b.x1, b.y1), Mouse(SDL_MOUSEBUTTONUP, b.x1, b.y1)},
                  quick},
                 {{}, 1.0 / 60.0},
                 {{}, 1.0 / 60.0},
                 {{}, 1.0 / 60.0}};
         }},
        {"a whole swipe in a shown frame that runs three",
         [](const Back& b) {
             return Frames{
                 {{Mouse(SDL_MOUSEBUTTONDOWN, b.x0, b.y0), Mouse(SDL_MOUSEMOTION, b.x1, b.y1),
                   Mouse(SDL_MOUSEBUTTONUP, b.x1, b.y1)},
                  1.0 / 20.0}};
         }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Moving()) << c.name;
        const Back back = BackFrom(Hero()->direction);
        shown.driver.StartClock();  // no time owed
        const std::size_t from = shown.tape().replay().events.size();
        const std::uint32_t frame = shown.tape().frame();
        int ran = 0;
        for (const auto& [events, seconds] : c.frames(back)) {
            for (const SDL_Event& e : events) {
                Push(e);
            }
            ran += shown.Frame(seconds);
        }
        ASSERT_GT(ran, 0) << c.name;
        const std::vector<replay::Event> turns = TurnsSince(from);
        ASSERT_EQ(turns.size(), 1u) << c.name << ": the one turn asked for, neither lost nor twice";
        EXPECT_EQ(turns[0].kind, back.kind) << c.name;
        EXPECT_LE(turns[0].frame, frame + 3) << c.name << ": late";
        // A short walk before the next case, the hero going again.
        for (int i = 0; i < 30 || !Moving(); ++i) {
            shown.Frame(1.0 / 60.0);
        }
    }
}

TEST_F(WindowDriverInput, AFocusLostInAShownFrameThatRanNoGameFramePausesTheNext) {
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(lost);
    EXPECT_EQ(shown.Frame(1.0 / 240.0), 0);
    EXPECT_FALSE(game::State(shown.eng()).pause);
    EXPECT_EQ(shown.Frame(1.0 / 60.0), 1);
    shown.Frame(1.0 / 60.0);
    EXPECT_TRUE(game::State(shown.eng()).pause) << "the lost focus was dropped";
}

}  // namespace
