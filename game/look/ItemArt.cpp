/*
 * Paints the bonus items, one function per item, picked by index through a table at the end. The
 * painters share a raster space centred on (0, 0) with y up and keep their shapes within about 1
 * of it. They work back to front: stems or hidden parts first, then the lit body, then highlights
 * and details. In the distance shapes below zero is inside, so `max(a, -b)` cuts `b` out of `a`.
 */
#include "game/look/ItemArt.hpp"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "game/look/ArtTools.hpp"

namespace game::look {

using namespace art;

namespace {

void Cherries(Raster& r) {
    // The lower ends lie inside the two fruits, which are painted later and cover them.
    const auto stems = [](P p) {
        return std::min(sdf::Segment(p, {-0.32f, -0.2f}, {0.08f, 0.62f}, 0.045f),
                        sdf::Segment(p, {0.32f, -0.32f}, {0.08f, 0.62f}, 0.045f));
    };
    r.Fill(stems, kLeafDark);
    r.Fill(
        [](P p) {
            // Here and in the other leaves `Rot` supplies the centre and the tilt, so the ellipse
            // itself sits at the origin.
            return sdf::Ellipse(Rot(p, {0.32f, 0.62f}, -0.35f), {}, 0.24f, 0.1f);
        },
        kLeaf);
    for (const P c : {P{-0.33f, -0.4f}, P{0.33f, -0.5f}}) {
        Glossy(
            r, [c](P p) { return sdf::Circle(p, c, 0.3f); }, Hex(0xFF7086),
            {c.x - 0.1f, c.y + 0.12f}, 0.45f);
        Gloss(r, {c.x - 0.1f, c.y + 0.12f}, 0.08f, 0.05f, 0.7f);
    }
}

void Strawberry(Raster& r) {
    const std::vector<P> tip{{-0.58f, 0.2f}, {0.58f, 0.2f}, {0.0f, -0.78f}};
    const auto berry = [&](P p) {
        // The smooth union rounds the seam between the round top and the triangular tip.
        return sdf::SmoothUnion(sdf::Circle(p, {0.0f, 0.1f}, 0.56f), sdf::Polygon(p, tip), 0.25f);
    };
    Glossy(r, berry, Hex(0xFF3050), {-0.2f, 0.25f}, 1.1f);
    for (int row = 0; row < 4; ++row) {
        for (int col = -2; col <= 2; ++col) {
            // Odd rows shift by half the 0.2 spacing, so the seeds are staggered.
            const P s{static_cast<float>(col) * 0.2f + ((row & 1) != 0 ? 0.1f : 0.0f),
                      0.28f - row * 0.22f};
            // Asks the berry's own shape whether the seed has room: a spot outside it or less than
            // 0.1 from its edge is dropped. The last spot of the bottom row, (0.5, -0.38), is
            // beside the narrow tip and gets no seed.
            if (berry(s) > -0.1f) {
                continue;
            }
            r.Fill([s](P p) { return sdf::Ellipse(p, s, 0.03f, 0.05f); }, Hex(0xFFE68A),
                   Bounds::Around(s, 0.1f));
        }
    }
    for (int i = 0; i < 5; ++i) {
        // Five leaves fan out around straight up in steps of 0.55 radians. The middle one has a =
        // pi / 2, so its centre is (0, 0.67) and it isn't turned.
        const float a = kPi / 2.0f + (static_cast<float>(i) - 2.0f) * 0.55f;
        const P c{0.28f * std::cos(a), 0.55f + 0.12f * std::sin(a)};
        r.Fill([&](P p) { return sdf::Ellipse(Rot(p, c, a - kPi / 2.0f), {}, 0.09f, 0.22f); },
               kLeaf, Bounds::Around(c, 0.3f));
    }
    r.Fill([](P p) { return sdf::Segment(p, {0.0f, 0.6f}, {0.05f, 0.85f}, 0.04f); }, kLeafDark);
}

void Orange(Raster& r) {
    const auto fruit = [](P p) { return sdf::Circle(p, {0.0f, -0.08f}, 0.72f); };
    Glossy(r, fruit, Hex(0xFF9D1F), {-0.28f, 0.2f}, 1.2f);
    // A fixed seed gives the same pores on each painting.
    std::uint32_t seed = 7u;
    for (int i = 0; i < 40; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float a = static_cast<float>(seed >> 8) / (1u << 24) * 2.0f * kPi;
        seed = seed * 1664525u + 1013904223u;
        // The square root spreads the pores evenly over the disk, which would otherwise crowd the
        // centre: a draw of 0.25 lands at 0.31, half the reach, since a quarter of the area lies
        // within it. The reach of 0.62 keeps them inside the fruit's 0.72.
        const float d = std::sqrt(static_cast<float>(seed >> 8) / (1u << 24)) * 0.62f;
        const P c{d * std::cos(a), -0.08f + d * std::sin(a)};
        r.Fill([c](P p) { return sdf::Circle(p, c, 0.018f); }, Hex(0xD9700A, 0.5f),
               Bounds::Around(c, 0.05f));
    }
    Gloss(r, {-0.28f, 0.25f}, 0.2f, 0.11f, 0.55f);
    r.Fill([](P p) { return sdf::Segment(p, {0.0f, 0.6f}, {0.02f, 0.76f}, 0.04f); }, kStem);
    r.Fill([](P p) { return sdf::Ellipse(Rot(p, {0.2f, 0.74f}, 0.4f), {}, 0.22f, 0.09f); }, kLeaf);
}

void Apple(Raster& r) {
    const auto fruit = [](P p) {
        float d = sdf::SmoothUnion(sdf::Ellipse(p, {-0.2f, -0.06f}, 0.44f, 0.6f),
                                   sdf::Ellipse(p, {0.2f, -0.06f}, 0.44f, 0.6f), 0.15f);
        // Negating the distance before and after turns the smooth union into a smooth cut, which
        // makes the dent at the stem; the next line makes a smaller one at the bottom.
        d = -sdf::SmoothUnion(-d, sdf::Circle(p, {0.0f, 0.6f}, 0.13f), 0.12f);
        return -sdf::SmoothUnion(-d, sdf::Circle(p, {0.0f, -0.72f}, 0.07f), 0.1f);
    };
    Glossy(r, fruit, Hex(0x7ADB4E), {-0.28f, 0.2f}, 1.2f);
    Gloss(r, {-0.3f, 0.2f}, 0.17f, 0.1f, 0.6f);
    r.Fill([](P p) { return sdf::Segment(p, {0.0f, 0.45f}, {0.08f, 0.85f}, 0.045f); }, kStem);
    r.Fill(
        [](P p) {
            return sdf::Ellipse(Rot(p, {0.3f, 0.76f}, 0.35f), {}, 0.22f, 0.09f);
        },
        kLeafDark);
}

void Grapes(Raster& r) {
    // Listed from the top row down. Neighbours are 0.32 apart but 0.38 wide, so they overlap and
    // each lower row lies over the one above.
    constexpr std::array<P, 10> berries{
        P{-0.48f, 0.3f}, P{-0.16f, 0.3f}, P{0.16f, 0.3f},   P{0.48f, 0.3f},  P{-0.32f, 0.0f},
        P{0.0f, 0.0f},   P{0.32f, 0.0f},  P{-0.16f, -0.3f}, P{0.16f, -0.3f}, P{0.0f, -0.6f}};
    r.Fill([](P p) { return sdf::Segment(p, {0.0f, 0.45f}, {0.1f, 0.82f}, 0.045f); }, kStem);
    r.Fill(
        [](P p) {
            return sdf::Ellipse(Rot(p, {-0.22f, 0.66f}, -0.4f), {}, 0.24f, 0.1f);
        },
        kLeaf);
    for (const P c : berries) {
        Glossy(
            r, [c](P p) { return sdf::Circle(p, c, 0.19f); }, Hex(0xB884FF),
            {c.x - 0.07f, c.y + 0.08f}, 0.3f);
        Gloss(r, {c.x - 0.07f, c.y + 0.08f}, 0.05f, 0.035f, 0.7f);
    }
}

void Melon(Raster& r) {
    const P c{0.0f, 0.3f};
    // `p.y - c.y` is negative below the cut, so `max` keeps the lower half of the disk.
    const auto slice = [c](P p) { return std::max(sdf::Circle(p, c, 0.86f), p.y - c.y); };
    r.Glow(slice, Hex(0xFF7090, 0.3f), 0.05f);
    r.Fill(slice, Hex(0x3FAE3A));
    // The same half disk at radii 0.86, 0.76 and 0.7 leaves a green rind 0.1 thick and a pale band
    // of 0.06 around the flesh.
    r.Fill([&](P p) { return std::max(sdf::Circle(p, c, 0.76f), p.y - c.y); }, Hex(0xF4FFE9));
    r.Fill([&](P p) { return std::max(sdf::Circle(p, c, 0.7f), p.y - c.y); },
           [c](P p) {
               return Mix(Hex(0xFF6B86), Hex(0xFF2F57), std::clamp((c.y - p.y) / 0.7f, 0.0f, 1.0f));
           });
    for (const P s :
         {P{-0.35f, 0.05f}, P{0.0f, -0.1f}, P{0.35f, 0.05f}, P{-0.15f, -0.3f}, P{0.17f, -0.28f}}) {
        r.Fill([s](P p) { return sdf::Ellipse(p, s, 0.035f, 0.06f); }, Hex(0x2A1530),
               Bounds::Around(s, 0.1f));
    }
    r.FillSoft(
        [&](P p) {
            return std::max(sdf::Ellipse(p, {-0.3f, 0.22f}, 0.3f, 0.05f), p.y - c.y);
        },
        WithAlpha(kWhite, 0.35f), 0.04f);
}

void Bell(Raster& r) {
    const std::vector<P> flare{{-0.42f, 0.25f}, {0.42f, 0.25f}, {0.7f, -0.45f}, {-0.7f, -0.45f}};
    const auto bell = [&](P p) {
        const float dome = sdf::Circle(p, {0.0f, 0.22f}, 0.42f);
        // The flare's top corners are as far apart as the dome is wide, so the blend has no step
        // at the shoulder.
        const float d = sdf::SmoothUnion(dome, sdf::Polygon(p, flare), 0.12f);
        return std::min(d, sdf::Box(p, {0.0f, -0.5f}, 0.74f, 0.09f, 0.08f));
    };
    // The hanging ring and the clapper go first; the bell then covers the parts that reach into
    // it.
    r.Fill([](P p) { return std::abs(sdf::Length(p.x, p.y - 0.72f) - 0.09f) - 0.035f; }, kGoldDark);
    r.Fill([](P p) { return sdf::Circle(p, {0.0f, -0.66f}, 0.13f); }, kGoldDark);
    Glossy(r, bell, kGold, {-0.25f, 0.3f}, 1.2f);
    Gloss(r, {-0.2f, 0.32f}, 0.1f, 0.2f, 0.5f);
}

void Key(Raster& r) {
    constexpr float a = 0.7f;
    const auto key = [](P p) {
        // The key is laid out flat along the x axis and turned as a whole by 0.7 radians, about 40
        // degrees.
        const P q = Rot(p, {0.0f, 0.0f}, a);
        const float ring =
            std::max(sdf::Circle(q, {-0.48f, 0.0f}, 0.34f), -sdf::Circle(q, {-0.48f, 0.0f}, 0.14f));
        // The shaft begins at x = -0.22, inside the ring's metal (-0.34 to -0.14), so it joins the
        // ring without entering the hole.
        float d = std::min(ring, sdf::Box(q, {0.28f, 0.0f}, 0.5f, 0.1f, 0.04f));
        d = std::min(d, sdf::Box(q, {0.66f, -0.18f}, 0.09f, 0.16f, 0.03f));
        return std::min(d, sdf::Box(q, {0.4f, -0.15f}, 0.07f, 0.12f, 0.03f));
    };
    Glossy(r, key, Hex(0x4FEFC0), {-0.4f, 0.2f}, 1.3f);
}

void Gem(Raster& r) {
    const P tl{-0.38f, 0.56f}, tr{0.38f, 0.56f}, gl{-0.74f, 0.2f}, gr{0.74f, 0.2f};
    const P tip{0.0f, -0.78f}, m1{-0.3f, 0.2f}, m2{0.3f, 0.2f};
    // The inner points `m1` and `m2` are left out: they belong to the facets, not to the
    // silhouette.
    const std::vector<P> outline{tl, tr, gr, tip, gl};
    r.Glow([&](P p) { return sdf::Polygon(p, outline); }, Hex(0x5FE8FF, 0.4f), 0.07f);
    const std::array<std::pair<std::vector<P>, Rgba>, 6> facets{{
        {{tl, tr, m2, m1}, Hex(0xB8F6FF)},
        {{gl, tl, m1}, Hex(0x7FE9FF)},
        {{tr, gr, m2}, Hex(0x3CC8F0)},
        {{gl, m1, tip}, Hex(0x48D8FF)},
        {{m1, m2, tip}, Hex(0x2BB4EA)},
        {{m2, gr, tip}, Hex(0x1689C9)},
    }};
    for (const auto& facet : facets) {
        const std::vector<P>& poly = facet.first;
        // Growing each facet by 0.004 makes neighbours overlap slightly, so no background shows
        // through the seams.
        r.Fill([&poly](P p) { return sdf::Polygon(p, poly) - 0.004f; }, facet.second);
    }
    r.Stroke([&](P p) { return sdf::Polygon(p, outline); }, Hex(0xE8FDFF, 0.8f), 0.015f);
    Gloss(r, {-0.3f, 0.42f}, 0.12f, 0.06f, 0.7f);
}

void Crown(Raster& r) {
    const std::vector<P> points{{-0.66f, -0.36f}, {-0.74f, 0.42f}, {-0.36f, 0.06f}, {0.0f, 0.6f},
                                {0.36f, 0.06f},   {0.74f, 0.42f},  {0.66f, -0.36f}};
    const auto crown = [&](P p) {
        return std::min(sdf::Polygon(p, points) - 0.03f,
                        sdf::Box(p, {0.0f, -0.46f}, 0.7f, 0.14f, 0.05f));
    };
    Glossy(r, crown, kGold, {-0.3f, 0.1f}, 1.3f);
    // The balls sit 0.04 above the three upper points. With the light at the ball's own centre,
    // the shading is brightest in the middle.
    for (const P tipBall : {P{-0.74f, 0.46f}, P{0.0f, 0.64f}, P{0.74f, 0.46f}}) {
        Glossy(
            r, [tipBall](P p) { return sdf::Circle(p, tipBall, 0.1f); }, Hex(0xFFF1A8), tipBall,
            0.2f);
    }
    const std::array<std::pair<P, Rgba>, 3> jewels{{{{-0.38f, -0.46f}, Hex(0x4FE3FF)},
                                                    {{0.0f, -0.46f}, Hex(0xFF3D6E)},
                                                    {{0.38f, -0.46f}, Hex(0x6CFF7A)}}};
    for (const auto& jewel : jewels) {
        const P c = jewel.first;
        Glossy(
            r, [c](P p) { return sdf::Circle(p, c, 0.09f); }, jewel.second,
            {c.x - 0.03f, c.y + 0.03f}, 0.15f);
    }
}

void Mushroom(Raster& r) {
    // The stalk's top is at y = -0.06 and the cap is cut off at -0.08, so the cap, painted later,
    // hides the join.
    const auto stalk = [](P p) { return sdf::Box(p, {0.0f, -0.42f}, 0.28f, 0.36f, 0.14f); };
    Glossy(r, stalk, Hex(0xFFF0D8), {-0.1f, -0.3f}, 0.7f);
    for (const float x : {-0.1f, 0.1f}) {
        r.Fill([x](P p) { return sdf::Ellipse(p, {x, -0.42f}, 0.04f, 0.065f); }, kInk);
    }
    const auto cap = [](P p) {
        // `-0.08f - p.y` is positive below y = -0.08, which gives the cap its flat underside.
        return std::max(sdf::Ellipse(p, {0.0f, 0.04f}, 0.82f, 0.62f), -0.08f - p.y);
    };
    Glossy(r, cap, Hex(0xFF3E62), {-0.3f, 0.45f}, 1.2f);
    for (const P s :
         {P{-0.45f, 0.18f}, P{0.0f, 0.42f}, P{0.42f, 0.2f}, P{-0.12f, 0.06f}, P{0.25f, 0.46f}}) {
        r.Fill([s](P p) { return sdf::Circle(p, s, 0.1f); }, Hex(0xFFF6F0),
               Bounds::Around(s, 0.15f));
    }
}

void Star(Raster& r) {
    std::vector<P> pts;
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart and starting straight up, alternate between radius 0.9 and
        // 0.4. The first is at (0, 0.85) after the shift of 0.05 down.
        const float a = kPi / 2.0f + static_cast<float>(i) * kPi / 5.0f;
        const float rad = (i & 1) != 0 ? 0.4f : 0.9f;
        pts.push_back({rad * std::cos(a), rad * std::sin(a) - 0.05f});
    }
    const auto star = [&](P p) { return sdf::Polygon(p, pts) - 0.05f; };
    Glossy(r, star, Hex(0xFFE04A), {-0.2f, 0.25f}, 1.0f);
    for (const float x : {-0.14f, 0.14f}) {
        r.Fill([x](P p) { return sdf::Ellipse(p, {x, 0.02f}, 0.05f, 0.08f); }, kInk);
    }
    r.Fill(
        [](P p) {
            // A ring around (0, -0.06), cut to the part below y = -0.08, leaves a smile.
            return std::max(std::abs(sdf::Length(p.x, p.y + 0.06f) - 0.12f) - 0.025f, p.y + 0.08f);
        },
        kInk);
}

void Planet(Raster& r) {
    constexpr float tilt = -0.35f;
    const auto ring = [](P p) {
        const P q = Rot(p, {}, tilt);
        return std::abs(sdf::Ellipse(q, {}, 0.88f, 0.26f)) - 0.05f;
    };
    // The ring is split along its own long axis, measured in the tilted frame: the back half goes
    // under the ball and the front half over it, so the ring seems to pass around the planet.
    const auto back = [&](P p) { return std::max(ring(p), -Rot(p, {}, tilt).y); };
    const auto front = [&](P p) { return std::max(ring(p), Rot(p, {}, tilt).y); };
    r.Fill(back, Hex(0xFFD98A));
    Glossy(
        r, [](P p) { return sdf::Circle(p, {}, 0.48f); }, Hex(0xE07BFF), {-0.18f, 0.2f}, 0.8f);
    r.Fill(
        [](P p) {
            // A stripe along y = 0.08 - 0.2x, falling to the right like the ring and clipped just
            // inside the ball's edge of 0.48.
            return std::max(std::abs(p.y - 0.08f + 0.2f * p.x) - 0.05f, sdf::Circle(p, {}, 0.46f));
        },
        Hex(0xFFB0F2, 0.6f));
    r.Fill(front, Hex(0xFFE7A8));
    Gloss(r, {-0.2f, 0.24f}, 0.1f, 0.06f, 0.7f);
}

using BonusPainter = void (*)(Raster&);
// The position is the item's index: 0 is `Cherries`, 12 is `Planet`. Reordering changes which
// picture an index gives, and the list must fill all `kCount` places, because `Paint` calls the
// entry without a null check.
constexpr std::array<BonusPainter, ItemArt::kCount> kBonusItems{
    Cherries, Strawberry, Orange, Apple,    Grapes, Melon, Bell,
    Key,      Gem,        Crown,  Mushroom, Star,   Planet};

}  // namespace

// An index outside the table leaves the raster as it was.
void ItemArt::Paint(int index, Raster& r) {
    if (index >= 0 && index < kCount) {
        kBonusItems[static_cast<std::size_t>(index)](r);
    }
}

}  // namespace game::look
