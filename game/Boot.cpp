/*
 * Wires an engine to the game's settings, scene table and scene files, clears the statics that
 * outlive any one engine, and finds the scenes folder by probing for a readable menu file.
 */
#include "game/Boot.hpp"

#include <unistd.h>

#include "engine/Engine.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/frontend/MainMenu.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/play/GameBoard.hpp"
#include "game/services/Loadads.hpp"

namespace game {

void Boot(engine::Engine& engine, SceneFiles& scenes) {
    Prefrence::Use(engine.store());
    UseSceneTable(engine.scenes());
    // Passed by address, so the caller keeps ownership and must keep it alive while the engine
    // loads scenes.
    engine.scenes().SetSource(&scenes);
}

void ResetStatics() {
    GameBoard::ResetStatics();
    GameMenu::ResetStatics();
    MainMenu::ResetStatics();
    Loadads::ResetStatics();
}

std::string DefaultDataDir() {
    // The source tree's folder while developing; beside an installed binary otherwise.
    const std::string built = ORBIVALE_SCENES_DIR;
    if (::access((built + "/GameMenu.toml").c_str(), R_OK) == 0) {
        return built;
    }
    char self[4096] = {};
    // readlink adds no terminator; the returned count sets the string's length.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n > 0) {
        std::string dir(self, static_cast<std::size_t>(n));
        dir = dir.substr(0, dir.find_last_of('/'));
        // /opt/bin/game gives /opt/bin/../share/orbivale/scenes.
        const std::string installed = dir + "/../share/orbivale/scenes";
        if (::access((installed + "/GameMenu.toml").c_str(), R_OK) == 0) {
            return installed;
        }
    }
    // Neither folder could be read: the caller still gets a path, not an error.
    return built;
}

}  // namespace game
