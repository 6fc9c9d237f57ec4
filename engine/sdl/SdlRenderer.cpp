#include "engine/sdl/SdlRenderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "engine/Engine.hpp"
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"
#include "engine/sdl/PngWriter.hpp"
#include "engine/sdl/SdlWindow.hpp"
#include "engine/sdl/ShareSheet.hpp"

namespace engine::sdl {

// How an object's scale and rotation look on the screen: sizes, a turn and a mirror.
struct Pose {
    float scaleX{1.0f};
    float scaleY{1.0f};
    float turn{0.0f};  // degrees, counter-clockwise as seen
    bool mirrorX{false};
    bool mirrorY{false};
};

namespace {

constexpr SDL_Color kLetterbox{3, 5, 14, 255};
constexpr std::size_t kStillATile = 48;  // still drawings a tile holds without growing
constexpr SDL_Color kCanvasBackground{9, 13, 40, 255};
constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;

// The rotation is applied about z, then x, then y, after the scale; a half turn about y (or x)
// is seen as a mirror.
Pose PoseOf(Vec3 scale, Vec3 euler) {
    constexpr float kRad = std::numbers::pi_v<float> / 180.0f;
    const float cx = std::cos(euler.x * kRad), sx = std::sin(euler.x * kRad);
    const float cy = std::cos(euler.y * kRad), sy = std::sin(euler.y * kRad);
    const float cz = std::cos(euler.z * kRad), sz = std::sin(euler.z * kRad);
    // Rows 0 and 1, columns 0 and 1 of Ry * Rx * Rz.
    const float m00 = cy * cz + sy * sx * sz, m01 = -cy * sz + sy * sx * cz;
    const float m10 = cx * sz, m11 = cx * cz;
    const float a = m00 * scale.x, b = m01 * scale.y, c = m10 * scale.x, d = m11 * scale.y;
    Pose pose;
    pose.scaleX = std::hypot(a, c);
    float angle = pose.scaleX > 1e-6f ? std::atan2(c, a) : 0.0f;
    const float ca = std::cos(angle), sa = std::sin(angle);
    const float along = -sa * b + ca * d;
    pose.mirrorY = along < 0.0f;
    pose.scaleY = std::abs(along);
    angle *= kDegrees;
    // A mirror in y plus a half turn is a mirror in x, which reads better (and draws exactly).
    if (pose.mirrorY && std::abs(angle) > 90.0f) {
        angle += angle > 0.0f ? -180.0f : 180.0f;
        pose.mirrorY = false;
        pose.mirrorX = true;
    }
    pose.turn = std::abs(angle) < 0.01f ? 0.0f : angle;
    return pose;
}

SDL_RendererFlip FlipOf(const Pose& p) {
    int f = SDL_FLIP_NONE;
    if (p.mirrorX) {
        f |= SDL_FLIP_HORIZONTAL;
    }
    if (p.mirrorY) {
        f |= SDL_FLIP_VERTICAL;
    }
    return static_cast<SDL_RendererFlip>(f);
}

Uint8 Byte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Fills are told apart from pictures, whose numbers start above it.
constexpr std::uint64_t kFillDrawing = 1;

// A drawing's colour with its mirror or blending, as one value to compare frames by.
std::uint64_t LookOf(SDL_Color c, std::uint32_t mode) {
    return static_cast<std::uint64_t>(c.r) | static_cast<std::uint64_t>(c.g) << 8 |
           static_cast<std::uint64_t>(c.b) << 16 | static_cast<std::uint64_t>(c.a) << 24 |
           static_cast<std::uint64_t>(mode) << 32;
}

}  // namespace

SdlRenderer::SdlRenderer(SdlWindow& window, std::string fontFile, const Pictures& pictures)
    : window_(&window),
      renderer_(window.renderer()),
      art_(std::make_unique<ArtBook>(window.renderer(), pictures)),
      labels_(std::make_unique<LabelCache>(window.renderer(), std::move(fontFile))) {
    SDL_RendererInfo info{};
    software_ = renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0 &&
                (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlRenderer::~SdlRenderer() {
    DropBackdrops();
    if (plain_ != nullptr) {
        SDL_DestroyTexture(plain_);
    }
}

bool SdlRenderer::Open(std::string& error) {
    return labels_->Open(error);
}

// Draws `texture` (its own pixel size) centred on `centre`, posed; an unturned picture lands on
// whole pixels so it stays as sharp as it was painted.
void SdlRenderer::Blit(SDL_Texture* texture, SDL_FPoint centre, float w, float h,
                       const Pose& pose) {
    if (pose.turn == 0.0f) {
        const SDL_FRect dst{std::round(centre.x - 0.5f * w), std::round(centre.y - 0.5f * h), w, h};
        Copy(texture, dst, 0.0f, FlipOf(pose));
        return;
    }
    const SDL_FRect dst{centre.x - 0.5f * w, centre.y - 0.5f * h, w, h};
    Copy(texture, dst, pose.turn, FlipOf(pose));
}

// Every picture gets a number of its own the first time it is drawn, kept with the texture, so a
// new texture that happens to reuse a freed one's address is still seen as new.
std::uint64_t SdlRenderer::NumberOf(SDL_Texture* texture) {
    if (void* n = SDL_GetTextureUserData(texture); n != nullptr) {
        return reinterpret_cast<std::uintptr_t>(n);
    }
    const std::uint64_t n = ++lastNumber_;
    SDL_SetTextureUserData(texture, reinterpret_cast<void*>(static_cast<std::uintptr_t>(n)));
    return n;
}

void SdlRenderer::Copy(SDL_Texture* texture, const SDL_FRect& dst, float turn,
                       SDL_RendererFlip flip) {
    Op op;
    op.texture = texture;
    op.dst = dst;
    op.turn = turn;
    op.flip = flip;
    SDL_GetTextureColorMod(texture, &op.colour.r, &op.colour.g, &op.colour.b);
    SDL_GetTextureAlphaMod(texture, &op.colour.a);
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    // A turned or mirrored picture is made whole before it lands, so only a plain stretch
    // samples differently when cut at an edge.
    op.exact = turn != 0.0f || flip != SDL_FLIP_NONE ||
               (static_cast<int>(dst.w) == tw && static_cast<int>(dst.h) == th);
    op.what = NumberOf(texture);
    op.look = LookOf(op.colour, static_cast<std::uint32_t>(flip));
    Add(op, op.what, op.look);
}

// A part of a picture of the window's size, put where it lies in the window.
void SdlRenderer::CopyPart(SDL_Texture* texture, const SDL_Rect& part) {
    Op op;
    op.texture = texture;
    op.part = part;
    op.dst = SDL_FRect{static_cast<float>(part.x), static_cast<float>(part.y),
                       static_cast<float>(part.w), static_cast<float>(part.h)};
    SDL_GetTextureColorMod(texture, &op.colour.r, &op.colour.g, &op.colour.b);
    SDL_GetTextureAlphaMod(texture, &op.colour.a);
    op.what = NumberOf(texture);
    op.look = LookOf(op.colour, 0);
    Add(op, op.what, op.look);
}

void SdlRenderer::Fill(const SDL_FRect& box, SDL_Color colour, SDL_BlendMode blend) {
    Op op;
    op.dst = box;
    op.colour = colour;
    op.blend = blend;
    op.what = kFillDrawing;
    op.look = LookOf(colour, static_cast<std::uint32_t>(blend));
    Add(op, op.what, op.look);
}

// Onto the window, a drawing waits in the frame's list until the frame is shown, so that only
// the parts that changed need drawing; into a picture it is drawn at once.
void SdlRenderer::Add(Op& op, std::uint64_t what, std::uint64_t look) {
    if (!recording_) {
        Run(op);
        return;
    }
    const FrameDamage::Drawing d{what, look, op.dst.x, op.dst.y, op.dst.w, op.dst.h, op.turn};
    op.clipped = clipToCanvas_;
    const FrameDamage::Rect b = FrameDamage::Bounds(d, outputWidth_, outputHeight_);
    op.bounds = SDL_Rect{b.x, b.y, b.w, b.h};
    op.tiles = FrameDamage::TilesOf(b);
    op.rank = rank_;
    damage_.Add(d);
    ops_.push_back(op);
}

// A drawing made as it was last frame, its bounds and all.
void SdlRenderer::AddAgain(const Op& op) {
    damage_.Add(
        FrameDamage::Drawing{op.what, op.look, op.dst.x, op.dst.y, op.dst.w, op.dst.h, op.turn});
    ops_.push_back(op);
}

void SdlRenderer::Run(const Op& op) {
    if (op.texture == nullptr) {
        SDL_SetRenderDrawBlendMode(renderer_, op.blend);
        SDL_SetRenderDrawColor(renderer_, op.colour.r, op.colour.g, op.colour.b, op.colour.a);
        SDL_RenderFillRectF(renderer_, &op.dst);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        return;
    }
    const bool tinted =
        op.colour.r != 255 || op.colour.g != 255 || op.colour.b != 255 || op.colour.a != 255;
    if (tinted) {
        SDL_SetTextureColorMod(op.texture, op.colour.r, op.colour.g, op.colour.b);
        SDL_SetTextureAlphaMod(op.texture, op.colour.a);
    }
    if (op.part.w > 0 && op.part.h > 0) {
        SDL_RenderCopyF(renderer_, op.texture, &op.part, &op.dst);
    } else if (op.turn == 0.0f && op.flip == SDL_FLIP_NONE) {
        SDL_RenderCopyF(renderer_, op.texture, nullptr, &op.dst);
    } else {
        SDL_RenderCopyExF(renderer_, op.texture, nullptr, &op.dst, -op.turn, nullptr, op.flip);
    }
    if (tinted) {
        SDL_SetTextureColorMod(op.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(op.texture, 255);
    }
}

namespace {

bool Meet(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
    return SDL_IntersectRect(&a, &b, &out) == SDL_TRUE;
}

}  // namespace

// Draws the frame's list: all of it, or under a software renderer only the areas that changed
// since the frame drawn before, cut to each area. The window keeps what it showed, and every
// area is drawn from its opaque bottom up, so cutting changes no pixel the area shows.
void SdlRenderer::DrawList() {
    recording_ = false;
    bool partial = false;
    areas_.clear();
    if (software_) {
        SDL_Window* window = window_->window();
        if (sheetShown_ ||
            (SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0) {
            damage_.Forget();
        }
        partial = damage_.Finish(changed_);
        for (const FrameDamage::Rect& r : changed_) {
            areas_.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
        }
        // Only the drawings over a changed tile can meet an area: the rest are passed over once
        // here rather than once for every area.
        touched_.clear();
        for (std::size_t i = 0; partial && i < ops_.size(); ++i) {
            if (damage_.Touches(ops_[i].tiles)) {
                touched_.push_back(static_cast<std::uint32_t>(i));
            }
        }
        // A stretched picture cut at an area's edge could land a pixel off its uncut self.
        for (std::size_t k = 0; partial && k < touched_.size(); ++k) {
            const Op& op = ops_[touched_[k]];
            SDL_Rect meet{};
            for (const SDL_Rect& area : areas_) {
                if (!op.exact && Meet(op.bounds, area, meet)) {
                    partial = false;
                    break;
                }
            }
        }
    }
    const auto drawArea = [this](const SDL_Rect& area, bool all) {
        SDL_Rect inCanvas{};
        const bool canvasShows = Meet(area, canvasPixels_, inCanvas);
        bool clipped = false;
        SDL_RenderSetClipRect(renderer_, &area);
        const auto draw = [&](const Op& op) {
            SDL_Rect meet{};
            if (!Meet(op.bounds, area, meet) || (op.clipped && !canvasShows)) {
                return;
            }
            if (op.clipped != clipped) {
                SDL_RenderSetClipRect(renderer_, op.clipped ? &inCanvas : &area);
                clipped = op.clipped;
            }
            Run(op);
        };
        // The still drawings go in among the frame's list by their place in the world's order.
        GatherStill(area, all, false);
        std::size_t s = 0;
        const auto drawStillBefore = [&](int rank) {
            for (; s < gathered_.size() && remembered_[gathered_[s]].rank < rank; ++s) {
                draw(remembered_[gathered_[s]].op);
            }
        };
        const std::size_t count = all ? ops_.size() : touched_.size();
        for (std::size_t k = 0; k < count; ++k) {
            const Op& op = ops_[all ? k : touched_[k]];
            drawStillBefore(op.rank);
            draw(op);
        }
        drawStillBefore(std::numeric_limits<int>::max());
    };
    if (partial) {
        for (const SDL_Rect& area : areas_) {
            drawArea(area, false);
        }
        toSend_.insert(toSend_.end(), areas_.begin(), areas_.end());
    } else {
        drawArea(SDL_Rect{0, 0, outputWidth_, outputHeight_}, true);
        sendWhole_ = true;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlRenderer::BeginCanvas() {
    layout_ = window_->OutputLayout();
    if (std::abs(layout_.scale - lastScale_) > 1e-4f) {
        // A new display scale: every picture is made again at the new size.
        art_->Clear();
        labels_->Clear();
        DropBackdrops();
        lastScale_ = layout_.scale;
    }
    canvasPixels_ =
        SDL_Rect{static_cast<int>(std::lround(layout_.x)), static_cast<int>(std::lround(layout_.y)),
                 static_cast<int>(std::lround(kCanvasWidth * layout_.scale)),
                 static_cast<int>(std::lround(kCanvasHeight * layout_.scale))};
    // Only the bars around the canvas: the canvas itself is covered by the backdrop or by
    // FillCanvas, and a whole-window clear is a fifth of a software frame.
    int ow = 0, oh = 0;
    window_->OutputSize(ow, oh);
    const SDL_Rect& c = canvasPixels_;
    const std::array<SDL_Rect, 4> bars{
        SDL_Rect{0, 0, ow, c.y}, SDL_Rect{0, c.y + c.h, ow, oh - (c.y + c.h)},
        SDL_Rect{0, c.y, c.x, c.h}, SDL_Rect{c.x + c.w, c.y, ow - (c.x + c.w), c.h}};
    outputWidth_ = ow;
    outputHeight_ = oh;
    damage_.Begin(ow, oh);
    ops_.clear();
    rank_ = -1;
    recording_ = true;
    clipToCanvas_ = false;
    const bool anyBar = std::any_of(bars.begin(), bars.end(),
                                    [](const SDL_Rect& bar) { return bar.w > 0 && bar.h > 0; });
    // The night sky goes on past the canvas, so a screen of any shape is the game's all over;
    // painted once at the window's size, it costs a frame nothing after that. Only the bars
    // are copied from it: under the canvas it would be drawn over, and a phone's screen of
    // pixels filled twice a frame is more than its browser draws at the screen's rate.
    SDL_Texture* sky = anyBar ? art_->Sprite("background", ow, oh, 0.0f) : nullptr;
    for (const SDL_Rect& bar : bars) {
        if (bar.w <= 0 || bar.h <= 0) {
            continue;
        }
        if (sky != nullptr) {
            CopyPart(sky, bar);
        } else {
            Fill(SDL_FRect{static_cast<float>(bar.x), static_cast<float>(bar.y),
                           static_cast<float>(bar.w), static_cast<float>(bar.h)},
                 kLetterbox, SDL_BLENDMODE_NONE);
        }
    }
    clipToCanvas_ = true;
}

// Opaque, so without blending: the software renderer blends every pixel of a blended fill
// even when nothing shows through.
void SdlRenderer::FillCanvas() {
    Fill(SDL_FRect{static_cast<float>(canvasPixels_.x), static_cast<float>(canvasPixels_.y),
                   static_cast<float>(canvasPixels_.w), static_cast<float>(canvasPixels_.h)},
         kCanvasBackground, SDL_BLENDMODE_NONE);
}

void SdlRenderer::DrawEmpty() {
    BeginCanvas();
    FillCanvas();
    DrawList();
}

void SdlRenderer::Draw(const Scene& scene) {
    BeginCanvas();
    ++frame_;
    Engine& engine = scene.engine();
    time_ = engine.time().time;
    if (engine.scenes().loadCount() != loadCount_) {
        playing_.clear();
        loadCount_ = engine.scenes().loadCount();
    }
    DrawWorld(scene);
    DrawInterface(scene);
    // Animators not drawn this frame keep their entry (their clock restarts when they are
    // drawn again): one entry an animator of the scene, made once, not one a reappearance.
    DrawList();
}

void SdlRenderer::DrawSheet(const ShareSheet& sheet) {
    // Drawn straight over the frame: this frame is sent whole, and the next drawn whole.
    sheetDrawn_ = true;
    sendWhole_ = true;
    SDL_RenderSetClipRect(renderer_, &canvasPixels_);
    sheet.Draw(renderer_, layout_, *labels_, *art_);
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlRenderer::DrawNotice(const std::string& text) {
    // Drawn like the sheet: straight over the frame, which is then sent whole.
    sheetDrawn_ = true;
    sendWhole_ = true;
    constexpr float kStrip = 44.0f;  // canvas pixels
    const Vec2 topLeft = layout_.ToSurface({0.0f, kStrip});
    const SDL_FRect strip{std::round(topLeft.x), std::round(topLeft.y),
                          std::round(kCanvasWidth * layout_.scale),
                          std::round(kStrip * layout_.scale)};
    SDL_RenderSetClipRect(renderer_, &canvasPixels_);
    SDL_BlendMode mode{};
    SDL_GetRenderDrawBlendMode(renderer_, &mode);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 8, 200);
    SDL_RenderFillRectF(renderer_, &strip);
    SDL_SetRenderDrawBlendMode(renderer_, mode);
    const LabelCache::Text* label = labels_->Get(
        text, static_cast<int>(std::lround(20.0f * layout_.scale)), SDL_Color{255, 214, 120, 255},
        static_cast<int>(strip.w), static_cast<int>(strip.h), 0);
    if (label != nullptr) {
        const SDL_FRect dst{
            std::round(strip.x + 0.5f * (strip.w - static_cast<float>(label->width))),
            std::round(strip.y + 0.5f * (strip.h - static_cast<float>(label->height))),
            static_cast<float>(label->width), static_cast<float>(label->height)};
        SDL_SetTextureAlphaMod(label->texture, 255);
        SDL_RenderCopyF(renderer_, label->texture, nullptr, &dst);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlRenderer::DrawFocus(const CanvasRect& button) {
    // Drawn over the frame as the sheet is, and so sent whole the same way.
    sheetDrawn_ = true;
    sendWhole_ = true;
    SDL_RenderSetClipRect(renderer_, &canvasPixels_);
    const Vec2 topLeft = layout_.ToSurface(
        {button.centre.x - 0.5f * button.size.x, button.centre.y + 0.5f * button.size.y});
    const float w = button.size.x * layout_.scale, h = button.size.y * layout_.scale;
    const float line = std::max(2.0f, std::round(4.0f * layout_.scale));
    const float gap = std::round(3.0f * layout_.scale);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // A dark edge under a bright one: the ring reads on the night sky and on a lit button.
    for (const auto& [grow, colour] : {std::pair{gap + line, SDL_Color{4, 6, 24, 200}},
                                       std::pair{gap, SDL_Color{255, 216, 74, 255}}}) {
        const SDL_FRect outer{topLeft.x - grow, topLeft.y - grow, w + 2.0f * grow, h + 2.0f * grow};
        const std::array<SDL_FRect, 4> sides{
            SDL_FRect{outer.x, outer.y, outer.w, line},
            SDL_FRect{outer.x, outer.y + outer.h - line, outer.w, line},
            SDL_FRect{outer.x, outer.y + line, line, outer.h - 2.0f * line},
            SDL_FRect{outer.x + outer.w - line, outer.y + line, line, outer.h - 2.0f * line}};
        SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
        SDL_RenderFillRectsF(renderer_, sides.data(), static_cast<int>(sides.size()));
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlRenderer::Present() {
    sheetShown_ = sheetDrawn_;
    sheetDrawn_ = false;
    shown_.clear();
    shownWhole_ = sendWhole_ || !software_;
    if (!shownWhole_) {
        // The software renderer draws straight into the window's own picture; only the areas
        // drawn again since the last showing need sending on.
        shown_.swap(toSend_);
        if (SDL_RenderFlush(renderer_) != 0 ||
            (!shown_.empty() &&
             SDL_UpdateWindowSurfaceRects(window_->window(), shown_.data(),
                                          static_cast<int>(shown_.size())) != 0)) {
            damage_.Forget();
            shownWhole_ = true;
        }
    }
    if (shownWhole_) {
        shown_.clear();
        SDL_RenderPresent(renderer_);
    }
    toSend_.clear();
    sendWhole_ = false;
    art_->EndFrame();
    labels_->EndFrame();
}

// An enabled animator with a controller picks the frame. Its clock restarts when the animator
// comes back after a frame away or switches to a clip played once; a switch between looping
// clips (a ghost turning, the frightened blink) keeps the clock, so the skirts keep wobbling.
std::string_view SdlRenderer::SpriteOf(const Animator* animator, const SpriteRenderer& r,
                                       double now) {
    if (animator == nullptr || !animator->enabled || !animator->controller) {
        return r.sprite.Name();
    }
    const Pictures::Animation* clip = art_->art().Controller(animator->controller.Name());
    const auto [it, fresh] = playing_.try_emplace(animator);
    Playing& p = it->second;
    const bool switched = !(p.controller == animator->controller);
    if (fresh || p.drawn + 1 != frame_ || (switched && (clip == nullptr || !clip->loop))) {
        p.start = now;
    }
    p.controller = animator->controller;
    p.drawn = frame_;
    if (clip == nullptr || clip->frames.empty()) {
        return animator->controller.Name();  // drawn as the placeholder
    }
    return Pictures::FrameAt(*clip, now - p.start);
}

// The scene's world drawings by sorting order, then listing order (as a stable sort of the
// listing gives them), sorted again only when the list or a sorting order changes.
void SdlRenderer::ListWorld(const Scene& scene) {
    const auto& drawings = scene.worldDrawings();
    const int loads = scene.engine().scenes().loadCount();
    const bool sameList = &scene == listedScene_ && scene.structure() == listedStructure_ &&
                          loads == listedLoads_ && sortedBy_.size() == drawings.size();
    if (sameList) {
        std::size_t i = 0;
        while (i < drawings.size() && drawings[i].renderer->sortingOrder == sortedBy_[i]) {
            ++i;
        }
        if (i == drawings.size()) {
            return;
        }
    }
    // New places for the drawings: the still layer starts again, over a whole frame.
    ClearStill();
    remembered_.assign(drawings.size(), Remembered{});
    damage_.Forget();
    sortedBy_.resize(drawings.size());
    sorted_.resize(drawings.size());
    for (std::size_t i = 0; i < drawings.size(); ++i) {
        sortedBy_[i] = drawings[i].renderer->sortingOrder;
        sorted_[i] = static_cast<std::uint32_t>(i);
    }
    // Ties by listing order, as a stable sort would leave them, without its buffer.
    std::sort(sorted_.begin(), sorted_.end(), [this](std::uint32_t a, std::uint32_t b) {
        return sortedBy_[a] != sortedBy_[b] ? sortedBy_[a] < sortedBy_[b] : a < b;
    });
    // Room for every list a frame of this scene fills, so frames in play do not grow them.
    const std::size_t room = 2 * drawings.size() + 256;
    ops_.reserve(room);
    touched_.reserve(room);
    gathered_.reserve(room);
    toBake_.reserve(room);
    unbaking_.reserve(room);
    repaints_.reserve(room);
    damage_.Reserve(room, room);
    listedScene_ = &scene;
    listedStructure_ = scene.structure();
    listedLoads_ = loads;
}

void SdlRenderer::DrawWorld(const Scene& scene) {
    ListWorld(scene);
    const Camera& camera = scene.camera();
    if (std::memcmp(&rememberedLayout_, &layout_, sizeof layout_) != 0 ||
        camera.orthographicSize != rememberedCamera_.orthographicSize ||
        !(camera.position == rememberedCamera_.position) || outputWidth_ != rememberedWidth_ ||
        outputHeight_ != rememberedHeight_) {
        ClearStill();
        for (Remembered& m : remembered_) {
            m.valid = false;
        }
        damage_.Forget();
        bucketColumns_ = (outputWidth_ + FrameDamage::kTile - 1) / FrameDamage::kTile;
        bucketRows_ = (outputHeight_ + FrameDamage::kTile - 1) / FrameDamage::kTile;
        buckets_.resize(static_cast<std::size_t>(bucketColumns_) * bucketRows_);
        for (auto& bucket : buckets_) {
            bucket.reserve(kStillATile);  // room set aside, so drawings settling cost nothing
        }
        const std::size_t tiles = buckets_.size() + 1;
        changed_.reserve(tiles);
        areas_.reserve(tiles);
        toSend_.reserve(2 * tiles);
        shown_.reserve(2 * tiles);
        rememberedLayout_ = layout_;
        rememberedCamera_ = camera;
        rememberedWidth_ = outputWidth_;
        rememberedHeight_ = outputHeight_;
    }
    items_.clear();
    seenStill_ = 0;
    backdropShown_ = nullptr;
    backdropCount_ = 0;
    const auto& drawings = scene.worldDrawings();
    const float orthographic = std::max(scene.camera().orthographicSize, 1e-3f);
    const float unitPixels = kCanvasHeight / (2.0f * orthographic) * layout_.scale;
    for (std::size_t k = 0; k < sorted_.size(); ++k) {
        const std::uint32_t i = sorted_[k];
        const Scene::WorldDrawing& d = drawings[i];
        const SceneObject& o = *d.object;
        if (!o.activeInHierarchy()) {
            continue;
        }
        // A still drawing that stays as it was costs this and nothing more.
        if (Remembered& m = remembered_[i];
            m.still && d.animator == nullptr && d.renderer->enabled && frame_ < m.askAt &&
            m.moves == o.moves() && m.parentMoves == o.parentMoves() &&
            m.sprite == d.renderer->sprite && m.size == d.renderer->size) {
            m.seen = frame_;
            ++seenStill_;
            continue;
        }
        // The animation runs on while the picture is hidden, as the clock of a hidden ghost does.
        const std::string_view sprite = SpriteOf(d.animator, *d.renderer, time_);
        if (d.renderer->enabled && !sprite.empty()) {
            items_.push_back(WorldItem{static_cast<int>(k), d.renderer->sortingOrder, i, &o,
                                       d.renderer, sprite});
        }
    }
    std::size_t first = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (IsMaze(items_[i]) && scene.data.contains("maze")) {
            if (DrawBackdrop(scene, i + 1, unitPixels)) {
                first = i + 1;
            }
            break;
        }
    }
    if (first == 0) {
        FillCanvas();
    }
    for (std::size_t i = first; i < items_.size(); ++i) {
        const WorldItem& item = items_[i];
        rank_ = item.rank;
        if (IsMaze(item)) {
            if (scene.data.contains("maze")) {
                DrawMaze(scene, IsWhiteMaze(item), unitPixels);
                continue;
            }
        }
        DrawRemembered(scene, item, unitPixels);
    }
    // A still drawing not drawn this frame has gone: hidden, switched off or eaten.
    for (std::size_t i = 0; seenStill_ != stillCount_ && i < remembered_.size(); ++i) {
        if (remembered_[i].still && remembered_[i].seen != frame_) {
            Unstill(static_cast<std::uint32_t>(i));
        }
    }
    Bake();
    rank_ = std::numeric_limits<int>::max();  // the interface, over every world drawing
}

void SdlRenderer::MakeStill(std::uint32_t listing) {
    Remembered& m = remembered_[listing];
    const FrameDamage::Tiles t = m.op.tiles;
    const int x1 = std::min<int>(t.x1, bucketColumns_ - 1);
    const int y1 = std::min<int>(t.y1, bucketRows_ - 1);
    for (int ty = t.y0; ty <= y1; ++ty) {
        for (int tx = t.x0; tx <= x1; ++tx) {
            buckets_[static_cast<std::size_t>(ty) * bucketColumns_ + tx].push_back(listing);
        }
    }
    m.still = true;
    ++stillCount_;
    ++seenStill_;
    toBake_.push_back(listing);
}

// Out of the still layer, the place it covered drawn again.
void SdlRenderer::Unstill(std::uint32_t listing) {
    if (remembered_[listing].baked) {
        Unbake(listing);
    }
    Remembered& m = remembered_[listing];
    const FrameDamage::Tiles t = m.op.tiles;
    const int x1 = std::min<int>(t.x1, bucketColumns_ - 1);
    const int y1 = std::min<int>(t.y1, bucketRows_ - 1);
    for (int ty = t.y0; ty <= y1; ++ty) {
        for (int tx = t.x0; tx <= x1; ++tx) {
            auto& bucket = buckets_[static_cast<std::size_t>(ty) * bucketColumns_ + tx];
            if (const auto it = std::find(bucket.begin(), bucket.end(), listing);
                it != bucket.end()) {
                *it = bucket.back();
                bucket.pop_back();
            }
        }
    }
    m.still = false;
    --stillCount_;
    const SDL_Rect& b = m.op.bounds;
    damage_.Damage(FrameDamage::Rect{b.x, b.y, b.w, b.h});
}

void SdlRenderer::ClearStill() noexcept {
    for (auto& bucket : buckets_) {
        bucket.clear();
    }
    for (Remembered& m : remembered_) {
        m.still = false;
        m.baked = false;
    }
    stillCount_ = 0;
    toBake_.clear();
    repaints_.clear();
    ForgetBaked();
    bakedInto_ = nullptr;
}

// The backdrop that held baked drawings is made plain again from its copy, or else never taken
// again as a plain one (painted afresh when next wanted).
void SdlRenderer::ForgetBaked() noexcept {
    if (bakedAny_ && bakedInto_ != nullptr) {
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
        const bool restored = plain_ != nullptr && plainOf_ == bakedInto_ &&
                              SDL_SetRenderTarget(renderer_, bakedInto_) == 0;
        if (restored) {
            SDL_RenderSetClipRect(renderer_, nullptr);
            SDL_RenderCopy(renderer_, plain_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, previous);
            SDL_RenderSetClipRect(renderer_, &canvasPixels_);
        }
        for (Backdrop& b : backdrops_) {
            if (!restored && b.texture != nullptr && b.texture == bakedInto_) {
                b.stale = true;
            }
        }
    }
    bakedAny_ = false;
}

void SdlRenderer::BackdropsReplaced() noexcept {
    ForgetBaked();
    for (Remembered& m : remembered_) {
        m.baked = false;
    }
    bakedInto_ = nullptr;
    bakedAny_ = false;
    plainOf_ = nullptr;
}

// A copy of the backdrop before anything is baked into it, to paint areas back from.
bool SdlRenderer::KeepPlain() {
    if (plainOf_ == bakedInto_ && plain_ != nullptr) {
        return true;
    }
    int w = 0, h = 0;
    Uint32 format = 0;
    SDL_QueryTexture(bakedInto_, &format, nullptr, &w, &h);
    if (plain_ != nullptr) {
        int pw = 0, ph = 0;
        Uint32 pf = 0;
        SDL_QueryTexture(plain_, &pf, nullptr, &pw, &ph);
        if (pw != w || ph != h || pf != format) {
            SDL_DestroyTexture(plain_);
            plain_ = nullptr;
        }
    }
    if (plain_ == nullptr) {
        plain_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
        if (plain_ == nullptr) {
            return false;
        }
        SDL_SetTextureBlendMode(plain_, SDL_BLENDMODE_NONE);
    }
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, plain_) != 0) {
        return false;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderCopy(renderer_, bakedInto_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, previous);
    SDL_RenderSetClipRect(renderer_, &canvasPixels_);
    plainOf_ = bakedInto_;
    return true;
}

namespace {
bool Cross(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
}  // namespace

// Whether anything drawn before this still drawing, above the backdrop, but not baked itself,
// covers part of it: baking it would put it under that.
bool SdlRenderer::CoveredBelow(std::uint32_t listing) {
    const Remembered& m = remembered_[listing];
    for (const Op& op : ops_) {
        if (op.rank >= 0 && op.rank < m.rank && Cross(op.bounds, m.op.bounds)) {
            return true;
        }
    }
    const FrameDamage::Tiles t = m.op.tiles;
    const int x1 = std::min<int>(t.x1, bucketColumns_ - 1);
    const int y1 = std::min<int>(t.y1, bucketRows_ - 1);
    for (int ty = t.y0; ty <= y1; ++ty) {
        for (int tx = t.x0; tx <= x1; ++tx) {
            for (const std::uint32_t i :
                 buckets_[static_cast<std::size_t>(ty) * bucketColumns_ + tx]) {
                const Remembered& o = remembered_[i];
                if (!o.baked && o.rank < m.rank && Cross(o.op.bounds, m.op.bounds)) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Out of the backdrop, and with it every baked drawing above it that it overlaps.
void SdlRenderer::Unbake(std::uint32_t listing) {
    unbaking_.clear();
    unbaking_.push_back(listing);
    remembered_[listing].baked = false;
    while (!unbaking_.empty()) {
        const std::uint32_t u = unbaking_.back();
        unbaking_.pop_back();
        const Remembered& m = remembered_[u];
        repaints_.push_back(m.op.bounds);
        const FrameDamage::Tiles t = m.op.tiles;
        const int x1 = std::min<int>(t.x1, bucketColumns_ - 1);
        const int y1 = std::min<int>(t.y1, bucketRows_ - 1);
        for (int ty = t.y0; ty <= y1; ++ty) {
            for (int tx = t.x0; tx <= x1; ++tx) {
                for (const std::uint32_t i :
                     buckets_[static_cast<std::size_t>(ty) * bucketColumns_ + tx]) {
                    Remembered& o = remembered_[i];
                    if (o.baked && o.rank > m.rank && Cross(o.op.bounds, m.op.bounds)) {
                        o.baked = false;
                        unbaking_.push_back(i);
                    }
                }
            }
        }
    }
}

void SdlRenderer::Bake() {
    if (backdropShown_ != bakedInto_) {
        // Another backdrop (or none): what was baked is not in it.
        for (Remembered& m : remembered_) {
            m.baked = false;
        }
        repaints_.clear();
        toBake_.clear();
        ForgetBaked();
        bakedInto_ = backdropShown_;
        for (std::uint32_t i = 0; bakedInto_ != nullptr && i < remembered_.size(); ++i) {
            if (remembered_[i].still) {
                toBake_.push_back(i);
            }
        }
    }
    if (bakedInto_ == nullptr) {
        toBake_.clear();
        repaints_.clear();
        return;
    }
    // A drawing of the frame now over a baked one it should be under takes it out again.
    for (const Op& op : ops_) {
        if (op.rank < 0 || op.rank == std::numeric_limits<int>::max()) {
            continue;
        }
        const FrameDamage::Tiles t = op.tiles;
        const int x1 = std::min<int>(t.x1, bucketColumns_ - 1);
        const int y1 = std::min<int>(t.y1, bucketRows_ - 1);
        for (int ty = t.y0; ty <= y1; ++ty) {
            for (int tx = t.x0; tx <= x1; ++tx) {
                const auto& bucket = buckets_[static_cast<std::size_t>(ty) * bucketColumns_ + tx];
                for (std::size_t k = 0; k < bucket.size(); ++k) {
                    const Remembered& o = remembered_[bucket[k]];
                    if (o.baked && o.rank > op.rank && Cross(o.op.bounds, op.bounds)) {
                        Unbake(bucket[k]);
                    }
                }
            }
        }
    }
    for (const std::uint32_t i : toBake_) {
        Remembered& m = remembered_[i];
        if (m.still && !m.baked && !CoveredBelow(i)) {
            m.baked = true;
            repaints_.push_back(m.op.bounds);
        }
    }
    toBake_.clear();
    if (!repaints_.empty() && !KeepPlain()) {
        // No copy to paint back from: nothing is baked.
        for (Remembered& m : remembered_) {
            m.baked = false;
        }
        repaints_.clear();
    }
    bakedAny_ = bakedAny_ || !repaints_.empty();
    if (repaints_.size() > 48) {
        RepaintBackdrop(canvasPixels_);
    } else {
        for (const SDL_Rect& r : repaints_) {
            RepaintBackdrop(r);
        }
    }
    repaints_.clear();
}

// Paints `area` (window pixels) of the backdrop again: as it was before baking, then the baked
// drawings there in order.
void SdlRenderer::RepaintBackdrop(const SDL_Rect& area) {
    const SDL_Rect picture{0, 0, canvasPixels_.w, canvasPixels_.h};
    const SDL_Rect shifted{area.x - canvasPixels_.x, area.y - canvasPixels_.y, area.w, area.h};
    SDL_Rect local{};
    if (!Meet(shifted, picture, local)) {
        return;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, bakedInto_) != 0) {
        return;
    }
    SDL_RenderSetClipRect(renderer_, &local);
    SDL_RenderCopy(renderer_, plain_, &local, &local);
    GatherStill(area, false, true);
    for (const std::uint32_t i : gathered_) {
        Op op = remembered_[i].op;
        op.dst.x -= static_cast<float>(canvasPixels_.x);
        op.dst.y -= static_cast<float>(canvasPixels_.y);
        Run(op);
    }
    SDL_SetRenderTarget(renderer_, previous);
    SDL_RenderSetClipRect(renderer_, &canvasPixels_);
    damage_.Damage(FrameDamage::Rect{area.x, area.y, area.w, area.h});
}

// The still drawings over `area` (or all of them), in the order they are drawn.
void SdlRenderer::GatherStill(const SDL_Rect& area, bool all, bool baked) {
    gathered_.clear();
    if (all) {
        for (const std::uint32_t i : sorted_) {
            if (i < remembered_.size() && remembered_[i].still && remembered_[i].baked == baked) {
                gathered_.push_back(i);
            }
        }
        return;
    }
    if (area.w <= 0 || area.h <= 0 || buckets_.empty()) {
        return;
    }
    ++areaStamp_;
    const int x1 = std::min((area.x + area.w - 1) / FrameDamage::kTile, bucketColumns_ - 1);
    const int y1 = std::min((area.y + area.h - 1) / FrameDamage::kTile, bucketRows_ - 1);
    for (int ty = std::max(area.y, 0) / FrameDamage::kTile; ty <= y1; ++ty) {
        for (int tx = std::max(area.x, 0) / FrameDamage::kTile; tx <= x1; ++tx) {
            for (const std::uint32_t i :
                 buckets_[static_cast<std::size_t>(ty) * bucketColumns_ + tx]) {
                if (remembered_[i].stamp != areaStamp_ && remembered_[i].baked == baked) {
                    remembered_[i].stamp = areaStamp_;
                    gathered_.push_back(i);
                }
            }
        }
    }
    std::sort(gathered_.begin(), gathered_.end(), [this](std::uint32_t a, std::uint32_t b) {
        return remembered_[a].rank < remembered_[b].rank;
    });
}

// Every picture is asked of the art book now and then, a few each frame, so none that is in use
// goes stale there while its drawing is taken again as it was.
constexpr std::uint64_t kAskAgainEvery = 60;

void SdlRenderer::DrawRemembered(const Scene& scene, const WorldItem& item, float unitPixels) {
    static_assert(sizeof(DrawnFrom) == sizeof(const char*) + sizeof(std::size_t) +
                                           3 * sizeof(Vec3) + sizeof(Vec2) + sizeof(float));
    Remembered& m = remembered_[item.listing];
    const SceneObject& o = *item.object;
    const DrawnFrom from{item.sprite.data(),   item.sprite.size(),  o.position(), o.localScale(),
                         o.localEulerAngles(), item.renderer->size, unitPixels};
    bool same = m.valid && m.rank == item.rank && std::memcmp(&m.from, &from, sizeof from) == 0;
    if (same && m.drew && frame_ >= m.askAt) {
        same = art_->Sprite(item.sprite, m.tw, m.th, m.worldScale) == m.op.texture;
        // Spread over the frames, so no frame asks for them all.
        m.askAt = frame_ + kAskAgainEvery - item.listing % 7;
    }
    m.seen = frame_;
    m.moves = o.moves();
    m.parentMoves = o.parentMoves();
    m.sprite = item.renderer->sprite;
    m.size = item.renderer->size;
    if (same) {
        if (m.still) {
            ++seenStill_;
            return;
        }
        if (!m.drew) {
            return;
        }
        if (m.op.exact && m.op.clipped && !buckets_.empty()) {
            // Its place is drawn from the still layer from now on; the list sees it go, so the
            // place is drawn once more, with it among the still drawings there.
            MakeStill(static_cast<std::uint32_t>(item.listing));
            return;
        }
        AddAgain(m.op);
        return;
    }
    if (m.still) {
        Unstill(static_cast<std::uint32_t>(item.listing));
    }
    const std::size_t before = ops_.size();
    DrawSprite(scene, item, unitPixels);
    m.valid = recording_ && art_->art().Pulse(item.sprite, time_) == 1.0f;
    m.drew = ops_.size() == before + 1;
    if (m.drew) {
        m.op = ops_.back();
    }
    m.from = from;
    m.askAt = frame_ + kAskAgainEvery - item.listing % 7;
    m.rank = item.rank;
    m.tw = asked_.tw;
    m.th = asked_.th;
    m.worldScale = asked_.worldScale;
}

void SdlRenderer::DrawSprite(const Scene& scene, const WorldItem& item, float unitPixels) {
    const SceneObject& o = *item.object;
    const Pose pose = PoseOf(o.localScale(), o.localEulerAngles());
    const float pulse = art_->art().Pulse(item.sprite, time_);
    const float w = item.renderer->size.x * unitPixels * pose.scaleX;
    const float h = item.renderer->size.y * unitPixels * pose.scaleY;
    if (w < 0.5f || h < 0.5f) {
        return;
    }
    const Vec2 vp = scene.camera().WorldToViewportPoint(
        o.position(), Screen{static_cast<int>(kCanvasWidth), static_cast<int>(kCanvasHeight)});
    const Vec2 at = layout_.ToSurface({vp.x * kCanvasWidth, vp.y * kCanvasHeight});
    int tw = static_cast<int>(std::ceil(w - 0.01f));
    int th = static_cast<int>(std::ceil(h - 0.01f));
    float worldScale = unitPixels;
    if (pulse != 1.0f) {
        // Painted at each size it breathes through rather than stretched: sharper, and a
        // picture at its own size can be redrawn in part without a seam.
        const int pw = std::max(1, static_cast<int>(std::lround(static_cast<float>(tw) * pulse)));
        worldScale = unitPixels * static_cast<float>(pw) / static_cast<float>(tw);
        th = std::max(1, static_cast<int>(std::lround(static_cast<float>(th) * pulse)));
        tw = pw;
    }
    asked_ = {tw, th, worldScale};
    SDL_Texture* texture = art_->Sprite(item.sprite, tw, th, worldScale);
    if (texture == nullptr) {
        return;
    }
    Blit(texture, {at.x, at.y}, static_cast<float>(tw), static_cast<float>(th), pose);
}

// The maze lies on the world grid itself: cell (c, r) is centred at world (c, r).
void SdlRenderer::DrawMaze(const Scene& scene, bool white, float unitPixels) {
    const ArtBook::MazeTexture maze = art_->Maze(scene.data.at("maze"), white, unitPixels);
    if (maze.texture == nullptr) {
        return;
    }
    int tw = 0, th = 0;
    SDL_QueryTexture(maze.texture, nullptr, nullptr, &tw, &th);
    const float m = static_cast<float>(ArtBook::kMazeMargin);
    const Vec3 topLeft{-0.5f - m, static_cast<float>(maze.rows) - 0.5f + m, 0.0f};
    const Vec2 vp = scene.camera().WorldToViewportPoint(
        topLeft, Screen{static_cast<int>(kCanvasWidth), static_cast<int>(kCanvasHeight)});
    const Vec2 at = layout_.ToSurface({vp.x * kCanvasWidth, vp.y * kCanvasHeight});
    const float w = (static_cast<float>(maze.columns) + 2.0f * m) * unitPixels;
    const float h = (static_cast<float>(maze.rows) + 2.0f * m) * unitPixels;
    // At the texture's own size, unless the renderer could not make a texture that big.
    const bool exact =
        std::abs(w - static_cast<float>(tw)) < 2.0f && std::abs(h - static_cast<float>(th)) < 2.0f;
    const SDL_FRect dst{std::round(at.x), std::round(at.y), exact ? static_cast<float>(tw) : w,
                        exact ? static_cast<float>(th) : h};
    Copy(maze.texture, dst, 0.0f, SDL_FLIP_NONE);
}

void SdlRenderer::DropBackdrops() {
    // A new picture may take a freed one's address: what was baked, or copied, is forgotten.
    BackdropsReplaced();
    for (Backdrop& b : backdrops_) {
        if (b.texture != nullptr) {
            SDL_DestroyTexture(b.texture);
        }
        b = Backdrop{};
    }
}

// Blending the full-screen background and the maze every frame is most of what the software
// renderer does; both stand still, so they are drawn once into one opaque picture.
bool SdlRenderer::DrawBackdrop(const Scene& scene, std::size_t count, float unitPixels) {
    std::size_t key = std::hash<std::string_view>{}(scene.data.at("maze"));
    const auto mix = [&key](std::size_t v) { key = key * 1000003u ^ v; };
    mix(static_cast<std::size_t>(canvasPixels_.x) * 7919u +
        static_cast<std::size_t>(canvasPixels_.w));
    mix(static_cast<std::size_t>(canvasPixels_.y) * 7919u +
        static_cast<std::size_t>(canvasPixels_.h));
    mix(static_cast<std::size_t>(std::lround(unitPixels * 1000.0f)));
    for (std::size_t i = 0; i < count; ++i) {
        const WorldItem& item = items_[i];
        const SceneObject& o = *item.object;
        if (const auto* a = o.GetComponent<Animator>();
            a != nullptr && a->enabled && a->controller) {
            return false;
        }
        if (art_->art().Pulse(item.sprite, time_) != 1.0f) {
            return false;
        }
        mix(std::hash<std::string_view>{}(item.sprite));
        const Vec3 p = o.position();
        const Vec3 sc = o.localScale();
        for (const float v : {p.x, p.y, sc.x, sc.y, o.localEulerAngles().z, item.renderer->size.x,
                              item.renderer->size.y}) {
            mix(static_cast<std::size_t>(std::lround(v * 1024.0f)));
        }
    }
    Backdrop* slot = nullptr;
    for (Backdrop& b : backdrops_) {
        if (b.texture != nullptr && b.key == key && !b.stale) {
            slot = &b;
        }
    }
    if (slot == nullptr) {
        art_->PrepareMaze(scene.data.at("maze"), unitPixels);
        slot = backdrops_[0].texture == nullptr || backdrops_[1].texture != nullptr
                   ? &backdrops_[0]
                   : &backdrops_[1];
        if (backdrops_[0].texture != nullptr && backdrops_[1].texture != nullptr) {
            // Keep the newer of the two; the flash alternates between exactly two pictures.
            std::swap(backdrops_[0], backdrops_[1]);
            slot = &backdrops_[1];
        }
        if (slot->texture != nullptr) {
            SDL_DestroyTexture(slot->texture);
            slot->texture = nullptr;
        }
        BackdropsReplaced();
        // In the window's own format, so that showing it is a plain copy of rows.
        Uint32 format = SDL_GetWindowPixelFormat(window_->window());
        if (format == SDL_PIXELFORMAT_UNKNOWN) {
            format = SDL_PIXELFORMAT_ARGB8888;
        }
        SDL_Texture* t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET,
                                           canvasPixels_.w, canvasPixels_.h);
        if (t == nullptr && format != SDL_PIXELFORMAT_ARGB8888) {
            t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                  canvasPixels_.w, canvasPixels_.h);
        }
        if (t == nullptr) {
            return false;
        }
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
        const bool recording = recording_;
        recording_ = false;  // drawn into the picture, not onto the window
        if (SDL_SetRenderTarget(renderer_, t) != 0) {
            SDL_DestroyTexture(t);
            return false;
        }
        // Draw as onto the screen, shifted so the canvas starts at the picture's corner.
        const CanvasLayout saved = layout_;
        layout_.x = 0.0f;
        layout_.y = 0.0f;
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, kCanvasBackground.r, kCanvasBackground.g,
                               kCanvasBackground.b, 255);
        SDL_RenderClear(renderer_);
        for (std::size_t i = 0; i < count; ++i) {
            const WorldItem& item = items_[i];
            if (IsMaze(item)) {
                DrawMaze(scene, IsWhiteMaze(item), unitPixels);
            } else {
                DrawSprite(scene, item, unitPixels);
            }
        }
        layout_ = saved;
        recording_ = recording;
        SDL_SetRenderTarget(renderer_, previous);
        SDL_RenderSetClipRect(renderer_, &canvasPixels_);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        slot->texture = t;
        slot->key = key;
        slot->stale = false;
    }
    Copy(slot->texture,
         SDL_FRect{static_cast<float>(canvasPixels_.x), static_cast<float>(canvasPixels_.y),
                   static_cast<float>(canvasPixels_.w), static_cast<float>(canvasPixels_.h)},
         0.0f, SDL_FLIP_NONE);
    backdropShown_ = slot->texture;
    backdropCount_ = count;
    return true;
}

void SdlRenderer::DrawInterface(const Scene& scene) {
    const double now = scene.engine().time().unscaledTime;
    for (const Scene::InterfaceDrawing& d : scene.interfaceDrawings()) {
        const SceneObject& o = *d.object;
        if (!o.activeInHierarchy()) {
            continue;
        }
        const Pop pop = PopOf(o, now);
        if (d.image != nullptr && d.image->enabled) {
            DrawImage(o, *d.image, pop);
        }
        if (d.label != nullptr && d.label->enabled) {
            DrawLabel(o, *d.label, pop);
        }
    }
    std::erase_if(entrances_, [this](const auto& e) { return e.second.drawn != frame_; });
}

// The nearest page up the tree whose animator names an entrance carries the element with it.
// The entrance starts again whenever the page comes back after a frame away.
SdlRenderer::Pop SdlRenderer::PopOf(const SceneObject& o, double now) {
    for (const SceneObject* p = &o; p != nullptr; p = p->parent()) {
        const auto* animator = p->GetComponent<Animator>();
        const auto* image = p->GetComponent<Image>();
        if (animator == nullptr || !animator->enabled || !animator->controller ||
            image == nullptr) {
            continue;
        }
        const Pictures::Entrance* entrance = art_->art().EntranceOf(animator->controller.Name());
        if (entrance == nullptr) {
            continue;
        }
        const auto [it, fresh] = entrances_.try_emplace(animator);
        Playing& clock = it->second;
        if (fresh || (clock.drawn != frame_ && clock.drawn + 1 != frame_)) {
            clock.start = now;
        }
        clock.drawn = frame_;
        const float t =
            std::clamp(static_cast<float>((now - clock.start) / std::max(entrance->seconds, 1e-3f)),
                       0.0f, 1.0f);
        const float ease = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
        return Pop{PlaceOnCanvas(*p, image->rect).centre,
                   entrance->fromScale + (1.0f - entrance->fromScale) * ease,
                   t * t * (3.0f - 2.0f * t)};
    }
    return Pop{};
}

void SdlRenderer::DrawImage(const SceneObject& o, const Image& image, const Pop& pop) {
    CanvasRect rect = PlaceOnCanvas(o, image.rect);
    const float w = rect.size.x * layout_.scale, h = rect.size.y * layout_.scale;
    if (w < 0.5f || h < 0.5f || image.colour.a <= 0.0f || pop.alpha <= 0.0f) {
        return;
    }
    rect.centre = pop.centre + (rect.centre - pop.centre) * pop.scale;
    const Vec2 at = layout_.ToSurface(rect.centre);
    Colour c = image.colour;
    c.a *= pop.alpha;
    if (!image.sprite) {
        // An image with no picture is a plain tinted panel.
        const float pw = w * pop.scale, ph = h * pop.scale;
        Fill(SDL_FRect{at.x - 0.5f * pw, at.y - 0.5f * ph, pw, ph},
             SDL_Color{Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}, SDL_BLENDMODE_BLEND);
        return;
    }
    Pose pose = PoseOf(o.localScale(), o.localEulerAngles());
    pose.scaleX = pose.scaleY = 1.0f;  // the rect already carries the scale
    const int tw = static_cast<int>(std::ceil(w - 0.01f));
    const int th = static_cast<int>(std::ceil(h - 0.01f));
    SDL_Texture* texture = art_->Sprite(image.sprite.Name(), tw, th, 0.0f);
    if (texture == nullptr) {
        return;
    }
    SDL_SetTextureColorMod(texture, Byte(c.r), Byte(c.g), Byte(c.b));
    SDL_SetTextureAlphaMod(texture, Byte(c.a));
    // While a page pops in, its pictures are stretched rather than painted at every size.
    Blit(texture, {at.x, at.y}, static_cast<float>(tw) * pop.scale,
         static_cast<float>(th) * pop.scale, pose);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
}

void SdlRenderer::DrawLabel(const SceneObject& o, const TextLabel& label, const Pop& pop) {
    if (label.text.empty() || label.colour.a <= 0.0f || pop.alpha <= 0.0f) {
        return;
    }
    const CanvasRect rect = PlaceOnCanvas(o, label.rect);
    const float scaleY = std::abs(o.localScale().y);
    const int pixelSize = static_cast<int>(std::lround(label.fontSize * layout_.scale * scaleY));
    const int boxW = static_cast<int>(std::lround(rect.size.x * layout_.scale));
    const int boxH = static_cast<int>(std::lround(rect.size.y * layout_.scale));
    const Colour& c = label.colour;
    const LabelCache::Text* text =
        labels_->Get(label.text, pixelSize, SDL_Color{Byte(c.r), Byte(c.g), Byte(c.b), 255}, boxW,
                     boxH, label.align);
    if (text == nullptr) {
        return;
    }
    const Vec2 centre = layout_.ToSurface(rect.centre);
    const float left = centre.x - 0.5f * static_cast<float>(boxW);
    float x = centre.x - 0.5f * static_cast<float>(text->width);
    if (label.align < 0) {
        x = left;
    } else if (label.align > 0) {
        x = left + static_cast<float>(boxW - text->width);
    }
    const float y = centre.y - 0.5f * static_cast<float>(text->height);
    const float shadow = std::max(1.0f, std::round(static_cast<float>(pixelSize) / 18.0f));
    SDL_FRect dst{std::round(x), std::round(y), static_cast<float>(text->width),
                  static_cast<float>(text->height)};
    if (pop.scale != 1.0f) {
        const Vec2 about = layout_.ToSurface(pop.centre);
        dst = SDL_FRect{about.x + (dst.x - about.x) * pop.scale,
                        about.y + (dst.y - about.y) * pop.scale, dst.w * pop.scale,
                        dst.h * pop.scale};
    }
    const float alpha = c.a * pop.alpha;
    const SDL_FRect below{dst.x + shadow, dst.y + shadow, dst.w, dst.h};
    SDL_SetTextureAlphaMod(text->shadow, Byte(0.55f * alpha));
    Copy(text->shadow, below, 0.0f, SDL_FLIP_NONE);
    SDL_SetTextureAlphaMod(text->texture, Byte(alpha));
    Copy(text->texture, dst, 0.0f, SDL_FLIP_NONE);
}

bool SdlRenderer::SaveCanvas(const std::string& path, std::string& error) {
    int ow = 0, oh = 0;
    window_->OutputSize(ow, oh);
    SDL_Rect r = canvasPixels_;
    if (r.w <= 0 || r.h <= 0) {
        r = SDL_Rect{0, 0, ow, oh};
    }
    // Clamp to the output: the buffer must match exactly what SDL reads.
    SDL_Rect out{0, 0, ow, oh};
    SDL_Rect area{};
    if (SDL_IntersectRect(&r, &out, &area) == SDL_FALSE) {
        error = "nothing has been drawn to save";
        return false;
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(area.w) * area.h * 4);
    if (SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGBA32, pixels.data(), area.w * 4) !=
        0) {
        error = std::string("the picture could not be read back: ") + SDL_GetError();
        return false;
    }
    for (std::size_t i = 3; i < pixels.size(); i += 4) {
        pixels[i] = 255;
    }
    return PngWriter::Write(path, area.w, area.h, pixels.data(),
                            static_cast<std::size_t>(area.w) * 4, error);
}

}  // namespace engine::sdl
