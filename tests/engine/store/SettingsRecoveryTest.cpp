// The settings store when the files change under it or hold what it never writes: a count at
// its end, a folder removed mid-run, a copy aside that the disk has no room for, Windows line
// ends, a hard-linked journal, a main file that cannot be replaced for long, a second copy
// that outlives the first.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "SettingsFileFixture.hpp"
#include "SettingsFiles.hpp"
#include "engine/Crc32.hpp"
#include "engine/store/FileSettingsStore.hpp"

namespace settings_test {
namespace {

using Op = FaultyFileSystem::Op;

// A journal line as the store writes it: the change, the values, and the checksum of both.
std::string Line(std::uint64_t change, const std::string& values) {
    const std::string body = std::to_string(change) + " {" + values + "}";
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", engine::Crc32(body.data(), body.size()));
    return body + " " + crc + "\n";
}

class SettingsRecovery : public SettingsFile {
  protected:
    // The values a copy started now would find (as after a kill), read without changing
    // anything; `path` names another file than the test's.
    Values OnDisk(const std::string& path = {}) {
        ReadOnlyFileSystem readOnly;
        engine::FileSettingsStore reader(
            path.empty() ? path_ : path, [](std::string_view) {}, readOnly);
        reader.Load();
        return reader.values();
    }
    [[nodiscard]] std::string AllReports() const {
        std::string all;
        for (const std::string& r : reports_) {
            all += r + "\n";
        }
        return all;
    }
};

TEST_F(SettingsRecovery, AJournalAtTheEndOfTheCountStartsAFreshCountAndKeepsEverySave) {
    const std::uint64_t last = engine::FileSettingsStore::kLastChange;
    for (const std::uint64_t at : {last, last - 1, engine::FileSettingsStore::kFreshCountAt}) {
        SCOPED_TRACE(at);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        Spill(path_, "# journal: through change " + std::to_string(at - 1) + "\n\"kept\" = 1\n");
        Spill(path_ + ".journal", Line(at, "\"best\" = 5820"));
        FaultyFileSystem files;
        auto store = Store(files);
        store.Load();
        EXPECT_EQ(store.values(), (Values{{"best", 5820}, {"kept", 1}}));
        // From here the main file cannot be replaced, as if the game were killed next.
        files.Arm(Op::Rename, true);
        for (int i = 1; i <= 186; ++i) {
            store.SetInt("best", 5820 + i);
            store.Save();
        }
        EXPECT_EQ(OnDisk(), (Values{{"best", 6006}, {"kept", 1}})) << "every save survives a kill";
        EXPECT_EQ(AllReports().find("past"), std::string::npos) << AllReports();
    }
}

TEST_F(SettingsRecovery, AFolderRemovedMidRunIsNoticedAtTheNextSaveAndWrittenAgainWhenBack) {
    const fs::path folder = dir_ / "Orbivale";
    fs::create_directory(folder);
    path_ = (folder / "settings.toml").string();
    auto store = Store();
    store.Load();
    store.SetInt("highscore", 500);
    store.SetInt("MusicToken", 1);
    store.Save();
    store.Flush();
    store.SetInt("playerOneLeveltoken", 3);
    store.Save();  // in the journal only
    EXPECT_FALSE(store.savesFailing());

    fs::remove_all(folder);
    store.SetInt("highscore", 600);
    store.Save();
    EXPECT_TRUE(store.savesFailing()) << "the player is told at the next save";
    EXPECT_NE(AllReports().find("removed"), std::string::npos) << AllReports();
    store.SetInt("highscore", 700);
    store.Save();
    EXPECT_TRUE(store.savesFailing());

    // The folder is back: the next save writes every value again, before any compaction, so a
    // kill right after it costs nothing.
    fs::create_directory(folder);
    store.SetInt("SoundToken", 1);
    store.Save();
    EXPECT_FALSE(store.savesFailing());
    EXPECT_EQ(
        OnDisk(),
        (Values{
            {"MusicToken", 1}, {"SoundToken", 1}, {"highscore", 700}, {"playerOneLeveltoken", 3}}));
}

TEST_F(SettingsRecovery, AJournalRemovedAloneIsMadeAgainWithEveryValue) {
    auto store = Store();
    store.Load();
    store.SetInt("highscore", 500);
    store.Save();
    store.Flush();
    store.SetInt("MusicToken", 1);
    store.Save();
    for (const char* suffix : {".journal", ".journal-b"}) {
        fs::remove(path_ + suffix);  // a cleaner that sweeps what looks like clutter
    }
    store.SetInt("SoundToken", 1);
    store.Save();
    EXPECT_FALSE(store.savesFailing()) << "the lock still holds: this copy goes on saving";
    EXPECT_EQ(OnDisk(), (Values{{"MusicToken", 1}, {"SoundToken", 1}, {"highscore", 500}}));
    store.Flush();
    EXPECT_FALSE(store.savesFailing()) << AllReports();
}

// The lock file went with the folder, so a copy started once it is back takes a lock of its
// own: the first copy then finds it taken and saves nothing more over the new copy's saves.
TEST_F(SettingsRecovery, ACopyStartedInAFolderMadeAgainKeepsTheFileFromTheOneBefore) {
    const fs::path folder = dir_ / "Orbivale";
    fs::create_directory(folder);
    path_ = (folder / "settings.toml").string();
    auto first = Store();
    first.Load();
    first.SetInt("highscore", 500);
    first.Save();
    first.Flush();
    fs::remove_all(folder);
    fs::create_directory(folder);
    {
        auto second = Store();
        second.Load();
        EXPECT_FALSE(second.savesFailing()) << "the folder is new: this copy holds it";
        second.SetInt("highscore", 800);
        second.Save();
        second.Flush();

        first.SetInt("MusicToken", 1);
        first.Save();
        first.Flush();
        EXPECT_TRUE(first.savesFailing());
        EXPECT_NE(AllReports().find("taken by another copy"), std::string::npos) << AllReports();
        EXPECT_EQ(OnDisk(), (Values{{"highscore", 800}})) << "the first wrote nothing over it";
        EXPECT_TRUE(fs::exists(path_ + ".lock")) << "the second copy's lock is left alone";
    }
    // The second has closed: the first takes the file over, and its own change goes in.
    first.SetInt("SoundToken", 1);
    first.Save();
    EXPECT_FALSE(first.savesFailing());
    EXPECT_EQ(OnDisk(), (Values{{"MusicToken", 1}, {"SoundToken", 1}, {"highscore", 800}}));
}

TEST_F(SettingsRecovery, AValueKeptAsideStaysInTheFileUntilItsCopyExists) {
    const std::string text = "\"highscore\" = 900\n\"sound\" = \"loud\"\n";
    Spill(path_, text);
    FaultyFileSystem files;
    files.Arm(Op::Write, true);  // the disk is full: no copy can be made
    auto store = Store(files);
    store.Load();
    EXPECT_EQ(store.GetInt("highscore"), 900);
    store.SetInt("MusicToken", 1);
    store.Save();
    store.Flush();
    EXPECT_EQ(Slurp(path_), text) << "no copy, so the file stays as it is";
    EXPECT_FALSE(fs::exists(path_ + ".corrupt"));

    // Room again: the copy is made first, then the file is rewritten.
    files.Disarm();
    store.SetInt("MusicToken", 2);
    store.Save();
    store.Flush();
    EXPECT_EQ(Slurp(path_ + ".corrupt"), text);
    EXPECT_EQ(OnDisk(), (Values{{"MusicToken", 2}, {"highscore", 900}}));
    EXPECT_NE(AllReports().find(path_ + ".corrupt"), std::string::npos) << AllReports();
}

TEST_F(SettingsRecovery, AFileWithWindowsLineEndsKeepsItsJournalMark) {
    Spill(path_, "# Orbivale settings\r\n# journal: through change 5\r\n\"best\" = 900\r\n");
    Spill(path_ + ".journal", Line(3, "\"best\" = 100") + Line(6, "\"MusicToken\" = 1"));
    auto store = Store();
    store.Load();
    EXPECT_EQ(store.values(), (Values{{"MusicToken", 1}, {"best", 900}}))
        << "the stale line is older than the mark";
    EXPECT_TRUE(reports_.empty()) << AllReports();
}

TEST_F(SettingsRecovery, StartingAJournalAfreshNeverEmptiesAnotherNameOfIt) {
    const fs::path victim = dir_ / "victim.txt";
    Spill(victim, "someone's own file\n");
    Spill(path_, "\"highscore\" = 1\n");
    fs::create_hard_link(victim, path_ + ".journal-b");
    {
        auto store = Store();
        store.Load();
        // Enough saves and flushes to take turns with both journals.
        for (int i = 0; i < 4; ++i) {
            store.SetInt("highscore", 10 + i);
            store.Save();
            store.Flush();
        }
    }
    EXPECT_EQ(Slurp(victim), "someone's own file\n");
    EXPECT_EQ(OnDisk()["highscore"], 13);
}

TEST_F(SettingsRecovery, AJournalThatCannotBeFoldedInStopsGrowingAndSaysSo) {
    FaultyFileSystem files;
    auto store = Store(files);
    store.Load();
    files.Arm(Op::Rename, true);  // as on a settings file bind-mounted in place: EBUSY
    store.SetInt("highscore", 1);
    store.Save();
    store.Flush();  // the first replacement has failed
    // Long keys fill the journal in a few thousand saves.
    const std::string key(200, 'k');
    const std::size_t most = engine::FileSettingsStore::kStuckJournalBytes;
    for (int i = 0; i < 10000; ++i) {
        store.SetInt(key + std::to_string(i % 4), i);
        store.Save();
    }
    store.Flush();
    const auto size = [this](const char* suffix) {
        const std::string p = path_ + suffix;
        return fs::exists(p) ? fs::file_size(p) : 0;
    };
    EXPECT_LE(size(".journal") + size(".journal-b"), 2 * most);
    EXPECT_TRUE(store.savesFailing()) << "the player is told";
    EXPECT_NE(AllReports().find("as long as it may"), std::string::npos) << AllReports();

    files.Disarm();
    store.Flush();
    EXPECT_FALSE(store.savesFailing());
    EXPECT_EQ(OnDisk()[key + "3"], 9999);
}

TEST_F(SettingsRecovery, ACopyStartedWhileTheFirstClosesTakesOverOnceItIsFree) {
    auto first = std::make_unique<engine::FileSettingsStore>(
        path_, [](std::string_view) {}, engine::FileSystem::Real());
    first->Load();
    first->SetInt("highscore", 400);
    first->SetInt("MusicToken", 1);
    first->Save();
    auto second = Store();
    second.Load();
    EXPECT_TRUE(second.savesFailing());
    // The first saves more as it closes; the second has changed something of its own.
    first->SetInt("highscore", 500);
    first->Save();
    first.reset();
    second.SetInt("SoundToken", 1);
    second.SetInt("highscore", 450);  // from the older best it read: the first copy's stays
    second.Save();
    EXPECT_FALSE(second.savesFailing()) << "it holds the file now";
    EXPECT_EQ(second.GetInt("highscore"), 500);
    EXPECT_EQ(OnDisk(), (Values{{"MusicToken", 1}, {"SoundToken", 1}, {"highscore", 500}}));
    EXPECT_NE(AllReports().find("has closed"), std::string::npos) << AllReports();
}

}  // namespace
}  // namespace settings_test
