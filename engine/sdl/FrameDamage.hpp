#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine::sdl {

// Works out which parts of the window a frame changed, from the list of what was drawn rather
// than from the pixels: under a software renderer sending the whole window to the display
// costs as much as drawing it, while in play only the movers, a few labels and the eaten
// pellets change. Reading the pixels back to compare them would cost nearly as much again.
//
// Two frames match where the same drawings cover a pixel in the same order, so a pixel that no
// added, removed or changed drawing touches is the same in both.
class FrameDamage {
  public:
    struct Rect {
        int x{0};
        int y{0};
        int w{0};
        int h{0};
    };
    // One drawing: `what` names the picture (never reused for another), `look` everything
    // else that changes its pixels (tint, alpha, mirror, fill colour and blending).
    struct Drawing {
        std::uint64_t what{0};
        std::uint64_t look{0};
        float x{0.0f};
        float y{0.0f};
        float w{0.0f};
        float h{0.0f};
        float turn{0.0f};    // degrees about the centre
        float unused{0.0f};  // keeps the record free of padding, so it compares as bytes
        bool operator==(const Drawing&) const = default;
    };

    static_assert(std::has_unique_object_representations_v<std::uint64_t> &&
                  sizeof(Drawing) == 2 * sizeof(std::uint64_t) + 6 * sizeof(float));
    static constexpr int kTile = 32;

    // The pixels of a `width` by `height` window that `d` may touch, with two to spare for
    // rounding and smoothing; empty when it lies outside.
    [[nodiscard]] static Rect Bounds(const Drawing& d, int width, int height);

    // Starts the list of a new frame in a window `width` by `height` pixels.
    void Begin(int width, int height);
    void Add(const Drawing& d) { drawings_.push_back(d); }
    // Room for frames of up to `drawings` drawings and `areas` extra areas.
    void Reserve(std::size_t drawings, std::size_t areas) {
        drawings_.reserve(drawings);
        shown_.reserve(drawings);
        extra_.reserve(areas);
    }
    // Pixels that changed outside the list: a drawing the caller keeps out of the list while
    // it stays as it was, and that has now moved or gone.
    void Damage(const Rect& r) { extra_.push_back(r); }
    // The next frame is shown whole (the window was uncovered or resized, or something was
    // drawn that the list does not hold).
    void Forget() noexcept { shownValid_ = false; }

    // Compares the frame with the one shown last and takes it as the one shown. False when
    // the whole window should be shown: the first frame, a new size, after Forget, or when
    // most of it changed. Otherwise `changed` holds the areas to show, tiles joined along
    // each band of rows (none when nothing changed).
    bool Finish(std::vector<Rect>& changed);
    // The tiles a rectangle of pixels lies on, and after a Finish that found changed areas,
    // whether those tiles meet one of them.
    struct Tiles {
        std::int16_t x0{0};
        std::int16_t y0{0};
        std::int16_t x1{-1};  // none when x1 < x0
        std::int16_t y1{-1};
    };
    [[nodiscard]] static Tiles TilesOf(const Rect& r) noexcept;
    [[nodiscard]] bool Touches(Tiles t) const noexcept;

  private:
    void Mark(const Drawing& d);
    void MarkDifferences();
    void MarkExtra(int columns, int rows);
    std::size_t JoinTiles(int columns, int rows, std::vector<Rect>& changed) const;

    std::vector<Drawing> drawings_;
    std::vector<Rect> extra_;
    std::vector<Drawing> shown_;
    std::vector<std::uint8_t> tiles_;
    int width_{0};
    int height_{0};
    int shownWidth_{0};
    int shownHeight_{0};
    bool shownValid_{false};
};

}  // namespace engine::sdl
