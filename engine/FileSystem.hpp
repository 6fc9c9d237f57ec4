#pragma once

#include <string>

namespace engine {

// The few file operations a safe save needs, behind a seam so tests can make each one fail.
class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // Reads a whole file. False (with errno text in `error`) when it cannot be read.
    virtual bool Read(const std::string& path, std::string& out, std::string& error);
    [[nodiscard]] virtual bool Exists(const std::string& path);
    // Creates or truncates `path` and writes all of `data`.
    virtual bool Write(const std::string& path, const std::string& data, std::string& error);
    // Waits until the file's data is on the device.
    virtual bool SyncFile(const std::string& path, std::string& error);
    // Replaces `to` with `from` in one step.
    virtual bool Rename(const std::string& from, const std::string& to, std::string& error);
    // Makes a rename in `directory` durable.
    virtual bool SyncDirectory(const std::string& directory, std::string& error);
    virtual void Remove(const std::string& path);

    static FileSystem& Real();
};

}  // namespace engine
