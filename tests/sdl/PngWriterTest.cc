/*
 * Checks the PNG encoder from its bytes up to its pixels. The checksum functions are first held to
 * known values, then used to verify the chunks and the zlib trailer of encoded images, while other
 * checks decode the image and compare pixels. Encoding happens in memory; only the last test goes
 * through a file path.
 */
#include "engine/sdl/PngWriter.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "SdlTestSupport.hpp"

namespace {

using engine::sdl::PngWriter;

TEST(PngWriter, ChecksumsMatchTheirStandardCheckValues) {
    const char* digits = "123456789";
    EXPECT_EQ(PngWriter::Crc32(reinterpret_cast<const std::uint8_t*>(digits), 9), 0xCBF43926u);
    const char* word = "Wikipedia";
    EXPECT_EQ(PngWriter::Adler32(reinterpret_cast<const std::uint8_t*>(word), 9), 0x11E60398u);
    // Adler-32 starts its low sum at 1 and its high sum at 0, so no input gives 1.
    EXPECT_EQ(PngWriter::Adler32(nullptr, 0), 1u);
}

TEST(PngWriter, ChunksCarryTheirOwnCrc) {
    const std::uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const auto png = PngWriter::Encode(2, 1, pixels, 8);
    // Skips the eight-byte PNG signature.
    std::size_t pos = 8;
    int chunks = 0;
    while (pos < png.size()) {
        const std::uint32_t n = sdltest::Big32(&png[pos]);
        const std::uint32_t crc = sdltest::Big32(&png[pos + 8 + n]);
        // The CRC covers the four type bytes and the data, but not the length field.
        EXPECT_EQ(PngWriter::Crc32(&png[pos + 4], n + 4), crc) << "chunk " << chunks;
        // Length, type and CRC add 12 bytes to the data: the 13-byte header chunk moves pos from 8
        // to 33.
        pos += 12 + n;
        ++chunks;
    }
    EXPECT_EQ(chunks, 3);
}

TEST(PngWriter, PixelsComeBackRowByRow) {
    // Rows with padding, to check that `stride` and not the width steps between rows.
    constexpr int kW = 3, kH = 2;
    constexpr std::size_t kStride = kW * 4 + 4;
    std::uint8_t pixels[kStride * kH] = {};
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW * 4; ++x) {
            // Padding stays zero, so stepping by width would start row 1 at byte 12 and read 0
            // instead of 10.
            pixels[y * kStride + x] = static_cast<std::uint8_t>(10 * y + x);
        }
    }
    const auto pic = sdltest::ReadStoredPng(PngWriter::Encode(kW, kH, pixels, kStride));
    ASSERT_EQ(pic.width, kW);
    ASSERT_EQ(pic.height, kH);
    for (int y = 0; y < kH; ++y) {
        EXPECT_EQ(std::memcmp(pic.At(0, y), pixels + y * kStride, kW * 4), 0) << "row " << y;
    }
}

TEST(PngWriter, LargeImagesSplitIntoSeveralStoredBlocks) {
    // 200 x 200 RGBA is 160200 bytes of rows: three stored blocks, and the zlib trailer must
    // cover all of them.
    constexpr int kSide = 200;
    std::vector<std::uint8_t> pixels(kSide * kSide * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // i * 7 alone repeats every 256 bytes; the slower term exposes blocks that are swapped or
        // shifted.
        pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
    }
    const auto png = PngWriter::Encode(kSide, kSide, pixels.data(), kSide * 4);
    const auto pic = sdltest::ReadStoredPng(png);
    ASSERT_EQ(pic.rgba.size(), pixels.size());
    EXPECT_EQ(pic.rgba, pixels);
    // The Adler-32 trailer sits just before the IDAT CRC.
    const std::size_t idat = 8 + 12 + 13;
    const std::uint32_t n = sdltest::Big32(&png[idat]);
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < kSide; ++y) {
        // Each row is led by filter byte 0, which the checksum covers too: 200 * 801 = 160200
        // bytes.
        raw.push_back(0);
        raw.insert(raw.end(), pixels.begin() + y * kSide * 4, pixels.begin() + (y + 1) * kSide * 4);
    }
    // Chunk data starts at idat + 8 and runs for n bytes, so its last four are the trailer.
    EXPECT_EQ(sdltest::Big32(&png[idat + 8 + n - 4]), PngWriter::Adler32(raw.data(), raw.size()));
}

TEST(PngWriter, AnUnwritablePathIsAnError) {
    const std::uint8_t pixel[4] = {};
    std::string error;
    EXPECT_FALSE(PngWriter::Write("/nonexistent-folder/x.png", 1, 1, pixel, 4, error));
    EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos);
}

}  // namespace
