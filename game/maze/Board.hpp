#pragma once

#include <array>
#include <cstdint>

#include "engine/Vec2.hpp"

namespace engine {
class SceneObject;
class DebugLog;
class Scene;
}  // namespace engine

namespace game {

class Node;

// The board grid: 32 columns by 36 rows, mapping a cell to the scene object standing on it.
// Entries do not own the objects; a deactivated object stays in its cell.
class Board {
  public:
    static constexpr int kColumns = 32;
    static constexpr int kRows = 36;

    [[nodiscard]] engine::SceneObject* At(std::int32_t column, std::int32_t row) const noexcept {
        if (!Inside(column, row)) {
            return nullptr;  // outside the grid reads as an empty cell
        }
        return cells_[Index(column, row)];
    }
    // Stores an object in a cell, replacing what was there; false outside the grid.
    bool Put(std::int32_t column, std::int32_t row, engine::SceneObject* object) noexcept {
        if (!Inside(column, row)) {
            return false;
        }
        cells_[Index(column, row)] = object;
        return true;
    }
    [[nodiscard]] static constexpr bool Inside(std::int32_t column, std::int32_t row) noexcept {
        return column >= 0 && column < kColumns && row >= 0 && row < kRows;
    }

    // Registers every active object of the scene that is not skipped, in listing order, by the
    // truncated cell of its world position; returns the pellets and super pellets counted.
    std::int32_t Register(const engine::Scene& scene, engine::DebugLog& log);

    // The three lookups the hero and the ghosts share.
    // The junction of the cell by truncation, or none.
    [[nodiscard]] Node* NodeAt(engine::Vec2 position) const noexcept;
    // The object of the cell by rounding half to even, or none.
    [[nodiscard]] engine::SceneObject* TileAt(engine::Vec2 position) const noexcept;
    // The other mouth of a tunnel whose mouth is the cell by truncation, or none.
    [[nodiscard]] engine::SceneObject* PortalAt(engine::Vec2 position) const noexcept;

  private:
    static constexpr std::size_t Index(std::int32_t column, std::int32_t row) noexcept {
        return static_cast<std::size_t>(column) * kRows + static_cast<std::size_t>(row);
    }
    std::array<engine::SceneObject*, static_cast<std::size_t>(kColumns) * kRows> cells_{};
};

}  // namespace game
