/*
 * Draws small scenes through the SDL renderer without a display and checks the result by reading
 * pixels back. The fixture finds a font, opens a software-rendered window and tears both down; a
 * test calls Open first, then builds a World whose lambda fills the scene, then alternates changes
 * to that scene with Draw and Pixel. Expected coordinates follow from the canvas of 540 by 960
 * and, for world sprites, from the test camera. Colour predicates stand in for exact values where
 * a picture's paint may vary, and flat-coloured panels are compared exactly.
 */
#include "engine/sdl/SdlRenderer.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "SdlTestSupport.hpp"
#include "engine/Rendering.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"
#include "engine/sdl/FontLocator.hpp"
#include "engine/sdl/SdlWindow.hpp"

namespace {

using engine::Vec2;
using engine::Vec3;
using engine::sdl::SdlRenderer;
using engine::sdl::SdlWindow;

struct Rgb {
    int r, g, b;
};

// Holds what the tests share. A test must call Open before drawing, because SetUp leaves the
// window closed and the renderer null.
class SdlRendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Comes first because SDL reads its driver choice from the environment when it starts.
        sdltest::UseHeadlessDrivers();
        std::string error;
        font = engine::sdl::FontLocator::Find("DejaVu Sans:style=Bold", error);
        // A fatal failure here makes gtest skip the test body, but TearDown still runs, so it has
        // to cope with a renderer that was never made.
        ASSERT_FALSE(font.empty()) << error;
    }
    // Goes from user to used: the renderer was built on the window, so it goes before the window
    // closes, and SDL_Quit comes last. Leaving this to the member destructors would run them after
    // SDL_Quit.
    void TearDown() override {
        renderer.reset();
        window.Close();
        engine::sdl::FontLocator::Shutdown();
        SDL_Quit();
    }

    // The default size equals the canvas, so window pixels and canvas pixels coincide; a wider
    // window adds bars at the sides and shifts the canvas.
    void Open(int width = 540, int height = 960) {
        engine::sdl::SdlWindowOptions o;
        o.width = width;
        o.height = height;
        o.softwareRenderer = true;
        // The tests name exact pixels, so the window must keep the size asked for.
        o.fitToDisplay = false;
        std::string error;
        ASSERT_TRUE(window.Open(o, error)) << error;
        renderer = std::make_unique<SdlRenderer>(window, font, sdltest::Look().pictures());
        ASSERT_TRUE(renderer->Open(error)) << error;
    }

    // The output pixel at (x, y), y down, as drawn so far.
    Rgb Pixel(int x, int y) {
        std::array<std::uint8_t, 4> p{};
        const SDL_Rect r{x, y, 1, 1};
        // RGBA32 names a byte order, so p[0] is red on any processor. The pitch of 4 is one
        // pixel's row. Tests call this after Draw and before any Present, since SDL does not
        // promise the back buffer's contents afterwards.
        SDL_RenderReadPixels(window.renderer(), &r, SDL_PIXELFORMAT_RGBA32, p.data(), 4);
        return {p[0], p[1], p[2]};
    }

    // A world whose camera shows 3 world units top to bottom around (0, 0): 320 pixels a unit.
    static void Camera(engine::Scene& s) {
        s.camera().orthographicSize = 1.5f;
        s.camera().position = {0.0f, 0.0f};
    }

    // Adds an object named after its picture, with its size in world units. The returned component
    // belongs to the scene, so a test may keep its address and change it between draws while the
    // World lives.
    static engine::SpriteRenderer& Sprite(engine::Scene& s, const char* sprite, Vec3 at, Vec2 size,
                                          int order = 0) {
        auto& o = s.CreateObject(sprite);
        o.SetPosition(at);
        auto& r = o.AddComponent<engine::SpriteRenderer>();
        r.sprite = engine::Sprite(sprite);
        r.size = size;
        r.sortingOrder = order;
        return r;
    }

    std::string font;
    SdlWindow window;
    std::unique_ptr<SdlRenderer> renderer;
};

// Recognises the placeholder drawn for a picture name that is unknown, such as "noSuchPicture". It
// cannot overlap Gold, which needs blue below 110.
bool Magenta(Rgb c) {
    return c.r > 200 && c.b > 200 && c.g < 60;
}
// Recognises the hero's paint, with room for shading.
bool Gold(Rgb c) {
    return c.r > 200 && c.g > 120 && c.b < 110;
}
bool Background(Rgb c) {
    // Recognises the dark canvas where nothing was drawn; blue has the looser limit because the
    // backdrop may be bluish.
    return c.r < 30 && c.g < 30 && c.b < 60;
}

TEST_F(SdlRendererTest, APictureWithNoSpriteIsAPlainPanelAndScreenshotsAreTheCanvas) {
    Open();
    sdltest::World w([](engine::Scene& s) {
        auto& o = s.CreateObject("Panel");
        auto& image = o.AddComponent<engine::Image>();
        // Anchors at 0 and 1 with no extra size stretch the panel over the whole canvas, so even
        // the corner pixels checked below must be red.
        image.rect = engine::UiRect{{0, 0}, {1, 1}, {0, 0}};
        image.colour = {1.0f, 0.0f, 0.0f, 1.0f};
    });
    renderer->Draw(w.scene());
    const std::string path = ::testing::TempDir() + "/panel.png";
    std::string error;
    ASSERT_TRUE(renderer->SaveCanvas(path, error)) << error;
    const auto pic = sdltest::ReadPng(sdltest::ReadFile(path));
    ASSERT_EQ(pic.width, 540);
    ASSERT_EQ(pic.height, 960);
    for (const auto& [x, y] : {std::pair{0, 0}, {539, 959}, {270, 480}}) {
        const std::uint8_t* p = pic.At(x, y);
        EXPECT_EQ(p[0], 255);
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[2], 0);
        EXPECT_EQ(p[3], 255);
    }
}

// The warm-up a page does before its first frame draws off the window and leaves it, and the
// renderer's state, as they were: the frames drawn after it, before or between others, are
// the same pixels.
TEST_F(SdlRendererTest, AWarmUpLeavesTheFramesDrawnAfterItAsTheyWere) {
    Open();
    sdltest::World w([](engine::Scene& s) {
        auto& panel = s.CreateObject("Panel").AddComponent<engine::Image>();
        panel.rect = engine::UiRect{{0, 0}, {1, 1}, {0, 0}};
        panel.colour = {0.0f, 0.0f, 1.0f, 1.0f};
        auto& glass = s.CreateObject("Glass").AddComponent<engine::Image>();
        glass.rect = engine::UiRect{{0.25f, 0.25f}, {0.75f, 0.75f}, {0, 0}};
        glass.colour = {1.0f, 0.0f, 0.0f, 0.5f};
    });
    // Saves the canvas before presenting it, so the picture read back is the frame just drawn.
    const auto frame = [&](const char* name) {
        renderer->Draw(w.scene());
        const std::string path = ::testing::TempDir() + "/" + name + ".png";
        std::string error;
        EXPECT_TRUE(renderer->SaveCanvas(path, error)) << error;
        renderer->Present();
        return sdltest::ReadPng(sdltest::ReadFile(path));
    };
    // Four different values, so that a lost or swapped channel would show when the colour is read
    // back.
    SDL_SetRenderDrawColor(window.renderer(), 10, 20, 30, 40);
    renderer->WarmUp(false);
    renderer->WarmUp(true);
    // In SDL a null target means the window itself, so a warm-up that left its own texture bound
    // would be caught here.
    EXPECT_EQ(SDL_GetRenderTarget(window.renderer()), nullptr);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawColor(window.renderer(), &r, &g, &b, &a);
    EXPECT_EQ((std::array<int, 4>{r, g, b, a}), (std::array<int, 4>{10, 20, 30, 40}));
    const sdltest::Picture first = frame("first");
    ASSERT_EQ(first.width, 540);
    const std::uint8_t* edge = first.At(10, 10);
    EXPECT_EQ((std::array<int, 3>{edge[0], edge[1], edge[2]}), (std::array<int, 3>{0, 0, 255}));
    // The glass spans x 135 to 405 and y 240 to 720, so (10, 10) sees only the blue panel and the
    // centre sees both. Half of 255 is 127.5, hence the tolerance of 2 for rounding.
    const std::uint8_t* middle = first.At(270, 480);
    EXPECT_NEAR(middle[0], 128, 2) << "half the red over the blue";
    EXPECT_NEAR(middle[2], 127, 2);
    // The reverse order of the first pair, now between two frames instead of before the first.
    renderer->WarmUp(true);
    renderer->WarmUp(false);
    renderer->RepaintAll();
    const sdltest::Picture again = frame("again");
    // Compares all 540 * 960 * 4 bytes, so a single changed channel anywhere fails.
    EXPECT_TRUE(again.rgba == first.rgba);
}

TEST_F(SdlRendererTest, TheCanvasIsLetterboxedIntoAWideWindow) {
    // The canvas keeps its 540 columns, leaving (1000 - 540) / 2 = 230 on each side: it covers
    // columns 230 to 769, and the checks sit on both sides of each edge.
    Open(1000, 960);
    sdltest::World w([](engine::Scene& s) {
        auto& image = s.CreateObject("Panel").AddComponent<engine::Image>();
        image.rect = engine::UiRect{{0, 0}, {1, 1}, {0, 0}};
        image.colour = {0.0f, 1.0f, 0.0f, 1.0f};
    });
    renderer->Draw(w.scene());
    // The bars are the night sky: deep blue, never the canvas's green, never plain black.
    const auto sky = [](Rgb c) { return c.b > c.r && c.b > c.g && c.b >= 20 && c.g < 120; };
    EXPECT_TRUE(sky(Pixel(229, 480))) << "the bar";
    EXPECT_EQ(Pixel(230, 480).g, 255) << "the canvas";
    EXPECT_EQ(Pixel(769, 480).g, 255);
    EXPECT_TRUE(sky(Pixel(770, 480)));
    // It fills the bars' whole height, top to bottom (a star may light a pixel up).
    for (int y = 0; y < 960; y += 8) {
        // Three columns in the left bar and two in the right, none on the canvas.
        for (const int x : {10, 120, 200, 800, 990}) {
            EXPECT_TRUE(sky(Pixel(x, y)) || Pixel(x, y).r > 100) << x << ", " << y;
        }
    }
}

TEST_F(SdlRendererTest, HigherSortingOrderDrawsOverAndTiesGoByListing) {
    Open();
    engine::SpriteRenderer* first = nullptr;
    engine::SpriteRenderer* second = nullptr;
    // The scene is built inside World's constructor, so the captured pointers are set once it
    // returns.
    sdltest::World w([&](engine::Scene& s) {
        Camera(s);
        // Both sprites cover x 110 to 430, so the sampled pixel at 230 lies in both. This one is
        // listed first but has the higher order, which shows that order outranks listing.
        first = &Sprite(s, "noSuchPicture", {0, 0, 0}, {1, 1}, 5);
        second = &Sprite(s, "heroIdle", {0, 0, 0}, {1, 1}, 1);
    });
    // Left of the centre: clear of the placeholder's cross and of the hero's mouth.
    renderer->Draw(w.scene());
    EXPECT_TRUE(Magenta(Pixel(230, 480)));
    first->sortingOrder = 1;
    renderer->Draw(w.scene());
    EXPECT_TRUE(Gold(Pixel(230, 480))) << "same order: the later one is on top";
    // Hiding the top sprite uncovers the one below; switching off that one's whole object then
    // leaves only the background.
    second->enabled = false;
    renderer->Draw(w.scene());
    EXPECT_TRUE(Magenta(Pixel(230, 480)));
    first->gameObject().SetActive(false);
    renderer->Draw(w.scene());
    EXPECT_TRUE(Background(Pixel(230, 480)));
}

TEST_F(SdlRendererTest, SpritesSitWhereTheCameraSeesThem) {
    Open();
    sdltest::World w([&](engine::Scene& s) {
        Camera(s);
        s.camera().position = {10.0f, 20.0f};
        // Half a unit right and one unit down of the camera: canvas (270 + 160, 480 + 320).
        Sprite(s, "noSuchPicture", {10.5f, 19.0f, 0.0f}, {0.25f, 0.25f});
    });
    renderer->Draw(w.scene());
    // The sprite is 0.25 * 320 = 80 pixels wide, centred on (430, 800), so 455 is inside it but
    // off the placeholder's middle. The two points after it are where the sprite would land if y
    // or x were flipped.
    EXPECT_TRUE(Magenta(Pixel(455, 800)));
    EXPECT_TRUE(Background(Pixel(430, 160)));
    EXPECT_TRUE(Background(Pixel(110, 800)));
}

// How much more of a picture lies right of its centre than left of it (and above than below).
struct Lean {
    long right{0};
    long up{0};
};

TEST_F(SdlRendererTest, NegativeScaleMirrorsAndTheTurnIsCounterClockwise) {
    Open();
    engine::SceneObject* hero = nullptr;
    sdltest::World w([&](engine::Scene& s) {
        Camera(s);
        hero = &Sprite(s, "heroIdle", {0, 0, 0}, {1, 1}).gameObject();
    });
    // The hero's mouth is a gap in the paint on the side it faces.
    const auto lean = [&] {
        renderer->Draw(w.scene());
        Lean l;
        for (int y = 320; y < 640; y += 4) {
            for (int x = 110; x < 430; x += 4) {
                const int paint = Gold(Pixel(x, y)) ? 1 : 0;
                l.right += x >= 270 ? paint : -paint;
                // Pixel rows count downwards, so rows before 480 are the upper half.
                l.up += y < 480 ? paint : -paint;
            }
        }
        return l;
    };
    EXPECT_LT(lean().right, -100) << "facing right";
    hero->SetLocalScale({-1.0f, 1.0f, 1.0f});
    EXPECT_GT(lean().right, 100) << "mirrored, facing left";
    // Undoes the mirror first; otherwise it would combine with the turn about y and the two would
    // cancel.
    hero->SetLocalScale({1.0f, 1.0f, 1.0f});
    hero->SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
    EXPECT_GT(lean().right, 100) << "half a turn about y is a mirror";
    hero->SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
    const Lean up = lean();
    EXPECT_LT(up.up, -100) << "a quarter turn counter-clockwise faces up";
    // The lean must have moved from sideways to vertical, not merely gained a vertical part.
    EXPECT_LT(std::abs(up.right), std::abs(up.up));
    hero->SetLocalEulerAngles({0.0f, 0.0f, 270.0f});
    EXPECT_GT(lean().up, 100) << "three quarters faces down";
}

TEST_F(SdlRendererTest, AnimatorsPickFramesByGameTimeAndRestartOnANewController) {
    Open();
    engine::Animator* animator = nullptr;
    sdltest::World w([&](engine::Scene& s) {
        Camera(s);
        // The sprite's own picture is the placeholder, so gold can come only from the animator and
        // magenta means the animator's frame is not used.
        auto& r = Sprite(s, "noSuchPicture", {0, 0, 0}, {1, 1});
        animator = &r.gameObject().AddComponent<engine::Animator>();
        animator->controller = engine::AnimatorController("heroDeath");
    });
    w.engine.RunFrame(0.1f);
    renderer->Draw(w.scene());
    EXPECT_TRUE(Gold(Pixel(230, 480))) << "the death begins as the whole hero";
    // Three seconds of game time in steps of 0.1, enough for the death clip to run out.
    for (int i = 0; i < 30; ++i) {
        w.engine.RunFrame(0.1f);
        renderer->Draw(w.scene());
    }
    EXPECT_TRUE(Background(Pixel(230, 480))) << "and ends with nothing left";
    // Playing another clip in between makes the return to the death clip a change of controller.
    // Had its old time been kept, the finished clip would show nothing.
    animator->controller = engine::AnimatorController("heroChomp");
    w.engine.RunFrame(0.1f);
    renderer->Draw(w.scene());
    EXPECT_TRUE(Gold(Pixel(230, 480)));
    animator->controller = engine::AnimatorController("heroDeath");
    w.engine.RunFrame(0.1f);
    renderer->Draw(w.scene());
    EXPECT_TRUE(Gold(Pixel(230, 480))) << "a clip played once starts from its first frame";
    animator->enabled = false;
    w.engine.RunFrame(0.1f);
    renderer->Draw(w.scene());
    EXPECT_TRUE(Gold(Pixel(230, 480))) << "a stopped animator holds the frame it showed";
    // The same three seconds that emptied the picture earlier, so a clip still running would show
    // as background.
    for (int i = 0; i < 30; ++i) {
        w.engine.RunFrame(0.1f);
        renderer->Draw(w.scene());
    }
    EXPECT_TRUE(Gold(Pixel(230, 480))) << "for as long as it is stopped";
    auto* sprite = animator->gameObject().GetComponent<engine::SpriteRenderer>();
    // Sets the same picture again: the call itself drops the held frame, even though the name does
    // not change.
    sprite->SetSprite(sprite->sprite);
    renderer->Draw(w.scene());
    EXPECT_TRUE(Magenta(Pixel(230, 480))) << "until the game names a picture of its own";
    animator->enabled = true;
    // An unknown controller supplies no frame, so the sprite's own picture, here the placeholder,
    // stays visible.
    animator->controller = engine::AnimatorController("noSuchController");
    renderer->Draw(w.scene());
    EXPECT_TRUE(Magenta(Pixel(230, 480)));
}

TEST_F(SdlRendererTest, TheMazeLiesOnTheWorldGrid) {
    Open();
    engine::SpriteRenderer* map = nullptr;
    sdltest::World w([&](engine::Scene& s) {
        Camera(s);
        s.camera().position = {1.0f, 1.0f};
        s.data["maze"] = "###\n#.#\n###\n";
        // The object stands at (5, 5), four units from the camera and out of view, so seeing the
        // wall shows that the maze is placed by its grid and not by its object.
        map = &Sprite(s, "mazeBlue", {5.0f, 5.0f, 0.0f}, {3, 3});
    });
    renderer->Draw(w.scene());
    // Cell (1, 1) is open and at the canvas centre; the left wall's line runs at world x 0.28,
    // canvas x 270 - 0.72 * 320.
    EXPECT_TRUE(Background(Pixel(270, 480)));
    const Rgb line = Pixel(40, 480);
    EXPECT_GT(line.b, 200);
    EXPECT_LT(line.r, line.b);
    // Only the picture name changes while the maze text stays, so the same wall must come out in
    // the new colour.
    map->sprite = engine::Sprite("mazeWhite");
    renderer->Draw(w.scene());
    const Rgb white = Pixel(40, 480);
    EXPECT_GT(white.r, 200);
    EXPECT_GT(white.g, 200);
}

TEST_F(SdlRendererTest, LabelsAreMadeOnceAndRemadeOnlyWhenTheyChange) {
    Open();
    engine::TextLabel* label = nullptr;
    sdltest::World w([&](engine::Scene& s) {
        auto& o = s.CreateObject("Score");
        label = &o.AddComponent<engine::TextLabel>();
        label->text = "8888";
        label->fontSize = 80.0f;
        // Both anchors at the centre make the last pair a plain size: x 70 to 470 and y 430 to
        // 530, so row 480 cuts through the digits.
        label->rect = engine::UiRect{{0.5f, 0.5f}, {0.5f, 0.5f}, {400.0f, 100.0f}};
    });
    renderer->Draw(w.scene());
    EXPECT_EQ(renderer->labels().size(), 1u);
    int lit = 0;
    for (int x = 150; x < 390; ++x) {
        lit += Pixel(x, 480).r > 200 ? 1 : 0;
    }
    EXPECT_GT(lit, 20) << "white text across the middle";
    renderer->Draw(w.scene());
    EXPECT_EQ(renderer->labels().size(), 1u);
    // Opacity is not part of what identifies a made label, so the count stays at 1, while new text
    // below adds a second entry beside the first.
    label->colour.a = 0.5f;
    renderer->Draw(w.scene());
    EXPECT_EQ(renderer->labels().size(), 1u) << "fading needs no new texture";
    label->text = "9999";
    renderer->Draw(w.scene());
    EXPECT_EQ(renderer->labels().size(), 2u);
    label->enabled = false;
    renderer->Draw(w.scene());
    EXPECT_TRUE(Background(Pixel(270, 480)));
}

TEST_F(SdlRendererTest, InterfaceDrawsOverTheWorldInListingOrder) {
    Open();
    sdltest::World w([&](engine::Scene& s) {
        Camera(s);
        auto& back = s.CreateObject("Back").AddComponent<engine::Image>();
        back.rect = engine::UiRect{{0.5f, 0.5f}, {0.5f, 0.5f}, {100.0f, 100.0f}};
        back.colour = {0.0f, 0.0f, 1.0f, 1.0f};
        // Listed between the two panels and given a high order, yet it must stay under both, since
        // sorting order counts only among world sprites.
        Sprite(s, "noSuchPicture", {0, 0, 0}, {1, 1}, 100);
        auto& front = s.CreateObject("Front").AddComponent<engine::Image>();
        front.rect = engine::UiRect{{0.5f, 0.5f}, {0.5f, 0.5f}, {40.0f, 40.0f}};
        front.colour = {0.0f, 1.0f, 0.0f, 1.0f};
    });
    renderer->Draw(w.scene());
    const Rgb centre = Pixel(270, 480);
    EXPECT_EQ(centre.g, 255);
    // Back covers x 220 to 320 and Front only 250 to 290, so x 300 shows Back alone. Row 380 lies
    // above Back, which starts at 430, but inside the sprite, which starts at 320.
    const Rgb ring = Pixel(300, 480);
    EXPECT_EQ(ring.b, 255);
    EXPECT_TRUE(Magenta(Pixel(270, 380))) << "the world shows outside the panel";
}

}  // namespace
