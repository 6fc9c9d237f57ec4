#pragma once

#include <algorithm>
#include <array>

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Asset.hpp"
#include "engine/Camera.hpp"
#include "engine/Scene.hpp"
#include "engine/Vec2.hpp"
#include "engine/sdl/ArtBook.hpp"
#include "engine/sdl/CanvasLayout.hpp"
#include "engine/sdl/FrameDamage.hpp"
#include "engine/sdl/LabelCache.hpp"

namespace engine {
class Animator;
class Image;
struct Moment;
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
    // Makes each kind of drawing the frames make once, wholly transparent, onto the window or
    // with `backdrop` into a picture of the window's format, and lets go of what it drew with:
    // a renderer that makes its program for a kind of drawing at its first use (WebGL links it,
    // a few milliseconds) makes them now rather than in the first frame shown. Not a pixel of
    // the window changes; the renderer's target, colour and blending stay as they were.
    void WarmUp(bool backdrop);

    // Draws every active object with an enabled sprite renderer (by sorting order, then in
    // listing order), then the enabled images and labels of active objects in listing order.
    // Animators with a known controller choose the sprite by the scene's game time. Where the
    // window keeps what it showed (the software renderer, a page's kept WebGL canvas) only what
    // changed since the last Draw is drawn again.
    void Draw(const Scene& scene);
    // The empty canvas, for frames with no scene.
    void DrawEmpty();
    // Draws `sheet` over what Draw or DrawEmpty left on the canvas.
    void DrawSheet(const ShareSheet& sheet);
    // A one-line notice in a strip along the foot of the canvas, over the frame just drawn.
    void DrawNotice(const std::string& text);
    // Rings the button that has the keyboard's or gamepad's focus, over the frame drawn.
    void DrawFocus(const CanvasRect& button);
    // The button a pointer holds down and the one under the mouse, for the next Draw: drawn
    // pressed and lit. Compared with the scene's objects only, never followed.
    void SetPointed(const SceneObject* held, const SceneObject* hovered) noexcept {
        held_ = held;
        hovered_ = hovered;
    }
    // Shows what was drawn and ends the frame's bookkeeping.
    void Present();
    // The next Draw draws and the next Present sends the whole window, not just what changed:
    // for when the window system may have lost what it showed (uncovered, resized, restored).
    void RepaintAll() noexcept {
        damage_.Forget();
        sendWhole_ = true;
        ClearStill();
    }
    // What the last Present sent to the display: the whole window, or only `shownAreas`.
    [[nodiscard]] bool shownWhole() const noexcept { return shownWhole_; }
    [[nodiscard]] const std::vector<SDL_Rect>& shownAreas() const noexcept { return shown_; }
    // Saves the canvas area of what was drawn last (before Present) as a PNG.
    bool SaveCanvas(const std::string& path, std::string& error);

    // Paints the pictures and sets the labels of `scene` ahead, hidden pages included, sized as
    // the scene stands (Draw does it for a newly loaded scene); they are then kept while the
    // scene lasts.
    void PrepareScene(const Scene& scene);
    // Makes textures of prepared pictures and labels for about `seconds` of this frame.
    void Prepared(double seconds);
    // True while prepared pictures or labels are still to be made.
    [[nodiscard]] bool preparing() const noexcept;
    // True while a newly loaded `scene` should not be shown yet: what it shows at once is still
    // being painted (aside, or a band of rows a frame), for a few frames at most. The frame
    // before stays on the screen meanwhile. Prepares the scene when it is new.
    [[nodiscard]] bool Holding(const Scene& scene);

    [[nodiscard]] ArtBook& art() noexcept { return *art_; }
    [[nodiscard]] LabelCache& labels() noexcept { return *labels_; }

  private:
    struct WorldItem {
        int rank{0};  // place in the sorted list
        int sortingOrder{0};
        std::size_t listing{0};  // place in the scene's list of world drawings
        const SceneObject* object{nullptr};
        const SpriteRenderer* renderer{nullptr};
        std::string_view sprite;
    };
    struct Playing {
        AnimatorController controller;
        double start{0.0};       // game time the controller started
        std::uint64_t drawn{0};  // frame it was last looked at
        std::string_view shown;  // the frame shown then (the look's own string)
    };

    static constexpr std::uint64_t kFirstNumber = 16;
    [[nodiscard]] static bool DrawingBufferKept();

    void BeginCanvas();
    void FillCanvas();
    // One drawing of the frame's list.
    struct Op {
        SDL_Texture* texture{nullptr};  // null for a fill
        SDL_FRect dst{};
        SDL_Rect part{};   // of the picture, landed unstretched at dst; all of it when empty
        float turn{0.0f};  // degrees, counter-clockwise as seen
        SDL_RendererFlip flip{SDL_FLIP_NONE};
        SDL_Color colour{255, 255, 255, 255};  // a picture's tint and alpha, or the fill's colour
        SDL_BlendMode blend{SDL_BLENDMODE_BLEND};  // of a fill
        bool clipped{true};                        // to the canvas
        bool exact{true};  // cutting it at an edge changes none of the pixels it keeps
        SDL_Rect bounds{};
        std::uint64_t what{0};  // as FrameDamage names the drawing
        std::uint64_t look{0};
        FrameDamage::Tiles tiles{};  // of its bounds
        int rank{-1};                // place among the world drawings; -1 before, max after
    };
    // What a world drawing was drawn from and what it made, so that an unchanged one (most
    // of the game's sprites, its traced backdrop) is taken again as it was rather than worked
    // out anew.
    struct DrawnFrom {
        const char* sprite{nullptr};
        std::size_t spriteLength{0};
        Vec3 position{};
        Vec3 scale{};
        Vec3 euler{};
        Vec2 size{};
        float unitPixels{0.0f};

        // Bit for bit, so a drawing is taken again only from exactly what it was made of.
        [[nodiscard]] bool Matches(const DrawnFrom& o) const noexcept;
    };
    struct Remembered {
        DrawnFrom from{};
        bool valid{false};
        bool drew{false};   // made one drawing (false: too small or no picture)
        bool still{false};  // kept out of the frame's list, drawn from the still layer
        bool baked{false};  // and painted into the backdrop, under everything drawn after it
        int rank{0};
        std::uint64_t seen{0};   // frame it was last drawn in
        std::uint64_t askAt{0};  // frame its picture is next asked of the art book
        // The object's move counts and the picture and size when it was last checked.
        std::uint64_t moves{0};
        std::uint64_t parentMoves{0};
        Sprite sprite{};
        Vec2 size{};
        std::uint64_t stamp{0};  // area it was last gathered for
        int tw{0};               // what the art book was asked for
        int th{0};
        float worldScale{0.0f};
        Op op{};
    };

    // Every drawing goes through these, which keep it in the frame's list.
    void Blit(SDL_Texture* texture, SDL_FPoint centre, float w, float h, const Pose& pose);
    void Copy(SDL_Texture* texture, const SDL_FRect& dst, float turn, SDL_RendererFlip flip);
    void CopyPart(SDL_Texture* texture, const SDL_Rect& part);
    void Fill(const SDL_FRect& box, SDL_Color colour, SDL_BlendMode blend);
    void Add(Op& op, std::uint64_t what, std::uint64_t look);
    void Run(const Op& op);
    void DrawList();
    // Draws the frame whole after all when DrawList found it unchanged and left it undrawn.
    void EnsureDrawn();
    bool unchanged_{false};  // the frame is the one shown: not drawn, not sent
    [[nodiscard]] bool FindChangedAreas();
    void DrawArea(const SDL_Rect& area, bool all);
    std::uint64_t NumberOf(SDL_Texture* texture);
    std::string_view SpriteOf(const Animator* animator, const SpriteRenderer& r, double now);
    [[nodiscard]] std::string_view HeldFrame(const Animator& animator, const SpriteRenderer& r,
                                             const Pictures::Animation* clip) const;
    void AddAgain(const Op& op);
    void DrawWorld(const Scene& scene);
    void RememberView(const Camera& camera);
    void ListItems(const Scene& scene);
    std::size_t DrawBackdropOfItems(const Scene& scene, float unitPixels);
    void DrawSprite(const Scene& scene, const WorldItem& item, float unitPixels);
    void DrawRemembered(const Scene& scene, const WorldItem& item, float unitPixels);
    void ListWorld(const Scene& scene);
    // The still layer: drawings that stayed as they were are kept out of the frame's list and
    // filed by the tiles they cover, so a frame costs what changed rather than what is shown.
    void MakeStill(std::uint32_t listing);
    void Unstill(std::uint32_t listing);
    void ClearStill() noexcept;
    void ForgetBaked() noexcept;
    void BackdropsReplaced() noexcept;
    // Still drawings that nothing below them covers are painted into the backdrop picture,
    // so a changed area costs one copy however many of them it holds.
    void Bake();
    void BakeInto(SDL_Texture* backdrop);
    void UnbakeCovered();
    void BakeSettled();
    void Unbake(std::uint32_t listing);
    void RepaintBackdrop(const SDL_Rect& area);
    [[nodiscard]] bool CoveredBelow(std::uint32_t listing);
    void GatherStill(const SDL_Rect& area, bool all, bool baked);
    void DrawGrid(const Scene& scene, bool flashed, float unitPixels);
    // The scene's grid, under the name the look gives it; null when it has none.
    [[nodiscard]] const std::string* GridText(const Scene& scene) const {
        const auto it = scene.data.find(art_->gridData());
        return it != scene.data.end() ? &it->second : nullptr;
    }
    // A sprite that stands for the backdrop traced from the scene's grid.
    [[nodiscard]] bool IsGrid(const WorldItem& item) const {
        return art_->art().GridOf(item.sprite) != Pictures::GridLook::kNone;
    }
    [[nodiscard]] bool IsFlashedGrid(const WorldItem& item) const {
        return art_->art().GridOf(item.sprite) == Pictures::GridLook::kFlashed;
    }
    // Draws the still backdrop (the items up to and including the traced grid) from a picture made
    // once; false when the backdrop holds anything that may move or animate.
    bool DrawBackdrop(const Scene& scene, std::size_t count, float unitPixels);
    bool BackdropKey(const Scene& scene, std::size_t count, float unitPixels, std::size_t& key);
    SDL_Texture* PaintBackdrop(const Scene& scene, std::size_t count, float unitPixels);
    void DrawInterface(const Scene& scene);
    // How a page's entrance or a press shows an interface element this frame: canvas point p
    // lands at p * scale + offset, faded by alpha.
    struct Pop {
        Vec2 offset{};
        float scale{1.0f};
        float alpha{1.0f};

        [[nodiscard]] static Pop About(Vec2 centre, float scale, float alpha) noexcept {
            return Pop{centre - centre * scale, scale, alpha};
        }
        [[nodiscard]] Vec2 Apply(Vec2 p) const noexcept { return p * scale + offset; }
        // This one, then `outer` over it.
        [[nodiscard]] Pop Then(const Pop& outer) const noexcept {
            return Pop{offset * outer.scale + outer.offset, scale * outer.scale,
                       alpha * outer.alpha};
        }
    };
    [[nodiscard]] Pop PopOf(const SceneObject& o, double now);
    [[nodiscard]] static Pop RiseOf(const Pictures::Entrance& e, Vec2 centre, float age);
    void DrawImage(const SceneObject& o, const Image& image, const Pop& pop,
                   std::string_view sprite);
    void DrawLabel(const SceneObject& o, const TextLabel& label, const Pop& pop);
    void DrawElement(const Scene::InterfaceDrawing& d, const Pop& pop);

    // Pages: an element under the one panel every page is drawn on belongs to that page. Only
    // the page on top is drawn, over one dim of the whole window; it comes in scaled and faded,
    // and goes the same way, on real time.
    [[nodiscard]] const SceneObject* PageOf(const SceneObject& o) const;
    [[nodiscard]] static bool ShownUnder(const SceneObject& o, const SceneObject& page);
    void FollowPages(const Scene& scene, double now);
    [[nodiscard]] Pop PageEntrance(const SceneObject& page, double now) const;
    [[nodiscard]] Pop PageExit(const SceneObject& page, double now) const;
    void DrawDim();
    // A held button sinks and a button under the mouse lights; the look's own pictures for them
    // where it has them.
    [[nodiscard]] Pop PressOf(const SceneObject& o) const;
    [[nodiscard]] std::string_view PressedSprite(const SceneObject& o, const Image& image) const;
    // The moments of play the game posted: rings, flashes, banners; and the shake of a death.
    void DrawMoments(const Scene& scene, bool overPages, double now);
    void DrawRing(const Scene& scene, const Moment& m, double now, bool blast);
    void DrawBanner(const Moment& m, double now);
    [[nodiscard]] Vec2 ShakeOf(const Scene& scene, double now) const;
    // A new scene comes up out of the night sky.
    void DrawSceneFade(double now);
    void Cover(SDL_Texture* texture, Uint8 alpha);

    const SceneObject* held_{nullptr};
    const SceneObject* hovered_{nullptr};
    const SceneObject* topPage_{nullptr};
    double topSince_{0.0};
    const SceneObject* leavingPage_{nullptr};
    double leftAt_{0.0};
    float dim_{0.0f};  // how far the dim is in, 0 to 1
    double dimAt_{-1.0};
    double sceneShownAt_{-1.0};  // real time the scene on show was first drawn
    int fadedLoads_{-1};
    std::string bannerText_;

    template <class Want>
    void PrepareWorld(const Scene& scene, bool shown, const Want& want);
    void PrepareLabels(const Scene& scene);
    void ListLabels(const Scene& scene, bool shown);
    // A picture a prepared scene shows at once.
    struct Needed {
        std::string name;
        int width{0};
        int height{0};
        float world{0.0f};
    };
    std::vector<Needed> needed_;
    std::vector<Needed> hidden_;  // the hidden pages' pictures, painted once the scene shows
    std::string neededGrid_;      // the scene's traced backdrop, if it has one
    float neededGridScale_{0.0f};
    int heldFrames_{0};          // frames the prepared scene was held back
    double holdingSince_{0.0};   // seconds on the performance counter
    bool shownPrepared_{false};  // the prepared scene has been shown: no frame of it is held
    void TakeLayout();
    struct LabelToPrepare {
        std::string text;
        int pixelSize{0};
        SDL_Color colour{};
        int boxWidth{0};
        int boxHeight{0};
        int align{0};
    };
    std::vector<LabelToPrepare> labelsToPrepare_;
    int preparedLoads_{-1};  // the scene load last prepared
    int shownLoads_{-1};     // and the one last asked to be shown

    SdlWindow* window_;
    SDL_Renderer* renderer_;
    std::unique_ptr<ArtBook> art_;
    std::unique_ptr<LabelCache> labels_;
    CanvasLayout layout_{};
    SDL_Rect canvasPixels_{};
    float lastScale_{0.0f};
    std::vector<WorldItem> items_;  // reused every frame
    // The scene's world drawings by sorting order, then listing order, as last sorted.
    std::vector<std::uint32_t> sorted_;
    std::vector<int> sortedBy_;           // the sorting order of each world drawing when sorted
    std::vector<Remembered> remembered_;  // by place in the scene's list of world drawings
    const Scene* listedScene_{nullptr};
    std::uint64_t listedStructure_{0};
    int listedLoads_{-1};
    // What every remembered drawing depends on besides its own object.
    CanvasLayout rememberedLayout_{};
    Camera rememberedCamera_{};
    int rememberedWidth_{0};
    int rememberedHeight_{0};
    std::vector<std::uint32_t> touched_;  // the drawings of the frame that meet changed areas
    // Hands `visit` the bucket of every tile of `t` the still layer has, until it answers true;
    // true when it did.
    template <typename Visit>
    bool ForEachBucket(const FrameDamage::Tiles& t, Visit&& visit) {
        const int x1 = std::min<int>(t.x1, bucketColumns_ - 1);
        const int y1 = std::min<int>(t.y1, bucketRows_ - 1);
        for (int ty = t.y0; ty <= y1; ++ty) {
            for (int tx = t.x0; tx <= x1; ++tx) {
                if (visit(buckets_[static_cast<std::size_t>(ty) * bucketColumns_ + tx])) {
                    return true;
                }
            }
        }
        return false;
    }
    std::vector<std::vector<std::uint32_t>> buckets_;  // still drawings by tile
    int bucketColumns_{0};
    int bucketRows_{0};
    std::vector<std::uint32_t> gathered_;  // the still drawings of one area, by rank
    std::size_t stillCount_{0};            // drawings in the still layer
    std::size_t seenStill_{0};             // of them, found as they were this frame
    SDL_Texture* backdropShown_{nullptr};  // the backdrop of this frame, if it has one
    std::size_t backdropCount_{0};         // the world items it holds
    SDL_Texture* bakedInto_{nullptr};      // the backdrop the baked drawings are in
    bool bakedAny_{false};                 // whether any were painted into it
    SDL_Texture* plain_{nullptr};          // that backdrop as it was before any baking
    SDL_Texture* plainOf_{nullptr};
    bool KeepPlain();
    std::vector<std::uint32_t> toBake_;
    std::vector<std::uint32_t> unbaking_;
    std::vector<SDL_Rect> repaints_;  // areas of the backdrop to paint again this frame
    std::uint64_t areaStamp_{0};
    int rank_{-1};  // of the drawings being added
    struct {
        int tw{0};
        int th{0};
        float worldScale{0.0f};
    } asked_;  // what DrawSprite last asked the art book for
    std::unordered_map<const Animator*, Playing> playing_;
    std::unordered_map<const Animator*, Playing> entrances_;  // their clocks run in real time
    int loadCount_{-1};
    struct Backdrop {
        std::size_t key{0};
        SDL_Texture* texture{nullptr};
        bool stale{false};  // held baked drawings: not the plain picture its key says
    };
    std::array<Backdrop, 2> backdrops_{};  // over the grid's plain look, and its flashed one
    void DropBackdrops();
    Backdrop& FreeBackdrop();
    std::uint64_t frame_{0};
    double time_{0.0};
    bool software_{false};
    bool keepsFrames_{false};  // the window keeps what it showed: only what changed is drawn
    bool recording_{false};    // drawings go to the list, not straight to the renderer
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
