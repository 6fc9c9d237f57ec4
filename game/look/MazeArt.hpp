#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Raster.hpp"

namespace game::look {

using namespace engine::paint;

// The maze picture traced from a level's ASCII grid ('#' wall, '=' house door; the last line is
// row 0 and a character's index is its column; cell (c, r) is centred at world (c, r)).
//
// Each wall is drawn as one rounded outline set a little inside the wall cells, so corridors
// read wider than the walls; cells outside the grid count as open, which gives the outer border
// its double line.
class MazeArt {
  public:
    explicit MazeArt(std::string_view grid);

    [[nodiscard]] int columns() const noexcept { return columns_; }
    [[nodiscard]] int rows() const noexcept { return rows_; }
    [[nodiscard]] bool Wall(int column, int row) const noexcept;
    [[nodiscard]] bool Door(int column, int row) const noexcept;

    // Distance in cells from world point (x, y) to the wall outline, negative inside a wall.
    // Points farther than `reach` from every outline report a distance of at least `reach`.
    [[nodiscard]] float OutlineDistance(float x, float y, float reach = 0.5f) const noexcept;

    // The picture of cells -margin to columns+margin-1 across and the same in rows, at
    // `pixelsPerCell`, in both its looks: blue for play, white for the flash of a cleared maze.
    struct Looks {
        Raster blue;
        Raster white;
    };
    [[nodiscard]] Looks Paint(float pixelsPerCell, int margin) const;
    // The same picture a band of rows at a time, for a page with no thread to paint it on
    // beside its frames; the bands give Paint's very pixels.
    class Painting;

    // How far the outline sits inside a wall cell, and the radius of a wall's outer corners.
    static constexpr float kInset = 0.22f;
    static constexpr float kCorner = 0.26f;

  private:
    // How the picture's pixels map to cells.
    struct Sampling {
        int margin{0};
        float ppcX{1.0f};  // pixels a cell across
        float ppcY{1.0f};  // and up
        float ppc{1.0f};   // the smaller of the two
        int spanX{0};      // cells of the plain-cell table across, a ring past the margin
        int spanY{0};
        const std::vector<char>* plain{nullptr};
    };
    [[nodiscard]] std::vector<char> PlainCells(int margin, int spanX, int spanY) const;
    void PaintRows(Looks& out, int y0, int y1, const Sampling& s) const;
    [[nodiscard]] char At(int column, int row) const noexcept;
    [[nodiscard]] bool Inside(float x, float y) const noexcept;
    // Distance in cells to the nearest house door bar.
    [[nodiscard]] float DoorDistance(float x, float y) const noexcept;
    [[nodiscard]] float QuadrantDistance(int column, int row, int sx, int sy, float x,
                                         float y) const noexcept;

    std::vector<std::string> lines_;  // top line first, as written
    int columns_{0};
    int rows_{0};
};

class MazeArt::Painting {
  public:
    Painting(const MazeArt& maze, float pixelsPerCell, int margin);
    Painting(const Painting&) = delete;
    Painting& operator=(const Painting&) = delete;

    [[nodiscard]] int rows() const noexcept { return looks_.blue.height(); }
    // Rows `y0` to `y1` of both looks (top row 0, the end left out); safe to run on several
    // bands at once.
    void PaintRows(int y0, int y1);
    // Both looks, once every row is painted.
    [[nodiscard]] Looks Take() { return std::move(looks_); }

  private:
    MazeArt maze_;
    Looks looks_;
    Sampling sampling_;
    std::vector<char> plain_;
};

}  // namespace game::look
