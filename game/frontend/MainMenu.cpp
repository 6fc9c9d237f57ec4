/*
 * Switches on the Loading object before asking the scene manager for a scene, and passes on
 * quitting.
 */
#include "game/frontend/MainMenu.hpp"

#include "engine/Engine.hpp"
#include "engine/SceneManager.hpp"
#include "game/play/Show.hpp"

namespace game {

void MainMenu::LoadLevel(const std::string& name) {
    SetActive(Loading, true);
    engine().scenes().LoadScene(name);
}

void MainMenu::Exit() {
    engine().scenes().Quit();
}

}  // namespace game
