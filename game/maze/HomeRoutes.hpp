#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "game/maze/Board.hpp"

namespace game {

class Node;

// How far eyes still have to travel to one house junction: for every junction of the board,
// the length of the shortest way along the corridors from arriving on it to the house. A
// tunnel mouth counts as its other mouth, since a mover arriving there goes on from there.
// Worked out once, when the level starts, so a junction choice in play only reads a number.
class HomeRoute {
  public:
    static constexpr float kUnreachable = std::numeric_limits<float>::infinity();

    // Reads the junctions off the filled board; their neighbour directions must be worked out.
    HomeRoute(const Node& house, const Board& board);

    [[nodiscard]] const Node* house() const noexcept { return house_; }
    // Units left to travel from arriving on `n`: 0 at the house, kUnreachable for a junction
    // that is not on the board or has no way to the house.
    [[nodiscard]] float FromArrival(const Node& n) const noexcept;

  private:
    static constexpr std::size_t kCells = static_cast<std::size_t>(Board::kColumns) * Board::kRows;

    const Node* house_{nullptr};
    std::array<const Node*, kCells> nodes_{};  // the junction each entry belongs to, by cell
    std::array<float, kCells> left_{};         // units left from arriving there, by cell
};

// The routes home of one level, one per house junction its ghosts return to, shared by them.
class HomeRoutes {
  public:
    // The route to `house`, worked out on the first request for it; later requests only look
    // it up, so a level asks for each of its houses while it starts.
    const HomeRoute& To(const Node& house, const Board& board);

  private:
    std::vector<std::unique_ptr<HomeRoute>> routes_;
};

}  // namespace game
