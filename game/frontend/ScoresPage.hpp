#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "game/frontend/CoveredPages.hpp"
#include "game/replay/Replay.hpp"

namespace engine {
class SceneObject;
class TextLabel;
}  // namespace engine

namespace game {

// The scores page over the home page: the ten best endless games and the best of each puzzle
// level. Each row is a button that asks to watch that game's replay (the program plays it).
class ScoresPage final : public engine::Behaviour {
  public:
    // Where a replay that cannot be watched says why (may be left empty).
    engine::TextLabel* shareText{nullptr};

    void Start() override;
    [[nodiscard]] bool HasFrameTick() const override { return false; }

    // Opens the page over the pages named in `from` (names between spaces).
    void Open(const std::string& from);
    void Close();
    // Asks to watch the replay of row `row`: "e1" to "e10" (endless), "p1" to "p9" (puzzle
    // levels) or "last" (the last game).
    void Watch(const std::string& row);
    // Shares the link that plays the replay of row `row` (as Watch names them).
    void Share(const std::string& row);

    // Writes the rows from the stored tables.
    void ShowRows();

  private:
    void Click();
    // The replay of row `row`, or nothing (said on the page) when it has none or cannot be read.
    std::optional<replay::Replay> ReplayOf(const std::string& row);
    CoveredPages from_;  // the pages this one opened over
};

}  // namespace game
