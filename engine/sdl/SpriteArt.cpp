/*
 * Paints the game's pictures from code: a sprite name leads to a painter, a function that fills a
 * Raster with shapes given as signed distances, negative inside. The SpriteArt constructor
 * registers the painters and groups animation frames into clips; Paint looks a name up and runs
 * its painter, while FrameAt turns a clip and an elapsed time into the frame name to hand to
 * Paint. Painters work around the origin with y up and lay shapes from back to front, so the order
 * of their calls decides what covers what. Directions are the numbers 0 to 3 for up, down, left
 * and right throughout.
 */
#include "engine/sdl/SpriteArt.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <tuple>

namespace engine::sdl {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The palette: a night sky, neon lines and warm candy colours on top.
constexpr Rgba kWhite = Hex(0xFFFFFF);
constexpr Rgba kInk = Hex(0x141B4D);  // pupils, keyholes, dark details
constexpr Rgba kHeroLight = Hex(0xFFF4B0);
constexpr Rgba kHeroMid = Hex(0xFFC635);
constexpr Rgba kHeroDark = Hex(0xEE8A0C);
constexpr Rgba kLeaf = Hex(0x63D24A);
constexpr Rgba kLeafDark = Hex(0x2F8A2E);
constexpr Rgba kStem = Hex(0x8A5A2B);
constexpr Rgba kGold = Hex(0xFFD54A);
constexpr Rgba kGoldDark = Hex(0xD9861A);
constexpr Rgba kBadgeTop = Hex(0x34419F);
constexpr Rgba kBadgeBottom = Hex(0x161B56);
constexpr Rgba kNeon = Hex(0x7FB2FF);
constexpr Rgba kOffGrey = Hex(0x8E96BE);
constexpr Rgba kAlarm = Hex(0xFF4D6D);

// Turns `p` by minus `angle` about `c` and returns the offset from `c`, not a point on the
// picture. A shape tested with the result is therefore described around the origin, lying along x,
// and shows up turned by plus `angle`: with a quarter turn the point one unit above `c` becomes
// (1, 0), so a tip drawn towards +x points up.
P Rot(P p, P c, float angle) {
    const float s = std::sin(-angle), co = std::cos(-angle);
    const float x = p.x - c.x, y = p.y - c.y;
    return {x * co - y * s, x * s + y * co};
}

// Black is given the colour's own alpha, so mixing changes the shade and leaves the opacity alone;
// Lighten does the same with white.
Rgba Darken(Rgba c, float k) {
    return Mix(c, Hex(0x000000, c.a), k);
}
Rgba Lighten(Rgba c, float k) {
    return Mix(c, Hex(0xFFFFFF, c.a), k);
}

// A light from the upper left: bright near `light`, deep far from it.
auto Shaded(Rgba base, P light, float reach) {
    // Captures by copy, because the returned function outlives these parameters. The two branches
    // meet at the plain base colour at 45% of `reach`; beyond the full reach the clamp holds the
    // darkest tone.
    return [=](P p) {
        const float t = std::clamp(sdf::Length(p.x - light.x, p.y - light.y) / reach, 0.0f, 1.0f);
        return t < 0.45f ? Mix(Lighten(base, 0.45f), base, t / 0.45f)
                         : Mix(base, Darken(base, 0.35f), (t - 0.45f) / 0.55f);
    };
}

// A soft white highlight. The blur is 0.35 of the shorter radius and the bounds reach 1.5 times
// the longer one, so even a round spot, which ends at about 1.35 radii, stays inside them.
void Gloss(Raster& r, P c, float rx, float ry, float alpha) {
    r.FillSoft([=](P p) { return sdf::Ellipse(p, c, rx, ry); }, WithAlpha(kWhite, alpha),
               0.35f * std::min(rx, ry), Bounds::Around(c, std::max(rx, ry) * 1.5f));
}

// A shape with a glow behind, a lit fill, a thin darker rim and a glint.
template <class Sdf>
void Glossy(Raster& r, const Sdf& shape, Rgba base, P light, float reach) {
    // The glow goes down first so that the fill covers its inner part. The highlight spot is
    // separate: painters that want one call Gloss afterwards.
    r.Glow(shape, WithAlpha(Lighten(base, 0.2f), 0.28f), 0.05f);
    r.Fill(shape, Shaded(base, light, reach));
    // Turns the shape into a band just inside its edge: the value is negative where the distance
    // lies between -0.04 and 0, so the rim never widens the silhouette.
    r.Fill([&](P p) { return std::abs(shape(p) + 0.02f) - 0.02f; },
           WithAlpha(Darken(base, 0.5f), 0.55f));
}

// ------------------------------------------------------------------ hero

struct HeroLook {
    // These fields are filled by position, as in HeroLook{0.5f, 0.0f, 0.8f, 1.0f}, so their order
    // is part of how the struct is used: swapping two floats would still compile.
    float mouth{0.45f};  // half-angle of the mouth, radians
    float facing{0.0f};  // direction the mouth opens, radians
    float radius{0.86f};
    float alpha{1.0f};
};

// Paints the hero in one pose. Everything after the body is intersected with it by taking the
// larger of two distances, so the mouth cuts through highlight and eye as well.
void PaintHero(Raster& r, const HeroLook& h) {
    const P c{0.0f, 0.0f};
    const auto body = [&](P p) {
        const float d = sdf::Circle(p, c, h.radius);
        // Below this half-angle no wedge is cut, which gives a full disc instead of a hairline
        // slit.
        return h.mouth > 0.001f ? sdf::Cut(d, sdf::Wedge(p, c, h.facing, h.mouth)) : d;
    };
    // The details are placed for a radius of 0.86; `k` scales their positions and sizes for other
    // radii, such as the 0.8 of the "life" sprite.
    const float k = h.radius / 0.86f;
    r.Glow(body, Hex(0xFFB02E, 0.32f * h.alpha), 0.07f);
    const auto shade = Shaded(kHeroMid, {-0.32f * k, 0.38f * k}, 1.3f * k);
    r.Fill(body, [&](P p) {
        Rgba s = shade(p);
        s.a *= h.alpha;
        return s;
    });
    r.Fill([&](P p) { return std::abs(body(p) + 0.025f) - 0.025f; },
           Hex(0xC96A00, 0.55f * h.alpha));
    const P glint{-0.3f * k, 0.44f * k};
    r.FillSoft([&](P p) { return std::max(sdf::Ellipse(p, glint, 0.24f * k, 0.13f * k), body(p)); },
               WithAlpha(kWhite, 0.6f * h.alpha), 0.08f * k);
    // The eye sits above the mouth; a mouth opened wide swallows it.
    const P eye{0.12f * k, 0.5f * k};
    // The usual eye lies about 1.34 radians round from +x. With the mouth facing up (1.57) and
    // already open by 0.3, it would be gone from the first death frame, so it moves to the left,
    // where it lasts until the half-angle passes about 0.73.
    const P eyeSeen = h.facing > 1.0f ? P{-0.34f * k, 0.38f * k} : eye;
    r.Fill([&](P p) { return std::max(sdf::Circle(p, eyeSeen, 0.1f * k), body(p)); },
           WithAlpha(kInk, h.alpha));
    r.Fill(
        [&](P p) {
            return std::max(
                sdf::Circle(p, {eyeSeen.x - 0.03f * k, eyeSeen.y + 0.035f * k}, 0.03f * k),
                body(p));
        },
        WithAlpha(kWhite, 0.9f * h.alpha));
}

// The hero's end: the mouth opens upward until nothing is left, then a ring of sparks.
void PaintHeroDeath(Raster& r, int frame, int frames) {
    // Runs from 0 on the first frame to 1 on the last, so `frames` must be at least 2. With 23
    // frames the step is 1/22: frames 0 to 14 fold the hero, 15 to 21 show sparks and 22 stays
    // empty.
    const float t = static_cast<float>(frame) / static_cast<float>(frames - 1);
    constexpr float kFoldEnd = 0.68f;
    if (t < kFoldEnd) {
        const float f = t / kFoldEnd;
        HeroLook h;
        h.facing = kPi / 2.0f;
        // Eases the half-angle from 0.3 to a half turn, slow at both ends; at a half turn the
        // wedge has taken the whole disc. The radius shrinks evenly from 0.86 to 0.66 meanwhile.
        h.mouth = 0.3f + (kPi - 0.3f) * f * f * (3.0f - 2.0f * f);
        h.radius = 0.86f - 0.2f * f;
        PaintHero(r, h);
        return;
    }
    // The sparks would have faded to zero opacity here, so nothing is painted and the animation
    // ends on an empty picture.
    if (frame == frames - 1) {
        return;
    }
    // Restarts at 0 when the fold ends, moving the sparks outwards from radius 0.15 to 0.85 while
    // they fade and shrink to half size.
    const float s = (t - kFoldEnd) / (1.0f - kFoldEnd);
    const float ring = 0.15f + 0.7f * s;
    const float fade = 1.0f - s;
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * kPi / 4.0f;
        const P spark{ring * std::cos(a), ring * std::sin(a)};
        const float size = 0.13f * (1.0f - 0.5f * s);
        // Two crossed bars, each four times as long as it is thick, joined by taking the smaller
        // distance.
        const auto star = [&](P p) {
            const float dx = std::abs(p.x - spark.x), dy = std::abs(p.y - spark.y);
            return std::min(std::max(dx - size, dy - size * 0.25f),
                            std::max(dy - size, dx - size * 0.25f));
        };
        r.Glow(star, WithAlpha(kHeroMid, 0.5f * fade), 0.05f, Bounds::Around(spark, 0.3f));
        r.Fill(star, WithAlpha(kHeroLight, fade), Bounds::Around(spark, 0.3f));
    }
}

// ------------------------------------------------------------------ ghosts

enum class GhostKind { Normal, FrightBlue, FrightWhite, EyesOnly };

// The unit step for a direction, in the order kDirections uses for names. A number outside 0 to 3
// gives no direction, which leaves the eyes looking straight ahead.
P DirectionOf(int dir) {
    constexpr std::array<P, 4> dirs{P{0.0f, 1.0f}, P{0.0f, -1.0f}, P{-1.0f, 0.0f}, P{1.0f, 0.0f}};
    return dir >= 0 && dir < 4 ? dirs[static_cast<std::size_t>(dir)] : P{};
}

// Distance to a ghost's outline: a disc for the head joined to a box whose lower edge is a wave.
// The two frames differ only in the phase of that wave.
float GhostBody(P p, int frame) {
    constexpr float kHalf = 0.78f, kTop = 0.08f, kWave = 0.075f;
    const float dome = sdf::Circle(p, {0.0f, kTop}, kHalf);
    // Fits exactly three waves across the width of 1.56. Shifting by half a wave for the other
    // frame swaps crests and troughs, which makes the skirt ripple.
    const float k = 3.0f * kPi / kHalf;
    const float phase = frame == 0 ? 0.0f : kPi;
    const float bottom = -0.8f + kWave * std::cos(k * p.x + phase);
    const float slope = kWave * k * std::sin(k * p.x + phase);
    // The vertical gap to a sloping edge overstates the true distance. Dividing by the slope's
    // length corrects that, by up to about 1.35 at the steepest point, so the rim and glow keep an
    // even width along the wave. The slope is only squared, so its sign does not matter.
    const float skirt = (bottom - p.y) / std::sqrt(1.0f + slope * slope);
    const float box = std::max({std::abs(p.x) - kHalf, skirt, p.y - kTop});
    return std::min(dome, box);
}

// Paints both eyes, shifting the whites a little in the direction of travel and the pupils
// further. `glow` above zero adds a halo, used when the eyes are drawn without a body.
void PaintEyes(Raster& r, int dir, float glow) {
    const P d = DirectionOf(dir);
    for (const float side : {-1.0f, 1.0f}) {
        const P white{side * 0.3f + d.x * 0.08f, 0.22f + d.y * 0.07f};
        const auto sclera = [&](P p) { return sdf::Ellipse(p, white, 0.2f, 0.25f); };
        if (glow > 0.0f) {
            r.Glow(sclera, WithAlpha(Hex(0xBFD4FF), glow), 0.06f, Bounds::Around(white, 0.6f));
        }
        r.Fill(
            sclera,
            [&](P p) {
                return Mix(kWhite, Hex(0xD9E2FF),
                           std::clamp(0.3f - (p.y - white.y) * 2.0f, 0.0f, 1.0f));
            },
            Bounds::Around(white, 0.3f));
        // The offset is as large as the white allows: looking right, the right pupil ends at 0.47
        // + 0.11 = 0.58, exactly where the white ends at 0.38 + 0.2.
        const P pupil{white.x + d.x * 0.09f, white.y + d.y * 0.12f};
        r.Fill([&](P p) { return sdf::Circle(p, pupil, 0.11f); }, Hex(0x1E2C8C),
               Bounds::Around(pupil, 0.15f));
        r.Fill(
            [&](P p) {
                return sdf::Circle(p, {pupil.x - 0.035f, pupil.y + 0.04f}, 0.035f);
            },
            WithAlpha(kWhite, 0.9f), Bounds::Around(pupil, 0.15f));
    }
}

// `colour` is ignored for EyesOnly, which returns before the body is painted, and `dir` matters
// only where PaintEyes is called. The frightened kinds have a fixed face and pass -1.
void PaintGhost(Raster& r, Rgba colour, GhostKind kind, int dir, int frame) {
    if (kind == GhostKind::EyesOnly) {
        PaintEyes(r, dir, 0.35f);
        return;
    }
    const auto body = [frame](P p) { return GhostBody(p, frame); };
    r.Glow(body, WithAlpha(colour, 0.35f), 0.07f);
    // Shades by height rather than by a point light: lighter at the top, the plain colour at y =
    // 0.17, darker towards the skirt.
    r.Fill(body, [&](P p) {
        const float t = std::clamp((0.85f - p.y) / 1.7f, 0.0f, 1.0f);
        return t < 0.4f ? Mix(Lighten(colour, 0.4f), colour, t / 0.4f)
                        : Mix(colour, Darken(colour, 0.32f), (t - 0.4f) / 0.6f);
    });
    r.Fill([&](P p) { return std::abs(body(p) + 0.025f) - 0.025f; },
           WithAlpha(Darken(colour, 0.45f), 0.5f));
    Gloss(r, {-0.36f, 0.52f}, 0.17f, 0.1f, 0.55f);
    if (kind == GhostKind::Normal) {
        PaintEyes(r, dir, 0.0f);
        return;
    }
    const Rgba feature = kind == GhostKind::FrightBlue ? Hex(0xFFD6B8) : Hex(0xFF3558);
    for (const float side : {-1.0f, 1.0f}) {
        const P e{side * 0.27f, 0.24f};
        r.Fill([&](P p) { return sdf::Box(p, e, 0.085f, 0.095f, 0.05f); }, feature,
               Bounds::Around(e, 0.2f));
    }
    constexpr int kTeeth = 6;
    // A zigzag of six strokes from x = -0.5 to 0.5. Even strokes rise from -0.34 to -0.20 and odd
    // ones fall back, so each starts where the one before it ended. The large starting distance
    // simply loses to the first stroke.
    const auto mouth = [&](P p) {
        float d = 1e9f;
        for (int i = 0; i < kTeeth; ++i) {
            const float x0 = -0.5f + static_cast<float>(i) / kTeeth;
            const float x1 = -0.5f + static_cast<float>(i + 1) / kTeeth;
            const float y0 = -0.27f + ((i & 1) != 0 ? 0.07f : -0.07f);
            const float y1 = -0.27f + ((i & 1) != 0 ? -0.07f : 0.07f);
            d = std::min(d, sdf::Segment(p, {x0, y0}, {x1, y1}, 0.045f));
        }
        return d;
    };
    // The box has to enclose the strokes with their thickness, x within 0.545 either way and y
    // from -0.385 to -0.155; widen it if the mouth grows.
    r.Fill(mouth, feature, Bounds{-0.65f, -0.45f, 0.65f, -0.1f});
}

// ------------------------------------------------------------------ board pieces

void PaintPellet(Raster& r, float ppw, bool super) {
    // Pellets keep a fixed size in the world, so the radius is given in world units, and `fit` is
    // the largest share of the picture they may take.
    const float worldRadius = super ? 0.3f : 0.11f;
    const float fit = super ? 0.6f : 0.7f;
    // Converts world units to pixels and then to picture units. With 40 pixels to a world unit and
    // 20 to a picture unit, a small pellet gets 0.11 * 40 / 20 = 0.22 and a super pellet 0.6.
    // Without a positive scale the pellet takes its largest size.
    const float rad = ppw > 0.0f ? std::min(fit, worldRadius * ppw / r.unit()) : fit;
    const P c{0.0f, 0.0f};
    const auto dot = [&](P p) { return sdf::Circle(p, c, rad); };
    if (super) {
        r.Glow(dot, Hex(0xFF8FB8, 0.55f), rad * 0.45f);
        r.Fill(dot, [&](P p) {
            const float t = std::clamp(
                sdf::Length(p.x + 0.3f * rad, p.y - 0.35f * rad) / (1.5f * rad), 0.0f, 1.0f);
            return t < 0.5f ? Mix(kWhite, Hex(0xFFE28A), t / 0.5f)
                            : Mix(Hex(0xFFE28A), Hex(0xFF9A6A), (t - 0.5f) / 0.5f);
        });
        Gloss(r, {-0.3f * rad, 0.38f * rad}, 0.32f * rad, 0.2f * rad, 0.8f);
        return;
    }
    r.Glow(dot, Hex(0xFFB46B, 0.4f), rad * 0.7f);
    r.Fill(dot, [&](P p) {
        const float t =
            std::clamp(sdf::Length(p.x + 0.3f * rad, p.y - 0.3f * rad) / (1.4f * rad), 0.0f, 1.0f);
        return Mix(Hex(0xFFF6E4), Hex(0xFFC27E), t);
    });
}

// `dir` indexes the table directly, with no fallback like the one in DirectionOf, so it must be 0
// to 3.
void PaintArrow(Raster& r, int dir) {
    constexpr std::array<float, 4> angles{kPi / 2.0f, -kPi / 2.0f, kPi, 0.0f};
    const float a = angles[static_cast<std::size_t>(dir)];
    const std::vector<P> tri{{0.52f, 0.0f}, {-0.32f, 0.5f}, {-0.32f, -0.5f}};
    // The triangle is written pointing right and the sample point is turned instead. Subtracting
    // 0.1 grows it by that much, which rounds the corners and puts the tip at 0.05 + 0.52 + 0.1 =
    // 0.67.
    const auto shape = [&](P p) { return sdf::Polygon(Rot(p, {0.05f, 0.0f}, a), tri) - 0.1f; };
    r.Glow(shape, Hex(0x44FFC0, 0.4f), 0.08f);
    r.Fill(shape, [&](P p) {
        // Samples the gradient in the arrow's own frame, so the light end is at the tip in all
        // four directions.
        const P q = Rot(p, {}, a);
        return Mix(Hex(0xDFFFF3), Hex(0x52E8B0), std::clamp((0.5f - q.x) / 0.9f, 0.0f, 1.0f));
    });
}

// ------------------------------------------------------------------ interface

void PaintButton(Raster& r) {
    // Sized from the raster's own half extents, so a wide button keeps an even margin of 0.1 and
    // corners set by its shorter side: for a 2 by 1 half size the corner radius is 0.9 * 0.6 =
    // 0.54.
    const float bx = r.halfWidth() - 0.1f, by = r.halfHeight() - 0.1f;
    const float radius = std::min(bx, by) * 0.6f;
    const auto shape = [&](P p) { return sdf::Box(p, {}, bx, by, radius); };
    r.Glow(shape, Hex(0x5B7CFF, 0.35f), 0.05f);
    r.Fill(shape, [&](P p) {
        return Mix(Hex(0x5847D8), Hex(0x231C76), std::clamp((by - p.y) / (2.0f * by), 0.0f, 1.0f));
    });
    r.FillSoft(
        [&](P p) {
            return sdf::Box(p, {0.0f, by * 0.45f}, bx - 0.07f, by * 0.42f, radius * 0.8f);
        },
        WithAlpha(kWhite, 0.14f), 0.05f);
    r.Stroke(shape, Hex(0xA4BDFF, 0.9f), 0.025f);
}

// The round backdrop shared by the speaker, notes and pause icons, which call it first and paint
// their glyph over it. Only the halo and ring tell on from off here; the disc stays the same.
void PaintBadge(Raster& r, bool on) {
    const auto disk = [](P p) { return sdf::Circle(p, {}, 0.88f); };
    r.Glow(disk, WithAlpha(on ? Hex(0x5C8DFF) : Hex(0x4A4F7A), 0.35f), 0.05f);
    r.Fill(disk, [](P p) {
        return Mix(kBadgeTop, kBadgeBottom, std::clamp((0.9f - p.y) / 1.8f, 0.0f, 1.0f));
    });
    Gloss(r, {-0.2f, 0.5f}, 0.5f, 0.22f, 0.12f);
    r.Stroke(disk, on ? kNeon : Hex(0x5A618F), 0.035f);
}

void PaintSpeaker(Raster& r, bool on) {
    PaintBadge(r, on);
    const Rgba glyph = on ? Hex(0xF2F6FF) : kOffGrey;
    const std::vector<P> cone{{-0.46f, 0.15f},  {-0.26f, 0.15f},  {-0.02f, 0.38f},
                              {-0.02f, -0.38f}, {-0.26f, -0.15f}, {-0.46f, -0.15f}};
    r.Fill([&](P p) { return sdf::Polygon(p, cone) - 0.03f; }, glyph);
    if (on) {
        for (const float radius : {0.22f, 0.4f}) {
            r.Fill(
                [&](P p) {
                    // A ring around the cone's mouth, cut down to the wedge that opens to the
                    // right by 0.8 radians each way, leaves one arc of a sound wave.
                    const float ring = std::abs(sdf::Length(p.x + 0.02f, p.y) - radius) - 0.045f;
                    return std::max(ring, sdf::Wedge(p, {-0.02f, 0.0f}, 0.0f, 0.8f));
                },
                glyph);
        }
        return;
    }
    r.Fill(
        [](P p) {
            return std::min(sdf::Segment(p, {0.16f, -0.15f}, {0.44f, 0.15f}, 0.05f),
                            sdf::Segment(p, {0.16f, 0.15f}, {0.44f, -0.15f}, 0.05f));
        },
        kAlarm);
}

void PaintNotes(Raster& r, bool on) {
    PaintBadge(r, on);
    const Rgba glyph = on ? Hex(0xF2F6FF) : kOffGrey;
    const std::vector<P> beam{{-0.13f, 0.42f}, {0.4f, 0.52f}, {0.4f, 0.36f}, {-0.13f, 0.26f}};
    const auto notes = [&](P p) {
        const P q{p.x - 0.02f, p.y + 0.02f};
        // Rot already returns the offset from the note head's centre, so the ellipse is tested
        // around the origin; giving it the centre again would move it twice.
        float d = sdf::Ellipse(Rot(q, {-0.27f, -0.3f}, 0.35f), {}, 0.16f, 0.115f);
        d = std::min(d, sdf::Ellipse(Rot(q, {0.27f, -0.2f}, 0.35f), {}, 0.16f, 0.115f));
        d = std::min(d, sdf::Segment(q, {-0.14f, -0.27f}, {-0.14f, 0.36f}, 0.035f));
        d = std::min(d, sdf::Segment(q, {0.4f, -0.17f}, {0.4f, 0.46f}, 0.035f));
        return std::min(d, sdf::Polygon(q, beam));
    };
    r.Fill(notes, glyph);
    if (!on) {
        const auto slash = [](P p) {
            return sdf::Segment(p, {-0.52f, -0.52f}, {0.52f, 0.52f}, 0.05f);
        };
        // A wider stroke in the badge's dark colour goes first, 0.1 to each side against 0.05 for
        // the red one, and leaves a gap that separates the slash from the notes.
        r.Fill([&](P p) { return slash(p) - 0.05f; }, kBadgeBottom);
        r.Fill(slash, kAlarm);
    }
}

void PaintPause(Raster& r) {
    PaintBadge(r, true);
    for (const float x : {-0.17f, 0.17f}) {
        r.Fill([x](P p) { return sdf::Box(p, {x, 0.0f}, 0.085f, 0.33f, 0.05f); }, Hex(0xF2F6FF));
    }
}

void PaintLock(Raster& r) {
    const auto shackle = [](P p) {
        // The upper half of a ring, cut at y = 0.22, exactly where the straight legs end. The legs
        // reach down to -0.08, below the body's top edge at 0.04, so the body painted later hides
        // their ends.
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
    Glossy(r, body, kGold, {-0.3f, -0.1f}, 1.1f);
    r.Fill(
        [](P p) {
            return std::min(sdf::Circle(p, {0.0f, -0.3f}, 0.11f),
                            sdf::Box(p, {0.0f, -0.5f}, 0.045f, 0.15f, 0.03f));
        },
        Hex(0x5A2E00));
}

void PaintBackground(Raster& r) {
    const float hh = r.halfHeight(), hw = r.halfWidth();
    const float glowReach = 0.55f * std::min(hw, hh);
    // A constant negative distance counts as inside everywhere, so this fill covers the whole
    // raster.
    r.Fill([](P) { return -1.0f; }, [=](P p) {
        const float t = std::clamp((hh - p.y) / (2.0f * hh), 0.0f, 1.0f);
        const Rgba sky = t < 0.5f ? Mix(Hex(0x141C52), Hex(0x0C1238), t / 0.5f)
                                  : Mix(Hex(0x0C1238), Hex(0x060A22), (t - 0.5f) / 0.5f);
        const float d = std::max(sdf::Length(p.x, p.y - 0.35f * hh) - 0.1f, 0.0f);
        // A faint violet haze above the centre, at most 18% of the mix, fading exponentially with
        // a reach tied to the shorter side.
        return Mix(sky, Hex(0x4A2F9A), 0.18f * std::exp(-d / glowReach));
    });
    // Stars from a fixed seed: the same sky at every size.
    std::uint32_t seed = 0x9E3779B9u;
    // A small generator whose unsigned arithmetic wraps by definition. The upper 24 bits fit a
    // float exactly, so the result is at least 0 and always below 1. Each call moves the sequence
    // on, so adding or removing one changes the stars that follow.
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    const float pixel = 1.0f / r.unit();
    // One star for 2600 pixels, so 540 by 960 gives 199, and small pictures still get 12.
    // Positions are fractions of the half extents, so a larger picture of the same shape repeats
    // the smaller one's stars and adds more.
    const int count = std::max(12, r.width() * r.height() / 2600);
    for (int i = 0; i < count; ++i) {
        // Braces evaluate the two calls from left to right, which fixes which number becomes x and
        // which y.
        const P s{(next() * 2.0f - 1.0f) * hw, (next() * 2.0f - 1.0f) * hh};
        const float bright = next();
        // Measured in pixels, so stars do not swell with the picture: a radius from 0.5 to 1.8.
        // Squaring the brightness keeps the middle of the range small, about 0.83 at brightness
        // 0.5.
        const float size = pixel * (0.5f + 1.3f * bright * bright);
        // Three in ten are bluish, a fifth of the rest (14% overall) warm, and the others white.
        // The second number is drawn only when the first did not choose blue.
        const Rgba tint = next() < 0.3f ? Hex(0xBFD0FF) : (next() < 0.2f ? Hex(0xFFE2B8) : kWhite);
        const Bounds around = Bounds::Around(s, size * 6.0f);
        if (bright > 0.8f) {
            r.Glow([&](P p) { return sdf::Circle(p, s, size); }, WithAlpha(tint, 0.25f),
                   size * 1.5f, around);
        }
        r.Fill([&](P p) { return sdf::Circle(p, s, size); }, WithAlpha(tint, 0.35f + 0.6f * bright),
               around);
    }
}

// ------------------------------------------------------------------ bonus items

void Cherries(Raster& r) {
    // Painted before the fruit, which covers the stems' lower ends.
    const auto stems = [](P p) {
        return std::min(sdf::Segment(p, {-0.32f, -0.2f}, {0.08f, 0.62f}, 0.045f),
                        sdf::Segment(p, {0.32f, -0.32f}, {0.08f, 0.62f}, 0.045f));
    };
    r.Fill(stems, kLeafDark);
    r.Fill(
        [](P p) {
            return sdf::Ellipse(Rot(p, {0.32f, 0.62f}, -0.35f), {}, 0.24f, 0.1f);
        },
        kLeaf);
    for (const P c : {P{-0.33f, -0.4f}, P{0.33f, -0.5f}}) {
        Glossy(
            r, [c](P p) { return sdf::Circle(p, c, 0.3f); }, Hex(0xFF3B55),
            {c.x - 0.1f, c.y + 0.12f}, 0.45f);
        Gloss(r, {c.x - 0.1f, c.y + 0.12f}, 0.08f, 0.05f, 0.7f);
    }
}

void Strawberry(Raster& r) {
    const std::vector<P> tip{{-0.58f, 0.2f}, {0.58f, 0.2f}, {0.0f, -0.78f}};
    const auto berry = [&](P p) {
        // The smooth join melts the round top into the triangular tip, where a plain union would
        // leave visible creases at the sides.
        return sdf::SmoothUnion(sdf::Circle(p, {0.0f, 0.1f}, 0.56f), sdf::Polygon(p, tip), 0.25f);
    };
    Glossy(r, berry, Hex(0xFF3050), {-0.2f, 0.25f}, 1.1f);
    for (int row = 0; row < 4; ++row) {
        for (int col = -2; col <= 2; ++col) {
            // Odd rows move half a column to the right, which staggers the seeds.
            const P s{static_cast<float>(col) * 0.2f + ((row & 1) != 0 ? 0.1f : 0.0f),
                      0.28f - row * 0.22f};
            // Asks the berry's own distance function, so a seed outside the fruit or within 0.1 of
            // its edge is left out and the grid needs no fitting to the outline.
            if (berry(s) > -0.1f) {
                continue;
            }
            r.Fill([s](P p) { return sdf::Ellipse(p, s, 0.03f, 0.05f); }, Hex(0xFFE68A),
                   Bounds::Around(s, 0.1f));
        }
    }
    for (int i = 0; i < 5; ++i) {
        // Fans five leaves about the vertical in steps of 0.55 radians. Each ellipse is long in y,
        // hence the turn by `a` less a quarter circle to point it outwards.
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
    // A fixed seed of its own, so the speckles fall in the same places each time the orange is
    // painted.
    std::uint32_t seed = 7u;
    for (int i = 0; i < 40; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float a = static_cast<float>(seed >> 8) / (1u << 24) * 2.0f * kPi;
        seed = seed * 1664525u + 1013904223u;
        // The square root spreads the dots evenly over the area; a plain random distance would
        // crowd them at the centre. The farthest lies 0.62 out, inside the fruit's radius of 0.72.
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
        const float d = sdf::SmoothUnion(sdf::Circle(p, {-0.24f, -0.08f}, 0.56f),
                                         sdf::Circle(p, {0.24f, -0.08f}, 0.56f), 0.2f);
        // Bites a round dent out of the top by intersecting with the outside of a small circle;
        // the stem painted later starts inside it.
        return std::max(d, -sdf::Circle(p, {0.0f, 0.58f}, 0.16f));
    };
    Glossy(r, fruit, Hex(0x74D64B), {-0.28f, 0.2f}, 1.2f);
    Gloss(r, {-0.3f, 0.2f}, 0.17f, 0.1f, 0.6f);
    r.Fill([](P p) { return sdf::Segment(p, {0.0f, 0.45f}, {0.08f, 0.8f}, 0.045f); }, kStem);
    r.Fill(
        [](P p) {
            return sdf::Ellipse(Rot(p, {0.3f, 0.72f}, 0.35f), {}, 0.22f, 0.09f);
        },
        kLeafDark);
}

void Grapes(Raster& r) {
    // Painted in this order, so where berries overlap the later one lies in front.
    constexpr std::array<P, 9> berries{P{-0.42f, 0.3f},   P{0.0f, 0.3f},    P{0.42f, 0.3f},
                                       P{-0.22f, -0.02f}, P{0.22f, -0.02f}, P{-0.42f, -0.02f},
                                       P{0.0f, -0.34f},   P{0.24f, -0.34f}, P{0.05f, -0.62f}};
    r.Fill([](P p) { return sdf::Segment(p, {0.0f, 0.48f}, {0.12f, 0.82f}, 0.045f); }, kStem);
    r.Fill(
        [](P p) {
            return sdf::Ellipse(Rot(p, {-0.22f, 0.68f}, -0.4f), {}, 0.24f, 0.1f);
        },
        kLeaf);
    for (const P c : berries) {
        Glossy(
            r, [c](P p) { return sdf::Circle(p, c, 0.2f); }, Hex(0x9A5CFF),
            {c.x - 0.07f, c.y + 0.08f}, 0.3f);
        Gloss(r, {c.x - 0.07f, c.y + 0.08f}, 0.05f, 0.035f, 0.7f);
    }
}

void Melon(Raster& r) {
    const P c{0.0f, 0.3f};
    // Keeps the part of the disc below the centre line, a half slice with its flat side up. The
    // pale layer and the flesh repeat the cut with radii 0.76 and 0.7, and being painted over this
    // one they leave it showing only as a rind 0.1 thick.
    const auto slice = [c](P p) { return std::max(sdf::Circle(p, c, 0.86f), p.y - c.y); };
    r.Glow(slice, Hex(0xFF7090, 0.3f), 0.05f);
    r.Fill(slice, Hex(0x3FAE3A));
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
        const float d = sdf::SmoothUnion(dome, sdf::Polygon(p, flare), 0.12f);
        return std::min(d, sdf::Box(p, {0.0f, -0.5f}, 0.74f, 0.09f, 0.08f));
    };
    // The hanging loop and the clapper come before the bell, which hides the parts of them that
    // reach into it.
    r.Fill([](P p) { return std::abs(sdf::Length(p.x, p.y - 0.72f) - 0.09f) - 0.035f; }, kGoldDark);
    r.Fill([](P p) { return sdf::Circle(p, {0.0f, -0.66f}, 0.13f); }, kGoldDark);
    Glossy(r, bell, kGold, {-0.25f, 0.3f}, 1.2f);
    Gloss(r, {-0.2f, 0.32f}, 0.1f, 0.2f, 0.5f);
}

void Key(Raster& r) {
    constexpr float a = 0.7f;
    // The key is laid out along x, bow on the left and teeth below the right end, and turned as a
    // whole by `a`. The hole comes from intersecting the bow with the outside of a smaller circle.
    const auto key = [](P p) {
        const P q = Rot(p, {0.0f, 0.0f}, a);
        const float ring =
            std::max(sdf::Circle(q, {-0.5f, 0.0f}, 0.3f), -sdf::Circle(q, {-0.5f, 0.0f}, 0.13f));
        float d = std::min(ring, sdf::Box(q, {0.22f, 0.0f}, 0.48f, 0.075f, 0.03f));
        d = std::min(d, sdf::Box(q, {0.52f, -0.15f}, 0.06f, 0.13f, 0.02f));
        return std::min(d, sdf::Box(q, {0.34f, -0.12f}, 0.05f, 0.1f, 0.02f));
    };
    Glossy(r, key, Hex(0x8FE1FF), {-0.4f, 0.2f}, 1.3f);
}

void Gem(Raster& r) {
    const P tl{-0.38f, 0.56f}, tr{0.38f, 0.56f}, gl{-0.74f, 0.2f}, gr{0.74f, 0.2f};
    const P tip{0.0f, -0.78f}, m1{-0.3f, 0.2f}, m2{0.3f, 0.2f};
    const std::vector<P> outline{tl, tr, gr, tip, gl};
    r.Glow([&](P p) { return sdf::Polygon(p, outline); }, Hex(0x5FE8FF, 0.4f), 0.07f);
    // Six facets that together tile the outline; neighbours use the same named corner points, so
    // moving one corner keeps them joined.
    const std::array<std::pair<std::vector<P>, Rgba>, 6> facets{{
        {{tl, tr, m2, m1}, Hex(0xB8F6FF)},
        {{gl, tl, m1}, Hex(0x7FE9FF)},
        {{tr, gr, m2}, Hex(0x3CC8F0)},
        {{gl, m1, tip}, Hex(0x48D8FF)},
        {{m1, m2, tip}, Hex(0x2BB4EA)},
        {{m2, gr, tip}, Hex(0x1689C9)},
    }};
    for (const auto& [poly, colour] : facets) {
        // Each facet grows by a hair to overlap its neighbours, so the glow behind does not show
        // through where their edges meet.
        r.Fill([&](P p) { return sdf::Polygon(p, poly) - 0.004f; }, colour);
    }
    r.Stroke([&](P p) { return sdf::Polygon(p, outline); }, Hex(0xE8FDFF, 0.8f), 0.015f);
    Gloss(r, {-0.3f, 0.42f}, 0.12f, 0.06f, 0.7f);
}

void Crown(Raster& r) {
    const std::vector<P> points{{-0.66f, -0.36f}, {-0.74f, 0.42f}, {-0.36f, 0.06f}, {0.0f, 0.6f},
                                {0.36f, 0.06f},   {0.74f, 0.42f},  {0.66f, -0.36f}};
    // The spikes and the band overlap around y = -0.36, so they read as one piece with a single
    // rim and one run of shading.
    const auto crown = [&](P p) {
        return std::min(sdf::Polygon(p, points) - 0.03f,
                        sdf::Box(p, {0.0f, -0.46f}, 0.7f, 0.14f, 0.05f));
    };
    Glossy(r, crown, kGold, {-0.3f, 0.1f}, 1.3f);
    for (const P tipBall : {P{-0.74f, 0.46f}, P{0.0f, 0.64f}, P{0.74f, 0.46f}}) {
        Glossy(
            r, [tipBall](P p) { return sdf::Circle(p, tipBall, 0.1f); }, Hex(0xFFF1A8), tipBall,
            0.2f);
    }
    const std::array<std::pair<P, Rgba>, 3> jewels{{{{-0.38f, -0.46f}, Hex(0x4FE3FF)},
                                                    {{0.0f, -0.46f}, Hex(0xFF3D6E)},
                                                    {{0.38f, -0.46f}, Hex(0x6CFF7A)}}};
    for (const auto& [c, colour] : jewels) {
        Glossy(
            r, [c](P p) { return sdf::Circle(p, c, 0.09f); }, colour, {c.x - 0.03f, c.y + 0.03f},
            0.15f);
    }
}

void Mushroom(Raster& r) {
    const auto stalk = [](P p) { return sdf::Box(p, {0.0f, -0.42f}, 0.28f, 0.36f, 0.14f); };
    Glossy(r, stalk, Hex(0xFFF0D8), {-0.1f, -0.3f}, 0.7f);
    for (const float x : {-0.1f, 0.1f}) {
        r.Fill([x](P p) { return sdf::Ellipse(p, {x, -0.42f}, 0.04f, 0.065f); }, kInk);
    }
    // An ellipse cut flat at y = -0.08. It is painted after the stalk, whose top reaches -0.06, so
    // no gap shows between them.
    const auto cap = [](P p) {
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
    // Ten corners in steps of 36 degrees starting at the top, even ones at radius 0.9 and odd ones
    // at 0.4, which makes five points.
    for (int i = 0; i < 10; ++i) {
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
            // A ring around (0, -0.06) of which only the part below y = -0.08 is kept: a smile.
            return std::max(std::abs(sdf::Length(p.x, p.y + 0.06f) - 0.12f) - 0.025f, p.y + 0.08f);
        },
        kInk);
}

void Planet(Raster& r) {
    constexpr float tilt = -0.35f;
    const auto ring = [](P p) {
        const P q = Rot(p, {}, tilt);
        // The absolute value turns the ellipse into a band along its outline, 0.05 to each side.
        return std::abs(sdf::Ellipse(q, {}, 0.88f, 0.26f)) - 0.05f;
    };
    // The ring is split along its long axis. The upper half is painted before the ball and the
    // lower half after it, so the ring seems to pass behind and then in front.
    const auto back = [&](P p) { return std::max(ring(p), -Rot(p, {}, tilt).y); };
    const auto front = [&](P p) { return std::max(ring(p), Rot(p, {}, tilt).y); };
    r.Fill(back, Hex(0xFFD98A));
    Glossy(
        r, [](P p) { return sdf::Circle(p, {}, 0.48f); }, Hex(0xE07BFF), {-0.18f, 0.2f}, 0.8f);
    r.Fill(
        [](P p) {
            // The stripe is clipped to a disc slightly smaller than the ball's 0.48, so it stops
            // short of the ball's edge.
            return std::max(std::abs(p.y - 0.08f + 0.2f * p.x) - 0.05f, sdf::Circle(p, {}, 0.46f));
        },
        Hex(0xFFB0F2, 0.6f));
    r.Fill(front, Hex(0xFFE7A8));
    Gloss(r, {-0.2f, 0.24f}, 0.1f, 0.06f, 0.7f);
}

using BonusPainter = void (*)(Raster&);
// The position in this table becomes the number in the sprite's name, "bonus0" for the cherries up
// to "bonus12" for the planet. Reordering it changes which picture a name shows.
constexpr std::array<BonusPainter, 13> kBonusItems{Cherries, Strawberry, Orange, Apple, Grapes,
                                                   Melon,    Bell,       Key,    Gem,   Crown,
                                                   Mushroom, Star,       Planet};

// Indexed by the same direction numbers as DirectionOf and the angles in PaintArrow; the three
// orders must stay in step.
constexpr std::array<const char*, 4> kDirections{"Up", "Down", "Left", "Right"};

struct GhostColour {
    const char* name;
    std::uint32_t rgb;
};
// The names are the first part of sprite and clip names, as in "redUp", so renaming one changes
// what has to be looked up.
constexpr std::array<GhostColour, 4> kGhosts{
    {{"red", 0xFF4D5E}, {"pink", 0xFF8AD6}, {"blue", 0x3FE0FF}, {"orange", 0xFFA640}}};

constexpr int kDeathFrames = 23;  // 1.9 seconds at 12 frames a second

}  // namespace

// Fills the tables that Paint, Knows and Controller read. Painters are stored and run later, so
// their lambdas capture loop values by copy; a reference to a loop variable would dangle by then.
// Clip frames are added as not listed, which keeps them out of names_ while Paint can still find
// them.
SpriteArt::SpriteArt() {
    Add("pellet", [](Raster& r, float ppw) { PaintPellet(r, ppw, false); });
    Add("superPellet", [](Raster& r, float ppw) { PaintPellet(r, ppw, true); });
    Add("heroIdle", [](Raster& r, float) { PaintHero(r, HeroLook{}); });
    Add("life", [](Raster& r, float) { PaintHero(r, HeroLook{0.5f, 0.0f, 0.8f, 1.0f}); });

    // Nearly closed, half open, wide and half open again: the repeated middle value brings the
    // mouth back the way it came, without a jump when the clip starts over.
    constexpr std::array<float, 4> kChomp{0.05f, 0.32f, 0.62f, 0.32f};
    Clip chomp;
    for (std::size_t i = 0; i < kChomp.size(); ++i) {
        const std::string name = "heroChomp." + std::to_string(i);
        const float mouth = kChomp[i];
        Add(
            name,
            [mouth](Raster& r, float) {
                PaintHero(r, HeroLook{mouth, 0.0f, 0.86f, 1.0f});
            },
            false);
        chomp.frames.push_back(name);
    }
    AddClip("heroChomp", chomp);

    // Twelve frames a second and no looping, so FrameAt stays on the last frame, which is empty,
    // once the time is up.
    Clip death{{}, 12.0f, false};
    for (int i = 0; i < kDeathFrames; ++i) {
        const std::string name = "heroDeath." + std::to_string(i);
        Add(
            name, [i](Raster& r, float) { PaintHeroDeath(r, i, kDeathFrames); }, false);
        death.frames.push_back(name);
    }
    AddClip("heroDeath", death);

    for (const auto& g : kGhosts) {
        for (int d = 0; d < 4; ++d) {
            Clip walk{{}, 7.0f, true};
            for (int f = 0; f < 2; ++f) {
                // A frame is named after its clip plus a number: the clip "redUp" holds "redUp.0"
                // and "redUp.1", which differ only in the skirt's wave.
                const std::string name = std::string(g.name) +
                                         kDirections[static_cast<std::size_t>(d)] + "." +
                                         std::to_string(f);
                const Rgba colour = Hex(g.rgb);
                Add(
                    name,
                    [colour, d, f](Raster& r, float) {
                        PaintGhost(r, colour, GhostKind::Normal, d, f);
                    },
                    false);
                walk.frames.push_back(name);
            }
            AddClip(std::string(g.name) + kDirections[static_cast<std::size_t>(d)], walk);
        }
    }
    for (const auto& [clipName, kind, rgb] :
         {std::tuple{"frightBlue", GhostKind::FrightBlue, 0x2E3CF2u},
          std::tuple{"frightWhite", GhostKind::FrightWhite, 0xEEF1FFu}}) {
        Clip fright{{}, 7.0f, true};
        for (int f = 0; f < 2; ++f) {
            const std::string name = std::string(clipName) + "." + std::to_string(f);
            const Rgba colour = Hex(rgb);
            const GhostKind k = kind;
            Add(
                name, [colour, k, f](Raster& r, float) { PaintGhost(r, colour, k, -1, f); }, false);
            fright.frames.push_back(name);
        }
        AddClip(clipName, fright);
    }
    for (int d = 0; d < 4; ++d) {
        // Single pictures rather than clips: the bare eyes have no skirt to animate, so the frame
        // number passed is unused.
        Add(std::string("eyes") + kDirections[static_cast<std::size_t>(d)],
            [d](Raster& r, float) { PaintGhost(r, {}, GhostKind::EyesOnly, d, 0); });
        Add(std::string("arrow") + kDirections[static_cast<std::size_t>(d)],
            [d](Raster& r, float) { PaintArrow(r, d); });
    }
    for (std::size_t i = 0; i < kBonusItems.size(); ++i) {
        const BonusPainter paint = kBonusItems[i];
        Add("bonus" + std::to_string(i), [paint](Raster& r, float) { paint(r); });
    }
    Add("levelIcon", [](Raster& r, float) { Cherries(r); });
    Add("button", [](Raster& r, float) { PaintButton(r); });
    Add("lock", [](Raster& r, float) { PaintLock(r); });
    Add("background", [](Raster& r, float) { PaintBackground(r); });
    Add("soundOn", [](Raster& r, float) { PaintSpeaker(r, true); });
    Add("soundOff", [](Raster& r, float) { PaintSpeaker(r, false); });
    Add("musicOn", [](Raster& r, float) { PaintNotes(r, true); });
    Add("musicOff", [](Raster& r, float) { PaintNotes(r, false); });
    Add("pauseIcon", [](Raster& r, float) { PaintPause(r); });
}

// The name is copied into the list before it is moved into the map; the other way round would list
// an empty or unspecified string. Names must be unique, because emplace keeps the first painter
// for a repeated name.
void SpriteArt::Add(std::string name, Painter painter, bool listed) {
    if (listed) {
        names_.push_back(name);
    }
    painters_.emplace(std::move(name), std::move(painter));
}

// Stores a clip under its name, copying the name to controllerNames_ before the move for the same
// reason as in Add.
void SpriteArt::AddClip(std::string name, Clip clip) {
    controllerNames_.push_back(name);
    clips_.emplace(std::move(name), std::move(clip));
}

// Draws the named sprite into `out`. An unknown name still leaves a visible picture, the
// placeholder, and the false result tells the caller. The scale is handed to each painter, though
// only the two pellets use it.
bool SpriteArt::Paint(std::string_view name, Raster& out, float pixelsPerWorldUnit) const {
    const auto it = painters_.find(name);
    if (it == painters_.end()) {
        PaintPlaceholder(out);
        return false;
    }
    it->second(out, pixelsPerWorldUnit);
    return true;
}

bool SpriteArt::Knows(std::string_view name) const {
    return painters_.contains(name);
}

// Returns null for an unknown name; otherwise a pointer into clips_, which remains the owner of
// the clip.
const SpriteArt::Clip* SpriteArt::Controller(std::string_view name) const {
    const auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

// Gives the name of the frame to show after `elapsed` seconds, as a reference into `clip`, which
// must outlive it. The clip needs at least one frame, as the remainder and the last index have no
// meaning for none. Negative times count as zero.
const std::string& SpriteArt::FrameAt(const Clip& clip, double elapsed) {
    const auto n = static_cast<long long>(clip.frames.size());
    auto i = static_cast<long long>(std::floor(std::max(elapsed, 0.0) * clip.fps));
    // A looping clip wraps and the others hold their last frame. Two frames at 7 a second after
    // 0.5 seconds give step 3, so frame 1; the 23 death frames after 3 seconds give step 36, held
    // at 22.
    i = clip.loop ? i % n : std::min(i, n - 1);
    return clip.frames[static_cast<std::size_t>(i)];
}

// A scale factor that swings between 0.72 and 1 for the super pellet, 1.8 times per unit of
// `time`. It never exceeds 1, so the sprite only shrinks from its painted size; other names stay
// at 1.
float SpriteArt::Pulse(std::string_view name, double time) {
    if (name != "superPellet") {
        return 1.0f;
    }
    return 0.86f + 0.14f * static_cast<float>(std::sin(time * 2.0 * std::numbers::pi * 1.8));
}

// Names the two sprites whose painters size themselves from the pixels per world unit. A new
// painter that reads that value belongs here too.
bool SpriteArt::KeepsWorldSize(std::string_view name) {
    return name == "pellet" || name == "superPellet";
}

// A magenta box with a dark cross, made to stand out. It follows the raster's own half extents, so
// the diagonals run from corner to corner in a picture of any shape.
void SpriteArt::PaintPlaceholder(Raster& out) {
    const float hw = out.halfWidth() - 0.04f, hh = out.halfHeight() - 0.04f;
    out.Fill([&](P p) { return sdf::Box(p, {}, hw, hh); }, Hex(0xFF00FF));
    out.Fill(
        [&](P p) {
            return std::min(sdf::Segment(p, {-hw, -hh}, {hw, hh}, 0.06f),
                            sdf::Segment(p, {-hw, hh}, {hw, -hh}, 0.06f));
        },
        Hex(0x2A002A));
}

}  // namespace engine::sdl
