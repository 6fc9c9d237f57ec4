/*
 * Composes the icon in memory: the menu sky is copied into a byte buffer as the opaque base, then
 * the pellet and the hero are painted on small rasters of their own and blended over it. The hero
 * comes last so that it covers the pellet where the two meet.
 */
#include "game/look/IconArt.hpp"

#include <algorithm>

#include "engine/Raster.hpp"
#include "game/look/InterfaceArt.hpp"
#include "game/look/SpriteArt.hpp"

namespace game::look {

namespace {

// Lays `top` (straight alpha) over `out` (opaque, straight alpha) at pixel (x0, y0).
void Over(std::vector<std::uint8_t>& out, int size, const Raster& top, int x0, int y0) {
    for (int y = 0; y < top.height(); ++y) {
        for (int x = 0; x < top.width(); ++x) {
            const int ox = x0 + x, oy = y0 + y;
            // Clips to the icon, so a picture may hang over an edge without writing outside the
            // buffer.
            if (ox < 0 || oy < 0 || ox >= size || oy >= size) {
                continue;
            }
            const Rgba c = top.At(x, y);
            std::uint8_t* p = &out[(static_cast<std::size_t>(oy) * size + ox) * 4];
            for (int k = 0; k < 3; ++k) {
                const float src = k == 0 ? c.r : (k == 1 ? c.g : c.b);
                // Source-over blend: a white pixel at alpha 0.25 over a channel of 0.4 gives 0.25
                // + 0.3 = 0.55. The fourth byte is left alone, so the icon stays opaque.
                const float v = src * c.a + (static_cast<float>(p[k]) / 255.0f) * (1.0f - c.a);
                p[k] = static_cast<std::uint8_t>(Raster::Byte(v));
            }
        }
    }
}

}  // namespace

std::vector<std::uint8_t> IconArt::Paint(int size) {
    // Zero or a negative size becomes a single pixel.
    size = std::max(size, 1);
    Raster sky(size, size);
    InterfaceArt::Background(sky);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Rgba c = sky.At(x, y);
            std::uint8_t* p = &out[(static_cast<std::size_t>(y) * size + x) * 4];
            p[0] = static_cast<std::uint8_t>(Raster::Byte(c.r));
            p[1] = static_cast<std::uint8_t>(Raster::Byte(c.g));
            p[2] = static_cast<std::uint8_t>(Raster::Byte(c.b));
            p[3] = 255;
        }
    }
    const SpriteArt art;
    // The pellet it is after, right of centre; the hero, larger, left of it.
    const int pellet = std::max(1, size * 22 / 100);
    Raster ahead(pellet, pellet);
    art.Paint("superPellet", ahead, 0.0f);
    // At size 100 the pellet is 22 wide and starts at x = 59, while the hero's raster covers 12 to
    // 67.
    Over(out, size, ahead, size * 70 / 100 - pellet / 2, size / 2 - pellet / 2);
    const int hero = std::max(1, size * 56 / 100);
    Raster body(hero, hero);
    art.Paint("heroIdle", body, 0.0f);
    Over(out, size, body, size * 40 / 100 - hero / 2, size / 2 - hero / 2);
    return out;
}

}  // namespace game::look
