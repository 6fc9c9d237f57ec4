// The fixture the settings store's file tests share: a fresh folder for each test and a store
// on a file in it that collects what it reports.
#pragma once

#include <gtest/gtest.h>
#include <cstdlib>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/FileSystem.hpp"
#include "engine/store/FileSettingsStore.hpp"

namespace settings_test {

namespace fs = std::filesystem;
using Values = std::map<std::string, std::int32_t, std::less<>>;

inline std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void Spill(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// Outside an unnamed namespace: the suites of both files are one suite, on one fixture.
class SettingsFile : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "orbivale-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = (dir_ / "settings.toml").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A store on the test's file that collects what it reports. Reports come on the caller's
    // thread only, so a game's log needs no lock.
    engine::FileSettingsStore Store(engine::FileSystem& files = engine::FileSystem::Real()) {
        return engine::FileSettingsStore(
            path_,
            [this](std::string_view line) {
                EXPECT_EQ(std::this_thread::get_id(), caller_) << line;
                reports_.emplace_back(line);
            },
            files);
    }

    [[nodiscard]] std::set<std::string> DirectoryListing() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    fs::path dir_;
    std::string path_;
    std::vector<std::string> reports_;
    std::thread::id caller_{std::this_thread::get_id()};
};

}  // namespace settings_test
