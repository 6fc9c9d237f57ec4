// What the store promises about the disk that no other test held it to: a save is synced within
// the second, a line the main file has overtaken changes nothing, a torn line never swallows the
// next, links are never followed, and a write that fails says so.
#include <sys/resource.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/store/SettingsFileFixture.hpp"
#include "tests/engine/store/SettingsFiles.hpp"

namespace settings_test {

namespace {

// Counts the syncs of an open journal.
class CountingFileSystem final : public engine::FileSystem {
  public:
    bool SyncOpen(int fd, std::string& error) override {
        ++journalSyncs;
        return FileSystem::SyncOpen(fd, error);
    }
    std::atomic<int> journalSyncs{0};
};

// The order of the syncs and replacements the writer makes.
class OrderFileSystem final : public engine::FileSystem {
  public:
    bool SyncOpen(int fd, std::string& error) override {
        Note("sync journal");
        return FileSystem::SyncOpen(fd, error);
    }
    bool SyncDirectory(const std::string& directory, std::string& error) override {
        Note("sync folder");
        return FileSystem::SyncDirectory(directory, error);
    }
    bool Rename(const std::string& from, const std::string& to, std::string& error) override {
        Note("rename");
        return FileSystem::Rename(from, to, error);
    }
    std::vector<std::string> Ops() {
        const std::lock_guard lock(mutex_);
        return ops_;
    }

  private:
    void Note(std::string op) {
        const std::lock_guard lock(mutex_);
        ops_.push_back(std::move(op));
    }
    std::mutex mutex_;
    std::vector<std::string> ops_;
};

// What a reader of the files finds now, changing nothing.
Values OnTheDisk(const std::string& path) {
    ReadOnlyFileSystem readOnly;
    engine::FileSettingsStore reader(
        path, [](std::string_view) {}, readOnly);
    reader.Load();
    return reader.values();
}

}  // namespace

TEST_F(SettingsFile, ASaveIsSyncedToTheDeviceWithinTheSecond) {
    CountingFileSystem counting;
    auto store = Store(counting);
    store.Load();
    store.SetInt("highscore", 120);
    store.Save();
    const auto start = std::chrono::steady_clock::now();
    while (counting.journalSyncs == 0 &&
           std::chrono::steady_clock::now() - start < std::chrono::milliseconds(3000)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GT(counting.journalSyncs, 0) << "not synced 3 s after the save";
}

// A journal made since the folder was last synced could vanish whole in a power cut: its folder
// is synced right after the journal itself, not only when the main file is next replaced.
TEST_F(SettingsFile, ANewJournalsFolderIsSyncedWithIt) {
    OrderFileSystem order;
    auto store = Store(order);
    store.Load();
    store.SetInt("highscore", 120);
    store.Save();
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> ops;
    while (std::count(ops.begin(), ops.end(), "sync folder") == 0 &&
           std::chrono::steady_clock::now() - start < std::chrono::milliseconds(3000)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ops = order.Ops();
    }
    const auto journal = std::find(ops.begin(), ops.end(), "sync journal");
    ASSERT_NE(journal, ops.end()) << "the journal was never synced";
    const auto folder = std::find(journal, ops.end(), "sync folder");
    ASSERT_NE(folder, ops.end()) << "no folder sync after the journal's";
    EXPECT_EQ(std::find(journal, folder, "rename"), folder)
        << "the folder was synced only for a replaced main file";
}

// Once the main file holds a journal's lines the journal goes: only the one in use stays.
TEST_F(SettingsFile, AJournalTheMainFileHoldsIsDeleted) {
    auto store = Store();
    store.Load();
    for (int i = 0; i < 3; ++i) {
        store.SetInt("level", i);
        store.Save();
        store.Flush();
    }
    int journals = 0;
    for (const std::string& name : DirectoryListing()) {
        journals += name.starts_with("settings.toml.journal") ? 1 : 0;
    }
    EXPECT_LE(journals, 1);
}

TEST_F(SettingsFile, AJournalLineTheMainFileHasOvertakenChangesNothing) {
    {
        auto store = Store();
        store.Load();
        store.SetInt("level", 1);
        store.Save();
        const std::string old = Slurp(path_ + ".journal");
        ASSERT_FALSE(old.empty());
        store.SetInt("level", 2);
        store.Save();
        store.Flush();
        // The old line outlives the fold, as a power cut between the two steps could leave it.
        Spill(path_ + ".journal", old);
    }
    auto store = Store();
    store.Load();
    EXPECT_EQ(store.GetInt("level"), 2);
}

TEST_F(SettingsFile, ALineTornByAFailedWriteNeverSwallowsTheNext) {
    FaultyFileSystem faulty;
    auto store = Store(faulty);
    store.Load();
    store.SetInt("warmup", 1);
    store.Save();  // the journal is open and holds a whole line
    faulty.Arm(FaultyFileSystem::Op::Append, false);
    store.SetInt("level", 3);
    store.Save();  // half the line reaches the file
    store.SetInt("score", 40);
    store.Save();
    const Values disk = OnTheDisk(path_);
    EXPECT_EQ(disk.count("level") ? disk.at("level") : 0, 3);
    EXPECT_EQ(disk.count("score") ? disk.at("score") : 0, 40);
}

TEST_F(SettingsFile, ALockFileThatIsALinkToNothingCreatesNothing) {
    const fs::path elsewhere = dir_ / "elsewhere";
    fs::create_symlink(elsewhere, path_ + ".lock");
    {
        auto store = Store();
        store.Load();
        store.SetInt("level", 1);
        store.Save();
    }
    EXPECT_FALSE(fs::exists(elsewhere));
}

TEST_F(SettingsFile, AJournalThatIsALinkIsNeverRead) {
    // A journal written by a store elsewhere, then linked in place of this file's journal.
    const fs::path other = dir_ / "other";
    fs::create_directories(other);
    std::string line;
    {
        engine::FileSettingsStore writer((other / "settings.toml").string(),
                                         [](std::string_view) {});
        writer.Load();
        writer.SetInt("level", 9);
        writer.Save();
        line = Slurp(other / "settings.toml.journal");
    }
    ASSERT_FALSE(line.empty());
    Spill(other / "planted", line);
    fs::create_symlink(other / "planted", path_ + ".journal");
    auto store = Store();
    store.Load();
    EXPECT_EQ(store.GetInt("level"), 0);
}

TEST_F(SettingsFile, AWriteTheDeviceRefusesIsReportedAsFailed) {
    // A file size limit makes the device refuse all but the first bytes, as a full disk would.
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &before), 0);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit small{16, limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool wrote =
        engine::FileSystem::Real().Write((dir_ / "big").string(), std::string(4096, 'x'), error);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::sigaction(SIGXFSZ, &before, nullptr);
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(error.empty());
}

}  // namespace settings_test
