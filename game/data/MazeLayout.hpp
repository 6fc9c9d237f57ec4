#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct Cell {
    int column{0};
    int row{0};
    friend bool operator==(Cell, Cell) = default;
};

// A level's maze drawn as text, one character a cell, and the junction graph found in it.
//
//   #  wall                    .  pellet              o  super pellet       (space) corridor
//   N  hero start              F  bonus item spot     E  house entrance     =  house door
//   _  house inside            2..9  a ghost's place inside the house
//   a..z except o: tunnel mouths, each letter twice: the two mouths of one tunnel
//
// The last line of the grid is row 0; the first character of a line is column 0. House cells
// (door, inside, ghost places) connect only up and down, so each waiting ghost has a lane of
// its own; a corridor cell connects down into the house only above a door.
class MazeLayout {
  public:
    enum class Kind : std::uint8_t { Wall, Corridor, Entrance, Door, House };
    struct Square {
        char symbol{'#'};
        Kind kind{Kind::Wall};
        bool pellet{false};
        bool superPellet{false};
        bool junction{false};
    };
    // Directions in the order junction neighbours are listed: up first, so that a waiting
    // ghost's way out is its first neighbour.
    static constexpr std::array<Cell, 4> kDirections{Cell{0, 1}, Cell{-1, 0}, Cell{0, -1},
                                                     Cell{1, 0}};

    // Parses a grid; `firstLine` is the file line of the grid's first row, for messages.
    // On failure returns nothing with every fault as "FILE:LINE: what is wrong".
    static std::optional<MazeLayout> Parse(std::string_view grid, const std::string& file,
                                           int firstLine, std::vector<std::string>& errors);

    [[nodiscard]] int columns() const noexcept { return columns_; }
    [[nodiscard]] int rows() const noexcept { return rows_; }
    [[nodiscard]] bool Inside(Cell c) const noexcept {
        return c.column >= 0 && c.column < columns_ && c.row >= 0 && c.row < rows_;
    }
    [[nodiscard]] const Square& At(Cell c) const { return squares_[Index(c)]; }
    [[nodiscard]] bool Walkable(Cell c) const { return Inside(c) && At(c).kind != Kind::Wall; }
    // Whether a mover can step from `a` to the neighbouring cell `b`.
    [[nodiscard]] bool Connected(Cell a, Cell b) const;
    // The junction reached from junction `from` going straight in direction `d`, if any.
    [[nodiscard]] std::optional<Cell> NeighbourOf(Cell from, Cell d) const;
    // Every cell holding `symbol`, bottom row first.
    [[nodiscard]] std::vector<Cell> Find(char symbol) const;
    // The other mouth of the tunnel whose mouth is `c`.
    [[nodiscard]] std::optional<Cell> PortalPartner(Cell c) const;
    // The file line that drew row `row`.
    [[nodiscard]] int LineOf(int row) const noexcept { return firstLine_ + (rows_ - 1 - row); }
    [[nodiscard]] const std::vector<std::string>& lines() const noexcept { return lines_; }

    static bool IsTunnel(char c) noexcept { return c >= 'a' && c <= 'z' && c != 'o'; }

  private:
    [[nodiscard]] std::size_t Index(Cell c) const noexcept {
        return static_cast<std::size_t>(c.row) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(c.column);
    }
    void ReadSquares(const std::string& file, std::vector<std::string>& errors);
    void CheckTunnels(const std::string& file, std::vector<std::string>& errors) const;
    void FindJunctions();

    int columns_{0};
    int rows_{0};
    int firstLine_{1};
    std::vector<Square> squares_;
    std::vector<std::string> lines_;  // top line first, as drawn
};

}  // namespace game
