#include "engine/sdl/ShareSheet.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/sdl/ArtBook.hpp"
#include "engine/sdl/LabelCache.hpp"

namespace engine::sdl {

namespace {

constexpr SDL_Color kScrim{0, 0, 8, 120};
constexpr SDL_Color kTitleColour{242, 246, 255, 255};
constexpr SDL_Color kSubjectColour{164, 189, 255, 255};
constexpr SDL_Color kTextColour{220, 226, 245, 255};
constexpr SDL_Color kCopiedColour{120, 214, 160, 255};

SDL_FRect OnOutput(const CanvasLayout& layout, const CanvasRect& r) {
    const Vec2 topLeft =
        layout.ToSurface({r.centre.x - 0.5f * r.size.x, r.centre.y + 0.5f * r.size.y});
    return SDL_FRect{std::round(topLeft.x), std::round(topLeft.y),
                     std::round(r.size.x * layout.scale), std::round(r.size.y * layout.scale)};
}

int Pixels(const CanvasLayout& layout, float canvasPixels) {
    return static_cast<int>(std::lround(canvasPixels * layout.scale));
}

// Draws `text` centred in `box`, at the largest of `sizes` (canvas pixels) whose lines fit its
// height. A text too long even for the smallest is cut after its last whole word that fits and
// ends in an ellipsis, so no line is ever drawn in half; it is all on the clipboard anyway.
void Label(SDL_Renderer* renderer, const CanvasLayout& layout, LabelCache& labels,
           const std::string& text, std::initializer_list<float> sizes, SDL_Color colour,
           const CanvasRect& box) {
    const SDL_FRect area = OnOutput(layout, box);
    const int w = static_cast<int>(area.w), h = static_cast<int>(area.h);
    const LabelCache::Text* drawn = nullptr;
    int pixels = 0;
    for (const float size : sizes) {
        pixels = Pixels(layout, size);
        drawn = labels.Get(text, pixels, colour, w, h, 0);
        if (drawn == nullptr || drawn->height <= h) {
            break;
        }
    }
    if (drawn != nullptr && drawn->height > h) {
        // The longest run of whole words that fits, found by halving.
        std::vector<std::size_t> cuts;
        for (std::size_t at = text.find(' '); at != std::string::npos;
             at = text.find(' ', at + 1)) {
            cuts.push_back(at);
        }
        std::size_t lo = 0, hi = cuts.size();
        const LabelCache::Text* best = nullptr;
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            const LabelCache::Text* t =
                labels.Get(text.substr(0, cuts[mid]) + "\xE2\x80\xA6", pixels, colour, w, h, 0);
            if (t != nullptr && t->height <= h) {
                best = t;
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        if (best != nullptr) {
            drawn = best;
        }
    }
    if (drawn == nullptr) {
        return;
    }
    SDL_Rect outer{};
    const bool clipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
    SDL_RenderGetClipRect(renderer, &outer);
    SDL_Rect inner{static_cast<int>(area.x), static_cast<int>(area.y), w, h};
    if (clipped) {
        SDL_IntersectRect(&outer, &inner, &inner);
    }
    SDL_RenderSetClipRect(renderer, &inner);
    const float x = std::round(area.x + 0.5f * (area.w - static_cast<float>(drawn->width)));
    const float y =
        std::round(area.y + std::max(0.0f, 0.5f * (area.h - static_cast<float>(drawn->height))));
    const SDL_FRect dst{x, y, static_cast<float>(drawn->width), static_cast<float>(drawn->height)};
    SDL_SetTextureAlphaMod(drawn->texture, 255);
    SDL_RenderCopyF(renderer, drawn->texture, nullptr, &dst);
    SDL_RenderSetClipRect(renderer, clipped ? &outer : nullptr);
}

void Picture(SDL_Renderer* renderer, const CanvasLayout& layout, ArtBook& art, const char* sprite,
             const CanvasRect& box) {
    const SDL_FRect dst = OnOutput(layout, box);
    SDL_Texture* t = art.Sprite(sprite, static_cast<int>(dst.w), static_cast<int>(dst.h), 0.0f);
    if (t != nullptr) {
        SDL_RenderCopyF(renderer, t, nullptr, &dst);
    }
}

}  // namespace

void ShareSheet::Show(std::string title, std::string subject, std::string text) {
    title_ = std::move(title);
    subject_ = std::move(subject);
    text_ = std::move(text);
    shown_ = true;
    // A press from before the sheet opened must not close it on its release.
    pointerArmed_ = false;
}

void ShareSheet::Close() {
    shown_ = false;
    pointerArmed_ = false;
}

bool ShareSheet::Take(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
            if (shown_ && e.key.repeat == 0) {
                heldKeys_.insert(e.key.keysym.scancode);
            }
            return shown_;
        case SDL_KEYUP:
            if (heldKeys_.erase(e.key.keysym.scancode) != 0) {
                if (shown_) {
                    Close();
                }
                return true;
            }
            return shown_;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_FINGERDOWN:
            if (shown_) {
                pointerArmed_ = true;
            }
            return shown_;
        case SDL_MOUSEBUTTONUP:
        case SDL_FINGERUP:
            if (shown_ && pointerArmed_) {
                Close();
                return true;
            }
            return shown_;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERMOTION:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
            return shown_;
        default:
            return false;  // quitting and window changes still reach the player
    }
}

void ShareSheet::Draw(SDL_Renderer* renderer, const CanvasLayout& layout, LabelCache& labels,
                      ArtBook& art) const {
    if (!shown_) {
        return;
    }
    // Dims the scene so the sheet reads as the one thing to answer.
    SDL_BlendMode mode{};
    SDL_GetRenderDrawBlendMode(renderer, &mode);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, kScrim.r, kScrim.g, kScrim.b, kScrim.a);
    const SDL_FRect canvas = OnOutput(
        layout,
        CanvasRect{{0.5f * kCanvasWidth, 0.5f * kCanvasHeight}, {kCanvasWidth, kCanvasHeight}});
    SDL_RenderFillRectF(renderer, &canvas);
    SDL_SetRenderDrawBlendMode(renderer, mode);

    Picture(renderer, layout, art, "sharePanel", kPanel);
    Label(renderer, layout, labels, title_, {40.0f, 32.0f}, kTitleColour, kTitle);
    Label(renderer, layout, labels, subject_, {26.0f, 20.0f}, kSubjectColour, kSubject);
    Label(renderer, layout, labels, text_, {20.0f, 17.0f, 14.0f}, kTextColour, kText);
    Label(renderer, layout, labels, kCopied, {18.0f}, kCopiedColour, kCopiedLine);
    Picture(renderer, layout, art, "button", kCloseButton);
    Label(renderer, layout, labels, kClose, {28.0f}, kTitleColour, kCloseButton);
}

}  // namespace engine::sdl
