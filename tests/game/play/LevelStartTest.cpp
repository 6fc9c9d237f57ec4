// The start of a level: what is written and logged at once, what is shown at 2.25 s, and what is
// set going at 4.25 s; and the high score kept while playing.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Audio.hpp"
#include "engine/Engine.hpp"
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"
#include "game/Game.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/ghosts/Ghost.hpp"
#include "game/hero/Nomlet.hpp"
#include "game/play/GameBoard.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// The fixture is filed under a real level name; this is that name's place in the scene table.
constexpr int kFixtureBuildIndex = 7;

class LevelStart : public ::testing::Test {
  protected:
    // Loads the fixture level and runs its first frame; `before` may set stored values first.
    void Load(const std::function<void(engine::Engine&)>& before = {}) {
        game_.reset();
        eng_ = std::make_unique<engine::Engine>(engine::Services{});
        files_ = std::make_unique<game::SceneFiles>(ORBIVALE_TEST_FIXTURES, /*check=*/false,
                                                    ORBIVALE_SCENES_DIR);
        game_.emplace(*eng_, *files_);
        if (before) {
            before(*eng_);
        }
        std::string err;
        ASSERT_TRUE(eng_->scenes().LoadNow("Level20", err)) << err;
        ASSERT_EQ(eng_->scenes().active()->buildIndex(), kFixtureBuildIndex);
        eng_->RunFrame(kFrame);
    }
    // Runs until `seconds` of scene time have passed since the first frame.
    void RunTo(float seconds) {
        while (elapsed_ + kFrame / 2 < seconds) {
            eng_->RunFrame(kFrame);
            elapsed_ += kFrame;
        }
    }
    [[nodiscard]] engine::SceneObject& Object(const char* name) const {
        return *eng_->scenes().active()->Find(name);
    }
    [[nodiscard]] std::string Text(const char* name) const {
        return Object(name).GetComponent<engine::TextLabel>()->text;
    }
    [[nodiscard]] bool Shown(const char* name) const {
        return Object(name).GetComponent<engine::SpriteRenderer>()->enabled;
    }
    [[nodiscard]] engine::SoundSource& Music() const {
        return *Object("Game").GetComponent<engine::SoundSource>();
    }
    [[nodiscard]] game::Nomlet& Hero() const {
        return *Object("Nomlet").GetComponent<game::Nomlet>();
    }

    std::unique_ptr<engine::Engine> eng_;
    std::unique_ptr<game::SceneFiles> files_;
    std::optional<game::Game> game_;
    float elapsed_{kFrame};
};

TEST_F(LevelStart, LogsAndShowsTheBuildIndex) {
    Load();
    const auto& lines = eng_->log().frameLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "levelstart7"), lines.end());
    EXPECT_EQ(Text("LevelNumber"), "7");
}

// Endless play reloads one scene level after level, so its build index says nothing there: the
// label follows the level number, while a puzzle scene's index is the puzzle level itself.
TEST_F(LevelStart, TheLevelLabelShowsTheLevelThePlayerIsOn) {
    struct Case {
        bool endless;
        bool puzzle;
        std::int32_t level;
        const char* shown;
    };
    for (const Case c : {Case{true, false, 1, "1"}, Case{true, false, 6, "6"},
                         Case{false, true, 14, "7"}, Case{false, false, 6, "7"}}) {
        SCOPED_TRACE(c.shown);
        const auto onLevel = [&c](std::int32_t level) {
            return [&c, level](engine::Engine& e) {
                game::GameState& s = game::State(e);
                s.endlessMode = c.endless;
                s.puzzleMode = c.puzzle;
                s.playerOneLevel = level;
            };
        };
        Load(onLevel(c.level));
        EXPECT_EQ(Text("LevelNumber"), c.shown);
        // A won endless level moves the label on with the level it loads.
        Load(onLevel(c.level + 1));
        EXPECT_EQ(Text("LevelNumber"), c.endless ? std::to_string(c.level + 1) : c.shown);
    }
}

TEST_F(LevelStart, EndlessModeShowsTheStoredHighScore) {
    Load([](engine::Engine& e) {
        game::State(e).endlessMode = true;
        e.store().SetInt("highscore", 4321);
    });
    EXPECT_EQ(Text("HighScoreText"), "4321");
}

TEST_F(LevelStart, ShowsMoversAtTwoAndAQuarterAndFreesThemAtFourAndAQuarter) {
    Load();
    RunTo(2.2f);
    EXPECT_FALSE(Shown("Nomlet"));
    EXPECT_FALSE(Shown("Ghost_Blinky"));
    RunTo(2.3f);
    EXPECT_TRUE(Shown("Nomlet"));
    EXPECT_TRUE(Shown("Ghost_Blinky"));

    RunTo(4.2f);
    EXPECT_FALSE(Hero().canMove);
    EXPECT_FALSE(Object("Ghost_Blinky").GetComponent<game::Ghost>()->canMove);
    EXPECT_NE(Music().clip, engine::AudioClip("musicNormal"));
    RunTo(4.3f);
    EXPECT_TRUE(Hero().canMove);
    EXPECT_TRUE(Object("Ghost_Blinky").GetComponent<game::Ghost>()->canMove);
    EXPECT_EQ(Music().clip, engine::AudioClip("musicNormal"));
}

// The hero sets off to the left, at the level's start and after a death: it faces that way from
// the first frame it is seen on, and does not flip as it starts to move.
TEST_F(LevelStart, TheHeroFacesTheWayItWillGoFromTheFirstFrameItIsSeen) {
    Load();
    const auto facing = [this] { return Object("Nomlet").localScale().x; };
    RunTo(2.3f);
    ASSERT_TRUE(Shown("Nomlet"));
    EXPECT_EQ(facing(), -1.0f) << "faces right during READY";
    RunTo(4.5f);
    ASSERT_TRUE(Hero().canMove);
    ASSERT_EQ(Hero().direction, engine::Vec2::Left());
    EXPECT_EQ(facing(), -1.0f);

    Object("Game").GetComponent<game::GameBoard>()->StartDeath();
    float before = 0.0f;  // the facing on the last frame held before the hero moves again
    for (float t = 0.0f; t < 20.0f && !Hero().canMove; t += kFrame) {
        before = facing();
        eng_->RunFrame(kFrame);
    }
    ASSERT_TRUE(Hero().canMove);
    EXPECT_EQ(before, -1.0f);
    eng_->RunFrame(kFrame);
    EXPECT_EQ(facing(), -1.0f);
}

TEST_F(LevelStart, MusicIsSilentWhenSwitchedOff) {
    const struct {
        int token;
        float volume;
    } cases[] = {{0, 1.0f}, {1, 0.0f}};
    for (const auto& c : cases) {
        Load([&](engine::Engine& e) { e.store().SetInt("MusicToken", c.token); });
        EXPECT_FLOAT_EQ(Music().volume(), c.volume) << "MusicToken " << c.token;
    }
}

TEST_F(LevelStart, ScorePassingTheHighScoreIsStoredOnThatFrame) {
    Load([](engine::Engine& e) {
        game::State(e).endlessMode = true;
        e.store().SetInt("highscore", 50);
    });
    game::State(*eng_).playerOneScore = 50;  // equal is not past it
    eng_->RunFrame(kFrame);
    EXPECT_EQ(eng_->store().GetInt("highscore"), 50);
    EXPECT_EQ(Text("HighScoreText"), "50");
    game::State(*eng_).playerOneScore = 60;
    eng_->RunFrame(kFrame);
    EXPECT_EQ(eng_->store().GetInt("highscore"), 60);
    EXPECT_EQ(Text("HighScoreText"), "60");
    // A lower score later on leaves the best one alone.
    game::State(*eng_).playerOneScore = 10;
    eng_->RunFrame(kFrame);
    EXPECT_EQ(eng_->store().GetInt("highscore"), 60);
}

}  // namespace
