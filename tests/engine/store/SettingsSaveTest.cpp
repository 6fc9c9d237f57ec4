// The settings file saved: a rewrite of the main file interrupted at any step, a folder that
// cannot be synced, what runs on the caller's thread and what on the writer's, and every failing
// file operation reported once without a saved value lost.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SettingsFileFixture.hpp"
#include "SettingsFiles.hpp"
#include "engine/FileSystem.hpp"
#include "engine/store/FileSettingsStore.hpp"

namespace {

namespace fs = std::filesystem;
using settings_test::FaultyFileSystem;
using settings_test::SettingsFile;
using settings_test::Slurp;
using settings_test::Spill;
using settings_test::Values;
using Op = FaultyFileSystem::Op;

// Each case lets one store lay down a good main file, has a second store fail at a single step of
// rewriting it, and then starts a third. The old file must be untouched byte for byte, and the
// third store must still see the newer values.
TEST_F(SettingsFile, AMainFileRewriteInterruptedAtAnyStepLeavesTheOldFileAndKeepsTheValues) {
    struct Case {
        Op step;
        const char* said;  // the step the report must name
    };
    for (const Case c :
         {Case{Op::Write, "write"}, Case{Op::SyncFile, "sync"}, Case{Op::Rename, "replace"}}) {
        SCOPED_TRACE(c.said);
        reports_.clear();
        // One file system serves all three stores of a case. The second store is also destroyed
        // while the step still fails, because Disarm comes only after its scope has ended, so
        // closing cannot quietly complete the rewrite.
        FaultyFileSystem files;
        {
            auto store = Store(files);
            store.SetInt("level", 5);
            store.SetInt("sound", 1);
            store.Save();
        }
        // Read only after the first store has been destroyed, so the main file has settled and is
        // a fair reference for the comparison below.
        const std::string before = Slurp(path_);
        ASSERT_TRUE(reports_.empty());

        {
            auto store = Store(files);
            store.Load();
            store.SetInt("level", 6);
            store.SetInt("extra", 1);
            // Armed after Load and before Save, so loading works normally and only the new save
            // meets the failure. The second argument makes the step fail for good, not just once.
            files.Arm(c.step, true);
            store.Save();
            store.Flush();  // the main file is rewritten off the caller's thread

            ASSERT_EQ(reports_.size(), 1u);
            EXPECT_NE(reports_.front().find(c.said), std::string::npos) << reports_.front();
            EXPECT_NE(reports_.front().find(path_), std::string::npos) << reports_.front();
            EXPECT_EQ(Slurp(path_), before);
            // Listed while the store is still open, which is why the lock file is allowed. The
            // journal is matched by prefix because it can also be named with a suffix, such as
            // ".journal-b".
            for (const std::string& name : DirectoryListing()) {
                EXPECT_TRUE(name == "settings.toml" || name == "settings.toml.lock" ||
                            name.starts_with("settings.toml.journal"))
                    << name << ": the half-made copy is cleared away";
            }
        }

        // The save returned, so its values are kept: the journal holds them.
        files.Disarm();
        auto restarted = Store(files);
        restarted.Load();
        // The count stays at one and not zero because reports_ is not cleared: it still holds the
        // failure from above, and neither closing that store nor this restart may add another.
        EXPECT_EQ(reports_.size(), 1u);
        // The main file still says level 5 and sound 1. Level 6 and extra 1 come from the journal
        // laid over it, while sound shows that values the second save did not touch stay as well.
        EXPECT_EQ(restarted.values(), (Values{{"level", 6}, {"sound", 1}, {"extra", 1}}));
    }
}

TEST_F(SettingsFile, AFolderThatCannotBeSyncedIsReportedButTheValuesAreSaved) {
    FaultyFileSystem files;
    // Armed before the store exists, so even the very first save meets a folder that cannot be
    // synced.
    files.Arm(Op::SyncFolder, true);
    {
        auto store = Store(files);
        store.SetInt("level", 8);
        store.Save();
    }
    // Counted after the store has gone, so a report made by the writer or while closing is
    // included, and a repeated one would fail here.
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_.front().find(path_), std::string::npos) << reports_.front();
    auto store = Store();
    store.Load();
    EXPECT_EQ(store.GetInt("level"), 8);
}

// Notes which thread made each file operation.
class WatchedFileSystem final : public engine::FileSystem {
  public:
    struct Call {
        std::thread::id thread;
        std::string op;
    };
    // Hands out a copy made under the lock, so a test can walk the list while the writer's thread
    // goes on adding to it.
    std::vector<Call> Calls() {
        const std::lock_guard lock(mutex_);
        return calls_;
    }
    void Clear() {
        const std::lock_guard lock(mutex_);
        calls_.clear();
    }

    // Every override notes the call before passing it on, so an operation that fails is recorded
    // too. Exists has no override here and leaves no trace, so the thread checks below say nothing
    // about it.
    bool Read(const std::string& path, std::size_t most, std::string& out,
              std::string& error) override {
        Note("read");
        return FileSystem::Read(path, most, out, error);
    }
    bool Write(const std::string& path, const std::string& data, std::string& error) override {
        Note("write");
        return FileSystem::Write(path, data, error);
    }
    bool SyncFile(const std::string& path, std::string& error) override {
        Note("sync file");
        return FileSystem::SyncFile(path, error);
    }
    bool Rename(const std::string& from, const std::string& to, std::string& error) override {
        Note("rename");
        return FileSystem::Rename(from, to, error);
    }
    bool SyncDirectory(const std::string& directory, std::string& error) override {
        Note("sync folder");
        return FileSystem::SyncDirectory(directory, error);
    }
    void Remove(const std::string& path) override {
        Note("remove");
        FileSystem::Remove(path);
    }
    int OpenAppend(const std::string& path, bool empty, std::string& error) override {
        Note("open");
        return FileSystem::OpenAppend(path, empty, error);
    }
    bool Append(int fd, std::string_view data, std::string& error) override {
        Note("append");
        return FileSystem::Append(fd, data, error);
    }
    bool SyncOpen(int fd, std::string& error) override {
        Note("sync journal");
        return FileSystem::SyncOpen(fd, error);
    }

  private:
    // The thread is read here, so this must be called directly on the thread that does the
    // operation. The lock is needed because the caller's thread and the writer's both add calls.
    void Note(std::string op) {
        const std::lock_guard lock(mutex_);
        calls_.push_back({std::this_thread::get_id(), std::move(op)});
    }
    std::mutex mutex_;
    std::vector<Call> calls_;
};

TEST_F(SettingsFile, SaveOnlyAppendsOnTheCallersThreadAndTheWriterDoesTheRest) {
    constexpr int kSaves = 300;  // well past the size at which the journal is compacted
    WatchedFileSystem files;
    {
        auto store = Store(files);
        store.Load();
        // Forgets what Load did, so the counts below start with the first save.
        files.Clear();
        for (int i = 1; i <= kSaves; ++i) {
            store.SetInt("best", i);
            // The remainder gives just five long keys, which with "best" makes the six values
            // expected at the end. The journal grows with each save while the set of values stays
            // small.
            store.SetInt("long key that makes the journal grow " + std::to_string(i % 5), i);
            store.Save();
            // Read back from memory at once.
            ASSERT_EQ(store.GetInt("best"), i);
        }
        const auto mine = std::this_thread::get_id();
        int appends = 0;
        int opens = 0;
        // Taken before Flush, when the writer may still be busy. That does no harm, as only calls
        // from this thread are judged and those ended when the last Save returned.
        for (const auto& call : files.Calls()) {
            if (call.thread != mine) {
                continue;
            }
            appends += call.op == "append" ? 1 : 0;
            opens += call.op == "open" ? 1 : 0;
            EXPECT_TRUE(call.op == "append" || call.op == "open")
                << call.op << " on the caller's thread";
        }
        // Both values set in a round must go out in a single append, so 300 saves make 300 appends
        // and not 600.
        EXPECT_EQ(appends, kSaves) << "one write a save, and the save is in the kernel";
        EXPECT_EQ(opens, 1) << "the journal is opened once";
        store.Flush();
        // Gathered after Flush because the writer may lag behind the saves. A set is enough, since
        // how often and in which order the writer does these steps is left open.
        std::set<std::string> writerOps;
        for (const auto& call : files.Calls()) {
            if (call.thread != mine) {
                writerOps.insert(call.op);
            }
        }
        for (const char* op : {"sync journal", "write", "sync file", "rename", "sync folder"}) {
            EXPECT_TRUE(writerOps.contains(op)) << op << " is the writer's";
        }
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(reports_.empty()) << reports_.front();
    auto store = Store();
    store.Load();
    EXPECT_EQ(store.GetInt("best"), kSaves);
    EXPECT_EQ(store.values().size(), 6u);
}

TEST_F(SettingsFile, ASavedValueCanBeReadFromTheDiskTheMomentSaveReturns) {
    // The reader changes nothing, so only what the writer handed the kernel can be seen.
    settings_test::ReadOnlyFileSystem readOnly;
    auto store = Store();
    store.Load();
    // The smallest int32 is left out because the loop also stores -value, and negating it would
    // overflow. The largest is fine, as its negative still fits.
    for (const std::int32_t value : {1, 2, -5, 1000000, std::numeric_limits<std::int32_t>::max()}) {
        SCOPED_TRACE(value);
        store.SetInt("score", value);
        store.SetInt("other", -value);
        store.Save();
        // Opened while the first store is still alive and without a Flush before it, so the test
        // fails if a value becomes readable only after the writer has caught up.
        auto reader = Store(readOnly);
        reader.Load();
        EXPECT_EQ(reader.values(), (Values{{"score", value}, {"other", -value}}));
    }
    EXPECT_TRUE(reports_.empty()) << reports_.front();
}

TEST_F(SettingsFile, EachFailingFileOperationIsReportedOnceAndCostsNoSavedValue) {
    struct Case {
        Op op;
        const char* said;  // what the report must name
    };
    const Case cases[] = {
        {Op::Open, "open"},         {Op::Append, "write to"}, {Op::SyncJournal, "sync"},
        {Op::Write, "write"},       {Op::SyncFile, "sync"},   {Op::Rename, "replace"},
        {Op::SyncFolder, "folder"},
    };
    for (const Case& c : cases) {
        // A failure that passes and one that stays must both give exactly one report, so each
        // operation is run twice.
        for (const bool forGood : {false, true}) {
            SCOPED_TRACE(std::string(c.said) + (forGood ? ", for good" : ", once"));
            reports_.clear();
            // A fresh folder for each run, or the files of the run before would be loaded into
            // this one.
            fs::remove_all(dir_);
            fs::create_directory(dir_);
            settings_test::FaultyFileSystem files;
            // A model of what the store should hold. It starts with the first, healthy save and is
            // updated beside every SetInt below.
            Values expected{{"a", 1}, {"b", 2}};
            {
                auto store = Store(files);
                store.Load();
                store.SetInt("a", 1);
                store.SetInt("b", 2);
                store.Save();
                store.Flush();
                ASSERT_TRUE(reports_.empty()) << reports_.front();

                files.Arm(c.op, forGood);
                // The first round changes an old key and adds a new one. The next two give a
                // lasting failure the chance to be reported again, which it must not be.
                const std::vector<Values> rounds = {{{"a", 3}, {"c", 4}}, {{"d", 5}}, {{"e", 6}}};
                for (const Values& round : rounds) {
                    for (const auto& [k, v] : round) {
                        store.SetInt(k, v);
                        expected[k] = v;
                    }
                    store.Save();
                    // Checked before Flush: a failing disk must not undo what is in memory.
                    EXPECT_EQ(store.values(), expected) << "play goes on";
                    store.Flush();
                }
            }
            ASSERT_EQ(reports_.size(), 1u);
            EXPECT_NE(reports_.front().find(c.said), std::string::npos) << reports_.front();
            EXPECT_NE(reports_.front().find(path_), std::string::npos) << reports_.front();
            EXPECT_EQ(reports_.front().find('\n'), std::string::npos) << reports_.front();
            for (const std::string& name : DirectoryListing()) {
                EXPECT_FALSE(name.ends_with(".tmp")) << "the half-made copy is cleared away";
            }

            // Still failing: opening needs none of the operations that fail.
            std::vector<std::string> later;
            // Built directly so that its reports go to their own list and leave reports_ alone.
            // The list is declared first and so outlives the store, which may still report while
            // closing. Each line is copied because a string_view does not own its text.
            engine::FileSettingsStore reopened(
                path_, [&later](std::string_view line) { later.emplace_back(line); }, files);
            reopened.Load();
            EXPECT_EQ(reopened.values(), expected);
            // The operation may still be failing, so further reports are allowed, but none may
            // call the saved files corrupt.
            for (const std::string& line : later) {
                EXPECT_EQ(line.find("corrupt"), std::string::npos) << line;
            }
        }
    }
}

}  // namespace
