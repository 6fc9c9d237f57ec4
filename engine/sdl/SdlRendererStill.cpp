// The still layer (drawings that stayed as they were, filed by tile), the backdrop picture of
// the traced grid, and the baking of still drawings into it.

#include <algorithm>
#include <functional>
#include <limits>
#include <string_view>

#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/sdl/SdlRenderer.hpp"
#include "engine/sdl/SdlRendererParts.hpp"
#include "engine/sdl/SdlWindow.hpp"

namespace engine::sdl {

using paint::Cross;
using paint::Meet;

void SdlRenderer::MakeStill(std::uint32_t listing) {
    Remembered& m = remembered_[listing];
    ForEachBucket(m.op.tiles, [listing](std::vector<std::uint32_t>& bucket) {
        bucket.push_back(listing);
        return false;
    });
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
    ForEachBucket(m.op.tiles, [listing](std::vector<std::uint32_t>& bucket) {
        if (const auto it = std::find(bucket.begin(), bucket.end(), listing); it != bucket.end()) {
            *it = bucket.back();
            bucket.pop_back();
        }
        return false;
    });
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

// Whether anything drawn before this still drawing, above the backdrop, but not baked itself,
// covers part of it: baking it would put it under that.
bool SdlRenderer::CoveredBelow(std::uint32_t listing) {
    const Remembered& m = remembered_[listing];
    for (const Op& op : ops_) {
        if (op.rank >= 0 && op.rank < m.rank && Cross(op.bounds, m.op.bounds)) {
            return true;
        }
    }
    return ForEachBucket(m.op.tiles, [this, &m](const std::vector<std::uint32_t>& bucket) {
        return std::any_of(bucket.begin(), bucket.end(), [this, &m](std::uint32_t i) {
            const Remembered& o = remembered_[i];
            return !o.baked && o.rank < m.rank && Cross(o.op.bounds, m.op.bounds);
        });
    });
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
        ForEachBucket(m.op.tiles, [this, &m](const std::vector<std::uint32_t>& bucket) {
            for (const std::uint32_t i : bucket) {
                Remembered& o = remembered_[i];
                if (o.baked && o.rank > m.rank && Cross(o.op.bounds, m.op.bounds)) {
                    o.baked = false;
                    unbaking_.push_back(i);
                }
            }
            return false;
        });
    }
}

void SdlRenderer::Bake() {
    if (backdropShown_ != bakedInto_) {
        BakeInto(backdropShown_);
    }
    if (bakedInto_ == nullptr) {
        toBake_.clear();
        repaints_.clear();
        return;
    }
    UnbakeCovered();
    BakeSettled();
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

// Another backdrop (or none): what was baked is not in it, and every still drawing waits to go
// into the new one.
void SdlRenderer::BakeInto(SDL_Texture* backdrop) {
    for (Remembered& m : remembered_) {
        m.baked = false;
    }
    repaints_.clear();
    toBake_.clear();
    ForgetBaked();
    bakedInto_ = backdrop;
    for (std::uint32_t i = 0; bakedInto_ != nullptr && i < remembered_.size(); ++i) {
        if (remembered_[i].still) {
            toBake_.push_back(i);
        }
    }
}

// A drawing of the frame now over a baked one it should be under takes it out again.
void SdlRenderer::UnbakeCovered() {
    for (const Op& op : ops_) {
        if (op.rank < 0 || op.rank == std::numeric_limits<int>::max()) {
            continue;
        }
        // Unbaking files nothing anew: the bucket stays as it is while it is walked.
        ForEachBucket(op.tiles, [this, &op](const std::vector<std::uint32_t>& bucket) {
            for (const std::uint32_t i : bucket) {
                const Remembered& o = remembered_[i];
                if (o.baked && o.rank > op.rank && Cross(o.op.bounds, op.bounds)) {
                    Unbake(i);
                }
            }
            return false;
        });
    }
}

// The still drawings that nothing below them covers go into the backdrop.
void SdlRenderer::BakeSettled() {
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

// Blending the full-screen background and the traced grid every frame is most of what the software
// renderer does; both stand still, so they are drawn once into one opaque picture.
bool SdlRenderer::DrawBackdrop(const Scene& scene, std::size_t count, float unitPixels) {
    std::size_t key = 0;
    if (!BackdropKey(scene, count, unitPixels, key)) {
        return false;
    }
    Backdrop* slot = nullptr;
    for (Backdrop& b : backdrops_) {
        if (b.texture != nullptr && b.key == key && !b.stale) {
            slot = &b;
        }
    }
    if (slot == nullptr) {
        art_->PrepareGrid(*GridText(scene), unitPixels);
        slot = &FreeBackdrop();
        SDL_Texture* t = PaintBackdrop(scene, count, unitPixels);
        if (t == nullptr) {
            return false;
        }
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

// What the backdrop of the first `count` items shows, as one value in `key`; false when any of
// them may move or animate.
bool SdlRenderer::BackdropKey(const Scene& scene, std::size_t count, float unitPixels,
                              std::size_t& key) {
    key = std::hash<std::string_view>{}(*GridText(scene));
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
    return true;
}

// The slot a new backdrop goes in, emptied: what was baked or copied from the old is forgotten.
SdlRenderer::Backdrop& SdlRenderer::FreeBackdrop() {
    Backdrop* slot = backdrops_[0].texture == nullptr || backdrops_[1].texture != nullptr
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
    return *slot;
}

// The first `count` items painted into a new opaque picture the canvas's size, or null.
SDL_Texture* SdlRenderer::PaintBackdrop(const Scene& scene, std::size_t count, float unitPixels) {
    // In the window's own format, so that showing it is a plain copy of rows.
    Uint32 format = SDL_GetWindowPixelFormat(window_->window());
    if (format == SDL_PIXELFORMAT_UNKNOWN) {
        format = SDL_PIXELFORMAT_ARGB8888;
    }
    SDL_Texture* t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, canvasPixels_.w,
                                       canvasPixels_.h);
    if (t == nullptr && format != SDL_PIXELFORMAT_ARGB8888) {
        t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                              canvasPixels_.w, canvasPixels_.h);
    }
    if (t == nullptr) {
        return nullptr;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    const bool recording = recording_;
    recording_ = false;  // drawn into the picture, not onto the window
    if (SDL_SetRenderTarget(renderer_, t) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    // Draw as onto the screen, shifted so the canvas starts at the picture's corner.
    const CanvasLayout saved = layout_;
    layout_.x = 0.0f;
    layout_.y = 0.0f;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, paint::kCanvasBackground.r, paint::kCanvasBackground.g,
                           paint::kCanvasBackground.b, 255);
    SDL_RenderClear(renderer_);
    for (std::size_t i = 0; i < count; ++i) {
        const WorldItem& item = items_[i];
        if (IsGrid(item)) {
            DrawGrid(scene, IsFlashedGrid(item), unitPixels);
        } else {
            DrawSprite(scene, item, unitPixels);
        }
    }
    layout_ = saved;
    recording_ = recording;
    SDL_SetRenderTarget(renderer_, previous);
    SDL_RenderSetClipRect(renderer_, &canvasPixels_);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    return t;
}

}  // namespace engine::sdl
