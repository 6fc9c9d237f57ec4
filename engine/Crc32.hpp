#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

// The CRC-32 of zlib and PNG (reflected polynomial 0xEDB88320). `crc` carries on from an earlier
// piece, so a long run can be summed in parts.
[[nodiscard]] inline std::uint32_t Crc32(const void* data, std::size_t size,
                                         std::uint32_t crc = 0) {
    static constexpr std::array<std::uint32_t, 256> kTable = [] {
        std::array<std::uint32_t, 256> table{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            table[n] = c;
        }
        return table;
    }();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc = kTable[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    }
    return ~crc;
}

}  // namespace engine
