// Every input saved in tests/regressions/TARGET/ (the kinds of input each target has broken on:
// bad numbers, bad text, bad references, limits) and every seed of the fuzzer goes through the
// function that fuzz target runs; a broken rule aborts. A folder that went missing or empty
// fails the test rather than replaying nothing.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/JournalTarget.hpp"
#include "fuzz/Targets.hpp"

namespace {

const std::string kTests = ORBIVALE_TEST_FIXTURES "/..";

std::vector<std::filesystem::path> Files(const std::string& dir, const std::string& suffix = "") {
    std::vector<std::filesystem::path> out;
    if (!std::filesystem::is_directory(dir)) {
        return out;
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name != "README.md" &&
            (suffix.empty() || name.ends_with(suffix))) {
            out.push_back(entry.path());
        }
    }
    return out;
}

std::string Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <class F>
std::size_t Replay(const std::vector<std::filesystem::path>& files, F&& f) {
    for (const auto& p : files) {
        SCOPED_TRACE(p.string());
        const std::string b = Bytes(p);
        f(reinterpret_cast<const std::uint8_t*>(b.data()), b.size());
    }
    return files.size();
}

TEST(FuzzInputs, SceneLoaderTakesEverySavedInputAndEveryScene) {
    fuzz::SceneFolder folder;
    const auto load = [&folder](const std::uint8_t* d, std::size_t n) { folder.Load(d, n); };
    EXPECT_GT(Replay(Files(kTests + "/regressions/scene_loader"), load), 0u);
    EXPECT_GT(Replay(Files(std::string(ORBIVALE_SCENES_DIR), ".toml"), load), 0u);
}

TEST(FuzzInputs, ScenePlayTakesEverySavedInputAndPlaysEveryLevel) {
    fuzz::ScenePlay play;
    const auto run = [&play](const std::uint8_t* d, std::size_t n) {
        static_cast<void>(play.Run(d, n));
    };
    EXPECT_GT(Replay(Files(kTests + "/regressions/scene_play"), run), 0u);
    EXPECT_GT(Replay(Files(std::string(ORBIVALE_SCENES_DIR), ".toml"), run), 0u);
    EXPECT_GT(Replay(Files(ORBIVALE_TEST_FIXTURES, ".toml"), run), 0u);
    // A level the checks pass is played: the autopilot scores on it.
    const std::string level = Bytes(std::string(ORBIVALE_SCENES_DIR) + "/Level1.toml");
    EXPECT_GT(play.Run(reinterpret_cast<const std::uint8_t*>(level.data()), level.size()), 0);
}

TEST(FuzzInputs, SettingsParserTakesEverySavedInput) {
    EXPECT_GT(Replay(Files(kTests + "/regressions/settings_parser"), fuzz::SettingsParser), 0u);
    EXPECT_GT(Replay(Files(kTests + "/../fuzz/corpus/settings"), fuzz::SettingsParser), 0u);
}

TEST(FuzzInputs, InputScriptTakesEverySavedInput) {
    EXPECT_GT(Replay(Files(kTests + "/regressions/input_script"), fuzz::InputScript), 0u);
    EXPECT_GT(Replay(Files(kTests + "/../fuzz/corpus/input"), fuzz::InputScript), 0u);
}

TEST(FuzzInputs, JournalTakesEverySavedInput) {
    EXPECT_GT(Replay(Files(kTests + "/regressions/journal"), fuzz::Journal), 0u);
    EXPECT_GT(Replay(Files(kTests + "/../fuzz/corpus/journal"), fuzz::Journal), 0u);
}

}  // namespace
