#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "EngineFixture.hpp"
#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Trigger.hpp"

namespace {

using engine::TriggerArea;
using engine::Vec2;
using enginetest::Probe;
using enginetest::World;
using Log = std::vector<std::string>;
using Shape = TriggerArea::Shape;

// Holds a trigger's settings apart from any object, so that a table of cases can exist before a
// scene does; Add copies them into a TriggerArea.
struct Area {
    Shape shape{Shape::Circle};
    Vec2 size{1.0f, 1.0f};
    float radius{0.5f};
    Vec2 offset{};
};

Area Circle(float radius, Vec2 offset = {}) {
    return {Shape::Circle, {}, radius, offset};
}
// w and h are full sides around the centre. Two Box(1, 1) whose centres are 0.9 apart overlap, as
// 0.5 + 0.5 is more than 0.9; at 1.1 apart they do not.
Area Box(float w, float h) {
    return {Shape::Box, {w, h}, 0.0f, {}};
}

// Each probe notes "receiver<-other@frame", so the log shows who heard of whom, and when.
class ContactWorld {
  public:
    World w;
    Log log;

    // The returned reference lets a test keep the object's address and move it between frames.
    engine::SceneObject& Add(engine::Scene& s, const std::string& name, const Area& area, Vec2 at,
                             engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o = s.CreateObject(name, parent);
        o.SetPosition(at);
        auto& t = o.AddComponent<TriggerArea>();
        t.shape = area.shape;
        t.size = area.size;
        t.radius = area.radius;
        t.offset = area.offset;
        // The callback keeps the address of this ContactWorld, which therefore must stay in place
        // and alive while frames run.
        o.AddComponent<Probe>().onContact = [this](Probe& self, engine::SceneObject& other) {
            log.push_back(self.gameObject().name() + "<-" + other.name() + "@" +
                          std::to_string(self.frame()));
        };
        return o;
    }

    engine::Scene& Load(const std::function<void(engine::Scene&)>& build) {
        return w.Load("Contacts", build);
    }
};

TEST(Contact, BeginningToOverlapTellsEachSideOnceNamingTheOther) {
    struct Case {
        const char* what;
        Area a;
        Area b;
        Vec2 bAt;  // a sits at the origin
        bool overlap;
    };
    // Several cases sit where a cruder test would go wrong. The circles at (0.8, 0.7) are less
    // than 1 apart on each axis, yet their distance is about 1.06, more than the radii's sum of 1.
    // The circle at (0.9, 0.9) is about 0.57 from the box's corner at (0.5, 0.5), beyond its
    // radius of 0.5. The offset circle is centred on x = 2, so the other at 2.8 is 0.8 away.
    const Case cases[] = {
        {"circles", Circle(0.5f), Circle(0.5f), {0.9f, 0.0f}, true},
        {"circles apart", Circle(0.5f), Circle(0.5f), {0.8f, 0.7f}, false},
        {"boxes corner to corner", Box(1, 1), Box(1, 1), {0.9f, 0.9f}, true},
        {"boxes apart in y only", Box(1, 1), Box(1, 1), {0.2f, 1.1f}, false},
        {"wide box and box", Box(3, 0.5f), Box(1, 1), {1.9f, 0.0f}, true},
        {"wide box and box above it", Box(3, 0.5f), Box(1, 1), {0.0f, 0.9f}, false},
        {"circle and box side", Circle(0.5f), Box(1, 1), {0.9f, 0.0f}, true},
        // Inside the box's bounds widened by the radius, yet clear of its rounded corner.
        {"circle beside box corner", Circle(0.5f), Box(1, 1), {0.9f, 0.9f}, false},
        {"box corner beside circle", Box(1, 1), Circle(0.5f), {0.9f, 0.9f}, false},
        {"wide box and circle at its end", Box(2, 0.5f), Circle(0.3f), {1.2f, 0.0f}, true},
        {"wide box and circle above it", Box(2, 0.5f), Circle(0.3f), {0.0f, 0.6f}, false},
        {"offset circle", Circle(0.5f, {2.0f, 0.0f}), Circle(0.5f), {2.8f, 0.0f}, true},
        {"offset circle, other at its object",
         Circle(0.5f, {2.0f, 0.0f}),
         Circle(0.5f),
         {0.0f, 0.0f},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ContactWorld cw;
        engine::SceneObject* b = nullptr;
        cw.Load([&](engine::Scene& s) {
            cw.Add(s, "A", c.a, {0.0f, 0.0f});
            // B starts far from A, so frame 0 passes without contact and the move below is what
            // begins it, in frame 1.
            b = &cw.Add(s, "B", c.b, {50.0f, 50.0f});
        });
        cw.w.Frames(1);
        b->SetPosition(c.bAt);
        // Three frames, though one would bring the contact: a report repeated in frame 2 or 3
        // would add lines and fail the comparison.
        cw.w.Frames(3);
        EXPECT_EQ(cw.log, (c.overlap ? Log{"A<-B@1", "B<-A@1"} : Log{}));
    }
}

TEST(Contact, NoSecondEventUntilTheySeparateAndOverlapAgain) {
    ContactWorld cw;
    engine::SceneObject* b = nullptr;
    cw.Load([&](engine::Scene& s) {
        cw.Add(s, "A", Circle(0.5f), {0.0f, 0.0f});
        b = &cw.Add(s, "B", Box(1, 1), {0.5f, 0.0f});
    });
    // The two overlap as loaded, and that counts as a beginning: it is reported in frame 0.
    cw.w.Frames(1);
    EXPECT_EQ(cw.log, (Log{"A<-B@0", "B<-A@0"}));
    // Moving while still overlapping is no new contact.
    b->SetPosition(Vec2{-0.5f, 0.2f});
    cw.w.Frames(3);
    b->SetPosition(Vec2{3.0f, 0.0f});
    // These are frames 4 and 5. The separation needs a frame of its own to be noticed, and it adds
    // nothing to the log.
    cw.w.Frames(2);
    EXPECT_EQ(cw.log.size(), 2u);
    b->SetPosition(Vec2{0.0f, 0.6f});
    // Frame 0, then three and two more, make this frame 6. The box's lower edge is at 0.6 - 0.5 =
    // 0.1, inside the circle's radius of 0.5.
    cw.w.Frames(2);
    EXPECT_EQ(cw.log, (Log{"A<-B@0", "B<-A@0", "A<-B@6", "B<-A@6"}));
}

TEST(Contact, LeavingPlayWhileOverlappingCountsAsSeparating) {
    // Each way of taking one side out: deactivating it, its parent, or its trigger area.
    enum class Out { Object, Parent, Area };
    for (const Out out : {Out::Object, Out::Parent, Out::Area}) {
        SCOPED_TRACE(static_cast<int>(out));
        ContactWorld cw;
        engine::SceneObject* holder = nullptr;
        engine::SceneObject* b = nullptr;
        cw.Load([&](engine::Scene& s) {
            cw.Add(s, "A", Circle(0.5f), {0.0f, 0.0f});
            holder = &s.CreateObject("holder");
            b = &cw.Add(s, "B", Circle(0.5f), {0.5f, 0.0f}, holder);
        });
        // The same switch takes B out and puts it back, so each way is undone by its own opposite.
        const auto setIn = [&](bool in) {
            switch (out) {
                case Out::Object:
                    b->SetActive(in);
                    break;
                case Out::Parent:
                    holder->SetActive(in);
                    break;
                case Out::Area:
                    b->GetComponent<TriggerArea>()->enabled = in;
                    break;
            }
        };
        cw.w.Frames(1);
        setIn(false);
        cw.w.Frames(2);
        EXPECT_EQ(cw.log.size(), 2u) << "no contact while out of play";
        // B has not moved since loading, so only its return to play can cause the second pair of
        // lines. Frames 1 and 2 ran without it, hence the 3.
        setIn(true);
        cw.w.Frames(2);
        EXPECT_EQ(cw.log, (Log{"A<-B@0", "B<-A@0", "A<-B@3", "B<-A@3"}));
    }
}

// A trigger switched off from the start is looked at only once it is switched on; one whose
// partners are out may come and go unseen; one in a live pair switched off ends its contact.
TEST(Contact, TriggersSwitchedOnAndOffInPlayAreSeenTheFrameAfter) {
    ContactWorld cw;
    engine::SceneObject* b = nullptr;
    engine::SceneObject* c = nullptr;
    cw.Load([&](engine::Scene& s) {
        cw.Add(s, "A", Circle(0.5f), {0.0f, 0.0f});
        b = &cw.Add(s, "B", Circle(0.5f), {0.5f, 0.0f});
        b->GetComponent<TriggerArea>()->enabled = false;
        c = &cw.Add(s, "C", Circle(0.5f), {10.0f, 0.0f});
        c->GetComponent<TriggerArea>()->enabled = false;
    });
    const auto area = [](engine::SceneObject* o) { return o->GetComponent<TriggerArea>(); };
    cw.w.Frames(2);
    EXPECT_TRUE(cw.log.empty());
    area(b)->enabled = true;  // on: B and A touch
    cw.w.Frames(1);
    EXPECT_EQ(cw.log, (Log{"A<-B@2", "B<-A@2"}));
    area(c)->enabled = true;  // far from both
    cw.w.Frames(1);
    area(c)->enabled = false;
    c->SetPosition(Vec2{0.2f, 0.0f});
    cw.w.Frames(2);
    EXPECT_EQ(cw.log.size(), 2u) << "a switched-off trigger touches nothing";
    area(b)->enabled = false;  // the contact of A and B ends...
    cw.w.Frames(1);
    area(b)->enabled = true;  // ...so it begins again
    area(c)->enabled = true;
    cw.w.Frames(1);
    EXPECT_EQ(cw.log, (Log{"A<-B@2", "B<-A@2", "A<-B@7", "B<-A@7", "A<-C@7", "C<-A@7", "B<-C@7",
                           "C<-B@7"}));
}

TEST(Contact, EveryBehaviourOfTheObjectHearsOfEveryOtherItEnters) {
    ContactWorld cw;
    cw.Load([&](engine::Scene& s) {
        // A's radius of 1 plus 0.5 reaches both neighbours at distance 1, while B and C are 2
        // apart with radii that add up to 1.
        engine::SceneObject& a = cw.Add(s, "A", Circle(1.0f), {0.0f, 0.0f});
        a.AddComponent<Probe>().onContact = [&cw](Probe&, engine::SceneObject& other) {
            cw.log.push_back("A second<-" + other.name());
        };
        cw.Add(s, "B", Circle(0.5f), {1.0f, 0.0f});
        cw.Add(s, "C", Circle(0.5f), {-1.0f, 0.0f});
        // B and C do not reach each other.
    });
    cw.w.Frames(2);
    // Sorted, as this test is about who hears and not in what order. A space sorts before '<',
    // which puts the "A second" lines first.
    std::sort(cw.log.begin(), cw.log.end());
    EXPECT_EQ(cw.log, (Log{"A second<-B", "A second<-C", "A<-B@0", "A<-C@0", "B<-A@0", "C<-A@0"}));
}

TEST(Contact, ABehaviourMayAddComponentsToItsObjectWhileHearingOfAContact) {
    ContactWorld cw;
    int added = 0;
    cw.Load([&](engine::Scene& s) {
        engine::SceneObject& a = cw.Add(s, "A", Circle(0.5f), {0.0f, 0.0f});
        // Replaces the callback that Add installed, which is why A's line has no frame number
        // here.
        a.GetComponent<Probe>()->onContact = [&](Probe& self, engine::SceneObject& other) {
            // Enough new parts that the object's list of components must grow.
            for (int i = 0; i < 64; ++i) {
                self.gameObject().AddComponent<Probe>().onContact =
                    [&](Probe&, engine::SceneObject&) { ++added; };
            }
            cw.log.push_back("A<-" + other.name());
        };
        // This probe comes after the one that adds parts, so it is heard only if the round goes on
        // correctly once the list has grown.
        a.AddComponent<Probe>().onContact = [&cw](Probe&, engine::SceneObject& other) {
            cw.log.push_back("A second<-" + other.name());
        };
        cw.Add(s, "B", Circle(0.5f), {0.5f, 0.0f});
    });
    cw.w.Frames(1);
    // Parts added while the news goes round did not exist when the contact began.
    EXPECT_EQ(cw.log, (Log{"A<-B", "A second<-B", "B<-A@0"}));
    // Each of the 64 new probes would raise the count if it were told of this contact.
    EXPECT_EQ(added, 0);
}

}  // namespace

// A behaviour that acts only on contacts with objects tagged "Hero".
class HeroWatcher final : public engine::Behaviour {
  public:
    // Not owned, and used without a check: it must be set before the first contact.
    Log* log{nullptr};
    void OnTriggerEnter(engine::SceneObject& other) override {
        log->push_back(gameObject().name() + "<-" + other.name());
    }
    // Narrows which contacts are looked for on this behaviour's account. OnTriggerEnter does not
    // check the tag itself.
    [[nodiscard]] std::string_view ContactTag() const override { return "Hero"; }
};

TEST(Contact, OnlyPairsAHandlerActsOnAreLookedForAndARetaggedObjectCountsFromTheNextFrame) {
    ContactWorld cw;
    engine::SceneObject* third = nullptr;
    cw.Load([&](engine::Scene& s) {
        // Three watchers piled on one spot, none of them the hero: they pass each other by.
        for (const char* name : {"W1", "W2", "W3"}) {
            engine::SceneObject& o = s.CreateObject(name);
            o.SetTag("Watcher");
            o.AddComponent<TriggerArea>().radius = 0.5f;
            o.AddComponent<HeroWatcher>().log = &cw.log;
        }
        // Kept so that the watcher can be retagged after the first frame.
        third = s.Find("W3");
        engine::SceneObject& hero = cw.Add(s, "H", Circle(0.5f), {0.2f, 0.0f});
        hero.SetTag("Hero");
    });
    cw.w.Frames(1);
    // In the order the triggers were added: each watcher's pair with the hero, both ways.
    EXPECT_EQ(cw.log, (Log{"W1<-H", "H<-W1@0", "W2<-H", "H<-W2@0", "W3<-H", "H<-W3@0"}));
    // Cleared so that the next comparison holds the second frame's contacts alone.
    cw.log.clear();
    third->SetTag("Hero");
    // Nothing has moved; the new tag alone makes these pairs count. W3 hears of W1 although W1 is
    // no hero: one side's interest is enough for both to be told, so a handler cannot take it that
    // the other object carries its ContactTag. W3 and H were reported in the first frame and are
    // not reported again, and W1 and W2 still pass each other by.
    cw.w.Frames(1);
    // Now the hero to the others, who were already overlapping it but never heeded it.
    EXPECT_EQ(cw.log, (Log{"W1<-W3", "W3<-W1", "W2<-W3", "W3<-W2"}));
}
