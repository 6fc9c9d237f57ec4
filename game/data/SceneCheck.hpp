#pragma once

#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace game {

struct SceneInfo;

// Every precondition the game puts on scene data, checked on a loaded scene before it runs.
// One "FILE:LINE: what is wrong" a fault; empty when the scene is sound.
std::vector<std::string> CheckScene(const engine::Scene& scene, const SceneInfo& info);

}  // namespace game
