#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "game/maze/Board.hpp"

namespace game {

class Node;

// How far eyes still have to travel to one house junction: for every junction of the board and
// every way out of it, the length of the shortest way home that leaves by that way and never
// turns back, as a ghost never does. Any junction inside a house is home as well, since eyes
// come back to life on the first one they reach. A tunnel mouth sends a mover on from its
// other mouth.
// Worked out once, when the level starts, so a junction choice in play only reads a number.
class HomeRoute {
  public:
    static constexpr float kUnreachable = std::numeric_limits<float>::infinity();
    static constexpr std::size_t kExits = 4;  // a junction choice looks at no more ways out

    // Reads the junctions off the filled board; their neighbour directions must be worked out.
    HomeRoute(const Node& house, const Board& board);

    [[nodiscard]] const Node* house() const noexcept { return house_; }
    // Units from standing on `n` to the house when leaving by its way out `exit` (an index
    // into its neigbours): kUnreachable for a junction that is not on the board, a way out
    // past the first four, or one from which no way leads to the house.
    [[nodiscard]] float ByExit(const Node& n, std::size_t exit) const noexcept;

  private:
    static constexpr std::size_t kCells = static_cast<std::size_t>(Board::kColumns) * Board::kRows;

    const Node* house_{nullptr};
    std::array<const Node*, kCells> nodes_{};               // the junction of each cell, if any
    std::array<std::array<float, kExits>, kCells> left_{};  // units home by each way out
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
