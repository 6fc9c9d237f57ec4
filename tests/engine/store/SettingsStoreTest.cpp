// The settings file read back: values and odd keys across a restart, empty, corrupt and
// unreadable files kept aside without overwriting a kept copy, and a journal replayed over the
// main file, a damaged line of it dropped.
#include "engine/store/SettingsStore.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "SettingsFileFixture.hpp"
#include "SettingsFiles.hpp"
#include "engine/store/FileSettingsStore.hpp"

namespace {

namespace fs = std::filesystem;
using settings_test::FaultyFileSystem;
using settings_test::SettingsFile;
using settings_test::Slurp;
using settings_test::Spill;
using settings_test::Values;
using Op = FaultyFileSystem::Op;

TEST_F(SettingsFile, ValuesSurviveARestartAndAMissingKeyReadsZero) {
    // Both ends of the int32 range are here. "sound" is stored as zero because GetInt also gives
    // zero for a missing key, so only HasKey can tell the two apart.
    const Values written{{"level", 12},
                         {"sound", 0},
                         {"best", std::numeric_limits<std::int32_t>::max()},
                         {"debt", std::numeric_limits<std::int32_t>::min()},
                         {"offset", -7}};
    {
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
    EXPECT_TRUE(reports_.empty()) << reports_.front();
    // Once the last store has closed, its lock is gone too and no journal is left over.
    EXPECT_EQ(DirectoryListing(), std::set<std::string>{"settings.toml"});
}

TEST_F(SettingsFile, KeysWithQuotesAndOddCharactersRoundTrip) {
    // Many of these mean something in TOML: quotes, escapes, line breaks, a comment, a table
    // header, a dotted name. Others are UTF-8 characters of two, three and four bytes. The last is
    // a literal backslash and must not come back as the character it would escape.
    const std::vector<std::string> keys = {
        "say \"hi\"",   "back\\slash",  "two\nlines",       "tab\there",  "cr\rlf",  "a = 1",
        "# not a note", "[section]",    " spaced out ",     "dotted.key", "",        "\x01\x1f\x7f",
        "caf\xc3\xa9",  "\xe2\x98\x83", "\xf0\x9f\x91\xbb", "'single'",   "\\u0041",
    };
    {
        auto store = Store();
        // Each key gets its own number, so two keys that are swapped or merged show up. The
        // reading loop below must walk the keys in the same order for its count to match.
        std::int32_t n = 1;
        for (const auto& k : keys) {
            store.SetInt(k, n++);
        }
        store.Save();
    }
    auto store = Store();
    store.Load();
    // Stops here if loading complained, since a file set aside would make every key below fail as
    // well.
    ASSERT_TRUE(reports_.empty()) << reports_.front();
    std::int32_t n = 1;
    for (const auto& k : keys) {
        EXPECT_EQ(store.GetInt(k), n++) << k;
    }
    EXPECT_EQ(store.values().size(), keys.size());
}

TEST_F(SettingsFile, AKeyThatIsNotUtf8DoesNotCostTheOtherValues) {
    {
        auto store = Store();
        store.SetInt("level", 9);
        // The bytes ff and fe cannot occur anywhere in valid UTF-8.
        store.SetInt("bad \xff\xfe byte", 1);
        store.SetInt("cut \xe2\x98", 2);            // a character cut short
        store.SetInt("surrogate \xed\xa0\x80", 3);  // not a character at all
        store.Save();
    }
    auto store = Store();
    store.Load();
    EXPECT_TRUE(reports_.empty()) << reports_.front();
    EXPECT_EQ(store.GetInt("level"), 9);
    // All four entries must come back as separate ones. How the three bad keys are spelled after
    // the restart is not checked, only that they cost "level" nothing.
    EXPECT_EQ(store.values().size(), 4u);
}

TEST_F(SettingsFile, AnEmptyOrCommentOnlyFileIsValidAndEmpty) {
    for (const std::string text : {"", "\n\n   \n", "# nothing saved yet\n"}) {
        // Printed in quoted form, so that the blank texts can be told apart in the output.
        SCOPED_TRACE(testing::PrintToString(text));
        Spill(path_, text);
        {
            auto store = Store();
            store.Load();
            EXPECT_TRUE(reports_.empty());
            EXPECT_TRUE(store.values().empty());
        }
        // No ".corrupt" copy may appear, as an empty file is not a damaged one, and the closed
        // store leaves no lock behind.
        EXPECT_EQ(DirectoryListing(), std::set<std::string>{"settings.toml"});
    }
}

TEST_F(SettingsFile, ACorruptFileIsReportedOnceKeptAsideAndPlayStartsFromDefaults) {
    struct Case {
        const char* what;
        std::string text;
        int line;
    };
    const Case cases[] = {
        {"garbage", "level 12\n", 1},
        {"binary", std::string("\x00\x01\x02\xff", 4), 1},
        {"no good line at all", "\"best\" = 99999999999999999999\n[table]\n\"level\" = 3\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports_.clear();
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
        EXPECT_EQ(report.find('\n'), std::string::npos) << report;
        EXPECT_NE(report.find(path_ + ".corrupt"), std::string::npos) << report;

        EXPECT_TRUE(store.values().empty());
        EXPECT_EQ(store.GetInt("level"), 0);
        // The broken file is moved and not copied: its own name is free again, and the bytes under
        // the new name are unchanged.
        EXPECT_FALSE(fs::exists(path_));
        EXPECT_EQ(Slurp(path_ + ".corrupt"), c.text);
    }
}

TEST_F(SettingsFile, AKeptCopyIsNeverOverwritten) {
    const std::vector<std::string> broken = {"first broken\n", "second broken\n", "third broken\n"};
    for (const auto& text : broken) {
        // Each round can put a new broken file here because the load before moved the last one
        // away. The copies are then named ".corrupt", ".corrupt-2" and ".corrupt-3".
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
        // The settings file itself must seem to exist, or there would be nothing to load and set
        // aside. With every copy name taken as well, the search for a free one has to give up by
        // itself.
        bool Exists(const std::string& p) override {
            return p == path_ || p.starts_with(path_ + ".corrupt");
        }
        bool Read(const std::string&, std::size_t, std::string& out, std::string&) override {
            out = "garbage";
            return true;
        }
        // Notes the target and claims success without moving anything, so a wrong rename shows up
        // in the list and not as an error.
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
    // The damage is still reported even though no copy could be kept.
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_.front().find(path_ + ":1:"), std::string::npos) << reports_.front();
    EXPECT_TRUE(store.values().empty());
}

TEST_F(SettingsFile, AnUnreadableFileIsReportedKeptAsideAndPlayStartsFromDefaults) {
    Spill(path_, "\"level\" = 4\n");
    FaultyFileSystem files;
    // The file's text is good and only reading it fails, so whatever is reported comes from the
    // read error and not from the content.
    files.Arm(Op::Read, true);
    auto store = Store(files);
    store.Load();
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_.front().find(path_), std::string::npos) << reports_.front();
    // This is the system's text for EIO, so the report must pass on the cause and not just the
    // path.
    EXPECT_NE(reports_.front().find("Input/output error"), std::string::npos) << reports_.front();
    EXPECT_EQ(store.GetInt("level"), 0);
    // The copy is complete although the store could not read it, since setting it aside is a
    // rename. Slurp takes only a path and does not go through the failing file system.
    EXPECT_EQ(Slurp(path_ + ".corrupt"), "\"level\" = 4\n");
}

// Leaves a journal of three saves beside an older main file, the way a device that stopped
// taking new files would.
std::vector<std::string> MakeJournal(const std::string& path) {
    // Declared outside the store's scope so that it outlives the store and still refuses writes
    // while the store closes.
    settings_test::FaultyFileSystem files;
    {
        // Its reports are dropped: the refused writes are intended here, and the tests count only
        // their own reports.
        engine::FileSettingsStore store(
            path, [](std::string_view) {}, files);
        store.Load();
        store.SetInt("kept", 7);
        store.Save();
        // Puts "kept" into the main file before writing starts to fail. The three saves after it
        // cannot be moved there, so they stay in the journal as a=1, then a=2 with b=1, then a=3.
        store.Flush();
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
    // The lines may be in either journal file, so both are read and blank lines skipped. The tests
    // rely on getting three lines in the order of the saves.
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
    const Values all{{"kept", 7}, {"a", 3}, {"b", 1}};
    // Without the third line "a" falls back to the 2 of the second save.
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
             // Changes the stored 3 to a 4 and leaves the rest alone. The line still looks well
             // formed, so only its checksum can give it away.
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
             // Picks a digit that differs from the one there, so the line is damaged whatever it
             // ended in.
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
        // Good lines left in the second journal would be replayed too and hide the damage, so the
        // damaged text must be the only journal.
        fs::remove(path_ + ".journal-b");
        Spill(path_ + ".journal", c.damage(lines));

        reports_.clear();
        settings_test::FaultyFileSystem files;
        files.Arm(Op::Write, true);  // keep the journal as it is
        {
            auto store = Store(files);
            store.Load();
            // The refused writes may add a report of their own, so more than one is allowed, but
            // the journal's must come first.
            ASSERT_GE(reports_.size(), 1u);
            EXPECT_NE(reports_.front().find(path_ + ".journal:" + std::to_string(c.line) + ":"),
                      std::string::npos)
                << reports_.front();
            EXPECT_EQ(reports_.front().find('\n'), std::string::npos) << reports_.front();
            EXPECT_EQ(store.values(), c.values);
            EXPECT_EQ(Slurp(path_), main) << "the main file is not the damaged one";

            // A torn last line must not swallow the next save.
            store.SetInt("after", 1);
            // The cut texts end without a line break, so an append placed straight after them
            // would join the broken piece and be dropped with it. The reopened store below must
            // find "after".
            store.Save();
        }
        // Only the journal was damaged, so nothing may claim that a corrupt file was found or set
        // aside, not even while closing.
        for (const std::string& r : reports_) {
            EXPECT_EQ(r.find("corrupt"), std::string::npos) << r;
        }
        auto reopened = Store();
        reopened.Load();
        Values expected = c.values;
        expected["after"] = 1;
        EXPECT_EQ(reopened.values(), expected);
    }
}

TEST_F(SettingsFile, ACorruptMainFileIsKeptAsideAndTheJournalStillApplies) {
    for (const std::string& broken : {std::string("level 12\n"), std::string("\"a\" = "),
                                      std::string("\x00\x01\xff", 3), std::string("[x]\n[x]\n")}) {
        SCOPED_TRACE(testing::PrintToString(broken));
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        // The returned lines are not needed here, only the files: a main file with "kept" and a
        // journal with the later saves.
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
        // Read after the store has closed, so a main file written anew in the meantime has not
        // disturbed the copy.
        EXPECT_EQ(Slurp(path_ + ".corrupt"), broken) << "never overwritten";
        auto store = Store();
        store.Load();
        EXPECT_EQ(store.values(), (Values{{"a", 3}, {"b", 1}}));
        // The list was not cleared, so this is still the first start's report. The second start
        // must find nothing to complain about.
        EXPECT_EQ(reports_.size(), 1u);
    }
}

}  // namespace
