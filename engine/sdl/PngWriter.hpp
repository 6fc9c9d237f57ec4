#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::sdl {

// Writes PNG files through libpng. The browser build writes none: it has no files to keep them.
class PngWriter {
  public:
    // An RGBA image, 8 bits a channel, rows top to bottom `stride` bytes apart, as PNG bytes;
    // empty if it cannot be encoded.
    [[nodiscard]] static std::vector<std::uint8_t> Encode(int width, int height,
                                                          const std::uint8_t* rgba,
                                                          std::size_t stride);
    // Encodes and writes to `path`; false with the reason in `error`.
    static bool Write(const std::string& path, int width, int height, const std::uint8_t* rgba,
                      std::size_t stride, std::string& error);
};

}  // namespace engine::sdl
