// The desktop player takes a scripted key as a real one, in the frame the script names: Escape
// in the input script pauses the level.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PlayerScript, AScriptedEscapePausesTheLevel) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    const fs::path dir =
        fs::temp_directory_path() / ("orbivale-player-script-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Into the maze; the hero is on its way from 4.25 s. Paused at 6 s, time stops half a
    // second later, so the two pictures after it are the same; in play they would differ.
    std::ofstream(dir / "input.txt")
        << "0.5 button PlayButton\n1.0 button EndlessButton\n6.0 key escape\n";
    const std::string command =
        "cd " + dir.string() +
        " && env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy HOME=" + dir.string() +
        " ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x1024x24' " + ORBIVALE_PLAYER +
        " --settings settings.toml --input input.txt --screenshot 7.5 a.png --screenshot 8.5 "
        "b.png > player.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (dir / "player.log");
    const std::string a = Bytes(dir / "a.png");
    ASSERT_GT(a.size(), 1000u);
    EXPECT_TRUE(a == Bytes(dir / "b.png")) << "the level went on playing after the scripted Escape";
    fs::remove_all(dir);
}

// As the headless runner's, the player's numbers are refused, not wrapped or run for ever.
TEST(PlayerScript, ScreenshotTimesThatAreNotSecondsExitTwoWithOneLine) {
    const fs::path err = fs::temp_directory_path() /
                         ("orbivale-player-options-" + std::to_string(::getpid()) + ".txt");
    for (const char* t : {"nan", "-nan", "inf", "-1", "1e400", "1e7", "abc", "''"}) {
        const std::string command = std::string("timeout 20 ") + ORBIVALE_PLAYER +
                                    " --screenshot " + t + " /dev/null >/dev/null 2>" +
                                    err.string();
        const int raw = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2) << t;
        const std::string text = Bytes(err);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << t << ": " << text;
    }
    fs::remove(err);
}

}  // namespace
