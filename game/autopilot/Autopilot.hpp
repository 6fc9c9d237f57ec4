#pragma once

#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "engine/Vec2.hpp"

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace game {

class Ghost;
class Node;
class Nomlet;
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

    // The hero's way to a junction: when it gets there, and the swipes that set it on the way.
    struct Label {
        float time{std::numeric_limits<float>::infinity()};
        engine::Vec2
            first{};  // the first move: along or against its corridor, or out of its junction
        engine::Vec2 second{};  // the turn it takes at the first junction it reaches, once known
    };
    // Where a search begins: a junction, the seconds to it and the move that leads there.
    struct Start {
        int node{-1};
        float time{0.0f};
        engine::Vec2 first{};
    };
    struct Reach {
        std::vector<Label> best;    // per junction
        std::vector<bool> isStart;  // per junction: a search began there
    };
    // The cheapest plan found so far, and its cost in seconds.
    struct Choice {
        float cost{std::numeric_limits<float>::infinity()};
        Label plan{};
    };

    void Build(const engine::Scene& scene, int generation);
    [[nodiscard]] int IndexOf(const Node* n) const;
    // Seconds for a mover at `speed` to reach every junction from the given starts. For the hero
    // it also keeps each way's first move and turn, and never walks down into the ghost house.
    [[nodiscard]] Reach Times(const std::vector<Start>& starts, float speed, bool hero) const;
    [[nodiscard]] std::vector<Start> HeroStarts(const Nomlet& hero, float speed,
                                                bool travelling) const;
    [[nodiscard]] std::vector<Start> ThreatStarts(const Ghost& ghost, engine::Vec2 at) const;
    // When a dangerous ghost could first be at each junction; the frightened ones go to `prey`
    // as their junction and the seconds of fright they have left.
    [[nodiscard]] std::vector<float> GhostTimes(const engine::Scene& scene,
                                                std::vector<std::pair<int, float>>& prey) const;
    void EatAlongCorridor(const engine::Scene& scene, engine::Vec2 here, float speed,
                          const std::vector<Start>& starts, const std::vector<float>& ghost,
                          Choice& choice) const;
    void EatNearestPellet(const Reach& reach, const std::vector<float>& ghost, float speed,
                          Choice& choice) const;
    [[nodiscard]] Label Escape(const Reach& reach, const std::vector<float>& ghost,
                               engine::Vec2 heading) const;
    static Label Turned(Label l, bool fromStart, engine::Vec2 d);
    void Swipe(engine::Engine& engine, engine::Vec2 d);
    void Steer(engine::Engine& engine, const Nomlet& hero, const Label& plan, bool travelling);
    void KeepStraight(engine::Engine& engine, const Nomlet& hero);
    void DriveMenus(engine::Engine& engine);
    void DriveLevel(engine::Engine& engine);

    Graph graph_;
    int pendingEnd_{0};  // frames until the started swipe ends
    engine::Vec2 pendingDir_{};
    int menuCooldown_{0};
};

}  // namespace game
