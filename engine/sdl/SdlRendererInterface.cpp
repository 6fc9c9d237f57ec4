// The interface over the world, and what is drawn straight over a frame: the share sheet, the
// notice strip and the focus ring.

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Engine.hpp"
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"
#include "engine/sdl/SdlRenderer.hpp"
#include "engine/sdl/SdlRendererParts.hpp"
#include "engine/sdl/ShareSheet.hpp"

namespace engine::sdl {

using paint::Byte;
using paint::PoseOf;

void SdlRenderer::DrawSheet(const ShareSheet& sheet) {
    EnsureDrawn();
    // Drawn straight over the frame: this frame is sent whole, and the next drawn whole. Its dim
    // is the pages' one, over the whole window.
    sheetDrawn_ = true;
    sendWhole_ = true;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, paint::kDim.r, paint::kDim.g, paint::kDim.b, paint::kDim.a);
    SDL_RenderFillRect(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, &canvasPixels_);
    sheet.Draw(renderer_, layout_, *labels_, *art_);
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlRenderer::DrawNotice(const std::string& text) {
    EnsureDrawn();
    // Drawn like the sheet: straight over the frame, which is then sent whole. A small panel of
    // the pages' own look along the foot, where it covers nothing of the world.
    sheetDrawn_ = true;
    sendWhole_ = true;
    constexpr float kWidth = 380.0f, kHeight = 46.0f, kFoot = 6.0f;  // canvas pixels
    const Vec2 topLeft = layout_.ToSurface({0.5f * (kCanvasWidth - kWidth), kFoot + kHeight});
    const SDL_FRect box{std::round(topLeft.x), std::round(topLeft.y),
                        std::round(kWidth * layout_.scale), std::round(kHeight * layout_.scale)};
    SDL_RenderSetClipRect(renderer_, &canvasPixels_);
    SDL_Texture* panel = art_->Sprite(art_->art().Sheet().panel, static_cast<int>(box.w),
                                      static_cast<int>(box.h), 0.0f);
    if (panel != nullptr) {
        SDL_RenderCopyF(renderer_, panel, nullptr, &box);
    }
    const LabelCache::Text* label = labels_->Get(
        text, static_cast<int>(std::lround(18.0f * layout_.scale)), SDL_Color{255, 216, 74, 255},
        static_cast<int>(box.w - 24.0f * layout_.scale), static_cast<int>(box.h), 0);
    if (label != nullptr) {
        const SDL_FRect dst{std::round(box.x + 0.5f * (box.w - static_cast<float>(label->width))),
                            std::round(box.y + 0.5f * (box.h - static_cast<float>(label->height))),
                            static_cast<float>(label->width), static_cast<float>(label->height)};
        SDL_SetTextureAlphaMod(label->texture, 255);
        SDL_RenderCopyF(renderer_, label->texture, nullptr, &dst);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlRenderer::DrawFocus(const CanvasRect& button) {
    EnsureDrawn();
    // Drawn over the frame as the sheet is, and so sent whole the same way: a ring rounded as
    // the buttons are, a dark edge under a bright one so it reads on the sky and on a lit button.
    sheetDrawn_ = true;
    sendWhole_ = true;
    SDL_RenderSetClipRect(renderer_, &canvasPixels_);
    const float grow = std::round(7.0f * layout_.scale);
    const Vec2 topLeft = layout_.ToSurface(
        {button.centre.x - 0.5f * button.size.x, button.centre.y + 0.5f * button.size.y});
    const SDL_FRect ring{std::round(topLeft.x - grow), std::round(topLeft.y - grow),
                         std::round(button.size.x * layout_.scale + 2.0f * grow),
                         std::round(button.size.y * layout_.scale + 2.0f * grow)};
    const std::string_view focus = art_->art().Sheet().focus;
    SDL_Texture* picture = focus.empty() ? nullptr
                                         : art_->Sprite(focus, static_cast<int>(ring.w),
                                                        static_cast<int>(ring.h), 0.0f);
    if (picture != nullptr) {
        SDL_RenderCopyF(renderer_, picture, nullptr, &ring);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, 255, 216, 74, 255);
        SDL_RenderDrawRectF(renderer_, &ring);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlRenderer::DrawInterface(const Scene& scene) {
    const double now = scene.engine().time().unscaledTime;
    FollowPages(scene, now);
    bool dimmed = false;
    for (const Scene::InterfaceDrawing& d : scene.interfaceDrawings()) {
        const SceneObject& o = *d.object;
        const SceneObject* page = PageOf(o);
        Pop pop;
        if (page == nullptr) {
            const bool shows = (d.image != nullptr && d.image->enabled) ||
                               (d.label != nullptr && d.label->enabled);
            if (!shows || !o.activeInHierarchy()) {
                continue;  // and an entrance of its own starts again when it shows again
            }
            pop = PopOf(o, now);
        } else if (page == topPage_ && o.activeInHierarchy()) {
            pop = PageEntrance(*page, now);
        } else if (page == leavingPage_ && !page->activeSelf() && ShownUnder(o, *page)) {
            pop = PageExit(*page, now);
        } else {
            continue;  // a page under the one on top, or one gone
        }
        if (page != nullptr && !dimmed) {
            DrawDim();
            dimmed = true;
        }
        DrawElement(d, PressOf(o).Then(pop));
    }
    if (!dimmed && dim_ > 0.0f) {
        DrawDim();
    }
    std::erase_if(entrances_, [this](const auto& e) { return e.second.drawn != frame_; });
}

void SdlRenderer::DrawElement(const Scene::InterfaceDrawing& d, const Pop& pop) {
    const SceneObject& o = *d.object;
    if (d.image != nullptr && d.image->enabled) {
        DrawImage(o, *d.image, pop, PressedSprite(o, *d.image));
    }
    if (d.label != nullptr && d.label->enabled) {
        DrawLabel(o, *d.label, pop);
    }
}

// The nearest page up the tree whose animator names an entrance carries the element with it.
// The entrance starts again whenever the page comes back after a frame away.
SdlRenderer::Pop SdlRenderer::PopOf(const SceneObject& o, double now) {
    for (const SceneObject* p = &o; p != nullptr; p = p->parent()) {
        const auto* animator = p->GetComponent<Animator>();
        const auto* image = p->GetComponent<Image>();
        const auto* label = p->GetComponent<TextLabel>();
        if (animator == nullptr || !animator->enabled || !animator->controller ||
            (image == nullptr && label == nullptr)) {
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
        const Vec2 centre = PlaceOnCanvas(*p, image != nullptr ? image->rect : label->rect).centre;
        if (entrance->rise > 0.0f) {
            return RiseOf(*entrance, centre, static_cast<float>(now - clock.start));
        }
        const float ease = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
        return Pop::About(centre, entrance->fromScale + (1.0f - entrance->fromScale) * ease,
                          t * t * (3.0f - 2.0f * t));
    }
    return Pop{};
}

// Points that pop where they were scored, overshoot a little, settle and float up.
SdlRenderer::Pop SdlRenderer::RiseOf(const Pictures::Entrance& e, Vec2 centre, float age) {
    const float pop = std::clamp(age / 0.22f, 0.0f, 1.0f);
    const float ease = 1.0f - (1.0f - pop) * (1.0f - pop) * (1.0f - pop);
    const float scale = e.fromScale + (1.25f - e.fromScale) * ease - 0.25f * pop * pop;
    const float up = std::clamp(age / std::max(e.seconds, 1e-3f), 0.0f, 1.0f);
    Pop p = Pop::About(centre, scale, std::clamp(age / 0.06f, 0.0f, 1.0f));
    p.offset.y += e.rise * (1.0f - (1.0f - up) * (1.0f - up));
    return p;
}

void SdlRenderer::DrawImage(const SceneObject& o, const Image& image, const Pop& pop,
                            std::string_view sprite) {
    CanvasRect rect = PlaceOnCanvas(o, image.rect);
    const float w = rect.size.x * layout_.scale, h = rect.size.y * layout_.scale;
    if (w < 0.5f || h < 0.5f || image.colour.a <= 0.0f || pop.alpha <= 0.0f) {
        return;
    }
    rect.centre = pop.Apply(rect.centre);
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
    SDL_Texture* texture =
        art_->Sprite(sprite.empty() ? image.sprite.Name() : sprite, tw, th, 0.0f);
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
    if (pop.scale != 1.0f || pop.offset.x != 0.0f || pop.offset.y != 0.0f) {
        // The same move on the surface: both are scaled alike, so one point fixes the offset.
        const Vec2 origin = layout_.ToSurface({});
        const Vec2 moved = layout_.ToSurface(pop.offset) - origin * pop.scale;
        dst = SDL_FRect{dst.x * pop.scale + moved.x, dst.y * pop.scale + moved.y, dst.w * pop.scale,
                        dst.h * pop.scale};
    }
    const float alpha = c.a * pop.alpha;
    const SDL_FRect below{dst.x + shadow, dst.y + shadow, dst.w, dst.h};
    SDL_SetTextureAlphaMod(text->shadow, Byte(0.55f * alpha));
    Copy(text->shadow, below, 0.0f, SDL_FLIP_NONE);
    SDL_SetTextureAlphaMod(text->texture, Byte(alpha));
    Copy(text->texture, dst, 0.0f, SDL_FLIP_NONE);
}

}  // namespace engine::sdl
