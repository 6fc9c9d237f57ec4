/*
 * Paints the interface pictures, such as buttons, panels, switches, the lock and the menu sky,
 * from distance functions instead of image files. A shape is a function that is negative inside
 * and positive outside: the smaller of two joins them, the larger keeps their overlap, and
 * subtracting a number grows the shape. Coordinates have their origin at the picture's centre with
 * y pointing up. Layers cover one another in call order, so glows and shadows come first and rims
 * or glyphs last. The switches all start with Badge and end with StateTag.
 */
#include "game/look/InterfaceArt.hpp"

#include <cstdint>
#include <vector>

#include "game/look/ArtTools.hpp"

namespace game::look {

using namespace art;

void InterfaceArt::Button(Raster& r) {
    // The 0.1 margin leaves room for the glow, which would otherwise be cut off at the picture's
    // edge.
    const float bx = r.halfWidth() - 0.1f, by = r.halfHeight() - 0.1f;
    // Taking the shorter side keeps the corners rounded but never a full half circle: half sides
    // of 1.5 and 0.4 give a radius of 0.24.
    const float radius = std::min(bx, by) * 0.6f;
    const auto shape = [&](P p) { return sdf::Box(p, {}, bx, by, radius); };
    r.Glow(shape, Hex(0x5B7CFF, 0.35f), 0.05f);
    r.Fill(shape, [&](P p) {
        // The ramp is 0 at the top edge (p.y = by), 0.5 at the middle and 1 at the bottom. The
        // clamp holds the end colours for points just outside the shape.
        return Mix(Hex(0x5847D8), Hex(0x231C76), std::clamp((by - p.y) / (2.0f * by), 0.0f, 1.0f));
    });
    r.FillSoft(
        [&](P p) {
            // The sheen spans 0.03 to 0.87 of the half-height, so it stays in the upper half.
            return sdf::Box(p, {0.0f, by * 0.45f}, bx - 0.07f, by * 0.42f, radius * 0.8f);
        },
        WithAlpha(kWhite, 0.14f), 0.05f);
    r.Stroke(shape, Hex(0xA4BDFF, 0.9f), 0.025f);
}

// Uses the same box as Button and ButtonLit, so exchanging the pictures doesn't move the outline.
// The ramp runs from dark to light, the reverse of the raised button, and there is no glow.
void InterfaceArt::ButtonDown(Raster& r) {
    const float bx = r.halfWidth() - 0.1f, by = r.halfHeight() - 0.1f;
    const float radius = std::min(bx, by) * 0.6f;
    const auto shape = [&](P p) { return sdf::Box(p, {}, bx, by, radius); };
    r.Fill(shape, [&](P p) {
        return Mix(Hex(0x1A145C), Hex(0x3B30A8), std::clamp((by - p.y) / (2.0f * by), 0.0f, 1.0f));
    });
    // A shade along the top edge reads as the button pushed in below the page.
    r.FillSoft(
        [&](P p) {
            return sdf::Box(p, {0.0f, by - 0.04f}, bx - 0.05f, 0.05f, 0.05f);
        },
        Hex(0x000000, 0.35f), 0.06f);
    r.Stroke(shape, Hex(0xFFD84A, 0.95f), 0.03f);
}

void InterfaceArt::ButtonLit(Raster& r) {
    const float bx = r.halfWidth() - 0.1f, by = r.halfHeight() - 0.1f;
    const float radius = std::min(bx, by) * 0.6f;
    const auto shape = [&](P p) { return sdf::Box(p, {}, bx, by, radius); };
    // A wider, stronger glow than Button's, still narrower than the 0.1 margin.
    r.Glow(shape, Hex(0x8FA6FF, 0.6f), 0.08f);
    r.Fill(shape, [&](P p) {
        return Mix(Hex(0x6E5EF0), Hex(0x2E2690), std::clamp((by - p.y) / (2.0f * by), 0.0f, 1.0f));
    });
    r.FillSoft(
        [&](P p) {
            return sdf::Box(p, {0.0f, by * 0.45f}, bx - 0.07f, by * 0.42f, radius * 0.8f);
        },
        WithAlpha(kWhite, 0.2f), 0.05f);
    r.Stroke(shape, Hex(0xDCE6FF, 1.0f), 0.03f);
}

void InterfaceArt::FocusRing(Raster& r) {
    const float px = 1.0f / r.unit();  // one pixel, in local units
    // Half the ring's thickness, never under 2.5 pixels so that small pictures keep a visible
    // ring. At 50 pixels a unit it is 0.05; at 100 the pixel floor is 0.025 and 0.035 wins.
    const float line = std::max(2.5f * px, 0.035f);
    // The ring reaches `line` beyond this box, which puts its outer edge one pixel inside the
    // picture.
    const float bx = r.halfWidth() - line - px, by = r.halfHeight() - line - px;
    const float radius = std::min(bx, by) * 0.62f;
    const auto ring = [&](P p) { return std::abs(sdf::Box(p, {}, bx, by, radius)) - line; };
    // The dark band is wider and painted first, so it shows on both sides of the yellow ring and
    // sets it off from any background.
    r.Fill([&](P p) { return ring(p) - 0.6f * line; }, Hex(0x04061A, 0.7f));
    r.Fill(ring, Hex(0xFFD84A));
}

void InterfaceArt::LevelDone(Raster& r) {
    const auto disk = [](P p) { return sdf::Circle(p, {}, 0.86f); };
    r.Glow(disk, WithAlpha(kSwitchOn, 0.5f), 0.08f);
    r.Fill(disk, [](P p) {
        return Mix(Hex(0x5BF29A), Hex(0x1E9E5A), std::clamp((0.9f - p.y) / 1.8f, 0.0f, 1.0f));
    });
    r.Stroke(disk, Hex(0xE9FFF1), 0.06f);
    r.Fill(
        [](P p) {
            // The two strokes of the tick share the point (-0.12, -0.3), so the joint has no gap.
            return std::min(sdf::Segment(p, {-0.42f, 0.02f}, {-0.12f, -0.3f}, 0.12f),
                            sdf::Segment(p, {-0.12f, -0.3f}, {0.44f, 0.34f}, 0.12f));
        },
        Hex(0x07351C));
}

void InterfaceArt::MomentRing(Raster& r) {
    const auto ring = [](P p) { return std::abs(sdf::Length(p.x, p.y) - 0.78f) - 0.07f; };
    r.Glow(ring, WithAlpha(kWhite, 0.55f), 0.12f);
    r.Fill(ring, kWhite);
}

void InterfaceArt::MomentFlash(Raster& r) {
    r.FillSoft([](P p) { return sdf::Length(p.x, p.y) - 0.35f; }, WithAlpha(kWhite, 0.9f), 0.6f);
}

void InterfaceArt::SharePanel(Raster& r) {
    const float bx = r.halfWidth() - 0.03f, by = r.halfHeight() - 0.03f;
    // The corner radius may not exceed the shorter half side: with by at 0.1 it drops from 0.14 to
    // 0.1.
    const float radius = std::min(0.14f, std::min(bx, by));
    const auto shape = [&](P p) { return sdf::Box(p, {}, bx, by, radius); };
    r.Fill(shape, [&](P p) {
        return Mix(Hex(0x161C44, 0.97f), Hex(0x0B0F2A, 0.97f),
                   std::clamp((by - p.y) / (2.0f * by), 0.0f, 1.0f));
    });
    r.Stroke(shape, Hex(0x5B7CFF, 0.85f), 0.012f);
}

void InterfaceArt::Panel(Raster& r) {
    constexpr float kShadow = 0.07f;  // local units of soft shadow below the panel
    // The shadow's box ends kShadow above the picture's lower edge: its centre is at -0.02, so its
    // bottom is at -0.02 - by, or 0.07 - halfHeight. Changing the margin or either offset alone
    // upsets that room for the fade.
    const float bx = r.halfWidth() - kShadow - 0.02f, by = r.halfHeight() - kShadow - 0.02f;
    const float radius = std::min(0.13f, std::min(bx, by));
    const P c{0.0f, 0.02f};
    const auto shape = [&](P p) { return sdf::Box(p, c, bx, by, radius); };
    r.FillSoft(
        [&](P p) {
            return sdf::Box(p, {0.0f, c.y - 0.04f}, bx, by, radius);
        },
        Hex(0x000000, 0.6f), kShadow);
    r.Glow(shape, Hex(0x5B7CFF, 0.3f), 0.015f);
    r.Fill(shape, [&](P p) {
        // The panel sits off centre, so c.y is part of the ramp; without it the colours would not
        // start at the panel's top edge.
        return Mix(Hex(0x2C2688, 0.98f), Hex(0x120E42, 0.98f),
                   std::clamp((c.y + by - p.y) / (2.0f * by), 0.0f, 1.0f));
    });
    r.FillSoft(
        [&](P p) {
            return sdf::Box(p, {0.0f, c.y + by - 0.09f}, bx - 0.05f, 0.06f, radius * 0.6f);
        },
        WithAlpha(kWhite, 0.07f), 0.04f);
    r.Stroke(shape, Hex(0xA4BDFF, 0.9f), 0.01f);
}

// The shared disk under the switches and the pause sign. It must be painted before the glyph,
// which it would otherwise cover. `lit` colours the glow and rim only while `on` is true; the off
// state uses fixed greys.
void InterfaceArt::Badge(Raster& r, bool on, Rgba lit) {
    const auto disk = [](P p) { return sdf::Circle(p, {}, 0.88f); };
    r.Glow(disk, WithAlpha(on ? lit : Hex(0x4A4F7A), 0.45f), 0.06f);
    const Rgba top = on ? kBadgeTop : Hex(0x2E3150), bottom = on ? kBadgeBottom : Hex(0x16172A);
    r.Fill(disk,
           [=](P p) { return Mix(top, bottom, std::clamp((0.9f - p.y) / 1.8f, 0.0f, 1.0f)); });
    Gloss(r, {-0.2f, 0.5f}, 0.5f, 0.22f, on ? 0.12f : 0.06f);
    r.Stroke(disk, on ? lit : Hex(0x5A618F), 0.045f);
}

// Writes ON or OFF with strokes, so no font is needed. It comes last in each switch because the
// pill overlaps the badge's lower part.
void InterfaceArt::StateTag(Raster& r, bool on) {
    const P c{0.0f, -0.7f};
    const auto pill = [&](P p) { return sdf::Box(p, c, 0.4f, 0.17f, 0.17f); };
    r.Fill([&](P p) { return pill(p) - 0.04f; }, Hex(0x0B0F2A));
    r.Fill(pill, on ? kSwitchOn : Hex(0x4A4F6E));
    const Rgba ink = on ? Hex(0x08301A) : Hex(0xE2E6F5);
    constexpr float kH = 0.085f, kW = 0.028f;  // letter half-height and stroke
    const auto o = [&](P p, float x) {
        // The absolute value turns the ellipse into an outline that reaches kW to either side, so
        // a stroke is 0.056 thick.
        return std::abs(sdf::Ellipse(p, {c.x + x, c.y}, 0.065f, kH)) - kW;
    };
    const auto bar = [&](P p, P a, P b) { return sdf::Segment(p, a, b, kW); };
    if (on) {
        r.Fill(
            [&](P p) {
                // The N is two uprights and a diagonal from top left to bottom right. With the O
                // at -0.11 the word spans about -0.20 to 0.22, nearly centred on the pill.
                const float n = std::min({bar(p, {0.05f, c.y - kH}, {0.05f, c.y + kH}),
                                          bar(p, {0.19f, c.y - kH}, {0.19f, c.y + kH}),
                                          bar(p, {0.05f, c.y + kH}, {0.19f, c.y - kH})});
                return std::min(o(p, -0.11f), n);
            },
            ink);
        return;
    }
    r.Fill(
        [&](P p) {
            float d = o(p, -0.19f);
            // Each pass adds one F: an upright, a top arm of 0.1 and a shorter middle arm of 0.08.
            for (const float x : {-0.02f, 0.14f}) {
                d = std::min({d, bar(p, {x, c.y - kH}, {x, c.y + kH}),
                              bar(p, {x, c.y + kH}, {x + 0.1f, c.y + kH}),
                              bar(p, {x, c.y}, {x + 0.08f, c.y})});
            }
            return d;
        },
        ink);
}

void InterfaceArt::SoundSwitch(Raster& r, bool on) {
    Badge(r, on, kSwitchOn);
    const Rgba glyph = on ? Hex(0xF2F6FF) : kOffGrey;
    const std::vector<P> cone{{-0.46f, 0.15f},  {-0.26f, 0.15f},  {-0.02f, 0.38f},
                              {-0.02f, -0.38f}, {-0.26f, -0.15f}, {-0.46f, -0.15f}};
    // The points follow the speaker's outline in order; subtracting 0.03 swells it a little and
    // rounds its corners.
    r.Fill([&](P p) { return sdf::Polygon(p, cone) - 0.03f; }, glyph);
    if (on) {
        for (const float radius : {0.22f, 0.4f}) {
            r.Fill(
                [&](P p) {
                    const float ring = std::abs(sdf::Length(p.x + 0.02f, p.y) - radius) - 0.045f;
                    // The larger distance keeps only the part of the ring inside the wedge. Rings
                    // and wedge share the centre (-0.02, 0), so the sound waves open evenly to the
                    // right.
                    return std::max(ring, sdf::Wedge(p, {-0.02f, 0.0f}, 0.0f, 0.8f));
                },
                glyph);
        }
        StateTag(r, true);
        return;
    }
    r.Fill(
        [](P p) {
            // The cross takes the place of the waves, to the right of the speaker.
            return std::min(sdf::Segment(p, {0.16f, -0.15f}, {0.44f, 0.15f}, 0.05f),
                            sdf::Segment(p, {0.16f, 0.15f}, {0.44f, -0.15f}, 0.05f));
        },
        kAlarm);
    StateTag(r, false);
}

void InterfaceArt::MusicSwitch(Raster& r, bool on) {
    Badge(r, on, kSwitchOn);
    const Rgba glyph = on ? Hex(0xF2F6FF) : kOffGrey;
    const std::vector<P> beam{{-0.13f, 0.42f}, {0.4f, 0.52f}, {0.4f, 0.36f}, {-0.13f, 0.26f}};
    const auto notes = [&](P p) {
        // Moves the whole glyph 0.02 right and 0.02 down, by shifting the sampled point the
        // opposite way.
        const P q{p.x - 0.02f, p.y + 0.02f};
        // Rot takes the point into the note head's own turned frame, so the ellipse is measured at
        // the origin. The tilt of 0.35 radians is about 20 degrees.
        float d = sdf::Ellipse(Rot(q, {-0.27f, -0.3f}, 0.35f), {}, 0.16f, 0.115f);
        d = std::min(d, sdf::Ellipse(Rot(q, {0.27f, -0.2f}, 0.35f), {}, 0.16f, 0.115f));
        // The stems end inside the slanted beam, at 0.36 on the left and 0.46 on the right; a
        // change to the beam's points must keep them covered.
        d = std::min(d, sdf::Segment(q, {-0.14f, -0.27f}, {-0.14f, 0.36f}, 0.035f));
        d = std::min(d, sdf::Segment(q, {0.4f, -0.17f}, {0.4f, 0.46f}, 0.035f));
        return std::min(d, sdf::Polygon(q, beam));
    };
    r.Fill(notes, glyph);
    if (!on) {
        const auto slash = [](P p) {
            return sdf::Segment(p, {-0.52f, -0.52f}, {0.52f, 0.52f}, 0.05f);
        };
        // A dark slash twice as wide goes below the red one and cuts a gap between it and the
        // notes.
        r.Fill([&](P p) { return slash(p) - 0.05f; }, Hex(0x16172A));
        r.Fill(slash, kAlarm);
    }
    StateTag(r, on);
}

void InterfaceArt::HapticsSwitch(Raster& r, bool on) {
    Badge(r, on, kSwitchOn);
    const Rgba glyph = on ? Hex(0xF2F6FF) : kOffGrey;
    // A phone, with the buzz on either side of it while on.
    const auto phone = [](P p) {
        return std::abs(sdf::Box(p, {0.0f, 0.08f}, 0.2f, 0.36f, 0.07f)) - 0.04f;
    };
    r.Fill(phone, glyph);
    r.Fill([](P p) { return sdf::Box(p, {0.0f, -0.18f}, 0.05f, 0.03f, 0.02f); }, glyph);
    if (on) {
        for (const float side : {-1.0f, 1.0f}) {
            r.Fill(
                [side](P p) {
                    // Multiplying each x by `side` mirrors the zigzag, so the three joined strokes
                    // serve both sides of the phone.
                    float d = sdf::Segment(p, {side * 0.34f, 0.26f}, {side * 0.42f, 0.16f}, 0.035f);
                    d = std::min(
                        d, sdf::Segment(p, {side * 0.42f, 0.16f}, {side * 0.34f, 0.04f}, 0.035f));
                    return std::min(
                        d, sdf::Segment(p, {side * 0.34f, 0.04f}, {side * 0.42f, -0.08f}, 0.035f));
                },
                glyph);
        }
    } else {
        r.Fill([](P p) { return sdf::Segment(p, {-0.42f, -0.3f}, {0.42f, 0.46f}, 0.05f); }, kAlarm);
    }
    StateTag(r, on);
}

void InterfaceArt::Pause(Raster& r) {
    Badge(r, true, kNeon);
    for (const float x : {-0.17f, 0.17f}) {
        r.Fill([x](P p) { return sdf::Box(p, {x, 0.0f}, 0.085f, 0.33f, 0.05f); }, Hex(0xF2F6FF));
    }
}

void InterfaceArt::Lock(Raster& r) {
    const auto shackle = [](P p) {
        const float arc =
            std::max(std::abs(sdf::Length(p.x, p.y - 0.22f) - 0.32f) - 0.085f, 0.22f - p.y);
        const float legs = std::min(sdf::Box(p, {-0.32f, 0.07f}, 0.085f, 0.15f),
                                    sdf::Box(p, {0.32f, 0.07f}, 0.085f, 0.15f));
        return std::min(arc, legs);
    };
    r.Glow(shackle, Hex(0xC8D4FF, 0.25f), 0.04f);
    r.Fill(shackle, [](P p) {
        return Mix(Hex(0xEEF2FF), Hex(0x8F9AC6), std::clamp((p.x + 0.4f) / 0.8f, 0.0f, 1.0f));
    });
    const auto body = [](P p) { return sdf::Box(p, {0.0f, -0.38f}, 0.6f, 0.42f, 0.13f); };
    // Painted after the shackle to hide the ends of its legs, which reach down to -0.08 while the
    // body's top is at 0.04.
    Glossy(r, body, kGold, {-0.3f, -0.1f}, 1.1f);
    r.Fill(
        [](P p) {
            return std::min(sdf::Circle(p, {0.0f, -0.3f}, 0.11f),
                            sdf::Box(p, {0.0f, -0.5f}, 0.045f, 0.15f, 0.03f));
        },
        Hex(0x5A2E00));
}

void InterfaceArt::Background(Raster& r) {
    const float hh = r.halfHeight(), hw = r.halfWidth();
    const float glowReach = 0.55f * std::min(hw, hh);
    // The colours worked out once, not once a pixel of a picture the size of the screen.
    static constexpr Rgba kTop = Hex(0x141C52), kMiddle = Hex(0x0C1238), kBottom = Hex(0x060A22),
                          kGlow = Hex(0x4A2F9A);
    r.Cover([=](P p) {
        const float t = std::clamp((hh - p.y) / (2.0f * hh), 0.0f, 1.0f);
        // Both halves give kMiddle at t = 0.5, so there is no visible step. At t = 0.25 the colour
        // is halfway between kTop and kMiddle.
        const Rgba sky =
            t < 0.5f ? Mix(kTop, kMiddle, t / 0.5f) : Mix(kMiddle, kBottom, (t - 0.5f) / 0.5f);
        // The glow is at its full 18 % within 0.1 of its centre, then fades smoothly: one
        // glowReach further out about 6.6 % is left.
        const float d = std::max(sdf::Length(p.x, p.y - 0.35f * hh) - 0.1f, 0.0f);
        return Mix(sky, kGlow, 0.18f * std::exp(-d / glowReach));
    });
    // Stars from a fixed seed: the same sky at every size.
    std::uint32_t seed = 0x9E3779B9u;
    // The unsigned product wraps around by design. The top 24 bits divided by 2^24 give a value
    // from 0 up to but not including 1, which a float holds exactly.
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    const float pixel = 1.0f / r.unit();
    // The number of stars follows the pixel area: 1280 x 720 gives 354, and a tiny picture still
    // gets 12.
    const int count = std::max(12, r.width() * r.height() / 2600);
    for (int i = 0; i < count; ++i) {
        // The order of the draws is part of the picture: braces evaluate x before y, then come
        // brightness and tint. An extra draw would move all later stars.
        const P s{(next() * 2.0f - 1.0f) * hw, (next() * 2.0f - 1.0f) * hh};
        const float bright = next();
        // From 0.5 to 1.8 pixels in radius. Squaring the brightness keeps large stars rare: 0.5
        // gives about 0.83 pixels.
        const float size = pixel * (0.5f + 1.3f * bright * bright);
        // The second draw happens only if the first misses, so about 30 % of the stars are bluish,
        // 14 % warm and the rest white.
        const Rgba tint = next() < 0.3f ? Hex(0xBFD0FF) : (next() < 0.2f ? Hex(0xFFE2B8) : kWhite);
        // Limits the work to a small patch around the star, since testing the whole picture for
        // each star would be slow.
        const Bounds around = Bounds::Around(s, size * 6.0f);
        if (bright > 0.8f) {
            r.Glow([&](P p) { return sdf::Circle(p, s, size); }, WithAlpha(tint, 0.25f),
                   size * 1.5f, around);
        }
        r.Fill([&](P p) { return sdf::Circle(p, s, size); }, WithAlpha(tint, 0.35f + 0.6f * bright),
               around);
    }
}

}  // namespace game::look
