/*
 * Fills the maze grid from a scene's objects and answers position lookups on it. The cells start
 * out null, so a lookup finds nothing until Register or Put has filled them. NodeAt and PortalAt
 * truncate a position while TileAt rounds it: x = 13.6 reads column 13 in the first two and column
 * 14 in the third.
 */
#include "game/maze/Board.hpp"

#include <array>
#include <string_view>

#include "engine/DebugLog.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "game/maze/Node.hpp"
#include "game/maze/Tile.hpp"

namespace game {

namespace {

constexpr std::array<std::string_view, 7> kSkippedNames{"Nomlet",  "Nodes",  "NonNodes", "map",
                                                        "Pellets", "Canvas", "Ball"};
constexpr std::array<std::string_view, 3> kSkippedTags{"Ghost", "ghostHome", "UIElements"};

// Tests the object alone, not its parents, so a child of a skipped object can still take a cell.
bool Skipped(const engine::SceneObject& o) {
    for (const auto n : kSkippedNames) {
        if (o.name() == n) {
            return true;
        }
    }
    for (const auto t : kSkippedTags) {
        if (o.CompareTag(t)) {
            return true;
        }
    }
    return false;
}

std::string Coord(float v) {
    std::string s = std::to_string(v);
    // std::to_string gives six decimals: 13.500000 becomes "13.5", and 14.000000 becomes "14.",
    // which then loses its point.
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') {
        s.pop_back();
    }
    return s;
}

}  // namespace

std::int32_t Board::Register(const engine::Scene& scene, engine::DebugLog& log) {
    std::int32_t pellets = 0;
    for (const auto& owned : scene.objects()) {
        engine::SceneObject& o = *owned;
        if (!o.activeInHierarchy() || Skipped(o)) {
            continue;
        }
        const engine::Vec3 p = o.position();
        if (const auto* tile = o.GetComponent<Tile>();
            tile != nullptr && (tile->isPellet || tile->isSuperPellet)) {
            // Counted before Put, so the total doesn't depend on which object ends up holding the
            // cell.
            ++pellets;
        }
        // When two objects share a cell, the later one in the scene's list replaces the earlier.
        if (!Put(engine::TruncToInt(p.x), engine::TruncToInt(p.y), &o)) {
            log.Log("board: \"" + o.name() + "\" at (" + Coord(p.x) + ", " + Coord(p.y) +
                    ") is outside the grid; left out");
        }
    }
    return pellets;
}

Node* Board::NodeAt(engine::Vec2 position) const noexcept {
    engine::SceneObject* o = At(engine::TruncToInt(position.x), engine::TruncToInt(position.y));
    return o != nullptr ? o->GetComponent<Node>() : nullptr;
}

namespace {

// RoundHalfEven for a place on or next to the grid, in float arithmetic: adding and taking
// away 2^23 rounds a float under 2^23 to an integer, halves to even. Anything farther off than
// a cell beyond the grid is no cell of it: -1 stands for them all. The hero asks every frame.
std::int32_t GridRound(float v, std::int32_t cells) noexcept {
    constexpr float kTwo23 = 8388608.0f;
    if (!(v == v)) {
        return 0;  // as RoundHalfEven has it
    }
    if (v >= 0.0f && v <= static_cast<float>(cells) + 1.0f) {
        // Floats from 2^23 up to 2^24 are spaced 1 apart, so the sum itself rounds: 2.5 gives 2
        // and 3.5 gives 4.
        return static_cast<std::int32_t>((v + kTwo23) - kTwo23);
    }
    if (v < 0.0f && v >= -1.0f) {
        // Subtracts first to stay in that spacing; adding first would drop below 2^23, where
        // halves survive, and -0.6 would end as 0 instead of -1.
        return static_cast<std::int32_t>((v - kTwo23) + kTwo23);
    }
    return -1;
}

}  // namespace

engine::SceneObject* Board::TileAt(engine::Vec2 position) const noexcept {
    return At(GridRound(position.x, kColumns), GridRound(position.y, kRows));
}

engine::SceneObject* Board::PortalAt(engine::Vec2 position) const noexcept {
    engine::SceneObject* o = At(engine::TruncToInt(position.x), engine::TruncToInt(position.y));
    if (o == nullptr) {
        return nullptr;
    }
    const auto* tile = o->GetComponent<Tile>();
    if (tile == nullptr || !tile->isPortal) {
        return nullptr;
    }
    // May itself be null, which callers can't tell from a cell without a portal.
    return tile->poatalReciever;
}

}  // namespace game
