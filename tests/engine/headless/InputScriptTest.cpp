/*
 * Checks scripted input from its text form to what a behaviour sees in a running scene. Two tests
 * look only at the parser: its messages for bad lines, and the order and contents of the events it
 * returns. The others go through ScriptRun, which applies the events due before each frame and
 * lets a probe record the input during Update. Their expected results are therefore given by
 * frame, and they depend on events being applied before the frame runs.
 */
#include "engine/headless/InputScript.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/Input.hpp"
#include "tests/engine/EngineFixture.hpp"

namespace {

using engine::InputScript;
using engine::Key;
using engine::TouchPhase;
using engine::Vec2;
using enginetest::Probe;
using enginetest::World;

// What the game saw in one frame's Update.
struct Seen {
    int count{0};
    // Touch 0 is copied even when there is no touch, so phase and position only matter when count
    // isn't zero.
    TouchPhase phase{TouchPhase::Began};
    Vec2 position{};
    std::vector<Key> keysUp;
};

// Runs a script through a scene whose one behaviour notes the input of every frame, feeding the
// script the start time of each frame the way the headless player does.
class ScriptRun {
  public:
    // A script that doesn't parse fails the test here but doesn't stop it; the frames then run
    // without input. The callbacks keep a pointer to this object, so it must stay where it was
    // built.
    explicit ScriptRun(const std::string& text) {
        std::string error;
        auto parsed = InputScript::Parse(text, "moves.txt", error);
        EXPECT_TRUE(parsed.has_value()) << error;
        if (parsed) {
            script_.emplace(std::move(*parsed));
        }
        w.Load("S", [this](engine::Scene& s) {
            s.CreateObject("recorder").AddComponent<Probe>().onUpdate = [this](Probe& self) {
                const engine::Input& in = self.engine().input();
                Seen seen;
                seen.count = in.touchCount();
                seen.phase = in.GetTouch(0).phase;
                seen.position = in.GetTouch(0).position;
                // Walks the keys by number, which relies on them running without gaps from 0 up to
                // Count.
                for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
                    if (in.GetKeyUp(static_cast<Key>(k))) {
                        seen.keysUp.push_back(static_cast<Key>(k));
                    }
                }
                frames.push_back(seen);
            };
        });
    }

    void Run(int count, double dt) {
        for (int i = 0; i < count; ++i) {
            // Multiplied out from the frame number and not summed up, so rounding errors don't
            // pile up. A second call to Run also carries on where the first stopped.
            const double start = static_cast<double>(w.frame()) * dt;
            // ApplyDue stands first in the condition so that it is still called after a quit was
            // seen; quitFrame keeps the first such frame. It must also come before RunFrame, or
            // the input would be seen a frame late.
            if (script_ && script_->ApplyDue(start, w.engine) && !quitFrame) {
                quitFrame = w.frame();
            }
            w.engine.RunFrame(static_cast<float>(dt));
        }
    }

    World w;
    std::vector<Seen> frames;
    std::optional<std::uint64_t> quitFrame;

  private:
    std::optional<InputScript> script_;
};

// Covers bad times, unknown verbs, wrong numbers of arguments and bad arguments. The message has
// to name the offending word, or the verb whose usage was broken.
TEST(InputScript, EachKindOfBadLineNamesFileLineAndWhatIsWrong) {
    struct Case {
        const char* line;
        const char* names;  // the word or usage the message must point at
    };
    const Case cases[] = {
        {"soon key up", "\"soon\""},
        {"-1 key up", "\"-1\""},
        {"nan key up", "\"nan\""},
        {"inf quit", "\"inf\""},
        {"2.5", "verb"},
        {"2.5 jump", "\"jump\""},
        {"1 touch began 10", "touch takes"},
        {"1 touch began 10 20 1 9", "touch takes"},
        {"1 touch pressed 10 20", "\"pressed\""},
        {"1 touch began ten 20", "position"},
        {"1 touch began 10 20 11", "\"11\""},
        {"1 touch began 10 20 -1", "\"-1\""},
        {"1 swipe", "swipe takes"},
        {"1 swipe left 10 20", "swipe takes"},
        {"1 swipe sideways", "\"sideways\""},
        {"1 swipe left 0", "\"0\""},
        {"1 swipe left far", "\"far\""},
        {"1 key", "key takes"},
        {"1 key up down", "key takes"},
        {"1 key space", "\"space\""},
        {"1 button", "button takes"},
        {"1 quit now", "quit takes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Comments and blank lines count as lines too.
        const std::string text =
            "# opening moves\n\n0.5 key up\n" + std::string(c.line) + "   # a note\n9 quit\n";
        std::string error;
        EXPECT_FALSE(InputScript::Parse(text, "moves.txt", error).has_value());
        EXPECT_TRUE(error.starts_with("moves.txt:4: ")) << error;
        // The search starts behind "moves.txt:4: ", which is 13 characters long, so the file name
        // and line number can't supply the match.
        EXPECT_NE(error.find(c.names, 13), std::string::npos) << error;
    }
}

TEST(InputScript, ParsesNotesAndLineEndingsAndOrdersEventsByTime) {
    // The text mixes both kinds of line ending, and its last line has none at all.
    std::string error;
    const auto script = InputScript::Parse(
        "# a run\r\n"
        "2 key escape   # a note\r\n"
        "\r\n"
        "0.5 button Pause Button\n"
        "2 touch ended 3 4 0\n"
        "1 touch began 1.5 2\n"
        "3 quit",
        "moves.txt", error);
    ASSERT_TRUE(script.has_value()) << error;
    const auto& events = script->events();
    ASSERT_EQ(events.size(), 5u);
    std::vector<int> lines;
    for (const auto& e : events) {
        lines.push_back(e.line);
    }
    // By time; events at the same time keep the order of the file.
    EXPECT_EQ(lines, (std::vector<int>{4, 6, 2, 5, 7}));
    EXPECT_EQ(events[0].target, "Pause Button");
    EXPECT_EQ(events[1].touch.position, (Vec2{1.5f, 2.0f}));
    // A touch without a count means one finger; the event checked next gives 0 itself, and that
    // must be kept.
    EXPECT_EQ(events[1].count, 1);
    EXPECT_EQ(events[3].count, 0);
    EXPECT_EQ(events[2].key, Key::Escape);
}

TEST(InputScript, AnEventAppliesOnTheFirstFrameStartingAtOrAfterItsTime) {
    struct Case {
        const char* time;
        double dt;
        // With frames 0.25 s apart, 0.5 falls exactly on the start of frame 2, while 0.51 has to
        // wait for frame 3 at 0.75.
        std::size_t frame;
    };
    const Case cases[] = {
        {"0", 1.0 / 60.0, 0},
        {"0.5", 0.25, 2},
        {"0.51", 0.25, 3},
        {"0.5", 1.0 / 60.0, 30},
        // 111 frames of 1/60 s add up to a hair under 1.85 in binary fractions.
        {"1.85", 1.0 / 60.0, 111},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << " at dt " << c.dt);
        ScriptRun run(std::string(c.time) + " key return\n");
        // Runs four frames from the expected one onwards, so a release that lasted too long or
        // came again would be seen.
        run.Run(static_cast<int>(c.frame) + 4, c.dt);
        std::vector<std::size_t> released;
        for (std::size_t f = 0; f < run.frames.size(); ++f) {
            if (!run.frames[f].keysUp.empty()) {
                released.push_back(f);
                EXPECT_EQ(run.frames[f].keysUp, std::vector<Key>{Key::Return});
            }
        }
        // A key release lasts exactly one frame.
        EXPECT_EQ(released, std::vector<std::size_t>{c.frame});
    }
}

TEST(InputScript, QuitIsDueOnTheFirstFrameAtOrAfterItsTime) {
    ScriptRun run("1.1 quit\n");
    run.Run(8, 0.25);
    // Frame 4 starts at 1.0, too early for 1.1, so the quit falls to frame 5 at 1.25.
    EXPECT_EQ(run.quitFrame, 5u);
}

TEST(InputScript, ATouchStaysDownAndStillUntilItEnds) {
    ScriptRun run(
        "0.1 touch began 100 200\n"
        "0.3 touch moved 150 210 2\n"
        "0.5 touch ended 160 220\n"
        "0.7 touch began 5 5\n"
        "0.9 touch cancelled 6 6\n");
    run.Run(11, 0.1);
    struct Want {
        int count;
        TouchPhase phase;
        Vec2 position;
    };
    // One entry for each frame of 0.1 s. Events land on the odd frames, and the even ones show
    // what is left: a held touch turns Stationary and keeps its last position and count, and an
    // ended one is gone.
    const std::optional<Want> want[] = {
        std::nullopt,
        Want{1, TouchPhase::Began, {100, 200}},
        Want{1, TouchPhase::Stationary, {100, 200}},
        Want{2, TouchPhase::Moved, {150, 210}},
        Want{2, TouchPhase::Stationary, {150, 210}},
        Want{1, TouchPhase::Ended, {160, 220}},
        std::nullopt,
        Want{1, TouchPhase::Began, {5, 5}},
        Want{1, TouchPhase::Stationary, {5, 5}},
        Want{1, TouchPhase::Canceled, {6, 6}},
        std::nullopt,
    };
    ASSERT_EQ(run.frames.size(), std::size(want));
    for (std::size_t f = 0; f < run.frames.size(); ++f) {
        SCOPED_TRACE(testing::Message() << "frame " << f);
        const Seen& seen = run.frames[f];
        if (!want[f]) {
            // Without a touch, only the count has a meaning to check.
            EXPECT_EQ(seen.count, 0);
            continue;
        }
        EXPECT_EQ(seen.count, want[f]->count);
        EXPECT_EQ(seen.phase, want[f]->phase);
        EXPECT_EQ(seen.position, want[f]->position);
    }
}

// The swipe due at 0.2 begins on frame 2 and ends on frame 3. The touch due at 0.3 would share
// that frame, so it is put off to frame 4.
TEST(InputScript, ASwipeBeginsAtTheScreenCentreAndEndsItsLengthAwayOnTheNextFrame) {
    struct Case {
        const char* swipe;
        Vec2 end;  // on a screen of 800 by 600, y upward
    };
    // The number is the length of the swipe: up 80 goes from y 300 to 380. Without one the length
    // is 60, so right ends at x 460.
    for (const Case c : {Case{"swipe up 80", {400, 380}}, Case{"swipe down 10", {400, 290}},
                         Case{"swipe left 50", {350, 300}}, Case{"swipe right", {460, 300}}}) {
        SCOPED_TRACE(c.swipe);
        // A touch due on the frame the swipe ends must wait for a frame of its own.
        ScriptRun run("0.2 " + std::string(c.swipe) + "\n0.3 touch began 5 5\n");
        // Set after the script was parsed but before any frame runs, so the centre has to be
        // worked out when the swipe is applied.
        run.w.engine.screen() = engine::Screen{800, 600};
        run.Run(6, 0.1);
        ASSERT_EQ(run.frames.size(), 6u);
        EXPECT_EQ(run.frames[1].count, 0);
        EXPECT_EQ(run.frames[2].count, 1);
        EXPECT_EQ(run.frames[2].phase, TouchPhase::Began);
        EXPECT_EQ(run.frames[2].position, (Vec2{400, 300}));
        EXPECT_EQ(run.frames[3].count, 1);
        EXPECT_EQ(run.frames[3].phase, TouchPhase::Ended);
        EXPECT_EQ(run.frames[3].position, c.end);
        EXPECT_EQ(run.frames[4].phase, TouchPhase::Began);
        EXPECT_EQ(run.frames[4].position, (Vec2{5, 5}));
        EXPECT_EQ(run.frames[5].phase, TouchPhase::Stationary);
    }
}

}  // namespace
