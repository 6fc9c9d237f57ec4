#include "game/maze/HomeRoutes.hpp"

#include <cstdint>
#include <functional>
#include <queue>
#include <utility>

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
    // Each way out is a step of `length` units; the steps a ghost may take right after it
    // (from the junction it then stands on, any way but back) are its successors. Walked
    // backward from the steps that arrive at the house.
    const auto step = [](std::size_t cell, std::size_t exit) { return cell * kExits + exit; };
    struct Before {
        std::size_t step{0};
        float length{0.0f};
    };
    std::vector<std::vector<Before>> before(kCells * kExits);
    using Item = std::pair<float, std::size_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    for (std::size_t cell = 0; cell < kCells; ++cell) {
        const Node* n = nodes_[cell];
        for (std::size_t i = 0; n != nullptr && i < kExits; ++i) {
            if (!Usable(*n, i)) {
                continue;
            }
            const Node& next = *n->neigbours[i];
            const engine::Vec2 d = PositionOf(next) - PositionOf(*n);
            const float length = d.Magnitude();
            if (IsHome(next, house, board)) {
                left_[cell][i] = length;
                open.push({length, step(cell, i)});
                continue;
            }
            const Node* then = StandsOn(next, board);
            const int thenCell = then != nullptr ? CellOf(*then, board) : kNoCell;
            if (thenCell == kNoCell) {
                continue;
            }
            const engine::Vec2 back = n->ValidDirection[i] * -1.0f;
            for (std::size_t j = 0; j < kExits; ++j) {
                if (Usable(*then, j) && !(then->ValidDirection[j] == back)) {
                    before[step(static_cast<std::size_t>(thenCell), j)].push_back(
                        {step(cell, i), length});
                }
            }
        }
    }
    while (!open.empty()) {
        const auto [units, s] = open.top();
        open.pop();
        if (units > left_[s / kExits][s % kExits]) {
            continue;
        }
        for (const Before& b : before[s]) {
            float& known = left_[b.step / kExits][b.step % kExits];
            if (units + b.length < known) {
                known = units + b.length;
                open.push({known, b.step});
            }
        }
    }
}

float HomeRoute::ByExit(const Node& n, std::size_t exit) const noexcept {
    const engine::Vec2 p = PositionOf(n);
    const std::int32_t column = engine::TruncToInt(p.x);
    const std::int32_t row = engine::TruncToInt(p.y);
    if (!Board::Inside(column, row) || exit >= kExits) {
        return kUnreachable;
    }
    const auto cell = static_cast<std::size_t>(column * Board::kRows + row);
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
