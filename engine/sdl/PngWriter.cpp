/*
 * Encodes RGBA pixels as a PNG in memory and, on request, writes the bytes to a file. Both public
 * methods go through Compress, where an empty result means failure; Write passes the reason on and
 * Encode drops it. In the browser build Compress always fails, so neither produces a picture.
 */
#include "engine/sdl/PngWriter.hpp"

#include <cstring>
#include <fstream>

#ifndef __EMSCRIPTEN__
#include <png.h>
#endif

namespace engine::sdl {

namespace {

#ifndef __EMSCRIPTEN__
// libpng's simplified writer, which reports its errors in the image rather than by a long jump.
std::vector<std::uint8_t> Compress(int width, int height, const std::uint8_t* rgba,
                                   std::size_t stride, std::string& error) {
    if (width <= 0 || height <= 0 || rgba == nullptr) {
        error = "an empty picture";
        return {};
    }
    png_image image;
    // Fields not set below must be zero, since the library reads them as well.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // The simplified writer counts a row's stride in samples, one byte each here.
    const auto rowStride = static_cast<png_int_32>(stride);
    png_alloc_size_t size = 0;
    // With no buffer, this call only works out the size; the second one takes that size as the
    // room it has and sets it to the bytes written.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rgba, rowStride, nullptr) == 0) {
        error = image.message;
        png_image_free(&image);
        return {};
    }
    std::vector<std::uint8_t> out(size);
    if (png_image_write_to_memory(&image, out.data(), &size, 0, rgba, rowStride, nullptr) == 0) {
        error = image.message;
        png_image_free(&image);
        return {};
    }
    out.resize(size);
    return out;
}
#else
std::vector<std::uint8_t> Compress(int, int, const std::uint8_t*, std::size_t, std::string& error) {
    error = "the browser build writes no pictures";
    return {};
}
#endif

}  // namespace

std::vector<std::uint8_t> PngWriter::Encode(int width, int height, const std::uint8_t* rgba,
                                            std::size_t stride) {
    std::string error;
    return Compress(width, height, rgba, stride, error);
}

bool PngWriter::Write(const std::string& path, int width, int height, const std::uint8_t* rgba,
                      std::size_t stride, std::string& error) {
    std::string why;
    // Encoding comes before opening, so a picture that cannot be encoded leaves an existing file
    // as it was.
    const auto bytes = Compress(width, height, rgba, stride, why);
    if (bytes.empty()) {
        error = path + ": cannot be encoded (" + why + ")";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = path + ": cannot be opened for writing";
        return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a full disk may only show now; the stream is
    // therefore tested after it.
    out.close();
    if (!out) {
        error = path + ": writing failed";
        return false;
    }
    return true;
}

}  // namespace engine::sdl
