// Scenes built ahead a step at a time: the first scene before any is active, and the ones the
// rules may load next, each taken by its load once built, and a build a load overtakes dropped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"

namespace {

// Builds every scene in three steps; counts the steps and the builds done whole.
class SteppingSource final : public engine::SceneSource {
  public:
    class ThreeSteps final : public engine::SceneBuild {
      public:
        ThreeSteps(SteppingSource& source, std::string name, int buildIndex, engine::Engine& e)
            : source_(source), name_(std::move(name)), buildIndex_(buildIndex), engine_(e) {}
        bool Step() override {
            source_.steps.push_back(name_);
            return ++done_ < 3;
        }
        std::unique_ptr<engine::Scene> Take(std::string& error) override {
            if (done_ < 3) {
                source_.taken.push_back(name_ + " unfinished");
            }
            if (name_ == "Missing") {
                error = "Missing: no such scene";
                return nullptr;
            }
            return std::make_unique<engine::Scene>(name_, buildIndex_, engine_);
        }

      private:
        SteppingSource& source_;
        std::string name_;
        int buildIndex_;
        engine::Engine& engine_;
        int done_{0};
    };

    std::unique_ptr<engine::Scene> Build(std::string_view name, int buildIndex,
                                         engine::Engine& engine, std::string& error) override {
        builds.emplace_back(name);
        if (name == "Missing") {
            error = "Missing: no such scene";
            return nullptr;
        }
        return std::make_unique<engine::Scene>(std::string(name), buildIndex, engine);
    }
    std::unique_ptr<engine::SceneBuild> StartBuild(std::string_view name, int buildIndex,
                                                   engine::Engine& engine) override {
        return std::make_unique<ThreeSteps>(*this, std::string(name), buildIndex, engine);
    }
    [[nodiscard]] bool BuildsAhead() const override { return true; }
    bool StillCurrent(const engine::Scene& scene) override {
        (void)scene;
        return true;
    }
    [[nodiscard]] std::vector<std::string> NextOf(const engine::Scene& active) const override {
        return active.name() == "Level" ? next : std::vector<std::string>{};
    }

    std::vector<std::string> builds;  // whole
    std::vector<std::string> steps;   // a name a step
    std::vector<std::string> taken;   // builds taken before their last step
    std::vector<std::string> next{"Over", "Missing", "Next"};
};

constexpr float kFrame = 1.0f / 60.0f;

struct World {
    SteppingSource source;
    engine::Engine eng{engine::Services{}};
    World() {
        eng.scenes().SetSource(&source);
        eng.scenes().SetBuildOrder({"Home", "Level"});
    }
};

TEST(SceneSteps, TheFirstSceneIsBuiltAStepACallBeforeAnyIsActiveAndItsLoadTakesIt) {
    World w;
    ASSERT_EQ(w.eng.activeScene(), nullptr);
    EXPECT_TRUE(w.eng.scenes().PrepareStep("Home"));
    EXPECT_TRUE(w.eng.scenes().PrepareStep("Home"));
    EXPECT_FALSE(w.eng.scenes().PrepareStep("Home")) << "built in its third step";
    EXPECT_FALSE(w.eng.scenes().PrepareStep("Home")) << "built already";
    EXPECT_EQ(w.source.steps, (std::vector<std::string>{"Home", "Home", "Home"}));
    std::string error;
    ASSERT_TRUE(w.eng.scenes().LoadNow("Home", error)) << error;
    EXPECT_EQ(w.eng.activeScene()->name(), "Home");
    EXPECT_EQ(w.eng.activeScene()->buildIndex(), 0);
    EXPECT_TRUE(w.source.builds.empty()) << "the load took the scene built in steps";
    EXPECT_TRUE(w.source.taken.empty());

    // One that fails is not started again and again; its load says why.
    EXPECT_TRUE(w.eng.scenes().PrepareStep("Missing"));
    EXPECT_TRUE(w.eng.scenes().PrepareStep("Missing"));
    EXPECT_FALSE(w.eng.scenes().PrepareStep("Missing"));
    EXPECT_FALSE(w.eng.scenes().PrepareStep("Missing"));
    EXPECT_EQ(w.source.steps.size(), 6u);
    EXPECT_FALSE(w.eng.scenes().LoadNow("Missing", error));
    EXPECT_EQ(error, "Missing: no such scene");
}

TEST(SceneSteps, TheScenesTheRulesMayLoadNextAreBuiltAStepACallEachOnce) {
    World w;
    std::string error;
    ASSERT_TRUE(w.eng.scenes().LoadNow("Level", error)) << error;
    int calls = 0;
    while (w.eng.scenes().PrepareMoreStep()) {
        ++calls;
        ASSERT_LT(calls, 100);
    }
    EXPECT_EQ(calls, 9) << "three scenes of three steps";
    EXPECT_FALSE(w.eng.scenes().PrepareMoreStep());
    EXPECT_EQ(w.source.steps.size(), 9u) << "nothing built twice, not even the one that failed";
    EXPECT_TRUE(w.source.taken.empty());
    w.source.builds.clear();
    w.eng.scenes().LoadScene("Next");
    w.eng.RunFrame(kFrame);
    ASSERT_EQ(w.eng.activeScene()->name(), "Next");
    EXPECT_TRUE(w.source.builds.empty()) << "the load took the scene built ahead";
}

// A load that comes before a build in steps is over builds its scene whole, and the half-made
// one is dropped, never taken; a build in steps is finished at once when asked for whole.
TEST(SceneSteps, ALoadOvertakesABuildInStepsAndAWholeBuildFinishesIt) {
    World w;
    std::string error;
    ASSERT_TRUE(w.eng.scenes().LoadNow("Level", error)) << error;
    w.source.builds.clear();
    ASSERT_TRUE(w.eng.scenes().PrepareMoreStep());
    w.eng.scenes().LoadScene("Over");
    w.eng.RunFrame(kFrame);
    ASSERT_EQ(w.eng.activeScene()->name(), "Over");
    EXPECT_EQ(w.source.builds, std::vector<std::string>{"Over"});
    EXPECT_FALSE(w.eng.scenes().PrepareMoreStep()) << "nothing follows Over";
    EXPECT_TRUE(w.source.taken.empty());

    ASSERT_TRUE(w.eng.scenes().LoadNow("Level", error)) << error;
    w.source.builds.clear();
    w.source.steps.clear();
    ASSERT_TRUE(w.eng.scenes().PrepareMoreStep());
    EXPECT_TRUE(w.eng.scenes().PrepareMore());
    EXPECT_EQ(w.source.steps, (std::vector<std::string>{"Over", "Over", "Over"}));
    EXPECT_TRUE(w.eng.scenes().PrepareMore()) << "then Missing, built whole";
    EXPECT_EQ(w.source.builds, std::vector<std::string>{"Missing"});
}

}  // namespace
