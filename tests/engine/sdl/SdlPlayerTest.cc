#include "engine/sdl/SdlPlayer.hpp"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "SdlCanvas.hpp"
#include "SdlTestSupport.hpp"
#include "engine/Audio.hpp"
#include "engine/Bindings.hpp"
#include "engine/Input.hpp"
#include "engine/Rendering.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"
#include "engine/sdl/ShareSheet.hpp"

namespace {

using engine::sdl::SdlPlayer;
using engine::sdl::SdlPlayerOptions;

class SdlPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override { sdltest::UseHeadlessDrivers(); }

    bool vsync{false};  // most tests present as fast as they can

    bool Open(std::vector<std::string>* lines = nullptr) {
        SdlPlayerOptions o = sdltest::PlayerOptions();
        o.vsync = vsync;
        o.report = [lines](std::string_view l) {
            if (lines != nullptr) {
                lines->emplace_back(l);
            }
        };
        std::string error;
        const bool ok = player.Open(o, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }

    static void Push(Uint32 type, int x, int y) {
        SDL_Event e{};  // a fresh event each time: SDL may rewrite a pushed one in place
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }

    static void PushKey(Uint32 type, SDL_Scancode code) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
    }

    // One frame of the game loop: events in, the game's frame, the picture out.
    void Frame(engine::Engine& engine) {
        ASSERT_TRUE(player.PumpEvents(engine));
        engine.RunFrame(1.0f / 60.0f);
        player.Present(engine);
    }

    // Frames until the clips are made and the sound device is open, or known to be missing.
    void FramesUntilTheSoundSettles(engine::Engine& engine) {
        for (int i = 0; i < 2000 && !player.soundSettled(); ++i) {
            Frame(engine);
            SDL_Delay(5);
        }
        ASSERT_TRUE(player.soundSettled());
    }

    SdlPlayer player;
};

TEST_F(SdlPlayerTest, ATapOnAButtonPressesItInTheNextFrame) {
    int presses = 0;
    sdltest::World w([&](engine::Scene& s) {
        auto& o = s.CreateObject("PlayButton");
        o.SetPosition(engine::Vec3{0.0f, 100.0f, 0.0f});
        auto& b = o.AddComponent<engine::Button>();
        b.rect = engine::UiRect{{0.5f, 0.0f}, {0.5f, 0.0f}, {200.0f, 80.0f}};
        b.onClick = [&presses] { ++presses; };
    });
    ASSERT_TRUE(Open());
    // Canvas (270, 100) is window (270, 860) in a 540 x 960 window.
    Push(SDL_MOUSEBUTTONDOWN, 270, 860);
    Push(SDL_MOUSEBUTTONUP, 272, 858);
    ASSERT_TRUE(player.PumpEvents(w.engine));
    EXPECT_EQ(w.engine.screen().width, 540);
    EXPECT_EQ(w.engine.screen().height, 960);
    w.engine.RunFrame(1.0f / 60.0f);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(w.engine.input().touchCount(), 0);
    player.Present(w.engine);
}

// The window's events are read by the bindings and the capture the game set on its input, on
// every frame: a key given to a way steers, and a capture takes the next key as itself.
TEST_F(SdlPlayerTest, ThePumpFollowsTheBindingsAndTheCaptureTheGameSet) {
    sdltest::World w(nullptr);
    ASSERT_TRUE(Open());
    engine::Input& in = w.engine.input();
    engine::Bindings b = engine::Bindings::Defaults();
    b.keys[0] = {SDL_SCANCODE_I, engine::Bindings::kNoKey};
    in.SetBindings(b);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_I);
    ASSERT_TRUE(player.PumpEvents(w.engine));
    EXPECT_EQ(in.steer(), engine::Vec2::Up());
    w.engine.RunFrame(1.0f / 60.0f);
    in.WantCapture(engine::CaptureKind::Key);
    PushKey(SDL_KEYUP, SDL_SCANCODE_I);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_W);
    ASSERT_TRUE(player.PumpEvents(w.engine));
    EXPECT_TRUE(in.GetKeyUp(engine::Key::Up));
    EXPECT_EQ(in.captured().kind, engine::CaptureKind::Key);
    EXPECT_EQ(in.captured().code, SDL_SCANCODE_W);
    EXPECT_EQ(in.captureWanted(), engine::CaptureKind::None);
    EXPECT_EQ(in.steer(), engine::Vec2::Zero()) << "a captured key steers nowhere";
}

// The backend has no pictures of its own: a program that forgets the game's look is told so.
TEST_F(SdlPlayerTest, APlayerWithoutTheGamesLookDoesNotOpen) {
    SdlPlayerOptions o;
    o.softwareRenderer = true;
    std::string error;
    EXPECT_FALSE(player.Open(o, error));
    EXPECT_NE(error.find("look"), std::string::npos) << error;
    sdltest::World w(nullptr);
    EXPECT_FALSE(player.PumpEvents(w.engine));
}

// A page opens the player a step a frame. The player it ends with draws what one opened whole
// draws; one left half-open, or whose step failed, is closed, and opens again afterwards.
TEST_F(SdlPlayerTest, OpenedAStepAtATimeItIsThePlayerOpenedWhole) {
    sdltest::World w([](engine::Scene& s) {
        s.camera().orthographicSize = 1.5f;
        s.camera().position = {0.0f, 0.0f};
        s.CreateObject("Hero").AddComponent<engine::SpriteRenderer>().sprite =
            engine::Sprite("heroIdle");
        auto& label = s.CreateObject("Ready").AddComponent<engine::TextLabel>();
        label.text = "READY!";
        label.rect = engine::UiRect{{0.5f, 0.8f}, {0.5f, 0.8f}, {300.0f, 60.0f}};
    });
    const auto shot = [&](const std::string& name) {
        Frame(w.engine);
        const std::string path = ::testing::TempDir() + "/" + name + ".png";
        EXPECT_TRUE(player.Screenshot(path));
        return sdltest::ReadPng(sdltest::ReadFile(path));
    };
    ASSERT_TRUE(Open());
    const sdltest::Picture whole = shot("whole");
    SdlPlayerOptions o = sdltest::PlayerOptions();
    o.vsync = false;
    std::string error;
    EXPECT_EQ(player.OpenStep(error), SdlPlayer::Opening::Failed) << "nothing is being opened";
    EXPECT_TRUE(player.PumpEvents(w.engine)) << "and the open player stays open";

    // Half-open, then closed: what was started aside is waited for, and SDL is let go.
    player.StartOpening(o);
    EXPECT_FALSE(player.PumpEvents(w.engine));
    ASSERT_EQ(player.OpenStep(error), SdlPlayer::Opening::More) << error;
    player.Close();
    EXPECT_FALSE(player.PumpEvents(w.engine));

    player.StartOpening(o);
    int steps = 1;
    SdlPlayer::Opening step = player.OpenStep(error);
    for (; step == SdlPlayer::Opening::More && steps < 10; ++steps) {
        step = player.OpenStep(error);
    }
    ASSERT_EQ(step, SdlPlayer::Opening::Open) << error;
    EXPECT_GE(steps, 3) << "the window, its renderer and the rest, each a step";
    EXPECT_EQ(player.OpenStep(error), SdlPlayer::Opening::Failed) << "open already";
    const sdltest::Picture stepped = shot("stepped");
    ASSERT_EQ(stepped.width, whole.width);
    ASSERT_EQ(stepped.height, whole.height);
    EXPECT_TRUE(stepped.rgba == whole.rgba);

    SdlPlayerOptions lookless = o;
    lookless.look = nullptr;
    player.StartOpening(lookless);
    EXPECT_EQ(player.OpenStep(error), SdlPlayer::Opening::Failed);
    EXPECT_NE(error.find("look"), std::string::npos) << error;
    EXPECT_FALSE(player.PumpEvents(w.engine));
    EXPECT_EQ(player.OpenStep(error), SdlPlayer::Opening::Failed) << "a failed opening is over";
}

TEST_F(SdlPlayerTest, QuitEndsThePumpAndSoDoesTheGameAskingToQuit) {
    sdltest::World w(nullptr);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(player.PumpEvents(w.engine));
    w.engine.scenes().Quit();
    EXPECT_FALSE(player.PumpEvents(w.engine));

    sdltest::World other(nullptr);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(player.PumpEvents(other.engine));
}

// The software renderer does not wait for the display, so the player holds it to the display's
// rate itself; without that a fast machine draws thousands of frames a second.
TEST_F(SdlPlayerTest, WithVsyncASoftwareRendererIsHeldToTheDisplaysRate) {
    sdltest::World w(nullptr);
    vsync = true;
    ASSERT_TRUE(Open());
    SDL_DisplayMode mode{};
    const int hz = SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate >= 30 &&
                           mode.refresh_rate <= 500
                       ? mode.refresh_rate
                       : 60;
    const double start = SdlPlayer::Now();
    for (int i = 0; i < 31; ++i) {
        player.Present(w.engine);
    }
    // Thirty frame periods after the first showing, give or take the sleeps' rounding.
    EXPECT_GT(SdlPlayer::Now() - start, 0.8 * 0.95 * 30.0 / hz);
}

TEST_F(SdlPlayerTest, AScreenshotIsThePresentedCanvas) {
    sdltest::World w([](engine::Scene& s) {
        s.camera().orthographicSize = 1.5f;
        s.camera().position = {0.0f, 0.0f};
        auto& o = s.CreateObject("Hero");
        auto& r = o.AddComponent<engine::SpriteRenderer>();
        r.sprite = engine::Sprite("heroIdle");
        auto& label = s.CreateObject("Ready").AddComponent<engine::TextLabel>();
        label.text = "READY!";
        label.rect = engine::UiRect{{0.5f, 0.8f}, {0.5f, 0.8f}, {300.0f, 60.0f}};
    });
    ASSERT_TRUE(Open());
    ASSERT_TRUE(player.PumpEvents(w.engine));
    w.engine.RunFrame(1.0f / 60.0f);
    player.Present(w.engine);
    const std::string path = ::testing::TempDir() + "/player.png";
    ASSERT_TRUE(player.Screenshot(path));
    const auto pic = sdltest::ReadPng(sdltest::ReadFile(path));
    ASSERT_EQ(pic.width, 540);
    ASSERT_EQ(pic.height, 960);
    const std::uint8_t* hero = pic.At(230, 480);
    EXPECT_GT(hero[0], 200);
    EXPECT_GT(hero[1], 120);
    EXPECT_LT(hero[2], 110);
}

TEST_F(SdlPlayerTest, WithNoSoundDeviceItReportsOnceAndPlaysOn) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    sdltest::World w([](engine::Scene& s) {
        auto& source = s.CreateObject("Game").AddComponent<engine::SoundSource>();
        source.clip = engine::AudioClip("musicNormal");
        source.loop = true;
        source.Play();
    });
    std::vector<std::string> lines;
    ASSERT_TRUE(Open(&lines));
    // The sound is tried once the clips are made, a few frames in.
    FramesUntilTheSoundSettles(w.engine);
    for (int i = 0; i < 3; ++i) {
        Frame(w.engine);
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("sound"), std::string::npos);
}

// The first frame waits for neither the clips nor the sound device; what was started before
// they came (the home page's music) is heard once they are there, and a clip played once in
// the meantime never ends the source early.
TEST_F(SdlPlayerTest, TheSoundOpensAfterTheFirstFrameAndCarriesOnWhatWasStarted) {
    sdltest::World w([](engine::Scene& s) {
        auto& music = s.CreateObject("Music").AddComponent<engine::SoundSource>();
        music.clip = engine::AudioClip("musicNormal");
        music.loop = true;
        music.playOnAwake = true;
        auto& click = s.CreateObject("Click").AddComponent<engine::SoundSource>();
        click.clip = engine::AudioClip("click");
        click.playOnAwake = true;
    });
    ASSERT_TRUE(Open());
    Frame(w.engine);
    EXPECT_FALSE(player.soundSettled()) << "the first frame is shown before the sound opens";
    auto* music = w.scene().Find("Music")->GetComponent<engine::SoundSource>();
    auto* click = w.scene().Find("Click")->GetComponent<engine::SoundSource>();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(click->isPlaying()) << "no clip is over before its length is known";
    FramesUntilTheSoundSettles(w.engine);
    Frame(w.engine);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(click->isPlaying()) << "heard, or never to be: over once the sound is there";
    EXPECT_EQ(Mix_Playing(-1), 1) << "the music alone sounds";
}

TEST_F(SdlPlayerTest, TheFirstFrameShownIsToldOnceToTheDescriptorABenchmarkGave) {
    int mark[2];
    ASSERT_EQ(pipe(mark), 0);
    setenv("ORBIVALE_FRAME_MARK_FD", std::to_string(mark[1]).c_str(), 1);
    sdltest::World w([](engine::Scene& s) { s.CreateObject("Game"); });
    const bool opened = Open();
    unsetenv("ORBIVALE_FRAME_MARK_FD");
    ASSERT_TRUE(opened);
    char byte = 0;
    ASSERT_TRUE(player.PumpEvents(w.engine));
    w.engine.RunFrame(1.0f / 60.0f);
    player.Present(w.engine);
    EXPECT_EQ(read(mark[0], &byte, 1), 1) << "told at the first frame";
    for (int i = 0; i < 3; ++i) {
        player.Present(w.engine);
    }
    // The player closed its end after the one byte: the pipe reads as ended, not as waiting.
    EXPECT_EQ(read(mark[0], &byte, 1), 0);
    close(mark[0]);
}

// A new scene is not shown before what it shows at once is painted: the frame before stays on
// the screen meanwhile, and its pictures are painted aside. It is shown within a moment all the
// same, its pictures there, and the frames that held it back did no drawing to speak of.
TEST_F(SdlPlayerTest, ANewSceneIsShownOnceItsPicturesArePaintedAndWithinAMoment) {
    sdltest::World w([](engine::Scene& s) {
        auto& sky = s.CreateObject("Sky").AddComponent<engine::Image>();
        sky.sprite = engine::Sprite("background");
        sky.rect = engine::UiRect{{0.5f, 0.5f}, {0.5f, 0.5f}, {540.0f, 960.0f}};
        auto& page = s.CreateObject("Page");
        page.SetActive(false);  // a page hidden until asked for: painted ahead, not waited for
        auto& panel = page.AddComponent<engine::Image>();
        panel.sprite = engine::Sprite("panel");
        panel.rect = engine::UiRect{{0.5f, 0.5f}, {0.5f, 0.5f}, {436.0f, 556.0f}};
    });
    ASSERT_TRUE(Open());
    const double start = SdlPlayer::Now();
    int frames = 0;
    while (player.framesShown() == 0 && SdlPlayer::Now() - start < 5.0) {
        Frame(w.engine);
        ++frames;
    }
    const double waited = SdlPlayer::Now() - start;
    ASSERT_EQ(player.framesShown(), 1);
    EXPECT_LT(waited, 1.0) << "held back a third of a second at most, after " << frames
                           << " frames";
    const std::string path = ::testing::TempDir() + "/held.png";
    ASSERT_TRUE(player.Screenshot(path));
    const auto pic = sdltest::ReadPng(sdltest::ReadFile(path));
    const std::uint8_t* sky = pic.At(270, 480);
    EXPECT_LT(sky[0], 90) << "the night sky, not the magenta placeholder";
    EXPECT_LT(sky[1], 90);
}

// A scene already on the screen is drawn on when the display scale changes, its pictures
// made again at the new size as they are drawn: held back, the screen would keep a frame of the
// old size.
TEST_F(SdlPlayerTest, AShownSceneIsNotHeldBackWhenTheWindowChangesSize) {
    sdltest::World w([](engine::Scene& s) {
        auto& sky = s.CreateObject("Sky").AddComponent<engine::Image>();
        sky.sprite = engine::Sprite("background");
        sky.rect = engine::UiRect{{0.5f, 0.5f}, {0.5f, 0.5f}, {540.0f, 960.0f}};
    });
    ASSERT_TRUE(Open());
    const double start = SdlPlayer::Now();
    while (player.framesShown() == 0 && SdlPlayer::Now() - start < 5.0) {
        Frame(w.engine);
    }
    ASSERT_EQ(player.framesShown(), 1);
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 270, 480);
    Frame(w.engine);
    EXPECT_EQ(player.framesShown(), 2) << "the frame after the change is drawn";
}

// Plays a clip and asks for another scene in the same frame tick.
class LeaveWithAClick final : public engine::Behaviour {
  public:
    void Update() override {
        auto* source = gameObject().GetComponent<engine::SoundSource>();
        source->Play();
        engine().scenes().LoadScene("Next");
    }
};

TEST_F(SdlPlayerTest, SoundsOfAFrameThatEndedWithASceneLoadAreDropped) {
    // The sources of that frame's sounds went with their scene; the events no longer name them
    // and must play nothing.
    sdltest::World w([](engine::Scene& s) {
        if (s.name() != "Test") {
            return;
        }
        auto& o = s.CreateObject("Leaver");
        auto& source = o.AddComponent<engine::SoundSource>();
        source.clip = engine::AudioClip("click");
        source.loop = true;
        o.AddComponent<LeaveWithAClick>();
    });
    ASSERT_TRUE(Open());
    ASSERT_TRUE(player.PumpEvents(w.engine));
    w.engine.RunFrame(1.0f / 60.0f);
    ASSERT_EQ(w.engine.activeScene()->name(), "Next");
    ASSERT_EQ(w.engine.soundEvents().size(), 1u);
    EXPECT_EQ(w.engine.soundEvents()[0].source, nullptr);
    player.Present(w.engine);
    ASSERT_TRUE(player.PumpEvents(w.engine));
    w.engine.RunFrame(1.0f / 60.0f);
    player.Present(w.engine);
}

TEST_F(SdlPlayerTest, PresentingWithNoSceneDrawsTheEmptyCanvas) {
    engine::Engine bare{engine::Services{}};
    ASSERT_TRUE(Open());
    ASSERT_TRUE(player.PumpEvents(bare));
    player.Present(bare);
    EXPECT_TRUE(player.Screenshot(::testing::TempDir() + "/empty.png"));
}

// A white canvas with a button right where the sheet draws its CLOSE button: a click that
// leaked through the sheet would press it.
struct SheetWorld {
    SheetWorld()
        : world([this](engine::Scene& s) {
              auto& back = s.CreateObject("White").AddComponent<engine::Image>();
              back.rect = engine::UiRect{{0.5f, 0.5f}, {0.5f, 0.5f}, {540.0f, 960.0f}};
              auto& o = s.CreateObject("UnderButton");
              o.SetPosition(engine::Vec3{0.0f, 160.0f, 0.0f});
              auto& b = o.AddComponent<engine::Button>();
              b.rect = engine::UiRect{{0.5f, 0.0f}, {0.5f, 0.0f}, {200.0f, 64.0f}};
              b.onClick = [this] { ++presses; };
          }) {}
    int presses{0};
    sdltest::World world;
};

// A canvas point (y up) as a pixel of the 540 x 960 screenshot (y down).
const std::uint8_t* PixelAt(const sdltest::Picture& pic, int x, int y) {
    return pic.At(x, 959 - y);
}

TEST_F(SdlPlayerTest, TheShareSheetIsDrawnLowOverTheScene) {
    SheetWorld w;
    ASSERT_TRUE(Open());
    Frame(w.world.engine);
    const std::string before = ::testing::TempDir() + "/sheet-before.png";
    ASSERT_TRUE(player.Screenshot(before));
    player.ShowShareSheet("Share Via", "Orbivale", "I scored 4200 points in the maze!");
    EXPECT_TRUE(player.shareSheetShown());
    Frame(w.world.engine);
    const std::string after = ::testing::TempDir() + "/sheet-after.png";
    ASSERT_TRUE(player.Screenshot(after));
    const auto plain = sdltest::ReadPng(sdltest::ReadFile(before));
    const auto sheet = sdltest::ReadPng(sdltest::ReadFile(after));
    ASSERT_EQ(sheet.width, 540);
    ASSERT_EQ(sheet.height, 960);

    using Sheet = engine::sdl::ShareSheet;
    const int left = static_cast<int>(Sheet::kPanel.centre.x - 0.5f * Sheet::kPanel.size.x);
    const int bottom = static_cast<int>(Sheet::kPanel.centre.y - 0.5f * Sheet::kPanel.size.y);
    const int top = static_cast<int>(Sheet::kPanel.centre.y + 0.5f * Sheet::kPanel.size.y);
    // Inside the panel's edge, clear of its text: the pages' own deep violet panel, through which
    // the white scene does not show.
    for (const auto& [x, y] : {std::pair{left + 12, bottom + 30}, std::pair{left + 12, top - 30},
                               std::pair{left + 460, 300}, std::pair{left + 30, 200}}) {
        SCOPED_TRACE(::testing::Message() << "panel at " << x << ", " << y);
        EXPECT_GT(PixelAt(plain, x, y)[0], 240);
        const std::uint8_t* p = PixelAt(sheet, x, y);
        EXPECT_LT(p[0], 70);
        EXPECT_LT(p[1], 70);
        EXPECT_GT(p[2], p[0] + 30) << "a violet, not grey";
    }
    // Above and beside the panel the scene still shows, only dimmed.
    for (const auto& [x, y] : {std::pair{270, 800}, std::pair{10, 300}, std::pair{270, 40}}) {
        SCOPED_TRACE(::testing::Message() << "scene at " << x << ", " << y);
        const std::uint8_t* p = PixelAt(sheet, x, y);
        EXPECT_GT(p[0], 100);
        EXPECT_LT(p[0], 230);
    }
    // The CLOSE button's left end wears the button look: violet-blue, not the panel.
    const std::uint8_t* button = PixelAt(sheet, 190, 160);
    EXPECT_GT(button[2], button[1] + 60);
    EXPECT_GT(button[2], 90);
    // Each line of writing leaves bright pixels in its own box.
    for (const auto& box :
         {Sheet::kTitle, Sheet::kSubject, Sheet::kText, Sheet::kCopiedLine, Sheet::kCloseButton}) {
        int bright = 0;
        for (int y = static_cast<int>(box.centre.y - 0.5f * box.size.y);
             y < static_cast<int>(box.centre.y + 0.5f * box.size.y); ++y) {
            for (int x = static_cast<int>(box.centre.x - 0.5f * box.size.x);
                 x < static_cast<int>(box.centre.x + 0.5f * box.size.x); ++x) {
                const std::uint8_t* p = PixelAt(sheet, x, y);
                bright += p[0] > 150 || p[1] > 150 ? 1 : 0;
            }
        }
        EXPECT_GT(bright, 20) << "no writing near canvas y " << box.centre.y;
    }
}

TEST_F(SdlPlayerTest, ALongTextWrapsAndStaysInsideItsBox) {
    SheetWorld w;
    ASSERT_TRUE(Open());
    std::string text;
    for (int i = 0; i < 30; ++i) {
        text += "chase the lights around the maze ";
    }
    player.ShowShareSheet("Share Via", "Orbivale", text);
    Frame(w.world.engine);
    const std::string path = ::testing::TempDir() + "/sheet-long.png";
    ASSERT_TRUE(player.Screenshot(path));
    const auto pic = sdltest::ReadPng(sdltest::ReadFile(path));
    using Sheet = engine::sdl::ShareSheet;
    const auto brightRow = [&pic](int y) {
        for (int x = 40; x < 500; ++x) {
            if (PixelAt(pic, x, y)[0] > 150) {
                return true;
            }
        }
        return false;
    };
    const int textTop = static_cast<int>(Sheet::kText.centre.y + 0.5f * Sheet::kText.size.y);
    const int textBottom = static_cast<int>(Sheet::kText.centre.y - 0.5f * Sheet::kText.size.y);
    const int copiedTop =
        static_cast<int>(Sheet::kCopiedLine.centre.y + 0.5f * Sheet::kCopiedLine.size.y);
    int written = 0;
    for (int y = textBottom; y < textTop; ++y) {
        written += brightRow(y) ? 1 : 0;
    }
    // One line of this size is some 20 rows tall; wrapping fills most of the box.
    EXPECT_GT(written, 60);
    for (int y = copiedTop + 1; y < textBottom - 1; ++y) {
        EXPECT_FALSE(brightRow(y)) << "text spilled to canvas y " << y;
    }
}

TEST_F(SdlPlayerTest, AnAddressWithNoSpacesWrapsInsteadOfBeingCutAtBothEnds) {
    SheetWorld w;
    ASSERT_TRUE(Open());
    // One unbroken word, far wider than the box at every size the sheet tries.
    player.ShowShareSheet("Share Via", "Orbivale",
                          "https://store.example.invalid/apps/orbivale/share?from=menu&level=14");
    Frame(w.world.engine);
    const std::string path = ::testing::TempDir() + "/sheet-address.png";
    ASSERT_TRUE(player.Screenshot(path));
    const auto pic = sdltest::ReadPng(sdltest::ReadFile(path));
    using Sheet = engine::sdl::ShareSheet;
    const int left = static_cast<int>(Sheet::kText.centre.x - 0.5f * Sheet::kText.size.x);
    const int right = static_cast<int>(Sheet::kText.centre.x + 0.5f * Sheet::kText.size.x);
    int written = 0, leftmost = right, rightmost = left;
    for (int y = static_cast<int>(Sheet::kText.centre.y - 0.5f * Sheet::kText.size.y);
         y < static_cast<int>(Sheet::kText.centre.y + 0.5f * Sheet::kText.size.y); ++y) {
        bool any = false;
        for (int x = left; x < right; ++x) {
            if (PixelAt(pic, x, y)[0] > 150) {
                any = true;
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
        }
        written += any ? 1 : 0;
    }
    // Cut to one line, it filled some 20 rows edge to edge; wrapped, it takes two lines or more
    // and keeps clear of both edges of the box.
    EXPECT_GT(written, 30);
    EXPECT_GT(leftmost, left + 1);
    EXPECT_LT(rightmost, right - 2);
}

TEST_F(SdlPlayerTest, AClickClosesTheSheetAndPressesNothingUnderIt) {
    SheetWorld w;
    engine::Engine& engine = w.world.engine;
    ASSERT_TRUE(Open());
    Frame(engine);
    player.ShowShareSheet("Share Via", "Orbivale", "text");
    // Canvas (270, 160) is window (270, 800): the sheet's CLOSE, over the game's button.
    Push(SDL_MOUSEBUTTONDOWN, 270, 800);
    Push(SDL_MOUSEBUTTONUP, 270, 800);
    for (int i = 0; i < 3; ++i) {
        Frame(engine);
        EXPECT_EQ(engine.input().touchCount(), 0) << "frame " << i;
    }
    EXPECT_FALSE(player.shareSheetShown());
    EXPECT_EQ(w.presses, 0);

    // With the sheet gone the same click reaches the button.
    Push(SDL_MOUSEBUTTONDOWN, 270, 800);
    Push(SDL_MOUSEBUTTONUP, 270, 800);
    Frame(engine);
    EXPECT_EQ(w.presses, 1);
}

TEST_F(SdlPlayerTest, AnyKeyClosesTheSheetAndIsNoSwipeAndNoRelease) {
    const std::vector<std::pair<SDL_Scancode, const char*>> keys = {
        {SDL_SCANCODE_ESCAPE, "Escape"}, {SDL_SCANCODE_RETURN, "Return"}, {SDL_SCANCODE_UP, "Up"},
        {SDL_SCANCODE_LEFT, "Left"},     {SDL_SCANCODE_SPACE, "Space"},
    };
    SheetWorld w;
    engine::Engine& engine = w.world.engine;
    ASSERT_TRUE(Open());
    for (const auto& [code, name] : keys) {
        SCOPED_TRACE(name);
        player.ShowShareSheet("Share Via", "Orbivale", "text");
        Frame(engine);
        PushKey(SDL_KEYDOWN, code);
        PushKey(SDL_KEYUP, code);
        // A key's swipe would take two frames, so three are watched.
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(player.PumpEvents(engine));
            EXPECT_EQ(engine.input().touchCount(), 0);
            for (int k = 0; k < static_cast<int>(engine::Key::Count); ++k) {
                EXPECT_FALSE(engine.input().GetKeyUp(static_cast<engine::Key>(k))) << k;
            }
            engine.RunFrame(1.0f / 60.0f);
            player.Present(engine);
        }
        EXPECT_FALSE(player.shareSheetShown());
    }
    EXPECT_EQ(w.presses, 0);
}

TEST_F(SdlPlayerTest, OnlyAPressMadeOnTheSheetClosesIt) {
    SheetWorld w;
    engine::Engine& engine = w.world.engine;
    ASSERT_TRUE(Open());
    // A drag and a key begun before the sheet opened end while it is up.
    Push(SDL_MOUSEBUTTONDOWN, 100, 300);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    Frame(engine);
    ASSERT_EQ(engine.input().touchCount(), 1);
    player.ShowShareSheet("Share Via", "Orbivale", "text");
    Push(SDL_MOUSEBUTTONUP, 100, 300);
    PushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    std::vector<engine::TouchPhase> seen;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(player.PumpEvents(engine));
        if (engine.input().touchCount() > 0) {
            seen.push_back(engine.input().GetTouch(0).phase);
        }
        EXPECT_FALSE(engine.input().GetKeyUp(engine::Key::Escape));
        engine.RunFrame(1.0f / 60.0f);
        player.Present(engine);
    }
    EXPECT_TRUE(player.shareSheetShown()) << "those releases were not answers to the sheet";
    // The game's drag is called off rather than left hanging or finished as a swipe.
    EXPECT_EQ(seen, std::vector<engine::TouchPhase>{engine::TouchPhase::Canceled});

    // A key pressed on the sheet, which a click then closes, is released to no one.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    Push(SDL_MOUSEBUTTONDOWN, 270, 800);
    Push(SDL_MOUSEBUTTONUP, 270, 800);
    Frame(engine);
    EXPECT_FALSE(player.shareSheetShown());
    PushKey(SDL_KEYUP, SDL_SCANCODE_RETURN);
    ASSERT_TRUE(player.PumpEvents(engine));
    EXPECT_FALSE(engine.input().GetKeyUp(engine::Key::Return));
    EXPECT_EQ(w.presses, 0);
}

TEST_F(SdlPlayerTest, SourcesSetToPlayOnAwakeStartWhenTheirSceneIsFirstShown) {
    struct Want {
        const char* name;
        bool awake;
        bool active;
        bool enabled;
        bool plays;
    };
    const std::vector<Want> sources = {
        {"Music", true, true, true, true},
        {"Hidden", true, false, true, false},
        {"Disabled", true, true, false, false},
        {"Quiet", false, true, true, false},
    };
    sdltest::World w([&sources](engine::Scene& s) {
        for (const Want& want : sources) {
            auto& o = s.CreateObject(want.name);
            auto& source = o.AddComponent<engine::SoundSource>();
            source.clip = engine::AudioClip("musicNormal");
            source.loop = true;
            source.playOnAwake = want.awake;
            source.enabled = want.enabled;
            o.SetActive(want.active);
        }
    });
    ASSERT_TRUE(Open());
    const auto check = [&](const char* when) {
        // Find passes over inactive objects, so the sources are looked up by listing.
        const auto& objects = w.scene().objects();
        ASSERT_EQ(objects.size(), sources.size());
        for (std::size_t i = 0; i < sources.size(); ++i) {
            EXPECT_EQ(objects[i]->GetComponent<engine::SoundSource>()->isPlaying(),
                      sources[i].plays)
                << sources[i].name << " " << when;
        }
    };
    Frame(w.engine);
    check("once shown");
    ASSERT_EQ(w.engine.soundEvents().size(), 1u);
    EXPECT_EQ(w.engine.soundEvents()[0].kind, engine::SoundEvent::Kind::Play);
    // Later frames of the same scene start nothing again.
    for (int i = 0; i < 2; ++i) {
        Frame(w.engine);
        EXPECT_TRUE(w.engine.soundEvents().empty());
    }
    // A new scene starts its own.
    w.engine.scenes().LoadScene("Again");
    Frame(w.engine);
    check("in the next scene");
    EXPECT_EQ(w.engine.soundEvents().size(), 1u);
}

}  // namespace
