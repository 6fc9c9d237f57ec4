#pragma once

#include <array>

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Asset.hpp"
#include "engine/sdl/ArtBook.hpp"
#include "engine/sdl/CanvasLayout.hpp"
#include "engine/sdl/FrameDamage.hpp"
#include "engine/sdl/LabelCache.hpp"

namespace engine {
class Animator;
class Image;
class Scene;
class SceneObject;
class SpriteRenderer;
class TextLabel;
}  // namespace engine

namespace engine::sdl {

class ShareSheet;
class SdlWindow;
struct Pose;

// Draws a scene: the sprites in world space through the scene camera, then the interface in
// canvas space, letterboxed into the window.
class SdlRenderer {
  public:
    // `pictures`, the game's, must outlive the renderer.
    SdlRenderer(SdlWindow& window, std::string fontFile, const Pictures& pictures);
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;
    ~SdlRenderer();

    // Checks the font; false with the reason in `error`.
    bool Open(std::string& error);

    // Draws every active object with an enabled sprite renderer (by sorting order, then in
    // listing order), then the enabled images and labels of active objects in listing order.
    // Animators with a known controller choose the sprite by the scene's game time. Under the
    // software renderer only what changed since the last Draw is drawn again.
    void Draw(const Scene& scene);
    // The empty canvas, for frames with no scene.
    void DrawEmpty();
    // Draws `sheet` over what Draw or DrawEmpty left on the canvas.
    void DrawSheet(const ShareSheet& sheet);
    // A one-line notice in a strip along the foot of the canvas, over the frame just drawn.
    void DrawNotice(const std::string& text);
    // Rings the button that has the keyboard's or gamepad's focus, over the frame drawn.
    void DrawFocus(const CanvasRect& button);
    // Shows what was drawn and ends the frame's bookkeeping.
    void Present();
    // The next Draw draws and the next Present sends the whole window, not just what changed:
    // for when the window system may have lost what it showed (uncovered, resized, restored).
    void RepaintAll() noexcept {
        damage_.Forget();
        sendWhole_ = true;
    }
    // What the last Present sent to the display: the whole window, or only `shownAreas`.
    [[nodiscard]] bool shownWhole() const noexcept { return shownWhole_; }
    [[nodiscard]] const std::vector<SDL_Rect>& shownAreas() const noexcept { return shown_; }
    // Saves the canvas area of what was drawn last (before Present) as a PNG.
    bool SaveCanvas(const std::string& path, std::string& error);

    [[nodiscard]] ArtBook& art() noexcept { return *art_; }
    [[nodiscard]] LabelCache& labels() noexcept { return *labels_; }

  private:
    struct WorldItem {
        int sortingOrder{0};
        std::size_t listing{0};
        const SceneObject* object{nullptr};
        const SpriteRenderer* renderer{nullptr};
        std::string_view sprite;
    };
    struct Playing {
        AnimatorController controller;
        double start{0.0};       // game time the controller started
        std::uint64_t drawn{0};  // frame it was last looked at
    };

    static constexpr std::uint64_t kFirstNumber = 16;

    void BeginCanvas();
    void FillCanvas();
    // One drawing of the frame's list.
    struct Op {
        SDL_Texture* texture{nullptr};  // null for a fill
        SDL_FRect dst{};
        float turn{0.0f};  // degrees, counter-clockwise as seen
        SDL_RendererFlip flip{SDL_FLIP_NONE};
        SDL_Color colour{255, 255, 255, 255};  // a picture's tint and alpha, or the fill's colour
        SDL_BlendMode blend{SDL_BLENDMODE_BLEND};  // of a fill
        bool clipped{true};                        // to the canvas
        bool exact{true};  // cutting it at an edge changes none of the pixels it keeps
        SDL_Rect bounds{};
    };

    // Every drawing goes through these, which keep it in the frame's list.
    void Blit(SDL_Texture* texture, SDL_FPoint centre, float w, float h, const Pose& pose);
    void Copy(SDL_Texture* texture, const SDL_FRect& dst, float turn, SDL_RendererFlip flip);
    void Fill(const SDL_FRect& box, SDL_Color colour, SDL_BlendMode blend);
    void Add(Op& op, std::uint64_t what, std::uint64_t look);
    void Run(const Op& op);
    void DrawList();
    std::uint64_t NumberOf(SDL_Texture* texture);
    std::string_view SpriteOf(const SceneObject& o, const SpriteRenderer& r, double now);
    void DrawWorld(const Scene& scene);
    void DrawSprite(const Scene& scene, const WorldItem& item, float unitPixels);
    void DrawMaze(const Scene& scene, bool white, float unitPixels);
    // A sprite that stands for the maze traced from the scene's grid.
    [[nodiscard]] bool IsMaze(const WorldItem& item) const {
        return art_->art().MazeOf(item.sprite) != Pictures::MazeLook::kNone;
    }
    [[nodiscard]] bool IsWhiteMaze(const WorldItem& item) const {
        return art_->art().MazeOf(item.sprite) == Pictures::MazeLook::kWhite;
    }
    // Draws the still backdrop (the items up to and including the maze) from a picture made
    // once; false when the backdrop holds anything that may move or animate.
    bool DrawBackdrop(const Scene& scene, std::size_t count, float unitPixels);
    void DrawInterface(const Scene& scene);
    // How a page's entrance shows an interface element this frame: scaled about `centre` (canvas
    // pixels) and faded.
    struct Pop {
        Vec2 centre{};
        float scale{1.0f};
        float alpha{1.0f};
    };
    [[nodiscard]] Pop PopOf(const SceneObject& o, double now);
    void DrawImage(const SceneObject& o, const Image& image, const Pop& pop);
    void DrawLabel(const SceneObject& o, const TextLabel& label, const Pop& pop);

    SdlWindow* window_;
    SDL_Renderer* renderer_;
    std::unique_ptr<ArtBook> art_;
    std::unique_ptr<LabelCache> labels_;
    CanvasLayout layout_{};
    SDL_Rect canvasPixels_{};
    float lastScale_{0.0f};
    std::vector<WorldItem> items_;  // reused every frame
    std::unordered_map<const Animator*, Playing> playing_;
    std::unordered_map<const Animator*, Playing> entrances_;  // their clocks run in real time
    int loadCount_{-1};
    struct Backdrop {
        std::size_t key{0};
        SDL_Texture* texture{nullptr};
    };
    std::array<Backdrop, 2> backdrops_{};  // the blue maze and the white one of the win flash
    void DropBackdrops();
    std::uint64_t frame_{0};
    double time_{0.0};
    bool software_{false};
    bool recording_{false};  // drawings go to the list, not straight to the renderer
    bool clipToCanvas_{true};
    bool shownWhole_{true};
    bool sendWhole_{false};  // something was drawn whole since the last showing
    int outputWidth_{0};
    int outputHeight_{0};
    std::vector<Op> ops_;     // reused every frame
    bool sheetDrawn_{false};  // over the frame being drawn
    bool sheetShown_{false};  // over the frame last shown
    std::uint64_t lastNumber_{kFirstNumber};
    FrameDamage damage_;
    std::vector<FrameDamage::Rect> changed_;  // reused every frame
    std::vector<SDL_Rect> areas_;             // drawn again by the last Draw
    std::vector<SDL_Rect> toSend_;            // drawn again since the last showing
    std::vector<SDL_Rect> shown_;             // sent by the last showing
};

}  // namespace engine::sdl
