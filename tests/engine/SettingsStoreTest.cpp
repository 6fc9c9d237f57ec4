#include "engine/SettingsStore.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/FileSettingsStore.hpp"
#include "engine/FileSystem.hpp"

namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, std::int32_t, std::less<>>;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Spill(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// The real file system, with one chosen operation failing the way a full or dying device would.
class FailingFileSystem final : public engine::FileSystem {
  public:
    enum class Step { None, Read, Write, SyncFile, Rename, SyncDirectory };
    Step failing{Step::None};

    bool Read(const std::string& path, std::string& out, std::string& error) override {
        if (failing == Step::Read) {
            error = "Input/output error";
            return false;
        }
        return FileSystem::Read(path, out, error);
    }
    bool Write(const std::string& path, const std::string& data, std::string& error) override {
        if (failing == Step::Write) {
            // A torn write: half the data reaches the file before the device gives up.
            std::string ignored;
            FileSystem::Write(path, data.substr(0, data.size() / 2), ignored);
            error = "No space left on device";
            return false;
        }
        return FileSystem::Write(path, data, error);
    }
    bool SyncFile(const std::string& path, std::string& error) override {
        if (failing == Step::SyncFile) {
            error = "Input/output error";
            return false;
        }
        return FileSystem::SyncFile(path, error);
    }
    bool Rename(const std::string& from, const std::string& to, std::string& error) override {
        if (failing == Step::Rename) {
            error = "Permission denied";
            return false;
        }
        return FileSystem::Rename(from, to, error);
    }
    bool SyncDirectory(const std::string& directory, std::string& error) override {
        if (failing == Step::SyncDirectory) {
            error = "Input/output error";
            return false;
        }
        return FileSystem::SyncDirectory(directory, error);
    }
};

class SettingsFile : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "orbivale-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = (dir_ / "settings.toml").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A store on the test's file that collects what it reports.
    engine::FileSettingsStore Store(engine::FileSystem& files = engine::FileSystem::Real()) {
        return engine::FileSettingsStore(
            path_, [this](std::string_view line) { reports_.emplace_back(line); }, files);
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
};

TEST_F(SettingsFile, ValuesSurviveARestartAndAMissingKeyReadsZero) {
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
    auto store = Store();
    store.Load();
    EXPECT_EQ(store.GetInt("level"), 13);
    EXPECT_TRUE(reports_.empty()) << reports_.front();
    EXPECT_EQ(DirectoryListing(), std::set<std::string>{"settings.toml"});
}

TEST_F(SettingsFile, KeysWithQuotesAndOddCharactersRoundTrip) {
    const std::vector<std::string> keys = {
        "say \"hi\"",   "back\\slash",  "two\nlines",       "tab\there",  "cr\rlf",  "a = 1",
        "# not a note", "[section]",    " spaced out ",     "dotted.key", "",        "\x01\x1f\x7f",
        "caf\xc3\xa9",  "\xe2\x98\x83", "\xf0\x9f\x91\xbb", "'single'",   "\\u0041",
    };
    {
        auto store = Store();
        std::int32_t n = 1;
        for (const auto& k : keys) {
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
    EXPECT_EQ(store.values().size(), 4u);
}

TEST_F(SettingsFile, AnEmptyOrCommentOnlyFileIsValidAndEmpty) {
    for (const std::string text : {"", "\n\n   \n", "# nothing saved yet\n"}) {
        SCOPED_TRACE(testing::PrintToString(text));
        Spill(path_, text);
        auto store = Store();
        store.Load();
        EXPECT_TRUE(reports_.empty());
        EXPECT_TRUE(store.values().empty());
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
        {"text value", "\"level\" = 3\n\"sound\" = \"loud\"\n", 2},
        {"fraction", "\"level\" = 3\n\n\"speed\" = 1.5\n", 3},
        {"truth value", "\"level\" = 3\n\"on\" = true\n", 2},
        {"above 32 bits", "\"level\" = 3\n\"best\" = 2147483648\n", 2},
        {"below 32 bits", "\"level\" = 3\n\"debt\" = -2147483649\n", 2},
        {"beyond 64 bits", "\"level\" = 3\n\"best\" = 99999999999999999999\n", 2},
        {"a section", "\"level\" = 3\n[extra]\n\"k\" = 1\n", 2},
        {"a key twice", "\"level\" = 3\n\"level\" = 4\n", 2},
        {"a key with a line break", "\"level\" = 3\n\"two\\nlines\" = \"x\"\n", 2},
        {"cut short", "\"level\" = 3\n\"best\" = \n", 2},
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
        EXPECT_FALSE(fs::exists(path_));
        EXPECT_EQ(Slurp(path_ + ".corrupt"), c.text);
    }
}

TEST_F(SettingsFile, AKeptCopyIsNeverOverwritten) {
    const std::vector<std::string> broken = {"first broken\n", "second broken\n", "third broken\n"};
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
        bool Read(const std::string&, std::string& out, std::string&) override {
            out = "garbage";
            return true;
        }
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
    FailingFileSystem files;
    files.failing = FailingFileSystem::Step::Read;
    auto store = Store(files);
    store.Load();
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_.front().find(path_), std::string::npos) << reports_.front();
    EXPECT_NE(reports_.front().find("Input/output error"), std::string::npos) << reports_.front();
    EXPECT_EQ(store.GetInt("level"), 0);
    EXPECT_EQ(Slurp(path_ + ".corrupt"), "\"level\" = 4\n");
}

TEST_F(SettingsFile, ASaveInterruptedAtAnyStepLeavesTheOldFileAndReportsIt) {
    using Step = FailingFileSystem::Step;
    struct Case {
        Step step;
        const char* said;  // the step the report must name
    };
    for (const Case c : {Case{Step::Write, "write"}, Case{Step::SyncFile, "sync"},
                         Case{Step::Rename, "replace"}}) {
        SCOPED_TRACE(c.said);
        reports_.clear();
        FailingFileSystem files;
        {
            auto store = Store(files);
            store.SetInt("level", 5);
            store.SetInt("sound", 1);
            store.Save();
        }
        const std::string before = Slurp(path_);
        ASSERT_TRUE(reports_.empty());

        auto store = Store(files);
        store.Load();
        store.SetInt("level", 6);
        store.SetInt("extra", 1);
        files.failing = c.step;
        store.Save();

        ASSERT_EQ(reports_.size(), 1u);
        EXPECT_NE(reports_.front().find(c.said), std::string::npos) << reports_.front();
        EXPECT_NE(reports_.front().find(path_), std::string::npos) << reports_.front();
        EXPECT_EQ(Slurp(path_), before);
        EXPECT_EQ(DirectoryListing(), std::set<std::string>{"settings.toml"})
            << "the half-made copy is cleared away";

        files.failing = Step::None;
        auto restarted = Store(files);
        restarted.Load();
        EXPECT_EQ(reports_.size(), 1u);
        EXPECT_EQ(restarted.values(), (Values{{"level", 5}, {"sound", 1}}));
    }
}

TEST_F(SettingsFile, AFolderThatCannotBeSyncedIsReportedButTheValuesAreSaved) {
    FailingFileSystem files;
    files.failing = FailingFileSystem::Step::SyncDirectory;
    {
        auto store = Store(files);
        store.SetInt("level", 8);
        store.Save();
    }
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_.front().find(path_), std::string::npos) << reports_.front();
    auto store = Store();
    store.Load();
    EXPECT_EQ(store.GetInt("level"), 8);
}

}  // namespace
