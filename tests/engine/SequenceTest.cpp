/*
 * Checks how coroutine sequences start, wait and stop as a scene runs its frames. The coroutines
 * at the top do the steps and write notes such as "after@3", with the frame they ran in; each test
 * starts some from a Probe hook, runs a number of frames and compares the notes or the frame in
 * which a wait ended. Frames count from 0, and a wait ends in a later frame than the one it began
 * in, even a wait of zero. FrameGuard counters show when a stopped coroutine was destroyed.
 */
#include "engine/Sequence.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "EngineFixture.hpp"
#include "engine/Component.hpp"
#include "engine/Engine.hpp"

namespace {

using enginetest::FrameGuard;
using enginetest::Probe;
using enginetest::World;
using Log = std::vector<std::string>;

std::string At(const std::string& what, engine::Engine& e) {
    return what + "@" + std::to_string(e.time().frameCount);
}

engine::Sequence BeforeAndAfter(Log* log, engine::Engine* e, float seconds) {
    log->push_back(At("before", *e));
    co_await engine::Wait(seconds);
    log->push_back(At("after", *e));
}

// Leaves the result empty until the wait is over, so a test can tell a wait that has not ended
// from one that ended in some frame.
engine::Sequence NoteWaitEnd(engine::Engine* e, float seconds,
                             std::optional<std::uint64_t>* endedOn) {
    co_await engine::Wait(seconds);
    *endedOn = e->time().frameCount;
}

// Ticks once per `every` seconds, forever, noting each tick in the log.
engine::Sequence Ticker(std::string name, Log* log, engine::Engine* e, float every,
                        int* destroyed) {
    FrameGuard guard{destroyed};
    for (;;) {
        co_await engine::Wait(every);
        // The name is a parameter by value and so lives in the coroutine frame. As a reference it
        // would dangle by the first tick, since the callers pass a temporary string.
        log->push_back(At(name, *e));
    }
}

engine::Sequence Inner(Log* log, engine::Engine* e) {
    log->push_back(At("inner first", *e));
    co_await engine::Wait(0.0f);
    log->push_back(At("inner resumed", *e));
}

engine::Sequence Outer(Probe* owner, Log* log) {
    engine::Engine* e = &owner->engine();
    co_await engine::Wait(0.1f);
    log->push_back(At("outer resumed", *e));
    owner->StartSequence(Inner(log, e));
    log->push_back(At("outer continues", *e));
    // Keeps this sequence alive for the rest of the test, so the inner one is resumed while the
    // one that started it is still waiting.
    co_await engine::Wait(10.0f);
}

engine::Sequence StopOwnerFromStep(Probe* owner, Log* log, int* destroyed) {
    FrameGuard guard{destroyed};
    engine::Engine* e = &owner->engine();
    co_await engine::Wait(0.0f);
    log->push_back(At("stopping", *e));
    // The caller is one of the sequences being stopped. A coroutine may only be destroyed while it
    // is suspended, so its own frame has to last until the next co_await.
    owner->StopAllSequences();
    // The step goes on to its next wait; only then does the sequence end.
    log->push_back(At("rest of step", *e));
    co_await engine::Wait(0.0f);
    log->push_back(At("resumed after stop", *e));
}

engine::Sequence Restart(Probe* owner, Log* log) {
    co_await engine::Wait(0.0f);
    owner->StopAllSequences();
    // The new sequence has the same owner as those just stopped, so ending the marked step later
    // must not take this one with it.
    owner->StartSequence(BeforeAndAfter(log, &owner->engine(), 0.0f));
    co_await engine::Wait(0.0f);
    // Reached only if the stop failed; the expected log has no such entry.
    log->push_back("the stopped sequence resumed");
}

TEST(Sequence, StepsBeforeTheFirstWaitRunInsideTheStartingCall) {
    World w;
    Log log;
    w.Load("S", [&](engine::Scene& s) {
        auto& p = s.CreateObject("A").AddComponent<Probe>();
        p.onStart = [&](Probe& self) {
            self.StartSequence(BeforeAndAfter(&log, &self.engine(), 0.05f));
            log.push_back("StartSequence returned");
        };
    });
    w.Frames(1);
    EXPECT_EQ(log, (Log{"before@0", "StartSequence returned"}));
    // 0.05 seconds are 3 frames of 1/60, so a wait begun in frame 0 ends in frame 3, the last of
    // these.
    w.Frames(3);
    EXPECT_EQ(log, (Log{"before@0", "StartSequence returned", "after@3"}));
    EXPECT_EQ(w.engine.activeScene()->sequences().Count(), 0u);
}

TEST(Sequence, WaitEndsOnTheFirstFrameItsScaledTimeHasFullyPassed) {
    struct Case {
        float seconds;
        float dt;
        float timeScale;
        std::uint64_t endFrame;
    };
    const Case cases[] = {
        {2.25f, 1.0f / 60.0f, 1.0f, 135},  // float frame times must not make it one frame late
        {0.0f, 1.0f / 60.0f, 1.0f, 1},     // even a zero wait outlasts the frame it began in
        {1.0f, 0.25f, 1.0f, 4},
        {0.5f, 0.1f, 1.0f, 5},
        {0.3f, 0.1f, 1.0f, 3},  // 0.1f and 0.3f round apart: exact comparison would end on 4
        {1.0f, 1.0f / 60.0f, 0.5f, 120},  // scaled time runs at half speed
        {2.25f, 1.0f / 60.0f, 2.0f, 68},  // 67.5 frames of scaled time: the 68th completes it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.seconds << " s at dt " << c.dt << " scale " << c.timeScale);
        World w;
        std::optional<std::uint64_t> endedOn;
        // Set before the world's first scene is loaded; the expected 120 and 68 come out only if
        // that load leaves the scale alone.
        w.engine.time().timeScale = c.timeScale;
        w.Load("S", [&](engine::Scene& s) {
            s.CreateObject("A").AddComponent<Probe>().onStart = [&](Probe& self) {
                self.StartSequence(NoteWaitEnd(&self.engine(), c.seconds, &endedOn));
            };
        });
        // Five frames more than needed, so a wait that ends slightly late is reported with its
        // frame instead of as an empty result.
        w.Frames(static_cast<int>(c.endFrame) + 5, c.dt);
        EXPECT_EQ(endedOn, c.endFrame);
    }
}

TEST(Sequence, WaitsStandStillWhileTimeScaleIsZero) {
    World w;
    std::optional<std::uint64_t> endedOn;
    w.Load("S", [&](engine::Scene& s) {
        s.CreateObject("A").AddComponent<Probe>().onStart = [&](Probe& self) {
            self.StartSequence(NoteWaitEnd(&self.engine(), 0.5f, &endedOn));
        };
    });
    w.Frames(10);
    w.engine.time().timeScale = 0.0f;
    // These are frames 10 to 1009. No scaled time passes in them, so the end moves from frame 30
    // to frame 1030.
    w.Frames(1000);
    EXPECT_FALSE(endedOn.has_value());
    w.engine.time().timeScale = 1.0f;
    w.Frames(40);
    // 10 frames ran before the pause; the remaining 20 frames of the half second follow it.
    EXPECT_EQ(endedOn, 1030u);
}

TEST(Sequence, StartedInsideAStepRunsAtOnceButResumesOnlyOnALaterFrame) {
    World w;
    Log log;
    w.Load("S", [&](engine::Scene& s) {
        s.CreateObject("A").AddComponent<Probe>().onStart = [&](Probe& self) {
            self.StartSequence(Outer(&self, &log));
        };
    });
    w.Frames(12);
    // 0.1 seconds are 6 frames. The inner sequence runs up to its wait inside the outer step, so
    // its first note comes between the two outer ones. Its zero wait must not end in frame 6,
    // though the sequences of that frame are still being run.
    EXPECT_EQ(log,
              (Log{"outer resumed@6", "inner first@6", "outer continues@6", "inner resumed@7"}));
}

TEST(Sequence, StartedInUpdateResumesNoEarlierThanTheNextFrame) {
    World w;
    Log log;
    w.Load("S", [&](engine::Scene& s) {
        s.CreateObject("A").AddComponent<Probe>().onUpdate = [&](Probe& self) {
            if (self.frame() == 3) {
                // The sequence phase comes after the updates of the same frame, so a zero wait
                // begun here could be taken as over in frame 3 already; the log demands frame 4.
                self.StartSequence(BeforeAndAfter(&log, &self.engine(), 0.0f));
            }
        };
    });
    w.Frames(6);
    EXPECT_EQ(log, (Log{"before@3", "after@4"}));
}

TEST(Sequence, StopAllSequencesEndsOnlyThatBehavioursSequences) {
    Log log;
    int destroyedA = 0;
    int destroyedB = 0;
    Probe* a = nullptr;
    // Declared after the counters: the scene destroys its sequences and components on exit.
    World w;
    w.Load("S", [&](engine::Scene& s) {
        a = &s.CreateObject("A").AddComponent<Probe>();
        a->onStart = [&](Probe& self) {
            self.StartSequence(Ticker("a1", &log, &self.engine(), 0.0f, &destroyedA));
            self.StartSequence(Ticker("a2", &log, &self.engine(), 0.0f, &destroyedA));
        };
        auto& b = s.CreateObject("B").AddComponent<Probe>();
        b.onStart = [&](Probe& self) {
            self.StartSequence(Ticker("b", &log, &self.engine(), 0.0f, &destroyedB));
        };
        b.onUpdate = [&](Probe& self) {
            if (self.frame() == 2) {
                // Called from another behaviour's update, when both of a's sequences are
                // suspended, so they can be destroyed before the call returns. The sequence phase
                // of frame 2 comes later, which is why a1 and a2 have no entry for it.
                a->StopAllSequences();
                EXPECT_EQ(destroyedA, 2) << "stopped frames are destroyed at once";
            }
        };
    });
    w.Frames(4);
    EXPECT_EQ(log, (Log{"a1@1", "a2@1", "b@1", "b@2", "b@3"}));
    EXPECT_EQ(destroyedB, 0);
    engine::SequenceRunner& runner = w.engine.activeScene()->sequences();
    EXPECT_EQ(runner.CountOf(a), 0u);
    EXPECT_EQ(runner.Count(), 1u);
}

TEST(Sequence, StoppingFromInsideARunningStepEndsItAtItsNextWait) {
    Log log;
    int destroyed = 0;
    int destroyedOther = 0;
    // Declared after the counters: the scene destroys its sequences and components on exit.
    World w;
    w.Load("S", [&](engine::Scene& s) {
        s.CreateObject("A").AddComponent<Probe>().onStart = [&](Probe& self) {
            // One sibling is resumed before the stopping step in the frame, one after it.
            self.StartSequence(Ticker("early", &log, &self.engine(), 0.0f, &destroyed));
            self.StartSequence(StopOwnerFromStep(&self, &log, &destroyed));
            // It is due in frame 1 like the other two, but its turn comes after the stop, so
            // "late" must never appear in the log.
            self.StartSequence(Ticker("late", &log, &self.engine(), 0.0f, &destroyed));
        };
        s.CreateObject("B").AddComponent<Probe>().onStart = [&](Probe& self) {
            self.StartSequence(Ticker("other", &log, &self.engine(), 0.5f, &destroyedOther));
        };
    });
    w.Frames(1);
    EXPECT_TRUE(log.empty());
    w.Frames(1);
    EXPECT_EQ(log, (Log{"early@1", "stopping@1", "rest of step@1"}));
    // The two tickers and the stopping sequence itself, all gone by the end of the frame in which
    // the stop was made.
    EXPECT_EQ(destroyed, 3);
    w.Frames(60);
    // 62 frames have run, 0 to 61. The other behaviour's half-second ticks fall on 30 and 60,
    // unmoved by the stop in frame 1.
    EXPECT_EQ(log, (Log{"early@1", "stopping@1", "rest of step@1", "other@30", "other@60"}));
    EXPECT_EQ(destroyedOther, 0);
    EXPECT_EQ(w.engine.activeScene()->sequences().Count(), 1u);
}

TEST(Sequence, AStepThatStopsItsOwnerCanStartAFreshSequence) {
    World w;
    Log log;
    w.Load("S", [&](engine::Scene& s) {
        s.CreateObject("A").AddComponent<Probe>().onStart = [&](Probe& self) {
            self.StartSequence(Restart(&self, &log));
        };
    });
    w.Frames(4);
    EXPECT_EQ(log, (Log{"before@1", "after@2"}));
    // The stopped sequence is gone and the fresh one has finished, so neither is still counted.
    EXPECT_EQ(w.engine.activeScene()->sequences().Count(), 0u);
}

}  // namespace
