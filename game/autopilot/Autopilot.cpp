#include "game/autopilot/Autopilot.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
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

const Tile* CellAt(const GameBoard& board, Vec2 p) {
    engine::SceneObject* cell = board.board.TileAt(p);
    return cell != nullptr ? cell->GetComponent<Tile>() : nullptr;
}

// The cells from `from` along `d` to the junction `length` away, that junction's included.
std::vector<Tile*> CorridorCells(const GameBoard& board, Vec2 from, Vec2 d, float length) {
    std::vector<Tile*> cells;
    int steps = 0;
    for (Vec2 p = from + d; Manhattan(p, from) <= length + 0.01f && steps++ < kMaxCorridorCells;
         p += d) {
        engine::SceneObject* cell = board.board.TileAt(p);
        cells.push_back(cell != nullptr ? cell->GetComponent<Tile>() : nullptr);
    }
    return cells;
}

// A tunnel mouth sends the mover on to the other mouth at once.
const Node* ExitOf(const Node* m) {
    if (const Tile* t = m->gameObject().GetComponent<Tile>();
        t != nullptr && t->isPortal && t->poatalReciever != nullptr) {
        if (const Node* exit = t->poatalReciever->GetComponent<Node>()) {
            return exit;
        }
    }
    return m;
}

std::optional<std::size_t> FirstUneaten(const std::vector<Tile*>& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
        if (Uneaten(cells[c])) {
            return c;
        }
    }
    return std::nullopt;
}

bool Safe(const std::vector<float>& ghost, int n, float heroTime) {
    return heroTime + kSafety < ghost[static_cast<std::size_t>(n)];
}

bool Opens(const Node& n, Vec2 d) {
    return std::find(n.ValidDirection.begin(), n.ValidDirection.end(), d) != n.ValidDirection.end();
}

bool Travelling(const Nomlet& hero) {
    return hero.currentNode == nullptr && hero.targetNode != nullptr &&
           hero.previousNode != nullptr && !(hero.direction == Vec2::Zero());
}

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
                e.cells = CorridorCells(*board, At(n), d, e.length);
            }
            e.to = IndexOf(ExitOf(m));
            graph_.edges[i].push_back(std::move(e));
        }
    }
}

// A way that leaves a start's junction along `d` takes `d` as its first turn, and a hero
// standing there takes it as its first move too.
Autopilot::Label Autopilot::Turned(Label l, bool fromStart, Vec2 d) {
    if (fromStart && l.second == Vec2::Zero()) {
        if (l.first == Vec2::Zero()) {
            l.first = d;
        }
        l.second = d;
    }
    return l;
}

Autopilot::Reach Autopilot::Times(const std::vector<Start>& starts, float speed, bool hero) const {
    Reach reach{std::vector<Label>(graph_.nodes.size()),
                std::vector<bool>(graph_.nodes.size(), false)};
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    for (const Start& s : starts) {
        if (s.node < 0) {
            continue;
        }
        reach.isStart[static_cast<std::size_t>(s.node)] = true;
        Label& l = reach.best[static_cast<std::size_t>(s.node)];
        if (s.time < l.time) {
            l = Label{s.time, s.first, Vec2::Zero()};
            open.push({s.time, s.node});
        }
    }
    while (!open.empty()) {
        const auto [t, n] = open.top();
        open.pop();
        if (t > reach.best[static_cast<std::size_t>(n)].time) {
            continue;
        }
        const Tile* tile =
            graph_.nodes[static_cast<std::size_t>(n)]->gameObject().GetComponent<Tile>();
        const bool fromStart = hero && reach.isStart[static_cast<std::size_t>(n)];
        for (const Edge& e : graph_.edges[static_cast<std::size_t>(n)]) {
            if (e.to < 0 || (hero && tile != nullptr && tile->isGhostHouseEntrance &&
                             e.direction == Vec2::Down())) {
                continue;
            }
            const float next = t + e.length / speed;
            Label& to = reach.best[static_cast<std::size_t>(e.to)];
            if (next < to.time) {
                if (hero) {  // a ghost's way needs only its times
                    to = Turned(reach.best[static_cast<std::size_t>(n)], fromStart, e.direction);
                }
                to.time = next;
                open.push({next, e.to});
            }
        }
    }
    return reach;
}

// Where the hero can be first: its junction, or either end of its corridor.
std::vector<Autopilot::Start> Autopilot::HeroStarts(const Nomlet& hero, float speed,
                                                    bool travelling) const {
    const Vec2 here = hero.gameObject().position().xy();
    if (travelling) {
        return {{IndexOf(hero.targetNode), Manhattan(here, At(hero.targetNode)) / speed,
                 hero.direction},
                {IndexOf(hero.previousNode), Manhattan(here, At(hero.previousNode)) / speed,
                 hero.direction * -1.0f}};
    }
    const Node* at = hero.currentNode != nullptr ? hero.currentNode : hero.targetNode;
    if (at == nullptr) {
        return {};
    }
    return {{IndexOf(at), 0.0f, Vec2::Zero()}};
}

std::vector<Autopilot::Start> Autopilot::ThreatStarts(const Ghost& g, Vec2 at) const {
    const float reach = Manhattan(at, At(g.targetNode)) / std::max(g.movespeed, 0.1f);
    // A waiting ghost is a threat from its way out once its release nears.
    float wait = 0.0f;
    if (g.isInGhostHouse) {
        // The red ghost never leaves by the clock.
        const int release = g.ghostType == GhostType::Red ? 100000 : g.ReleaseAfter();
        wait = std::max(0.0f, static_cast<float>(release) - g.ghostreleaseTimer);
    }
    std::vector<Start> threats{{IndexOf(g.targetNode), reach + wait, Vec2::Zero()}};
    // A ghost never turns back, but one just leaving a junction still blocks it.
    if (g.previousNode != nullptr && Manhattan(at, At(g.previousNode)) < 1.5f) {
        threats.push_back({IndexOf(g.previousNode), 0.0f, Vec2::Zero()});
    }
    return threats;
}

// Each dangerous ghost moves at its own speed.
std::vector<float> Autopilot::GhostTimes(const engine::Scene& scene,
                                         std::vector<std::pair<int, float>>& prey) const {
    std::vector<float> ghost(graph_.nodes.size(), kInfinity);
    scene.ForEachWithTag("Ghost", [&](engine::SceneObject& o) {
        const Ghost* g = o.GetComponent<Ghost>();
        if (g == nullptr || g->targetNode == nullptr) {
            return;
        }
        if (g->currentMode == Mode::Frightened && !g->isInGhostHouse) {
            prey.emplace_back(
                IndexOf(g->targetNode),
                static_cast<float>(g->frightenedModeDuration) - g->frightenedModeTimer);
        } else if (g->currentMode == Mode::Chase || g->currentMode == Mode::Scatter) {
            const Reach reach =
                Times(ThreatStarts(*g, o.position().xy()), std::max(g->movespeed, 0.1f), false);
            for (std::size_t n = 0; n < ghost.size(); ++n) {
                ghost[n] = std::min(ghost[n], reach.best[n].time);
            }
        }
    });
    return ghost;
}

// Pellets in the hero's own corridor, ahead or behind.
void Autopilot::EatAlongCorridor(const engine::Scene& scene, Vec2 here, float speed,
                                 const std::vector<Start>& starts, const std::vector<float>& ghost,
                                 Choice& choice) const {
    const engine::SceneObject* game = scene.FindAny("Game");
    const GameBoard* board = game != nullptr ? game->GetComponent<GameBoard>() : nullptr;
    if (board == nullptr) {
        return;
    }
    for (const Start& s : starts) {
        if (s.node < 0 || !Safe(ghost, s.node, s.time)) {
            continue;
        }
        const Vec2 d = s.first;
        int steps = 0;
        for (Vec2 p = engine::RoundHalfEven(here + d * 0.5f);
             Manhattan(p, here) <= s.time * speed + 0.5f && steps++ < kMaxCorridorCells; p += d) {
            if (!Uneaten(CellAt(*board, p))) {
                continue;
            }
            const float cost = Manhattan(p, here) / speed;
            if (cost < choice.cost) {
                choice = Choice{cost, Label{s.time, s.first, Vec2::Zero()}};
            }
            break;
        }
    }
}

// The nearest pellet along a corridor out of a junction the hero reaches safely, when the
// corridor's far end is safe as well.
void Autopilot::EatNearestPellet(const Reach& reach, const std::vector<float>& ghost, float speed,
                                 Choice& choice) const {
    for (std::size_t n = 0; n < graph_.nodes.size(); ++n) {
        const Label& l = reach.best[n];
        if (l.time == kInfinity || !Safe(ghost, static_cast<int>(n), l.time)) {
            continue;
        }
        for (const Edge& e : graph_.edges[n]) {
            const std::optional<std::size_t> c = FirstUneaten(e.cells);
            if (e.to < 0 || !c) {
                continue;
            }
            const float cost = l.time + static_cast<float>(*c + 1) / speed;
            const bool endSafe =
                l.time + e.length / speed + kSafety < ghost[static_cast<std::size_t>(e.to)];
            if (endSafe && cost < choice.cost) {
                choice = Choice{cost, Turned(l, reach.isStart[n], e.direction)};
            }
        }
    }
}

// Nothing safe to eat: make for the junction the ghosts are slowest to reach, keeping to the
// present way unless another is clearly better, so the hero does not dither.
Autopilot::Label Autopilot::Escape(const Reach& reach, const std::vector<float>& ghost,
                                   Vec2 heading) const {
    Label plan{};
    float margin = -kInfinity;
    for (std::size_t n = 0; n < graph_.nodes.size(); ++n) {
        const Label& l = reach.best[n];
        const bool moves = !(l.first == Vec2::Zero()) || !(l.second == Vec2::Zero());
        if (!moves || l.time > 4.0f) {
            continue;
        }
        const bool keeps = l.first == heading || l.first == Vec2::Zero();
        const float m = ghost[n] - l.time + (keeps ? 0.75f : 0.0f);
        if (m > margin) {
            margin = m;
            plan = l;
        }
    }
    return plan;
}

void Autopilot::Swipe(engine::Engine& engine, Vec2 d) {
    const engine::Screen& s = engine.screen();
    const Vec2 centre{static_cast<float>(s.width) / 2.0f, static_cast<float>(s.height) / 2.0f};
    engine.input().SetTouches(1, engine::Touch{engine::TouchPhase::Began, centre});
    pendingDir_ = d;
    pendingEnd_ = 1;
}

// Straight on: a buffered side turn open at the next junction must be overridden by a request
// that junction cannot take.
void Autopilot::KeepStraight(engine::Engine& engine, const Nomlet& hero) {
    const Node& next = *hero.targetNode;
    if (hero.nextDirection == hero.direction || !Opens(next, hero.nextDirection)) {
        return;
    }
    for (const Vec2 side :
         {Vec2{hero.direction.y, hero.direction.x}, Vec2{-hero.direction.y, -hero.direction.x}}) {
        if (!Opens(next, side)) {
            Swipe(engine, side);
            return;
        }
    }
}

// Carries the plan out through one swipe at a time.
void Autopilot::Steer(engine::Engine& engine, const Nomlet& hero, const Label& plan,
                      bool travelling) {
    if (!travelling) {
        const Vec2 out = plan.first == Vec2::Zero() ? plan.second : plan.first;
        if (!(out == Vec2::Zero()) && !(out == hero.direction && hero.currentNode == nullptr)) {
            Swipe(engine, out);
        }
        return;
    }
    if (plan.first == hero.direction * -1.0f) {
        Swipe(engine, plan.first);
        return;
    }
    const Vec2 turn = plan.second;
    if (turn == Vec2::Zero() || turn == hero.direction * -1.0f) {
        return;
    }
    if (turn == hero.direction) {
        KeepStraight(engine, hero);
    } else if (!(hero.nextDirection == turn)) {
        Swipe(engine, turn);
    }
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
    const float speed = std::max(hero->speed, 0.1f);
    const bool travelling = Travelling(*hero);
    const std::vector<Start> starts = HeroStarts(*hero, speed, travelling);
    if (starts.empty()) {
        return;
    }
    const Reach reach = Times(starts, speed, true);
    std::vector<std::pair<int, float>> prey;  // junction, seconds of fright left
    const std::vector<float> ghost = GhostTimes(scene, prey);

    // The cheapest plan: a frightened ghost in reach, else the nearest safe pellet.
    Choice choice;
    for (const auto& [n, left] : prey) {
        if (n < 0) {
            continue;
        }
        const Label& l = reach.best[static_cast<std::size_t>(n)];
        if (l.time + 0.5f < left && Safe(ghost, n, l.time) && l.time * 0.5f < choice.cost) {
            choice = Choice{l.time * 0.5f, l};
        }
    }
    if (travelling) {
        EatAlongCorridor(scene, hero->gameObject().position().xy(), speed, starts, ghost, choice);
    }
    EatNearestPellet(reach, ghost, speed, choice);
    if (choice.cost == kInfinity) {
        choice.plan = Escape(reach, ghost, hero->direction);
    }
    Steer(engine, *hero, choice.plan, travelling);
}

}  // namespace game
