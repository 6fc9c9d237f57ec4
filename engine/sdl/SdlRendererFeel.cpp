// What makes the interface answer and the big moments land: pages that come and go over one
// dim, buttons that sink under a press and light under the mouse, the marks of the moments of
// play, and a new scene coming up out of the sky. All of it runs on real time and reads the
// scene without touching it, so no rule's step moves by a frame.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Engine.hpp"
#include "engine/Moments.hpp"
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"
#include "engine/sdl/SdlRenderer.hpp"
#include "engine/sdl/SdlRendererParts.hpp"

namespace engine::sdl {

using paint::Byte;

namespace {

constexpr float kPageIn = 0.2f;     // seconds a page takes to come in
constexpr float kPageFrom = 0.86f;  // the size it comes in from
constexpr float kPageOut = 0.15f;   // seconds it takes to go
constexpr float kDimSeconds = 0.18f;
constexpr float kSceneFade = 0.22f;  // seconds a new scene takes to come up out of the sky
constexpr float kHeldScale = 0.94f;
constexpr float kLitScale = 1.03f;
constexpr float kShakePixels = 5.0f;  // canvas pixels at the start of a death's shake
constexpr float kShakeSeconds = 0.32f;

float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float EaseOut(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
}

}  // namespace

const SceneObject* SdlRenderer::PageOf(const SceneObject& o) const {
    const std::string_view panel = art_->art().Sheet().panel;
    for (const SceneObject* p = &o; p != nullptr; p = p->parent()) {
        const auto* image = p->GetComponent<Image>();
        if (image != nullptr && image->sprite && image->sprite.Name() == panel) {
            return p;
        }
    }
    return nullptr;
}

// Whether `o` shows while its page does: it and everything between it and the page are on.
bool SdlRenderer::ShownUnder(const SceneObject& o, const SceneObject& page) {
    for (const SceneObject* p = &o; p != nullptr && p != &page; p = p->parent()) {
        if (!p->activeSelf()) {
            return false;
        }
    }
    return true;
}

// Which page is on top this frame (the last one listed that shows), which one is on its way
// out, and how far the dim is in.
void SdlRenderer::FollowPages(const Scene& scene, double now) {
    if (fadedLoads_ != scene.engine().scenes().loadCount()) {
        // A new scene: its pages are its own, and it comes up out of the sky (but the first).
        sceneShownAt_ = fadedLoads_ < 0 ? -1.0 : now;
        fadedLoads_ = scene.engine().scenes().loadCount();
        topPage_ = nullptr;
        leavingPage_ = nullptr;
        dim_ = 0.0f;
        dimAt_ = -1.0;
    }
    const std::string_view panel = art_->art().Sheet().panel;
    const SceneObject* top = nullptr;
    for (const Scene::InterfaceDrawing& d : scene.interfaceDrawings()) {
        if (d.image != nullptr && d.image->enabled && d.image->sprite &&
            d.image->sprite.Name() == panel && d.object->activeInHierarchy()) {
            top = d.object;
        }
    }
    if (top != topPage_) {
        if (topPage_ != nullptr && !topPage_->activeInHierarchy()) {
            leavingPage_ = topPage_;
            leftAt_ = now;
        }
        topPage_ = top;
        topSince_ = now;
    }
    if (leavingPage_ != nullptr &&
        (leavingPage_->activeInHierarchy() || now - leftAt_ > kPageOut)) {
        leavingPage_ = nullptr;
    }
    const float dt = dimAt_ < 0.0 ? 0.0f : static_cast<float>(std::clamp(now - dimAt_, 0.0, 0.1));
    dimAt_ = now;
    const float step = dt / kDimSeconds;
    if (topPage_ != nullptr) {
        // A page that opens with the scene (a scene starts paused) is dimmed from its first frame.
        dim_ = dt == 0.0f ? 1.0f : std::min(1.0f, dim_ + step);
    } else {
        dim_ = std::max(0.0f, dim_ - step);
    }
}

SdlRenderer::Pop SdlRenderer::PageEntrance(const SceneObject& page, double now) const {
    float seconds = kPageIn;
    float from = kPageFrom;
    if (const auto* animator = page.GetComponent<Animator>();
        animator != nullptr && animator->enabled && animator->controller) {
        if (const Pictures::Entrance* e = art_->art().EntranceOf(animator->controller.Name())) {
            seconds = e->seconds;
            from = e->fromScale;
        }
    }
    const float t = static_cast<float>(now - topSince_) / std::max(seconds, 1e-3f);
    const auto* image = page.GetComponent<Image>();
    return Pop::About(PlaceOnCanvas(page, image->rect).centre, from + (1.0f - from) * EaseOut(t),
                      Smooth(t));
}

SdlRenderer::Pop SdlRenderer::PageExit(const SceneObject& page, double now) const {
    const float t = static_cast<float>(now - leftAt_) / kPageOut;
    const auto* image = page.GetComponent<Image>();
    return Pop::About(PlaceOnCanvas(page, image->rect).centre, 1.0f - 0.08f * Smooth(t),
                      1.0f - Smooth(t));
}

// One dim over the whole window, the bars round the canvas too, under the page on top.
void SdlRenderer::DrawDim() {
    const Uint8 alpha = Byte(static_cast<float>(paint::kDim.a) / 255.0f * dim_);
    if (alpha == 0) {
        return;
    }
    clipToCanvas_ = false;
    Fill(SDL_FRect{0.0f, 0.0f, static_cast<float>(outputWidth_), static_cast<float>(outputHeight_)},
         SDL_Color{paint::kDim.r, paint::kDim.g, paint::kDim.b, alpha}, SDL_BLENDMODE_BLEND);
    clipToCanvas_ = true;
}

SdlRenderer::Pop SdlRenderer::PressOf(const SceneObject& o) const {
    if (held_ == nullptr && hovered_ == nullptr) {
        return Pop{};
    }
    for (const SceneObject* p = &o; p != nullptr; p = p->parent()) {
        if (p != held_ && p != hovered_) {
            continue;
        }
        const auto* button = p->GetComponent<Button>();
        if (button == nullptr) {
            return Pop{};
        }
        return Pop::About(PlaceOnCanvas(*p, button->rect).centre,
                          p == held_ ? kHeldScale : kLitScale, 1.0f);
    }
    return Pop{};
}

std::string_view SdlRenderer::PressedSprite(const SceneObject& o, const Image& image) const {
    if ((&o != held_ && &o != hovered_) || !image.sprite) {
        return {};
    }
    const Pictures::SheetPictures sheet = art_->art().Sheet();
    if (image.sprite.Name() != sheet.button) {
        return {};
    }
    return &o == held_ ? sheet.buttonDown : sheet.buttonLit;
}

// ---------------------------------------------------------------- moments

Vec2 SdlRenderer::ShakeOf(const Scene& scene, double now) const {
    Vec2 shake{};
    scene.engine().moments().ForEachLive(now, [&](const Moment& m) {
        if (m.kind != Moment::Kind::kBlast) {
            return;
        }
        const float t = static_cast<float>(now - m.start);
        if (t >= kShakeSeconds) {
            return;
        }
        const float fall = 1.0f - t / kShakeSeconds;
        const float a = kShakePixels * fall * fall;
        const float w = 2.0f * std::numbers::pi_v<float> * 17.0f * t;
        shake = Vec2{std::round(a * std::sin(w)), std::round(0.6f * a * std::cos(1.3f * w))};
    });
    return shake;
}

void SdlRenderer::DrawMoments(const Scene& scene, bool overPages, double now) {
    scene.engine().moments().ForEachLive(now, [&](const Moment& m) {
        switch (m.kind) {
            case Moment::Kind::kRing:
            case Moment::Kind::kBlast:
                if (!overPages) {
                    DrawRing(scene, m, now, m.kind == Moment::Kind::kBlast);
                }
                break;
            case Moment::Kind::kBanner:
                if (m.overPages == overPages) {
                    DrawBanner(m, now);
                }
                break;
            case Moment::Kind::kBuzz:
                break;
        }
    });
}

// A ring that spreads and fades from where the moment happened; a death adds a soft flash
// round the hero first. Both stay on the world: nothing of the whole screen ever flashes.
void SdlRenderer::DrawRing(const Scene& scene, const Moment& m, double now, bool blast) {
    const float t =
        std::clamp(static_cast<float>(now - m.start) / std::max(m.seconds, 1e-3f), 0.0f, 1.0f);
    const Pictures::SheetPictures sheet = art_->art().Sheet();
    const float orthographic = std::max(scene.camera().orthographicSize, 1e-3f);
    const float cell = kCanvasHeight / (2.0f * orthographic);  // canvas pixels a world unit
    const Vec2 vp = scene.camera().WorldToViewportPoint(
        Vec3(m.at), Screen{static_cast<int>(kCanvasWidth), static_cast<int>(kCanvasHeight)});
    const Vec2 at = layout_.ToSurface({vp.x * kCanvasWidth, vp.y * kCanvasHeight});
    const auto draw = [&](std::string_view sprite, float canvasSize, float alpha) {
        const int size = std::max(2, static_cast<int>(std::lround(canvasSize * layout_.scale)));
        SDL_Texture* texture = sprite.empty() ? nullptr : art_->Sprite(sprite, size, size, 0.0f);
        if (texture == nullptr || alpha <= 0.0f) {
            return;
        }
        const Colour& c = m.colour;
        SDL_SetTextureColorMod(texture, Byte(c.r), Byte(c.g), Byte(c.b));
        SDL_SetTextureAlphaMod(texture, Byte(alpha * c.a));
        Blit(texture, {at.x, at.y}, static_cast<float>(size), static_cast<float>(size), Pose{});
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    };
    if (blast) {
        draw(sheet.flash, cell * 9.0f, 0.85f * (1.0f - Smooth(t * 1.4f)));
    }
    // Sized in steps of a few pixels, so the ring is painted a handful of times, not every frame.
    const float grow = blast ? 7.0f : 5.0f;
    const float size = std::round(cell * (1.0f + grow * EaseOut(t)) / 6.0f) * 6.0f;
    draw(sheet.ring, size, 1.0f - Smooth(t));
}

// Words that pop in over the world (or over the page), hold, and fade at the end.
void SdlRenderer::DrawBanner(const Moment& m, double now) {
    const float age = static_cast<float>(now - m.start);
    const float pop = std::clamp(age / 0.28f, 0.0f, 1.0f);
    // Overshoots a little before it settles: it lands rather than appears.
    const float scale = pop < 1.0f ? 0.55f + 0.6f * EaseOut(pop) - 0.15f * Smooth(pop) : 1.0f;
    const float alpha = Smooth(age / 0.12f) * (1.0f - Smooth((age - (m.seconds - 0.3f)) / 0.3f));
    if (alpha <= 0.0f) {
        return;
    }
    const int pixels = static_cast<int>(std::lround(m.fontSize * layout_.scale));
    const int box = static_cast<int>(std::lround(kCanvasWidth * layout_.scale));
    const Colour& c = m.colour;
    bannerText_.assign(m.Text());  // into room kept from frame to frame
    const LabelCache::Text* text =
        labels_->Get(bannerText_, pixels, SDL_Color{Byte(c.r), Byte(c.g), Byte(c.b), 255}, box,
                     static_cast<int>(std::lround(2.0f * m.fontSize * layout_.scale)), 0);
    if (text == nullptr) {
        return;
    }
    const Vec2 centre = layout_.ToSurface(m.at);
    const float w = static_cast<float>(text->width) * scale;
    const float h = static_cast<float>(text->height) * scale;
    const SDL_FRect dst{std::round(centre.x - 0.5f * w), std::round(centre.y - 0.5f * h), w, h};
    const float shadow = std::max(2.0f, std::round(static_cast<float>(pixels) / 14.0f));
    SDL_SetTextureAlphaMod(text->shadow, Byte(0.7f * alpha));
    Copy(text->shadow, SDL_FRect{dst.x + shadow, dst.y + shadow, dst.w, dst.h}, 0.0f,
         SDL_FLIP_NONE);
    SDL_SetTextureAlphaMod(text->texture, Byte(alpha));
    Copy(text->texture, dst, 0.0f, SDL_FLIP_NONE);
}

// ---------------------------------------------------------------- a new scene

void SdlRenderer::DrawSceneFade(double now) {
    if (sceneShownAt_ < 0.0) {
        return;
    }
    const float t = static_cast<float>(now - sceneShownAt_) / kSceneFade;
    if (t >= 1.0f) {
        sceneShownAt_ = -1.0;
        return;
    }
    SDL_Texture* sky = art_->Sprite("background", outputWidth_, outputHeight_, 0.0f);
    if (sky != nullptr) {
        Cover(sky, Byte(1.0f - Smooth(t)));
    }
}

// `texture`, of the window's size, over the whole window at `alpha`.
void SdlRenderer::Cover(SDL_Texture* texture, Uint8 alpha) {
    clipToCanvas_ = false;
    SDL_SetTextureAlphaMod(texture, alpha);
    CopyPart(texture, SDL_Rect{0, 0, outputWidth_, outputHeight_});
    SDL_SetTextureAlphaMod(texture, 255);
    clipToCanvas_ = true;
}

}  // namespace engine::sdl
