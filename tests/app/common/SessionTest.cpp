// The one start-up every program shares: the store's reports reach the log whenever they are
// made, the store outlives the engine, and the mode flags and the first scene are as asked.
#include "app/common/Session.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Scene.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/Game.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/frontend/Prefrence.hpp"

namespace {

// Reports at every step of its life, as a store on a failing disk would.
class ReportingStore final : public engine::SettingsStore {
  public:
    explicit ReportingStore(common::Session::Report report) : report_(std::move(report)) {
        report_("opened");
    }
    ~ReportingStore() override { report_("closed"); }
    ReportingStore(const ReportingStore&) = delete;
    ReportingStore& operator=(const ReportingStore&) = delete;
    void Save() override { report_("saved"); }

  private:
    common::Session::Report report_;
};

class SessionTest : public ::testing::Test {
  protected:
    std::unique_ptr<common::Session> Make(common::SessionOptions options) {
        options.data = ORBIVALE_SCENES_DIR;
        options.log = [this](std::string_view line) { logged.emplace_back(line); };
        return std::make_unique<common::Session>(
            std::move(options), [](const common::Session::Report& report) {
                return std::make_unique<ReportingStore>(report);
            });
    }

    std::vector<std::string> logged;
};

TEST_F(SessionTest, TheStoresReportsReachTheLogBeforeAndAfterTheEngineAndNoneOnceItIsGone) {
    auto session = Make({});
    // Made before the engine existed, held until its log did.
    EXPECT_EQ(logged, std::vector<std::string>{"opened"});
    std::string error;
    ASSERT_TRUE(session->Start(error)) << error;
    logged.clear();
    // A report long after the start, as a failed save in the browser makes one.
    session->store().Save();
    EXPECT_EQ(logged, std::vector<std::string>{"saved"});
    logged.clear();
    session.reset();  // the store's last report comes after the engine and its log are gone
    EXPECT_TRUE(logged.empty());
}

TEST_F(SessionTest, TheModeFlagsLevelAndFirstSceneAreSetAsAskedWhateverARunBeforeLeft) {
    struct Case {
        common::Mode mode;
        bool endless;
        bool puzzle;
    };
    const Case cases[] = {
        {common::Mode::Unchanged, false, false},
        {common::Mode::Endless, true, false},
        {common::Mode::Puzzle, false, true},
    };
    for (const Case& c : cases) {
        {
            // What a session before may have left: the next one starts as a fresh launch does.
            auto before = Make({});
            std::string error;
            ASSERT_TRUE(before->Start(error)) << error;
            game::State(before->engine()).endlessMode = true;
            game::State(before->engine()).puzzleMode = true;
        }
        common::SessionOptions options;
        options.mode = c.mode;
        options.level = 3;
        options.scene = "Level1";
        auto session = Make(std::move(options));
        std::string error;
        ASSERT_TRUE(session->Start(error)) << error;
        EXPECT_EQ(game::State(session->engine()).endlessMode, c.endless)
            << static_cast<int>(c.mode);
        EXPECT_EQ(game::State(session->engine()).puzzleMode, c.puzzle) << static_cast<int>(c.mode);
        EXPECT_EQ(session->store().GetInt(game::keys::kLevelToken), 3);
        ASSERT_NE(session->engine().activeScene(), nullptr);
        EXPECT_EQ(session->engine().activeScene()->name(), "Level1");
    }
}

// Two players: both start with the lives the game starts with, as prepared (a replay of a game
// with five lives), player one up.
TEST_F(SessionTest, TwoPlayersStartWithThePreparedLivesEach) {
    common::SessionOptions options;
    options.mode = common::Mode::Endless;
    options.players = 2;
    options.scene = "Level1";
    options.prepare = [](game::GameState& state) { state.nomletLives = 5; };
    auto session = Make(std::move(options));
    std::string error;
    ASSERT_TRUE(session->Start(error)) << error;
    const game::GameState& state = game::State(session->engine());
    EXPECT_TRUE(state.twoPlayerTurns());
    EXPECT_TRUE(state.isPlayerOneUp);
    EXPECT_EQ(state.nomletLives, 5);
    EXPECT_EQ(state.waitingLives, 5);
}

TEST_F(SessionTest, AFirstSceneThatIsNotThereFailsNamingItsFile) {
    common::SessionOptions options;
    options.scene = "NoSuchScene";
    auto session = Make(std::move(options));
    std::string error;
    EXPECT_FALSE(session->Start(error));
    EXPECT_NE(error.find("NoSuchScene.toml"), std::string::npos) << error;
}

}  // namespace
