#include "game/Game.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/Engine.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/Prefrence.hpp"

namespace {

// Two games in one process, as two sessions or a test beside a benchmark make them: what one
// scores, loses or switches stays its own, and a game made again on an engine starts fresh.
TEST(Game, EachGameKeepsItsOwnStateAndANewOneStartsFresh) {
    engine::SettingsStore storeA;
    engine::SettingsStore storeB;
    engine::Engine a(engine::Services{&storeA});
    engine::Engine b(engine::Services{&storeB});
    game::SceneFiles files(ORBIVALE_SCENES_DIR);
    std::optional<game::Game> first(std::in_place, a, files);
    game::Game second(b, files);
    EXPECT_EQ(&game::State(a), &first->state());
    EXPECT_EQ(&game::State(b), &second.state());

    first->state().endlessMode = true;
    game::Prefrence(first->state()).Write(game::keys::kLevelToken, 1);
    std::string error;
    ASSERT_TRUE(a.scenes().LoadNow("Level1", error)) << error;
    game::Autopilot autopilot;
    for (int frame = 0; frame < 60 * 8; ++frame) {
        autopilot.Drive(a);
        a.RunFrame(1.0f / 60.0f);
    }
    ASSERT_GT(first->state().playerOneScore, 0) << "the autopilot ate no pellet";
    EXPECT_EQ(second.state().playerOneScore, 0);
    EXPECT_FALSE(second.state().endlessMode);
    EXPECT_EQ(storeB.GetInt(game::keys::kLevelToken), 0) << "the keys go to the game's own store";

    first.reset();
    EXPECT_EQ(a.game(), nullptr) << "an ended game leaves no state behind on its engine";
    const game::Game again(a, files);
    const game::GameState fresh;
    EXPECT_EQ(game::State(a).playerOneScore, fresh.playerOneScore);
    EXPECT_EQ(game::State(a).nomletLives, fresh.nomletLives);
    EXPECT_EQ(game::State(a).endlessMode, fresh.endlessMode);
    EXPECT_EQ(game::State(a).store, &storeA);
}

}  // namespace
