#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <string_view>

namespace player {

// The debug log, kept beside the settings and never let grow past a small bound.
class LogFile {
  public:
    // No file when `path` is empty: the lines are dropped.
    explicit LogFile(std::string path) : path_(std::move(path)) {}
    void Write(std::string_view line);

  private:
    static constexpr std::size_t kLimit = std::size_t{256} * 1024;
    std::string path_;
    std::ofstream out_;
    std::size_t written_{0};
};

}  // namespace player
