#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine::sdl {

// The textures of the text labels, rendered with SDL_ttf at the display's pixel size. A label's
// texture is made again only when its text, size, colour, wrap width or alignment changes.
class LabelCache {
  public:
    // A rendered label: the text and its drop shadow, the same size.
    struct Text {
        SDL_Texture* texture{nullptr};
        SDL_Texture* shadow{nullptr};
        int width{0};   // pixels
        int height{0};  // pixels
        std::uint64_t lastUsed{0};
        bool kept{false};  // set ahead for the scene shown
    };

    LabelCache(SDL_Renderer* renderer, std::string fontFile);
    LabelCache(const LabelCache&) = delete;
    LabelCache& operator=(const LabelCache&) = delete;
    ~LabelCache();

    // Checks that the font file opens; false with the reason in `error`.
    bool Open(std::string& error);

    // `text` at `pixelSize` in `colour` (its alpha is left to the caller), for a box of
    // `boxWidth` x `boxHeight` pixels: text too wide for the box wraps at its spaces when the box
    // holds two lines, and lines are aligned by `align` (-1 left, 0 centre, 1 right). Line breaks
    // in the text always break. Null for empty text.
    [[nodiscard]] const Text* Get(const std::string& text, int pixelSize, SDL_Color colour,
                                  int boxWidth, int boxHeight, int align);

    // How wide `text` is as one line at `pixelSize`, in pixels; 0 when the font fails.
    [[nodiscard]] int Width(const std::string& text, int pixelSize);

    // Sets a label ahead, as Get would, and keeps it until ReleaseKept however long it goes
    // unused: the labels of a page hidden until asked for.
    void Prepare(const std::string& text, int pixelSize, SDL_Color colour, int boxWidth,
                 int boxHeight, int align);
    // The labels set ahead may go as any unused one does: their scene is gone.
    void ReleaseKept();

    void Clear();
    // Once a frame: frees the labels not drawn for a while.
    void EndFrame();
    [[nodiscard]] std::size_t size() const noexcept { return texts_.size(); }

  private:
    TTF_Font* Font(int pixelSize);
    SDL_Texture* Render(TTF_Font* font, const std::string& text, SDL_Color colour, int wrapWidth);

    SDL_Renderer* renderer_;
    std::string fontFile_;
    std::map<int, TTF_Font*> fonts_;  // by pixel size
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, Text, KeyHash, std::equal_to<>> texts_;
    std::string key_;  // the key of the label asked for, built in place: no allocation a frame
    std::uint64_t frame_{0};
    bool ttfStarted_{false};
};

}  // namespace engine::sdl
