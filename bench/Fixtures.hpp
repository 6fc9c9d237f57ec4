#pragma once

// Scene files the benchmarks make from the endless level, in a folder of their own beside the
// game's shared files: the level with 1,600 more objects, and with 16 ghosts rather than 4.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "game/Game.hpp"
#include "game/data/SceneLoader.hpp"

namespace bench {

struct Fixtures {
    std::string objects;  // folder of "Level1Objects1600"
    std::string ghosts;   // folder whose "Level1" has 16 ghosts

    // False when a folder or file could not be made.
    bool Make() {
        const std::string data = ORBIVALE_SCENES_DIR;
        std::ifstream in(data + "/Level1.toml");
        std::stringstream level;
        level << in.rdbuf();
        if (!in || level.str().empty()) {
            return false;
        }
        objects = Folder(data);
        ghosts = Folder(data);
        if (objects.empty() || ghosts.empty()) {
            return false;
        }
        std::ofstream many(objects + "/Level1Objects1600.toml");
        many << level.str();
        for (int k = 0; k < 1600; ++k) {
            // Eight tags, so each tag files two hundred objects.
            many << "\n[[object]]\nname = \"Extra" << k << "\"\ntag = \"extra" << k % 8
                 << "\"\nposition = [" << k % 28 << ", " << k / 28 % 31 << "]\n";
        }
        std::ofstream sixteen(ghosts + "/Level1.toml");
        sixteen << level.str();
        for (int k = 0; k < 12; ++k) {
            const std::string name = "Ghost_Extra" + std::to_string(k);
            sixteen << "\n[[object]]\nname = \"" << name << "\"\ntag = \"Ghost\"\n"
                    << "sprite = { name = \"redLeft\", size = [1.7, 1.7], order = 5 }\n"
                    << "animator = { controller = \"redLeft\" }\ntrigger = { radius = 0.35 }\n"
                    << "\n[object.Ghost]\nghostUp = \"redUp\"\nghostDown = \"redDown\"\n"
                    << "ghostLeft = \"redLeft\"\nghostRight = \"redRight\"\n"
                    << "GhostBlue = \"frightBlue\"\nGhostWhite = \"frightWhite\"\n"
                    << "eyesUp = \"eyesUp\"\neyesDown = \"eyesDown\"\neyesLeft = \"eyesLeft\"\n"
                    << "eyesRight = \"eyesRight\"\n"
                    << "\n[[ghost]]\nname = \"" << name << "\"\ntype = \"Red\"\n"
                    << "start = [13, 17]\nhome = [" << (k % 2 == 0 ? 26 : 1) << ", "
                    << (k % 4 < 2 ? 29 : 1) << "]\nhouse = [13, 15]\ninHouse = false\n";
        }
        return many.good() && sixteen.good();
    }

  private:
    // A new folder whose "common" is the game's own.
    static std::string Folder(const std::string& data) {
        char tmpl[] = "/tmp/orbivale-bench-scenes-XXXXXX";
        const char* dir = ::mkdtemp(tmpl);
        if (dir == nullptr) {
            return {};
        }
        const std::string folder(dir);
        if (::symlink((data + "/common").c_str(), (folder + "/common").c_str()) != 0) {
            return {};
        }
        return folder;
    }
};

}  // namespace bench
