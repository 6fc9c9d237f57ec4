#include "engine/store/FileSettingsStore.hpp"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

#include "engine/store/SettingsText.hpp"

namespace engine {

using settings_text::Parsed;
using settings_text::Quote;
using settings_text::Record;

namespace {

constexpr const char* kFromDefaults = "started from defaults";

// The lines of a journal past what the main file holds, and what is wrong with the rest.
struct JournalScan {
    std::uint64_t last{0};  // the last change the journal holds
    std::vector<Record> records;
    int damaged{0};
    int firstDamaged{0};
    std::string refusal;  // set when the journal cannot be used at all
};

JournalScan ScanJournal(std::string_view text, const std::string& file, std::uint64_t mainChange) {
    JournalScan scan;
    int lineNo = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        ++lineNo;
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);  // a journal that went through a Windows editor
        }
        if (line.empty()) {
            continue;
        }
        // A line the main file already holds changes nothing, so it is not even checked.
        std::uint64_t change = 0;
        const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), change);
        if (ec == std::errc() && change <= mainChange) {
            scan.last = std::max(scan.last, change);
            continue;
        }
        Record record;
        if (!settings_text::ParseRecord(line, record)) {
            if (scan.damaged++ == 0) {
                scan.firstDamaged = lineNo;
            }
            continue;
        }
        if (record.change > FileSettingsStore::kLastChange) {
            // Counting on from here would wrap, and every later line would look stale.
            scan.refusal = file + ":" + std::to_string(lineNo) + ": change " +
                           std::to_string(record.change) + " is past " +
                           std::to_string(FileSettingsStore::kLastChange) +
                           ", which no count can go on from";
            return scan;
        }
        scan.last = std::max(scan.last, record.change);
        scan.records.push_back(std::move(record));
    }
    return scan;
}

}  // namespace

struct FileSettingsStore::DiskState {
    Values values;
    std::uint64_t mainChange{0};
    std::uint64_t lastChange{0};
    bool mainBroken{false};
    bool rewriteMain{false};     // the main file on the disk must be replaced by the values read
    bool refuseJournals{false};  // the main file's change number cannot be continued
    int current{0};
    std::array<std::size_t, 2> bytes{0, 0};
    std::array<std::uint64_t, 2> last{0, 0};  // the last change each journal holds
    std::vector<Record> records;
    bool otherRedundant{true};
    Aside aside;  // a copy of the main file that must exist before it is replaced
};

FileSettingsStore::FileSettingsStore(std::string path, Report report, FileSystem& fs)
    : path_(fs.Resolve(path)), report_(std::move(report)), fs_(&fs) {}

FileSettingsStore::~FileSettingsStore() {
    if (waiting_) {
        // The other copy may have closed since: this one's last changes are then saved.
        nextClaim_ = {};
        Save();
    }
    if (worker_.joinable()) {
        Relock();  // the last values go into a folder made again only under the lock
    }
    StopWorker();
    for (const int fd : lost_) {
        fs_->Close(fd);
    }
    for (int& fd : fd_) {
        if (fd >= 0) {
            fs_->Close(fd);
            fd = -1;
        }
    }
    // Once the main file holds every change the journals are only clutter; an unread journal
    // may hold someone's progress, so it stays.
    if (prepared_ && !refused_ && trusted_ && mainChange_ == sharedChange_) {
        fs_->Remove(JournalPath(0));
        fs_->Remove(JournalPath(1));
    }
    if (lockFd_ >= 0) {
        fs_->Unlock(lockFd_, path_ + ".lock");
        lockFd_ = -1;
    }
    DeliverReports();
}

std::string FileSettingsStore::JournalPath(int which) const {
    return path_ + (which == 0 ? ".journal" : ".journal-b");
}

bool FileSettingsStore::Parse(std::string_view text, const std::string& file, SettingsStore& into,
                              std::string& error) {
    Values parsed;
    settings_text::Lines lines;
    const Parsed result = settings_text::ParseFile(text, file, parsed, error, &lines);
    for (const auto& [k, v] : parsed) {
        into.SetInt(k, v);
    }
    into.ReadFrom(file, std::move(lines));
    return result == Parsed::Whole;
}

std::string FileSettingsStore::Serialise(const SettingsStore& store) {
    return settings_text::WriteFile(store.values());
}

bool FileSettingsStore::savesFailing() const {
    return refused_ || unsaved_.load(std::memory_order_acquire);
}

// Takes the file for this copy of the game; false when it may not write it at all.
bool FileSettingsStore::Claim() {
    if (lockFd_ >= 0) {
        return true;
    }
    refused_ = false;
    waiting_ = false;
    odd_ = fs_->Oddity(path_);
    if (!odd_.empty()) {
        // A device or pipe is never read, written, renamed or kept aside: each would destroy it
        // or hang the game.
        refused_ = true;
        report_("settings: " + path_ + " is " + odd_ +
                ", not a settings file; progress is not saved");
        return false;
    }
    const std::string lock = path_ + ".lock";
    bool busy = false;
    std::string error;
    lockFd_ = fs_->Lock(lock, busy, error);
    if (lockFd_ >= 0) {
        return true;
    }
    if (busy) {
        refused_ = true;
        waiting_ = true;
        report_("settings: " + path_ +
                " is in use by another copy of the game; this copy's progress is not saved "
                "until that copy closes");
        return false;
    }
    if (!error.empty()) {
        // Unlocked, this copy and another could each overwrite what the other saved.
        refused_ = true;
        report_("settings: could not lock " + lock + " (" + error +
                "); this copy's progress is not saved, as if another copy held it");
        return false;
    }
    return true;
}

void FileSettingsStore::Load() {
    StopWorker();
    for (int& fd : fd_) {
        if (fd >= 0) {
            fs_->Close(fd);
            fd = -1;
        }
    }
    const bool claimed = Claim();
    prepared_ = true;
    if (!claimed && !odd_.empty()) {
        return;  // nothing there or beside it is read or written
    }
    DiskState disk = ReadDisk(true);
    if (disk.mainBroken) {
        values_.clear();
    }
    for (const auto& [k, v] : disk.values) {
        SetInt(k, v);
    }
    // For a copy that waits for the lock, what it read: what it changes since is its own.
    saved_ = disk.values;
    if (!claimed) {
        return;  // the copy that holds the file does the writing
    }
    Adopt(disk);
}

// Starts writing from what the disk holds: `saved_` is set, the lock is held.
void FileSettingsStore::Adopt(DiskState& disk) {
    StartFreshCount(disk);
    shared_ = std::move(disk.values);
    TakePlace(disk);
    retryKeys_.clear();
    unsavedFrom_ = 0;
    unsaved_ = false;
    retry_ = false;
    aside_ = std::move(disk.aside);
    // Lines the main file lacks are folded into it at once, so the journal stays short even
    // when runs are cut short again and again.
    rewriteMain_ = disk.rewriteMain;
    compactWanted_ = sharedChange_ != mainChange_ || rewriteMain_;
    dirty_ = false;
    StartWorker();
}

// A copy that found the file held by another tries again now and then; once the other has
// closed, it takes the file over. What the other saved meanwhile is kept: this copy's changes
// go in only where the other left a value as this copy first read it.
void FileSettingsStore::TakeOver() {
    const auto now = std::chrono::steady_clock::now();
    if (now < nextClaim_) {
        return;
    }
    nextClaim_ = now + std::chrono::seconds(1);
    bool busy = false;
    std::string error;
    lockFd_ = fs_->Lock(path_ + ".lock", busy, error);
    if (lockFd_ < 0) {
        return;
    }
    refused_ = false;
    waiting_ = false;
    DiskState disk = ReadDisk(true);
    const auto find = [](const Values& in, const std::string& key) -> std::optional<std::int32_t> {
        const auto it = in.find(key);
        return it == in.end() ? std::nullopt : std::optional(it->second);
    };
    Values merged = disk.values;
    for (const auto& [key, value] : values_) {
        const std::optional<std::int32_t> read = find(saved_, key);
        if (read != value && find(disk.values, key) == read) {
            merged[key] = value;
        }
    }
    values_ = std::move(merged);
    saved_ = disk.values;
    report_(
        "settings: the other copy of the game has closed; this copy saves its progress from now "
        "on");
    Adopt(disk);
}

FileSettingsStore::DiskState FileSettingsStore::ReadDisk(bool loading) {
    DiskState disk;
    ReadMain(disk, loading);
    disk.lastChange = disk.mainChange;
    for (int which = 0; which < 2; ++which) {
        ReadJournal(which, disk, loading);
    }
    std::stable_sort(disk.records.begin(), disk.records.end(),
                     [](const Record& a, const Record& b) { return a.change < b.change; });
    for (const Record& record : disk.records) {
        if (record.change <= disk.mainChange) {
            continue;
        }
        for (const auto& [k, v] : record.values) {
            disk.values[k] = v;
        }
        disk.lastChange = record.change;
    }
    disk.records.clear();
    disk.current = disk.last[1] > disk.last[0] ? 1 : 0;
    disk.otherRedundant = disk.last[static_cast<std::size_t>(1 - disk.current)] <= disk.mainChange;
    return disk;
}

void FileSettingsStore::ReadMain(DiskState& disk, bool loading) {
    if (loading) {
        ReadFrom(path_, {});
    }
    if (!fs_->Exists(path_)) {
        return;
    }
    std::string text;
    std::string error;
    if (!fs_->Read(path_, kMostFileBytes, text, error)) {
        disk.mainBroken = true;
        if (loading) {
            KeepAside(path_, path_ + ": cannot be read (" + error + ")", kFromDefaults);
        }
        return;
    }
    settings_text::Lines lines;
    const Parsed parsed = settings_text::ParseFile(text, path_, disk.values, error, &lines);
    if (loading) {
        ReadFrom(path_, std::move(lines));
    }
    if (parsed == Parsed::Broken) {
        disk.mainBroken = true;
        disk.values.clear();
        if (loading && !KeepAside(path_, error, kFromDefaults)) {
            disk.aside = {text, error};
        }
        return;
    }
    disk.mainChange = settings_text::ThroughChange(text);
    if (parsed == Parsed::SomeBad) {
        // One odd value (a hand edit, or one from a later version) costs no other: the file is
        // copied aside as it is and rewritten with the good values in its place.
        disk.rewriteMain = true;
        if (loading && !KeepAside(path_, error, "every other value kept", &text)) {
            // The bad value lives only in this file until a copy of it exists.
            disk.aside = {std::move(text), error};
        }
    }
    if (disk.mainChange > kLastChange) {
        disk.mainChange = 0;
        disk.refuseJournals = true;
        disk.rewriteMain = true;
        if (loading) {
            report_("settings: " + path_ + ": its journal mark is past change " +
                    std::to_string(kLastChange) +
                    ", which no count can go on from; its values are kept, its journals are not");
        }
    }
}

void FileSettingsStore::ReadJournal(int which, DiskState& disk, bool loading) {
    const std::string file = JournalPath(which);
    if (fs_->IsLink(file)) {
        // A link planted in a journal's place could point at any file of the player's.
        trusted_ = false;
        if (loading) {
            report_("settings: " + file +
                    " is a symbolic link; it is never read or written through, saves reach " +
                    path_ + " a moment later instead");
        }
        return;
    }
    if (!fs_->Exists(file)) {
        return;
    }
    if (const std::string odd = fs_->Oddity(file); !odd.empty()) {
        trusted_ = false;
        if (loading) {
            report_("settings: " + file + " is " + odd +
                    ", not a journal; it is never read or written, saves reach " + path_ +
                    " a moment later instead");
        }
        return;
    }
    std::string text;
    std::string error;
    if (!fs_->Read(file, kMostJournalBytes, text, error)) {
        if (loading && !KeepAside(file, file + ": cannot be read (" + error + ")",
                                  "started without its changes")) {
            trusted_ = false;
        }
        return;
    }
    const auto refuse = [&](const std::string& reason) {
        if (!loading || !KeepAside(file, reason, "started without its changes")) {
            trusted_ = false;
        }
    };
    if (disk.refuseJournals) {
        refuse(file + ": its changes cannot be put in order with " + path_ + "'s");
        return;
    }
    JournalScan scan = ScanJournal(text, file, disk.mainChange);
    if (!scan.refusal.empty()) {
        refuse(scan.refusal);
        return;
    }
    if (loading && scan.damaged > 0) {
        report_("settings: " + file + ":" + std::to_string(scan.firstDamaged) + ": dropped " +
                std::to_string(scan.damaged) + " damaged journal line" +
                (scan.damaged > 1 ? "s" : "") + " (a save cut short); the rest is kept");
    }
    disk.bytes[static_cast<std::size_t>(which)] = text.size();
    disk.last[static_cast<std::size_t>(which)] = scan.last;
    std::move(scan.records.begin(), scan.records.end(), std::back_inserter(disk.records));
}

// A name for a kept copy of `file` that no file has; empty when every one is taken. An earlier
// copy is never overwritten: it may be the only trace of someone's progress.
std::string FileSettingsStore::AsideName(const std::string& file) {
    constexpr int kMostKept = 1000;
    std::string aside = file + ".corrupt";
    for (int n = 2; fs_->Exists(aside); ++n) {
        if (n > kMostKept) {
            return {};
        }
        aside = file + ".corrupt-" + std::to_string(n);
    }
    return aside;
}

bool FileSettingsStore::KeepAside(const std::string& file, const std::string& reason,
                                  const std::string& outcome, const std::string* copyOf) {
    if (refused_) {
        report_("settings: " + reason + "; left as it is for the copy that holds it, " + outcome);
        return false;
    }
    const std::string aside = AsideName(file);
    if (aside.empty()) {
        report_("settings: " + reason + "; could not keep it aside (" + file +
                ".corrupt and every name after it are taken), " + outcome);
        return false;
    }
    std::string error;
    // A copy leaves the file in place until the store has written the values it kept.
    if (copyOf != nullptr ? fs_->Write(aside, *copyOf, error) && fs_->SyncFile(aside, error)
                          : fs_->Rename(file, aside, error)) {
        report_("settings: " + reason + "; kept it as " + aside + ", " + outcome);
        return true;
    }
    if (copyOf != nullptr) {
        fs_->Remove(aside);
    }
    report_("settings: " + reason + "; could not keep it aside (" + error + "), " + outcome);
    return false;
}

// Picks up where the files on the disk left off: change numbers, the journal in use, its size.
void FileSettingsStore::TakePlace(const DiskState& disk) {
    change_ = sharedChange_ = disk.lastChange;
    mainChange_ = disk.mainChange;
    current_ = disk.current;
    currentBytes_ = disk.bytes[static_cast<std::size_t>(current_)];
    compactAt_ = currentBytes_ + kCompactBytes;
    otherRedundant_ = disk.otherRedundant;
}

// A count run this far is started again from 0: the main file first takes every change, so
// the journals hold nothing it lacks; only once they are gone does its mark go back to 0.
void FileSettingsStore::StartFreshCount(DiskState& disk) {
    if (disk.lastChange < kFreshCountAt || !trusted_ || !aside_.empty() || !disk.aside.empty()) {
        return;
    }
    if (!WriteMain(disk.values, disk.lastChange)) {
        return;  // said; the count goes on from where it is, far from its end
    }
    disk.mainChange = disk.lastChange;
    disk.rewriteMain = false;
    disk.otherRedundant = true;
    for (int which = 0; which < 2; ++which) {
        fs_->Remove(JournalPath(which));
        if (fs_->Exists(JournalPath(which))) {
            return;  // a line of it could undo a newer value once the count started again
        }
    }
    disk.bytes = {0, 0};
    disk.last = {0, 0};
    std::string error;
    if (!fs_->SyncDirectory(FolderOf(path_), error) || !WriteMain(disk.values, 0)) {
        return;
    }
    disk.mainChange = disk.lastChange = 0;
    const std::lock_guard lock(reportMutex_);
    pending_.push_back("settings: " + path_ +
                       "'s change count was far along; it starts again from 0");
    hasPending_.store(true, std::memory_order_release);
}

void FileSettingsStore::Prepare() {
    // Saving without loading replaces what is there, but the change numbers must still run on
    // past the ones on the disk, or replay would take the new lines for stale ones.
    prepared_ = true;
    if (!Claim()) {
        return;
    }
    DiskState disk = ReadDisk(false);
    StartFreshCount(disk);
    TakePlace(disk);
    StartWorker();
}

void FileSettingsStore::StartWorker() {
    stop_ = false;
    quiet_ = false;
    relock_ = false;  // the lock was taken just now
    worker_ = std::thread([this] { Work(); });
}

void FileSettingsStore::StopWorker() {
    if (!worker_.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

}  // namespace engine
