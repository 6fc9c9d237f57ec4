// The world: the scene's sprites by sorting order, each drawn anew or taken again as it was.

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Engine.hpp"
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/sdl/SdlRenderer.hpp"
#include "engine/sdl/SdlRendererParts.hpp"

namespace engine::sdl {

using paint::PoseOf;
using paint::SameBits;

// An enabled animator with a controller picks the frame. Its clock restarts when the animator
// comes back after a frame away or switches to a clip played once; a switch between looping
// clips (a ghost turning, the frightened blink) keeps the clock, so the skirts keep wobbling.
std::string_view SdlRenderer::SpriteOf(const Animator* animator, const SpriteRenderer& r,
                                       double now) {
    if (animator == nullptr || !animator->controller) {
        return r.sprite.Name();
    }
    const Pictures::Animation* clip = art_->art().Controller(animator->controller.Name());
    if (!animator->enabled) {
        return HeldFrame(*animator, r, clip);
    }
    const auto [it, fresh] = playing_.try_emplace(animator);
    Playing& p = it->second;
    const bool switched = !(p.controller == animator->controller);
    if (fresh || p.drawn + 1 != frame_ || (switched && (clip == nullptr || !clip->loop))) {
        p.start = now;
    }
    p.controller = animator->controller;
    p.drawn = frame_;
    if (clip == nullptr || clip->frames.empty()) {
        p.shown = {};
        return animator->controller.Name();  // drawn as the placeholder
    }
    p.shown = Pictures::FrameAt(*clip, now - p.start);
    return p.shown;
}

// A switched-off animator's picture: the frame it showed last, or its controller's first frame
// if it has not run with that controller, unless the game named a sprite of its own.
std::string_view SdlRenderer::HeldFrame(const Animator& animator, const SpriteRenderer& r,
                                        const Pictures::Animation* clip) const {
    if (r.named()) {
        return r.sprite.Name();
    }
    if (const auto it = playing_.find(&animator); it != playing_.end() &&
                                                  it->second.controller == animator.controller &&
                                                  !it->second.shown.empty()) {
        return it->second.shown;
    }
    if (clip != nullptr && !clip->frames.empty()) {
        return clip->frames.front();
    }
    return r.sprite.Name();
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
    RememberView(scene.camera());
    items_.clear();
    seenStill_ = 0;
    backdropShown_ = nullptr;
    backdropCount_ = 0;
    const float orthographic = std::max(scene.camera().orthographicSize, 1e-3f);
    const float unitPixels = kCanvasHeight / (2.0f * orthographic) * layout_.scale;
    ListItems(scene);
    const std::size_t first = DrawBackdropOfItems(scene, unitPixels);
    if (first == 0) {
        FillCanvas();
    }
    for (std::size_t i = first; i < items_.size(); ++i) {
        const WorldItem& item = items_[i];
        rank_ = item.rank;
        if (IsGrid(item)) {
            if (GridText(scene) != nullptr) {
                DrawGrid(scene, IsFlashedGrid(item), unitPixels);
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

// What every remembered drawing depends on besides its own object: when the canvas, the camera
// or the window changes, none of them is taken again as it was.
void SdlRenderer::RememberView(const Camera& camera) {
    const bool sameView = SameBits(rememberedLayout_.x, layout_.x) &&
                          SameBits(rememberedLayout_.y, layout_.y) &&
                          SameBits(rememberedLayout_.scale, layout_.scale) &&
                          camera.orthographicSize == rememberedCamera_.orthographicSize &&
                          camera.position == rememberedCamera_.position &&
                          outputWidth_ == rememberedWidth_ && outputHeight_ == rememberedHeight_;
    if (sameView) {
        return;
    }
    ClearStill();
    for (Remembered& m : remembered_) {
        m.valid = false;
    }
    damage_.Forget();
    bucketColumns_ = (outputWidth_ + FrameDamage::kTile - 1) / FrameDamage::kTile;
    bucketRows_ = (outputHeight_ + FrameDamage::kTile - 1) / FrameDamage::kTile;
    buckets_.resize(static_cast<std::size_t>(bucketColumns_) * bucketRows_);
    for (auto& bucket : buckets_) {
        bucket.reserve(paint::kStillATile);  // room set aside, so drawings settling cost nothing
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

// The world items to draw this frame, in order; a still drawing that stays as it was is passed
// over here.
void SdlRenderer::ListItems(const Scene& scene) {
    const auto& drawings = scene.worldDrawings();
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
}

// The items up to the first traced grid as one backdrop picture, if they stand still: how many
// items it holds, or 0.
std::size_t SdlRenderer::DrawBackdropOfItems(const Scene& scene, float unitPixels) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (IsGrid(items_[i]) && GridText(scene) != nullptr) {
            return DrawBackdrop(scene, i + 1, unitPixels) ? i + 1 : 0;
        }
    }
    return 0;
}

// goes stale there while its drawing is taken again as it was.
constexpr std::uint64_t kAskAgainEvery = 60;

bool SdlRenderer::DrawnFrom::Matches(const DrawnFrom& o) const noexcept {
    return sprite == o.sprite && spriteLength == o.spriteLength && SameBits(position, o.position) &&
           SameBits(scale, o.scale) && SameBits(euler, o.euler) && SameBits(size, o.size) &&
           SameBits(unitPixels, o.unitPixels);
}

void SdlRenderer::DrawRemembered(const Scene& scene, const WorldItem& item, float unitPixels) {
    Remembered& m = remembered_[item.listing];
    const SceneObject& o = *item.object;
    const DrawnFrom from{item.sprite.data(),   item.sprite.size(),  o.position(), o.localScale(),
                         o.localEulerAngles(), item.renderer->size, unitPixels};
    bool same = m.valid && m.rank == item.rank && m.from.Matches(from);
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

// The traced grid lies on the world grid itself: cell (c, r) is centred at world (c, r).
void SdlRenderer::DrawGrid(const Scene& scene, bool flashed, float unitPixels) {
    const ArtBook::GridTexture grid = art_->Grid(*GridText(scene), flashed, unitPixels);
    if (grid.texture == nullptr) {
        return;
    }
    int tw = 0, th = 0;
    SDL_QueryTexture(grid.texture, nullptr, nullptr, &tw, &th);
    const float m = static_cast<float>(ArtBook::kGridMargin);
    const Vec3 topLeft{-0.5f - m, static_cast<float>(grid.rows) - 0.5f + m, 0.0f};
    const Vec2 vp = scene.camera().WorldToViewportPoint(
        topLeft, Screen{static_cast<int>(kCanvasWidth), static_cast<int>(kCanvasHeight)});
    const Vec2 at = layout_.ToSurface({vp.x * kCanvasWidth, vp.y * kCanvasHeight});
    const float w = (static_cast<float>(grid.columns) + 2.0f * m) * unitPixels;
    const float h = (static_cast<float>(grid.rows) + 2.0f * m) * unitPixels;
    // At the texture's own size, unless the renderer could not make a texture that big.
    const bool exact =
        std::abs(w - static_cast<float>(tw)) < 2.0f && std::abs(h - static_cast<float>(th)) < 2.0f;
    const SDL_FRect dst{std::round(at.x), std::round(at.y), exact ? static_cast<float>(tw) : w,
                        exact ? static_cast<float>(th) : h};
    Copy(grid.texture, dst, 0.0f, SDL_FLIP_NONE);
}

}  // namespace engine::sdl
