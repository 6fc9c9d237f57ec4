#pragma once

// Why the store is built this way:
//
// The game saves after every change, and a new high score is saved on many frames in a row, so a
// save must never wait for the device on the frame thread. Yet a value whose Save() returned must
// survive the process being killed at that very instant. Both hold because of one fact: bytes
// handed to the kernel with write() outlive a killed process (they sit in the page cache), and a
// write() of one short line to an open file takes microseconds and never waits for the device.
//
// So Save() appends one line, "<change> {"key" = value, ...} <checksum>", holding every value
// that changed since the last save, to an append-only journal beside the file (FILE.journal, and
// its twin FILE.journal-b, see below). That single write() is the only file operation on the
// caller's thread. A writer thread does the rest: it syncs the journal to the device at most once
// a second (so a power loss costs at most the last second), and now and then compacts: it rewrites
// the main file in one step (temporary file, synced, renamed over it, folder synced) and drops the
// journal lines the main file now holds.
//
// Dropping lines from the front of a file that the caller keeps appending to would need the two
// threads to wait on each other, so there are two journals that take turns: the writer opens the
// idle one empty, points the caller at it, writes the main file from the values as of that
// instant, and only once that is durable deletes the journal it left. Every line carries a change
// number, and the main file says up to which change it holds, so a stale line that outlives a
// power loss is recognised and never undoes a newer value.
//
// Opening reads the main file, then replays the journal lines past it, in change order. A line
// cut short by a kill (or damaged any other way) fails its checksum and is dropped with one
// report line; every save writes a line break first when the journal's last line may be torn, so
// a torn line never swallows a good one.
//
// Failures found by the writer thread are reported through the caller's `report` callback, but
// only on the caller's thread (at the next Save, Flush, Load or destruction), so the callback
// never needs a lock. Each kind of failure is reported once until that operation works again.
// A save that reached neither the journal nor the main file is never counted as saved: the next
// Save writes its values again, and the writer thread rewrites the main file every second until
// it can; savesFailing() says so meanwhile, for the player to show.
//
// One copy of the game holds the store at a time, through an advisory lock on FILE.lock. A
// second copy opened on the same file reads the values but writes nothing, says so once, and
// reports savesFailing() for as long as it runs: without the lock its compaction would replace
// the main file with its own view and empty the journal the first copy appends to.
//
// A settings file that is a symbolic link is written through to its target (the journals and
// the temporary file lie beside the target); a journal, temporary or lock file is never opened
// through a link.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/FileSystem.hpp"
#include "engine/store/SettingsStore.hpp"

namespace engine {

// Settings kept in a small, human-readable text file: one `"key" = value` line per key.
class FileSettingsStore final : public SettingsStore {
  public:
    using Report = std::function<void(std::string_view)>;

    FileSettingsStore(std::string path, Report report, FileSystem& fs = FileSystem::Real());
    // Makes every saved value durable, then stops the writer thread.
    ~FileSettingsStore() override;

    // Reads the file and replays its journal. A missing file is a fresh install. A file that
    // cannot be used is reported in one line, kept aside under a name that nothing overwrites,
    // and play starts from defaults (plus whatever the journal still holds).
    void Load();
    // Records every value changed since the last save in the journal; see the top of this file.
    void Save() override;
    // Blocks until every saved value is on the device and in the main file (or until that has
    // failed and been reported). For the end of a run, and for tests.
    void Flush();

    // True while saves are not reaching the device: a save failed and has not landed since, or
    // another copy of the game holds the file, or the path cannot hold a settings file.
    [[nodiscard]] bool savesFailing() const override;

    // The file the values are kept in: the given path with its links followed.
    [[nodiscard]] const std::string& path() const noexcept { return path_; }
    [[nodiscard]] static std::string Serialise(const SettingsStore& store);
    // Parses `text`; on failure returns false with "FILE:LINE: what is wrong" in `error`. A file
    // that is TOML but holds a value that is no 32-bit whole number still yields every good
    // value into `into`; one that is not TOML yields none.
    // `into` learns the file and the line of each key (SettingsStore::Where).
    static bool Parse(std::string_view text, const std::string& file, SettingsStore& into,
                      std::string& error);

    // No change number past this is ever read or written: from here the counter could run for
    // more saves than any machine makes in its life before it wrapped.
    static constexpr std::uint64_t kLastChange = std::uint64_t{1} << 62;
    // A store that opens on a count this far along starts it again from 0, so it never reaches
    // kLastChange.
    static constexpr std::uint64_t kFreshCountAt = kLastChange / 2;
    // The most a settings file may hold: far past what any run saves, and read in well under a
    // second, so a huge file is refused rather than taking the memory of the machine.
    static constexpr std::size_t kMostFileBytes = std::size_t{1} << 20;
    // The most a journal may hold; no line is written past it. A journal only grows this long
    // when its writer falls far behind a flood of saves.
    static constexpr std::size_t kMostJournalBytes = std::size_t{16} << 20;
    // While the main file cannot be replaced, the journal takes no line past this size: saves
    // then wait in memory and say so, rather than fill the disk.
    static constexpr std::size_t kStuckJournalBytes = std::size_t{1} << 20;

  private:
    using Values = std::map<std::string, std::int32_t, std::less<>>;
    enum class Op {
        Open,
        Append,
        JournalFull,
        SyncJournal,
        Write,
        KeepAside,
        SyncFile,
        Rename,
        SyncFolder,
        Count
    };
    struct DiskState;
    // The journal that holds more than this is compacted without waiting for the next second.
    static constexpr std::size_t kCompactBytes = std::size_t{16} * 1024;
    using Changes = std::vector<std::pair<const std::string*, std::int32_t>>;
    struct Appended {
        bool appended{false};  // the line is in the journal
        bool tried{false};     // a journal was open to take it
        bool full{false};      // the journal is at its bound
        bool wake{false};      // the writer has work
    };

    // The main file as it was read, to be kept under a new name before anything replaces it.
    struct Aside {
        std::string text;
        std::string reason;
        [[nodiscard]] bool empty() const { return reason.empty(); }
    };

    [[nodiscard]] std::string JournalPath(int which) const;
    DiskState ReadDisk(bool loading);
    void ReadMain(DiskState& disk, bool loading);
    void ReadJournal(int which, DiskState& disk, bool loading);
    void TakePlace(const DiskState& disk);
    void Adopt(DiskState& disk);
    void TakeOver();
    void StartFreshCount(DiskState& disk);
    bool NoteLostJournal(int which);
    bool CurrentJournal(int& which);
    bool Relock();
    bool WriteAside();
    [[nodiscard]] std::string AsideName(const std::string& file);
    bool KeepAside(const std::string& file, const std::string& reason, const std::string& outcome,
                   const std::string* copyOf = nullptr);
    bool Claim();
    void Prepare();
    void StartWorker();
    void StopWorker();
    Changes PendingChanges(std::string& body) const;
    int OpenJournal(int which, std::string& error);
    Appended AppendRecord(const std::string& record, int fresh, const Changes& changes,
                          std::uint64_t change, std::string& error);
    bool NoteAppended();
    bool NoteUnsaved(std::uint64_t change);
    void Work();
    void SyncJournal();
    void Compact();
    int OpenOther(int from);
    int SwapJournals(int from, int fresh);
    void CloseLeftBehind(int left, int from);
    int NoteMainWritten(std::uint64_t change, bool waitedForOther);
    bool WriteMain(const Values& snapshot, std::uint64_t change);
    void Fail(Op op, std::string message);
    void Succeeded(Op op);
    void DeliverReports();

    std::string path_;
    Report report_;
    FileSystem* fs_;

    // The caller's thread only.
    Values saved_;                                  // the values as of the last Save
    std::set<std::string, std::less<>> retryKeys_;  // saved, but their line never landed
    std::uint64_t change_{0};                       // the number of the last change written
    bool prepared_{false};  // the journals' state and the change numbers are known
    bool trusted_{true};    // every journal could be read, so a stale one may be deleted
    bool refused_{false};   // the store may not write: another copy holds it, or no file fits
    bool waiting_{false};   // refused while another copy holds the lock, which may end
    std::string odd_;       // what stands at the path when it is no file ("a folder", ...)
    int lockFd_{-1};
    std::chrono::steady_clock::time_point nextClaim_{};  // when a waiting copy tries the lock again

    // Shared with the writer thread, under `mutex_`.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    Values shared_;  // the values as of the last Save, for the main file
    std::uint64_t sharedChange_{0};
    std::array<int, 2> fd_{-1, -1};
    std::array<bool, 2> needsBreak_{false, false};
    std::array<bool, 2> entrySynced_{true, true};  // a new journal's name is durable too
    int current_{0};                               // the journal saves append to
    bool otherRedundant_{true};  // the other journal only holds lines the main file has
    std::vector<int> lost_;      // journals that lost their name, for the writer to close
    bool relock_{false};         // a journal lost its name: the lock must be taken again
    bool quiet_{false};          // another copy took the file: the writer stops without a word
    Aside aside_;                // kept aside before the main file is next replaced
    std::size_t currentBytes_{0};
    std::size_t compactAt_{0};
    bool dirty_{false};  // appended since the last sync
    bool compactWanted_{false};
    bool rewriteMain_{false};       // the main file must be written even with no change to add
    bool retry_{false};             // the last main file write failed; tried again a second later
    bool mainStuck_{false};         // the main file could not be written since the last success
    std::uint64_t unsavedFrom_{0};  // the first change that reached neither file; 0: none
    bool stop_{false};
    std::uint64_t flushAsked_{0};
    std::uint64_t flushDone_{0};

    // The writer thread only (and Load, while it is stopped).
    std::uint64_t mainChange_{0};  // the main file on the device holds every change up to this

    std::mutex reportMutex_;
    std::vector<std::string> pending_;
    std::atomic<bool> hasPending_{false};
    std::atomic<bool> unsaved_{false};  // unsavedFrom_ != 0, for savesFailing() without a lock
    std::array<std::atomic<bool>, static_cast<std::size_t>(Op::Count)> failing_{};

    std::thread worker_;
};

}  // namespace engine
