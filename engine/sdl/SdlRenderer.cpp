#include "engine/sdl/SdlRenderer.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/Engine.hpp"
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/sdl/PngWriter.hpp"
#include "engine/sdl/SdlRendererParts.hpp"
#include "engine/sdl/SdlWindow.hpp"

namespace engine::sdl {

using paint::Meet;

namespace {

constexpr SDL_Color kLetterbox{3, 5, 14, 255};
constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;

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

// Fills are told apart from pictures, whose numbers start above it.
constexpr std::uint64_t kFillDrawing = 1;

// A drawing's colour with its mirror or blending, as one value to compare frames by.
std::uint64_t LookOf(SDL_Color c, std::uint32_t mode) {
    return static_cast<std::uint64_t>(c.r) | static_cast<std::uint64_t>(c.g) << 8 |
           static_cast<std::uint64_t>(c.b) << 16 | static_cast<std::uint64_t>(c.a) << 24 |
           static_cast<std::uint64_t>(mode) << 32;
}

}  // namespace

Pose paint::PoseOf(Vec3 scale, Vec3 euler) {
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

SdlRenderer::SdlRenderer(SdlWindow& window, std::string fontFile, const Pictures& pictures)
    : window_(&window),
      renderer_(window.renderer()),
      art_(std::make_unique<ArtBook>(window.renderer(), pictures)),
      labels_(std::make_unique<LabelCache>(window.renderer(), std::move(fontFile))) {
    SDL_RendererInfo info{};
    software_ = renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0 &&
                (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    keepsFrames_ = software_ || DrawingBufferKept();
}

// Whether what was drawn stays in the window's picture from one frame to the next. A page's
// WebGL canvas keeps it when its context was made to (see app/web); an OpenGL window's back
// buffer holds nothing reliable after a swap.
bool SdlRenderer::DrawingBufferKept() {
#ifdef __EMSCRIPTEN__
    return EM_ASM_INT({
               var gl = Module.ctx;
               var a = gl && gl.getContextAttributes && gl.getContextAttributes();
               return a && a.preserveDrawingBuffer ? 1 : 0;
           }) != 0;
#else
    return false;
#endif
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

void SdlRenderer::WarmUp(bool backdrop) {
    // The drawings the frames make: fills, the art book's and the labels' ARGB pictures, and
    // the still layer's backdrops in the window's own format. A program is had for each
    // pairing of a picture's format and the target's.
    Uint32 own = SDL_GetWindowPixelFormat(window_->window());
    if (own == SDL_PIXELFORMAT_UNKNOWN) {
        own = SDL_PIXELFORMAT_ARGB8888;
    }
    SDL_Texture* before = SDL_GetRenderTarget(renderer_);
    SDL_Texture* target =
        backdrop ? SDL_CreateTexture(renderer_, own, SDL_TEXTUREACCESS_TARGET, 1, 1) : nullptr;
    if (backdrop && (target == nullptr || SDL_SetRenderTarget(renderer_, target) != 0)) {
        if (target != nullptr) {
            SDL_DestroyTexture(target);
        }
        return;
    }
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawColor(renderer_, &r, &g, &b, &a);
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(renderer_, &blend);
    // Wholly transparent and blended: not a pixel of the window changes.
    const SDL_Rect pixel{0, 0, 1, 1};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderFillRect(renderer_, &pixel);
    std::vector<SDL_Texture*> pictures;
    for (const Uint32 format : {static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888), own}) {
        if (!pictures.empty() && format == SDL_PIXELFORMAT_ARGB8888) {
            break;  // the window's own is ARGB too
        }
        if (SDL_Texture* p = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, 1, 1)) {
            const Uint32 white = 0xffffffff;
            SDL_UpdateTexture(p, nullptr, &white, 4);
            SDL_SetTextureBlendMode(p, SDL_BLENDMODE_BLEND);
            SDL_SetTextureAlphaMod(p, 0);
            SDL_RenderCopy(renderer_, p, nullptr, &pixel);
            pictures.push_back(p);
        }
    }
    SDL_RenderFlush(renderer_);
    SDL_SetRenderTarget(renderer_, before);
    SDL_SetRenderDrawColor(renderer_, r, g, b, a);
    SDL_SetRenderDrawBlendMode(renderer_, blend);
    for (SDL_Texture* p : pictures) {
        SDL_DestroyTexture(p);
    }
    if (target != nullptr) {
        SDL_DestroyTexture(target);
    }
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

// Draws the frame's list: all of it, or where the window keeps what it showed (the software
// renderer, a page's kept WebGL canvas) only the areas that changed since the frame drawn
// before, cut to each area. Every area is drawn from its opaque bottom up, so cutting changes
// no pixel the area shows.
void SdlRenderer::DrawList() {
    recording_ = false;
    areas_.clear();
    unchanged_ = false;
    const bool partial = FindChangedAreas();
    if (partial && !software_ && areas_.empty()) {
        // A frame the same as the one shown: under OpenGL (and in a page) it is neither drawn
        // nor sent, and the display keeps showing the last one, unless something is drawn over
        // it (EnsureDrawn).
        unchanged_ = true;
        return;
    }
    if (partial && keepsFrames_) {
        for (const SDL_Rect& area : areas_) {
            DrawArea(area, false);
        }
        toSend_.insert(toSend_.end(), areas_.begin(), areas_.end());
    } else {
        DrawArea(SDL_Rect{0, 0, outputWidth_, outputHeight_}, true);
        sendWhole_ = true;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

// The areas that changed since the frame drawn before, and the drawings that meet them; false
// when the frame must be drawn whole.
bool SdlRenderer::FindChangedAreas() {
    SDL_Window* window = window_->window();
    if (sheetShown_ ||
        (SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0) {
        damage_.Forget();
    }
    bool partial = damage_.Finish(changed_);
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
    // A stretched picture cut at an area's edge could land a pixel off its uncut self in the
    // software renderer, which moves what it copies to the cut; OpenGL only masks it.
    for (std::size_t k = 0; partial && software_ && k < touched_.size(); ++k) {
        const Op& op = ops_[touched_[k]];
        SDL_Rect meet{};
        for (const SDL_Rect& area : areas_) {
            if (!op.exact && Meet(op.bounds, area, meet)) {
                partial = false;
                break;
            }
        }
    }
    return partial;
}

// One area of the frame (or the whole window, with `all`), cut to it.
void SdlRenderer::DrawArea(const SDL_Rect& area, bool all) {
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
}

void SdlRenderer::TakeLayout() {
    layout_ = window_->OutputLayout();
    if (std::abs(layout_.scale - lastScale_) > 1e-4f) {
        // A new display scale: every picture is made again at the new size.
        art_->Clear();
        labels_->Clear();
        DropBackdrops();
        lastScale_ = layout_.scale;
        preparedLoads_ = -1;
        // The remembered drawings name the textures just freed, and new ones may take their
        // addresses: none is taken again as it was, even if the scale comes back to the one
        // they were drawn at before any frame is drawn at this one.
        rememberedWidth_ = -1;
    }
}

void SdlRenderer::BeginCanvas() {
    TakeLayout();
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
         paint::kCanvasBackground, SDL_BLENDMODE_NONE);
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
    if (engine.scenes().loadCount() != preparedLoads_) {
        PrepareScene(scene);
        shownPrepared_ = true;  // drawn with no frame held for it: shown now
    }
    const double now = engine.time().unscaledTime;
    // A death shakes the world a few pixels; the score line and the pages stay still.
    const CanvasLayout steady = layout_;
    const Vec2 shake = ShakeOf(scene, now);
    layout_.x += shake.x * layout_.scale;
    layout_.y -= shake.y * layout_.scale;
    DrawWorld(scene);
    layout_ = steady;
    DrawMoments(scene, false, now);
    DrawInterface(scene);
    DrawMoments(scene, true, now);
    DrawSceneFade(now);
    // Animators not drawn this frame keep their entry (their clock restarts when they are
    // drawn again): one entry an animator of the scene, made once, not one a reappearance.
    DrawList();
}

void SdlRenderer::EnsureDrawn() {
    if (unchanged_) {
        unchanged_ = false;
        DrawArea(SDL_Rect{0, 0, outputWidth_, outputHeight_}, true);
        sendWhole_ = true;
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
}

void SdlRenderer::Present() {
    if (unchanged_) {
        // Nothing drawn: what the display shows is this frame already.
        art_->EndFrame();
        labels_->EndFrame();
        return;
    }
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

bool SdlRenderer::SaveCanvas(const std::string& path, std::string& error) {
    EnsureDrawn();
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
