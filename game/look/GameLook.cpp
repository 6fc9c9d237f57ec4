/*
 * Answers the backend's picture and sound requests by passing them on. Named sprites go to the
 * sprite catalogue in art_, while the maze is built by MazeArt from the grid text given with the
 * call. The maze can be painted in one go with PaintGrid, or through the painting object from
 * StartGrid, whose rows are painted in ranges before the pictures are taken.
 */
#include "game/look/GameLook.hpp"

#include "game/look/IconArt.hpp"
#include "game/look/MazeArt.hpp"
#include "game/look/SoundBank.hpp"

namespace game::look {

bool GamePictures::Paint(std::string_view name, Raster& out, float pixelsPerWorldUnit) const {
    return art_.Paint(name, out, pixelsPerWorldUnit);
}

// The two maze sprites count as present even when the catalogue lacks them. Paint asks the
// catalogue alone, so their pixels come from PaintGrid or StartGrid.
bool GamePictures::Has(std::string_view name) const {
    return art_.Knows(name) || GridOf(name) != GridLook::kNone;
}

bool GamePictures::KeepsWorldSize(std::string_view name) const {
    return SpriteArt::KeepsWorldSize(name);
}

const engine::Pictures::Animation* GamePictures::Controller(std::string_view name) const {
    return art_.Controller(name);
}

const engine::Pictures::Entrance* GamePictures::EntranceOf(std::string_view controller) const {
    return art_.EntranceOf(controller);
}

float GamePictures::Pulse(std::string_view name, double time) const {
    return SpriteArt::Pulse(name, time);
}

// Names must match exactly. The kNone result for all other names is what Has tests for.
engine::Pictures::GridLook GamePictures::GridOf(std::string_view sprite) const {
    if (sprite == "mazeBlue") {
        return GridLook::kPlain;
    }
    return sprite == "mazeWhite" ? GridLook::kFlashed : GridLook::kNone;
}

std::pair<int, int> GamePictures::GridCells(std::string_view grid) const {
    const MazeArt maze(grid);
    return {maze.columns(), maze.rows()};
}

// Blue goes first and white second, the same order as in MazePainting::Take, so both routes fill
// GridPictures alike.
engine::Pictures::GridPictures GamePictures::PaintGrid(std::string_view grid, float pixelsPerCell,
                                                       int margin) const {
    MazeArt::Looks looks = MazeArt(grid).Paint(pixelsPerCell, margin);
    return {std::move(looks.blue), std::move(looks.white)};
}

namespace {

class MazePainting final : public engine::Pictures::GridPainting {
  public:
    MazePainting(std::string_view grid, float pixelsPerCell, int margin)
        : painting_(MazeArt(grid), pixelsPerCell, margin) {}
    [[nodiscard]] int rows() const noexcept override { return painting_.rows(); }
    void PaintRows(int y0, int y1) override { painting_.PaintRows(y0, y1); }
    engine::Pictures::GridPictures Take() override {
        MazeArt::Looks looks = painting_.Take();
        return {std::move(looks.blue), std::move(looks.white)};
    }

  private:
    MazeArt::Painting painting_;
};

}  // namespace

// The caller owns the painting, and each call starts a new one.
std::unique_ptr<engine::Pictures::GridPainting> GamePictures::StartGrid(std::string_view grid,
                                                                        float pixelsPerCell,
                                                                        int margin) const {
    return std::make_unique<MazePainting>(grid, pixelsPerCell, margin);
}

std::unique_ptr<const engine::Clips> GameLook::MakeClips() const {
    return std::make_unique<SoundBank>();
}

std::unique_ptr<engine::ClipMaking> GameLook::StartClips() const {
    return std::make_unique<SoundBank::Maker>();
}

std::vector<std::uint8_t> GameLook::Icon(int size) const {
    return IconArt::Paint(size);
}

}  // namespace game::look
