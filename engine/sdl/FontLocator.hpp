#pragma once

#include <string>

namespace engine::sdl {

// Finds font files through fontconfig, so the game ships no font of its own.
class FontLocator {
  public:
    // The file of the installed font that best matches `pattern` (fontconfig syntax, for example
    // "DejaVu Sans:style=Bold"), or an empty string with the reason in `error`.
    [[nodiscard]] static std::string Find(const std::string& pattern, std::string& error);
    // Frees fontconfig's caches, so leak checkers stay quiet; once, when no font is searched again.
    static void Shutdown();
};

}  // namespace engine::sdl
