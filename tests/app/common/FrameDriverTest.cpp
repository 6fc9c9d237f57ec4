// The one order of a frame every program keeps, and the two ways a frame stops before it runs.
#include "app/common/FrameDriver.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/common/Session.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/Game.hpp"
#include "game/autopilot/Autopilot.hpp"

namespace {

// Notes each point of the frame it is asked at.
class NotingDriver final : public common::FrameDriver {
  public:
    mutable std::vector<std::string> notes;  // mutable: focusLost, a query, notes too
    // Handed back by FrameGoesOn; a case that sets it false expects the outcome Stopped and no
    // note after "scripted".
    bool letRun{true};

  protected:
    void AfterAutopilot(engine::Engine& /*engine*/) override { notes.emplace_back("steered"); }
    bool FrameGoesOn(engine::Engine& /*engine*/) override {
        notes.emplace_back("scripted");
        return letRun;
    }
    bool focusLost() const override {
        notes.emplace_back("focus");
        return false;
    }
    void BeforeRun(engine::Engine& /*engine*/) override { notes.emplace_back("before"); }
    // A quarter is exact in binary, so its text in Present is always "0.250000" and the notes can
    // be compared as strings.
    float NextStep() override {
        notes.emplace_back("step");
        return 0.25f;
    }
    // Notes the engine's frame count and the step it was handed, so "ran 1 0.250000" shows that
    // one frame ran and that NextStep's value got here unchanged.
    void Present(engine::Engine& engine, float dt) override {
        notes.emplace_back("ran " + std::to_string(engine.time().frameCount) + " " +
                           std::to_string(dt));
    }
};

std::unique_ptr<common::Session> Level() {
    common::SessionOptions options;
    options.data = ORBIVALE_SCENES_DIR;
    options.scene = "Level1";
    auto session = std::make_unique<common::Session>(
        std::move(options), [](const common::Session::Report& /*report*/) {
            return std::make_unique<engine::SettingsStore>();
        });
    std::string error;
    // EXPECT, not ASSERT: a fatal assertion returns void and can't be used in a function that
    // returns a value. After a failed start the session is still handed back.
    EXPECT_TRUE(session->Start(error)) << error;
    return session;
}

TEST(FrameDriver, StepsInTheOneOrderAndStopsBeforeTheFrameWhenTheScriptOrTheProgramSays) {
    using Outcome = common::FrameDriver::Outcome;
    struct Case {
        const char* name;
        bool autopilot;
        bool scriptQuits;
        bool letRun;
        Outcome outcome;
        std::vector<std::string> notes;
    };
    // The notes are compared whole, so a step that is missing, extra or out of order fails the
    // case. The script's quit is met before FrameGoesOn is asked, hence no "scripted" there.
    const std::vector<Case> cases = {
        {"a frame driven by both",
         true,
         false,
         true,
         Outcome::Ran,
         {"steered", "script", "scripted", "focus", "before", "step", "ran 1 0.250000"}},
        {"no autopilot: nothing steered",
         false,
         false,
         true,
         Outcome::Ran,
         {"script", "scripted", "focus", "before", "step", "ran 1 0.250000"}},
        {"the script's quit", true, true, true, Outcome::Quit, {"steered", "script"}},
        {"the program stops it", false, false, false, Outcome::Stopped, {"script", "scripted"}},
    };
    for (const Case& c : cases) {
        // A new session for each case keeps the frame count starting afresh; with a shared one the
        // second case would note "ran 2".
        auto session = Level();
        game::Autopilot autopilot;
        NotingDriver driver;
        driver.letRun = c.letRun;
        // The driver holds a bare pointer, so the autopilot is declared before it and outlives it.
        driver.autopilot = c.autopilot ? &autopilot : nullptr;
        driver.script = [&driver, &c](engine::Engine& /*engine*/, double time) {
            EXPECT_EQ(time, 2.5);
            driver.notes.emplace_back("script");
            return c.scriptQuits;
        };
        EXPECT_EQ(driver.Step(session->engine(), 2.5), c.outcome) << c.name;
        EXPECT_EQ(driver.notes, c.notes) << c.name;
    }
}

}  // namespace
