/*
 * Take alone changes the table of counts, keyed by a line's full text; Count only reads it.
 */
#include "engine/RepeatFolder.hpp"

namespace engine {

std::optional<std::string> RepeatFolder::Take(std::string_view line) {
    auto it = seen_.find(std::string(line));
    if (it == seen_.end()) {
        // A line known before the clearing starts over: it goes out plain again, at count 1.
        if (seen_.size() >= kMaxLines) {
            seen_.clear();  // forgets the counts, never the lines still to come
        }
        seen_.emplace(std::string(line), Seen{1, 10});
        return std::string(line);
    }
    Seen& s = it->second;
    ++s.count;
    if (s.count < s.next) {
        return std::nullopt;
    }
    // After 10 comes 100; the cap keeps the product from wrapping.
    s.next = s.next > UINT64_MAX / 10 ? UINT64_MAX : s.next * 10;
    return std::string(line) + " (x" + std::to_string(s.count) + ")";
}

std::uint64_t RepeatFolder::Count(std::string_view line) const {
    const auto it = seen_.find(std::string(line));
    return it == seen_.end() ? 0 : it->second.count;
}

}  // namespace engine
