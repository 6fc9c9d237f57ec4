#pragma once

#include "game/GameState.hpp"

namespace engine {
class Engine;
}

namespace game {

class SceneFiles;

// One game on one engine, fresh as at a launch: its state, which the engine hands the game's
// parts, the stored settings, the scene table and the scene files. Made before the first scene
// loads, and ended before the engine: a second game on the same engine starts fresh again.
class Game {
  public:
    Game(engine::Engine& engine, SceneFiles& scenes);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game();

    [[nodiscard]] GameState& state() noexcept { return state_; }

  private:
    engine::Engine& engine_;
    GameState state_;
};

}  // namespace game
