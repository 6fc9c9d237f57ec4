// The book's painting where there is only the frame's thread (a web page): large pictures and
// the traced maze a band of rows a call, the textures the very pixels of painting them whole.

#include "engine/sdl/ArtBook.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "SdlTestSupport.hpp"

namespace {

using engine::Pictures;
using engine::sdl::ArtBook;

// Seven columns by five rows, each row closed by a newline; the maze test expects these counts
// back.
constexpr const char* kGrid =
    "#######\n"
    "#..#..#\n"
    "#.#=#.#\n"
    "#.....#\n"
    "#######\n";

// Gives each test a fresh book on a software renderer whose output is a plain surface in memory,
// so that textures can be read back and compared pixel for pixel.
class ArtBookOnOneThread : public ::testing::Test {
  protected:
    void SetUp() override {
        sdltest::UseHeadlessDrivers();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // PixelsOf reads pictures back through this surface, so none may be wider than 200 or
        // taller than 300. Its 32-bit ARGB layout is what lets pixels be compared as whole words.
        target = SDL_CreateRGBSurfaceWithFormat(0, 200, 300, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(target, nullptr) << SDL_GetError();
        renderer = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        book = std::make_unique<ArtBook>(renderer, pictures(), /*oneThread=*/true);
    }
    void TearDown() override {
        // The order matters: destroying a renderer also frees its textures, so the book must let
        // go of its own first, and the surface has to outlive the renderer drawing into it.
        book.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);
        SDL_Quit();
    }
    static const Pictures& pictures() { return sdltest::Look().pictures(); }

    // The texture's pixels, copied unblended and unscaled onto the target.
    std::vector<std::uint32_t> PixelsOf(SDL_Texture* texture, int width, int height) {
        // A fatal assertion can't be used in a function that returns a value, so a missing texture
        // is reported here and an empty list returned.
        EXPECT_NE(texture, nullptr);
        if (texture == nullptr) {
            return {};
        }
        // With blending on, translucent pixels would mix with whatever an earlier copy left on the
        // target. The blend mode is put back after the copy, because the texture is still the
        // book's.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        const SDL_Rect to{0, 0, width, height};
        SDL_RenderCopy(renderer, texture, nullptr, &to);
        // SDL may batch its drawing commands, so the surface can be read only after a flush.
        SDL_RenderFlush(renderer);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
        // Copied row by row because the surface's pitch is in bytes and may be more than width *
        // 4.
        for (int y = 0; y < height; ++y) {
            std::memcpy(&out[static_cast<std::size_t>(y) * width],
                        static_cast<const std::uint8_t*>(target->pixels) +
                            static_cast<std::ptrdiff_t>(y) * target->pitch,
                        static_cast<std::size_t>(width) * 4);
        }
        return out;
    }
    // The reference: the same picture painted in one go, straight into a raster, without the book.
    static std::vector<std::uint32_t> Whole(const char* name, int width, int height) {
        engine::paint::Raster r(width, height);
        pictures().Paint(name, r, 0.0f);
        return r.argb();
    }

    SDL_Surface* target{nullptr};
    SDL_Renderer* renderer{nullptr};
    std::unique_ptr<ArtBook> book;
};

TEST_F(ArtBookOnOneThread, ALargePictureIsPaintedABandACallIntoThePixelsOfPaintingItWhole) {
    book->Prepare("panel", 200, 300, 0.0f, true);
    book->StartPainting();
    int calls = 0;
    // With no time to spare each call paints one band still, so painting goes on.
    while (!book->Painted("panel", 200, 300, 0.0f)) {
        book->Collect(0.0);
        // The limit turns a painting that never finishes into a failure instead of a hang.
        ASSERT_LT(++calls, 1000) << "no end to the painting";
    }
    // At least 11 calls for 300 rows means no more than about 27 rows a call on average.
    EXPECT_GT(calls, 10) << "a picture of 300 rows painted in a few calls";
    EXPECT_FALSE(book->preparing());
    EXPECT_EQ(PixelsOf(book->Sprite("panel", 200, 300, 0.0f), 200, 300), Whole("panel", 200, 300));
}

TEST_F(ArtBookOnOneThread, ThePictureShownAtOnceGoesFirstAndOneAskedForHalfPaintedIsFinished) {
    book->Prepare("panel", 200, 300, 0.0f, false);  // a page hidden until asked for
    book->Prepare("button", 120, 40, 0.0f, true);
    book->StartPainting();
    // The panel was asked for first, yet the button, prepared with the last flag set, has to be
    // done while the panel is not.
    while (!book->Painted("button", 120, 40, 0.0f)) {
        book->Collect(0.0);
    }
    EXPECT_FALSE(book->Painted("panel", 200, 300, 0.0f));
    // These two calls have only the panel left to work on, so the sprite asked for below starts
    // from a partly painted picture.
    book->Collect(0.0);
    book->Collect(0.0);
    ASSERT_FALSE(book->Painted("panel", 200, 300, 0.0f)) << "a few bands in";
    // Drawn before its time: the rows still to paint are painted now, the others kept.
    EXPECT_EQ(PixelsOf(book->Sprite("panel", 200, 300, 0.0f), 200, 300), Whole("panel", 200, 300));
    EXPECT_EQ(PixelsOf(book->Sprite("button", 120, 40, 0.0f), 120, 40), Whole("button", 120, 40));
}

TEST_F(ArtBookOnOneThread, TheMazeIsTracedABandACallIntoBothLooksOfTracingItWhole) {
    constexpr float kCell = 20.0f;
    book->PrepareGrid(kGrid, kCell);
    book->StartPainting();
    int calls = 0;
    // Ready means both looks are done, as the plain and the flashed texture are each compared
    // below.
    while (!book->GridReady(kGrid, kCell)) {
        book->Collect(0.0);
        ASSERT_LT(++calls, 1000) << "no end to the tracing";
    }
    EXPECT_GT(calls, 10);
    const Pictures::GridPictures whole = pictures().PaintGrid(kGrid, kCell, ArtBook::kGridMargin);
    // The raster's own size is used, since it takes in the margin around the cells and not just 7
    // by 5 cells of 20.
    const int w = whole.plain.width(), h = whole.plain.height();
    const ArtBook::GridTexture plain = book->Grid(kGrid, false, kCell);
    EXPECT_EQ(plain.columns, 7);
    EXPECT_EQ(plain.rows, 5);
    EXPECT_EQ(PixelsOf(plain.texture, w, h), whole.plain.argb());
    EXPECT_EQ(PixelsOf(book->Grid(kGrid, true, kCell).texture, w, h), whole.flashed.argb());
}

TEST_F(ArtBookOnOneThread, APictureTheNextSceneDoesNotAskForIsLeftHalfPainted) {
    book->Prepare("background", 200, 300, 0.0f, true);
    book->StartPainting();
    book->Collect(0.0);
    // The next scene: only the button. The half-painted sky is dropped, not finished.
    book->ReleaseKept();
    book->Prepare("button", 120, 40, 0.0f, true);
    book->StartPainting();
    while (!book->Painted("button", 120, 40, 0.0f)) {
        book->Collect(0.0);
    }
    // Fifty further calls with nothing else waiting would carry the background on if it were still
    // queued.
    for (int i = 0; i < 50; ++i) {
        book->Collect(0.0);
    }
    EXPECT_FALSE(book->Painted("background", 200, 300, 0.0f));
}

}  // namespace
