#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Vec2.hpp"

namespace engine {
class Engine;
}

namespace game::feel {

// The marks the big moments of play leave: drawn and felt by the window, never read by a rule.
// Each reads only what the rules already keep; the vibrations follow the stored haptics switch.

void SuperPellet(engine::Engine& e, engine::Vec2 at);
void Death(engine::Engine& e, engine::Vec2 at);
void GhostEaten(engine::Engine& e, engine::Vec2 at);
// LEVEL CLEAR over the win's freeze, and the puzzle level it opens when it opens one (0: none).
void LevelClear(engine::Engine& e, std::int32_t unlocks);
// NEW BEST as the best score is first beaten in a game; `onPage` puts it on the game-over page.
void NewBest(engine::Engine& e, bool onPage);

}  // namespace game::feel
