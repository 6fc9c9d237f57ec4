#include "game/maze/HomeRoutes.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "engine/SceneObject.hpp"
#include "engine/Vec2.hpp"
#include "game/maze/Node.hpp"
#include "game/maze/Tile.hpp"

namespace game {

namespace {

constexpr int kNoCell = -1;

engine::Vec2 PositionOf(const Node& n) {
    return n.gameObject().position().xy();
}

// The board cell a junction is registered in, or kNoCell when the board holds another object
// there (or nothing): such a junction cannot be found by position, so no route reads it.
int CellOf(const Node& n, const Board& board) {
    const engine::Vec2 p = PositionOf(n);
    const std::int32_t column = engine::TruncToInt(p.x);
    const std::int32_t row = engine::TruncToInt(p.y);
    if (!Board::Inside(column, row) || board.NodeAt(p) != &n) {
        return kNoCell;
    }
    return column * Board::kRows + row;
}

// Where a mover arriving on `n` stands to choose its next junction: the other mouth when `n`
// is a tunnel mouth, else `n` itself; none when the other mouth is no junction.
const Node* StandsOn(const Node& n, const Board& board) {
    const engine::SceneObject* exit = board.PortalAt(PositionOf(n));
    if (exit == nullptr) {
        return &n;
    }
    return exit->GetComponent<Node>();
}

// Eyes are home on the house junction, and also on any junction inside a house, where they come
// back to life as soon as they reach it.
bool IsHome(const Node& n, const Node& house, const Board& board) {
    if (&n == &house) {
        return true;
    }
    const engine::SceneObject* cell = board.TileAt(PositionOf(n));
    const Tile* tile = cell != nullptr ? cell->GetComponent<Tile>() : nullptr;
    return tile != nullptr && tile->isGhostHouse;
}

// A way out a ghost's junction choice takes: one of the first four, to a junction, with a
// direction.
bool Usable(const Node& n, std::size_t exit) {
    return exit < n.neigbours.size() && exit < n.ValidDirection.size() &&
           exit < HomeRoute::kExits && n.neigbours[exit] != nullptr &&
           !(n.ValidDirection[exit] == engine::Vec2::Zero());
}

constexpr std::size_t kExits = HomeRoute::kExits;
constexpr std::size_t kCells = static_cast<std::size_t>(Board::kColumns) * Board::kRows;
using Lengths = std::array<std::array<float, kExits>, kCells>;

// Each way out is a step of `length` units; the steps a ghost may take right after it (from
// the junction it then stands on, any way but back) are its successors. Walked backward from
// the steps that arrive at the house.
class Search {
  public:
    Search(const Node& house, const Board& board, Lengths& left)
        : house_(house), board_(board), left_(left), before_(kCells * kExits) {}

    // Leaving the junction `n` of `cell` by its way out `exit`.
    void Link(const Node& n, std::size_t cell, std::size_t exit) {
        const Node& next = *n.neigbours[exit];
        const engine::Vec2 d = PositionOf(next) - PositionOf(n);
        const float length = d.Magnitude();
        if (IsHome(next, house_, board_)) {
            left_[cell][exit] = length;
            open_.push({length, Step(cell, exit)});
            return;
        }
        const Node* then = StandsOn(next, board_);
        const int thenCell = then != nullptr ? CellOf(*then, board_) : kNoCell;
        if (thenCell == kNoCell) {
            return;
        }
        const engine::Vec2 back = n.ValidDirection[exit] * -1.0f;
        for (std::size_t j = 0; j < kExits; ++j) {
            if (Usable(*then, j) && !(then->ValidDirection[j] == back)) {
                before_[Step(static_cast<std::size_t>(thenCell), j)].push_back(
                    {Step(cell, exit), length});
            }
        }
    }

    // The shortest way home of every step, nearest first.
    void WalkBack() {
        while (!open_.empty()) {
            const auto [units, s] = open_.top();
            open_.pop();
            if (units > left_[s / kExits][s % kExits]) {
                continue;
            }
            for (const Before& b : before_[s]) {
                float& known = left_[b.step / kExits][b.step % kExits];
                if (units + b.length < known) {
                    known = units + b.length;
                    open_.push({known, b.step});
                }
            }
        }
    }

  private:
    struct Before {
        std::size_t step{0};
        float length{0.0f};
    };
    using Item = std::pair<float, std::size_t>;

    static std::size_t Step(std::size_t cell, std::size_t exit) { return cell * kExits + exit; }

    const Node& house_;
    const Board& board_;
    Lengths& left_;
    std::vector<std::vector<Before>> before_;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open_;
};

}  // namespace

HomeRoute::HomeRoute(const Node& house, const Board& board) : house_(&house) {
    for (auto& exits : left_) {
        exits.fill(kUnreachable);
    }
    for (std::int32_t column = 0; column < Board::kColumns; ++column) {
        for (std::int32_t row = 0; row < Board::kRows; ++row) {
            const engine::SceneObject* o = board.At(column, row);
            const Node* n = o != nullptr ? o->GetComponent<Node>() : nullptr;
            const int cell = n != nullptr ? CellOf(*n, board) : kNoCell;
            if (cell != kNoCell) {
                nodes_[static_cast<std::size_t>(cell)] = n;
            }
        }
    }
    Search search(house, board, left_);
    for (std::size_t cell = 0; cell < kCells; ++cell) {
        const Node* n = nodes_[cell];
        for (std::size_t i = 0; n != nullptr && i < kExits; ++i) {
            if (Usable(*n, i)) {
                search.Link(*n, cell, i);
            }
        }
    }
    search.WalkBack();
}

float HomeRoute::ByExit(const Node& n, std::size_t exit) const noexcept {
    const engine::Vec2 p = PositionOf(n);
    const std::int32_t column = engine::TruncToInt(p.x);
    const std::int32_t row = engine::TruncToInt(p.y);
    if (!Board::Inside(column, row) || exit >= kExits) {
        return kUnreachable;
    }
    const std::size_t cell =
        static_cast<std::size_t>(column) * Board::kRows + static_cast<std::size_t>(row);
    return nodes_[cell] == &n ? left_[cell][exit] : kUnreachable;
}

const HomeRoute& HomeRoutes::To(const Node& house, const Board& board) {
    for (const auto& route : routes_) {
        if (route->house() == &house) {
            return *route;
        }
    }
    routes_.push_back(std::make_unique<HomeRoute>(house, board));
    return *routes_.back();
}

}  // namespace game
