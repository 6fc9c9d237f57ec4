#include "game/look/IconArt.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using game::look::IconArt;

TEST(IconArt, TheHeroChasesAPelletAcrossTheNightSkyAtEverySize) {
    for (const int size : {16, 48, 192, 512}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> icon = IconArt::Paint(size);
        ASSERT_EQ(icon.size(), static_cast<std::size_t>(size) * size * 4);
        const auto at = [&](float fx, float fy) {
            return &icon[(static_cast<std::size_t>(fy * size) * size +
                          static_cast<int>(fx * size)) *
                         4];
        };
        for (std::size_t i = 3; i < icon.size(); i += 4) {
            ASSERT_EQ(icon[i], 255) << "a home screen shows no holes";
        }
        // The corners are the deep blue sky; the hero's warm yellow sits left of the middle,
        // below its mouth; the pellet glows right of it.
        for (const auto& [x, y] : {std::pair{0.02f, 0.02f}, {0.97f, 0.97f}, {0.02f, 0.97f}}) {
            const std::uint8_t* p = at(x, y);
            EXPECT_GT(p[2], p[0]);
            EXPECT_LT(p[0], 80);
        }
        const std::uint8_t* hero = at(0.25f, 0.62f);
        EXPECT_GT(hero[0], 200);
        EXPECT_GT(hero[1], 150);
        EXPECT_LT(hero[2], 120);
        const std::uint8_t* pellet = at(0.7f, 0.5f);
        EXPECT_GT(pellet[0], 180);
        // The hero fits inside the middle 80 %, which a round mask keeps.
        const std::uint8_t* edge = at(0.05f, 0.5f);
        EXPECT_LT(edge[0], 120);
    }
}

}  // namespace
