#pragma once

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace game {

// What a phone does for the game, on every platform: the back key (Escape on a desktop)
// pauses a level in play, closes the settings page over the pause page and resumes a paused
// level, and going to the background pauses it.
// Presses the level's own buttons, so the game does exactly what a tap on them does.
void HandleBackKeyAndFocus(engine::Engine& engine, bool focusLost);

// True while a level is played rather than showing a page over it (pause, settings, game
// over): a gamepad's d-pad steers the hero then, and moves between a page's buttons otherwise.
[[nodiscard]] bool InPlay(const engine::Scene& scene);

}  // namespace game
