#include "engine/FileSettingsStore.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <iterator>
#include <limits>
#include <utility>

#include "engine/SettingsText.hpp"

namespace engine {

using settings_text::Parsed;
using settings_text::Quote;
using settings_text::Record;

namespace {

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

constexpr const char* kFromDefaults = "started from defaults";

// The journal that holds more than this is compacted without waiting for the next second.
constexpr std::size_t kCompactBytes = 16 * 1024;
// How long saves are gathered before the journal is synced: the most a power loss can cost.
constexpr auto kSyncEvery = std::chrono::seconds(1);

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
};

FileSettingsStore::FileSettingsStore(std::string path, Report report, FileSystem& fs)
    : path_(fs.Resolve(path)), report_(std::move(report)), fs_(&fs) {}

FileSettingsStore::~FileSettingsStore() {
    StopWorker();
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
    const Parsed result = settings_text::ParseFile(text, file, parsed, error);
    for (const auto& [k, v] : parsed) {
        into.SetInt(k, v);
    }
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
    if (fs_->IsFolder(path_)) {
        refused_ = true;
        report_("settings: " + path_ + " is a folder, not a settings file; progress is not saved");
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
        report_("settings: " + path_ +
                " is in use by another copy of the game; this copy's progress is not saved");
        return false;
    }
    if (!error.empty()) {
        report_("settings: could not lock " + lock + " (" + error +
                "); a second copy of the game could overwrite this one's saves");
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
    if (!claimed && fs_->IsFolder(path_)) {
        return;  // nothing beside it is read or written
    }
    DiskState disk = ReadDisk(true);
    if (disk.mainBroken) {
        values_.clear();
    }
    for (const auto& [k, v] : disk.values) {
        SetInt(k, v);
    }
    if (!claimed) {
        return;  // the copy that holds the file does the writing
    }
    saved_ = disk.values;
    shared_ = std::move(disk.values);
    TakePlace(disk);
    retryKeys_.clear();
    unsavedFrom_ = 0;
    unsaved_ = false;
    retry_ = false;
    // Lines the main file lacks are folded into it at once, so the journal stays short even
    // when runs are cut short again and again.
    rewriteMain_ = disk.rewriteMain;
    compactWanted_ = sharedChange_ != mainChange_ || rewriteMain_;
    dirty_ = false;
    StartWorker();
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
    if (!fs_->Exists(path_)) {
        return;
    }
    std::string text;
    std::string error;
    if (!fs_->Read(path_, text, error)) {
        disk.mainBroken = true;
        if (loading) {
            KeepAside(path_, path_ + ": cannot be read (" + error + ")", kFromDefaults);
        }
        return;
    }
    const Parsed parsed = settings_text::ParseFile(text, path_, disk.values, error);
    if (parsed == Parsed::Broken) {
        disk.mainBroken = true;
        disk.values.clear();
        if (loading) {
            KeepAside(path_, error, kFromDefaults);
        }
        return;
    }
    disk.mainChange = settings_text::ThroughChange(text);
    if (parsed == Parsed::SomeBad) {
        // One odd value (a hand edit, or one from a later version) costs no other: the file is
        // copied aside as it is and rewritten with the good values in its place.
        disk.rewriteMain = true;
        if (loading) {
            KeepAside(path_, error, "every other value kept", &text);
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
    std::string text;
    std::string error;
    if (!fs_->Read(file, text, error)) {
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
    std::uint64_t last = 0;
    std::vector<Record> found;
    int damaged = 0;
    int firstDamaged = 0;
    int lineNo = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        ++lineNo;
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = std::string_view(text).substr(at, end - at);
        at = end + 1;
        if (line.empty()) {
            continue;
        }
        // A line the main file already holds changes nothing, so it is not even checked.
        std::uint64_t change = 0;
        const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), change);
        if (ec == std::errc() && change <= disk.mainChange) {
            last = std::max(last, change);
            continue;
        }
        Record record;
        if (!ParseRecord(line, record)) {
            if (damaged++ == 0) {
                firstDamaged = lineNo;
            }
            continue;
        }
        if (record.change > kLastChange) {
            // Counting on from here would wrap, and every later line would look stale.
            refuse(file + ":" + std::to_string(lineNo) + ": change " +
                   std::to_string(record.change) + " is past " + std::to_string(kLastChange) +
                   ", which no count can go on from");
            return;
        }
        last = std::max(last, record.change);
        found.push_back(std::move(record));
    }
    if (loading && damaged > 0) {
        report_("settings: " + file + ":" + std::to_string(firstDamaged) + ": dropped " +
                std::to_string(damaged) + " damaged journal line" + (damaged > 1 ? "s" : "") +
                " (a save cut short); the rest is kept");
    }
    disk.bytes[static_cast<std::size_t>(which)] = text.size();
    disk.last[static_cast<std::size_t>(which)] = last;
    std::move(found.begin(), found.end(), std::back_inserter(disk.records));
}

bool FileSettingsStore::KeepAside(const std::string& file, const std::string& reason,
                                  const std::string& outcome, const std::string* copyOf) {
    if (refused_) {
        report_("settings: " + reason + "; left as it is for the copy that holds it, " + outcome);
        return false;
    }
    // Never overwrite an earlier copy: it may be the only trace of someone's progress.
    constexpr int kMostKept = 1000;
    std::string aside = file + ".corrupt";
    for (int n = 2; fs_->Exists(aside); ++n) {
        if (n > kMostKept) {
            report_("settings: " + reason + "; could not keep it aside (" + aside +
                    " and every name before it are taken), " + outcome);
            return false;
        }
        aside = file + ".corrupt-" + std::to_string(n);
    }
    std::string error;
    // A copy leaves the file in place until the store has written the values it kept.
    if (copyOf != nullptr ? fs_->Write(aside, *copyOf, error) : fs_->Rename(file, aside, error)) {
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

void FileSettingsStore::Prepare() {
    // Saving without loading replaces what is there, but the change numbers must still run on
    // past the ones on the disk, or replay would take the new lines for stale ones.
    prepared_ = true;
    if (!Claim()) {
        return;
    }
    const DiskState disk = ReadDisk(false);
    TakePlace(disk);
    StartWorker();
}

void FileSettingsStore::StartWorker() {
    stop_ = false;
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

void FileSettingsStore::Save() {
    DeliverReports();
    if (!prepared_) {
        Prepare();
    }
    if (refused_) {
        return;  // said once, when the store was opened; savesFailing() tells the player
    }
    std::string body;
    std::vector<std::pair<const std::string*, std::int32_t>> changes;
    for (const auto& [key, value] : values_) {
        const auto it = saved_.find(key);
        // A value whose last line never reached the journal goes in this one again.
        if (it != saved_.end() && it->second == value && !retryKeys_.contains(key)) {
            continue;
        }
        if (!body.empty()) {
            body += ", ";
        }
        body += Quote(key);
        body += " = ";
        body += std::to_string(value);
        changes.emplace_back(&key, value);
    }
    if (changes.empty()) {
        return;
    }
    const std::uint64_t change = ++change_;
    const std::string record = settings_text::RecordLine(change, body);

    int which = 0;
    bool open = false;
    {
        const std::lock_guard lock(mutex_);
        which = current_;
        open = fd_[static_cast<std::size_t>(which)] >= 0;
    }
    std::string error;
    int fresh = -1;
    if (!open) {
        // Once a run, or again after a failure: the journal is opened on the first save.
        fresh = fs_->OpenAppend(JournalPath(which), false, error);
        if (fresh < 0) {
            Fail(Op::Open, "settings: could not open " + JournalPath(which) + " (" + error +
                               "); saves reach " + path_ + " a moment later instead");
        } else {
            Succeeded(Op::Open);
        }
    }
    bool appended = false;
    bool tried = false;
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        auto& fd = fd_[static_cast<std::size_t>(current_)];
        auto& needsBreak = needsBreak_[static_cast<std::size_t>(current_)];
        if (fresh >= 0) {
            // The writer never swaps journals while the current one is closed, so this is it.
            fd = fresh;
            needsBreak = currentBytes_ > 0;  // its last line may have been torn by a kill
            entrySynced_[static_cast<std::size_t>(current_)] = false;
        }
        if (fd >= 0) {
            tried = true;
            const std::string line = needsBreak ? "\n" + record : record;
            appended = fs_->Append(fd, line, error);
            // A failed write may have left part of the line; the next one starts afresh.
            needsBreak = !appended;
            currentBytes_ += line.size();
        }
        for (const auto& [key, value] : changes) {
            shared_[*key] = value;
        }
        sharedChange_ = change;
        if (!appended) {
            // Only memory holds this save, so the main file is rewritten without delay.
            compactWanted_ = true;
            wake = true;
            if (unsavedFrom_ == 0) {
                unsavedFrom_ = change;
                unsaved_.store(true, std::memory_order_release);
            }
        } else {
            // This line holds every value an earlier failed line held.
            unsavedFrom_ = 0;
            unsaved_.store(false, std::memory_order_release);
            if (!dirty_) {
                dirty_ = true;
                wake = true;
            }
            if (currentBytes_ >= compactAt_) {
                compactAt_ = std::numeric_limits<std::size_t>::max();
                compactWanted_ = true;
                wake = true;
            }
        }
    }
    if (wake) {
        wake_.notify_one();
    }
    if (appended) {
        Succeeded(Op::Append);
        retryKeys_.clear();
    } else if (tried) {
        Fail(Op::Append, "settings: could not write to " + JournalPath(which) + " (" + error +
                             "); the values are written again at the next save, and reach " +
                             path_ + " a moment later instead");
    }
    for (const auto& [key, value] : changes) {
        saved_[*key] = value;
        if (!appended) {
            retryKeys_.insert(*key);
        }
    }
    DeliverReports();
}

void FileSettingsStore::Flush() {
    if (worker_.joinable()) {
        std::unique_lock lock(mutex_);
        const std::uint64_t ticket = ++flushAsked_;
        wake_.notify_one();
        done_.wait(lock, [&] { return flushDone_ >= ticket; });
    }
    DeliverReports();
}

void FileSettingsStore::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto urgent = [this] { return stop_ || compactWanted_ || flushAsked_ != flushDone_; };
        if (retry_) {
            // The main file could not be written: tried again each second, saves or none.
            wake_.wait_for(lock, kSyncEvery, urgent);
        } else {
            wake_.wait(lock, [&] { return urgent() || dirty_; });
            if (!urgent()) {
                // Gathers a run of saves into one sync of the device.
                wake_.wait_for(lock, kSyncEvery, urgent);
            }
        }
        const std::uint64_t ticket = flushAsked_;
        const bool last = stop_;
        const bool compact = compactWanted_ || retry_ || ticket != flushDone_ || last;
        compactWanted_ = false;
        retry_ = false;
        lock.unlock();
        SyncJournal();
        if (compact) {
            Compact();
        }
        lock.lock();
        flushDone_ = ticket;
        done_.notify_all();
        if (last) {
            return;
        }
    }
}

void FileSettingsStore::SyncJournal() {
    int fd = -1;
    int which = 0;
    bool entrySynced = true;
    {
        const std::lock_guard lock(mutex_);
        if (!dirty_) {
            return;
        }
        dirty_ = false;
        which = current_;
        fd = fd_[static_cast<std::size_t>(current_)];
        entrySynced = entrySynced_[static_cast<std::size_t>(current_)];
    }
    if (fd < 0) {
        return;
    }
    // Only this thread closes or swaps journals, so `fd` stays open while it is synced.
    std::string error;
    if (fs_->SyncOpen(fd, error)) {
        Succeeded(Op::SyncJournal);
        if (entrySynced) {
            return;
        }
        // A journal made since the folder was last synced could vanish whole in a power loss.
        if (fs_->SyncDirectory(DirectoryOf(path_), error)) {
            Succeeded(Op::SyncFolder);
            const std::lock_guard lock(mutex_);
            if (current_ == which) {
                entrySynced_[static_cast<std::size_t>(which)] = true;
            }
            return;
        }
        Fail(Op::SyncFolder, "settings: could not sync the folder of " + JournalPath(which) + " (" +
                                 error +
                                 "); saves survive a crash of the game but not "
                                 "yet a power loss");
        const std::lock_guard lock(mutex_);
        dirty_ = true;  // tried again a second later
        return;
    }
    Fail(Op::SyncJournal, "settings: could not sync " + JournalPath(which) + " (" + error +
                              "); saves survive a crash of the game but not yet a power loss");
    const std::lock_guard lock(mutex_);
    dirty_ = true;  // tried again a second later
}

void FileSettingsStore::Compact() {
    int from = 0;
    bool rotate = false;
    bool waitedForOther = false;
    {
        const std::lock_guard lock(mutex_);
        if (sharedChange_ == mainChange_ && !rewriteMain_) {
            return;
        }
        from = current_;
        // A journal that could not be read is never emptied to take turns with.
        rotate = fd_[static_cast<std::size_t>(from)] >= 0 && currentBytes_ > 0 && otherRedundant_ &&
                 trusted_;
        waitedForOther = !otherRedundant_;
    }
    std::string error;
    int fresh = -1;
    if (rotate) {
        fresh = fs_->OpenAppend(JournalPath(1 - from), true, error);
        if (fresh < 0) {
            Fail(Op::Open, "settings: could not open " + JournalPath(1 - from) + " (" + error +
                               "); " + JournalPath(from) + " keeps growing meanwhile");
            rotate = false;
        } else {
            Succeeded(Op::Open);
        }
    }
    Values snapshot;
    std::uint64_t change = 0;
    int left = -1;
    {
        const std::lock_guard lock(mutex_);
        snapshot = shared_;
        change = sharedChange_;
        if (rotate) {
            left = fd_[static_cast<std::size_t>(from)];
            fd_[static_cast<std::size_t>(from)] = -1;
            current_ = 1 - from;
            fd_[static_cast<std::size_t>(current_)] = fresh;
            needsBreak_[static_cast<std::size_t>(current_)] = false;
            entrySynced_[static_cast<std::size_t>(current_)] = false;
            currentBytes_ = 0;
            otherRedundant_ = false;
            dirty_ = false;
        }
        compactAt_ = currentBytes_ + kCompactBytes;
    }
    if (left >= 0) {
        // The journal left behind holds the lines until the main file is durable.
        if (fs_->SyncOpen(left, error)) {
            Succeeded(Op::SyncJournal);
        } else {
            Fail(Op::SyncJournal, "settings: could not sync " + JournalPath(from) + " (" + error +
                                      "); saves survive a crash of the game but not "
                                      "yet a power loss");
        }
        fs_->Close(left);
    }
    if (!WriteMain(snapshot, change)) {
        const std::lock_guard lock(mutex_);
        retry_ = true;
        return;
    }
    mainChange_ = change;
    int other = 0;
    {
        const std::lock_guard lock(mutex_);
        other = 1 - current_;
        otherRedundant_ = true;
        rewriteMain_ = false;
        if (unsavedFrom_ != 0 && change >= unsavedFrom_) {
            unsavedFrom_ = 0;
            unsaved_.store(false, std::memory_order_release);
        }
        // The journal in use may still be long with lines the main file now has; the next
        // round swaps it out without waiting for more saves.
        if (waitedForOther && currentBytes_ >= kCompactBytes) {
            compactWanted_ = true;
        }
    }
    if (trusted_) {
        fs_->Remove(JournalPath(other));
    }
}

bool FileSettingsStore::WriteMain(const Values& snapshot, std::uint64_t change) {
    SettingsStore copy;
    for (const auto& [k, v] : snapshot) {
        copy.SetInt(k, v);
    }
    std::string data = Serialise(copy);
    data.insert(data.find('\n') + 1,
                std::string(settings_text::kThroughMark) + std::to_string(change) + "\n");
    const std::string temp = path_ + ".tmp";
    // Whether the journal holds what the main file cannot, as of this attempt.
    const std::string held = unsaved_.load(std::memory_order_acquire)
                                 ? "the new values are only in memory, and tried again each second"
                                 : "the journal holds the new values";
    std::string error;
    if (!fs_->Write(temp, data, error)) {
        fs_->Remove(temp);
        Fail(Op::Write,
             "settings: could not write " + temp + " (" + error + "); " + path_ + " kept, " + held);
        return false;
    }
    Succeeded(Op::Write);
    if (!fs_->SyncFile(temp, error)) {
        fs_->Remove(temp);
        Fail(Op::SyncFile,
             "settings: could not sync " + temp + " (" + error + "); " + path_ + " kept, " + held);
        return false;
    }
    Succeeded(Op::SyncFile);
    if (!fs_->Rename(temp, path_, error)) {
        fs_->Remove(temp);
        Fail(Op::Rename,
             "settings: could not replace " + path_ + " (" + error + "); old file kept, " + held);
        return false;
    }
    Succeeded(Op::Rename);
    if (!fs_->SyncDirectory(DirectoryOf(path_), error)) {
        Fail(Op::SyncFolder, "settings: saved " + path_ + " but could not sync its folder (" +
                                 error + "); the journal is kept until it can");
        return false;
    }
    Succeeded(Op::SyncFolder);
    return true;
}

void FileSettingsStore::Fail(Op op, std::string message) {
    if (failing_[static_cast<std::size_t>(op)].exchange(true)) {
        return;
    }
    const std::lock_guard lock(reportMutex_);
    pending_.push_back(std::move(message));
    hasPending_.store(true, std::memory_order_release);
}

void FileSettingsStore::Succeeded(Op op) {
    failing_[static_cast<std::size_t>(op)].store(false, std::memory_order_relaxed);
}

void FileSettingsStore::DeliverReports() {
    if (!hasPending_.load(std::memory_order_acquire)) {
        return;
    }
    std::vector<std::string> lines;
    {
        const std::lock_guard lock(reportMutex_);
        lines.swap(pending_);
        hasPending_.store(false, std::memory_order_relaxed);
    }
    for (const std::string& line : lines) {
        report_(line);
    }
}

}  // namespace engine
