// The autopilot's judgement of the ghosts: it must see each ghost at the speed it really moves.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "game/Game.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/ghosts/Ghost.hpp"
#include "game/hero/Nomlet.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Plays the race fixture with the ghost at `ghostSpeed` and says whether the autopilot turned
// the hero round, toward the near pellet on the ghost's side.
bool TurnsTowardTheGhostsJunction(float ghostSpeed) {
    engine::Engine eng(engine::Services{});
    game::SceneFiles files(ORBIVALE_TEST_FIXTURES, /*check=*/false, ORBIVALE_SCENES_DIR);
    game::Game fresh(eng, files);
    eng.store().SetInt(game::keys::kLevelToken, 1);
    std::string error;
    EXPECT_TRUE(eng.scenes().LoadNow("Race", error)) << error;
    engine::Scene& scene = *eng.scenes().active();
    auto& hero = *scene.Find("Nomlet")->GetComponent<game::Nomlet>();
    auto& ghost = *scene.Find("Ghost_Blinky")->GetComponent<game::Ghost>();
    game::Autopilot autopilot;
    bool turned = false;
    int moving = 0;
    for (int frame = 0; frame < 600 && moving < 20; ++frame) {
        if (frame == 1) {  // the scene has started: the level's speeds are in
            ghost.movespeed = ghostSpeed;
            ghost.normalMoveSpeed = ghostSpeed;
        }
        autopilot.Drive(eng);
        eng.RunFrame(kFrame);
        if (hero.canMove) {
            ++moving;
            turned = turned || hero.direction == engine::Vec2::Right();
        }
    }
    EXPECT_EQ(moving, 20) << "the hero never set off";
    return turned;
}

TEST(Autopilot, JudgesEachGhostAtTheSpeedItMoves) {
    struct Case {
        float ghostSpeed;
        bool turns;
    };
    for (const Case c : {Case{5.9f, true}, Case{12.0f, false}}) {
        SCOPED_TRACE(c.ghostSpeed);
        EXPECT_EQ(TurnsTowardTheGhostsJunction(c.ghostSpeed), c.turns);
    }
}

}  // namespace
