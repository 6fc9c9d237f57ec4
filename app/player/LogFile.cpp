#include "app/player/LogFile.hpp"

#include <cstdio>
#include <iostream>

#include "engine/FileSystem.hpp"

namespace player {

void LogFile::Write(std::string_view line) {
    if (path_.empty()) {
        return;
    }
    if (!out_.is_open() || written_ > kLimit) {
        // Opening a pipe to write waits for a reader, and a device would take the log for good.
        if (const std::string odd = engine::OddFile(path_); !odd.empty()) {
            std::cerr << "orbivale: " << path_ << " is " << odd << ", not a file; no log is kept\n";
            path_.clear();
            return;
        }
        out_.close();
        if (written_ > kLimit) {
            std::rename(path_.c_str(), (path_ + ".1").c_str());
        }
        out_.open(path_, std::ios::trunc);
        written_ = 0;
    }
    out_ << line << '\n';
    out_.flush();
    written_ += line.size() + 1;
}

}  // namespace player
