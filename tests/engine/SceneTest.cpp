/*
 * Drives the engine through small scenes and checks three things: when a scene load takes effect,
 * in what order one frame does its work, and which objects a lookup returns. A test builds a scene
 * in a callback, hangs lambdas on its probes, runs a number of frames, then compares a log or
 * counter with the expected one. Frame numbers start at 0, so after two frames the next one to run
 * is frame 2. Logs and counters live on the test's stack and the callbacks hold references to
 * them, so the scene must not outlive them while it can still call back.
 */
#include "engine/Scene.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.hpp"
#include "engine/Engine.hpp"
#include "engine/SceneManager.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Trigger.hpp"
#include "engine/Ui.hpp"

namespace {

using enginetest::FrameGuard;
using enginetest::Probe;
using enginetest::World;
using Log = std::vector<std::string>;

// The loop has no exit, so the guard, a local of the coroutine, can only be destroyed when the
// engine destroys the suspended coroutine itself. That makes the counter proof that a scene load
// dropped the sequence.
engine::Sequence Forever(int* destroyed) {
    FrameGuard guard{destroyed};
    for (;;) {
        co_await engine::Wait(0.0f);
    }
}

// A component whose destruction the test can see, and a static that must outlive scenes.
class Tracked final : public engine::Behaviour {
  public:
    explicit Tracked(int* destroyed) : destroyed_(destroyed) {}
    // Counts through a pointer because the component is gone by the time the test looks. The
    // counter must therefore outlive the scene.
    ~Tracked() override { ++*destroyed_; }
    [[nodiscard]] bool HasFrameTick() const override { return false; }

    static inline int carried = 0;

  private:
    int* destroyed_;
};

// Joins name and listing position, so one comparison checks both which objects came back and where
// they stand in the scene. The object "d0" at position 1 becomes "d0/1".
std::vector<std::string> Names(const std::vector<engine::SceneObject*>& objects) {
    std::vector<std::string> out;
    for (const engine::SceneObject* o : objects) {
        out.push_back(o->name() + "/" + std::to_string(o->order()));
    }
    return out;
}

// --- Scene loads ---

TEST(SceneLoad, ARequestMadeDuringAFrameTakesEffectAtItsEnd) {
    World w;
    Log log;
    w.source.Define("Next", [](engine::Scene& s) { s.CreateObject("N"); });
    w.Load("First", [&](engine::Scene& s) {
        auto& requester = s.CreateObject("Requester").AddComponent<Probe>();
        requester.onUpdate = [&](Probe& self) {
            // Two frames run as 0 and 1 without a request, so the first check still sees "First".
            // The third frame is number 2, and the switch shows once it has ended.
            if (self.frame() == 2) {
                self.engine().scenes().LoadScene("Next");
            }
        };
        // Listed after the requester: the old scene still runs the rest of that frame.
        s.CreateObject("Later").AddComponent<Probe>().onUpdate = [&](Probe& self) {
            log.push_back(self.scene().name() + "@" + std::to_string(self.frame()));
        };
    });
    w.Frames(2);
    EXPECT_EQ(w.engine.activeScene()->name(), "First");
    w.Frames(1);
    EXPECT_EQ(w.engine.activeScene()->name(), "Next");
    // "First@2" is the point here: the request came earlier in that same frame, yet the later
    // object still got its update in the old scene.
    EXPECT_EQ(log, (Log{"First@0", "First@1", "First@2"}));
    w.Frames(2);
    // The two further frames belong to "Next", so the old scene's probes must add nothing and the
    // log stays at three entries.
    EXPECT_EQ(log.size(), 3u);
}

TEST(SceneLoad, TheLastOfSeveralRequestsInAFrameWins) {
    World w;
    for (const char* name : {"B", "C", "D"}) {
        w.source.Define(name, [](engine::Scene&) {});
    }
    // Positions in this list are the build indices: A is 0, B is 1, C is 2 and D is 3. The request
    // for scene 3 below is thus a request for D.
    w.engine.scenes().SetBuildOrder({"A", "B", "C", "D"});
    w.Load("A", [](engine::Scene& s) {
        s.CreateObject("R").AddComponent<Probe>().onUpdate = [](Probe& self) {
            self.engine().scenes().LoadScene("B");
            // A request by index competes with requests by name in the same slot, and the later
            // "C" must replace both kinds.
            self.engine().scenes().LoadScene(3);
            self.engine().scenes().LoadScene("C");
        };
    });
    w.Frames(1);
    EXPECT_EQ(w.engine.activeScene()->name(), "C");
    // C was asked for by name, and it still has to carry its index from the build order, 2.
    EXPECT_EQ(w.engine.activeScene()->buildIndex(), 2);
    // Requests that lost were never built.
    EXPECT_EQ(w.source.builds.count("B"), 0u);
    EXPECT_EQ(w.source.builds.count("D"), 0u);
}

TEST(SceneLoad, LoadingDestroysTheOldScenesSequencesAndComponentsButNotStatics) {
    int sequencesDestroyed = 0;
    int componentsDestroyed = 0;
    // Starts at -1 so that a "Next" that never started can be told from one that started and read
    // a carried value of 0.
    int carriedSeen = -1;
    // A static keeps its value between tests in one process, so it is reset here rather than
    // relied on to be 0.
    Tracked::carried = 0;
    // Declared after the counters: the scene destroys its sequences and components on exit.
    World w;
    w.source.Define("Next", [&](engine::Scene& s) {
        s.CreateObject("N").AddComponent<Probe>().onStart = [&](Probe&) {
            carriedSeen = Tracked::carried;
        };
    });
    w.Load("First", [&](engine::Scene& s) {
        s.CreateObject("T").AddComponent<Tracked>(&componentsDestroyed);
        s.CreateObject("U").AddComponent<Tracked>(&componentsDestroyed);
        s.CreateObject("P").AddComponent<Probe>().onStart = [&](Probe& self) {
            self.StartSequence(Forever(&sequencesDestroyed));
            self.StartSequence(Forever(&sequencesDestroyed));
            Tracked::carried = 7;
            // The request is made in frame 0, right after both sequences were started. One frame
            // is therefore enough to start them, load "Next" and destroy them.
            self.engine().scenes().LoadScene("Next");
        };
    });
    w.Frames(1);
    EXPECT_EQ(sequencesDestroyed, 2);
    EXPECT_EQ(componentsDestroyed, 2);
    // "Next" replaced "First" at the end of the previous frame, so its own start, which reads the
    // static, only runs in this one.
    w.Frames(1);
    EXPECT_EQ(carriedSeen, 7);
}

// Takes the engine and not the probe, since the time scale it changes belongs to the engine and so
// could carry over into the next scene.
engine::Sequence FreezeAfter(engine::Engine* e, float seconds) {
    co_await engine::Wait(seconds);
    e->time().timeScale = 0.0f;
}

TEST(SceneLoad, ASceneMovedOnToStartsRunningWhateverTheOldSceneFroze) {
    World w;
    w.source.Define("Next", [](engine::Scene& s) { s.CreateObject("N"); });
    w.Load("First", [&](engine::Scene& s) {
        auto& p = s.CreateObject("P").AddComponent<Probe>();
        // The old scene's last frame asks for the load and, later in the frame, stops time.
        p.onStart = [](Probe& self) { self.StartSequence(FreezeAfter(&self.engine(), 0.0f)); };
        // The sequence starts in frame 0 and resumes in frame 1. Updates come before sequences, so
        // in frame 1 the load is asked for first and time is stopped second, with the switch still
        // to come.
        p.onUpdate = [](Probe& self) {
            if (self.frame() == 1) {
                self.engine().scenes().LoadScene("Next");
            }
        };
    });
    w.Frames(2);
    ASSERT_EQ(w.engine.activeScene()->name(), "Next");
    // Without a reset as part of the load, the 0 set by the old scene's sequence would still stand
    // here and "Next" would open frozen.
    EXPECT_EQ(w.engine.time().timeScale, 1.0f);
}

TEST(SceneLoad, ASceneThatCannotBeBuiltIsLoggedAndTheActiveSceneGoesOn) {
    World w;
    std::vector<std::string> lines;
    // The line arrives as a view, so it is copied into a string before the callback returns.
    w.engine.log().SetSink([&](std::string_view line) { lines.emplace_back(line); });
    int updates = 0;
    w.Load("Here", [&](engine::Scene& s) {
        s.CreateObject("R").AddComponent<Probe>().onUpdate = [&](Probe& self) {
            ++updates;
            if (self.frame() == 0) {
                self.engine().scenes().LoadScene("Nowhere");
            } else if (self.frame() == 1) {
                // This test sets no build order, so index 5 names no scene. It covers the request
                // by index, as frame 0 covers the one by name.
                self.engine().scenes().LoadScene(5);
            }
        };
    });
    w.Frames(3);
    EXPECT_EQ(w.engine.activeScene()->name(), "Here");
    // One update for each of the three frames: neither failed load cost the running scene a frame.
    EXPECT_EQ(updates, 3);
    ASSERT_EQ(lines.size(), 2u);
    // Each line must name what was asked for, the scene's name in one case and its index in the
    // other, or the log would not tell which request failed.
    EXPECT_NE(lines[0].find("Nowhere"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find('5'), std::string::npos) << lines[1];
}

// --- The frame order ---

engine::Sequence NoteAfterAFrame(Log* log) {
    co_await engine::Wait(0.0f);
    log->push_back("sequence");
}

TEST(SceneFrame, AFrameRunsStartsThenUpdatesThenSequencesThenContactsThenTheLoad) {
    World w;
    Log log;
    w.source.Define("Next", [&](engine::Scene&) { log.push_back("load"); });
    engine::SceneObject* mover = nullptr;
    w.Load("S", [&](engine::Scene& s) {
        engine::SceneObject& still = s.CreateObject("still");
        still.AddComponent<engine::TriggerArea>();
        still.AddComponent<Probe>().onStart = [&](Probe& self) {
            self.StartSequence(NoteAfterAFrame(&log));
        };
        mover = &s.CreateObject("mover");
        // The mover is kept out of the first frame so that the sequence on "still" can start there
        // and be waiting. The next frame then has a start, an update, a resumed sequence and a new
        // contact all at once.
        mover->SetActive(false);
        mover->AddComponent<engine::TriggerArea>();
        auto& p = mover->AddComponent<Probe>();
        p.onStart = [&](Probe&) { log.push_back("start"); };
        p.onUpdate = [&](Probe& self) {
            log.push_back("update");
            // Asking from an update does not cut the frame short: the sequence and the contact
            // must still follow before "load" is logged.
            self.engine().scenes().LoadScene("Next");
        };
        p.onContact = [&](Probe&, engine::SceneObject&) { log.push_back("contact"); };
    });
    w.Frames(1);
    EXPECT_TRUE(log.empty());
    mover->SetActive(true);
    w.Frames(1);
    EXPECT_EQ(log, (Log{"start", "update", "sequence", "contact", "load"}));
}

// A press that leaves the scene is the last thing its frame does there: what it set up for the
// next scene (a cleared score, full lives) must not be undone by the rest of the old frame.
TEST(SceneFrame, APressThatAsksForALoadEndsItsFramesPlay) {
    // Both cases run the same scene and differ in what the first button does. The expected log
    // covers the second frame alone, since the first is only preparation.
    struct Case {
        const char* what;
        bool leaves;
        Log expected;
    };
    for (const Case& c :
         {Case{"a press that stays", false, Log{"stay", "other", "update", "sequence", "contact"}},
          Case{"a press that leaves", true, Log{"leave", "load"}}}) {
        SCOPED_TRACE(c.what);
        World w;
        Log log;
        engine::SceneObject* mover = nullptr;
        w.source.Define("Next", [&](engine::Scene&) { log.push_back("load"); });
        w.Load("S", [&](engine::Scene& s) {
            engine::SceneObject& still = s.CreateObject("still");
            still.AddComponent<engine::TriggerArea>();
            auto& probe = still.AddComponent<Probe>();
            probe.onStart = [&](Probe& self) { self.StartSequence(NoteAfterAFrame(&log)); };
            probe.onUpdate = [&](Probe& self) {
                // Frame 0 also runs this update, and logging it would put an entry ahead of the
                // presses.
                if (self.frame() == 1) {
                    log.push_back("update");
                }
            };
            mover = &s.CreateObject("mover");
            mover->SetActive(false);
            mover->AddComponent<engine::TriggerArea>();
            mover->AddComponent<Probe>().onContact = [&](Probe&, engine::SceneObject&) {
                log.push_back("contact");
            };
            s.CreateObject("first").AddComponent<engine::Button>().onClick = [&,
                                                                              leaves = c.leaves] {
                log.push_back(leaves ? "leave" : "stay");
                if (leaves) {
                    s.engine().scenes().LoadScene("Next");
                }
            };
            s.CreateObject("second").AddComponent<engine::Button>().onClick = [&] {
                log.push_back("other");
            };
        });
        w.Frames(1);             // starts: the sequence waits a frame
        mover->SetActive(true);  // the two areas meet in the coming frame
        ASSERT_TRUE(w.engine.QueuePress("first"));
        // Queued in both cases. After a press that stays it is delivered as "other"; after one
        // that leaves it must be dropped along with the updates, sequences and contacts.
        ASSERT_TRUE(w.engine.QueuePress("second"));
        w.Frames(1);
        EXPECT_EQ(log, c.expected);
    }
}

TEST(SceneFrame, StartRunsOnceOnTheFirstActiveFrameBeforeTheFirstUpdate) {
    World w;
    Log log;
    engine::SceneObject* late = nullptr;
    w.Load("S", [&](engine::Scene& s) {
        // The switch is listed first, so the object it turns on could update the same frame.
        s.CreateObject("Switch").AddComponent<Probe>().onUpdate = [&](Probe& self) {
            if (self.frame() == 3 || self.frame() == 7) {
                late->SetActive(true);
            } else if (self.frame() == 5) {
                late->SetActive(false);
            }
        };
        late = &s.CreateObject("Late");
        late->SetActive(false);
        auto& p = late->AddComponent<Probe>();
        p.onStart = [&](Probe& self) { log.push_back("start@" + std::to_string(self.frame())); };
        p.onUpdate = [&](Probe& self) { log.push_back("update@" + std::to_string(self.frame())); };
    });
    w.Frames(9);
    // Switched on by an update in frame 3, "Late" has missed that frame's starts, so it waits for
    // frame 4 instead of updating before it has started. In frame 5 it is switched off before its
    // turn comes. In frame 7 it has already started, so it updates at once and does not start
    // again.
    EXPECT_EQ(log, (Log{"start@4", "update@4", "update@7", "update@8"}));
}

TEST(SceneFrame, LowerStartOrderStartsFirstThenListingOrder) {
    World w;
    Log log;
    w.Load("S", [&](engine::Scene& s) {
        // Sorted by start order this gives -1, 0, 0, 2. The two zeros tie, and the one listed
        // first must go first.
        const std::pair<const char*, int> listed[] = {
            {"late", 2}, {"first zero", 0}, {"early", -1}, {"second zero", 0}};
        for (const auto& [name, order] : listed) {
            auto& p = s.CreateObject(name).AddComponent<Probe>();
            p.startOrder = order;
            p.onStart = [&log](Probe& self) { log.push_back(self.gameObject().name()); };
        }
    });
    w.Frames(1);
    EXPECT_EQ(log, (Log{"early", "first zero", "second zero", "late"}));
}

TEST(SceneFrame, UpdatesRunInListingOrderWhateverOrderTheBehavioursWereAdded) {
    World w;
    Log log;
    w.Load("S", [&](engine::Scene& s) {
        engine::SceneObject& first = s.CreateObject("first");
        engine::SceneObject& second = s.CreateObject("second");
        engine::SceneObject& third = s.CreateObject("third");
        const auto note = [&log](Probe& self) { log.push_back(self.gameObject().name()); };
        // Added as third, first, second, while the objects were created as first, second, third.
        // The log must follow the creation order in both frames.
        third.AddComponent<Probe>().onUpdate = note;
        first.AddComponent<Probe>().onUpdate = note;
        second.AddComponent<Probe>().onUpdate = note;
    });
    w.Frames(2);
    EXPECT_EQ(log, (Log{"first", "second", "third", "first", "second", "third"}));
}

TEST(SceneFrame, AnObjectInactiveThroughItsParentNeitherStartsNorUpdates) {
    World w;
    Log log;
    engine::SceneObject* parent = nullptr;
    w.Load("S", [&](engine::Scene& s) {
        parent = &s.CreateObject("parent");
        parent->SetActive(false);
        engine::SceneObject& child = s.CreateObject("child", parent);
        auto& p = child.AddComponent<Probe>();
        p.onStart = [&](Probe& self) { log.push_back("start@" + std::to_string(self.frame())); };
        p.onUpdate = [&](Probe& self) { log.push_back("update@" + std::to_string(self.frame())); };
    });
    w.Frames(2);
    EXPECT_TRUE(log.empty());
    // The child's own flag stays true throughout. Only the inactive parent holds it back, so code
    // that tests the child's flag alone would run it too early.
    EXPECT_TRUE(w.engine.activeScene()->FindAny("child")->activeSelf());
    parent->SetActive(true);
    w.Frames(1);
    // Frames 0 and 1 have passed without the child, so its first active frame is number 2, and
    // start and update both happen in it.
    EXPECT_EQ(log, (Log{"start@2", "update@2"}));
}

// --- Finding objects ---

TEST(SceneFind, FindReturnsTheFirstActiveObjectInListingOrder) {
    World w;
    engine::Scene& s = w.Load("S", [](engine::Scene& scene) {
        scene.CreateObject("Ghost");
        scene.CreateObject("Ghost");
        scene.CreateObject("Ghost");
    });
    engine::SceneObject& a = *s.objects()[0];
    engine::SceneObject& b = *s.objects()[1];
    engine::SceneObject& c = *s.objects()[2];
    EXPECT_EQ(s.Find("Ghost"), &a);

    a.SetActive(false);
    EXPECT_EQ(s.Find("Ghost"), &b);
    EXPECT_EQ(s.FindAny("Ghost"), &a);

    // With the first object inactive and this one renamed, only the third is still an active
    // "Ghost". The lookup has to notice a rename made after the scene was built.
    b.SetName("Blinky");
    EXPECT_EQ(s.Find("Ghost"), &c);
    EXPECT_EQ(s.Find("Blinky"), &b);

    // Renamed back, it is still found before c: the index follows the listing, not renames.
    a.SetActive(true);
    a.SetName("Other");
    a.SetName("Ghost");
    EXPECT_EQ(s.Find("Ghost"), &a);
    b.SetName("Ghost");
    a.SetActive(false);
    EXPECT_EQ(s.Find("Ghost"), &b);

    EXPECT_EQ(s.Find("Nobody"), nullptr);
    // All three are named "Ghost" again, so the null below comes from their being inactive and not
    // from a missing name.
    c.SetActive(false);
    b.SetActive(false);
    EXPECT_EQ(s.Find("Ghost"), nullptr);
}

TEST(SceneFind, FindSkipsObjectsInactiveThroughTheirParent) {
    World w;
    engine::Scene& s = w.Load("S", [](engine::Scene& scene) {
        engine::SceneObject& box = scene.CreateObject("Box");
        scene.CreateObject("Item", &box);
        scene.CreateObject("Item");
    });
    s.objects()[0]->SetActive(false);
    // The "Item" in the box comes first in the listing and is active by its own flag, but its
    // parent is not, so the lookup moves on to the one at position 2.
    EXPECT_EQ(s.Find("Item"), s.objects()[2].get());
}

TEST(SceneFind, FindAllWithTagListsOnlyActiveObjectsInListingOrder) {
    World w;
    engine::Scene& s = w.Load("S", [](engine::Scene& scene) {
        engine::SceneObject& group = scene.CreateObject("group");
        for (const char* name : {"d0", "d1", "d2", "d3"}) {
            scene.CreateObject(name, &group);
        }
        scene.CreateObject("d4");
    });
    // Positions are group 0, d0 to d3 at 1 to 4, and d4 at 5. The loop below tags d4, d2, d0 and
    // d1 in that order; d3 gets no tag, so it must stay out of the results.
    const auto& o = s.objects();
    // Tagged out of listing order, to show the list follows the scene and not the tagging.
    for (const std::size_t i : {5u, 3u, 1u, 2u}) {
        o[i]->SetTag("Dot");
    }
    EXPECT_EQ(Names(s.FindAllWithTag("Dot")), (Log{"d0/1", "d1/2", "d2/3", "d4/5"}));
    EXPECT_EQ(s.FindWithTag("Dot"), o[1].get());

    o[2]->SetActive(false);
    EXPECT_EQ(Names(s.FindAllWithTag("Dot")), (Log{"d0/1", "d2/3", "d4/5"}));
    // Switching off the group takes d0 and d2 with it, though their own flags are untouched. Only
    // d4, which has no parent, is left.
    o[0]->SetActive(false);
    EXPECT_EQ(Names(s.FindAllWithTag("Dot")), (Log{"d4/5"}));
    o[5]->SetTag("Untagged");
    EXPECT_TRUE(s.FindAllWithTag("Dot").empty());
    EXPECT_EQ(s.FindWithTag("Dot"), nullptr);
}

}  // namespace
