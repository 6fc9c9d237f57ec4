#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

// Folds a stream of log lines for a reader who cannot scroll past thousands of them (the
// browser's console): each distinct line goes out the first time it comes, and after that only
// when its repeat count reaches 10, 100, 1000 and so on, as the line with that count. A line
// logged every frame so costs a handful of console lines an hour, and none is lost from view.
class RepeatFolder {
  public:
    // What to send on for `line`, or nothing.
    [[nodiscard]] std::optional<std::string> Take(std::string_view line);
    // How many times `line` has come.
    [[nodiscard]] std::uint64_t Count(std::string_view line) const;

  private:
    struct Seen {
        std::uint64_t count{0};
        std::uint64_t next{10};  // the count at which it is sent again
    };
    // Bounded: a log of ever new lines (a score in each) must not grow without end.
    static constexpr std::size_t kMaxLines = 4096;
    std::unordered_map<std::string, Seen> seen_;
};

}  // namespace engine
