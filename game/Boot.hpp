#pragma once

namespace engine {
class Engine;
}

namespace game {

class SceneFiles;

// Hands the game its platform: the stored settings, the scene table and the scene files.
void Boot(engine::Engine& engine, SceneFiles& scenes);

// Every static of the game back to its program-start value, as at a fresh launch.
void ResetStatics();

}  // namespace game
