#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Raster.hpp"

namespace engine {

// The pictures a game paints by code, asked for by the names its scenes use. A backend makes
// each at the pixel size it is drawn at and knows no name of its own.
class Pictures {
  public:
    // An animation controller: the sprites it shows in turn.
    struct Animation {
        std::vector<std::string> frames;
        float fps{12.0f};  // frames a second
        bool loop{true};   // false: holds the last frame once played
    };
    // An interface page's entrance: it grows from `fromScale` to its own size while it fades
    // in, over `seconds` of real time (a page opened on a paused game still pops).
    // With `rise`, it is a number that pops (overshooting a little) where it was scored and
    // floats up that many canvas pixels over `seconds`.
    struct Entrance {
        float seconds{0.2f};
        float fromScale{0.8f};
        float rise{0.0f};
    };
    // A sprite that stands for the backdrop traced from the scene's grid (a text of rows of
    // cells the game alone reads), in its plain look or its flashed one.
    enum class GridLook { kNone, kPlain, kFlashed };
    // Both looks of a traced grid.
    struct GridPictures {
        paint::Raster plain;
        paint::Raster flashed;
    };

    Pictures() = default;
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;
    virtual ~Pictures() = default;

    // Paints sprite `name` to fill `out`; an unknown name paints a placeholder and gives false.
    // `pixelsPerWorldUnit` is the world scale of a scene sprite, or 0 for an interface picture.
    virtual bool Paint(std::string_view name, paint::Raster& out,
                       float pixelsPerWorldUnit) const = 0;
    // True when `name` is a sprite it paints (Paint gives true for it, or GridOf knows it).
    [[nodiscard]] virtual bool Has(std::string_view name) const = 0;
    // True when the picture depends on the world scale passed to Paint.
    [[nodiscard]] virtual bool KeepsWorldSize(std::string_view name) const = 0;
    // The controller `name`, or null for one the game lacks.
    [[nodiscard]] virtual const Animation* Controller(std::string_view name) const = 0;
    // The pictures the backend draws of its own: the one panel every page and notice is drawn
    // on, the button and its held and lit looks, the focus ring, and the marks of the moments
    // of play (a ring spreading out, a soft flash). Any may be empty: the backend then makes do.
    struct SheetPictures {
        std::string_view panel;
        std::string_view button;
        std::string_view buttonDown{};
        std::string_view buttonLit{};
        std::string_view focus{};
        std::string_view ring{};
        std::string_view flash{};
    };
    [[nodiscard]] virtual SheetPictures Sheet() const = 0;
    // The entrance a controller names, or null for a controller of frames.
    [[nodiscard]] virtual const Entrance* EntranceOf(std::string_view controller) const = 0;
    // The draw-time scale of a sprite that breathes at game time `time`; 1 for still ones.
    [[nodiscard]] virtual float Pulse(std::string_view name, double time) const = 0;

    [[nodiscard]] virtual GridLook GridOf(std::string_view sprite) const = 0;
    // The entry of a scene's data that holds its grid; a scene without one traces nothing.
    [[nodiscard]] virtual std::string_view GridData() const = 0;
    // The cells of the backdrop traced from `grid`, across and up; 0 for an empty grid.
    [[nodiscard]] virtual std::pair<int, int> GridCells(std::string_view grid) const = 0;
    // The backdrop of `grid` over its cells and `margin` cells all round, at `pixelsPerCell`.
    // Called from another thread while the game plays on, so it must not touch shared state.
    [[nodiscard]] virtual GridPictures PaintGrid(std::string_view grid, float pixelsPerCell,
                                                 int margin) const = 0;

    // A picture painted a band of rows at a time, for a program with no thread to paint on
    // beside its frames (a web page): each band is a small piece of the work, and the bands
    // together give the very pixels of painting the picture whole.
    class Painting {
      public:
        Painting() = default;
        Painting(const Painting&) = delete;
        Painting& operator=(const Painting&) = delete;
        virtual ~Painting() = default;
        [[nodiscard]] virtual int rows() const noexcept = 0;
        // Paints rows `y0` to `y1` (top row 0, the end left out); each row once.
        virtual void PaintRows(int y0, int y1) = 0;
    };
    // Sprite `name` as Paint paints it into a raster of `width` x `height`.
    class SpritePainting final : public Painting {
      public:
        SpritePainting(const Pictures& pictures, std::string name, int width, int height,
                       float pixelsPerWorldUnit);
        [[nodiscard]] int rows() const noexcept override { return raster_.height(); }
        void PaintRows(int y0, int y1) override;
        [[nodiscard]] paint::Raster& raster() noexcept { return raster_; }

      private:
        const Pictures* pictures_;
        std::string name_;
        float pixelsPerWorldUnit_;
        paint::Raster raster_;
    };
    // The backdrop of a grid as PaintGrid paints it, both looks a band at a time.
    class GridPainting : public Painting {
      public:
        // Both looks, once every row is painted.
        [[nodiscard]] virtual GridPictures Take() = 0;
    };
    // PaintGrid's pictures a band at a time. A game that cannot split the work paints them
    // whole as if in one row.
    [[nodiscard]] virtual std::unique_ptr<GridPainting> StartGrid(std::string_view grid,
                                                                  float pixelsPerCell,
                                                                  int margin) const;

    // The frame of `clip` shown `elapsed` seconds after it started.
    [[nodiscard]] static const std::string& FrameAt(const Animation& clip, double elapsed);
};

// The sound clips a game synthesises, by the names its scenes play.
class Clips {
  public:
    Clips() = default;
    Clips(const Clips&) = delete;
    Clips& operator=(const Clips&) = delete;
    virtual ~Clips() = default;

    [[nodiscard]] virtual const std::vector<std::string>& names() const noexcept = 0;
    // The clip as a RIFF WAV file of 16-bit mono samples, or null for a name it lacks.
    [[nodiscard]] virtual const std::vector<std::uint8_t>* Wav(std::string_view name) const = 0;
    // Length in seconds; 0 for a name it lacks.
    [[nodiscard]] virtual double Seconds(std::string_view name) const = 0;
    [[nodiscard]] virtual int sampleRate() const noexcept = 0;
    // True for the clips made to repeat without a seam (the music); a source asked to loop
    // plays any other clip once, so a jingle or the death sound never starts again.
    [[nodiscard]] virtual bool Loops(std::string_view name) const = 0;
};

// Clips made a step at a time, for a program with no thread to make them on beside its frames
// (a web page): each step is a small piece of the work, so a frame can take a few of them and
// still be drawn in time.
class ClipMaking {
  public:
    ClipMaking() = default;
    ClipMaking(const ClipMaking&) = delete;
    ClipMaking& operator=(const ClipMaking&) = delete;
    virtual ~ClipMaking() = default;

    // Makes one more piece; false once every clip is made (and then does nothing).
    virtual bool Step() = 0;
    // The clips, once Step has said every one is made; null before, and after the first call.
    virtual std::unique_ptr<const Clips> Take() = 0;
};

// A game's look and sound, which the programs hand to the backend that shows and plays them.
class Look {
  public:
    Look() = default;
    Look(const Look&) = delete;
    Look& operator=(const Look&) = delete;
    virtual ~Look() = default;

    [[nodiscard]] virtual const Pictures& pictures() const noexcept = 0;
    // Made on demand, and only where sound will be heard: synthesis is slow.
    [[nodiscard]] virtual std::unique_ptr<const Clips> MakeClips() const = 0;
    // The same clips made a step at a time. A look that cannot split the work makes them all
    // in its one step.
    [[nodiscard]] virtual std::unique_ptr<ClipMaking> StartClips() const;
    // The program's icon, `size` x `size` opaque straight-alpha RGBA pixels, rows top to bottom.
    [[nodiscard]] virtual std::vector<std::uint8_t> Icon(int size) const = 0;
};

}  // namespace engine
