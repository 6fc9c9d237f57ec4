// The interface over the world, and what is drawn straight over a frame: the share sheet, the
// notice strip and the focus ring.

#include <algorithm>
#include <array>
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
    // Drawn straight over the frame: this frame is sent whole, and the next drawn whole.
    sheetDrawn_ = true;
    sendWhole_ = true;
    // The clip keeps the sheet out of the letterbox bars. It is lifted again afterwards because
    // SDL keeps a clip on the renderer until it is changed.
    SDL_RenderSetClipRect(renderer_, &canvasPixels_);
    sheet.Draw(renderer_, layout_, *labels_, *art_);
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlRenderer::DrawNotice(const std::string& text) {
    // Drawn like the sheet: straight over the frame, which is then sent whole.
    sheetDrawn_ = true;
    sendWhole_ = true;
    constexpr float kStrip = 44.0f;  // canvas pixels
    // Canvas y grows upwards and surface y downwards, so the strip's top left corner lies at
    // canvas height 44 and the rectangle runs down from there to the foot. At a layout scale of
    // 0.5 it is 22 pixels high.
    const Vec2 topLeft = layout_.ToSurface({0.0f, kStrip});
    const SDL_FRect strip{std::round(topLeft.x), std::round(topLeft.y),
                          std::round(kCanvasWidth * layout_.scale),
                          std::round(kStrip * layout_.scale)};
    SDL_RenderSetClipRect(renderer_, &canvasPixels_);
    // The blend mode is renderer state shared with other drawing, so it is read first and put back
    // once the translucent fill is done.
    SDL_BlendMode mode{};
    SDL_GetRenderDrawBlendMode(renderer_, &mode);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 8, 200);
    SDL_RenderFillRectF(renderer_, &strip);
    SDL_SetRenderDrawBlendMode(renderer_, mode);
    // The font size follows the layout scale, so 20 canvas pixels become 10 at a scale of 0.5.
    // When no text comes back, the strip still stands, empty.
    const LabelCache::Text* label = labels_->Get(
        text, static_cast<int>(std::lround(20.0f * layout_.scale)), SDL_Color{255, 214, 120, 255},
        static_cast<int>(strip.w), static_cast<int>(strip.h), 0);
    if (label != nullptr) {
        // Centred in the strip, then rounded to whole pixels so the text is copied one to one and
        // stays sharp.
        const SDL_FRect dst{
            std::round(strip.x + 0.5f * (strip.w - static_cast<float>(label->width))),
            std::round(strip.y + 0.5f * (strip.h - static_cast<float>(label->height))),
            static_cast<float>(label->width), static_cast<float>(label->height)};
        // Alpha modulation stays with a texture, and DrawLabel leaves its own value on the ones it
        // uses, so full opacity is set explicitly.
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
    // The ring never gets thinner than two pixels, so it still shows in a small window: a scale of
    // 0.25 would otherwise give 1.
    const float line = std::max(2.0f, std::round(4.0f * layout_.scale));
    const float gap = std::round(3.0f * layout_.scale);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // A dark edge under a bright one: the ring reads on the night sky and on a lit button.
    for (const auto& [grow, colour] : {std::pair{gap + line, SDL_Color{4, 6, 24, 200}},
                                       std::pair{gap, SDL_Color{255, 216, 74, 255}}}) {
        // At scale 1, line is 4 and gap is 3. The dark pass grows by 7 and covers 7 to 3 pixels
        // outside the button; the bright pass grows by 3 and covers from 3 outside to 1 inside, so
        // the two bands meet without a space.
        const SDL_FRect outer{topLeft.x - grow, topLeft.y - grow, w + 2.0f * grow, h + 2.0f * grow};
        // The upright sides stop short of the top and bottom ones. If they overlapped, the
        // translucent dark colour would be blended twice at the corners.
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
// An object's image goes in before its label, so text lies over its own panel. Inactive objects
// are skipped before PopOf, which means they do not keep an entrance clock alive.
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
    // PopOf stamps each clock it uses with the current frame. Those left unstamped are dropped,
    // which makes a returning page start afresh and keeps no entry for an animator that is gone.
    std::erase_if(entrances_, [this](const auto& e) { return e.second.drawn != frame_; });
}

// The nearest page up the tree whose animator names an entrance carries the element with it.
// The entrance starts again whenever the page comes back after a frame away.
SdlRenderer::Pop SdlRenderer::PopOf(const SceneObject& o, double now) {
    // The search starts at the element itself, so a page's own image pops too. Without a matching
    // page the default Pop leaves size and opacity unchanged.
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
        // Several elements may share one clock within a frame, so a stamp of this frame or the one
        // before counts as continuous. Any larger gap restarts it.
        if (fresh || (clock.drawn != frame_ && clock.drawn + 1 != frame_)) {
            clock.start = now;
        }
        clock.drawn = frame_;
        // The floor on the duration avoids a division by zero, and the clamp holds the finished
        // state once the time has run out.
        const float t =
            std::clamp(static_cast<float>((now - clock.start) / std::max(entrance->seconds, 1e-3f)),
                       0.0f, 1.0f);
        // Size moves fast and then settles, while opacity eases at both ends. Halfway, with
        // fromScale 0.8, ease is 0.875, so the scale is 0.975 and the alpha 0.5.
        const float ease = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
        // Everything under a page scales about the page's centre, so it moves as one piece.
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
    // The small slack stops rounding noise from asking for an extra pixel: 64.004 gives 64, while
    // 64.3 gives 65.
    const int tw = static_cast<int>(std::ceil(w - 0.01f));
    const int th = static_cast<int>(std::ceil(h - 0.01f));
    SDL_Texture* texture = art_->Sprite(image.sprite.Name(), tw, th, 0.0f);
    if (texture == nullptr) {
        return;
    }
    // Blit takes no colour, so tint and fade travel as the texture's modulation. They must be set
    // before it and are reset after it, or they would follow the art book's texture to its next
    // use.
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
    // The sign is dropped so that a mirrored object still gets a positive font size.
    const float scaleY = std::abs(o.localScale().y);
    const int pixelSize = static_cast<int>(std::lround(label.fontSize * layout_.scale * scaleY));
    const int boxW = static_cast<int>(std::lround(rect.size.x * layout_.scale));
    const int boxH = static_cast<int>(std::lround(rect.size.y * layout_.scale));
    const Colour& c = label.colour;
    // The text is requested opaque and faded by texture alpha below, so a fade does not ask for a
    // different colour every frame.
    const LabelCache::Text* text =
        labels_->Get(label.text, pixelSize, SDL_Color{Byte(c.r), Byte(c.g), Byte(c.b), 255}, boxW,
                     boxH, label.align);
    if (text == nullptr) {
        return;
    }
    const Vec2 centre = layout_.ToSurface(rect.centre);
    // With a box 200 wide centred at 400 and text 120 wide, x is 300 for left, 340 for centre and
    // 380 for right.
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
    // Skipped at full size, which keeps the whole-pixel position from above. While popping, the
    // finished rectangle is scaled about the page centre: with that at 400 and a scale of 0.9, an
    // edge at 300 moves to 310.
    if (pop.scale != 1.0f) {
        const Vec2 about = layout_.ToSurface(pop.centre);
        dst = SDL_FRect{about.x + (dst.x - about.x) * pop.scale,
                        about.y + (dst.y - about.y) * pop.scale, dst.w * pop.scale,
                        dst.h * pop.scale};
    }
    const float alpha = c.a * pop.alpha;
    const SDL_FRect below{dst.x + shadow, dst.y + shadow, dst.w, dst.h};
    // The shadow goes in first so the text covers it, and its alpha is tied to the text's so both
    // fade together.
    SDL_SetTextureAlphaMod(text->shadow, Byte(0.55f * alpha));
    Copy(text->shadow, below, 0.0f, SDL_FLIP_NONE);
    SDL_SetTextureAlphaMod(text->texture, Byte(alpha));
    Copy(text->texture, dst, 0.0f, SDL_FLIP_NONE);
}

}  // namespace engine::sdl
