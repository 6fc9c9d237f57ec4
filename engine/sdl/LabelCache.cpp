/*
 * Turns label text into a pair of textures, letters and shadow, and hands the same pair back while
 * the same label is asked for. Get builds a key, looks it up in texts_, and on a miss takes a font
 * from Font and draws through Render. Get stamps the label with frame_, which EndFrame advances
 * and compares to free unused ones. Open has to come first, since it starts the font library.
 */
#include "engine/sdl/LabelCache.hpp"

#include <algorithm>
#include <charconv>
#include <utility>

namespace engine::sdl {

namespace {
constexpr std::uint64_t kForgetAfter = 300;  // frames unused before a label texture is freed
constexpr int kLargestFont = 512;            // pixels
}  // namespace

LabelCache::LabelCache(SDL_Renderer* renderer, std::string fontFile)
    : renderer_(renderer), fontFile_(std::move(fontFile)) {}

LabelCache::~LabelCache() {
    Clear();
    // Fonts must be closed while the library still runs, so TTF_Quit comes last.
    for (auto& [size, font] : fonts_) {
        TTF_CloseFont(font);
    }
    fonts_.clear();
    if (ttfStarted_) {
        TTF_Quit();
    }
}

bool LabelCache::Open(std::string& error) {
    if (!ttfStarted_) {
        if (TTF_Init() != 0) {
            error = std::string("the font library did not start: ") + TTF_GetError();
            return false;
        }
        ttfStarted_ = true;
    }
    if (Font(24) == nullptr) {
        error = "the font file " + fontFile_ + " does not open: " + TTF_GetError();
        return false;
    }
    return true;
}

TTF_Font* LabelCache::Font(int pixelSize) {
    // Sizes above the limit share one font: 600 and 700 both open at 512.
    pixelSize = std::clamp(pixelSize, 1, kLargestFont);
    if (const auto it = fonts_.find(pixelSize); it != fonts_.end()) {
        return it->second;
    }
    TTF_Font* font = TTF_OpenFont(fontFile_.c_str(), pixelSize);
    // A failed open is not stored, so the next request tries the file again.
    if (font != nullptr) {
        fonts_[pixelSize] = font;
    }
    return font;
}

void LabelCache::Clear() {
    for (auto& [key, text] : texts_) {
        SDL_DestroyTexture(text.texture);
        SDL_DestroyTexture(text.shadow);
    }
    texts_.clear();
}

void LabelCache::EndFrame() {
    ++frame_;
    if (frame_ % 60 != 0) {
        return;
    }
    std::erase_if(texts_, [this](auto& item) {
        // The sweep runs every 60 frames, so a label last used in frame 100 survives frame 360
        // (260 unused) and goes at 420 (320 unused).
        if (item.second.kept || frame_ - item.second.lastUsed <= kForgetAfter) {
            return false;
        }
        SDL_DestroyTexture(item.second.texture);
        SDL_DestroyTexture(item.second.shadow);
        return true;
    });
}

SDL_Texture* LabelCache::Render(TTF_Font* font, const std::string& text, SDL_Color colour,
                                int wrapWidth) {
    // A wrap width of 0 makes the wrapped call break at line feeds only; the plain call would not
    // break there.
    SDL_Surface* surface = wrapWidth > 0 || text.find('\n') != std::string::npos
                               ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), colour,
                                                                static_cast<Uint32>(wrapWidth))
                               : TTF_RenderUTF8_Blended(font, text.c_str(), colour);
    if (surface == nullptr) {
        return nullptr;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (t != nullptr) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return t;
}

int LabelCache::Width(const std::string& text, int pixelSize) {
    TTF_Font* font = pixelSize > 0 ? Font(pixelSize) : nullptr;
    int w = 0;
    if (font == nullptr || text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, nullptr) != 0) {
        return 0;
    }
    return w;
}

const LabelCache::Text* LabelCache::Get(const std::string& text, int pixelSize, SDL_Color colour,
                                        int boxWidth, int boxHeight, int align) {
    if (text.empty() || pixelSize <= 0) {
        return nullptr;
    }
    // Made opaque before the key is built, so one label at several alphas shares one texture.
    colour.a = 255;
    // "Play" at 24 in white, centred in a 200 x 40 box, gives Play, the separator, then
    // 24,255,255,255,200,40,0. The numbers never contain the separator, so text ending in digits
    // cannot run into them.
    key_.assign(text);
    key_ += '\x1f';
    for (const int v : {pixelSize, static_cast<int>(colour.r), static_cast<int>(colour.g),
                        static_cast<int>(colour.b), boxWidth, boxHeight, align}) {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        key_.append(digits, end);
        key_ += ',';
    }
    key_.pop_back();
    if (const auto it = texts_.find(std::string_view(key_)); it != texts_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    TTF_Font* font = Font(pixelSize);
    if (font == nullptr) {
        return nullptr;
    }
    int wrapWidth = 0;
    int oneLine = 0;
    // With a line skip of 30, a box 60 high may wrap and one 59 high may not.
    const bool twoLinesFit = boxHeight >= TTF_FontLineSkip(font) * 2;
    if (twoLinesFit && text.find(' ') != std::string::npos &&
        TTF_SizeUTF8(font, text.c_str(), &oneLine, nullptr) == 0 && oneLine > boxWidth) {
        // At least 1, because 0 would turn wrapping at the box off.
        wrapWidth = std::max(boxWidth, 1);
    }
    // Alignment is state of the shared font, left over from the label before, so it is set ahead
    // of both renders.
    TTF_SetFontWrappedAlign(font, align < 0   ? TTF_WRAPPED_ALIGN_LEFT
                                  : align > 0 ? TTF_WRAPPED_ALIGN_RIGHT
                                              : TTF_WRAPPED_ALIGN_CENTER);
    Text made;
    made.texture = Render(font, text, colour, wrapWidth);
    if (made.texture == nullptr) {
        return nullptr;
    }
    made.shadow = Render(font, text, SDL_Color{4, 6, 24, 255}, wrapWidth);
    SDL_QueryTexture(made.texture, nullptr, nullptr, &made.width, &made.height);
    made.lastUsed = frame_;
    // Map entries stay put when the table grows, so the pointer holds until EndFrame or Clear
    // erases the label.
    return &texts_.emplace(key_, made).first->second;
}

void LabelCache::Prepare(const std::string& text, int pixelSize, SDL_Color colour, int boxWidth,
                         int boxHeight, int align) {
    if (Get(text, pixelSize, colour, boxWidth, boxHeight, align) == nullptr) {
        return;
    }
    // Get left the label's key in key_.
    if (const auto it = texts_.find(std::string_view(key_)); it != texts_.end()) {
        it->second.kept = true;
    }
}

void LabelCache::ReleaseKept() {
    for (auto& [key, text] : texts_) {
        text.kept = false;
    }
}

}  // namespace engine::sdl
