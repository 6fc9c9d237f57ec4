/*
 * Paints a maze given as lines of text into a raster, with rounded wall outlines, a glow and door
 * bars. The constructor splits the text into rows, and At, Wall and Door answer what a cell holds.
 * From these the distance methods work out how far a point is from the nearest outline or door,
 * and Paint turns the distances into colour for each pixel. Coordinates are in cells: a cell's
 * centre lies on whole numbers, row 0 is the bottom line, and y grows upward.
 */
#include "engine/sdl/MazeArt.hpp"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {

// Rounds down for negative values too: -3 gives -2, where plain division gives -1. Half cells left
// of or below the grid thus map to the right cell.
int FloorDiv2(int v) {
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

// Distance from (u, v) to the quarter circle of centre (cu, cv) and radius r whose points lie
// from the centre toward signs (du, dv).
float QuarterArc(float u, float v, float cu, float cv, float r, float du, float dv) {
    const float x = u - cu, y = v - cv;
    if (x * du >= 0.0f && y * dv >= 0.0f) {
        return std::abs(sdf::Length(x, y) - r);
    }
    // Outside the arc's quarter, the nearest point is one of its two ends.
    return std::min(sdf::Length(x - du * r, y), sdf::Length(x, y - dv * r));
}

// Distance to a straight segment parallel to an axis. Between the ends the clamp makes the first
// part zero, leaving the perpendicular distance; beyond them it measures to the nearer end.
float Span(float along, float from, float to, float across, float at) {
    return sdf::Length(along - std::clamp(along, from, to), across - at);
}

}  // namespace

MazeArt::MazeArt(std::string_view grid) {
    std::size_t start = 0;
    while (start <= grid.size()) {
        const std::size_t nl = grid.find('\n', start);
        std::string line(grid.substr(start, nl == std::string_view::npos ? grid.npos : nl - start));
        // Going past the size ends the loop after the last line. Text that ends in a line break
        // gives one more, empty line, which is dropped below.
        start = nl == std::string_view::npos ? grid.size() + 1 : nl + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines_.push_back(std::move(line));
    }
    // Blank lines at the ends are layout of the text, not rows of the maze.
    while (!lines_.empty() && lines_.back().find_first_not_of(' ') == std::string::npos) {
        lines_.pop_back();
    }
    while (!lines_.empty() && lines_.front().find_first_not_of(' ') == std::string::npos) {
        lines_.erase(lines_.begin());
    }
    rows_ = static_cast<int>(lines_.size());
    for (const auto& l : lines_) {
        // The widest line sets the width; At reads the missing end of shorter lines as spaces.
        columns_ = std::max(columns_, static_cast<int>(l.size()));
    }
}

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
    // For column 3 and sx 1 the corner is at 3.5, so x = 3.2 gives u = 0.3. Zero is the cell's
    // edge and 0.5 its centre line, whichever quadrant it is.
    const float u = static_cast<float>(sx) * (cornerX - x);
    const float v = static_cast<float>(sy) * (cornerY - y);
    constexpr float c = kInset, r = kCorner, inf = 1e9f;
    // Open on both sides: an outer corner, made of an arc and two straight pieces that run on to
    // the centre lines, where the next quadrants take over.
    if (!a && !b) {
        const float arc = QuarterArc(u, v, c + r, c + r, r, -1.0f, -1.0f);
        return std::min({arc, Span(u, c + r, 0.5f, v, c), Span(v, c + r, 0.5f, u, c)});
    }
    // Open above or below only: a straight line at the inset, starting at the cell's edge so that
    // it joins the neighbour's line.
    if (!a) {
        return Span(u, 0.0f, 0.5f, v, c);
    }
    if (!b) {
        return Span(v, 0.0f, 0.5f, u, c);
    }
    // Only the diagonal is open: an inner corner, an arc about the cell's corner whose ends meet
    // the neighbours' straight lines.
    if (!d) {
        return QuarterArc(u, v, 0.0f, 0.0f, c, 1.0f, 1.0f);
    }
    // Walls all round leave no outline here; the huge value loses every minimum.
    return inf;
}

// Uses the same four cases as QuadrantDistance and must agree with them, or the sign would flip
// away from the drawn outline.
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
        // Only the square between the inset and the arc's centre needs the circle test; beyond it
        // on either axis the edge is straight.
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
    float best = reach;
    // The search goes by half cells, so only quadrants within reach are measured. For x = 3.2 and
    // reach 0.45 the range is 6 to 8: both halves of column 3 and the left half of column 4. Odd
    // numbers are right or upper halves.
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
    // Negative inside a wall. The size never exceeds the reach, so a result equal to it means that
    // no outline is nearer.
    return Inside(x, y) ? -best : best;
}

float MazeArt::DoorDistance(float x, float y) const noexcept {
    const int row = static_cast<int>(std::floor(y + 0.5f));
    const int mid = static_cast<int>(std::floor(x + 0.5f));
    float best = 1e9f;
    for (int column = mid - 1; column <= mid + 1; ++column) {
        if (!Door(column, row)) {
            continue;
        }
        // The bar reaches into a wall beside it as far as that wall's outline.
        const float left = Wall(column - 1, row) ? 0.5f + kInset : 0.5f;
        const float right = Wall(column + 1, row) ? 0.5f + kInset : 0.5f;
        const P centre{static_cast<float>(column) + 0.5f * (right - left), static_cast<float>(row)};
        best = std::min(best, sdf::Box({x, y}, centre, 0.5f * (left + right), 0.09f, 0.06f));
    }
    return best;
}

Raster MazeArt::Paint(float pixelsPerCell, bool white, int margin) const {
    const int cellsX = columns_ + 2 * margin;
    const int cellsY = rows_ + 2 * margin;
    Raster out(static_cast<int>(std::lround(cellsX * pixelsPerCell)),
               static_cast<int>(std::lround(cellsY * pixelsPerCell)));
    // The scale is taken again from the rounded size, so the cells fill the raster exactly: 28
    // cells at 10.3 give 288 pixels, or about 10.286 per cell.
    const float ppcX = static_cast<float>(out.width()) / static_cast<float>(cellsX);
    const float ppcY = static_cast<float>(out.height()) / static_cast<float>(cellsY);
    const float ppc = std::min(ppcX, ppcY);

    const Rgba fillDeep = white ? Hex(0x3A4470, 0.55f) : Hex(0x0C1446, 0.7f);
    const Rgba fillEdge = white ? Hex(0x8C9CD8, 0.6f) : Hex(0x1E3496, 0.75f);
    const Rgba glow = white ? Hex(0xDDE6FF) : Hex(0x2E6BFF);
    const Rgba core = white ? Hex(0xFFFFFF) : Hex(0x58A8FF);
    const Rgba hot = white ? Hex(0xFFFFFF) : Hex(0xD8EEFF);
    const Rgba doorGlow = Hex(0xFF5FC0);
    const Rgba doorColour = white ? Hex(0xFFE6F6) : Hex(0xFFA0DC);
    constexpr float kCoreHalf = 0.055f;  // cells
    constexpr float kGlowFall = 0.11f;   // cells
    constexpr float kReach = 0.45f;      // cells

    for (int py = 0; py < out.height(); ++py) {
        // Pixel rows run downward while y runs upward. Adding half a pixel samples each pixel at
        // its centre.
        const float y = static_cast<float>(rows_ + margin) - 0.5f - (py + 0.5f) / ppcY;
        for (int px = 0; px < out.width(); ++px) {
            const float x = -0.5f - static_cast<float>(margin) + (px + 0.5f) / ppcX;
            const float sd = OutlineDistance(x, y, kReach);
            const float ad = std::abs(sd);
            const float door = DoorDistance(x, y);
            // Open floor away from outlines and doors stays unpainted. Deep inside a wall the
            // distance is negative, so the fill is still drawn.
            if (ad >= kReach && sd > 0.0f && door >= kReach) {
                continue;
            }
            if (sd < 0.0f) {
                // The fill moves from edge to deep colour over 0.35 cells. Its cover is a half on
                // the outline and full half a pixel further in.
                const float depth = std::clamp(-sd / 0.35f, 0.0f, 1.0f);
                out.Blend(px, py, Mix(fillEdge, fillDeep, depth),
                          std::clamp(0.5f - sd * ppc, 0.0f, 1.0f));
            }
            // The glow starts at 0.6 and has dropped to about 0.01 at the reach, so cutting it off
            // there hardly shows.
            out.Blend(px, py, glow, 0.6f * std::exp(-ad / kGlowFall));
            // The cover is a half where the line's edge crosses the pixel's centre and ramps over
            // one pixel, which smooths the edge at any scale.
            const float coreCover = std::clamp(0.5f - (ad - kCoreHalf) * ppc, 0.0f, 1.0f);
            if (coreCover > 0.0f) {
                out.Blend(px, py, Mix(hot, core, std::clamp(ad / kCoreHalf, 0.0f, 1.0f)),
                          coreCover);
            }
            if (door < kReach) {
                // Distances inside the bar are negative; raising them to zero keeps the glow from
                // exceeding 0.5. The door comes last, so it lies over the wall's outline.
                out.Blend(px, py, doorGlow, 0.5f * std::exp(-std::max(door, 0.0f) / kGlowFall));
                out.Blend(px, py, doorColour, std::clamp(0.5f - door * ppc, 0.0f, 1.0f));
            }
        }
    }

    return out;
}

}  // namespace engine::sdl
