#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::sdl {

// Writes PNG files with no compression library: the image data goes in "stored" deflate
// blocks, which every PNG reader accepts. Screenshots are for looking at, not for shipping.
class PngWriter {
  public:
    // An RGBA image, 8 bits a channel, rows top to bottom `stride` bytes apart, as PNG bytes.
    [[nodiscard]] static std::vector<std::uint8_t> Encode(int width, int height,
                                                          const std::uint8_t* rgba,
                                                          std::size_t stride);
    // Encodes and writes to `path`; false with the reason in `error`.
    static bool Write(const std::string& path, int width, int height, const std::uint8_t* rgba,
                      std::size_t stride, std::string& error);

    [[nodiscard]] static std::uint32_t Crc32(const std::uint8_t* data, std::size_t size,
                                             std::uint32_t crc = 0);
    [[nodiscard]] static std::uint32_t Adler32(const std::uint8_t* data, std::size_t size);
};

}  // namespace engine::sdl
