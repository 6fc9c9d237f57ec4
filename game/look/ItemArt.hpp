#pragma once

#include "engine/Raster.hpp"

namespace game::look {

using namespace engine::paint;

// The bonus items, one picture each: fruit, treasure and a few odd things, in the order of the
// level-to-item table (bonus0 first).
class ItemArt {
  public:
    static constexpr int kCount = 13;
    // Paints item `index` (0 to kCount - 1) centred in `r`; other indexes paint nothing.
    static void Paint(int index, Raster& r);
};

}  // namespace game::look
