/*
 * Builds a table of named painters, clips and entrances, and draws a picture into a raster when
 * asked for its name. The constructor only registers: each entry is a small lambda that fixes its
 * parameters, and nothing is drawn until Paint looks the name up and runs it. Shapes are signed
 * distance functions, negative inside, so min joins two shapes, max keeps their overlap and
 * subtracting a number grows one. Painters lay glow, fill, rim and details in that order, later
 * layers covering earlier ones. An animation is a clip holding the names of its frames, and each
 * frame is a painter of its own in the same table.
 */
#include "game/look/SpriteArt.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <tuple>

#include "game/look/ArtTools.hpp"
#include "game/look/InterfaceArt.hpp"
#include "game/look/ItemArt.hpp"

namespace game::look {

namespace {

using namespace art;

// ------------------------------------------------------------------ hero

struct HeroLook {
    float mouth{0.45f};  // half-angle of the mouth, radians
    float facing{0.0f};  // direction the mouth opens, radians
    float radius{0.86f};
    float alpha{1.0f};
};

// Details are placed for a radius of 0.86 and scaled by k, so the 0.8 hero of "life" has
// everything at about 0.93 of that size. Alpha multiplies the opacity of each layer, so the whole
// figure fades together.
void PaintHero(Raster& r, const HeroLook& h) {
    const P c{0.0f, 0.0f};
    const auto body = [&](P p) {
        const float d = sdf::Circle(p, c, h.radius);
        // A mouth of almost no angle skips the cut and leaves a full disc.
        return h.mouth > 0.001f ? sdf::Cut(d, sdf::Wedge(p, c, h.facing, h.mouth)) : d;
    };
    const float k = h.radius / 0.86f;
    r.Glow(body, Hex(0xFFB02E, 0.32f * h.alpha), 0.07f);
    const auto shade = Shaded(kHeroMid, {-0.32f * k, 0.38f * k}, 1.3f * k);
    r.Fill(body, [&](P p) {
        Rgba s = shade(p);
        s.a *= h.alpha;
        return s;
    });
    // The expression is negative where the body distance lies between -0.05 and 0, which gives a
    // rim 0.05 wide just inside the edge. The ghosts' rim is made the same way.
    r.Fill([&](P p) { return std::abs(body(p) + 0.025f) - 0.025f; },
           Hex(0xC96A00, 0.55f * h.alpha));
    const P glint{-0.3f * k, 0.44f * k};
    // Taking the max with the body clips the highlight to the disc and out of the mouth. The eye
    // and its glint are clipped likewise, which is how a widening mouth removes them.
    r.FillSoft([&](P p) { return std::max(sdf::Ellipse(p, glint, 0.24f * k, 0.13f * k), body(p)); },
               WithAlpha(kWhite, 0.6f * h.alpha), 0.08f * k);
    // The eye sits above the mouth; a mouth opened wide swallows it.
    const P eye{0.12f * k, 0.5f * k};
    // With the mouth facing up, the usual eye, about 76 degrees round from the right, would sit
    // inside the opening from the first death frame. It moves to the upper left, where the mouth
    // reaches it later.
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
    // Runs from 0 on the first frame to 1 on the last, so frames must be at least 2 or this
    // divides by zero. With 23 frames, 0 to 14 fold the hero (14/22 is 0.636), 15 to 21 show
    // sparks and 22 is empty.
    const float t = static_cast<float>(frame) / static_cast<float>(frames - 1);
    constexpr float kFoldEnd = 0.68f;
    if (t < kFoldEnd) {
        const float f = t / kFoldEnd;
        HeroLook h;
        h.facing = kPi / 2.0f;
        // Smoothstep easing: the half-angle starts at 0.3, passes about 1.72 halfway and ends at
        // pi, where the wedge covers the whole disc. The change is slow at both ends.
        h.mouth = 0.3f + (kPi - 0.3f) * f * f * (3.0f - 2.0f * f);
        h.radius = 0.86f - 0.2f * f;
        PaintHero(r, h);
        return;
    }
    // The sparks would have faded to nothing here anyway, so the last frame is left blank.
    if (frame == frames - 1) {
        return;
    }
    // Restarts at 0 when the fold ends. The ring of sparks widens from 0.15 towards 0.85 while
    // each spark shrinks towards half its size and fades.
    const float s = (t - kFoldEnd) / (1.0f - kFoldEnd);
    const float ring = 0.15f + 0.7f * s;
    const float fade = 1.0f - s;
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * kPi / 4.0f;
        const P spark{ring * std::cos(a), ring * std::sin(a)};
        const float size = 0.13f * (1.0f - 0.5f * s);
        // Two crossed bars, each four times as long as it is wide, joined with min into a
        // plus-shaped spark.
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

// Unit step for a direction index: 0 up, 1 down, 2 left, 3 right, with y pointing up. Other values
// give no direction, so the eyes would look straight ahead.
P DirectionOf(int dir) {
    constexpr std::array<P, 4> dirs{P{0.0f, 1.0f}, P{0.0f, -1.0f}, P{-1.0f, 0.0f}, P{1.0f, 0.0f}};
    return dir >= 0 && dir < 4 ? dirs[static_cast<std::size_t>(dir)] : P{};
}

// A dome joined to a box whose lower edge is a cosine wave. The wave number fits three full waves
// into the body's width, and the second frame shifts it by half a wave, so crests and troughs swap
// and the skirt seems to ripple.
float GhostBody(P p, int frame) {
    constexpr float kHalf = 0.78f, kTop = 0.08f, kWave = 0.075f;
    const float dome = sdf::Circle(p, {0.0f, kTop}, kHalf);
    const float k = 3.0f * kPi / kHalf;
    const float phase = frame == 0 ? 0.0f : kPi;
    const float bottom = -0.8f + kWave * std::cos(k * p.x + phase);
    const float slope = kWave * k * std::sin(k * p.x + phase);
    // The vertical gap to the wave overstates the distance where the wave is steep. Dividing by
    // the length of the slope vector corrects this to first order, so the rim and glow keep an
    // even width along the hem.
    const float skirt = (bottom - p.y) / std::sqrt(1.0f + slope * slope);
    const float box = std::max({std::abs(p.x) - kHalf, skirt, p.y - kTop});
    return std::min(dome, box);
}

// Both the whites and the pupils shift towards dir, the pupils further. Looking right, the left
// white moves from x -0.3 to -0.22 and its pupil to -0.13. The glow is for eyes drawn without a
// body; a glow of 0 skips it.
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
                // White at the top of the eye, turning bluish downwards: the mix is 0.3 at the
                // centre and 0.8 at the lower edge.
                return Mix(kWhite, Hex(0xD9E2FF),
                           std::clamp(0.3f - (p.y - white.y) * 2.0f, 0.0f, 1.0f));
            },
            Bounds::Around(white, 0.3f));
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

// Each chaser wears a mark of its own on its belly, so it is known by its shape as well as its
// colour, whatever colours a player tells apart: a triangle, a ring, a square and a cross, light
// on a dark rim so they stand out from any body.
enum class GhostMark { Triangle, Ring, Square, Cross };
constexpr P kMarkAt{0.0f, -0.36f};

// Distance to the mark, measured from kMarkAt. The triangle is grown by 0.02, which rounds its
// corners, and the ring covers radii from 0.095 to 0.205.
float MarkShape(P p, GhostMark mark) {
    const P q{p.x - kMarkAt.x, p.y - kMarkAt.y};
    switch (mark) {
        case GhostMark::Triangle:
            return sdf::Polygon(q, {{0.0f, 0.2f}, {-0.2f, -0.15f}, {0.2f, -0.15f}}) - 0.02f;
        case GhostMark::Ring:
            return std::abs(sdf::Circle(q, {}, 0.15f)) - 0.055f;
        case GhostMark::Square:
            return sdf::Box(q, {}, 0.15f, 0.15f, 0.02f);
        case GhostMark::Cross:
            return std::min(sdf::Box(q, {}, 0.2f, 0.06f), sdf::Box(q, {}, 0.06f, 0.2f));
    }
    // Reached only by a value outside the enum; a positive distance everywhere paints nothing.
    return 1.0f;
}

void PaintMark(Raster& r, GhostMark mark, Rgba body) {
    const Bounds around = Bounds::Around(kMarkAt, 0.35f);
    r.Fill([mark](P p) { return MarkShape(p, mark) - 0.05f; }, Darken(body, 0.65f), around);
    r.Fill([mark](P p) { return MarkShape(p, mark); }, Hex(0xFFFBEF), around);
}

// Which arguments count depends on kind: EyesOnly uses only dir, the two frightened kinds use
// colour and frame, and Normal uses them all. The default mark is therefore never seen on a
// frightened ghost.
void PaintGhost(Raster& r, Rgba colour, GhostKind kind, int dir, int frame,
                GhostMark mark = GhostMark::Triangle) {
    if (kind == GhostKind::EyesOnly) {
        PaintEyes(r, dir, 0.35f);
        return;
    }
    const auto body = [frame](P p) { return GhostBody(p, frame); };
    r.Glow(body, WithAlpha(colour, 0.35f), 0.07f);
    r.Fill(body, [&](P p) {
        // Falls from the top of the body at y 0.85 to the hem at -0.85. The plain colour is
        // reached at 0.4, which is y 0.17, with a lighter tone above it and a darker one below.
        const float t = std::clamp((0.85f - p.y) / 1.7f, 0.0f, 1.0f);
        return t < 0.4f ? Mix(Lighten(colour, 0.4f), colour, t / 0.4f)
                        : Mix(colour, Darken(colour, 0.2f), (t - 0.4f) / 0.6f);
    });
    r.Fill([&](P p) { return std::abs(body(p) + 0.025f) - 0.025f; },
           WithAlpha(Darken(colour, 0.45f), 0.5f));
    Gloss(r, {-0.36f, 0.52f}, 0.17f, 0.1f, 0.55f);
    if (kind == GhostKind::Normal) {
        // Rosy cheeks: the chasers are cheeky, not grim.
        for (const float side : {-1.0f, 1.0f}) {
            const P cheek{side * 0.5f, -0.12f};
            r.FillSoft([cheek](P p) { return sdf::Ellipse(p, cheek, 0.12f, 0.07f); },
                       Hex(0xFF7FA8, 0.55f), 0.05f, Bounds::Around(cheek, 0.25f));
        }
        PaintEyes(r, dir, 0.0f);
        PaintMark(r, mark, colour);
        return;
    }
    const Rgba feature = kind == GhostKind::FrightBlue ? Hex(0xFFD6B8) : Hex(0xFF3558);
    for (const float side : {-1.0f, 1.0f}) {
        const P e{side * 0.27f, 0.24f};
        r.Fill([&](P p) { return sdf::Box(p, e, 0.085f, 0.095f, 0.05f); }, feature,
               Bounds::Around(e, 0.2f));
    }
    constexpr int kTeeth = 6;
    // A zigzag of six strokes from x -0.5 to 0.5. Even strokes rise from -0.34 to -0.20 and odd
    // ones fall back, so each starts where the last ended and the line has no gaps.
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
    r.Fill(mouth, feature, Bounds{-0.65f, -0.45f, 0.65f, -0.1f});
}

// ------------------------------------------------------------------ board pieces

void PaintPellet(Raster& r, float ppw, bool super) {
    // A third of a cell across: six pixels or more on a phone held upright.
    const float worldRadius = super ? 0.38f : 0.165f;
    const float fit = super ? 0.66f : 0.75f;
    // Converts the world radius into picture units and caps it so the dot and its halo fit. For a
    // small pellet, ppw at three times r.unit() gives 0.495, while five times would give 0.825 and
    // is held at 0.75. With no scale given, the cap itself is used.
    const float rad = ppw > 0.0f ? std::min(fit, worldRadius * ppw / r.unit()) : fit;
    const P c{0.0f, 0.0f};
    const auto dot = [&](P p) { return sdf::Circle(p, c, rad); };
    // The halo has faded out by the edge of the picture, so it shows no square.
    const float halo = (0.98f - rad) / 4.5f;
    if (super) {
        r.Glow(dot, Hex(0xFF8FB8, 0.6f), halo);
        r.Fill(dot, [&](P p) {
            const float t = std::clamp(
                sdf::Length(p.x + 0.3f * rad, p.y - 0.35f * rad) / (1.5f * rad), 0.0f, 1.0f);
            return t < 0.5f ? Mix(kWhite, Hex(0xFFE28A), t / 0.5f)
                            : Mix(Hex(0xFFE28A), Hex(0xFF9A6A), (t - 0.5f) / 0.5f);
        });
        Gloss(r, {-0.3f * rad, 0.38f * rad}, 0.32f * rad, 0.2f * rad, 0.8f);
        return;
    }
    // The second limit keeps the halo in proportion on tiny dots: at radius 0.1 the room to the
    // edge would allow about 0.196, but the halo stays at 0.07.
    r.Glow(dot, Hex(0xFFB46B, 0.4f), std::min(halo, rad * 0.7f));
    r.Fill(dot, [&](P p) {
        const float t =
            std::clamp(sdf::Length(p.x + 0.3f * rad, p.y - 0.3f * rad) / (1.4f * rad), 0.0f, 1.0f);
        return Mix(Hex(0xFFF6E4), Hex(0xFFC27E), t);
    });
}

// The triangle is written pointing right, and each sample point is turned instead of the corners.
// dir indexes the table directly, so it must be 0 to 3.
void PaintArrow(Raster& r, int dir) {
    constexpr std::array<float, 4> angles{kPi / 2.0f, -kPi / 2.0f, kPi, 0.0f};
    const float a = angles[static_cast<std::size_t>(dir)];
    const std::vector<P> tri{{0.52f, 0.0f}, {-0.32f, 0.5f}, {-0.32f, -0.5f}};
    const auto shape = [&](P p) { return sdf::Polygon(Rot(p, {0.05f, 0.0f}, a), tri) - 0.1f; };
    r.Glow(shape, Hex(0x44FFC0, 0.4f), 0.08f);
    r.Fill(shape, [&](P p) {
        const P q = Rot(p, {}, a);
        return Mix(Hex(0xDFFFF3), Hex(0x52E8B0), std::clamp((0.5f - q.x) / 0.9f, 0.0f, 1.0f));
    });
}

// The order must match DirectionOf and the angles in PaintArrow, because one index picks the name,
// the gaze and the turn.
constexpr std::array<const char*, 4> kDirections{"Up", "Down", "Left", "Right"};

// The name is the first part of the clip and frame names, as in "redUp" and "redUp.0". It is a key
// and need not describe the shade: "blue" is drawn in a greenish tone.
struct GhostColour {
    const char* name;
    std::uint32_t rgb;
    GhostMark mark;
};
constexpr std::array<GhostColour, 4> kGhosts{{{"red", 0xFF5A6A, GhostMark::Triangle},
                                              {"pink", 0xFF70C0, GhostMark::Ring},
                                              {"blue", 0x40FFC8, GhostMark::Square},
                                              {"orange", 0xFFA640, GhostMark::Cross}}};

constexpr int kDeathFrames = 23;  // 1.9 seconds at 12 frames a second

}  // namespace

// The catalogue, family by family; the order is the order tools and tests list the names in.
SpriteArt::SpriteArt() {
    AddHero();
    AddGhosts();
    AddInterface();
}

void SpriteArt::AddHero() {
    Add("pellet", [](Raster& r, float ppw) { PaintPellet(r, ppw, false); });
    Add("superPellet", [](Raster& r, float ppw) { PaintPellet(r, ppw, true); });
    Add("heroIdle", [](Raster& r, float) { PaintHero(r, HeroLook{}); });
    Add("life", [](Raster& r, float) { PaintHero(r, HeroLook{0.5f, 0.0f, 0.8f, 1.0f}); });

    // Half-angles of the mouth for one bite. The middle value comes twice, so the mouth closes
    // through the same position it opened through and the cycle repeats without a jump.
    constexpr std::array<float, 4> kChomp{0.05f, 0.32f, 0.62f, 0.32f};
    Clip chomp;
    for (std::size_t i = 0; i < kChomp.size(); ++i) {
        const std::string name = "heroChomp." + std::to_string(i);
        const float mouth = kChomp[i];
        // The frame is registered but kept out of names_, since it is reached through its clip.
        // The lambda captures by value because it is run long after this loop has ended.
        Add(
            name,
            [mouth](Raster& r, float) {
                PaintHero(r, HeroLook{mouth, 0.0f, 0.86f, 1.0f});
            },
            false);
        chomp.frames.push_back(name);
    }
    AddClip("heroChomp", chomp);

    Clip death{{}, 12.0f, false};
    for (int i = 0; i < kDeathFrames; ++i) {
        const std::string name = "heroDeath." + std::to_string(i);
        Add(
            name, [i](Raster& r, float) { PaintHeroDeath(r, i, kDeathFrames); }, false);
        death.frames.push_back(name);
    }
    AddClip("heroDeath", death);
}

// Makes a two-frame clip for each chaser and direction, 16 in all, then two frightened clips that
// have no direction, then the single pictures of eyes and arrows.
void SpriteArt::AddGhosts() {
    for (const auto& g : kGhosts) {
        for (int d = 0; d < 4; ++d) {
            Clip walk{{}, 7.0f, true};
            for (int f = 0; f < 2; ++f) {
                const std::string name = std::string(g.name) +
                                         kDirections[static_cast<std::size_t>(d)] + "." +
                                         std::to_string(f);
                const Rgba colour = Hex(g.rgb);
                const GhostMark mark = g.mark;
                Add(
                    name,
                    [colour, d, f, mark](Raster& r, float) {
                        PaintGhost(r, colour, GhostKind::Normal, d, f, mark);
                    },
                    false);
                walk.frames.push_back(name);
            }
            AddClip(std::string(g.name) + kDirections[static_cast<std::size_t>(d)], walk);
        }
    }
    for (const auto& [clipName, kind, rgb] :
         {std::tuple{"frightBlue", GhostKind::FrightBlue, 0x6A86FFu},
          std::tuple{"frightWhite", GhostKind::FrightWhite, 0xEEF1FFu}}) {
        Clip fright{{}, 7.0f, true};
        for (int f = 0; f < 2; ++f) {
            const std::string name = std::string(clipName) + "." + std::to_string(f);
            const Rgba colour = Hex(rgb);
            const GhostKind k = kind;
            // The -1 stands for no direction; the frightened face never reads it.
            Add(
                name, [colour, k, f](Raster& r, float) { PaintGhost(r, colour, k, -1, f); }, false);
            fright.frames.push_back(name);
        }
        AddClip(clipName, fright);
    }
    for (int d = 0; d < 4; ++d) {
        // Colour and frame are fillers here, as PaintGhost returns after the eyes.
        Add(std::string("eyes") + kDirections[static_cast<std::size_t>(d)],
            [d](Raster& r, float) { PaintGhost(r, {}, GhostKind::EyesOnly, d, 0); });
        Add(std::string("arrow") + kDirections[static_cast<std::size_t>(d)],
            [d](Raster& r, float) { PaintArrow(r, d); });
    }
}

void SpriteArt::AddInterface() {
    for (int i = 0; i < ItemArt::kCount; ++i) {
        Add("bonus" + std::to_string(i), [i](Raster& r, float) { ItemArt::Paint(i, r); });
    }
    // The same drawing as "bonus0", under a name of its own.
    Add("levelIcon", [](Raster& r, float) { ItemArt::Paint(0, r); });
    Add("button", [](Raster& r, float) { InterfaceArt::Button(r); });
    Add("lock", [](Raster& r, float) { InterfaceArt::Lock(r); });
    Add("buttonDown", [](Raster& r, float) { InterfaceArt::ButtonDown(r); });
    Add("buttonLit", [](Raster& r, float) { InterfaceArt::ButtonLit(r); });
    Add("focusRing", [](Raster& r, float) { InterfaceArt::FocusRing(r); });
    Add("levelDone", [](Raster& r, float) { InterfaceArt::LevelDone(r); });
    Add("momentRing", [](Raster& r, float) { InterfaceArt::MomentRing(r); });
    Add("momentFlash", [](Raster& r, float) { InterfaceArt::MomentFlash(r); });
    Add("background", [](Raster& r, float) { InterfaceArt::Background(r); });
    Add("soundOn", [](Raster& r, float) { InterfaceArt::SoundSwitch(r, true); });
    Add("soundOff", [](Raster& r, float) { InterfaceArt::SoundSwitch(r, false); });
    Add("musicOn", [](Raster& r, float) { InterfaceArt::MusicSwitch(r, true); });
    Add("musicOff", [](Raster& r, float) { InterfaceArt::MusicSwitch(r, false); });
    Add("hapticsOn", [](Raster& r, float) { InterfaceArt::HapticsSwitch(r, true); });
    Add("hapticsOff", [](Raster& r, float) { InterfaceArt::HapticsSwitch(r, false); });
    Add("pauseIcon", [](Raster& r, float) { InterfaceArt::Pause(r); });
    Add("panel", [](Raster& r, float) { InterfaceArt::Panel(r); });
    // An entrance is not a clip: EntranceOf finds it, while Controller returns null for its name.
    // AddClip is not involved, so the name has to be put into controllerNames_ by hand.
    entrances_.emplace("settingPop", Entrance{0.22f, 0.82f});
    controllerNames_.emplace_back("settingPop");
    entrances_.emplace("pointsRise", Entrance{0.75f, 0.45f, 36.0f});
    controllerNames_.emplace_back("pointsRise");
    Add("sharePanel", [](Raster& r, float) { InterfaceArt::SharePanel(r); });
}

// The name is copied into the list before it is moved into the map; the other order would list an
// empty or unspecified string. Names must be unique: emplace keeps the first painter, yet a listed
// duplicate would appear twice in names_.
void SpriteArt::Add(std::string name, Painter painter, bool listed) {
    if (listed) {
        names_.push_back(name);
    }
    painters_.emplace(std::move(name), std::move(painter));
}

// A clip's own name gets no painter, so Paint must be given one of its frame names. As in Add, a
// repeated name would keep the first clip but be listed twice.
void SpriteArt::AddClip(std::string name, Clip clip) {
    controllerNames_.push_back(name);
    clips_.emplace(std::move(name), std::move(clip));
}

// An unknown name still gets a picture, the placeholder, and the false result tells the caller so.
// True means a painter ran, even if it drew nothing, as on the last death frame.
bool SpriteArt::Paint(std::string_view name, Raster& out, float pixelsPerWorldUnit) const {
    const auto it = painters_.find(name);
    if (it == painters_.end()) {
        PaintPlaceholder(out);
        return false;
    }
    it->second(out, pixelsPerWorldUnit);
    return true;
}

// True for unlisted frames such as "heroChomp.0" too, but false for clip names such as
// "heroChomp".
bool SpriteArt::Knows(std::string_view name) const {
    return painters_.contains(name);
}

// The pointer leads into this object's own map, so it must not outlive the SpriteArt. EntranceOf
// follows the same rule.
const SpriteArt::Clip* SpriteArt::Controller(std::string_view name) const {
    const auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

const SpriteArt::Entrance* SpriteArt::EntranceOf(std::string_view name) const {
    const auto it = entrances_.find(name);
    return it == entrances_.end() ? nullptr : &it->second;
}

const std::string& SpriteArt::FrameAt(const Clip& clip, double elapsed) {
    return engine::Pictures::FrameAt(clip, elapsed);
}

// A scale swinging between 0.72 and 1.0, 1.8 times per unit of time, starting from 0.86 at time 0.
// Names other than the super pellet stay at 1. The angle is worked out in double, so the beat
// stays smooth when time grows large.
float SpriteArt::Pulse(std::string_view name, double time) {
    if (name != "superPellet") {
        return 1.0f;
    }
    return 0.86f + 0.14f * static_cast<float>(std::sin(time * 2.0 * std::numbers::pi * 1.8));
}

// These are the two names whose painters use pixelsPerWorldUnit; the others ignore it. Keep this
// in step with AddHero when adding another such picture.
bool SpriteArt::KeepsWorldSize(std::string_view name) {
    return name == "pellet" || name == "superPellet";
}

// A magenta box with a dark diagonal cross, hard to miss on screen. It is sized from the raster's
// own half width and height, so it also fits pictures that are not square.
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

}  // namespace game::look
