#include "game/maze/HomeRoutes.hpp"

#include <cmath>
#include <cstdint>
#include <functional>
#include <queue>
#include <utility>

#include "engine/SceneObject.hpp"
#include "engine/Vec2.hpp"
#include "game/maze/Node.hpp"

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
const Node* StandsOn(const Node& n, const Node& house, const Board& board) {
    if (&n == &house) {
        return &n;  // the eyes are home; no tunnel takes them on
    }
    const engine::SceneObject* exit = board.PortalAt(PositionOf(n));
    if (exit == nullptr) {
        return &n;
    }
    return exit->GetComponent<Node>();
}

}  // namespace

HomeRoute::HomeRoute(const Node& house, const Board& board) : house_(&house) {
    left_.fill(kUnreachable);
    std::array<float, kCells> stand{};  // units left from standing on a junction, by cell
    stand.fill(kUnreachable);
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
    // The ways in to each junction, walked backward from the house: a mover standing on
    // `from` reaches the junction it then stands on after `length` units.
    struct WayIn {
        int from{kNoCell};
        float length{0.0f};
    };
    std::vector<std::vector<WayIn>> waysIn(kCells);
    for (std::size_t cell = 0; cell < kCells; ++cell) {
        const Node* n = nodes_[cell];
        if (n == nullptr) {
            continue;
        }
        // The exits a ghost's junction choice looks at: the first four, with a direction.
        const auto& dirs = n->ValidDirection;
        for (std::size_t i = 0; i < n->neigbours.size() && i < dirs.size() && i < 4; ++i) {
            const Node* next = n->neigbours[i];
            if (next == nullptr || dirs[i] == engine::Vec2::Zero()) {
                continue;
            }
            const Node* then = StandsOn(*next, house, board);
            const int thenCell = then != nullptr ? CellOf(*then, board) : kNoCell;
            if (thenCell == kNoCell) {
                continue;
            }
            const engine::Vec2 d = PositionOf(*next) - PositionOf(*n);
            waysIn[static_cast<std::size_t>(thenCell)].push_back(
                {static_cast<int>(cell), std::sqrt(d.x * d.x + d.y * d.y)});
        }
    }
    const int houseCell = CellOf(house, board);
    if (houseCell == kNoCell) {
        return;
    }
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    stand[static_cast<std::size_t>(houseCell)] = 0.0f;
    open.push({0.0f, houseCell});
    while (!open.empty()) {
        const auto [units, cell] = open.top();
        open.pop();
        if (units > stand[static_cast<std::size_t>(cell)]) {
            continue;
        }
        for (const WayIn& w : waysIn[static_cast<std::size_t>(cell)]) {
            const float via = units + w.length;
            if (via < stand[static_cast<std::size_t>(w.from)]) {
                stand[static_cast<std::size_t>(w.from)] = via;
                open.push({via, w.from});
            }
        }
    }
    for (std::size_t cell = 0; cell < kCells; ++cell) {
        if (const Node* n = nodes_[cell]) {
            const Node* then = StandsOn(*n, house, board);
            const int thenCell = then != nullptr ? CellOf(*then, board) : kNoCell;
            if (thenCell != kNoCell) {
                left_[cell] = stand[static_cast<std::size_t>(thenCell)];
            }
        }
    }
}

float HomeRoute::FromArrival(const Node& n) const noexcept {
    const engine::Vec2 p = PositionOf(n);
    const std::int32_t column = engine::TruncToInt(p.x);
    const std::int32_t row = engine::TruncToInt(p.y);
    if (!Board::Inside(column, row)) {
        return kUnreachable;
    }
    const auto cell = static_cast<std::size_t>(column * Board::kRows + row);
    return nodes_[cell] == &n ? left_[cell] : kUnreachable;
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
