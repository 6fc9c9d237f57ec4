#pragma once

// The kill tests' child: a program saving in a tight loop that writes each acknowledged number
// (a native 32-bit int) to its standard output, which the test reads from a pipe.

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace killtest {

struct Child {
    pid_t pid{-1};
    int acks{-1};
};

// Starts `program path`; pid -1 when it cannot. With `quiet` its standard error goes nowhere
// (what it reports is checked by the test on reopening instead).
inline Child Start(const std::string& program, const std::string& path, bool quiet) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return {};
    }
    // Spawned rather than forked: a fork copies the test process's page tables every time.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    std::string name = program;
    std::string file = path;
    char* argv[] = {name.data(), file.data(), nullptr};
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, name.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (failed != 0) {
        ::close(fds[0]);
        return {};
    }
    return {pid, fds[0]};
}

// Reads acknowledgements until `want` whole ones have come or the pipe is closed, and returns
// how many came; `last` is the last whole one. Bytes of a number not yet whole wait in `pending`.
inline std::size_t ReadAcks(int fd, std::size_t want, std::string& pending, std::int32_t& last) {
    std::vector<char> buffer(std::size_t{64} * 1024);
    std::size_t whole = 0;
    while (whole < want) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        pending.append(buffer.data(), static_cast<std::size_t>(n));
        const std::size_t complete = pending.size() / sizeof last;
        if (complete > 0) {
            std::memcpy(&last, pending.data() + (complete - 1) * sizeof last, sizeof last);
            pending.erase(0, complete * sizeof last);
            whole += complete;
        }
    }
    return whole;
}

}  // namespace killtest
