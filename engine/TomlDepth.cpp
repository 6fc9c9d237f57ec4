#include "engine/TomlDepth.hpp"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

bool KeyCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ' ' || c == '\t';
}

// Skips the string that starts at `at` (a quote mark), counting its line breaks; returns the
// index just past it, or the end of the text when it is never closed.
std::size_t SkipString(std::string_view text, std::size_t at, std::size_t& line) {
    const char quote = text[at];
    const bool basic = quote == '"';
    const bool multi = text.substr(at, 3) == std::string_view(basic ? "\"\"\"" : "'''");
    std::size_t i = at + (multi ? 3 : 1);
    while (i < text.size()) {
        const char c = text[i];
        if (basic && c == '\\') {
            i += 2;
            continue;
        }
        if (c == '\n') {
            if (!multi) {
                return i;  // an unclosed one-line string: the parser says so
            }
            ++line;
        }
        if (c == quote && (!multi || text.substr(i, 3) == text.substr(at, 3))) {
            return i + (multi ? 3 : 1);
        }
        ++i;
    }
    return text.size();
}

}  // namespace

std::size_t TooDeepLine(std::string_view text) {
    std::vector<int> open;  // the depth inside each table or array still open
    int dots = 0;           // parts of the dotted key being read, past its first
    std::size_t line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const int base = open.empty() ? 0 : open.back();
        if (c == '"' || c == '\'') {
            i = SkipString(text, i, line);
            continue;
        }
        if (c == '#') {
            i = std::min(text.find('\n', i), text.size());
            continue;
        }
        if (c == '.') {
            ++dots;
        } else if (c == '{' || c == '[') {
            open.push_back(base + dots + 1);
            dots = 0;
        } else if (c == '}' || c == ']') {
            open.resize(open.empty() ? 0 : open.size() - 1);
            dots = 0;
        } else if (!KeyCharacter(c)) {
            line += c == '\n' ? 1 : 0;
            dots = 0;
        }
        if ((open.empty() ? 0 : open.back()) + dots > kMostTomlNesting) {
            return line;
        }
        ++i;
    }
    return 0;
}

}  // namespace engine
