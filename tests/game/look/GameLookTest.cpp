#include "game/look/GameLook.hpp"

#include <gtest/gtest.h>

#include "game/look/MazeArt.hpp"
#include "game/look/SoundBank.hpp"

namespace {

using engine::Pictures;
using game::look::GameLook;

// What a backend learns through the interface is what the painters themselves give.
TEST(GameLook, TheBackendSeesTheCatalogueThroughTheInterface) {
    const GameLook look;
    const Pictures& pictures = look.pictures();
    EXPECT_EQ(pictures.MazeOf("mazeBlue"), Pictures::MazeLook::kBlue);
    EXPECT_EQ(pictures.MazeOf("mazeWhite"), Pictures::MazeLook::kWhite);
    EXPECT_EQ(pictures.MazeOf("pellet"), Pictures::MazeLook::kNone);
    EXPECT_TRUE(pictures.KeepsWorldSize("pellet"));
    ASSERT_NE(pictures.Controller("heroChomp"), nullptr);
    EXPECT_EQ(pictures.Controller("noSuchController"), nullptr);
    engine::paint::Raster r(8, 8);
    EXPECT_FALSE(pictures.Paint("noSuchSprite", r, 0.0f));
    EXPECT_TRUE(pictures.Paint("heroIdle", r, 0.0f));
}

TEST(GameLook, TheTracedMazeIsTheMazeArtsPicture) {
    constexpr const char* kGrid = "####\n#..#\n#=.#\n####";
    const GameLook look;
    const auto [columns, rows] = look.pictures().MazeCells(kGrid);
    EXPECT_EQ(columns, 4);
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(look.pictures().MazeCells(""), std::make_pair(0, 0));
    const Pictures::MazePictures traced = look.pictures().PaintMaze(kGrid, 6.0f, 1);
    const auto painted = game::look::MazeArt(kGrid).Paint(6.0f, 1);
    EXPECT_EQ(traced.blue.ToArgb(), painted.blue.ToArgb());
    EXPECT_EQ(traced.white.ToArgb(), painted.white.ToArgb());
}

TEST(GameLook, ClipsAreTheSoundBanks) {
    const GameLook look;
    const auto clips = look.MakeClips();
    const game::look::SoundBank bank;
    EXPECT_EQ(clips->names(), bank.names());
    EXPECT_EQ(clips->sampleRate(), game::look::SoundBank::kSampleRate);
    for (const auto& name : bank.names()) {
        EXPECT_EQ(*clips->Wav(name), *bank.Wav(name)) << name;
    }
    EXPECT_EQ(clips->Wav("noSuchClip"), nullptr);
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
