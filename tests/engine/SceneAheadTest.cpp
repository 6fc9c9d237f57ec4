// Scenes built ahead: the frame that asks for a load of the scene the engine built ahead does
// no build, the load still happens at the end of that frame, and a scene whose source says it
// is no longer current is built afresh.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"

namespace {

class CountingSource final : public engine::SceneSource {
  public:
    std::unique_ptr<engine::Scene> Build(std::string_view name, int buildIndex,
                                         engine::Engine& engine, std::string& error) override {
        builds.emplace_back(name);
        if (name == "Missing") {
            error = "Missing: no such scene";
            return nullptr;
        }
        auto scene = std::make_unique<engine::Scene>(std::string(name), buildIndex, engine);
        scene->CreateObject("Thing");
        return scene;
    }
    [[nodiscard]] bool BuildsAhead() const override { return ahead; }
    bool StillCurrent(const engine::Scene& scene) override {
        (void)scene;
        return current;
    }
    [[nodiscard]] std::vector<std::string> NextOf(const engine::Scene& active) const override {
        return active.name() == "Level" ? next : std::vector<std::string>{};
    }
    std::vector<std::string> builds;
    std::vector<std::string> next;  // after "Level"
    bool ahead{true};
    bool current{true};
};

constexpr float kFrame = 1.0f / 60.0f;

struct AheadWorld {
    CountingSource source;
    engine::Engine eng{engine::Services{}};
    AheadWorld() {
        eng.scenes().SetSource(&source);
        eng.scenes().SetBuildOrder({"Home", "Level"});
        std::string error;
        EXPECT_TRUE(eng.scenes().LoadNow("Level", error)) << error;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            eng.RunFrame(kFrame);
        }
    }
};

TEST(SceneAhead, TheSceneAndHomeAreBuiltHalfASecondInAndALoadOfEitherTakesItsFrameNoBuild) {
    for (const char* next : {"Level", "Home"}) {
        AheadWorld w;
        w.Frames(29);
        EXPECT_EQ(w.source.builds, (std::vector<std::string>{"Level"}));
        w.Frames(1);
        EXPECT_EQ(w.source.builds, (std::vector<std::string>{"Level", "Level", "Home"}));
        const engine::Scene* before = w.eng.activeScene();
        w.eng.scenes().LoadScene(next);
        w.eng.RunFrame(kFrame);
        EXPECT_TRUE(w.eng.sceneChanged()) << "loaded at the end of the frame that asked";
        EXPECT_NE(w.eng.activeScene(), before);
        EXPECT_EQ(w.eng.activeScene()->name(), next);
        EXPECT_EQ(w.source.builds.size(), 3u) << next << " was built again";
    }
}

// The other scenes the rules may load next are built one a call, once the scene and home are,
// each once (one that fails is not tried again), and a load of one takes its frame no build.
TEST(SceneAhead, TheScenesTheRulesMayLoadNextAreBuiltOneACallAndTakenAtTheirLoad) {
    AheadWorld w;
    w.source.next = {"Home", "Over", "Missing", "Next"};
    EXPECT_FALSE(w.eng.builtAhead());
    w.Frames(30);
    ASSERT_TRUE(w.eng.builtAhead());
    ASSERT_EQ(w.source.builds.size(), 3u);
    // "Home" is built already; "Missing" builds nothing.
    w.source.builds.clear();
    EXPECT_TRUE(w.eng.scenes().PrepareMore());
    EXPECT_EQ(w.source.builds, (std::vector<std::string>{"Over"}));
    EXPECT_TRUE(w.eng.scenes().PrepareMore());
    EXPECT_TRUE(w.eng.scenes().PrepareMore());
    EXPECT_FALSE(w.eng.scenes().PrepareMore()) << "nothing left to build";
    EXPECT_FALSE(w.eng.scenes().PrepareMore());
    EXPECT_EQ(w.source.builds, (std::vector<std::string>{"Over", "Missing", "Next"}));
    w.eng.scenes().LoadScene("Next");
    w.eng.RunFrame(kFrame);
    ASSERT_EQ(w.eng.activeScene()->name(), "Next");
    EXPECT_EQ(w.source.builds.size(), 3u) << "the load took the scene built ahead";
    EXPECT_FALSE(w.eng.builtAhead()) << "a new scene builds its own next ones";
}

TEST(SceneAhead, AScenesNoLongerCurrentOrASourceThatCannotTellBuildsOnLoad) {
    struct Case {
        bool ahead;
        bool current;
        std::size_t builds;  // by the end of the load
    };
    for (const Case c : {Case{true, false, 4}, Case{false, true, 2}}) {
        AheadWorld w;
        w.source.ahead = c.ahead;
        w.source.current = c.current;
        w.Frames(40);
        w.eng.scenes().LoadScene("Level");
        w.eng.RunFrame(kFrame);
        EXPECT_TRUE(w.eng.sceneChanged());
        EXPECT_EQ(w.source.builds.size(), c.builds) << c.ahead << c.current;
    }
}

}  // namespace
