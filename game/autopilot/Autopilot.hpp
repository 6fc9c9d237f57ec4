#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Vec2.hpp"

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace game {

class Node;
class Tile;

// Plays the game through the same one-finger swipes a player makes. It reads the board and
// never changes it: it heads for the nearest pellets it can reach before a ghost, runs from
// chasing and scattering ghosts, and hunts frightened ones while their time lasts. On the
// menus it presses play and endless, so it can keep an attract mode going.
class Autopilot {
  public:
    // Sets the touches of the coming frame; call before Engine::RunFrame.
    void Drive(engine::Engine& engine);

  private:
    struct Edge {
        int to{-1};
        engine::Vec2 direction{};
        float length{0.0f};
        std::vector<Tile*> cells;  // the cells along the corridor, the far junction's included
    };
    struct Graph {
        int generation{-1};  // the scene load it was read from; a new scene may reuse an address
        std::vector<Node*> nodes;
        std::vector<std::vector<Edge>> edges;
        std::unordered_map<const Node*, int> index;
    };

    void Build(const engine::Scene& scene, int generation);
    [[nodiscard]] int IndexOf(const Node* n) const;
    // Seconds for a mover at `speed` to reach every junction from the given starts.
    [[nodiscard]] std::vector<float> Times(const std::vector<std::pair<int, float>>& starts,
                                           float speed, bool hero,
                                           std::vector<int>* firstStep = nullptr) const;
    void Swipe(engine::Engine& engine, engine::Vec2 d);
    void DriveMenus(engine::Engine& engine);
    void DriveLevel(engine::Engine& engine);

    Graph graph_;
    int pendingEnd_{0};  // frames until the started swipe ends
    engine::Vec2 pendingDir_{};
    int menuCooldown_{0};
};

}  // namespace game
