/*
 * Turns a maze drawn as text into a grid of squares and answers questions about moving through it.
 * Parse splits the text into lines, checks the size, fills the squares, checks the tunnels and
 * marks the junctions last, because that step needs every square in place. Faults are gathered in
 * the caller's list, and a grid with faults yields no layout. Rows count upwards from the bottom
 * line of the text. Connected holds the movement rule that both FindJunctions and NeighbourOf
 * build on.
 */
#include "game/data/MazeLayout.hpp"

#include <map>

#include "game/maze/Board.hpp"

namespace game {

namespace {

// A door counts as part of the house, so Connected has to treat the step from door to corridor as
// a case of its own.
bool IsHouse(MazeLayout::Kind k) {
    return k == MazeLayout::Kind::Door || k == MazeLayout::Kind::House;
}

// Gives a character its kind and pellets. A '\0' symbol in the result means the character is
// unknown, which ReadSquares tests for; otherwise the symbol is kept so that Find can look it up
// later.
MazeLayout::Square SquareOf(char c) {
    using Kind = MazeLayout::Kind;
    MazeLayout::Square s;
    s.symbol = c;
    switch (c) {
        case '#':
            s.kind = Kind::Wall;
            break;
        case '.':
            s.kind = Kind::Corridor;
            s.pellet = true;
            break;
        case 'o':
            s.kind = Kind::Corridor;
            s.superPellet = true;
            break;
        case ' ':
        case 'N':
        case 'F':
            s.kind = Kind::Corridor;
            break;
        case 'E':
            s.kind = Kind::Entrance;
            break;
        case '=':
            s.kind = Kind::Door;
            break;
        case '_':
            s.kind = Kind::House;
            break;
        default:
            if (c >= '2' && c <= '9') {
                s.kind = Kind::House;
            } else if (MazeLayout::IsTunnel(c)) {
                s.kind = Kind::Corridor;
            } else {
                s.symbol = '\0';  // not in the legend
            }
    }
    return s;
}

}  // namespace

namespace {

// The grid's lines, top first, without their line breaks.
std::vector<std::string> GridLines(std::string_view grid) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A final line break adds no empty line: "ab\ncd\n" gives two lines. A blank line in the
    // middle is kept, so later line numbers stay right and its width is reported.
    while (start < grid.size()) {
        const std::size_t nl = grid.find('\n', start);
        std::string_view line =
            grid.substr(start, nl == std::string_view::npos ? grid.size() - start : nl - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.emplace_back(line);
        start = nl == std::string_view::npos ? grid.size() : nl + 1;
    }
    return lines;
}

void Fail(std::vector<std::string>& errors, const std::string& file, int line,
          const std::string& what) {
    errors.push_back(file + ':' + std::to_string(line) + ": " + what);
}

}  // namespace

// Every character into its square, the last line as row 0; a character out of the legend is
// reported and read as a wall.
void MazeLayout::ReadSquares(const std::string& file, std::vector<std::string>& errors) {
    squares_.resize(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_));
    for (int i = 0; i < rows_; ++i) {
        const std::string& line = lines_[static_cast<std::size_t>(i)];
        const int fileLine = firstLine_ + i;
        // A line of the wrong width is skipped, not read in part, and the loop goes on so that
        // faults in later lines are reported in the same pass.
        if (static_cast<int>(line.size()) != columns_) {
            Fail(errors, file, fileLine,
                 "maze line is " + std::to_string(line.size()) + " characters wide; the " +
                     "first line is " + std::to_string(columns_));
            continue;
        }
        for (int col = 0; col < columns_; ++col) {
            const char c = line[static_cast<std::size_t>(col)];
            Square s = SquareOf(c);
            if (s.symbol == '\0') {
                Fail(errors, file, fileLine,
                     std::string("'") + c + "' at column " + std::to_string(col) +
                         " is not in the maze legend");
                s = SquareOf('#');
            }
            squares_[Index({col, rows_ - 1 - i})] = s;
        }
    }
}

// Every tunnel letter must mark exactly two mouths.
void MazeLayout::CheckTunnels(const std::string& file, std::vector<std::string>& errors) const {
    std::map<char, std::vector<Cell>> mouths;
    for (int row = 0; row < rows_; ++row) {
        for (int col = 0; col < columns_; ++col) {
            if (IsTunnel(At({col, row}).symbol)) {
                mouths[At({col, row}).symbol].push_back({col, row});
            }
        }
    }
    for (const auto& [letter, cells] : mouths) {
        if (cells.size() != 2) {
            // The scan starts at row 0, so the line named is that of the letter's lowest mouth in
            // the drawing.
            Fail(errors, file, LineOf(cells.front().row),
                 std::string("tunnel '") + letter + "' has " + std::to_string(cells.size()) +
                     " mouths; each tunnel letter marks exactly two");
        }
    }
}

std::optional<MazeLayout> MazeLayout::Parse(std::string_view grid, const std::string& file,
                                            int firstLine, std::vector<std::string>& errors) {
    MazeLayout m;
    m.firstLine_ = firstLine;
    m.lines_ = GridLines(grid);
    // The list may already hold faults from elsewhere, so only growth beyond this count refuses
    // the grid.
    const std::size_t before = errors.size();
    if (m.lines_.empty()) {
        Fail(errors, file, firstLine, "the maze grid is empty");
        return std::nullopt;
    }
    m.rows_ = static_cast<int>(m.lines_.size());
    // The first line sets the width that ReadSquares holds the others to.
    m.columns_ = static_cast<int>(m.lines_.front().size());
    if (m.rows_ > Board::kRows || m.columns_ > Board::kColumns || m.columns_ == 0) {
        Fail(errors, file, firstLine,
             "the maze must be 1 to " + std::to_string(Board::kColumns) + " columns and 1 to " +
                 std::to_string(Board::kRows) + " rows, not " + std::to_string(m.columns_) +
                 " by " + std::to_string(m.rows_));
        return std::nullopt;
    }
    m.ReadSquares(file, errors);
    m.CheckTunnels(file, errors);
    if (errors.size() != before) {
        return std::nullopt;
    }
    m.FindJunctions();
    return m;
}

// Expects two neighbouring cells and does not check that they touch. Walkable is asked before At
// because FindJunctions also passes cells beyond the grid's edge.
bool MazeLayout::Connected(Cell a, Cell b) const {
    if (!Walkable(a) || !Walkable(b)) {
        return false;
    }
    const Kind ka = At(a).kind;
    const Kind kb = At(b).kind;
    const bool vertical = a.column == b.column;
    if (!IsHouse(ka) && !IsHouse(kb)) {
        return true;
    }
    // Once either cell belongs to the house, only vertical steps count, so two house squares side
    // by side are not joined.
    if (!vertical) {
        return false;
    }
    if (IsHouse(ka) && IsHouse(kb)) {
        return true;
    }
    // Between the house and the corridor: only a door and the cell right above it.
    const Cell lower = a.row < b.row ? a : b;
    const Cell upper = a.row < b.row ? b : a;
    // A door at row 18 joins a corridor at row 19, but not one at row 17. A plain house square
    // never opens onto a corridor.
    return At(lower).kind == Kind::Door && !IsHouse(At(upper).kind);
}

void MazeLayout::FindJunctions() {
    for (int row = 0; row < rows_; ++row) {
        for (int col = 0; col < columns_; ++col) {
            const Cell c{col, row};
            Square& s = squares_[Index(c)];
            if (s.kind == Kind::Wall) {
                continue;
            }
            const char sym = s.symbol;
            // These symbols are junctions even in the middle of a straight corridor, so a walk by
            // NeighbourOf stops at them.
            const bool marker = sym == 'N' || sym == 'E' || sym == '=' || IsTunnel(sym) ||
                                (sym >= '2' && sym <= '9');
            bool open[4] = {};
            int degree = 0;
            for (std::size_t d = 0; d < 4; ++d) {
                const Cell n{col + kDirections[d].column, row + kDirections[d].row};
                open[d] = Connected(c, n);
                degree += open[d] ? 1 : 0;
            }
            // Relies on kDirections listing opposite directions two places apart. Two opposite
            // exits make a plain passage; a corner also has two but is a junction, as are dead
            // ends and forks.
            const bool straight = degree == 2 && ((open[0] && open[2]) || (open[1] && open[3]));
            s.junction = marker || !straight;
        }
    }
}

std::optional<Cell> MazeLayout::NeighbourOf(Cell from, Cell d) const {
    Cell at = from;
    // No straight walk across the grid takes columns_ + rows_ steps, so the limit cuts none short,
    // yet it still ends the loop if `d` is zero.
    for (int steps = 0; steps < columns_ + rows_; ++steps) {
        const Cell next{at.column + d.column, at.row + d.row};
        if (!Connected(at, next)) {
            return std::nullopt;
        }
        if (At(next).junction) {
            return next;
        }
        at = next;
    }
    return std::nullopt;
}

// Scans the whole grid from the bottom row up, left to right, and returns an empty list when the
// symbol is absent.
std::vector<Cell> MazeLayout::Find(char symbol) const {
    std::vector<Cell> out;
    for (int row = 0; row < rows_; ++row) {
        for (int col = 0; col < columns_; ++col) {
            if (At({col, row}).symbol == symbol) {
                out.push_back({col, row});
            }
        }
    }
    return out;
}

std::optional<Cell> MazeLayout::PortalPartner(Cell c) const {
    const char letter = At(c).symbol;
    if (!IsTunnel(letter)) {
        return std::nullopt;
    }
    // CheckTunnels has ensured two mouths for each letter in a parsed maze, so the first cell
    // other than `c` is the partner.
    for (const Cell other : Find(letter)) {
        if (!(other == c)) {
            return other;
        }
    }
    return std::nullopt;
}

}  // namespace game
