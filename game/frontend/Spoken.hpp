#pragma once

#include <string>

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace game {

// What a screen reader says of the game: the page on show, and a name for each button, so a
// page that mirrors the buttons (the browser's) can offer them to a player who cannot see them.

// The page on top: a page over the level or the home scene, else the level or the home page.
[[nodiscard]] std::string PageTitle(const engine::Scene& scene);

// A button's words: its own label's, else those of a label it carries, else its name in words
// (a switch says whether it is on).
[[nodiscard]] std::string ButtonLabel(const engine::SceneObject& button);

}  // namespace game
