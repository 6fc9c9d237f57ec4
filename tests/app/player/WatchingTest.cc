// Watching a replay in a window, as the desktop and the browser both do: the bar along the foot
// sets the speed, pauses and skips a life; SHARE sends the replay's link; a game that does not
// come out as recorded is covered by a panel that says so, and held there until it is closed.

#include "app/common/Watching.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/common/Replays.hpp"
#include "app/common/Session.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"
#include "engine/sdl/SdlPlayer.hpp"
#include "engine/sdl/ShareSheet.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/GameState.hpp"
#include "tests/engine/sdl/SdlCanvas.hpp"
#include "tests/engine/sdl/SdlTestSupport.hpp"

namespace {

class WatchingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sdltest::UseHeadlessDrivers();
        engine::sdl::SdlPlayerOptions o = sdltest::PlayerOptions();
        o.report = [](std::string_view) {};
        std::string error;
        ASSERT_TRUE(player.Open(o, error)) << error;
        driver = std::make_unique<common::WindowDriver>(player, true);
    }

    // Starts watching `r` in a session of its own, as the programs do.
    void Watch(const game::replay::Replay& r) {
        watching = std::make_unique<common::Watching>(r);
        common::SessionOptions o = common::ReplaySession(r, ORBIVALE_SCENES_DIR);
        o.services = driver->services();
        session = std::make_unique<common::Session>(
            std::move(o), [](const auto&) { return std::make_unique<engine::SettingsStore>(); });
        driver->script = watching->Script(/*linger=*/90);
        std::string error;
        ASSERT_TRUE(session->Start(error)) << error;
    }

    engine::Engine& eng() { return session->engine(); }
    std::uint32_t gameFrame() { return game::State(eng()).tape.frame(); }

    // One shown frame: the window's events, then the watcher's frame.
    common::FrameDriver::Outcome Frame() {
        EXPECT_TRUE(player.ReadEvents(eng()));
        return watching->Frame(player, *driver, eng(), [] { return 0.0; });
    }
    // Presses one of the bar's buttons; it acts in the next frame.
    void Press(const char* name) {
        engine::SceneObject* o = eng().activeScene()->FindAny(name);
        ASSERT_NE(o, nullptr) << name;
        eng().QueuePress(*o);
        Frame();
    }
    static void Click(int x, int y) {
        for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
        }
    }

    engine::sdl::SdlPlayer player;
    std::unique_ptr<common::WindowDriver> driver;
    std::unique_ptr<common::Watching> watching;
    std::unique_ptr<common::Session> session;
};

game::replay::Replay Fixture(const std::string& name) {
    std::string error;
    auto r = common::ReadReplay(std::string(ORBIVALE_TEST_FIXTURES) + "/replays/" + name, error);
    EXPECT_TRUE(r) << error;
    return r.value_or(game::replay::Replay{});
}

TEST_F(WatchingTest, TheBarSetsTheSpeedPausesAndResumes) {
    Watch(Fixture("endless-no-turns.txt"));
    Frame();
    const engine::SceneObject* guide = eng().activeScene()->FindAny("Guide");
    ASSERT_NE(guide, nullptr);
    EXPECT_FALSE(guide->activeInHierarchy())
        << "the first game's guide is the player's, not a replay's";
    for (const char* name :
         {"WatchPause", "WatchOne", "WatchTwo", "WatchFour", "WatchSkip", "WatchShare"}) {
        engine::SceneObject* o = eng().activeScene()->FindAny(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_NE(o->GetComponent<engine::Button>(), nullptr) << name;
        EXPECT_NE(o->GetComponent<engine::Image>(), nullptr) << name << " is drawn as a button";
    }
    struct Case {
        const char* press;  // nullptr: Escape
        int framesAShownFrame;
        const char* title;
    };
    const Case cases[] = {
        {"WatchFour", 4, "REPLAY  4X"},      {"WatchTwo", 2, "REPLAY  2X"},
        {"WatchPause", 0, "REPLAY  PAUSED"}, {"WatchPause", 2, "REPLAY  2X"},  // resumes
        {nullptr, 0, "REPLAY  PAUSED"},      {nullptr, 2, "REPLAY  2X"},
        {"WatchOne", 1, "REPLAY  1X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press != nullptr ? c.press : "Escape");
        if (c.press != nullptr) {
            Press(c.press);
        } else {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
            SDL_PushEvent(&e);
            e.type = SDL_KEYUP;
            SDL_PushEvent(&e);
            Frame();
        }
        Frame();  // the title follows in the frame after the press
        const std::uint32_t before = gameFrame();
        EXPECT_EQ(Frame(), common::FrameDriver::Outcome::Ran);
        EXPECT_EQ(gameFrame() - before, static_cast<std::uint32_t>(c.framesAShownFrame));
        EXPECT_EQ(watching->speed(), c.framesAShownFrame);
        const auto* title = eng()
                                .activeScene()
                                ->FindAny(common::Watching::kTitle)
                                ->GetComponent<engine::TextLabel>();
        EXPECT_EQ(title->text, c.title);
    }
}

// NEXT LIFE runs on to the next life lost; SHARE sends the replay's own link; a replay whose
// claimed score is not what its game makes is covered by a panel naming both, and is held
// under it (no frame of the game goes by) until the panel is closed.
TEST_F(WatchingTest, NextLifeShareAndAMismatchHeldUnderItsPanel) {
    game::replay::Replay r = Fixture("endless-no-turns.txt");
    r.result.score += 1000;
    Watch(r);
    Frame();

    Press("WatchShare");
    ASSERT_TRUE(player.shareSheetShown());
    const std::string text = player.shareSheet()->text();
    const auto at = text.find(game::replay::kLinkFragment);
    ASSERT_NE(at, std::string::npos) << text;
    std::string error;
    EXPECT_EQ(game::replay::FromText(text.substr(at), error), r) << error;
    const std::uint32_t shared = gameFrame();
    Frame();
    EXPECT_EQ(gameFrame(), shared) << "the replay waits while the share sheet is up";
    Click(270, 800);  // the sheet's CLOSE
    Frame();
    ASSERT_FALSE(player.shareSheetShown());

    const std::int32_t lives = game::State(eng()).nomletLives;
    Press("WatchSkip");
    Frame();
    EXPECT_EQ(game::State(eng()).nomletLives, lives - 1);
    while (!watching->judged()) {
        Press("WatchSkip");
        Frame();
        ASSERT_LT(gameFrame(), r.result.frames + 600u);
    }
    EXPECT_FALSE(watching->matched());
    ASSERT_TRUE(player.shareSheetShown());
    EXPECT_TRUE(player.shareSheet()->notice());
    EXPECT_EQ(player.shareSheet()->title(), "Replay does not match");
    const std::string& said = player.shareSheet()->text();
    EXPECT_NE(said.find("Recorded: " + std::to_string(r.result.score) + " points"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Played here: " + std::to_string(r.result.score - 1000) + " points"),
              std::string::npos)
        << said;
    const std::uint32_t ended = gameFrame();
    for (int i = 0; i < 120; ++i) {
        ASSERT_EQ(Frame(), common::FrameDriver::Outcome::Ran);
    }
    EXPECT_EQ(gameFrame(), ended);
    const auto* title =
        eng().activeScene()->FindAny(common::Watching::kTitle)->GetComponent<engine::TextLabel>();
    EXPECT_EQ(title->text, "REPLAY DOES NOT MATCH");

    Click(270, 800);
    Press("WatchFour");
    int frames = 0;
    while (Frame() == common::FrameDriver::Outcome::Ran) {
        ASSERT_LT(++frames, 200) << "the replay ends once its panel is closed";
    }
}

// The sheet shows a replay's share text, a link with no spaces among words, line by line with
// no empty line left where a piece of the link broke (its lines are broken once, not twice).
TEST_F(WatchingTest, AReplaysShareTextWrapsWithNoEmptyLine) {
    using Sheet = engine::sdl::ShareSheet;
    Watch(Fixture("endless-no-turns.txt"));
    Frame();
    Press("WatchShare");
    ASSERT_TRUE(player.shareSheetShown());
    const std::string path = ::testing::TempDir() + "/sheet-replay.png";
    ASSERT_TRUE(player.Screenshot(path));
    const auto pic = sdltest::ReadPng(sdltest::ReadFile(path));
    const auto inked = [&pic](int y) {
        for (int x = 40; x < 500; ++x) {
            const std::uint8_t* p = pic.At(x, y);
            if (p[0] > 150 && p[1] > 150) {
                return true;
            }
        }
        return false;
    };
    const int top = 960 - static_cast<int>(Sheet::kText.centre.y + 0.5f * Sheet::kText.size.y);
    const int bottom = 960 - static_cast<int>(Sheet::kText.centre.y - 0.5f * Sheet::kText.size.y);
    int first = -1, last = -1, gap = 0, widest = 0;
    for (int y = top; y < bottom; ++y) {
        if (!inked(y)) {
            ++gap;
            continue;
        }
        if (first >= 0) {
            widest = std::max(widest, gap);
        }
        first = first < 0 ? y : first;
        last = y;
        gap = 0;
    }
    ASSERT_GT(last - first, 60) << "the text is written over several lines";
    EXPECT_LT(widest, 10) << "an empty line between the lines of writing";
}

}  // namespace
