// Two copies of the game on one settings file, each in a process of its own, as when the game
// is opened twice.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "SettingsFiles.hpp"
#include "engine/store/FileSettingsStore.hpp"

namespace {

namespace fs = std::filesystem;

// One copy of the store, driven a command at a time (see tests/tools/settings_child.cpp).
class Copy {
  public:
    explicit Copy(const std::string& path) {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::string program = ORBIVALE_SETTINGS_CHILD;
        std::string mode = "--commands";
        std::string file = path;
        char* argv[] = {program.data(), mode.data(), file.data(), nullptr};
        const int failed = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        if (failed != 0) {
            pid_ = -1;
            ::close(in[1]);
            ::close(out[0]);
            return;
        }
        commands_ = ::fdopen(in[1], "w");
        answers_ = ::fdopen(out[0], "r");
        Answer();  // opened
    }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;
    ~Copy() { Quit(); }

    [[nodiscard]] bool started() const { return pid_ > 0; }

    // Sends one command and returns what came back before its "ok".
    std::vector<std::string> Do(const std::string& command) {
        std::fprintf(commands_, "%s\n", command.c_str());
        std::fflush(commands_);
        return Answer();
    }
    // Ends the copy the way the game ends, and returns what it said on the way out.
    std::vector<std::string> Quit() {
        if (pid_ <= 0) {
            return {};
        }
        std::vector<std::string> said = Do("quit");
        for (const std::string& line : Answer()) {
            said.push_back(line);  // reports made as the store closes
        }
        std::fclose(commands_);
        std::fclose(answers_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return said;
    }

    // Every report this copy made so far.
    std::vector<std::string> reports;

  private:
    std::vector<std::string> Answer() {
        std::vector<std::string> lines;
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, answers_) != nullptr) {
            std::string line = buffer;
            if (!line.empty() && line.back() == '\n') {
                line.pop_back();
            }
            if (line == "ok") {
                break;
            }
            if (line.starts_with("report: ")) {
                reports.push_back(line);
            }
            lines.push_back(line);
        }
        return lines;
    }

    pid_t pid_{-1};
    std::FILE* commands_{nullptr};
    std::FILE* answers_{nullptr};
};

class SettingsCopies : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "orbivale-copies-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = (dir_ / "settings.toml").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    [[nodiscard]] engine::FileSettingsStore Reader() {
        return engine::FileSettingsStore(
            path_, [this](std::string_view line) { reports_.emplace_back(line); });
    }

    fs::path dir_;
    std::string path_;
    std::vector<std::string> reports_;
};

TEST_F(SettingsCopies, ASecondCopyLosesNoValueOfTheFirstAndSaysItsProgressIsNotSaved) {
    {
        auto store = Reader();
        store.Load();
        store.SetInt("highscore", 20000);
        store.SetInt("playerOneLeveltoken", 3);
        store.Save();
    }
    // Both copies start from a best of 20,000; the first reaches 52,930, the second 23,000 and
    // ends last, so its view of the file is the older one.
    Copy first(path_);
    Copy second(path_);
    ASSERT_TRUE(first.started() && second.started()) << ORBIVALE_SETTINGS_CHILD;
    first.Do("set highscore 52930");
    first.Do("set playerOneLeveltoken 5");
    first.Do("save");
    first.Do("flush");
    EXPECT_EQ(first.Do("failing"), std::vector<std::string>{"failing 0"});

    second.Do("set highscore 23000");
    second.Do("set MusicToken 1");
    second.Do("save");
    second.Do("flush");
    EXPECT_EQ(second.Do("failing"), std::vector<std::string>{"failing 1"})
        << "the second copy tells its player";
    ASSERT_LE(second.reports.size(), 1u) << second.reports.back();
    const std::string said = second.reports.empty() ? "" : second.reports.front();
    EXPECT_NE(said.find("another copy"), std::string::npos) << said;
    EXPECT_NE(said.find("not saved"), std::string::npos) << said;

    // The first copy goes on saving while the second runs, and the second closes last.
    first.Do("set playerOneLeveltoken 6");
    first.Do("save");
    first.Quit();
    // The second copy's player changes a setting once the first has gone, and closes.
    second.Do("set SoundToken 1");
    second.Do("save");
    second.Quit();
    EXPECT_TRUE(first.reports.empty()) << first.reports.front();

    auto store = Reader();
    store.Load();
    EXPECT_EQ(store.GetInt("highscore"), 52930);
    EXPECT_EQ(store.GetInt("playerOneLeveltoken"), 6);
    EXPECT_TRUE(reports_.empty()) << reports_.front();
}

TEST_F(SettingsCopies, OnceTheFirstCopyHasClosedTheNextOneSaves) {
    {
        Copy first(path_);
        ASSERT_TRUE(first.started());
        first.Do("set highscore 100");
        first.Do("save");
    }
    Copy next(path_);
    next.Do("set highscore 200");
    next.Do("save");
    EXPECT_EQ(next.Do("failing"), std::vector<std::string>{"failing 0"});
    next.Quit();
    EXPECT_TRUE(next.reports.empty()) << next.reports.front();
    EXPECT_FALSE(fs::exists(path_ + ".lock")) << "the lock goes with the copy that held it";
    auto store = Reader();
    store.Load();
    EXPECT_EQ(store.GetInt("highscore"), 200);
}

}  // namespace
