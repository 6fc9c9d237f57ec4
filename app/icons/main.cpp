// orbivale-icons: paints the game's icon with its own art code into PNG files, one a size, for
// the installed desktop icons and the web page's favicon and home-screen icons.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/sdl/PngWriter.hpp"
#include "game/look/IconArt.hpp"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: orbivale-icons FOLDER SIZE...  (writes FOLDER/icon-SIZE.png)\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (end == argv[i] || *end != '\0' || size < 16 || size > 1024) {
            std::fprintf(stderr,
                         "orbivale-icons: %s: a size is a whole number of pixels, 16 to 1024\n",
                         argv[i]);
            return 2;
        }
        const int n = static_cast<int>(size);
        const std::vector<std::uint8_t> rgba = game::look::IconArt::Paint(n);
        const std::string path = folder + "/icon-" + std::to_string(n) + ".png";
        std::string error;
        if (!engine::sdl::PngWriter::Write(path, n, n, rgba.data(), static_cast<std::size_t>(n) * 4,
                                           error)) {
            std::fprintf(stderr, "orbivale-icons: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
