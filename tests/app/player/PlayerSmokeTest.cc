// Starts the real desktop player in a virtual X display, plays into the endless maze through the
// same input script the headless runner reads, and looks at what it drew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/engine/sdl/SdlTestSupport.hpp"

namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};

// The coordinates go to At unchecked here, so a caller has to keep x and y inside the picture, as
// the loops and the bounds test in Near do.
Rgb PixelAt(const sdltest::Picture& p, int x, int y) {
    const std::uint8_t* q = p.At(x, y);
    return {q[0], q[1], q[2]};
}

// The canvas of the level scenes: the camera looks at (13.5, 12.4) with half a height of 24.7
// cells on a 9:16 screen (scenes/common/level.toml).
struct View {
    static constexpr float kHalfHeight = 24.7f, kX = 13.5f, kY = 12.4f;
    // Held by reference: the picture has to outlive the View, so the tests read it into a local
    // first.
    const sdltest::Picture& picture;
    // The canvas is 2 * 24.7 * 540 / 960 = 27.7875 cells wide and its left edge lies at 13.5 -
    // 13.89375 = -0.39375. In a picture 540 pixels wide, wx = 0 falls on column 7 (7.65 cut down)
    // and wx = 13.5 on 270.
    [[nodiscard]] int X(float wx) const {
        const float halfWidth = kHalfHeight * 540.0f / 960.0f;
        return static_cast<int>((wx - (kX - halfWidth)) / (2.0f * halfWidth) *
                                static_cast<float>(picture.width));
    }
    // World y grows upwards and picture rows grow downwards, hence the 1 minus. The canvas runs
    // from -12.3 at its foot to 37.1 at its top; in a picture 960 high, wy = 12.4 falls on row
    // 480.
    [[nodiscard]] int Y(float wy) const {
        return static_cast<int>((1.0f - (wy - (kY - kHalfHeight)) / (2.0f * kHalfHeight)) *
                                static_cast<float>(picture.height));
    }
    // Whether any pixel within half a cell of (wx, wy) passes `test`.
    [[nodiscard]] bool Near(float wx, float wy, const std::function<bool(Rgb)>& test) const {
        // Half a cell in pixels, and at least 2 so that a small picture still gets a few pixels
        // looked at. At 540 wide, columns 27 and 7 give (27 - 7) / 2 = 10.
        const int r = std::max(2, (X(1.0f) - X(0.0f)) / 2);
        for (int y = Y(wy) - r; y <= Y(wy) + r; ++y) {
            for (int x = X(wx) - r; x <= X(wx) + r; ++x) {
                // The square around a point by the edge reaches outside the picture: at 540 wide,
                // wx = 0 starts at column 7 - 10 = -3. The bounds come first in the condition so
                // that PixelAt is not called for such a pixel.
                if (x >= 0 && y >= 0 && x < picture.width && y < picture.height &&
                    test(PixelAt(picture, x, y))) {
                    return true;
                }
            }
        }
        return false;
    }
};

// The shell's own lookup exits with 0 when it finds the tool. The tests skip on false, so a
// machine without a virtual display does not fail them.
bool Have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(PlayerSmoke, PlaysFromTheHomeMenuIntoTheMazeAndDrawsIt) {
    if (!Have("xvfb-run")) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    const fs::path dir =
        fs::temp_directory_path() / ("orbivale-smoke-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "input.txt") << "0.5 button PlayButton\n1.0 button EndlessButton\n";
    const fs::path onStage = dir / "on-stage.png";
    const fs::path inPlay = dir / "in-play.png";
    const std::string command =
        "cd " + dir.string() +
        " && env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a "
        "-s '-screen 0 1280x1024x24' " +
        ORBIVALE_PLAYER + " --settings settings.toml --input input.txt" + " --screenshot 4.5 " +
        onStage.string() + " --screenshot 9 " + inPlay.string() + " > player.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (dir / "player.log");

    const auto stage = sdltest::ReadPng(sdltest::ReadFile(onStage.string()));
    ASSERT_GT(stage.width, 100);
    const View v{stage};
    const auto yellow = [](Rgb c) { return c.r > 200 && c.g > 160 && c.b < 120; };
    const auto red = [](Rgb c) { return c.r > 180 && c.g < 110 && c.b < 120; };
    const auto pink = [](Rgb c) { return c.r > 200 && c.g < 190 && c.b > 150; };
    const auto cyan = [](Rgb c) { return c.r < 140 && c.g > 170 && c.b > 190; };
    const auto orange = [](Rgb c) { return c.r > 200 && c.g > 100 && c.g < 200 && c.b < 100; };
    const auto wall = [](Rgb c) { return c.b > 150 && c.r < 150; };
    // Everyone stands where the maze puts them before play begins.
    EXPECT_TRUE(v.Near(13, 7, yellow)) << "the hero at its start";
    EXPECT_TRUE(v.Near(13, 17, red)) << "the red ghost above the house";
    EXPECT_TRUE(v.Near(13, 15, pink)) << "the pink ghost in the house";
    EXPECT_TRUE(v.Near(12, 15, cyan)) << "the blue ghost in the house";
    EXPECT_TRUE(v.Near(14, 15, orange)) << "the orange ghost in the house";
    EXPECT_TRUE(v.Near(0, 5, wall)) << "the maze's outer wall";
    // Looked for between the score line's numbers, which reach down over that row.
    EXPECT_FALSE(v.Near(8, 30 + 3, wall)) << "nothing of the maze above its top row";

    const auto play = sdltest::ReadPng(sdltest::ReadFile(inPlay.string()));
    const View p{play};
    int heroPixels = 0;
    for (int y = 0; y < play.height; ++y) {
        for (int x = 0; x < play.width; ++x) {
            heroPixels += yellow(PixelAt(play, x, y)) ? 1 : 0;
        }
    }
    EXPECT_GT(heroPixels, 50) << "the hero is drawn during play";
    EXPECT_FALSE(p.Near(13, 7, yellow)) << "by then the hero has left its start";
}

// The pixels of the notice's text in the strip along the foot of a picture of the canvas.
int NoticePixels(const sdltest::Picture& picture) {
    int count = 0;
    // The strip is 44 rows of a 960-row canvas, scaled to the picture: at 960 high, rows 916 to
    // 959. Multiplying before dividing keeps the integer result from dropping to 0.
    for (int y = picture.height - picture.height * 44 / 960; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Rgb c = PixelAt(picture, x, y);
            count += c.r > 200 && c.g > 150 && c.g < 235 && c.b < 160 ? 1 : 0;
        }
    }
    return count;
}

TEST(PlayerSmoke, SavesThatCannotReachTheDiskAreShownInTheGameAndPrinted) {
    if (!Have("xvfb-run")) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    const fs::path dir =
        fs::temp_directory_path() / ("orbivale-smoke-saves-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "input.txt") << "0.5 button PlayButton\n1.0 button EndlessButton\n";
    // The same run twice: with a folder for the settings, and with the folder gone.
    int pixels[2] = {0, 0};
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "the folder gone" : "a folder for the settings");
        // The test makes no folder called "gone", so that run's settings path has no parent
        // folder, while "." is the test's own folder.
        const std::string folder = gone ? "gone" : ".";
        const fs::path shot = dir / (gone ? "gone.png" : "kept.png");
        const std::string command =
            "cd " + dir.string() +
            " && env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
            "xvfb-run -a -s '-screen 0 1280x1024x24' " +
            ORBIVALE_PLAYER + " --settings " + folder + "/settings.toml --input input.txt" +
            " --screenshot 2 " + shot.string() + " > player.log 2>&1";
        // Both runs must exit with 0: a save that fails is reported but does not end the game with
        // an error.
        ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (dir / "player.log");
        std::ifstream log(dir / "player.log");
        const std::string said{std::istreambuf_iterator<char>(log),
                               std::istreambuf_iterator<char>()};
        // Comparing with gone checks both ways: the message must be there without the folder and
        // absent with it.
        EXPECT_EQ(said.find("orbivale: settings: could not") != std::string::npos, gone) << said;
        const auto picture = sdltest::ReadPng(sdltest::ReadFile(shot.string()));
        ASSERT_GT(picture.height, 100);
        pixels[gone ? 1 : 0] = NoticePixels(picture);
    }
    EXPECT_GT(pixels[1], 150) << "\"Progress is not being saved\" along the foot of the game";
    // A ratio, so that a few stray pixels of the scene in the notice's colours do no harm: against
    // 200 pixels of notice, up to 19 pass.
    EXPECT_LT(pixels[0] * 10, pixels[1]) << "and no notice while saves land";
}

TEST(PlayerSmoke, TheDemoSaysSoAndAnyKeyEndsItOnTheHomePage) {
    if (!Have("xvfb-run")) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    // Named by process, as several checkouts may run their tests on one machine at once.
    const fs::path dir =
        fs::temp_directory_path() / ("orbivale-demo-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The key falls between the two screenshots, at 2.5 s and 4 s, so one run shows the demo and
    // what follows it.
    std::ofstream(dir / "input.txt") << "3.0 key left\n";
    const fs::path demo = dir / "demo.png";
    const fs::path home = dir / "home.png";
    const std::string command =
        "cd " + dir.string() +
        " && env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a "
        "-s '-screen 0 1280x1024x24' " +
        ORBIVALE_PLAYER + " --demo --settings settings.toml --input input.txt --screenshot 2.5 " +
        demo.string() + " --screenshot 4 " + home.string() + " > player.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (dir / "player.log");
    const auto wall = [](Rgb c) { return c.b > 150 && c.r < 150; };
    const auto gold = [](Rgb c) { return c.r > 200 && c.g > 170 && c.b < 110; };
    // The banner's gold letters stand between the score line and the maze's top.
    const auto inBand = [&](const sdltest::Picture& p, int top, int bottom) {
        // top and bottom are rows of a 960-row canvas, bottom excluded, and just the middle third
        // of the width is counted. At 540 by 960, the band 95 to 135 covers rows 95 to 134 and
        // columns 180 to 359.
        int n = 0;
        for (int y = top * p.height / 960; y < bottom * p.height / 960; ++y) {
            for (int x = p.width / 3; x < 2 * p.width / 3; ++x) {
                n += gold(PixelAt(p, x, y)) ? 1 : 0;
            }
        }
        return n;
    };
    const auto playing = sdltest::ReadPng(sdltest::ReadFile(demo.string()));
    EXPECT_TRUE(View{playing}.Near(0, 5, wall)) << "the demo plays in the maze";
    EXPECT_GT(inBand(playing, 95, 135), 100) << "DEMO shows over it";
    const auto menu = sdltest::ReadPng(sdltest::ReadFile(home.string()));
    EXPECT_FALSE(View{menu}.Near(0, 5, wall)) << "a key ends the demo";
    EXPECT_GT(inBand(menu, 100, 180), 300) << "on the home page, under its title";
    // The bands for the banner and the home page share rows 100 to 134. Rows 95 to 99 are in the
    // banner's alone, so gold there would mean that it had stayed.
    EXPECT_EQ(inBand(menu, 95, 100), 0);
}

}  // namespace

// `orbivale --replay FILE` plays a replay to its end and says how it came out: 0 for one that
// came out as recorded; 1 for one that did not, whose panel holds the replay (a run for
// pictures ends once they are taken).
TEST(PlayerSmoke, AReplayFileIsWatchedToItsEndAndAMismatchHeldUnderItsPanel) {
    if (!Have("xvfb-run")) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    const fs::path dir =
        fs::temp_directory_path() / ("orbivale-smoke-replay-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Case {
        const char* file;
        int status;
        const char* says;
    };
    const std::string fixtures = ORBIVALE_TEST_FIXTURES;
    const Case cases[] = {
        {"/replays/endless-no-turns.txt", 0, "replay played to its recorded end"},
        {"/replay-claims-more.txt", 1, "it recorded score 1040"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path shot = dir / "shot.png";
        fs::remove(shot);
        const std::string command =
            "cd " + dir.string() +
            " && env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
            "xvfb-run -a -s '-screen 0 1280x1024x24' " +
            ORBIVALE_PLAYER + " --replay " + fixtures + c.file + " --screenshot 70 " +
            shot.string() + " > player.log 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status) << "see " << (dir / "player.log");
        std::ifstream log(dir / "player.log");
        const std::string said{std::istreambuf_iterator<char>(log),
                               std::istreambuf_iterator<char>()};
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        // The held one is still on screen when its picture is due, long after its game ended.
        EXPECT_EQ(fs::exists(shot), c.status == 1);
    }
    fs::remove_all(dir);
}
