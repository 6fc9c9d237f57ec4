#pragma once

// The body of the journal fuzz target, shared with tests/regressions. Any bytes become a main
// settings file and its two journals on a file system held in memory; the store opens them, takes
// a run of changes, saves and flushes, and is opened again. It aborts when a value it saved does
// not read back.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FileSystem.hpp"
#include "engine/store/FileSettingsStore.hpp"

namespace fuzz {

// Files in a map, each open journal a name; every operation works. The store calls it from two
// threads, so one lock guards it all.
class MemoryFileSystem final : public engine::FileSystem {
  public:
    bool Read(const std::string& path, std::size_t most, std::string& out,
              std::string& error) override {
        const std::lock_guard lock(mutex_);
        const auto it = files_.find(path);
        if (it == files_.end()) {
            error = "No such file or directory";
            return false;
        }
        if (it->second.size() > most) {
            error = "past its bound";
            return false;
        }
        out = it->second;
        return true;
    }
    bool Exists(const std::string& path) override {
        const std::lock_guard lock(mutex_);
        return files_.contains(path);
    }
    bool Write(const std::string& path, const std::string& data, std::string&) override {
        const std::lock_guard lock(mutex_);
        files_[path] = data;
        return true;
    }
    bool SyncFile(const std::string&, std::string&) override { return true; }
    bool Rename(const std::string& from, const std::string& to, std::string& error) override {
        const std::lock_guard lock(mutex_);
        const auto it = files_.find(from);
        if (it == files_.end()) {
            error = "No such file or directory";
            return false;
        }
        std::string data = std::move(it->second);
        files_.erase(it);
        files_[to] = std::move(data);
        return true;
    }
    bool SyncDirectory(const std::string&, std::string&) override { return true; }
    void Remove(const std::string& path) override {
        const std::lock_guard lock(mutex_);
        files_.erase(path);
    }
    bool IsLink(const std::string&) override { return false; }
    bool IsFolder(const std::string&) override { return false; }
    std::string Oddity(const std::string&) override { return {}; }
    std::string Resolve(const std::string& path) override { return path; }
    int Lock(const std::string&, bool& busy, std::string&) override {
        busy = false;
        return kLock;
    }
    void Unlock(int, const std::string&) override {}
    int OpenAppend(const std::string& path, bool empty, std::string&) override {
        const std::lock_guard lock(mutex_);
        std::string& data = files_[path];
        if (empty) {
            data.clear();
        }
        open_[next_] = path;
        return next_++;
    }
    bool Append(int fd, std::string_view data, std::string& error) override {
        const std::lock_guard lock(mutex_);
        const auto it = open_.find(fd);
        if (it == open_.end()) {
            error = "Bad file descriptor";
            return false;
        }
        // A file removed while open keeps taking bytes nobody will read, as on a disk.
        files_[it->second] += data;
        return true;
    }
    bool SyncOpen(int, std::string&) override { return true; }
    void Close(int fd) override {
        const std::lock_guard lock(mutex_);
        open_.erase(fd);
    }
    // The store's own removals keep a journal open only once it is done with it.
    bool Unlinked(int) override { return false; }

    void Put(const std::string& path, std::string data) { files_[path] = std::move(data); }

  private:
    static constexpr int kLock = 1000;
    std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::map<int, std::string> open_;
    int next_{3};
};

// The values as a file holds them: a key byte that is no UTF-8 comes back as the character of
// the same number.
inline std::map<std::string, std::int32_t, std::less<>> Written(
    const std::map<std::string, std::int32_t, std::less<>>& values) {
    engine::SettingsStore store;
    for (const auto& [k, v] : values) {
        store.SetInt(k, v);
    }
    engine::SettingsStore back;
    std::string error;
    engine::FileSettingsStore::Parse(engine::FileSettingsStore::Serialise(store), "fuzz.toml", back,
                                     error);
    return back.values();
}

// The input split at its first three zero bytes: main file, journal and second journal (empty
// when missing), then the run of changes.
struct JournalInput {
    std::vector<std::string_view> parts;
    std::string_view steps;
};

inline JournalInput SplitInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    JournalInput split;
    std::size_t at = 0;
    while (split.parts.size() < 3) {
        const std::size_t end = input.find('\0', at);
        if (end == std::string_view::npos) {
            break;
        }
        split.parts.push_back(input.substr(at, end - at));
        at = end + 1;
    }
    split.steps = at <= input.size() ? input.substr(at) : std::string_view();
    split.parts.resize(3);
    return split;
}

// Each byte of the run is a step: a change of one of a few keys, a save or a flush. `expected`
// follows every change.
inline void ApplySteps(engine::FileSettingsStore& store, std::string_view steps,
                       std::map<std::string, std::int32_t, std::less<>>& expected) {
    static const char* const kKeys[] = {"highscore",   "MusicToken", "say \"hi\"", "two\nlines",
                                        "caf\xc3\xa9", "bad \xff",   "",           "a = 1"};
    std::int32_t value = 1;
    for (std::size_t i = 0; i < steps.size() && i < 512; ++i) {
        const auto step = static_cast<unsigned char>(steps[i]);
        if (step == 0xFE) {
            store.Save();
        } else if (step == 0xFF) {
            store.Flush();
        } else {
            const std::string key = kKeys[step % 8];
            value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) * 31u + step);
            store.SetInt(key, value);
            expected[key] = value;
            if (step & 0x80) {
                store.Save();
            }
        }
    }
}

// The input: main file, journal, second journal and a run of changes, split at zero bytes. Each
// byte of the run is a step: a change of one of a few keys, a save or a flush.
inline void Journal(const std::uint8_t* data, std::size_t size) {
    const JournalInput input = SplitInput(data, size);
    const std::string_view steps = input.steps;

    const std::string path = "/saves/settings.toml";
    MemoryFileSystem files;
    files.Put(path, std::string(input.parts[0]));
    if (!input.parts[1].empty()) {
        files.Put(path + ".journal", std::string(input.parts[1]));
    }
    if (!input.parts[2].empty()) {
        files.Put(path + ".journal-b", std::string(input.parts[2]));
    }
    std::vector<std::string> reports;
    const auto report = [&reports](std::string_view line) {
        if (line.empty() || line.find('\n') != std::string_view::npos) {
            std::abort();  // a report is one line
        }
        reports.emplace_back(line);
    };

    std::map<std::string, std::int32_t, std::less<>> expected;
    {
        engine::FileSettingsStore store(path, report, files);
        store.Load();
        expected = store.values();
        ApplySteps(store, steps, expected);
        store.Save();
        if (store.values() != expected) {
            std::abort();
        }
        if (steps.size() % 2 == 0) {
            store.Flush();
        }
    }
    reports.clear();
    engine::FileSettingsStore reopened(path, report, files);
    reopened.Load();
    if (reopened.values() != Written(expected)) {
        std::abort();  // a value that was saved did not read back
    }
}

}  // namespace fuzz
