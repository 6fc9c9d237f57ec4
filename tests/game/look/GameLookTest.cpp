#include "game/look/GameLook.hpp"

#include <gtest/gtest.h>

#include "game/look/SoundBank.hpp"

namespace {

using engine::Pictures;
using game::look::GameLook;

// What a backend learns through the interface is what the painters themselves give.
TEST(GameLook, TheBackendSeesTheCatalogueThroughTheInterface) {
    const GameLook look;
    const Pictures& pictures = look.pictures();
    EXPECT_EQ(pictures.GridOf("mazeBlue"), Pictures::GridLook::kPlain);
    EXPECT_EQ(pictures.GridOf("mazeWhite"), Pictures::GridLook::kFlashed);
    EXPECT_EQ(pictures.GridOf("pellet"), Pictures::GridLook::kNone);
    EXPECT_TRUE(pictures.KeepsWorldSize("pellet"));
    ASSERT_NE(pictures.Controller("heroChomp"), nullptr);
    EXPECT_EQ(pictures.Controller("noSuchController"), nullptr);
    engine::paint::Raster r(8, 8);
    EXPECT_FALSE(pictures.Paint("noSuchSprite", r, 0.0f));
    EXPECT_TRUE(pictures.Paint("heroIdle", r, 0.0f));
    EXPECT_EQ(look.MakeClips()->Wav("noSuchClip"), nullptr);
}

TEST(GameLook, ClipsMadeInStepsAreTheSoundBanks) {
    const GameLook look;
    const auto making = look.StartClips();
    while (making->Step()) {
    }
    const auto clips = making->Take();
    ASSERT_NE(clips, nullptr);
    const game::look::SoundBank bank;
    EXPECT_EQ(clips->names(), bank.names());
    EXPECT_EQ(*clips->Wav("musicNormal"), *bank.Wav("musicNormal"));
}

}  // namespace
