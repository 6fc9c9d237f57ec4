#include "engine/SettingsStore.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SettingsFiles.hpp"
#include "engine/FileSettingsStore.hpp"
#include "engine/FileSystem.hpp"

namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, std::int32_t, std::less<>>;

// Reads the bytes as they are, so a file with zero bytes or odd line ends compares exactly. A file
// that cannot be opened gives an empty string, not an error.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so the text is flushed and the file closed by the end of the
// statement, before a store can open it.
void Spill(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

using settings_test::FaultyFileSystem;
using Op = FaultyFileSystem::Op;

class SettingsFile : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the X characters, so the pattern has to be a string
        // that can be changed, and it holds the real folder name afterwards.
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

    // Returns bare names in a set, since a directory is listed in no particular order.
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
    // Set while the fixture is built, on the thread that then runs the test, so a report made by
    // the writer thread would fail the check in the callback.
    std::thread::id caller_{std::this_thread::get_id()};
};

TEST_F(SettingsFile, ValuesSurviveARestartAndAMissingKeyReadsZero) {
    const Values written{{"level", 12},
                         {"sound", 0},
                         {"best", std::numeric_limits<std::int32_t>::max()},
                         {"debt", std::numeric_limits<std::int32_t>::min()},
                         {"offset", -7}};
    {
        // Each block closes its store before the next one opens, which stands for a restart of the
        // game.
        auto store = Store();
        store.Load();
        for (const auto& [k, v] : written) {
            store.SetInt(k, v);
        }
        store.Save();
    }
    {
        auto store = Store();
        store.Load();
        EXPECT_EQ(store.values(), written);
        EXPECT_EQ(store.GetInt("never written"), 0);
        EXPECT_FALSE(store.HasKey("never written"));
        EXPECT_TRUE(store.HasKey("sound"));
        // A second save replaces the file that is now there.
        store.SetInt("level", 13);
        store.Save();
    }
    {
        auto store = Store();
        store.Load();
        EXPECT_EQ(store.GetInt("level"), 13);
        // The lock that keeps a second copy of the game off the file, for as long as this one runs.
        EXPECT_EQ(DirectoryListing(),
                  (std::set<std::string>{"settings.toml", "settings.toml.lock"}));
    }
    // The message is only evaluated when the check fails, and then the list has an entry, so
    // front() is not called on an empty vector. The same form is used throughout these tests.
    EXPECT_TRUE(reports_.empty()) << reports_.front();
    // With the last store closed, the lock is gone and no journal is left behind: what was saved
    // now sits in the main file alone.
    EXPECT_EQ(DirectoryListing(), std::set<std::string>{"settings.toml"});
}

TEST_F(SettingsFile, KeysWithQuotesAndOddCharactersRoundTrip) {
    // Each key would break a careless writer in its own way. "dotted.key" must stay one key and
    // not become a nested table, the backslash before u0041 must come back as typed and not as the
    // letter A, and the empty key is a key like the others.
    const std::vector<std::string> keys = {
        "say \"hi\"",   "back\\slash",  "two\nlines",       "tab\there",  "cr\rlf",  "a = 1",
        "# not a note", "[section]",    " spaced out ",     "dotted.key", "",        "\x01\x1f\x7f",
        "caf\xc3\xa9",  "\xe2\x98\x83", "\xf0\x9f\x91\xbb", "'single'",   "\\u0041",
    };
    {
        auto store = Store();
        std::int32_t n = 1;
        for (const auto& k : keys) {
            // Each key gets its own number, so two keys that swapped or merged on the way would
            // show up as a wrong value below.
            store.SetInt(k, n++);
        }
        store.Save();
    }
    auto store = Store();
    store.Load();
    ASSERT_TRUE(reports_.empty()) << reports_.front();
    std::int32_t n = 1;
    for (const auto& k : keys) {
        EXPECT_EQ(store.GetInt(k), n++) << k;
    }
    // Catches keys that were split or added, which reading back the known keys alone would miss.
    EXPECT_EQ(store.values().size(), keys.size());
}

TEST_F(SettingsFile, AKeyThatIsNotUtf8DoesNotCostTheOtherValues) {
    {
        auto store = Store();
        store.SetInt("level", 9);
        store.SetInt("bad \xff\xfe byte", 1);
        store.SetInt("cut \xe2\x98", 2);            // a character cut short
        store.SetInt("surrogate \xed\xa0\x80", 3);  // not a character at all
        store.Save();
    }
    auto store = Store();
    store.Load();
    EXPECT_TRUE(reports_.empty()) << reports_.front();
    EXPECT_EQ(store.GetInt("level"), 9);
    // All four entries must come back, so the three bad keys may not collapse into one. How their
    // bytes are spelled after the reload is left unchecked.
    EXPECT_EQ(store.values().size(), 4u);
}

TEST_F(SettingsFile, AnEmptyOrCommentOnlyFileIsValidAndEmpty) {
    for (const std::string text : {"", "\n\n   \n", "# nothing saved yet\n"}) {
        SCOPED_TRACE(testing::PrintToString(text));
        Spill(path_, text);
        {
            auto store = Store();
            store.Load();
            EXPECT_TRUE(reports_.empty());
            EXPECT_TRUE(store.values().empty());
        }
        // Nothing was wrong with the file, so no copy may have been set aside, and closing the
        // store removes its lock.
        EXPECT_EQ(DirectoryListing(), std::set<std::string>{"settings.toml"});
    }
}

TEST_F(SettingsFile, ACorruptFileIsReportedOnceKeptAsideAndPlayStartsFromDefaults) {
    struct Case {
        const char* what;
        std::string text;
        int line;
    };
    // The binary text is given with its length, because a plain literal would end at its leading
    // zero byte and leave an empty, valid file.
    const Case cases[] = {
        {"garbage", "level 12\n", 1},
        {"binary", std::string("\x00\x01\x02\xff", 4), 1},
        {"beyond 64 bits", "\"level\" = 3\n\"best\" = 99999999999999999999\n", 2},
        {"a key twice", "\"level\" = 3\n\"level\" = 4\n", 2},
        {"cut short", "\"level\" = 3\n\"best\" = \n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports_.clear();
        // A copy left by the previous case would push this one on to the name ".corrupt-2", so the
        // folder is emptied each time.
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        Spill(path_, c.text);
        auto store = Store();
        store.SetInt("level", 1);  // whatever was in memory, play starts from defaults
        store.Load();

        ASSERT_EQ(reports_.size(), 1u);
        const std::string& report = reports_.front();
        EXPECT_NE(report.find(path_ + ":" + std::to_string(c.line) + ":"), std::string::npos)
            << report;
        // A report has to fit on one log line, so a parser message that spans several must be
        // flattened.
        EXPECT_EQ(report.find('\n'), std::string::npos) << report;
        EXPECT_NE(report.find(path_ + ".corrupt"), std::string::npos) << report;

        EXPECT_TRUE(store.values().empty());
        EXPECT_EQ(store.GetInt("level"), 0);
        // The broken file is moved and not copied: the old name is free for the next save, and the
        // kept copy holds the very same bytes.
        EXPECT_FALSE(fs::exists(path_));
        EXPECT_EQ(Slurp(path_ + ".corrupt"), c.text);
    }
}

TEST_F(SettingsFile, AKeptCopyIsNeverOverwritten) {
    const std::vector<std::string> broken = {"first broken\n", "second broken\n", "third broken\n"};
    // Each pass breaks the main file anew while the earlier copies are still there. The first copy
    // has no number and the next ones get -2 and -3.
    for (const auto& text : broken) {
        Spill(path_, text);
        auto store = Store();
        store.Load();
    }
    ASSERT_EQ(reports_.size(), 3u);
    EXPECT_EQ(Slurp(path_ + ".corrupt"), broken[0]);
    EXPECT_EQ(Slurp(path_ + ".corrupt-2"), broken[1]);
    EXPECT_EQ(Slurp(path_ + ".corrupt-3"), broken[2]);
    EXPECT_NE(reports_[2].find(path_ + ".corrupt-3"), std::string::npos) << reports_[2];
}

TEST_F(SettingsFile, WhenEveryNameForAKeptCopyIsTakenNoneIsOverwritten) {
    // Claims every copy name is taken and notes any rename onto one of them.
    class Crowded final : public engine::FileSystem {
      public:
        explicit Crowded(std::string path) : path_(std::move(path)) {}
        bool Exists(const std::string& p) override {
            return p == path_ || p.starts_with(path_ + ".corrupt");
        }
        // The text is not a valid line, which is what sends the store looking for a name to keep
        // the copy under.
        bool Read(const std::string&, std::string& out, std::string&) override {
            out = "garbage";
            return true;
        }
        // Records the target and claims success without touching the disk, so an attempt to
        // overwrite a copy is seen instead of carried out.
        bool Rename(const std::string&, const std::string& to, std::string&) override {
            renamedOnto.push_back(to);
            return true;
        }
        std::vector<std::string> renamedOnto;

      private:
        std::string path_;
    };
    Crowded files(path_);
    auto store = Store(files);
    store.Load();
    EXPECT_TRUE(files.renamedOnto.empty()) << files.renamedOnto.front();
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_.front().find(path_ + ":1:"), std::string::npos) << reports_.front();
    EXPECT_TRUE(store.values().empty());
}

TEST_F(SettingsFile, AnUnreadableFileIsReportedKeptAsideAndPlayStartsFromDefaults) {
    Spill(path_, "\"level\" = 4\n");
    FaultyFileSystem files;
    // Only reading fails. Renaming still works, so the file can be kept aside although its content
    // was never seen.
    files.Arm(Op::Read, true);
    auto store = Store(files);
    store.Load();
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_.front().find(path_), std::string::npos) << reports_.front();
    // The system's own words for the failure must reach the report, so that a failing disk is not
    // mistaken for a badly written file.
    EXPECT_NE(reports_.front().find("Input/output error"), std::string::npos) << reports_.front();
    EXPECT_EQ(store.GetInt("level"), 0);
    EXPECT_EQ(Slurp(path_ + ".corrupt"), "\"level\" = 4\n");
}

TEST_F(SettingsFile, AMainFileRewriteInterruptedAtAnyStepLeavesTheOldFileAndKeepsTheValues) {
    struct Case {
        Op step;
        const char* said;  // the step the report must name
    };
    for (const Case c :
         {Case{Op::Write, "write"}, Case{Op::SyncFile, "sync"}, Case{Op::Rename, "replace"}}) {
        SCOPED_TRACE(c.said);
        reports_.clear();
        FaultyFileSystem files;
        {
            // This first run is healthy. Closing the store at the end of the block leaves a
            // complete main file to compare with later.
            auto store = Store(files);
            store.SetInt("level", 5);
            store.SetInt("sound", 1);
            store.Save();
        }
        const std::string before = Slurp(path_);
        ASSERT_TRUE(reports_.empty());

        {
            auto store = Store(files);
            store.Load();
            store.SetInt("level", 6);
            store.SetInt("extra", 1);
            // Armed after loading, so that it is the rewrite of the main file that meets the fault
            // and not the opening of the store.
            files.Arm(c.step, true);
            store.Save();
            // Without waiting here, the report and the check of the main file would race with the
            // writer thread.
            store.Flush();  // the main file is rewritten off the caller's thread

            ASSERT_EQ(reports_.size(), 1u);
            EXPECT_NE(reports_.front().find(c.said), std::string::npos) << reports_.front();
            EXPECT_NE(reports_.front().find(path_), std::string::npos) << reports_.front();
            // The new content goes to a separate copy that is renamed into place last, so a
            // failure at any of the three steps must leave the old bytes untouched.
            EXPECT_EQ(Slurp(path_), before);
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
        // Still one: neither closing the failing store nor opening the healthy one may repeat the
        // report or add another.
        EXPECT_EQ(reports_.size(), 1u);
        // The main file still says level 5 and sound 1. The journal's level 6 and extra 1 are laid
        // over it, and sound, which the second run did not change, comes from the main file.
        EXPECT_EQ(restarted.values(), (Values{{"level", 6}, {"sound", 1}, {"extra", 1}}));
    }
}

TEST_F(SettingsFile, AFolderThatCannotBeSyncedIsReportedButTheValuesAreSaved) {
    FaultyFileSystem files;
    files.Arm(Op::SyncFolder, true);
    {
        auto store = Store(files);
        store.SetInt("level", 8);
        store.Save();
    }
    // There is no Flush here, so the report must have been delivered by the time the store was
    // closed.
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_.front().find(path_), std::string::npos) << reports_.front();
    // Opened on the real file system, so the value has to be on disk and not just in the failing
    // store's memory.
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
    // Returns a copy made under the lock, because the writer thread may add calls while the test
    // walks the list.
    std::vector<Call> Calls() {
        const std::lock_guard lock(mutex_);
        return calls_;
    }
    void Clear() {
        const std::lock_guard lock(mutex_);
        calls_.clear();
    }

    // Like the other overrides, notes the call first and then does the real work through the base
    // class, so the store behaves as usual while it is watched.
    bool Read(const std::string& path, std::string& out, std::string& error) override {
        Note("read");
        return FileSystem::Read(path, out, error);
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
    // The lock covers only the list and is released before the file operation itself, so watching
    // does not make the two threads wait for each other's disk work.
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
        // Loading is allowed to do more on the caller's thread, so its calls are dropped before
        // counting starts.
        files.Clear();
        for (int i = 1; i <= kSaves; ++i) {
            store.SetInt("best", i);
            // The remainder gives five long keys in rotation. Together with "best" that makes the
            // six values counted at the end.
            store.SetInt("long key that makes the journal grow " + std::to_string(i % 5), i);
            store.Save();
            // Read back from memory at once.
            ASSERT_EQ(store.GetInt("best"), i);
        }
        const auto mine = std::this_thread::get_id();
        int appends = 0;
        int opens = 0;
        for (const auto& call : files.Calls()) {
            // The writer may be working at this very moment, so its calls can be mixed in with the
            // caller's and are told apart by thread.
            if (call.thread != mine) {
                continue;
            }
            appends += call.op == "append" ? 1 : 0;
            opens += call.op == "open" ? 1 : 0;
            // A sync, rename or rewrite here would make the game wait for the disk in the middle
            // of a frame.
            EXPECT_TRUE(call.op == "append" || call.op == "open")
                << call.op << " on the caller's thread";
        }
        EXPECT_EQ(appends, kSaves) << "one write a save, and the save is in the kernel";
        EXPECT_EQ(opens, 1) << "the journal is opened once";
        // Lets the writer finish, so that the second look at the calls includes a full rewrite.
        // The check then asks that each operation happened at least once, not how often or in what
        // order.
        store.Flush();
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
    // Both the value and its negative are stored. The smallest integer is left out because its
    // negative does not fit in 32 bits, while the largest gives -2147483647.
    for (const std::int32_t value : {1, 2, -5, 1000000, std::numeric_limits<std::int32_t>::max()}) {
        SCOPED_TRACE(value);
        store.SetInt("score", value);
        store.SetInt("other", -value);
        store.Save();
        // Opened while the first store is still running, so closing that store cannot be what puts
        // the values on disk.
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
        // A fault that strikes once tests recovery, and one that stays tests that the store
        // carries on without repeating itself.
        for (const bool forGood : {false, true}) {
            SCOPED_TRACE(std::string(c.said) + (forGood ? ", for good" : ", once"));
            reports_.clear();
            fs::remove_all(dir_);
            fs::create_directory(dir_);
            settings_test::FaultyFileSystem files;
            Values expected{{"a", 1}, {"b", 2}};
            {
                auto store = Store(files);
                store.Load();
                store.SetInt("a", 1);
                store.SetInt("b", 2);
                store.Save();
                store.Flush();
                // The fault is armed only after a healthy save, so a main file and a working
                // journal exist before things go wrong.
                ASSERT_TRUE(reports_.empty()) << reports_.front();

                files.Arm(c.op, forGood);
                const std::vector<Values> rounds = {{{"a", 3}, {"c", 4}}, {{"d", 5}}, {{"e", 6}}};
                for (const Values& round : rounds) {
                    for (const auto& [k, v] : round) {
                        store.SetInt(k, v);
                        // Mirrors what the store should hold. After the three rounds that is a 3,
                        // b 2, c 4, d 5 and e 6, with b untouched since the healthy save.
                        expected[k] = v;
                    }
                    store.Save();
                    EXPECT_EQ(store.values(), expected) << "play goes on";
                    // Flushing after each round gives the failing operation a fresh chance each
                    // time, so a lasting fault comes up again and must still be reported once.
                    store.Flush();
                }
            }
            // Checked after the block, so that closing the store is included: its last attempt to
            // write may not add a second report.
            ASSERT_EQ(reports_.size(), 1u);
            EXPECT_NE(reports_.front().find(c.said), std::string::npos) << reports_.front();
            EXPECT_NE(reports_.front().find(path_), std::string::npos) << reports_.front();
            EXPECT_EQ(reports_.front().find('\n'), std::string::npos) << reports_.front();
            for (const std::string& name : DirectoryListing()) {
                EXPECT_FALSE(name.ends_with(".tmp")) << "the half-made copy is cleared away";
            }

            // Still failing: opening needs none of the operations that fail.
            std::vector<std::string> later;
            // Reports go to a list of their own, since a lasting fault may be reported again by a
            // new store. What they may not say is that a file is corrupt, because the faults
            // damaged nothing.
            engine::FileSettingsStore reopened(
                path_, [&later](std::string_view line) { later.emplace_back(line); }, files);
            reopened.Load();
            EXPECT_EQ(reopened.values(), expected);
            for (const std::string& line : later) {
                EXPECT_EQ(line.find("corrupt"), std::string::npos) << line;
            }
        }
    }
}

// Leaves a journal of three saves beside an older main file, the way a device that stopped
// taking new files would.
std::vector<std::string> MakeJournal(const std::string& path) {
    settings_test::FaultyFileSystem files;
    {
        // Reports are thrown away because the failure to write the main file is provoked on
        // purpose.
        engine::FileSettingsStore store(
            path, [](std::string_view) {}, files);
        store.Load();
        store.SetInt("kept", 7);
        store.Save();
        // Makes sure that "kept" has reached the main file before the fault is armed, so that it
        // does not count among the journal's lines.
        store.Flush();
        // From here the main file cannot be rewritten, so the journal cannot be folded into it.
        // The three saves stay as three lines: a = 1, then a = 2 with b = 1, then a = 3.
        files.Arm(Op::Write, true);
        store.SetInt("a", 1);
        store.Save();
        store.SetInt("a", 2);
        store.SetInt("b", 1);
        store.Save();
        store.SetInt("a", 3);
        store.Save();
    }
    std::vector<std::string> lines;
    // The journal can be under either name, depending on which one the store was writing to, so
    // both are read.
    for (const char* suffix : {".journal", ".journal-b"}) {
        std::ifstream in(path + suffix, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty()) {
                lines.push_back(line);
            }
        }
    }
    return lines;
}

TEST_F(SettingsFile, ADamagedJournalLineIsDroppedWithOneReportAndTheRestIsReplayed) {
    struct Case {
        const char* what;
        // Builds the journal's text from its three good lines.
        std::function<std::string(const std::vector<std::string>&)> damage;
        int line;  // the first damaged line
        Values values;
    };
    const auto join = [](const std::vector<std::string>& lines) {
        std::string out;
        for (const auto& l : lines) {
            out += l + '\n';
        }
        return out;
    };
    // Replaying all three lines ends with a at 3 and b at 1, over the main file's "kept". Without
    // the last line, a stays at the 2 of the second.
    const Values all{{"kept", 7}, {"a", 3}, {"b", 1}};
    const Values withoutLast{{"kept", 7}, {"a", 2}, {"b", 1}};
    const Case cases[] = {
        {"last line cut short",
         [&](const auto& l) { return join(l).substr(0, join(l).size() - 6); }, 3, withoutLast},
        {"last line cut to one byte",
         [&](const auto& l) {
             return join({l[0], l[1]}) + l[2].substr(0, 1);
         },
         3, withoutLast},
        {"last line's checksum does not match",
         [&](const auto& l) {
             std::string last = l[2];
             // Changes the digit 3 to 4 and leaves the checksum alone. The line still reads as a
             // proper entry, so only the checksum can give it away.
             last[last.find("= 3") + 2] = '4';
             return join({l[0], l[1], last});
         },
         3, withoutLast},
        {"garbage after the last line", [&](const auto& l) { return join(l) + "zzz = 1\n"; }, 4,
         all},
        {"binary after the last line",
         [&](const auto& l) { return join(l) + std::string("\x00\xff\x01", 3); }, 4, all},
        {"a damaged line in the middle",
         [&](const auto& l) {
             std::string middle = l[1];
             // Swaps the last character for a different one, whatever it was. Dropping this line
             // loses b, which is set nowhere else, while the good line after it still brings a to
             // 3.
             middle.back() = middle.back() == '0' ? '1' : '0';
             return join({l[0], middle, l[2]});
         },
         2,
         {{"kept", 7}, {"a", 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        const std::vector<std::string> lines = MakeJournal(path_);
        ASSERT_EQ(lines.size(), 3u);
        const std::string main = Slurp(path_);
        // The damaged text goes into one file under the first name, so an intact second journal
        // must not be there to supply the lost values.
        fs::remove(path_ + ".journal-b");
        Spill(path_ + ".journal", c.damage(lines));

        reports_.clear();
        settings_test::FaultyFileSystem files;
        files.Arm(Op::Write, true);  // keep the journal as it is
        {
            auto store = Store(files);
            store.Load();
            // At least one, because the fault armed above may bring a report of its own. The
            // damaged line has to be reported first.
            ASSERT_GE(reports_.size(), 1u);
            EXPECT_NE(reports_.front().find(path_ + ".journal:" + std::to_string(c.line) + ":"),
                      std::string::npos)
                << reports_.front();
            EXPECT_EQ(reports_.front().find('\n'), std::string::npos) << reports_.front();
            EXPECT_EQ(store.values(), c.values);
            EXPECT_EQ(Slurp(path_), main) << "the main file is not the damaged one";

            // A torn last line must not swallow the next save.
            store.SetInt("after", 1);
            // When the last line was cut short, the journal ends without a line break. A plain
            // append would glue this save to the torn text, and both would fail the checksum.
            store.Save();
        }
        // A damaged journal line is no reason to set the main file aside or to call it corrupt.
        for (const std::string& r : reports_) {
            EXPECT_EQ(r.find("corrupt"), std::string::npos) << r;
        }
        auto reopened = Store();
        reopened.Load();
        Values expected = c.values;
        expected["after"] = 1;
        // The reopened store must show the same surviving values plus the later save, so the
        // damaged line must not come back or take "after" with it.
        EXPECT_EQ(reopened.values(), expected);
    }
}

TEST_F(SettingsFile, ACorruptMainFileIsKeptAsideAndTheJournalStillApplies) {
    // The cases are a line that is no entry, an entry without a value, raw bytes given with their
    // length because of the zero at the front, and a table defined twice.
    for (const std::string& broken : {std::string("level 12\n"), std::string("\"a\" = "),
                                      std::string("\x00\x01\xff", 3), std::string("[x]\n[x]\n")}) {
        SCOPED_TRACE(testing::PrintToString(broken));
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        // Only the files it leaves behind matter here. The main file is then overwritten with the
        // broken text while the journal stays intact.
        MakeJournal(path_);
        Spill(path_, broken);
        reports_.clear();
        {
            auto store = Store();
            store.Load();
            ASSERT_EQ(reports_.size(), 1u);
            EXPECT_NE(reports_.front().find(path_ + ".corrupt"), std::string::npos)
                << reports_.front();
            // The main file's "kept" is gone with it; the journal's changes are not.
            EXPECT_EQ(store.values(), (Values{{"a", 3}, {"b", 1}}));
        }
        EXPECT_EQ(Slurp(path_ + ".corrupt"), broken) << "never overwritten";
        auto store = Store();
        store.Load();
        EXPECT_EQ(store.values(), (Values{{"a", 3}, {"b", 1}}));
        // The second opening adds no report, so the first one left a sound state behind and did
        // not trip over the same broken file again.
        EXPECT_EQ(reports_.size(), 1u);
    }
}

}  // namespace
