// The settings store against a full disk, a hand-edited file, a journal counted past its end,
// symbolic links and a folder where the file should be.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SettingsFiles.hpp"
#include "engine/Crc32.hpp"
#include "engine/store/FileSettingsStore.hpp"

namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, std::int32_t, std::less<>>;
using settings_test::FaultyFileSystem;
using Op = FaultyFileSystem::Op;

// A file that cannot be opened reads as an empty string, because the iterators of a failed stream
// are at their end from the start.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the text has left the stream's
// buffer before a store opens the file.
void Spill(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// A journal line as the store writes it: the change, the values, and the checksum of both.
std::string JournalLine(std::uint64_t change, const std::string& values) {
    // The checksum covers the braces and the space after the number too: change 3 with "a" = 2
    // gives the body 3 {"a" = 2}, then a space, eight hex digits and a line break.
    const std::string body = std::to_string(change) + " {" + values + "}";
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", engine::Crc32(body.data(), body.size()));
    return body + " " + crc + "\n";
}

// Stores made by Store() share reports_, so the counts a test checks cover each such store opened
// since the list was last cleared.
class SettingsFault : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
        // only after the call.
        std::string pattern = testing::TempDir() + "orbivale-fault-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = (dir_ / "settings.toml").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Lets one test run many cases: the folder is emptied under the same name, so path_ stays
    // valid, and the next case counts its reports from zero.
    void Fresh() {
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        reports_.clear();
    }

    // An empty path means the test's own file. The store goes on using files after this returns,
    // which is how arming a fault later takes effect, so a test must declare its file system
    // before the store.
    engine::FileSettingsStore Store(engine::FileSystem& files = engine::FileSystem::Real(),
                                    const std::string& path = {}) {
        return engine::FileSettingsStore(
            path.empty() ? path_ : path,
            [this](std::string_view line) { reports_.emplace_back(line); }, files);
    }

    // What the disk holds this instant, as a copy started after a kill would find it.
    Values OnDisk() {
        // Reports made while looking go to a list of their own, so a call in the middle of a test
        // does not upset the counts taken from reports_. Reading through readOnly_ also lets this
        // run while the store under test is still open.
        std::vector<std::string> ignored;
        engine::FileSettingsStore reader(
            path_, [&ignored](std::string_view line) { ignored.emplace_back(line); }, readOnly_);
        reader.Load();
        return reader.values();
    }

    // Only names directly inside the folder are gathered, and the set sorts them, so two listings
    // compare equal whatever order the directory gives.
    [[nodiscard]] std::set<std::string> Listing() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    [[nodiscard]] std::string AllReports() const {
        std::string all;
        for (const std::string& r : reports_) {
            all += r + "\n";
        }
        return all;
    }

    fs::path dir_;
    std::string path_;
    std::vector<std::string> reports_;
    settings_test::ReadOnlyFileSystem readOnly_;
};

// Arm holds one operation at a time, so each call also lets the one armed before it work again.
// The faults here are armed for good, since a fault that struck once would let a second attempt
// through and savesFailing could turn false too early.
TEST_F(SettingsFault, ASaveMadeOnAFullDiskIsWrittenAgainAtTheNextSave) {
    FaultyFileSystem files;
    auto store = Store(files);
    store.Load();
    store.SetInt("MusicToken", 1);
    store.Save();
    store.Flush();
    EXPECT_FALSE(store.savesFailing());

    // The disk fills: neither the journal nor the main file takes the new best.
    files.Arm(Op::Append, true);
    store.SetInt("highscore", 52930);
    store.Save();
    files.Arm(Op::Write, true);
    store.Flush();
    EXPECT_TRUE(store.savesFailing()) << "the player is told";
    for (const std::string& r : reports_) {
        EXPECT_EQ(r.find("journal holds"), std::string::npos) << "the journal holds nothing: " << r;
    }

    // Room again: a save of something else carries the best with it, before any compaction.
    files.Arm(Op::SyncFolder, true);  // keeps the main file from being replaced meanwhile
    store.SetInt("SoundToken", 1);
    store.Save();
    // The store is still open and has not been flushed since the last Save, so the best must have
    // reached the disk by the time that Save returned or soon after, without help from closing.
    EXPECT_EQ(OnDisk(), (Values{{"MusicToken", 1}, {"highscore", 52930}, {"SoundToken", 1}}))
        << "a kill now must not lose the best";
    EXPECT_FALSE(store.savesFailing());
    EXPECT_NE(AllReports().find("write to"), std::string::npos) << AllReports();
}

TEST_F(SettingsFault, ASaveThatReachedNoFileIsRetriedByTheWriterWithinSeconds) {
    FaultyFileSystem files;
    auto store = Store(files);
    store.Load();
    files.Arm(Op::Append, true);
    store.SetInt("highscore", 52930);
    store.Save();
    files.Arm(Op::Write, true);
    store.Flush();
    EXPECT_TRUE(store.savesFailing());
    // The wait below proves something only if the best is missing from the disk at this point.
    ASSERT_EQ(OnDisk().count("highscore"), 0u);

    // Room again, and no more saves: the writer's own next turns must land it.
    files.Disarm();
    // Polling ends as soon as the value lands. If it never does, the loop gives up after ten
    // seconds and the comparison after it fails, so the test cannot hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (OnDisk().count("highscore") == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(OnDisk(), (Values{{"highscore", 52930}}));
    EXPECT_FALSE(store.savesFailing()) << "the notice goes once the save has landed";
}

TEST_F(SettingsFault, AValueThatIsNoWholeNumberCostsNoOtherValue) {
    struct Case {
        const char* what;
        std::string bad;            // the third line of the file
        // Left null, only the place and the name of the kept copy are looked for in the report.
        const char* said{nullptr};  // what the report says of it, when that matters
    };
    // 100 parts are refused by the bound; 40,000 would overflow the parser's stack.
    const auto dotted = [](int parts) {
        // The key begins with one part, so the loop adds parts - 1 more: dotted(3) gives a.a.a.
        std::string key = "a";
        for (int i = 1; i < parts; ++i) {
            key += ".a";
        }
        return key;
    };
    const std::string deep = dotted(100);
    const std::string deeper = dotted(40000);
    // The two 32-bit cases lie one step outside the range, whose ends are 2147483647 and
    // -2147483648.
    const Case cases[] = {
        {"text value", "\"sound\" = \"loud\""},
        {"fraction", "\"speed\" = 1.5"},
        {"truth value", "on = true"},
        {"above 32 bits", "\"best\" = 2147483648"},
        {"below 32 bits", "\"debt\" = -2147483649"},
        {"a table", "\"extra\" = { k = 1 }"},
        {"a key with a line break", "\"two\\nlines\" = \"x\""},
        {"an array from a later version", "\"ghosts\" = [1, 2]"},
        // The parser refuses a file with any of these whole; each costs its own line only.
        {"past 64 bits", "\"best\" = 99999999999999999999"},
        {"a key set twice", "\"highscore\" = 100", "\"highscore\" is set a second time"},
        {"a byte that is no UTF-8", "\"so\xffund\" = 3"},
        {"a line cut short", "\"best\" ="},
        {"a key nested past the bound", deep + " = 1", "nest more than 64 deep"},
        {"a key nested past any stack", deeper + " = 1", "nest more than 64 deep"},
    };
    // These are the values before and after the bad line. In the case of the key set twice,
    // highscore must stay 52930, so the first setting wins over the later 100.
    const Values good{{"MusicToken", 1}, {"highscore", 52930}, {"playerOneLeveltoken", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        // The bad text is the third line, which the :3: in the report is checked against, and a
        // good line follows it to show that reading goes on past the fault.
        const std::string text = "\"MusicToken\" = 1\n\"highscore\" = 52930\n" + c.bad +
                                 "\n\"playerOneLeveltoken\" = 7\n";
        Spill(path_, text);
        {
            auto store = Store();
            store.Load();
            EXPECT_EQ(store.values(), good);
            ASSERT_EQ(reports_.size(), 1u) << AllReports();
            EXPECT_NE(reports_.front().find(path_ + ":3:"), std::string::npos) << reports_.front();
            if (c.said != nullptr) {
                EXPECT_NE(reports_.front().find(c.said), std::string::npos) << reports_.front();
            }
            EXPECT_NE(reports_.front().find(path_ + ".corrupt"), std::string::npos)
                << reports_.front();
            EXPECT_EQ(Slurp(path_ + ".corrupt"), text) << "the original is kept aside";
            store.Flush();
        }
        // The file now holds the good values alone, and opens without a word.
        reports_.clear();
        // This looks before the second store is opened, so it sees what the first one left behind
        // and not a repair made by the second.
        EXPECT_EQ(OnDisk(), good);
        auto store = Store();
        store.Load();
        EXPECT_EQ(store.values(), good);
        EXPECT_TRUE(reports_.empty()) << AllReports();
    }
}

// JournalLine gives each line a correct checksum, so a refusal here comes from the change count
// and not from damage. In every case the journal's values for "a" must not appear among those
// loaded.
TEST_F(SettingsFault, AChangeCountThatCannotGoOnIsRefusedAndLaterSavesStillCount) {
    struct Case {
        const char* what;
        std::string main;
        std::string journal;
        const char* said;  // where the report points
        Values loaded;
    };
    // 18446744073709551615 is the largest 64-bit unsigned number, so no change can be counted
    // after it; adding one would wrap to 0. The second case stops one below that.
    const Case cases[] = {
        {"a journal line at the end of the count", "\"kept\" = 1\n",
         JournalLine(18446744073709551615u, "\"a\" = 5"), ".journal:1:", Values{{"kept", 1}}},
        {"a journal line one short of the end", "\"kept\" = 1\n",
         JournalLine(1, "\"a\" = 2") + JournalLine(18446744073709551614u, "\"a\" = 5"),
         ".journal:2:", Values{{"kept", 1}}},
        {"a main file marked at the end of the count",
         "# journal: through change 18446744073709551615\n\"kept\" = 1\n",
         JournalLine(3, "\"a\" = 2"), "settings.toml:", Values{{"kept", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        Spill(path_, c.main);
        Spill(path_ + ".journal", c.journal);
        FaultyFileSystem files;
        {
            auto store = Store(files);
            store.Load();
            EXPECT_EQ(store.values(), c.loaded);
            ASSERT_FALSE(reports_.empty());
            EXPECT_NE(reports_.front().find(c.said), std::string::npos) << reports_.front();
            EXPECT_EQ(reports_.front().find('\n'), std::string::npos) << reports_.front();
            // The flush comes before renames start to fail, so any rewriting of the main file
            // after the load can still finish.
            store.Flush();
            // From here the main file cannot be replaced, as if the game were killed next.
            files.Arm(Op::Rename, true);
            store.SetInt("b", 2);
            store.Save();
            EXPECT_EQ(OnDisk().count("b"), 1u) << "a save that returned is on the disk";
        }
        // Read again once the store has closed with renames still failing, so "b" has to be found
        // without a new main file, and nothing refused earlier may come back with it.
        EXPECT_EQ(OnDisk(), (Values{{"kept", 1}, {"b", 2}}));
    }
}

TEST_F(SettingsFault, ALinkedSettingsFileIsWrittenThroughToItsTarget) {
    const fs::path elsewhere = dir_ / "kept";
    fs::create_directory(elsewhere);
    const fs::path target = elsewhere / "orbivale.toml";
    Spill(target, "\"highscore\" = 100\n");
    // The link's text is relative and is resolved from the folder that holds the link, so it leads
    // to target.
    fs::create_symlink("kept/orbivale.toml", path_);
    {
        auto store = Store();
        store.Load();
        EXPECT_EQ(store.GetInt("highscore"), 100);
        store.SetInt("highscore", 200);
        store.Save();
    }
    // A rename over path_ itself would have put a plain file in the link's place.
    EXPECT_TRUE(fs::is_symlink(path_)) << "the link stays a link";
    auto store = Store(engine::FileSystem::Real(), target.string());
    store.Load();
    EXPECT_EQ(store.GetInt("highscore"), 200) << "the target holds the new value";
    EXPECT_TRUE(reports_.empty()) << AllReports();
}

TEST_F(SettingsFault, NoJournalTemporaryOrLockFileIsOpenedThroughALink) {
    for (const char* planted : {".journal", ".journal-b", ".tmp", ".lock"}) {
        SCOPED_TRACE(planted);
        Fresh();
        const fs::path victim = dir_ / "victim.txt";
        Spill(victim, "someone's own file\n");
        {
            // This store must close before the link is planted: create_symlink throws if the name
            // is already taken, and the 10 saved here is what the lock case expects to find later.
            auto store = Store();
            store.Load();
            store.SetInt("highscore", 10);
            store.Save();
        }
        fs::create_symlink(victim, path_ + planted);
        {
            auto store = Store();
            store.Load();
            // Enough saves and flushes to open, swap and empty both journals.
            for (int i = 0; i < 3; ++i) {
                store.SetInt("highscore", 20 + i);
                store.Save();
                store.Flush();
            }
        }
        EXPECT_EQ(Slurp(victim), "someone's own file\n");
        EXPECT_NE(AllReports().find(path_ + planted), std::string::npos)
            << "refused with a report:\n"
            << AllReports();
        reports_.clear();
        auto store = Store(readOnly_);
        // The loop saved 20, 21 and 22, so 22 is expected where saving worked, and 10 from the
        // first store where the lock was refused.
        store.Load();
        // A lock that cannot be taken makes the copy a second copy, which saves nothing.
        EXPECT_EQ(store.GetInt("highscore"), std::string(planted) == ".lock" ? 10 : 22)
            << "the saves still land in the main file";
    }
}

TEST_F(SettingsFault, ASettingsPathThatIsAFolderIsReportedAndNothingIsWrittenBesideIt) {
    fs::create_directory(path_);
    // Taken after the folder is made at path_, so the listing already contains settings.toml and
    // any file added beside it shows up as a difference.
    const std::set<std::string> before = Listing();
    {
        auto store = Store();
        store.Load();
        ASSERT_EQ(reports_.size(), 1u) << AllReports();
        EXPECT_NE(reports_.front().find(path_), std::string::npos) << reports_.front();
        EXPECT_NE(reports_.front().find("folder"), std::string::npos) << reports_.front();
        store.SetInt("highscore", 5);
        store.Save();
        store.Flush();
        EXPECT_EQ(store.GetInt("highscore"), 5) << "play goes on";
        EXPECT_TRUE(store.savesFailing());
    }
    // Checked after the store has closed: the save, the flush and the closing must add nothing to
    // the one report made by Load.
    EXPECT_EQ(reports_.size(), 1u) << AllReports();
    EXPECT_EQ(Listing(), before);
    EXPECT_TRUE(fs::is_empty(path_));

    // A store saved without being loaded first says the same.
    reports_.clear();
    {
        auto store = Store();
        store.SetInt("highscore", 6);
        store.Save();
    }
    // With no Load, the single report has to come from saving or closing, and the count is taken
    // after both.
    EXPECT_EQ(reports_.size(), 1u) << AllReports();
    EXPECT_EQ(Listing(), before);
}

}  // namespace
