// The trace's look of a ghost says what is drawn: its running animation, the frame an animator
// switched off holds, or the picture the game named.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/sim/Trace.hpp"
#include "engine/Rendering.hpp"
#include "game/play/GameBoard.hpp"
#include "tests/game/play/FlowWorld.hpp"

namespace {

TEST(TraceLook, AWonLevelsGhostsHoldTheirAnimationsFrame) {
    flowtest::FlowWorld w;
    w.LoadLevel();
    w.Run(5.0f);
    sim::Tracer tracer;
    const auto looks = [&] {
        std::string all;
        const nlohmann::json frame = tracer.Frame(w.eng, 0, 0.0);
        for (const auto& g : frame["ghosts"]) {
            all += g["name"].get<std::string>() + "=" + g["look"].get<std::string>() + " ";
        }
        return all;
    };
    const std::string playing = looks();
    EXPECT_NE(playing.find("Ghost_Blinky=redUp "), std::string::npos) << playing;
    EXPECT_EQ(playing.find("(held)"), std::string::npos) << playing;
    w.board().playerOnePelletsConsume = w.board().totalPellets;
    w.Run(1.0f);
    const nlohmann::json won = tracer.Frame(w.eng, 0, 0.0);
    ASSERT_EQ(won["ghosts"].size(), 4u);
    for (const auto& g : won["ghosts"]) {
        const std::string look = g["look"].get<std::string>();
        EXPECT_TRUE(look.ends_with(" (held)")) << g["name"] << ": " << look;
    }
    // A picture the game names is shown, and so traced, over the held frame.
    auto* r = w.scene().Find("Ghost_Blinky")->GetComponent<engine::SpriteRenderer>();
    r->SetSprite(engine::Sprite("eyesUp"));
    EXPECT_NE(looks().find("Ghost_Blinky=eyesUp "), std::string::npos) << looks();
}

}  // namespace
