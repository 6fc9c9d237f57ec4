#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/FileSystem.hpp"

namespace settings_test {

// The real file system with one chosen operation failing, once or for good, the way a full or
// dying device would. The store calls it from two threads, so the settings are atomics.
class FaultyFileSystem final : public engine::FileSystem {
  public:
    enum class Op { None, Read, Open, Append, SyncJournal, Write, SyncFile, Rename, SyncFolder };

    void Arm(Op op, bool forGood) {
        forGood_ = forGood;
        spent_ = false;
        op_ = op;
    }
    void Disarm() { op_ = Op::None; }

    bool Read(const std::string& path, std::size_t most, std::string& out,
              std::string& error) override {
        if (Fails(Op::Read)) {
            error = "Input/output error";
            return false;
        }
        return FileSystem::Read(path, most, out, error);
    }
    int OpenAppend(const std::string& path, bool empty, std::string& error) override {
        if (Fails(Op::Open)) {
            error = "Too many open files";
            return -1;
        }
        return FileSystem::OpenAppend(path, empty, error);
    }
    bool Append(int fd, std::string_view data, std::string& error) override {
        if (Fails(Op::Append)) {
            // A torn write: half the line reaches the file before the device gives up.
            std::string ignored;
            FileSystem::Append(fd, data.substr(0, data.size() / 2), ignored);
            error = "No space left on device";
            return false;
        }
        return FileSystem::Append(fd, data, error);
    }
    bool SyncOpen(int fd, std::string& error) override {
        if (Fails(Op::SyncJournal)) {
            error = "Input/output error";
            return false;
        }
        return FileSystem::SyncOpen(fd, error);
    }
    bool Write(const std::string& path, const std::string& data, std::string& error) override {
        if (Fails(Op::Write)) {
            // A torn write: half the data reaches the file before the device gives up.
            std::string ignored;
            FileSystem::Write(path, data.substr(0, data.size() / 2), ignored);
            error = "No space left on device";
            return false;
        }
        return FileSystem::Write(path, data, error);
    }
    bool SyncFile(const std::string& path, std::string& error) override {
        if (Fails(Op::SyncFile)) {
            error = "Input/output error";
            return false;
        }
        return FileSystem::SyncFile(path, error);
    }
    bool Rename(const std::string& from, const std::string& to, std::string& error) override {
        if (Fails(Op::Rename)) {
            error = "Permission denied";
            return false;
        }
        return FileSystem::Rename(from, to, error);
    }
    bool SyncDirectory(const std::string& directory, std::string& error) override {
        if (Fails(Op::SyncFolder)) {
            error = "Input/output error";
            return false;
        }
        return FileSystem::SyncDirectory(directory, error);
    }

  private:
    bool Fails(Op op) {
        if (op_ != op) {
            return false;
        }
        return forGood_ || !spent_.exchange(true);
    }

    std::atomic<Op> op_{Op::None};
    std::atomic<bool> forGood_{false};
    std::atomic<bool> spent_{false};
};

// Reads the real files and changes nothing, so a test can look at what another store (or a
// killed process) left without tidying it away. Changes claim to work so nothing is reported.
class ReadOnlyFileSystem final : public engine::FileSystem {
  public:
    bool Write(const std::string&, const std::string&, std::string&) override { return true; }
    bool SyncFile(const std::string&, std::string&) override { return true; }
    bool Rename(const std::string&, const std::string&, std::string&) override { return true; }
    bool SyncDirectory(const std::string&, std::string&) override { return true; }
    void Remove(const std::string&) override {}
    int OpenAppend(const std::string&, bool, std::string& error) override {
        error = "Read-only file system";
        return -1;
    }
    // Claims the lock without a file, so looking never keeps the writer out.
    int Lock(const std::string&, bool& busy, std::string&) override {
        busy = false;
        return kNoFile;
    }
    void Unlock(int, const std::string&) override {}

  private:
    static constexpr int kNoFile = 1 << 20;
};

}  // namespace settings_test
