/*
 * Turns a character grid into two pictures of the same maze by asking, for each pixel, how far it
 * lies from the wall outline and the door bars. The constructor stores the text lines, and a
 * Painting then sizes the two rasters and builds a table of cells that need no distance query.
 * PaintRows maps pixels to world points, takes the short path or calls OutlineDistance and
 * DoorDistance, and hands the results to Shade, which blends both looks. Bands only read the grid
 * and the table and write their own rows, so the order they run in does not change the picture.
 */
#include "game/look/MazeArt.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Parallel.hpp"

namespace game::look {

using engine::ForRowBands;

namespace {

// Rounds down, where plain division would round toward zero. Half-cell indexes go negative in the
// margin: -1 and -2 must both give cell -1, but -1 / 2 gives 0.
int FloorDiv2(int v) {
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

// Distance from (u, v) to the quarter circle of centre (cu, cv) and radius r whose points lie
// from the centre toward signs (du, dv).
float QuarterArc(float u, float v, float cu, float cv, float r, float du, float dv) {
    const float x = u - cu, y = v - cv;
    // Within the arc's own quarter the nearest point lies straight out along the radius; from
    // anywhere else it is one of the arc's two ends.
    if (x * du >= 0.0f && y * dv >= 0.0f) {
        return std::abs(sdf::Length(x, y) - r);
    }
    return std::min(sdf::Length(x - du * r, y), sdf::Length(x, y - dv * r));
}

// Distance to a straight piece of outline running along one axis from `from` to `to`, at height
// `at` on the other. The clamp finds its nearest point, so beyond the ends the distance is to an
// end point.
float Span(float along, float from, float to, float across, float at) {
    return sdf::Length(along - std::clamp(along, from, to), across - at);
}

}  // namespace

MazeArt::MazeArt(std::string_view grid) {
    std::size_t start = 0;
    // The `<=` lets an empty piece after a final newline through as a line, which the trimming
    // below drops; setting `start` to size + 1 is what ends the loop.
    while (start <= grid.size()) {
        const std::size_t nl = grid.find('\n', start);
        std::string line(grid.substr(start, nl == std::string_view::npos ? grid.npos : nl - start));
        start = nl == std::string_view::npos ? grid.size() + 1 : nl + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines_.push_back(std::move(line));
    }
    // Blank lines at the ends are layout of the text, not rows of the maze.
    while (!lines_.empty() && lines_.back().find_first_not_of(' ') == std::string::npos) {
        // Row 0 is the last line kept, so a blank line left here would shift the whole maze up by
        // a row.
        lines_.pop_back();
    }
    while (!lines_.empty() && lines_.front().find_first_not_of(' ') == std::string::npos) {
        lines_.erase(lines_.begin());
    }
    rows_ = static_cast<int>(lines_.size());
    for (const auto& l : lines_) {
        // The longest line sets the width; At reads the missing end of a shorter one as open.
        columns_ = std::max(columns_, static_cast<int>(l.size()));
    }
}

// Any place off the grid reads as a space, neither wall nor door, so callers may look at
// neighbours without checking bounds.
char MazeArt::At(int column, int row) const noexcept {
    if (row < 0 || row >= rows_ || column < 0) {
        return ' ';
    }
    const std::string& line = lines_[static_cast<std::size_t>(rows_ - 1 - row)];
    return column < static_cast<int>(line.size()) ? line[static_cast<std::size_t>(column)] : ' ';
}

bool MazeArt::Wall(int column, int row) const noexcept {
    return At(column, row) == '#';
}
bool MazeArt::Door(int column, int row) const noexcept {
    return At(column, row) == '=';
}

// The outline of each wall cell is made quadrant by quadrant: a quadrant sees the cell beside it
// across (b), the cell above or below it (a) and the one on the diagonal (d). Coordinates (u, v)
// run from the quadrant's outer corner toward the cell's centre.
float MazeArt::QuadrantDistance(int column, int row, int sx, int sy, float x,
                                float y) const noexcept {
    const bool a = Wall(column, row + sy);
    const bool b = Wall(column + sx, row);
    const bool d = Wall(column + sx, row + sy);
    const float cornerX = static_cast<float>(column) + 0.5f * static_cast<float>(sx);
    const float cornerY = static_cast<float>(row) + 0.5f * static_cast<float>(sy);
    // Mirroring by the signs lets one set of cases serve all four quadrants. For column 3, sx = 1
    // and x = 3.4, the corner is at 3.5 and u is 0.1; at the cell's centre u is 0.5.
    const float u = static_cast<float>(sx) * (cornerX - x);
    const float v = static_cast<float>(sy) * (cornerY - y);
    constexpr float c = kInset, r = kCorner, inf = 1e9f;
    // Open on both sides makes an outer corner: an arc centred at (0.48, 0.48) with radius 0.26,
    // then short straight pieces from 0.48 to the cell's middle at 0.22.
    if (!a && !b) {
        const float arc = QuarterArc(u, v, c + r, c + r, r, -1.0f, -1.0f);
        return std::min({arc, Span(u, c + r, 0.5f, v, c), Span(v, c + r, 0.5f, u, c)});
    }
    if (!a) {
        return Span(u, 0.0f, 0.5f, v, c);
    }
    if (!b) {
        return Span(v, 0.0f, 0.5f, u, c);
    }
    // Walls on both sides but an open diagonal make an inner corner. Its arc of radius kInset
    // about the shared corner meets the neighbours' straight pieces, which also sit at kInset.
    if (!d) {
        return QuarterArc(u, v, 0.0f, 0.0f, c, 1.0f, 1.0f);
    }
    // Walls all round leave no outline in this quadrant, so the huge value loses every min.
    return inf;
}

// Gives OutlineDistance its sign. Its cases must match those of QuadrantDistance, or the sign
// would change somewhere other than on the drawn outline.
bool MazeArt::Inside(float x, float y) const noexcept {
    const int column = static_cast<int>(std::floor(x + 0.5f));
    const int row = static_cast<int>(std::floor(y + 0.5f));
    if (!Wall(column, row)) {
        return false;
    }
    const int sx = x >= static_cast<float>(column) ? 1 : -1;
    const int sy = y >= static_cast<float>(row) ? 1 : -1;
    const bool a = Wall(column, row + sy);
    const bool b = Wall(column + sx, row);
    const bool d = Wall(column + sx, row + sy);
    const float u = static_cast<float>(sx) * (static_cast<float>(column) + 0.5f * sx - x);
    const float v = static_cast<float>(sy) * (static_cast<float>(row) + 0.5f * sy - y);
    constexpr float c = kInset, r = kCorner;
    if (!a && !b) {
        if (u < c || v < c) {
            return false;
        }
        // Only the square between the inset and the arc's centre needs the circle test. With u = v
        // = 0.3 the length is about 0.255, inside the 0.26 radius; with 0.25 it is about 0.325,
        // outside.
        return u >= c + r || v >= c + r || sdf::Length(c + r - u, c + r - v) <= r;
    }
    if (!a) {
        return v >= c;
    }
    if (!b) {
        return u >= c;
    }
    if (!d) {
        return sdf::Length(u, v) >= c;
    }
    return true;
}

float MazeArt::OutlineDistance(float x, float y, float reach) const noexcept {
    // Starting from `reach` caps the result, so a point deep in a wall reports exactly -reach.
    float best = reach;
    // Counts in half cells: cell c owns indexes 2c and 2c + 1, the odd one being its right or
    // upper half. For x = 3.4 and reach 0.5 the range is 6 to 8: both halves of cell 3 and the
    // left half of cell 4.
    const int qx0 = static_cast<int>(std::floor((x + 0.5f - reach) * 2.0f));
    const int qx1 = static_cast<int>(std::floor((x + 0.5f + reach) * 2.0f));
    const int qy0 = static_cast<int>(std::floor((y + 0.5f - reach) * 2.0f));
    const int qy1 = static_cast<int>(std::floor((y + 0.5f + reach) * 2.0f));
    for (int qy = qy0; qy <= qy1; ++qy) {
        const int row = FloorDiv2(qy);
        const int sy = (qy & 1) != 0 ? 1 : -1;
        for (int qx = qx0; qx <= qx1; ++qx) {
            const int column = FloorDiv2(qx);
            if (!Wall(column, row)) {
                continue;
            }
            const int sx = (qx & 1) != 0 ? 1 : -1;
            best = std::min(best, QuadrantDistance(column, row, sx, sy, x, y));
        }
    }
    return Inside(x, y) ? -best : best;
}

float MazeArt::DoorDistance(float x, float y) const noexcept {
    const int row = static_cast<int>(std::floor(y + 0.5f));
    const int mid = static_cast<int>(std::floor(x + 0.5f));
    float best = 1e9f;
    // The columns on either side are tried too, since a bar can reach past its own cell.
    for (int column = mid - 1; column <= mid + 1; ++column) {
        if (!Door(column, row)) {
            continue;
        }
        // The bar reaches into a wall beside it as far as that wall's outline, and overlaps a
        // door beside it so a run of door cells reads as one bar.
        const auto reach = [this, row](int beside) {
            return Wall(beside, row) ? 0.5f + kInset : (Door(beside, row) ? 0.6f : 0.5f);
        };
        const float left = reach(column - 1);
        const float right = reach(column + 1);
        // Uneven reaches shift the bar's centre. With a wall on the left (0.72) and a door on the
        // right (0.6), it moves 0.06 left and the half width is 0.66.
        const P centre{static_cast<float>(column) + 0.5f * (right - left), static_cast<float>(row)};
        best = std::min(best, sdf::Box({x, y}, centre, 0.5f * (left + right), 0.09f, 0.06f));
    }
    return best;
}

namespace {

struct Palette {
    Rgba fillDeep, fillEdge, glow, core, hot, door;
};

constexpr Palette kBlue{Hex(0x0C1446, 0.7f), Hex(0x1E3496, 0.75f), Hex(0x2E6BFF),
                        Hex(0x58A8FF),       Hex(0xD8EEFF),        Hex(0xFFA0DC)};
constexpr Palette kWhite{Hex(0x3A4470, 0.55f), Hex(0x8C9CD8, 0.6f), Hex(0xDDE6FF),
                         Hex(0xFFFFFF),        Hex(0xFFFFFF),       Hex(0xFFE6F6)};
constexpr Rgba kDoorGlow = Hex(0xFF5FC0);
constexpr float kCoreHalf = 0.055f;  // cells
constexpr float kGlowFall = 0.11f;   // cells
constexpr float kReach = 0.45f;      // cells: the glow fades out before this

// One pixel of both looks, from its distance to the outline and to the door (cells). The looks
// differ only in colour: what covers the pixel is worked out once, and each look takes its
// blends in the same order as if shaded alone.
void Shade(MazeArt::Looks& out, int px, int py, float sd, float door, float ppc) {
    const float ad = std::abs(sd);
    if (sd < 0.0f) {
        const float depth = std::clamp(-sd / 0.35f, 0.0f, 1.0f);
        // Cover is one half on the outline and full half a pixel inside, which smooths the edge.
        // At 20 pixels a cell, sd = -0.01 gives 0.7.
        const float cover = std::clamp(0.5f - sd * ppc, 0.0f, 1.0f);
        out.blue.Blend(px, py, Mix(kBlue.fillEdge, kBlue.fillDeep, depth), cover);
        out.white.Blend(px, py, Mix(kWhite.fillEdge, kWhite.fillDeep, depth), cover);
    }
    if (ad < kReach) {
        const float glow = 0.6f * std::exp(-ad / kGlowFall);
        const float coreCover = std::clamp(0.5f - (ad - kCoreHalf) * ppc, 0.0f, 1.0f);
        const float hot = std::clamp(ad / kCoreHalf, 0.0f, 1.0f);
        out.blue.Blend(px, py, kBlue.glow, glow);
        if (coreCover > 0.0f) {
            out.blue.Blend(px, py, Mix(kBlue.hot, kBlue.core, hot), coreCover);
        }
        out.white.Blend(px, py, kWhite.glow, glow);
        if (coreCover > 0.0f) {
            out.white.Blend(px, py, Mix(kWhite.hot, kWhite.core, hot), coreCover);
        }
    }
    if (door < kReach) {
        // Inside the bar the distance is negative; holding it at 0 keeps the glow at 0.5 instead
        // of letting it grow.
        const float doorGlow = 0.5f * std::exp(-std::max(door, 0.0f) / kGlowFall);
        const float doorCover = std::clamp(0.5f - door * ppc, 0.0f, 1.0f);
        out.blue.Blend(px, py, kDoorGlow, doorGlow);
        out.blue.Blend(px, py, kBlue.door, doorCover);
        out.white.Blend(px, py, kDoorGlow, doorGlow);
        out.white.Blend(px, py, kWhite.door, doorCover);
    }
}

}  // namespace

// Cells whose whole neighbourhood is alike (all wall or all open, no door) are far from every
// outline: they need no distance query. One entry a cell, a ring of cells past the margin too.
std::vector<char> MazeArt::PlainCells(int margin, int spanX, int spanY) const {
    std::vector<char> plain(static_cast<std::size_t>(spanX) * spanY, 0);
    for (int r = -margin - 1; r < rows_ + margin + 1; ++r) {
        for (int c = -margin - 1; c < columns_ + margin + 1; ++c) {
            const bool wall = Wall(c, r);
            bool alike = !Door(c, r);
            for (int dy = -1; dy <= 1 && alike; ++dy) {
                for (int dx = -1; dx <= 1 && alike; ++dx) {
                    // One ring of neighbours is enough: an outline or door bar beyond it stays at
                    // least 0.78 cells away, past the 0.45 of kReach.
                    alike = Wall(c + dx, r + dy) == wall && !Door(c + dx, r + dy);
                }
            }
            plain[static_cast<std::size_t>(r + margin + 1) * spanX + (c + margin + 1)] =
                alike ? 1 : 0;
        }
    }
    return plain;
}

void MazeArt::PaintRows(Looks& out, int y0, int y1, const Sampling& s) const {
    const int width = out.blue.width();
    for (int py = y0; py < y1; ++py) {
        // Raster rows run down while world rows run up. With 10 rows, a margin of 1 and 20 pixels
        // a cell, pixel row 0 is at y = 10.475, just under the top edge at 10.5.
        const float y =
            static_cast<float>(rows_ + s.margin) - 0.5f - (static_cast<float>(py) + 0.5f) / s.ppcY;
        const int row = static_cast<int>(std::floor(y + 0.5f));
        for (int px = 0; px < width; ++px) {
            const float x =
                -0.5f - static_cast<float>(s.margin) + (static_cast<float>(px) + 0.5f) / s.ppcX;
            const int column = static_cast<int>(std::floor(x + 0.5f));
            const std::size_t cell =
                static_cast<std::size_t>(std::clamp(row + s.margin + 1, 0, s.spanY - 1)) * s.spanX +
                static_cast<std::size_t>(std::clamp(column + s.margin + 1, 0, s.spanX - 1));
            float sd = kReach;
            float door = kReach;
            if ((*s.plain)[cell] != 0) {
                if (!Wall(column, row)) {
                    // Open ground far from any line is left as the raster had it.
                    continue;
                }
                // The same value OutlineDistance would give here: Shade lays down the deepest fill
                // and skips the glow and line.
                sd = -kReach;
            } else {
                sd = OutlineDistance(x, y, kReach);
                door = DoorDistance(x, y);
            }
            Shade(out, px, py, sd, door, s.ppc);
        }
    }
}

namespace {

int PixelsOf(int cells, float pixelsPerCell) {
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(cells) * pixelsPerCell)));
}

}  // namespace

MazeArt::Painting::Painting(const MazeArt& maze, float pixelsPerCell, int margin)
    : maze_(maze),
      looks_{Raster(PixelsOf(maze.columns_ + 2 * margin, pixelsPerCell),
                    PixelsOf(maze.rows_ + 2 * margin, pixelsPerCell)),
             Raster(PixelsOf(maze.columns_ + 2 * margin, pixelsPerCell),
                    PixelsOf(maze.rows_ + 2 * margin, pixelsPerCell))} {
    const int cellsX = maze.columns_ + 2 * margin;
    const int cellsY = maze.rows_ + 2 * margin;
    sampling_.margin = margin;
    // The scale is taken back from the rounded raster size so the cells fill it exactly: 7 cells
    // at 10.3 make 72 pixels, or about 10.286 a cell.
    sampling_.ppcX = static_cast<float>(looks_.blue.width()) / static_cast<float>(cellsX);
    sampling_.ppcY = static_cast<float>(looks_.blue.height()) / static_cast<float>(cellsY);
    sampling_.ppc = std::min(sampling_.ppcX, sampling_.ppcY);
    sampling_.spanX = cellsX + 2;
    sampling_.spanY = cellsY + 2;
    plain_ = maze_.PlainCells(margin, sampling_.spanX, sampling_.spanY);
    // Points into this very object, which holds because a Painting cannot be copied.
    sampling_.plain = &plain_;
}

void MazeArt::Painting::PaintRows(int y0, int y1) {
    maze_.PaintRows(looks_, std::max(y0, 0), std::min(y1, rows()), sampling_);
}

MazeArt::Looks MazeArt::Paint(float pixelsPerCell, int margin) const {
    Painting painting(*this, pixelsPerCell, margin);
    ForRowBands(painting.rows(), [&](int y0, int y1) { painting.PaintRows(y0, y1); });
    // Take moves the rasters out, so it must follow the last band.
    return painting.Take();
}

}  // namespace game::look
