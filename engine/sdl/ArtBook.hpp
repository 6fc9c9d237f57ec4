#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Look.hpp"

namespace engine::sdl {

// The textures of a game's pictures, made on first use at the exact pixel size they are
// drawn at (so the software renderer never scales a shape and leaves gaps), and kept until the
// display scale changes or they go unused for a while.
class ArtBook {
  public:
#ifdef __EMSCRIPTEN__
    static constexpr bool kOnOneThread = true;  // a page has the one thread of its frames
#else
    static constexpr bool kOnOneThread = false;
#endif
    // `pictures` must outlive the book. `oneThread`: what is prepared is painted by Collect on
    // the frame's own thread, a band of rows at a time, rather than by threads aside.
    ArtBook(SDL_Renderer* renderer, const Pictures& pictures, bool oneThread = kOnOneThread);
    ArtBook(const ArtBook&) = delete;
    ArtBook& operator=(const ArtBook&) = delete;
    ~ArtBook();

    // The texture of sprite `name` at `width` x `height` pixels; an unknown name gives the
    // placeholder. `pixelsPerWorldUnit` as in Pictures::Paint. Null only if SDL fails.
    [[nodiscard]] SDL_Texture* Sprite(std::string_view name, int width, int height,
                                      float pixelsPerWorldUnit);
    // The backdrop traced from a scene's grid: its texture covers the grid plus kGridMargin cells
    // all round.
    struct GridTexture {
        SDL_Texture* texture{nullptr};  // null for an empty grid
        int columns{0};
        int rows{0};
    };
    // The backdrop traced from `grid` in its plain or flashed look at `pixelsPerCell`.
    [[nodiscard]] GridTexture Grid(const std::string& grid, bool flashed, float pixelsPerCell);
    // Starts tracing that backdrop on another thread (on one thread: Collect traces it a band
    // at a time after the pictures prepared as `soon`), for a Grid call to come.
    void PrepareGrid(const std::string& grid, float pixelsPerCell);
    static constexpr int kGridMargin = 1;  // cells of glow around the grid

    [[nodiscard]] const Pictures& art() const noexcept {
        return *art_;
    }
    [[nodiscard]] bool onOneThread() const noexcept {
        return oneThread_;
    }
    // The name of the scene data entry that holds a scene's grid (Pictures::GridData).
    [[nodiscard]] const std::string& gridData() const noexcept {
        return gridData_;
    }
    [[nodiscard]] std::size_t textureCount() const noexcept {
        return sprites_.size() + grids_.size();
    }

    // Paints sprite `name` at that size ahead, for a Sprite call to come (on other threads, or
    // where there are none a little each frame by Collect), and keeps it until ReleaseKept
    // however long it goes unused: a page hidden until asked for (the pause and settings pages)
    // is painted while its scene opens, not in the frame that first shows it. `soon`: it is
    // shown at once, so it goes before the others.
    void Prepare(std::string_view name, int width, int height, float pixelsPerWorldUnit,
                 bool soon = false);
    // Starts painting what Prepare asked for since the last call.
    void StartPainting();
    // Makes textures of prepared pictures for about `seconds` of this frame: those painted
    // aside, or on one thread those it paints itself, a band of rows at a time so that no
    // picture costs a frame more than its share (at least one band a call).
    void Collect(double seconds);
    // True while small prepared pictures are still to be made into textures (a large one on
    // one thread is painted over many frames and does not count).
    [[nodiscard]] bool preparing() const noexcept;
    // What was prepared may go as any unused picture does: its scene is gone.
    void ReleaseKept();
    // True when sprite `name` at that size can be had at once: made, or painted aside.
    [[nodiscard]] bool Painted(std::string_view name, int width, int height,
                               float pixelsPerWorldUnit) const;
    // True when the backdrop of `grid` can be had at once: made, or traced aside.
    [[nodiscard]] bool GridReady(const std::string& grid, float pixelsPerCell) const;

    // Forgets every texture: the display scale changed.
    void Clear();
    // Once a frame: frees textures not drawn for a while, so sizes that came and went do not pile
    // up.
    void EndFrame();

  private:
    struct Traced {
        Pictures::GridPictures looks;
        int columns{0};
        int rows{0};
    };
    [[nodiscard]] std::string GridKey(const std::string& grid, float pixelsPerCell) const;
    [[nodiscard]] Traced Trace(const std::string& grid, float pixelsPerCell) const;
    // The pixels a cell of a grid of that many cells is traced at: as asked, unless the
    // texture would be too large.
    [[nodiscard]] float TracedScale(int columns, int rows, float pixelsPerCell) const;
    void KeepGrid(const std::string& base, Traced traced);

    struct Entry {
        SDL_Texture* texture{nullptr};
        std::uint64_t lastUsed{0};  // frame number
        int columns{0};             // of a traced grid
        int rows{0};
        bool kept{false};  // prepared for the scene shown: not freed when unused
    };
    // A sprite at one pixel size. It is looked up every frame for every sprite drawn, so the
    // lookup takes a view of the name and builds no string.
    struct SpriteKey {
        std::string name;
        int width{0};
        int height{0};
        long worldScale{0};  // tenths of a pixel a world unit, for pictures that keep their size
    };
    struct SpriteProbe {
        std::string_view name;
        int width{0};
        int height{0};
        long worldScale{0};
    };
    struct SpriteKeyHash {
        using is_transparent = void;
        std::size_t operator()(const SpriteProbe& k) const noexcept;
        std::size_t operator()(const SpriteKey& k) const noexcept {
            return (*this)(SpriteProbe{k.name, k.width, k.height, k.worldScale});
        }
    };
    struct SpriteKeyEqual {
        using is_transparent = void;
        static bool Same(std::string_view an, int aw, int ah, long as, const SpriteKey& b) {
            return aw == b.width && ah == b.height && as == b.worldScale && an == b.name;
        }
        bool operator()(const SpriteKey& a, const SpriteKey& b) const noexcept {
            return Same(a.name, a.width, a.height, a.worldScale, b);
        }
        bool operator()(const SpriteProbe& a, const SpriteKey& b) const noexcept {
            return Same(a.name, a.width, a.height, a.worldScale, b);
        }
        bool operator()(const SpriteKey& a, const SpriteProbe& b) const noexcept {
            return Same(b.name, b.width, b.height, b.worldScale, a);
        }
    };
    SDL_Texture* Upload(const paint::Raster& raster);
    [[nodiscard]] SpriteProbe ProbeOf(std::string_view name, int width, int height,
                                      float pixelsPerWorldUnit, float& paintScale) const;
    // A prepared picture waited for, or painted now where it was still queued; false when it
    // was never asked for.
    bool TakePrepared(const SpriteProbe& probe, paint::Raster& out);
    SDL_Texture* Keep(SpriteKey key, const paint::Raster& raster, bool kept);

    // A picture to paint ahead.
    struct Request {
        SpriteKey key;
        float paintScale{0.0f};  // as Pictures::Paint takes it
        bool soon{false};
    };
    // On one thread: the picture painted a band of rows at a time, over as many frames as it
    // takes.
    struct InHand {
        std::optional<Request> request;                    // the sprite it paints, if one
        std::unique_ptr<Pictures::SpritePainting> sprite;  // with a request
        std::unique_ptr<Pictures::GridPainting> grid;      // or else
        std::string gridBase;                              // the grid's GridKey
        int columns{0};                                    // the grid's cells
        int rows{0};
        int width{1};         // pixels across
        int next{0};          // the first row still to paint
        int lastBand{0};      // rows of the band painted last
        double seconds{0.0};  // spent on it so far
        bool kept{true};      // prepared for the scene shown
        [[nodiscard]] Pictures::Painting& painting() const {
            return sprite ? static_cast<Pictures::Painting&>(*sprite) : *grid;
        }
    };
    struct GridRequest {
        std::string grid;
        float pixelsPerCell{0.0f};
        std::string base;
    };
    // Takes up the next picture to paint on one thread; false when there is none.
    bool TakeNext();
    // Paints the next band of the picture in hand in about `seconds`, and makes its texture
    // once the last row is painted.
    void PaintBand(double seconds);
    void FinishInHand();
    [[nodiscard]] bool InHandIs(const SpriteProbe& probe) const;
    // Pictures painted on other threads, a batch at a time, each told as it is done.
    struct Batch {
        std::vector<Request> requests;
        std::vector<std::promise<paint::Raster>> painted;
        std::atomic<std::size_t> next{0};
    };
    static void PaintBatch(const Pictures& pictures, Batch& batch);
    // Small enough to paint on the frame's own thread between frames that draw.
    [[nodiscard]] static bool Small(const Request& r);

    SDL_Renderer* renderer_;
    const Pictures* art_;
    std::string gridData_;
    std::unordered_map<SpriteKey, Entry, SpriteKeyHash, SpriteKeyEqual> sprites_;
    std::unordered_map<std::string, Entry> grids_;
    std::unordered_map<std::string, std::future<Traced>> tracing_;
    std::string keptGrid_;         // the prepared scene's traced backdrop, by GridKey
    std::vector<Request> queued_;  // prepared, not yet handed to a thread or painted
    std::unordered_map<SpriteKey, std::future<paint::Raster>, SpriteKeyHash, SpriteKeyEqual>
        painting_;
    std::vector<std::future<void>> painters_;  // the threads painting batches
    bool oneThread_;
    std::vector<GridRequest> gridsQueued_;  // on one thread: prepared, not yet traced
    std::optional<InHand> inHand_;
    std::uint64_t frame_{0};
    int maxSize_{4096};  // the renderer's largest texture side
};

}  // namespace engine::sdl
