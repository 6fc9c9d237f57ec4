#pragma once

#include <string>
#include <string_view>

namespace engine {

// The few file operations a safe save needs, behind a seam so tests can make each one fail.
// The settings store calls these from its caller's thread and from its writer thread at once, so
// an implementation must not keep unguarded state.
class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // Reads a whole file. False (with errno text in `error`) when it cannot be read.
    virtual bool Read(const std::string& path, std::string& out, std::string& error);
    [[nodiscard]] virtual bool Exists(const std::string& path);
    // Creates or truncates `path` and writes all of `data`. Never through a symbolic link.
    virtual bool Write(const std::string& path, const std::string& data, std::string& error);
    // Waits until the file's data is on the device.
    virtual bool SyncFile(const std::string& path, std::string& error);
    // Replaces `to` with `from` in one step.
    virtual bool Rename(const std::string& from, const std::string& to, std::string& error);
    // Makes a rename in `directory` durable.
    virtual bool SyncDirectory(const std::string& directory, std::string& error);
    virtual void Remove(const std::string& path);
    // True when `path` itself is a symbolic link, or a folder (a link to one counts).
    [[nodiscard]] virtual bool IsLink(const std::string& path);
    [[nodiscard]] virtual bool IsFolder(const std::string& path);
    // The file `path` names once every symbolic link on its last step is followed (a link to a
    // link too); `path` itself when it is no link. The target need not exist.
    [[nodiscard]] virtual std::string Resolve(const std::string& path);
    // Takes an advisory lock no other process holds, on `path` (created if missing, never
    // through a link), and returns its descriptor; -1 with `busy` set when another process
    // holds it, -1 with errno text in `error` when it cannot be taken at all (empty text when
    // the folder takes no new file: missing, read-only or not the player's).
    virtual int Lock(const std::string& path, bool& busy, std::string& error);
    // Removes the lock file, then lets the lock go.
    virtual void Unlock(int fd, const std::string& path);

    // Opens `path` for appending, creating it, and emptying it first when `empty` is set. A
    // symbolic link in its place is refused: it could point at any file of the player's.
    // Returns the open file's descriptor, or -1 (with errno text in `error`).
    virtual int OpenAppend(const std::string& path, bool empty, std::string& error);
    // Appends all of `data` to an open file. Once it returns the bytes belong to the kernel, so a
    // killed process loses none of them; only a power loss before SyncOpen can.
    virtual bool Append(int fd, std::string_view data, std::string& error);
    // Waits until an open file's data is on the device.
    virtual bool SyncOpen(int fd, std::string& error);
    virtual void Close(int fd);

    static FileSystem& Real();
};

}  // namespace engine
