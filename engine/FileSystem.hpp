#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Reads the whole of a regular file of at most `most` bytes into `out`. Anything else is
// refused with a short reason in `error`, without reading it: a folder, a device (which may
// never end), a pipe (which may never open), a socket, or a file past the bound. With `pipes`
// set a pipe is read too, up to the same bound (a script handed over as `<(...)`).
bool ReadBounded(const std::string& path, std::size_t most, std::string& out, std::string& error,
                 bool pipes = false);
// The folder `path` lies in: "." for a bare name.
[[nodiscard]] std::string FolderOf(const std::string& path);
// What stands at `path`, links followed, when it is there but is no regular file: "a folder",
// "a device", "a pipe", "a socket"; empty when it is missing or a regular file.
[[nodiscard]] std::string OddFile(const std::string& path);

// The few file operations a safe save needs, behind a seam so tests can make each one fail.
// The settings store calls these from its caller's thread and from its writer thread at once, so
// an implementation must not keep unguarded state.
class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // Reads a whole regular file of at most `most` bytes. False (with the reason in `error`)
    // when it cannot be read, is larger, or is no regular file (see ReadBounded).
    virtual bool Read(const std::string& path, std::size_t most, std::string& out,
                      std::string& error);
    [[nodiscard]] virtual bool Exists(const std::string& path);
    // Writes all of `data` to `path` as a new file, in place of a regular file there (which is
    // unlinked, never emptied: a hard link's other name keeps its bytes). Never through a
    // symbolic link, and never into a device, pipe or folder standing there.
    virtual bool Write(const std::string& path, const std::string& data, std::string& error);
    // Waits until the file's data is on the device.
    virtual bool SyncFile(const std::string& path, std::string& error);
    // Replaces `to` with `from` in one step.
    virtual bool Rename(const std::string& from, const std::string& to, std::string& error);
    // Makes a rename in `directory` durable.
    virtual bool SyncDirectory(const std::string& directory, std::string& error);
    // Removes a regular file or a symbolic link; anything else at `path` is left alone.
    virtual void Remove(const std::string& path);
    // True when `path` itself is a symbolic link, or a folder (a link to one counts).
    [[nodiscard]] virtual bool IsLink(const std::string& path);
    [[nodiscard]] virtual bool IsFolder(const std::string& path);
    // See OddFile.
    [[nodiscard]] virtual std::string Oddity(const std::string& path);
    // The file `path` names once every symbolic link on its last step is followed (a link to a
    // link too); `path` itself when it is no link. The target need not exist.
    [[nodiscard]] virtual std::string Resolve(const std::string& path);
    // Takes an advisory lock no other process holds, on `path` (created if missing, never
    // through a link; a regular file the player may only read is locked as well), and returns
    // its descriptor; -1 with `busy` set when another process holds it, -1 with the reason in
    // `error` when something stands there that cannot be locked (a link, a folder, a device, a
    // file the player may not even read), and -1 with empty `error` when there is no lock file
    // and the folder takes no new one (missing, read-only or not the player's).
    virtual int Lock(const std::string& path, bool& busy, std::string& error);
    // Removes the lock file, then lets the lock go.
    virtual void Unlock(int fd, const std::string& path);

    // Opens `path` for appending, creating it, and starting it empty when `empty` is set (a new
    // file in place of the old one, so a hard link's other name keeps its bytes). A symbolic
    // link in its place is refused: it could point at any file of the player's; so is anything
    // else that is no regular file.
    // Returns the open file's descriptor, or -1 (with errno text in `error`).
    virtual int OpenAppend(const std::string& path, bool empty, std::string& error);
    // Appends all of `data` to an open file. Once it returns the bytes belong to the kernel, so a
    // killed process loses none of them; only a power loss before SyncOpen can.
    virtual bool Append(int fd, std::string_view data, std::string& error);
    // Waits until an open file's data is on the device.
    virtual bool SyncOpen(int fd, std::string& error);
    virtual void Close(int fd);
    // True when the open file has lost its last name: removed, or its folder removed.
    [[nodiscard]] virtual bool Unlinked(int fd);

    // The path with every link and "." or ".." step resolved, or the path itself when it
    // cannot be (missing, unreadable): two names of one file come out the same.
    [[nodiscard]] virtual std::string Canonical(const std::string& path);

    static FileSystem& Real();
};

}  // namespace engine
