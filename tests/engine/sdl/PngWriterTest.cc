/*
 * Pictures are encoded to PNG in memory and checked from two sides: the chunks are walked by hand,
 * and the result is decoded with the test reader and compared with the source pixels. The chunk
 * walk relies on engine::Crc32, so that function is pinned to a known value of its own. Sizes and
 * row strides vary to catch mistakes in stepping through the source. The last test covers the
 * failures, which come back as false with a message, or as an empty result from Encode.
 */
#include "engine/sdl/PngWriter.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "SdlTestSupport.hpp"
#include "engine/Crc32.hpp"

namespace {

using engine::sdl::PngWriter;

TEST(PngWriter, TheChunkChecksumMatchesItsStandardCheckValue) {
    const char* digits = "123456789";
    EXPECT_EQ(engine::Crc32(reinterpret_cast<const std::uint8_t*>(digits), 9), 0xCBF43926u);
}

TEST(PngWriter, ChunksCarryTheirOwnCrc) {
    const std::uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const auto png = PngWriter::Encode(2, 1, pixels, 8);
    ASSERT_GT(png.size(), 8u);
    // The PNG signature takes the first 8 bytes and the chunks start right after it.
    std::size_t pos = 8;
    int chunks = 0;
    std::string types;
    // Length, type and checksum take 4 bytes each, so even a chunk with no data is 12 bytes long.
    while (pos + 12 <= png.size()) {
        const std::uint32_t n = sdltest::Big32(&png[pos]);
        types.append(reinterpret_cast<const char*>(&png[pos + 4]), 4).push_back(' ');
        ASSERT_LE(pos + 12 + n, png.size());
        const std::uint32_t crc = sdltest::Big32(&png[pos + 8 + n]);
        // The checksum covers the type and the data but not the length field, hence n + 4 bytes
        // from pos + 4.
        EXPECT_EQ(engine::Crc32(&png[pos + 4], n + 4), crc) << "chunk " << chunks;
        pos += 12 + n;
        ++chunks;
    }
    EXPECT_EQ(pos, png.size());
    EXPECT_GE(chunks, 3);
    EXPECT_EQ(types.substr(0, 5), "IHDR ") << types;
    EXPECT_EQ(types.substr(types.size() - 5), "IEND ") << types;
}

TEST(PngWriter, PixelsComeBackRowByRow) {
    // Rows with padding, to check that `stride` and not the width steps between rows; one
    // padding a whole pixel, one a part of a pixel.
    constexpr int kW = 3, kH = 2;
    for (const std::size_t stride : {std::size_t{kW * 4 + 4}, std::size_t{kW * 4 + 3}}) {
        SCOPED_TRACE(stride);
        std::vector<std::uint8_t> pixels(stride * kH);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW * 4; ++x) {
                // Row 0 holds 1 to 12 and row 1 holds 11 to 22, so a row read from the wrong place
                // shows. The padding stays 0.
                pixels[y * stride + x] = static_cast<std::uint8_t>(10 * y + x + 1);
            }
        }
        const auto pic = sdltest::ReadPng(PngWriter::Encode(kW, kH, pixels.data(), stride));
        ASSERT_EQ(pic.width, kW);
        ASSERT_EQ(pic.height, kH);
        for (int y = 0; y < kH; ++y) {
            EXPECT_EQ(std::memcmp(pic.At(0, y), pixels.data() + y * stride, std::size_t{kW} * 4), 0)
                << "row " << y;
        }
    }
}

TEST(PngWriter, LargeImagesComeBackWholeAndScreenshotsAreCompressed) {
    constexpr int kSide = 200;
    std::vector<std::uint8_t> noise(std::size_t{kSide} * kSide * 4);
    for (std::size_t i = 0; i < noise.size(); ++i) {
        // The i / 4096 term shifts the pattern every 4096 bytes; without it the bytes would repeat
        // every 256, and a lost or swapped block could go unnoticed.
        noise[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
    }
    const auto pic =
        sdltest::ReadPng(PngWriter::Encode(kSide, kSide, noise.data(), std::size_t{kSide} * 4));
    ASSERT_EQ(pic.rgba.size(), noise.size());
    EXPECT_EQ(pic.rgba, noise);

    // A screen is mostly flat night sky and thin lines: it must not be stored pixel for pixel.
    std::vector<std::uint8_t> screen(std::size_t{kSide} * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            std::uint8_t* p = &screen[(static_cast<std::size_t>(y) * kSide + x) * 4];
            const bool line = x % 20 == 0 || y % 20 == 0;
            p[0] = line ? 0x7F : 0x10;
            p[1] = line ? 0xB2 : 0x12;
            p[2] = line ? 0xFF : static_cast<std::uint8_t>(0x30 + y / 10);
            p[3] = 0xFF;
        }
    }
    const auto png = PngWriter::Encode(kSide, kSide, screen.data(), std::size_t{kSide} * 4);
    // The raw picture is 200 * 200 * 4 = 160000 bytes, so the file must stay below 16000.
    EXPECT_LT(png.size(), screen.size() / 10);
    EXPECT_EQ(sdltest::ReadPng(png).rgba, screen);
}

TEST(PngWriter, AnEmptyPictureOrAnUnwritablePathIsAnError) {
    const std::uint8_t pixel[4] = {};
    std::string error;
    EXPECT_FALSE(PngWriter::Write("/nonexistent-folder/x.png", 1, 1, pixel, 4, error));
    EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos) << error;
    error.clear();
    // The folder exists here, so the failure has to come from the empty size and not from the
    // path.
    EXPECT_FALSE(PngWriter::Write(::testing::TempDir() + "/empty.png", 0, 0, pixel, 4, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(PngWriter::Encode(0, 5, pixel, 4).empty());
}

}  // namespace
