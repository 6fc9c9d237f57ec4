#include "app/common/DataDir.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

namespace common {

namespace {

// The folder the running binary sits in, its links followed; empty when the kernel does not say.
std::string ProgramFolder() {
    std::array<char, 4096> self{};
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n <= 0) {
        return {};
    }
    const std::string path(self.data(), static_cast<std::size_t>(n));
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}

}  // namespace

std::string InstalledDataDir() {
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        return {};
    }
    // Resolved, so that reports name the scene files where they really are.
    char* real = ::realpath((folder + "/../share/orbivale/scenes").c_str(), nullptr);
    if (real == nullptr) {
        return {};
    }
    std::string dir(real);
    std::free(real);
    struct stat info {};
    if (::stat((dir + "/GameMenu.toml").c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {};
    }
    return dir;
}

std::string NoDataDirMessage() {
    return "no scenes folder beside the program (" + ProgramFolder() +
           "/../share/orbivale/scenes); name one with --data DIR";
}

}  // namespace common
