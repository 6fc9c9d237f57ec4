#include "game/autopilot/Autopilot.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/Ui.hpp"
#include "game/ghosts/Ghost.hpp"
#include "game/hero/Nomlet.hpp"
#include "game/maze/Node.hpp"
#include "game/maze/Tile.hpp"
#include "game/play/GameBoard.hpp"

namespace game {

using engine::Vec2;

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kSafety = 0.45f;  // seconds the hero must beat a ghost to a junction by
constexpr float kSwipePixels = 60.0f;
// No corridor is longer than the board: every walk along one stops after this many cells, so
// a mover far off the board (a scene's speed can fling one there for a frame) or a step too
// small to move a large position cannot hold the search.
constexpr int kMaxCorridorCells = 32 + 36;

Vec2 At(const Node* n) {
    return n->gameObject().position().xy();
}

float Manhattan(Vec2 a, Vec2 b) {
    return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

bool Uneaten(const Tile* t) {
    return t != nullptr && !t->didConsume && (t->isPellet || t->isSuperPellet);
}

struct Label {
    float time{kInfinity};
    Vec2 first{};   // the hero's first move: along or against its corridor, or out of its junction
    Vec2 second{};  // the turn it takes at the first junction it reaches, once known
};

}  // namespace

int Autopilot::IndexOf(const Node* n) const {
    const auto it = graph_.index.find(n);
    return it == graph_.index.end() ? -1 : it->second;
}

void Autopilot::Build(const engine::Scene& scene, int generation) {
    graph_ = Graph{};
    graph_.generation = generation;
    for (const auto& owned : scene.objects()) {
        if (auto* n = owned->GetComponent<Node>()) {
            graph_.index[n] = static_cast<int>(graph_.nodes.size());
            graph_.nodes.push_back(n);
        }
    }
    const engine::SceneObject* game = scene.FindAny("Game");
    const GameBoard* board = game != nullptr ? game->GetComponent<GameBoard>() : nullptr;
    graph_.edges.resize(graph_.nodes.size());
    for (std::size_t i = 0; i < graph_.nodes.size(); ++i) {
        const Node* n = graph_.nodes[i];
        for (std::size_t k = 0; k < n->neigbours.size() && k < n->ValidDirection.size(); ++k) {
            const Node* m = n->neigbours[k];
            const Vec2 d = n->ValidDirection[k];
            if (m == nullptr || d == Vec2::Zero()) {
                continue;
            }
            Edge e;
            e.direction = d;
            e.length = Manhattan(At(n), At(m));
            if (board != nullptr) {
                int steps = 0;
                for (Vec2 p = At(n) + d;
                     Manhattan(p, At(n)) <= e.length + 0.01f && steps++ < kMaxCorridorCells;
                     p += d) {
                    engine::SceneObject* cell = board->board.TileAt(p);
                    e.cells.push_back(cell != nullptr ? cell->GetComponent<Tile>() : nullptr);
                }
            }
            // A tunnel mouth sends the mover on to the other mouth at once.
            const Node* to = m;
            if (const Tile* t = m->gameObject().GetComponent<Tile>();
                t != nullptr && t->isPortal && t->poatalReciever != nullptr) {
                if (const Node* exit = t->poatalReciever->GetComponent<Node>()) {
                    to = exit;
                }
            }
            e.to = IndexOf(to);
            graph_.edges[i].push_back(std::move(e));
        }
    }
}

std::vector<float> Autopilot::Times(const std::vector<std::pair<int, float>>& starts, float speed,
                                    bool hero, std::vector<int>* /*firstStep*/) const {
    std::vector<float> time(graph_.nodes.size(), kInfinity);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    for (const auto& [n, t] : starts) {
        if (n >= 0 && t < time[static_cast<std::size_t>(n)]) {
            time[static_cast<std::size_t>(n)] = t;
            open.push({t, n});
        }
    }
    while (!open.empty()) {
        const auto [t, n] = open.top();
        open.pop();
        if (t > time[static_cast<std::size_t>(n)]) {
            continue;
        }
        const Tile* here =
            graph_.nodes[static_cast<std::size_t>(n)]->gameObject().GetComponent<Tile>();
        for (const Edge& e : graph_.edges[static_cast<std::size_t>(n)]) {
            if (e.to < 0 || (hero && here != nullptr && here->isGhostHouseEntrance &&
                             e.direction == Vec2::Down())) {
                continue;
            }
            const float next = t + e.length / speed;
            if (next < time[static_cast<std::size_t>(e.to)]) {
                time[static_cast<std::size_t>(e.to)] = next;
                open.push({next, e.to});
            }
        }
    }
    return time;
}

void Autopilot::Swipe(engine::Engine& engine, Vec2 d) {
    const engine::Screen& s = engine.screen();
    const Vec2 centre{static_cast<float>(s.width) / 2.0f, static_cast<float>(s.height) / 2.0f};
    engine.input().SetTouches(1, engine::Touch{engine::TouchPhase::Began, centre});
    pendingDir_ = d;
    pendingEnd_ = 1;
}

void Autopilot::DriveMenus(engine::Engine& engine) {
    if (menuCooldown_ > 0) {
        --menuCooldown_;
        return;
    }
    const engine::Scene* scene = engine.activeScene();
    for (const char* name : {"EndlessButton", "PlayButton", "LevelBackButton"}) {
        if (engine::SceneObject* o = scene->Find(name)) {
            engine.QueuePress(*o);
            menuCooldown_ = 30;  // half a second between presses, as a person would
            return;
        }
    }
}

void Autopilot::Drive(engine::Engine& engine) {
    engine::Scene* scene = engine.activeScene();
    if (pendingEnd_ > 0) {
        const engine::Screen& s = engine.screen();
        const Vec2 centre{static_cast<float>(s.width) / 2.0f, static_cast<float>(s.height) / 2.0f};
        engine.input().SetTouches(
            1, engine::Touch{engine::TouchPhase::Ended, centre + pendingDir_ * kSwipePixels});
        pendingEnd_ = 0;
        return;
    }
    engine.input().SetTouches(0, engine::Touch{});
    if (scene == nullptr) {
        return;
    }
    if (scene->Find("Nomlet") == nullptr) {
        DriveMenus(engine);
        return;
    }
    DriveLevel(engine);
}

void Autopilot::DriveLevel(engine::Engine& engine) {
    const engine::Scene& scene = *engine.activeScene();
    const Nomlet* hero = scene.Find("Nomlet")->GetComponent<Nomlet>();
    if (hero == nullptr || !hero->HasStarted() || !hero->canMove) {
        return;
    }
    // The junctions work out their directions at scene start, so the map is read after it.
    if (graph_.generation != engine.scenes().loadCount()) {
        Build(scene, engine.scenes().loadCount());
    }
    if (graph_.nodes.empty()) {
        return;
    }
    const Vec2 here = hero->gameObject().position().xy();
    const float speed = std::max(hero->speed, 0.1f);

    // Where the hero can be first: its junction, or either end of its corridor.
    std::vector<Label> best(graph_.nodes.size());
    struct Start {
        int node;
        float time;
        Vec2 first;
        bool atJunction;
    };
    std::vector<Start> starts;
    const bool travelling = hero->currentNode == nullptr && hero->targetNode != nullptr &&
                            hero->previousNode != nullptr && !(hero->direction == Vec2::Zero());
    if (travelling) {
        starts.push_back({IndexOf(hero->targetNode), Manhattan(here, At(hero->targetNode)) / speed,
                          hero->direction, false});
        starts.push_back({IndexOf(hero->previousNode),
                          Manhattan(here, At(hero->previousNode)) / speed, hero->direction * -1.0f,
                          false});
    } else {
        const Node* at = hero->currentNode != nullptr ? hero->currentNode : hero->targetNode;
        if (at == nullptr) {
            return;
        }
        starts.push_back({IndexOf(at), 0.0f, Vec2::Zero(), true});
    }

    // The hero's times, remembering for each junction the first move and the first turn.
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    for (const Start& s : starts) {
        if (s.node < 0) {
            continue;
        }
        Label& l = best[static_cast<std::size_t>(s.node)];
        if (s.time < l.time) {
            l = Label{s.time, s.first, Vec2::Zero()};
            open.push({s.time, s.node});
        }
    }
    std::vector<bool> isStart(graph_.nodes.size(), false);
    for (const Start& s : starts) {
        if (s.node >= 0) {
            isStart[static_cast<std::size_t>(s.node)] = true;
        }
    }
    while (!open.empty()) {
        const auto [t, n] = open.top();
        open.pop();
        const Label from = best[static_cast<std::size_t>(n)];
        if (t > from.time) {
            continue;
        }
        const Tile* tile =
            graph_.nodes[static_cast<std::size_t>(n)]->gameObject().GetComponent<Tile>();
        for (const Edge& e : graph_.edges[static_cast<std::size_t>(n)]) {
            if (e.to < 0 ||
                (tile != nullptr && tile->isGhostHouseEntrance && e.direction == Vec2::Down())) {
                continue;
            }
            const float next = t + e.length / speed;
            Label& to = best[static_cast<std::size_t>(e.to)];
            if (next < to.time) {
                Label l{next, from.first, from.second};
                if (isStart[static_cast<std::size_t>(n)] && from.second == Vec2::Zero()) {
                    if (from.first == Vec2::Zero()) {
                        l.first = e.direction;  // standing: the move out of the junction
                    }
                    l.second = e.direction;
                }
                to = l;
                open.push({next, e.to});
            }
        }
    }

    // When each dangerous ghost could be at each junction, each at its own speed; and where the
    // frightened ones go.
    std::vector<float> ghost(graph_.nodes.size(), kInfinity);
    std::vector<std::pair<int, float>> threats;
    std::vector<std::pair<int, float>> prey;  // junction, seconds of fright left
    scene.ForEachWithTag("Ghost", [&](engine::SceneObject& o) {
        const Ghost* g = o.GetComponent<Ghost>();
        if (g == nullptr || g->targetNode == nullptr) {
            return;
        }
        const float gs = std::max(g->movespeed, 0.1f);
        const int target = IndexOf(g->targetNode);
        const float reach = Manhattan(o.position().xy(), At(g->targetNode)) / gs;
        if (g->currentMode == Mode::Frightened && !g->isInGhostHouse) {
            prey.emplace_back(
                target, static_cast<float>(g->frightenedModeDuration) - g->frightenedModeTimer);
        } else if (g->currentMode == Mode::Chase || g->currentMode == Mode::Scatter) {
            // A waiting ghost is a threat from its way out once its release nears.
            float wait = 0.0f;
            if (g->isInGhostHouse) {
                // The red ghost never leaves by the clock.
                const int release = g->ghostType == GhostType::Red ? 100000 : g->ReleaseAfter();
                wait = std::max(0.0f, static_cast<float>(release) - g->ghostreleaseTimer);
            }
            threats.assign(1, {target, reach + wait});
            // A ghost never turns back, but one just leaving a junction still blocks it.
            if (g->previousNode != nullptr &&
                Manhattan(o.position().xy(), At(g->previousNode)) < 1.5f) {
                threats.emplace_back(IndexOf(g->previousNode), 0.0f);
            }
            const std::vector<float> times = Times(threats, gs, false);
            for (std::size_t n = 0; n < ghost.size(); ++n) {
                ghost[n] = std::min(ghost[n], times[n]);
            }
        }
    });
    const auto safe = [&](int n, float heroTime) {
        return heroTime + kSafety < ghost[static_cast<std::size_t>(n)];
    };

    // The cheapest plan: a frightened ghost in reach, else the nearest safe pellet.
    float bestCost = kInfinity;
    Label plan{};
    for (const auto& [n, left] : prey) {
        const Label& l = best[static_cast<std::size_t>(n)];
        if (n >= 0 && l.time + 0.5f < left && safe(n, l.time) && l.time * 0.5f < bestCost) {
            bestCost = l.time * 0.5f;
            plan = l;
        }
    }
    // Pellets in the hero's own corridor, ahead or behind.
    if (travelling) {
        for (const Start& s : starts) {
            const Vec2 d = s.first;
            int steps = 0;
            for (Vec2 p = engine::RoundHalfEven(here + d * 0.5f);
                 s.node >= 0 && Manhattan(p, here) <= s.time * speed + 0.5f &&
                 steps++ < kMaxCorridorCells;
                 p += d) {
                const engine::SceneObject* game = scene.FindAny("Game");
                const GameBoard* board = game->GetComponent<GameBoard>();
                engine::SceneObject* cell = board->board.TileAt(p);
                const Tile* t = cell != nullptr ? cell->GetComponent<Tile>() : nullptr;
                if (Uneaten(t) && safe(s.node, s.time)) {
                    const float cost = Manhattan(p, here) / speed;
                    if (cost < bestCost) {
                        bestCost = cost;
                        plan = Label{s.time, s.first, Vec2::Zero()};
                    }
                    break;
                }
            }
        }
    }
    for (std::size_t n = 0; n < graph_.nodes.size(); ++n) {
        const Label& l = best[n];
        if (l.time == kInfinity || !safe(static_cast<int>(n), l.time)) {
            continue;
        }
        for (const Edge& e : graph_.edges[n]) {
            if (e.to < 0) {
                continue;
            }
            for (std::size_t c = 0; c < e.cells.size(); ++c) {
                if (!Uneaten(e.cells[c])) {
                    continue;
                }
                const float cost = l.time + static_cast<float>(c + 1) / speed;
                const bool endSafe =
                    l.time + e.length / speed + kSafety < ghost[static_cast<std::size_t>(e.to)];
                if (endSafe && cost < bestCost) {
                    bestCost = cost;
                    plan = l;
                    if (isStart[n] && plan.second == Vec2::Zero()) {
                        if (plan.first == Vec2::Zero()) {
                            plan.first = e.direction;
                        }
                        plan.second = e.direction;
                    }
                }
                break;
            }
        }
    }
    if (bestCost == kInfinity) {
        // Nothing safe to eat: make for the junction the ghosts are slowest to reach, keeping
        // to the present way unless another is clearly better, so the hero does not dither.
        float margin = -kInfinity;
        for (std::size_t n = 0; n < graph_.nodes.size(); ++n) {
            const Label& l = best[n];
            const bool moves = !(l.first == Vec2::Zero()) || !(l.second == Vec2::Zero());
            if (!moves || l.time > 4.0f) {
                continue;
            }
            const bool keeps = l.first == hero->direction || l.first == Vec2::Zero();
            const float m = ghost[n] - l.time + (keeps ? 0.75f : 0.0f);
            if (m > margin) {
                margin = m;
                plan = l;
            }
        }
    }

    // Carry the plan out through one swipe at a time.
    if (!travelling) {
        const Vec2 out = plan.first == Vec2::Zero() ? plan.second : plan.first;
        if (!(out == Vec2::Zero()) && !(out == hero->direction && hero->currentNode == nullptr)) {
            Swipe(engine, out);
        }
        return;
    }
    if (plan.first == hero->direction * -1.0f) {
        Swipe(engine, plan.first);
        return;
    }
    const Vec2 turn = plan.second;
    if (turn == Vec2::Zero() || turn == hero->direction * -1.0f) {
        return;
    }
    if (turn == hero->direction) {
        // Straight on: a buffered side turn open at the next junction must be overridden by a
        // request that junction cannot take.
        const Node* next = hero->targetNode;
        const auto opens = [next](Vec2 d) {
            for (std::size_t i = 0; i < next->ValidDirection.size(); ++i) {
                if (next->ValidDirection[i] == d) {
                    return true;
                }
            }
            return false;
        };
        if (hero->nextDirection == hero->direction || !opens(hero->nextDirection)) {
            return;
        }
        for (const Vec2 side : {Vec2{hero->direction.y, hero->direction.x},
                                Vec2{-hero->direction.y, -hero->direction.x}}) {
            if (!opens(side)) {
                Swipe(engine, side);
                return;
            }
        }
        return;
    }
    if (!(hero->nextDirection == turn)) {
        Swipe(engine, turn);
    }
}

}  // namespace game
