// orbivale-bench-launch SECONDS PROGRAM ARGS...: starts PROGRAM as a player starts it and prints
// three numbers: milliseconds from the launch to the first frame shown, the peak resident size
// in kilobytes, and the processor seconds it spends per second of play after that first frame.
//
// The program tells of its first frame by writing a byte to the descriptor named in
// ORBIVALE_FRAME_MARK_FD; SECONDS after it, it is asked to quit as a window manager would.

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// User plus system processor seconds of a running process, from /proc.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos) {
        return 0.0;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) {  // fields 3 to 13, then utime and stime
        fields >> skip;
    }
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: orbivale-bench-launch SECONDS PROGRAM [ARGS...]\n");
        return 2;
    }
    const double seconds = std::max(0.5, std::atof(argv[1]));
    int mark[2];
    if (::pipe2(mark, O_CLOEXEC) != 0) {
        std::perror("pipe");
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("fork");
        return 1;
    }
    if (pid == 0) {
        const int fd = ::dup(mark[1]);  // without close-on-exec
        ::setenv("ORBIVALE_FRAME_MARK_FD", std::to_string(fd).c_str(), 1);
        if (std::freopen("/dev/null", "w", stdout) == nullptr) {
            _exit(126);
        }
        ::execv(argv[2], argv + 2);
        _exit(127);
    }
    ::close(mark[1]);
    pollfd p{mark[0], POLLIN, 0};
    double firstMs = -1;
    if (::poll(&p, 1, 20000) == 1) {
        char byte = 0;
        if (::read(mark[0], &byte, 1) == 1) {
            firstMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        }
    }
    double cpuPerSecond = -1;
    if (firstMs >= 0) {
        const double cpu0 = CpuSeconds(pid);
        const auto w0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const double cpu1 = CpuSeconds(pid);
        const double wall = std::chrono::duration<double>(Clock::now() - w0).count();
        cpuPerSecond = (cpu1 - cpu0) / wall;
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        firstMs < 0) {
        std::fprintf(stderr, "orbivale-bench-launch: %s failed or showed no frame\n", argv[2]);
        return 1;
    }
    std::printf("%.1f %ld %.3f\n", firstMs, usage.ru_maxrss, cpuPerSecond);
    return 0;
}
