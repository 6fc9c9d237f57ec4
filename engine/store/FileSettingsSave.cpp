// The writing side of the settings store: a save's journal line, and the writer thread that
// syncs the journal and rewrites the main file.
#include <chrono>
#include <limits>
#include <utility>

#include "engine/store/FileSettingsStore.hpp"
#include "engine/store/SettingsText.hpp"

namespace engine {

using settings_text::Quote;

namespace {

// How long saves are gathered before the journal is synced: the most a power loss can cost.
constexpr auto kSyncEvery = std::chrono::seconds(1);

}  // namespace

// The values changed since the last save, and their journal line's body.
FileSettingsStore::Changes FileSettingsStore::PendingChanges(std::string& body) const {
    Changes changes;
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
    return changes;
}

// Once a run, or again after a failure: the journal is opened on the first save.
int FileSettingsStore::OpenJournal(int which, std::string& error) {
    const int fresh = fs_->OpenAppend(JournalPath(which), false, error);
    if (fresh < 0) {
        Fail(Op::Open, "settings: could not open " + JournalPath(which) + " (" + error +
                           "); saves reach " + path_ + " a moment later instead");
    } else {
        Succeeded(Op::Open);
    }
    return fresh;
}

FileSettingsStore::Appended FileSettingsStore::AppendRecord(const std::string& record, int fresh,
                                                            const Changes& changes,
                                                            std::uint64_t change,
                                                            std::string& error) {
    Appended out;
    const std::lock_guard lock(mutex_);
    auto& fd = fd_[static_cast<std::size_t>(current_)];
    auto& needsBreak = needsBreak_[static_cast<std::size_t>(current_)];
    if (fresh >= 0) {
        // The writer never swaps journals while the current one is closed, so this is it.
        fd = fresh;
        needsBreak = currentBytes_ > 0;  // its last line may have been torn by a kill
        entrySynced_[static_cast<std::size_t>(current_)] = false;
    }
    const std::size_t size = record.size() + (needsBreak ? 1 : 0);
    // A line numbered past the last change would make every later start refuse the journal.
    const std::size_t most = mainStuck_ ? kStuckJournalBytes : kMostJournalBytes;
    out.full = fd >= 0 && (currentBytes_ + size > most || change > kLastChange);
    if (fd >= 0 && !out.full) {
        out.tried = true;
        const std::string line = needsBreak ? "\n" + record : record;
        out.appended = fs_->Append(fd, line, error);
        // A failed write may have left part of the line; the next one starts afresh.
        needsBreak = !out.appended;
        currentBytes_ += line.size();
    }
    for (const auto& [key, value] : changes) {
        shared_[*key] = value;
    }
    sharedChange_ = change;
    out.wake = out.appended ? NoteAppended() : NoteUnsaved(change);
    return out;
}

// Only memory holds this save, so the main file is rewritten without delay. Under `mutex_`.
bool FileSettingsStore::NoteUnsaved(std::uint64_t change) {
    // A main file that cannot be written is tried again each second, not at every save.
    compactWanted_ = compactWanted_ || !mainStuck_;
    if (unsavedFrom_ == 0) {
        unsavedFrom_ = change;
        unsaved_.store(true, std::memory_order_release);
    }
    return true;
}

// This line holds every value an earlier failed line held. Under `mutex_`.
bool FileSettingsStore::NoteAppended() {
    bool wake = false;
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
    return wake;
}

// The journal saves go to has lost its name (removed, or its whole folder): what it held is
// gone, so every value is written again, to a journal made anew and to the main file, as soon as
// each can be. Under `mutex_`; true when it had.
bool FileSettingsStore::NoteLostJournal(int which) {
    int& fd = fd_[static_cast<std::size_t>(which)];
    if (fd < 0 || !fs_->Unlinked(fd)) {
        return false;
    }
    lost_.push_back(fd);  // the writer may be syncing it this instant; it closes it
    fd = -1;
    relock_ = true;
    currentBytes_ = 0;
    otherRedundant_ = true;  // a journal that outlived its folder holds nothing to keep
    rewriteMain_ = true;
    compactWanted_ = true;
    return true;
}

// The journal saves go to, and whether it is open; one that has lost its name is let go first.
bool FileSettingsStore::CurrentJournal(int& which) {
    bool lost = false;
    bool open = false;
    {
        const std::lock_guard lock(mutex_);
        which = current_;
        lost = NoteLostJournal(which);
        open = fd_[static_cast<std::size_t>(which)] >= 0;
    }
    if (lost) {
        for (const auto& [key, value] : values_) {
            retryKeys_.insert(key);
        }
        report_("settings: " + JournalPath(which) +
                " was removed while the game ran (its folder too?); every value is written "
                "again as soon as it can be");
    }
    return open;
}

// A journal that lost its name may have lost its folder, and the lock file with it: a copy
// started since could hold a lock of its own. So the lock is taken again before anything more
// is written there; false when another copy has it, and this one then writes nothing more.
bool FileSettingsStore::Relock() {
    {
        const std::lock_guard lock(mutex_);
        if (!relock_) {
            return true;
        }
    }
    bool busy = false;
    std::string error;
    // Only the journal went (a hand or a cleaner removed it): the lock still holds.
    const int fd =
        lockFd_ >= 0 && !fs_->Unlinked(lockFd_) ? lockFd_ : fs_->Lock(path_ + ".lock", busy, error);
    if (fd < 0 && !busy && error.empty()) {
        return true;  // the folder is not back: the journal cannot be opened either, and says so
    }
    if (fd >= 0) {
        if (lockFd_ >= 0 && lockFd_ != fd) {
            fs_->Close(lockFd_);  // its file went with the folder
        }
        lockFd_ = fd;
        const std::lock_guard lock(mutex_);
        relock_ = false;
        compactWanted_ = true;
        return true;
    }
    {
        const std::lock_guard lock(mutex_);
        quiet_ = true;
        stop_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) {
        worker_.join();
    }
    for (int& open : fd_) {
        if (open >= 0) {
            fs_->Close(open);
            open = -1;
        }
    }
    if (lockFd_ >= 0) {
        fs_->Close(lockFd_);  // let go without removing the file, which is the other copy's
        lockFd_ = -1;
    }
    refused_ = true;
    waiting_ = busy;
    report_("settings: " + path_ +
            " was taken by another copy of the game while its folder was gone (" + error +
            "); this copy's progress is not saved" + (busy ? " until that copy closes" : ""));
    return false;
}

void FileSettingsStore::Save() {
    DeliverReports();
    if (!prepared_) {
        Prepare();
    }
    if (waiting_) {
        TakeOver();
    }
    if (refused_) {
        return;  // said once, when the store was opened; savesFailing() tells the player
    }
    int which = 0;
    const bool open = CurrentJournal(which);
    if (!open && !Relock()) {
        return;
    }
    std::string body;
    const Changes changes = PendingChanges(body);
    if (changes.empty()) {
        return;
    }
    const std::uint64_t change = ++change_;
    const std::string record = settings_text::RecordLine(change, body);

    std::string error;
    const int fresh = open ? -1 : OpenJournal(which, error);
    const Appended result = AppendRecord(record, fresh, changes, change, error);
    if (result.wake) {
        wake_.notify_one();
    }
    if (result.appended) {
        Succeeded(Op::Append);
        Succeeded(Op::JournalFull);
        retryKeys_.clear();
    } else if (result.full) {
        Fail(Op::JournalFull, "settings: " + JournalPath(which) +
                                  " has grown as long as it may while " + path_ +
                                  " is not replaced; the new values wait in memory and are "
                                  "written again each second");
    } else if (result.tried) {
        Fail(Op::Append, "settings: could not write to " + JournalPath(which) + " (" + error +
                             "); the values are written again at the next save, and reach " +
                             path_ + " a moment later instead");
    }
    for (const auto& [key, value] : changes) {
        saved_[*key] = value;
        if (!result.appended) {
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
        if (quiet_) {
            return;  // another copy holds the file now: not one more write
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
        for (const int fd : lost_) {
            fs_->Close(fd);
        }
        lost_.clear();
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
        if (fs_->SyncDirectory(FolderOf(path_), error)) {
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

// Opens the other journal to take turns with; -1 when it cannot be opened.
int FileSettingsStore::OpenOther(int from) {
    std::string error;
    const int fresh = fs_->OpenAppend(JournalPath(1 - from), true, error);
    if (fresh < 0) {
        Fail(Op::Open, "settings: could not open " + JournalPath(1 - from) + " (" + error + "); " +
                           JournalPath(from) + " keeps growing meanwhile");
    } else {
        Succeeded(Op::Open);
    }
    return fresh;
}

// Saves go to the fresh journal from now on; returns the one left behind. Under `mutex_`.
int FileSettingsStore::SwapJournals(int from, int fresh) {
    const int left = fd_[static_cast<std::size_t>(from)];
    fd_[static_cast<std::size_t>(from)] = -1;
    current_ = 1 - from;
    fd_[static_cast<std::size_t>(current_)] = fresh;
    needsBreak_[static_cast<std::size_t>(current_)] = false;
    entrySynced_[static_cast<std::size_t>(current_)] = false;
    currentBytes_ = 0;
    otherRedundant_ = false;
    dirty_ = false;
    return left;
}

// The journal left behind holds the lines until the main file is durable.
void FileSettingsStore::CloseLeftBehind(int left, int from) {
    std::string error;
    if (fs_->SyncOpen(left, error)) {
        Succeeded(Op::SyncJournal);
    } else {
        Fail(Op::SyncJournal, "settings: could not sync " + JournalPath(from) + " (" + error +
                                  "); saves survive a crash of the game but not "
                                  "yet a power loss");
    }
    fs_->Close(left);
}

// The main file holds every change up to `change`; returns the journal it made redundant.
int FileSettingsStore::NoteMainWritten(std::uint64_t change, bool waitedForOther) {
    mainChange_ = change;
    const std::lock_guard lock(mutex_);
    mainStuck_ = false;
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
    return 1 - current_;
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
        // A journal gone from under the writer may mean a folder made again, with no lock in it.
        const int fd = fd_[static_cast<std::size_t>(current_)];
        relock_ = relock_ || (fd >= 0 && fs_->Unlinked(fd));
        if (relock_) {
            retry_ = true;  // nothing goes into the folder before the lock is held again
            return;
        }
        from = current_;
        // A journal that could not be read is never emptied to take turns with.
        rotate = fd_[static_cast<std::size_t>(from)] >= 0 && currentBytes_ > 0 && otherRedundant_ &&
                 trusted_;
        waitedForOther = !otherRedundant_;
    }
    if (!WriteAside()) {
        const std::lock_guard lock(mutex_);
        retry_ = true;
        mainStuck_ = true;
        return;
    }
    const int fresh = rotate ? OpenOther(from) : -1;
    rotate = rotate && fresh >= 0;
    Values snapshot;
    std::uint64_t change = 0;
    int left = -1;
    {
        const std::lock_guard lock(mutex_);
        snapshot = shared_;
        change = sharedChange_;
        if (rotate) {
            left = SwapJournals(from, fresh);
        }
        compactAt_ = currentBytes_ + kCompactBytes;
    }
    if (left >= 0) {
        CloseLeftBehind(left, from);
    }
    if (!WriteMain(snapshot, change)) {
        const std::lock_guard lock(mutex_);
        retry_ = true;
        mainStuck_ = true;
        return;
    }
    const int other = NoteMainWritten(change, waitedForOther);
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
    data.insert(data.find('\n') + 1, std::string(settings_text::kThroughMark) +
                                         std::to_string(std::min(change, kLastChange)) + "\n");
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
    if (!fs_->SyncDirectory(FolderOf(path_), error)) {
        Fail(Op::SyncFolder, "settings: saved " + path_ + " but could not sync its folder (" +
                                 error + "); the journal is kept until it can");
        return false;
    }
    Succeeded(Op::SyncFolder);
    return true;
}

// Before the main file is first replaced, the copy of it that could not be made at the start;
// false while it cannot be made, and the main file then stays as it is.
bool FileSettingsStore::WriteAside() {
    if (aside_.empty()) {
        return true;
    }
    const std::string name = AsideName(path_);
    std::string error = "every name for it is taken";
    if (!name.empty() && fs_->Write(name, aside_.text, error) && fs_->SyncFile(name, error)) {
        Succeeded(Op::KeepAside);
        const std::lock_guard lock(reportMutex_);
        pending_.push_back("settings: " + aside_.reason + "; kept it as " + name +
                           ", every other value kept");
        hasPending_.store(true, std::memory_order_release);
        aside_ = {};
        return true;
    }
    if (!name.empty()) {
        fs_->Remove(name);
    }
    Fail(Op::KeepAside, "settings: could not keep " + path_ + " aside (" + error +
                            "); it is not replaced until it can be, and tried again each second");
    return false;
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
