#pragma once

#include <string>
#include <vector>

namespace engine {
class Pictures;
class Scene;
}  // namespace engine

namespace game {

struct SceneInfo;

// Every precondition the game puts on scene data, checked on a loaded scene before it runs.
// One "FILE:LINE: what is wrong" a fault; empty when the scene is sound.
std::vector<std::string> CheckScene(const engine::Scene& scene, const SceneInfo& info);

// Every sprite a scene names that `pictures` does not paint, and every animation controller it
// names that they lack, at the line that names it. A name met twice at one place (a file that
// several scenes include) is told once per call.
std::vector<std::string> CheckNames(const SceneInfo& info, const engine::Pictures& pictures);

}  // namespace game
