#include "game/look/GameLook.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

using engine::paint::Raster;

// Uneven bands, so that bands end mid-shape, next to one another and on the last row.
void PaintInBands(Pictures::Painting& painting) {
    const int steps[] = {1, 6, 2, 13, 3};
    int y = 0;
    for (int i = 0; y < painting.rows(); ++i) {
        const int end = std::min(painting.rows(), y + steps[i % 5]);
        painting.PaintRows(y, end);
        y = end;
    }
}

// Every picture a page with no thread to spare paints a band of rows a frame must come out as it
// does painted whole: a blend that lands twice, or not at all, on a band's edge shows as a seam.
TEST(PaintingInBands, EveryPictureOfTheLookIsThePictureOfPaintingItWhole) {
    const game::look::GameLook look;
    const Pictures& pictures = look.pictures();
    const game::look::SpriteArt& art = static_cast<const game::look::GamePictures&>(pictures).art();
    std::vector<std::string> names = art.spriteNames();
    for (const std::string& controller : art.controllerNames()) {
        if (const Pictures::Animation* clip = pictures.Controller(controller)) {
            names.insert(names.end(), clip->frames.begin(), clip->frames.end());
        }
    }
    names.emplace_back("noSuchSprite");  // the placeholder
    struct Size {
        int width, height;
        float world;
    };
    // A small odd shape for every picture; the full-page ones also at a page's proportions.
    for (const Size size : {Size{37, 29, 0.0f}, Size{21, 34, 40.0f}, Size{90, 160, 0.0f}}) {
        for (const std::string& name : names) {
            if (size.width == 90 && name != "background" && name != "panel" && name != "button") {
                continue;
            }
            Raster whole(size.width, size.height);
            pictures.Paint(name, whole, size.world);
            Pictures::SpritePainting banded(pictures, name, size.width, size.height, size.world);
            PaintInBands(banded);
            ASSERT_EQ(banded.raster().argb(), whole.argb())
                << name << " at " << size.width << "x" << size.height;
        }
    }
}

TEST(PaintingInBands, TheTracedMazeIsTheMazeTracedWhole) {
    const game::look::GameLook look;
    const Pictures& pictures = look.pictures();
    constexpr const char* kGrid =
        "#########\n"
        "#...#...#\n"
        "#.#.#.#.#\n"
        "#.#.==#.#\n"
        "#...#...#\n"
        "#########\n";
    for (const float pixelsPerCell : {7.0f, 12.5f}) {
        const Pictures::GridPictures whole = pictures.PaintGrid(kGrid, pixelsPerCell, 1);
        const auto banded = pictures.StartGrid(kGrid, pixelsPerCell, 1);
        ASSERT_EQ(banded->rows(), whole.plain.height());
        PaintInBands(*banded);
        const Pictures::GridPictures got = banded->Take();
        EXPECT_EQ(got.plain.argb(), whole.plain.argb()) << pixelsPerCell;
        EXPECT_EQ(got.flashed.argb(), whole.flashed.argb()) << pixelsPerCell;
    }
}

}  // namespace
