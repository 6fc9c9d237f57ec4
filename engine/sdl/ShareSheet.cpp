#include "engine/sdl/ShareSheet.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/sdl/ArtBook.hpp"
#include "engine/sdl/LabelCache.hpp"

namespace engine::sdl {

namespace {

constexpr SDL_Color kTitleColour{242, 246, 255, 255};
constexpr SDL_Color kHeadingColour{255, 216, 74, 255};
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

// The start of the UTF-8 character before `at`.
std::size_t CharBefore(const std::string& s, std::size_t at) {
    do {
        --at;
    } while (at > 0 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80);
    return at;
}

// Where a word too wide for a whole line is cut: after the most characters that fit, at least
// one whole character.
template <typename Fits>
std::size_t CutOf(const std::string& word, const Fits& fits) {
    std::size_t cut = word.size();
    while (cut > 0 && !fits(word.substr(0, cut))) {
        cut = CharBefore(word, cut);
    }
    if (cut == 0) {  // not even one character fits: it goes alone
        cut = 1;
        while (cut < word.size() && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) {
            ++cut;
        }
    }
    // Where an address has a natural joint in the line's second half, it breaks there rather
    // than in the middle of a name.
    const std::size_t joint = word.find_last_of("/?&=.-", cut - 1);
    if (joint != std::string::npos && joint + 1 < cut && joint + 1 > cut / 2) {
        cut = joint + 1;
    }
    return cut;
}

// One paragraph (no line breaks of its own) broken into `lines` at its spaces.
template <typename Fits>
void WrapParagraph(const std::string& paragraph, const Fits& fits,
                   std::vector<std::string>& lines) {
    std::string line;
    std::size_t at = 0;
    while (at <= paragraph.size()) {
        const std::size_t sp = std::min(paragraph.find(' ', at), paragraph.size());
        std::string word = paragraph.substr(at, sp - at);
        at = sp + 1;
        const std::string joined = line.empty() ? word : line + " " + word;
        if (fits(joined)) {
            line = joined;
            continue;
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
        while (!word.empty() && !fits(word)) {
            const std::size_t cut = CutOf(word, fits);
            lines.push_back(word.substr(0, cut));
            word.erase(0, cut);
        }
        line = word;
    }
    lines.push_back(line);
}

// `text` broken into lines no wider than `width` pixels: at its spaces, and a word wider than
// the whole line (an address has no spaces) wherever it must, so that no line is ever wider
// than the box and cut off at its ends.
std::vector<std::string> WrapLines(LabelCache& labels, const std::string& text, int pixels,
                                   int width) {
    std::vector<std::string> lines;
    const auto fits = [&](const std::string& s) { return labels.Width(s, pixels) <= width; };
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t nl = std::min(text.find('\n', from), text.size());
        WrapParagraph(text.substr(from, nl - from), fits, lines);
        from = nl + 1;
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count && i < lines.size(); ++i) {
        out += (i == 0 ? "" : "\n") + lines[i];
    }
    return out;
}

// The box width handed to the label maker for lines wrapped here already: so wide that it
// breaks them only at their line breaks. Given the box's own width it would wrap them again
// by its own measure, and a line that fits by one measure and not the other came out as a
// piece and an empty line.
constexpr int kWrapped = 1 << 20;

// Draws `text` centred in `box`, at the largest of `sizes` (canvas pixels) whose lines fit its
// height, wrapped to its width. A text too long even for the smallest keeps the lines that fit
// and ends in an ellipsis, so no line is ever drawn in half; it is all on the clipboard anyway.
void Label(SDL_Renderer* renderer, const CanvasLayout& layout, LabelCache& labels,
           const std::string& text, std::initializer_list<float> sizes, SDL_Color colour,
           const CanvasRect& box) {
    const SDL_FRect area = OnOutput(layout, box);
    const int w = static_cast<int>(area.w), h = static_cast<int>(area.h);
    const LabelCache::Text* drawn = nullptr;
    std::vector<std::string> lines;
    int pixels = 0;
    for (const float size : sizes) {
        pixels = Pixels(layout, size);
        lines = WrapLines(labels, text, pixels, w);
        drawn = labels.Get(Joined(lines, lines.size()), pixels, colour, kWrapped, h, 0);
        if (drawn == nullptr || drawn->height <= h) {
            break;
        }
    }
    if (drawn != nullptr && drawn->height > h) {
        // As many lines as fit, the last one ending in an ellipsis that fits beside it.
        for (std::size_t keep = lines.size() - 1; keep > 0; --keep) {
            std::vector<std::string> cut(lines.begin(), lines.begin() + static_cast<long>(keep));
            std::string& last = cut.back();
            while (!last.empty() && labels.Width(last + "\xE2\x80\xA6", pixels) > w) {
                last.erase(CharBefore(last, last.size()));
            }
            while (!last.empty() && last.back() == ' ') {
                last.pop_back();
            }
            last += "\xE2\x80\xA6";
            const LabelCache::Text* t =
                labels.Get(Joined(cut, keep), pixels, colour, kWrapped, h, 0);
            if (t != nullptr && t->height <= h) {
                drawn = t;
                break;
            }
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

void Picture(SDL_Renderer* renderer, const CanvasLayout& layout, ArtBook& art,
             std::string_view sprite, const CanvasRect& box) {
    const SDL_FRect dst = OnOutput(layout, box);
    SDL_Texture* t = art.Sprite(sprite, static_cast<int>(dst.w), static_cast<int>(dst.h), 0.0f);
    if (t != nullptr) {
        SDL_RenderCopyF(renderer, t, nullptr, &dst);
    }
}

}  // namespace

void ShareSheet::ShowNotice(std::string title, std::string text) {
    Show(std::move(title), {}, std::move(text));
    notice_ = true;
}

void ShareSheet::Show(std::string title, std::string subject, std::string text) {
    notice_ = false;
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
    // The dim under it is the pages' own, drawn by the renderer over the whole window.
    const Pictures::SheetPictures pictures = art.art().Sheet();
    // The pages' panel keeps its soft shadow inside its picture: drawn that much larger, its
    // edge lies where kPanel says.
    Picture(renderer, layout, art, pictures.panel,
            CanvasRect{kPanel.centre, {kPanel.size.x + 40.0f, kPanel.size.y + 40.0f}});
    // Titles read in capitals, as every page's does.
    std::string title = title_;
    std::transform(title.begin(), title.end(), title.begin(), [](char ch) {
        return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    });
    Label(renderer, layout, labels, title, {40.0f, 32.0f}, kHeadingColour, kTitle);
    Label(renderer, layout, labels, subject_, {26.0f, 20.0f}, kSubjectColour, kSubject);
    Label(renderer, layout, labels, text_, {20.0f, 17.0f, 14.0f}, kTextColour, kText);
    if (!notice_) {
        Label(renderer, layout, labels, kCopied, {22.0f, 18.0f}, kCopiedColour, kCopiedLine);
    }
    Picture(renderer, layout, art, pictures.button, kCloseButton);
    Label(renderer, layout, labels, kClose, {28.0f}, kTitleColour, kCloseButton);
}

}  // namespace engine::sdl
