#include "engine/FileSystem.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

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
    // Non-blocking, so a pipe put in a file's place cannot hold the writer up for ever.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = ErrnoText();
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok) {
        error = ErrnoText();
    }
    ::close(fd);
    return ok;
}

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISFIFO(mode)) {
        return "a pipe";
    }
    return S_ISSOCK(mode) ? "a socket" : "no regular file";
}

// Reads until the end, or fails once more than `most` bytes came.
bool ReadUpTo(int fd, std::size_t most, std::string& out, std::string& error) {
    std::string data;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = ErrnoText();
            return false;
        }
        if (n == 0) {
            out = std::move(data);
            return true;
        }
        if (data.size() + static_cast<std::size_t>(n) > most) {
            error = "more than " + std::to_string(most) + " bytes, past what it may hold";
            return false;
        }
        data.append(chunk, static_cast<std::size_t>(n));
    }
}

// The descriptor of the regular file (or, with `pipes`, pipe) at `path`, opened to read; -1
// with the reason in `error` otherwise. Opening never waits: a pipe with no writer opens at once.
int OpenToRead(const std::string& path, std::size_t most, bool pipes, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = ErrnoText();
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = ErrnoText();
        ::close(fd);
        return -1;
    }
    const bool pipe = pipes && S_ISFIFO(st.st_mode);
    if (!S_ISREG(st.st_mode) && !pipe) {
        error = KindOf(st.st_mode) + ", not a file, so it is not read";
        ::close(fd);
        return -1;
    }
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > most) {
        error = std::to_string(st.st_size) + " bytes, more than the " + std::to_string(most) +
                " it may hold";
        ::close(fd);
        return -1;
    }
    if (pipe) {
        // A pipe's writer may be slow to start; from here it is read as it comes.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return fd;
}

}  // namespace

bool ReadBounded(const std::string& path, std::size_t most, std::string& out, std::string& error,
                 bool pipes) {
    const int fd = OpenToRead(path, most, pipes, error);
    if (fd < 0) {
        return false;
    }
    const bool ok = ReadUpTo(fd, most, out, error);
    ::close(fd);
    return ok;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string OddFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
        return {};
    }
    return KindOf(st.st_mode);
}

bool FileSystem::Read(const std::string& path, std::size_t most, std::string& out,
                      std::string& error) {
    return ReadBounded(path, most, out, error);
}

bool FileSystem::Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

bool FileSystem::Write(const std::string& path, const std::string& data, std::string& error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
            error = KindOf(st.st_mode) + " stands there, so nothing is written to it";
            return false;
        }
        if (S_ISREG(st.st_mode)) {
            ::unlink(path.c_str());
        }
    }
    // A link (or anything made there since) makes the exclusive create fail.
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        error = ErrnoText();
        return false;
    }
    if (!WriteAll(fd, data, error)) {
        ::close(fd);
        return false;
    }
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
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) {
        ::unlink(path.c_str());
    }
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

std::string FileSystem::Oddity(const std::string& path) {
    return OddFile(path);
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

namespace {

// The lock file, opened: read and write, or read only when that is all the player may (an
// advisory lock needs no more); -1 with the reason in `error`, empty when there is no file and
// the folder takes no new one.
int OpenLockFile(const std::string& path, std::string& error) {
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    struct stat st {};
    const bool there = ::lstat(path.c_str(), &st) == 0;
    if (there && !S_ISREG(st.st_mode)) {
        error = (S_ISLNK(st.st_mode) ? std::string("a symbolic link") : KindOf(st.st_mode)) +
                " stands there";
        return -1;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
    if (fd < 0 && there && (errno == EACCES || errno == EROFS)) {
        fd = ::open(path.c_str(), O_RDONLY | kFlags);
    }
    if (fd < 0) {
        // A folder that takes no new file takes no save either, and those say so.
        const bool noFiles = !there && (errno == ENOENT || errno == EROFS || errno == EACCES);
        error = noFiles ? std::string() : ErrnoText();
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "no regular file stands there";
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int FileSystem::Lock(const std::string& path, bool& busy, std::string& error) {
    busy = false;
    // The holder removes the file as it lets go, so a lock taken on a file that has just been
    // removed guards nothing: it is let go and taken again on the file now there.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = OpenLockFile(path, error);
        if (fd < 0) {
            return -1;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            busy = errno == EWOULDBLOCK;
            error = ErrnoText();
            ::close(fd);
            return -1;
        }
        struct stat held {};
        struct stat named {};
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
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        error = KindOf(st.st_mode) + " stands there, so nothing is written to it";
        return -1;
    }
    if (empty && S_ISREG(st.st_mode)) {
        ::unlink(path.c_str());
    }
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK |
                      O_NOCTTY | (empty ? O_EXCL : 0);
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        error = ErrnoText();
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "no regular file stands there";
        ::close(fd);
        return -1;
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

bool FileSystem::Unlinked(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_nlink == 0;
}

std::string FileSystem::Canonical(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        return path;
    }
    std::string out(real);
    std::free(real);
    return out;
}

FileSystem& FileSystem::Real() {
    static FileSystem real;
    return real;
}

}  // namespace engine
