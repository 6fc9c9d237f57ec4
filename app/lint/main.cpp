// orbivale-lint: checks scene files for everything the game relies on, one fault a line.
#include <iostream>
#include <set>
#include <string>

#include "app/common/DataDir.hpp"
#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "game/data/SceneCheck.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/look/GameLook.hpp"

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "--help") {
        std::cout << "usage: orbivale-lint FILE...\n"
                     "Loads each scene file and prints every fault as FILE:LINE: what is wrong.\n"
                     "Exits 1 when any file has a fault, 0 when all are clean.\n";
        return argc < 2 ? 2 : 0;
    }
    // A scene kept elsewhere includes the shared files from the game's own scenes.
    const std::string gameScenes = common::InstalledDataDir();
    // Every sprite and animation a scene names must be one the game's look paints.
    const game::look::GamePictures pictures;
    std::set<std::string> told;  // a shared file's fault is told once, not once a scene
    int faults = 0;
    for (int i = 1; i < argc; ++i) {
        engine::Engine eng(engine::Services{});
        game::LoadResult r = game::LoadSceneFile(argv[i], -1, eng, gameScenes);
        if (r.scene) {
            r.errors = game::CheckScene(*r.scene, r.info);
        }
        for (std::string& e : game::CheckNames(r.info, pictures)) {
            r.errors.push_back(std::move(e));
        }
        for (const std::string& e : r.errors) {
            if (told.insert(e).second) {
                std::cout << e << '\n';
                ++faults;
            }
        }
    }
    return faults > 0 ? 1 : 0;
}
