#pragma once

// The TOML parser follows each part of a dotted key, each table header's part and each nested
// table or array with a call of its own, so a file of a few kilobytes could exhaust the stack
// (in the browser sooner than on the desktop). Every TOML file the game reads is measured here
// first and refused past the bound.

#include <cstddef>
#include <string_view>

namespace engine {

// Far past any file the game writes or ships, and far short of any stack.
inline constexpr int kMostTomlNesting = 64;

// 0 when nothing in `text` nests deeper than kMostTomlNesting; otherwise the line (from 1)
// where something first does. Text inside strings and comments does not count.
[[nodiscard]] std::size_t TooDeepLine(std::string_view text);

}  // namespace engine
