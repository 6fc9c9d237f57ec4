/*
 * Carries out the settings store's file work with plain POSIX calls, turning failures into false
 * or -1 plus a text. Path calls open and close their own descriptor; OpenAppend and Lock hand one
 * to the caller, who must give it back through Close or Unlock. Replacing a file durably takes
 * Write to a temporary name, SyncFile, Rename, then SyncDirectory, in that order. Nothing is kept
 * between calls, so two threads may use one instance.
 */
#include "engine/FileSystem.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

// Must run straight after the failed call, since any later library call may overwrite errno.
std::string ErrnoText() {
    return std::strerror(errno);
}

// The whole of `data`, however many writes it takes.
bool WriteAll(int fd, std::string_view data, std::string& error) {
    // On failure the bytes before `done` are already in the file, so a false result can leave a
    // torn line behind.
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = ErrnoText();
            return false;
        }
        // A write may take only part: if 6 of 10 bytes go in, the next pass starts at offset 6
        // with 4 left.
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool SyncPath(const std::string& path, int flags, std::string& error) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        error = ErrnoText();
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok) {
        // Taken before the close below, which could change errno.
        error = ErrnoText();
    }
    ::close(fd);
    return ok;
}

}  // namespace

bool FileSystem::Read(const std::string& path, std::string& out, std::string& error) {
    // A folder opens like a file and reads as nothing at all.
    if (IsFolder(path)) {
        error = std::strerror(EISDIR);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = ErrnoText();
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // An empty file sets the fail state on `buffer`, not the bad state on `in`, so it still reads
    // as an empty string with success.
    if (in.bad()) {
        error = "read error";
        return false;
    }
    out = buffer.str();
    return true;
}

bool FileSystem::Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

bool FileSystem::Write(const std::string& path, const std::string& data, std::string& error) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = ErrnoText();
        return false;
    }
    if (!WriteAll(fd, data, error)) {
        ::close(fd);
        return false;
    }
    // Some file systems report a delayed write error only at close, so its result decides success
    // too.
    if (::close(fd) != 0) {
        error = ErrnoText();
        return false;
    }
    return true;
}

bool FileSystem::SyncFile(const std::string& path, std::string& error) {
    return SyncPath(path, O_RDONLY, error);
}

bool FileSystem::Rename(const std::string& from, const std::string& to, std::string& error) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        error = ErrnoText();
        return false;
    }
    return true;
}

bool FileSystem::SyncDirectory(const std::string& directory, std::string& error) {
    return SyncPath(directory, O_RDONLY | O_DIRECTORY, error);
}

void FileSystem::Remove(const std::string& path) {
    std::remove(path.c_str());
}

bool FileSystem::IsLink(const std::string& path) {
    struct stat st {};
    // lstat looks at the link itself; stat in IsFolder follows it, so a link to a folder counts as
    // a folder there.
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool FileSystem::IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FileSystem::Resolve(const std::string& path) {
    std::string at = path;
    // As many links as the kernel itself follows; a loop of links is left for open to refuse.
    for (int hop = 0; hop < 40; ++hop) {
        std::string target(4096, '\0');
        const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
        // readlink fails on a plain or missing file, which ends the walk. It also cuts long
        // targets silently, so a result that fills the buffer is not used.
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
            return at;
        }
        target.resize(static_cast<std::size_t>(n));
        // A relative target counts from the link's own folder: /a/b/s pointing to ../t becomes
        // /a/b/../t.
        if (target.front() != '/') {
            const auto slash = at.find_last_of('/');
            if (slash != std::string::npos) {
                target = at.substr(0, slash + 1) + target;
            }
        }
        at = target;
    }
    return at;
}

int FileSystem::Lock(const std::string& path, bool& busy, std::string& error) {
    busy = false;
    // The holder removes the file as it lets go, so a lock taken on a file that has just been
    // removed guards nothing: it is let go and taken again on the file now there.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            // A folder that takes no new file takes no save either, and those say so.
            const bool noFiles = errno == ENOENT || errno == EROFS || errno == EACCES;
            error = noFiles ? std::string() : ErrnoText();
            return -1;
        }
        // LOCK_NB makes a held lock fail at once instead of blocking the caller.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            busy = errno == EWOULDBLOCK;
            error = ErrnoText();
            ::close(fd);
            return -1;
        }
        struct stat held {};
        struct stat named {};
        // Device and inode numbers together identify a file, so equal pairs mean the name still
        // leads to the locked file.
        if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            return fd;
        }
        ::close(fd);
    }
    error = "the lock file keeps being replaced";
    return -1;
}

// Unlinking comes first, while the lock is held; after closing, the name could already belong to a
// new holder's file.
void FileSystem::Unlock(int fd, const std::string& path) {
    ::unlink(path.c_str());
    ::close(fd);
}

int FileSystem::OpenAppend(const std::string& path, bool empty, std::string& error) {
    // O_APPEND makes the kernel place every write at the current end of the file.
    const int flags =
        O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | (empty ? O_TRUNC : 0);
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        error = ErrnoText();
    }
    return fd;
}

bool FileSystem::Append(int fd, std::string_view data, std::string& error) {
    return WriteAll(fd, data, error);
}

bool FileSystem::SyncOpen(int fd, std::string& error) {
    if (::fsync(fd) != 0) {
        error = ErrnoText();
        return false;
    }
    return true;
}

void FileSystem::Close(int fd) {
    ::close(fd);
}

FileSystem& FileSystem::Real() {
    static FileSystem real;
    return real;
}

}  // namespace engine
