// orbivale-bench-spawn RUNS PROGRAM ARGS...: starts PROGRAM RUNS times, one after another, and
// prints the median wall time in milliseconds and the largest peak resident size in kilobytes.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: orbivale-bench-spawn RUNS PROGRAM [ARGS...]\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    std::vector<double> wall;
    long peakKb = 0;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const pid_t pid = ::fork();
        if (pid < 0) {
            std::perror("fork");
            return 1;
        }
        if (pid == 0) {
            // The child's output would cost terminal time the player never pays.
            if (std::freopen("/dev/null", "w", stdout) == nullptr) {
                _exit(126);
            }
            ::execv(argv[2], argv + 2);
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "orbivale-bench-spawn: %s failed\n", argv[2]);
            return 1;
        }
        const auto t1 = std::chrono::steady_clock::now();
        wall.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        peakKb = std::max(peakKb, usage.ru_maxrss);  // Linux reports kilobytes
    }
    std::sort(wall.begin(), wall.end());
    std::printf("%.3f %ld\n", wall[wall.size() / 2], peakKb);
    return 0;
}
