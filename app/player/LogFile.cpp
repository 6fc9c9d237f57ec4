/*
 * Flushes every line as it is written, and starts an empty file at the first write and again,
 * after renaming the old one, once the count passes the limit.
 */
#include "app/player/LogFile.hpp"

#include <cstdio>

namespace player {

void LogFile::Write(std::string_view line) {
    if (path_.empty()) {
        return;
    }
    if (!out_.is_open() || written_ > kLimit) {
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
