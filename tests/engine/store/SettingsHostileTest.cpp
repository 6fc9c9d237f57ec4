// The settings store against what stands in its files' places: devices, pipes, links, folders,
// files far too large, lock files it may not take. Each store that could hang or run out of
// memory on a bad day runs in a child process with an alarm and a memory bound, so a fault
// shows as a failed test rather than a stuck or dead test program. Device nodes are made in the
// test's own folder, never taken from the machine's /dev.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "SettingsFileFixture.hpp"
#include "SettingsFiles.hpp"
#include "engine/store/FileSettingsStore.hpp"

namespace settings_test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// What a store run in a child process saw.
struct ChildRun {
    bool finished{false};  // exited by itself, neither hung nor killed
    int status{0};
    std::vector<std::string> reports;
    bool failing{false};
};

// What stands in place of one of the store's files.
enum class Kind { NullDevice, ZeroDevice, Pipe };

struct Planted {
    const char* what;
    Kind kind;
};

constexpr Planted kPlanted[] = {
    {"a device that swallows writes", Kind::NullDevice},
    {"a device that never ends", Kind::ZeroDevice},
    {"a pipe", Kind::Pipe},
};

// Makes the node; false when this user may not (device nodes need root).
bool Plant(const std::string& path, Kind kind) {
    if (kind == Kind::Pipe) {
        return ::mkfifo(path.c_str(), 0644) == 0;
    }
    const dev_t device = kind == Kind::NullDevice ? makedev(1, 3) : makedev(1, 5);
    return ::mknod(path.c_str(), S_IFCHR | 0644, device) == 0;
}

class SettingsHostile : public SettingsFile {
  protected:
    // Runs `body` on a store of the test's file in a child process, stopped after 10 s and
    // kept under 1 GiB, and collects its reports and whether it said saves were failing.
    ChildRun InChild(const std::function<void(engine::FileSettingsStore&)>& body,
                     const std::function<void()>& before = {}) {
        const std::string said = (dir_ / "said.txt").string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(10);
            if (!kSanitized) {  // the sanitizer's shadow memory alone is far past the bound
                const rlimit memory{rlim_t{1} << 30, rlim_t{1} << 30};
                ::setrlimit(RLIMIT_AS, &memory);
            }
            if (before) {
                before();
            }
            std::ofstream out(said, std::ios::trunc);
            {
                engine::FileSettingsStore store(path_, [&out](std::string_view line) {
                    out << "report " << line << '\n' << std::flush;
                });
                body(store);
                out << "failing " << store.savesFailing() << '\n' << std::flush;
            }
            out.close();
            ::_exit(0);
        }
        ChildRun run;
        if (pid < 0) {
            return run;
        }
        ::waitpid(pid, &run.status, 0);
        run.finished = WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
        std::ifstream in(said);
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("report ")) {
                run.reports.push_back(line.substr(7));
            } else if (line == "failing 1") {
                run.failing = true;
            }
        }
        fs::remove(said);
        return run;
    }

    static void LoadAndSave(engine::FileSettingsStore& store) {
        store.Load();
        for (int i = 1; i <= 3; ++i) {
            store.SetInt("highscore", 100 * i);
            store.Save();
            store.Flush();
        }
    }

    // The values a copy started now would find, read without changing anything.
    Values OnDisk() {
        ReadOnlyFileSystem readOnly;
        engine::FileSettingsStore reader(
            path_, [](std::string_view) {}, readOnly);
        reader.Load();
        return reader.values();
    }

    static std::string Joined(const std::vector<std::string>& lines) {
        std::string all;
        for (const std::string& line : lines) {
            all += line + "\n";
        }
        return all;
    }
};

TEST_F(SettingsHostile, ADeviceOrPipeInAnyFilesPlaceIsNeverRenamedWrittenReadWholeOrWaitedOn) {
    struct Place {
        const char* suffix;
        bool saves;  // whether the values still reach the disk by another way
    };
    const Place places[] = {
        {"", false}, {".journal", true}, {".journal-b", true}, {".tmp", true}, {".lock", false},
    };
    for (const Planted& planted : kPlanted) {
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(planted.what) + " as settings.toml" + place.suffix);
            fs::remove_all(dir_);
            fs::create_directory(dir_);
            Spill(path_, "\"highscore\" = 5\n");
            const std::string node = path_ + place.suffix;
            fs::remove(node);
            if (!Plant(node, planted.kind)) {
                GTEST_SKIP() << "device nodes need root";
            }
            struct stat before {};
            ASSERT_EQ(::lstat(node.c_str(), &before), 0);

            const ChildRun run = InChild(LoadAndSave);
            EXPECT_TRUE(run.finished) << "the store hung or died, status " << run.status;
            struct stat after {};
            ASSERT_EQ(::lstat(node.c_str(), &after), 0) << "the node is gone";
            EXPECT_EQ(after.st_ino, before.st_ino) << "something was renamed over the node";
            EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
            EXPECT_FALSE(fs::exists(node + ".corrupt")) << "the node was renamed aside";
            EXPECT_NE(Joined(run.reports).find(node), std::string::npos)
                << "refused with a report:\n"
                << Joined(run.reports);
            EXPECT_EQ(run.failing, !place.saves);
            if (place.saves) {
                EXPECT_EQ(OnDisk()["highscore"], 300) << "the values reach the disk anyway";
            } else if (place.suffix[0] == '\0') {
                EXPECT_EQ(DirectoryListing(), std::set<std::string>{"settings.toml"})
                    << "nothing is written beside it";
            }
        }
    }
}

TEST_F(SettingsHostile, AFileFarTooLargeIsRefusedByItsSizeAndKeptAside) {
    for (const char* suffix : {"", ".journal"}) {
        SCOPED_TRACE(std::string("settings.toml") + suffix);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        Spill(path_, "\"highscore\" = 5\n");
        const std::string big = path_ + suffix;
        // 100 MB of one repeated line, which nothing should read: the file is sparse.
        {
            std::ofstream out(big, std::ios::binary | std::ios::trunc);
            out << "\"highscore\" = 7\n";
        }
        fs::resize_file(big, 100'000'000);
        const ChildRun run = InChild([](engine::FileSettingsStore& store) { store.Load(); });
        EXPECT_TRUE(run.finished) << "status " << run.status;
        const std::string all = Joined(run.reports);
        EXPECT_NE(all.find(big + ": cannot be read (100000000 bytes, more than the"),
                  std::string::npos)
            << all;
        EXPECT_NE(all.find(big + ".corrupt"), std::string::npos) << all;
        EXPECT_EQ(fs::file_size(big + ".corrupt"), 100'000'000u) << "kept whole";
    }
}

TEST_F(SettingsHostile, ALockFileThatCannotBeTakenMakesThisCopyASecondCopy) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> plant;
    };
    const fs::path victim = dir_ / "victim.txt";
    const Case cases[] = {
        {"a link to a file", [&](const std::string& lock) { fs::create_symlink(victim, lock); }},
        {"a dangling link",
         [&](const std::string& lock) { fs::create_symlink(dir_ / "nowhere", lock); }},
        {"a folder", [](const std::string& lock) { fs::create_directory(lock); }},
        {"a pipe", [](const std::string& lock) { ::mkfifo(lock.c_str(), 0644); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        reports_.clear();
        Spill(victim, "someone's own file\n");
        Spill(path_, "\"highscore\" = 5\n");
        c.plant(path_ + ".lock");
        {
            auto store = Store();
            store.Load();
            EXPECT_EQ(store.GetInt("highscore"), 5) << "play goes on with the saved values";
            store.SetInt("highscore", 9);
            store.Save();
            store.Flush();
            EXPECT_TRUE(store.savesFailing()) << "the player is told";
        }
        ASSERT_EQ(reports_.size(), 1u) << Joined(reports_);
        EXPECT_NE(reports_.front().find(path_ + ".lock"), std::string::npos) << reports_.front();
        EXPECT_NE(reports_.front().find("not saved"), std::string::npos) << reports_.front();
        EXPECT_EQ(Slurp(path_), "\"highscore\" = 5\n") << "this copy wrote nothing";
        EXPECT_EQ(Slurp(victim), "someone's own file\n");
        EXPECT_TRUE(fs::exists(fs::symlink_status(path_ + ".lock"))) << "left as it stands";
    }
}

// A lock file left by the same game run as root (a killed `sudo` run): the player may read it
// but not write it, or not even read it.
TEST_F(SettingsHostile, ALockFileOfAnotherUserStillKeepsTwoCopiesApart) {
    fs::permissions(dir_, fs::perms::all);
    Spill(path_, "\"highscore\" = 5\n");
    const std::string lock = path_ + ".lock";
    const auto asNobody = [] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(3);
        }
    };
    for (const auto mode : {fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                            fs::perms::none}) {
        const bool readable = mode != fs::perms::none;
        SCOPED_TRACE(readable ? "readable" : "unreadable");
        Spill(lock, "");
        fs::permissions(lock, mode);
        if (::geteuid() != 0) {
            GTEST_SKIP() << "needs root to make a file of another user";
        }
        bool secondFailing = false;
        const ChildRun run = InChild(
            [&secondFailing, this](engine::FileSettingsStore& first) {
                first.Load();
                engine::FileSettingsStore second(path_, [](std::string_view) {});
                second.Load();
                secondFailing = second.savesFailing();
                first.SetInt("highscore", 6);
                first.Save();
                if (!secondFailing) {
                    std::_Exit(4);  // two copies that could each overwrite the other
                }
            },
            asNobody);
        EXPECT_TRUE(run.finished) << "status " << run.status;
        // Readable, the lock is taken as it is; unreadable, this copy is a second copy.
        EXPECT_EQ(run.failing, !readable) << Joined(run.reports);
        if (!readable) {
            EXPECT_NE(Joined(run.reports).find(lock), std::string::npos) << Joined(run.reports);
            fs::remove(lock);
        }
    }
}

}  // namespace
}  // namespace settings_test
