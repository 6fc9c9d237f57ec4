#include "engine/FileSystem.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

std::string ErrnoText() {
    return std::strerror(errno);
}

// The whole of `data`, however many writes it takes.
bool WriteAll(int fd, std::string_view data, std::string& error) {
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
        error = ErrnoText();
    }
    ::close(fd);
    return ok;
}

}  // namespace

bool FileSystem::Read(const std::string& path, std::string& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = ErrnoText();
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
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
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
    std::remove(path.c_str());
}

int FileSystem::OpenAppend(const std::string& path, bool empty, std::string& error) {
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (empty ? O_TRUNC : 0);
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
