#pragma once

#include <cstdint>
#include <vector>

namespace game::look {

// The game's icon, painted by the game's own painters: the hero, mouth open, chasing a super
// pellet across the night sky of the menus. It is made at build time for the installed icons,
// the web page's favicon and home-screen icons, and at start for the desktop window, so the
// game ships no picture files. Square and full-bleed, with the hero inside the middle 80 % a
// phone may cut a round or rounded mask from.
class IconArt {
  public:
    // `size` x `size` straight-alpha RGBA pixels, rows top to bottom, fully opaque.
    [[nodiscard]] static std::vector<std::uint8_t> Paint(int size);
};

}  // namespace game::look
