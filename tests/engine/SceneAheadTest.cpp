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
        (void)error;
        builds.emplace_back(name);
        auto scene = std::make_unique<engine::Scene>(std::string(name), buildIndex, engine);
        scene->CreateObject("Thing");
        return scene;
    }
    [[nodiscard]] bool BuildsAhead() const override { return ahead; }
    bool StillCurrent(const engine::Scene& scene) override {
        (void)scene;
        return current;
    }
    std::vector<std::string> builds;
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
