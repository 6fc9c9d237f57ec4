/*
 * Picks a clip's frame by time, paints a sprite in bands of rows, and supplies the fallbacks for a
 * game that cannot split its work: a grid painted as one row, and clips made in one step. The
 * objects that do this hold bare pointers to the Pictures or Look that started them, so that
 * object must outlive the work.
 */
#include "engine/Look.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace engine {

const std::string& Pictures::FrameAt(const Animation& clip, double elapsed) {
    const auto n = static_cast<long long>(clip.frames.size());
    auto i = static_cast<long long>(std::floor(std::max(elapsed, 0.0) * clip.fps));
    // The clip needs at least one frame. With 4 frames at 12 a second, 0.5 s gives index 6: frame
    // 2 when looping, frame 3 when held.
    i = clip.loop ? i % n : std::min(i, n - 1);
    return clip.frames[static_cast<std::size_t>(i)];
}

Pictures::SpritePainting::SpritePainting(const Pictures& pictures, std::string name, int width,
                                         int height, float pixelsPerWorldUnit)
    : pictures_(&pictures),
      name_(std::move(name)),
      pixelsPerWorldUnit_(pixelsPerWorldUnit),
      raster_(width, height) {}

void Pictures::SpritePainting::PaintRows(int y0, int y1) {
    // Paint runs in full for each band; the window drops the blends outside it.
    raster_.LimitRows(y0, y1);
    pictures_->Paint(name_, raster_, pixelsPerWorldUnit_);
    // Reopened because Raster::At reads rows outside the window as transparent.
    raster_.LimitRows(0, raster_.height());
}

namespace {

class WholeGrid final : public Pictures::GridPainting {
  public:
    WholeGrid(const Pictures& pictures, std::string_view grid, float pixelsPerCell, int margin)
        : pictures_(&pictures), grid_(grid), pixelsPerCell_(pixelsPerCell), margin_(margin) {}
    [[nodiscard]] int rows() const noexcept override { return 1; }
    void PaintRows(int y0, int y1) override {
        // Any band holding row 0 paints everything, and only once.
        if (y0 < 1 && y1 > 0 && !painted_) {
            painted_ = pictures_->PaintGrid(grid_, pixelsPerCell_, margin_);
        }
    }
    Pictures::GridPictures Take() override {
        // Paints now if no band was asked for. The move leaves painted_ engaged, so a second call
        // would hand out emptied rasters.
        PaintRows(0, 1);
        return std::move(*painted_);
    }

  private:
    const Pictures* pictures_;
    // A copy, so the caller's text may go before the painting starts.
    std::string grid_;
    float pixelsPerCell_;
    int margin_;
    std::optional<Pictures::GridPictures> painted_;
};

class WholeMaking final : public ClipMaking {
  public:
    explicit WholeMaking(const Look& look) : look_(&look) {}
    bool Step() override {
        if (look_ != nullptr) {
            made_ = look_->MakeClips();
            look_ = nullptr;
        }
        return false;
    }
    // Unlike the grid's Take, this makes nothing itself: null until Step has run.
    std::unique_ptr<const Clips> Take() override { return std::move(made_); }

  private:
    const Look* look_;
    std::unique_ptr<const Clips> made_;
};

}  // namespace

std::unique_ptr<Pictures::GridPainting> Pictures::StartGrid(std::string_view grid,
                                                            float pixelsPerCell, int margin) const {
    return std::make_unique<WholeGrid>(*this, grid, pixelsPerCell, margin);
}

std::unique_ptr<ClipMaking> Look::StartClips() const {
    return std::make_unique<WholeMaking>(*this);
}

}  // namespace engine
