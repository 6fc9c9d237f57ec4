/*
 * Tests a loaded scene against conditions the game's code relies on and gathers faults as text
 * lines that start with a file and line. Junction links are tested for any scene; the board grid,
 * settings, movers and pellets of a level are tested when an object named "Game" carries a
 * GameBoard. Faults go to one shared list and the tests carry on, so a single run can report many.
 * Pellet and dead end tests also need the drawn maze in SceneInfo. CheckNames works apart from the
 * rest, comparing names noted while loading with the pictures at hand.
 */
#include "game/data/SceneCheck.hpp"

#include <cmath>
#include <deque>
#include <map>
#include <set>

#include "engine/Audio.hpp"
#include "engine/Look.hpp"
#include "engine/Scene.hpp"
#include "engine/Ui.hpp"
#include "game/data/Fields.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/ghosts/Ghost.hpp"
#include "game/hero/Nomlet.hpp"
#include "game/maze/Board.hpp"
#include "game/maze/Node.hpp"
#include "game/maze/Tile.hpp"
#include "game/play/BonusItem.hpp"
#include "game/play/GameBoard.hpp"

namespace game {

namespace {

// Holds references to the scene and its info, so both must outlive it. It serves for one Run,
// which moves the error list out.
class Checker {
  public:
    Checker(const engine::Scene& scene, const SceneInfo& info) : scene_(scene), info_(info) {}

    std::vector<std::string> Run() {
        CheckJunctions();
        // Only a level's game controller fills the board grid.
        if (const engine::SceneObject* game = scene_.FindAny("Game");
            game != nullptr && game->GetComponent<GameBoard>() != nullptr) {
            CheckGrid();
            CheckLevel(*game, *game->GetComponent<GameBoard>());
        } else if (info_.maze) {
            errors_.push_back(info_.file + ':' + std::to_string(info_.mazeLine) +
                              ": a scene with a maze needs its game controller: an object named "
                              "\"Game\" with a GameBoard (include \"common/level.toml\")");
        }
        return std::move(errors_);
    }

  private:
    void Fail(const engine::SceneObject* o, const std::string& what) {
        SourceLine where{info_.file, 1};
        if (o != nullptr) {
            if (const auto it = info_.origin.find(o); it != info_.origin.end()) {
                where = it->second;
            }
        }
        errors_.push_back(where.file + ':' + std::to_string(where.line) + ": " + what);
    }

    // Names and tags are compared whole. Labels, images and buttons come under this through the
    // tag "UIElements", which the loader gives them when a scene sets no tag.
    static bool SkippedByGrid(const engine::SceneObject& o) {
        for (const char* n : {"Nomlet", "Nodes", "NonNodes", "map", "Pellets", "Canvas", "Ball"}) {
            if (o.name() == n) {
                return true;
            }
        }
        return o.CompareTag("Ghost") || o.CompareTag("ghostHome") || o.CompareTag("UIElements");
    }

    // std::to_string writes six decimals, so the closing zeros are cut, then a point left bare:
    // 13.5 goes from "13.500000" to "13.5", and 14 from "14.000000" through "14." to "14".
    static std::string At(engine::Vec2 p) {
        const auto n = [](float v) {
            std::string s = std::to_string(v);
            s.erase(s.find_last_not_of('0') + 1);
            if (s.back() == '.') {
                s.pop_back();
            }
            return s;
        };
        return "(" + n(p.x) + ", " + n(p.y) + ")";
    }

    // The cells the board registration will fill, as it fills them.
    void CheckGrid() {
        // Holds the first object met on a cell. Three objects on one cell give two faults, both
        // naming that first one.
        std::map<std::pair<int, int>, const engine::SceneObject*> taken;
        for (const auto& owned : scene_.objects()) {
            const engine::SceneObject& o = *owned;
            // An object switched off, by itself or through a parent, takes no cell, so bonus items
            // that start switched off may lie on an occupied one.
            if (!o.activeInHierarchy() || SkippedByGrid(o)) {
                continue;
            }
            const engine::Vec2 p = o.position().xy();
            const int col = engine::TruncToInt(p.x);
            const int row = engine::TruncToInt(p.y);
            if (!Board::Inside(col, row)) {
                Fail(&o, "\"" + o.name() + "\" at " + At(p) +
                             " is outside the board's columns 0 to 31 and rows 0 to 35");
                continue;
            }
            const auto [it, fresh] = taken.emplace(std::pair{col, row}, &o);
            if (!fresh) {
                Fail(&o, "\"" + o.name() + "\" shares cell (" + std::to_string(col) + ", " +
                             std::to_string(row) + ") with \"" + it->second->name() +
                             "\"; a cell holds one object");
            }
        }
    }

    void CheckJunctions() {
        for (const auto& owned : scene_.objects()) {
            const engine::SceneObject& o = *owned;
            if (const Node* node = o.GetComponent<Node>()) {
                if (node->neigbours.size() > 4) {
                    Fail(&o, "junction \"" + o.name() + "\" has more than four neighbours");
                }
                for (const Node* n : node->neigbours) {
                    if (n == nullptr) {
                        Fail(&o, "junction \"" + o.name() + "\" lists an empty neighbour");
                        continue;
                    }
                    const engine::Vec2 d =
                        n->gameObject().localPosition().xy() - o.localPosition().xy();
                    // True when both differences are nonzero or both are zero. An offset of (0, 4)
                    // passes; (3, 2) is slanted and (0, 0) lies on the same spot, so both are
                    // faults.
                    if ((d.x != 0.0f) == (d.y != 0.0f)) {
                        Fail(&o, "junction \"" + o.name() + "\" has neighbour \"" +
                                     n->gameObject().name() +
                                     "\" that is not straight up, down, left or right of it");
                    }
                }
            }
            if (const Tile* tile = o.GetComponent<Tile>(); tile != nullptr && tile->isPortal) {
                // HeroReach takes the junction on the receiving object as the far side of the
                // tunnel, so a receiver without a Node would cut the way through.
                if (tile->poatalReciever == nullptr ||
                    tile->poatalReciever->GetComponent<Node>() == nullptr) {
                    Fail(&o, "tunnel mouth \"" + o.name() +
                                 "\" must send movers to an object that carries a junction");
                }
            }
        }
    }

    // Finds the junction on the cell an object stands on, first by the cell object's name and then
    // by a search through the scene. Returns null when neither finds one; the callers report that
    // or stop.
    [[nodiscard]] const Node* JunctionUnder(const engine::SceneObject& o) const {
        const engine::Vec2 p = o.position().xy();
        // An object at (14, 13) asks for "Cell_14_13". NodeAt builds the same form of name from a
        // maze cell, so the two must change together.
        const std::string name = "Cell_" + std::to_string(engine::TruncToInt(p.x)) + "_" +
                                 std::to_string(engine::TruncToInt(p.y));
        const engine::SceneObject* cell = scene_.FindAny(name);
        const Node* node = cell != nullptr ? cell->GetComponent<Node>() : nullptr;
        if (node == nullptr) {
            // A scene drawn without a maze grid: any junction object on that cell will do.
            for (const auto& owned : scene_.objects()) {
                if (const Node* n = owned->GetComponent<Node>();
                    n != nullptr &&
                    engine::TruncToInt(owned->position().x) == engine::TruncToInt(p.x) &&
                    engine::TruncToInt(owned->position().y) == engine::TruncToInt(p.y)) {
                    return n;
                }
            }
        }
        return node;
    }

    void CheckLevel(const engine::SceneObject& game, const GameBoard& board) {
        if (game.GetComponent<engine::SoundSource>() == nullptr) {
            Fail(&game, "\"Game\" needs a sound source: it plays the music");
        }
        struct Required {
            const char* field;
            bool set;
        };
        // Each row pairs a field's name with whether it is set, so a missing one is told by name,
        // as in "GameBoard.PausePage must be set". A field added to GameBoard is tested once it
        // has a row here.
        const Required required[] = {
            {"PlayerText", board.PlayerText != nullptr},
            {"ReadyText", board.ReadyText != nullptr},
            {"failhighsc", board.failhighsc != nullptr},
            {"fascore", board.fascore != nullptr},
            {"playerOneScoreText", board.playerOneScoreText != nullptr},
            {"playerTwoScoreText", board.playerTwoScoreText != nullptr},
            {"levelno", board.levelno != nullptr},
            {"playerLives2", board.playerLives2 != nullptr},
            {"playerLives3", board.playerLives3 != nullptr},
            {"consumedGhostScoreText", board.consumedGhostScoreText != nullptr},
            {"clickaudiosource", board.clickaudiosource != nullptr},
            {"PausePage", board.PausePage != nullptr},
            {"settingPage", board.settingPage != nullptr},
            {"failedPage", board.failedPage != nullptr},
            {"SoundButton", board.SoundButton != nullptr},
            {"MusicButton", board.MusicButton != nullptr},
            {"Ball", board.Ball != nullptr},
            {"mazeBlue", board.mazeBlue.IsSet()},
            {"mazeWhite", board.mazeWhite.IsSet()},
        };
        for (const Required& r : required) {
            if (!r.set) {
                Fail(&game, std::string("GameBoard.") + r.field + " must be set");
            }
        }
        if (scene_.FindAny("map") == nullptr) {
            Fail(&game, "a level needs its maze picture, a scene object named \"map\"");
        }
        CheckBonusItems(game, board);
        CheckPace(game, board);
        CheckMovers();
        CheckBonusCell();
        CheckReachable();
    }

    void CheckBonusItems(const engine::SceneObject& game, const GameBoard& board) {
        // A longer list passes. Empty slots count towards the 13 and are skipped below.
        if (board.BonusItemfood.size() < 13) {
            Fail(&game, "GameBoard.BonusItemfood lists " +
                            std::to_string(board.BonusItemfood.size()) +
                            " bonus items; the level table needs 13");
        }
        for (const engine::SceneObject* item : board.BonusItemfood) {
            if (item == nullptr) {
                continue;
            }
            const Tile* tile = item->GetComponent<Tile>();
            if (!item->CompareTag("bonus") || item->GetComponent<BonusItem>() == nullptr ||
                tile == nullptr || !tile->isBonusItem) {
                Fail(item,
                     "bonus item \"" + item->name() +
                         "\" needs the tag \"bonus\", a BonusItem and a Tile with isBonusItem");
            }
            // Asks for the item's own switch, not the state it inherits: an item left on under a
            // parent that is off is still a fault.
            if (item->activeSelf()) {
                Fail(item, "bonus item \"" + item->name() + "\" must start switched off");
            }
            if (tile != nullptr && (tile->pointValue < 0 || tile->pointValue > 100000)) {
                Fail(item, "bonus item \"" + item->name() + "\" is worth 0 to 100000 points");
            }
        }
        for (const auto& owned : scene_.objects()) {
            if (owned->CompareTag("bonus") && owned->GetComponent<Tile>() == nullptr) {
                Fail(owned.get(), "\"" + owned->name() + "\" is tagged \"bonus\" but has no Tile");
            }
        }
    }

    // Whatever set them, the speeds and durations of a level are ones the game can play.
    void CheckPaceOf(const engine::SceneObject& o, const std::string& who, std::string_view field,
                     double v) {
        // An empty text from PaceFault means the value is in order. Otherwise the text is joined
        // straight onto `who`, so `who` has to bring its own closing point or space.
        if (const std::string fault = PaceFault(field, v); !fault.empty()) {
            Fail(&o, who + fault);
        }
    }

    void CheckPace(const engine::SceneObject& game, const GameBoard& board) {
        CheckPaceOf(game, "GameBoard.", "blinkIntervalTime", board.blinkIntervalTime);
        if (const engine::SceneObject* o = scene_.FindAny("Nomlet")) {
            if (const Nomlet* hero = o->GetComponent<Nomlet>()) {
                CheckPaceOf(*o, "the hero's ", "speed", hero->speed);
            }
        }
        for (const auto& owned : scene_.objects()) {
            const Ghost* g = owned->GetComponent<Ghost>();
            if (g == nullptr) {
                continue;
            }
            const std::string who = "ghost \"" + owned->name() + "\": ";
            // One loop tests these as doubles, passing each name to PaceFault with its value. A
            // new speed or timer of Ghost is tested once it is listed here.
            const std::pair<const char*, double> fields[] = {
                {"movespeed", g->movespeed},
                {"normalMoveSpeed", g->normalMoveSpeed},
                {"frightenedModeMoveSpeed", g->frightenedModeMoveSpeed},
                {"consumeMoveSpeed", g->consumeMoveSpeed},
                {"pinkyReleaseTimer", g->pinkyReleaseTimer},
                {"inkyReleaseTimer", g->inkyReleaseTimer},
                {"clydereleaseTimer", g->clydereleaseTimer},
                {"frightenedModeDuration", g->frightenedModeDuration},
                {"startBlinkingAt", g->startBlinkingAt},
                {"scatterModeTimer1", g->scatterModeTimer1},
                {"chaseModeTimer1", g->chaseModeTimer1},
                {"scatterModeTimer2", g->scatterModeTimer2},
                {"chaseModeTimer2", g->chaseModeTimer2},
                {"scatterModeTimer3", g->scatterModeTimer3},
                {"chaseModeTimer3", g->chaseModeTimer3},
                {"scatterModeTimer4", g->scatterModeTimer4},
                {"chaseModeTimer4", g->chaseModeTimer4}};
            for (const auto& [field, v] : fields) {
                CheckPaceOf(*owned, who, field, v);
            }
        }
    }

    void CheckHero() {
        const engine::SceneObject* hero = scene_.FindAny("Nomlet");
        if (hero == nullptr || hero->GetComponent<Nomlet>() == nullptr) {
            Fail(hero, "a level needs the hero: a scene object named \"Nomlet\" with a Nomlet");
            return;
        }
        if (!hero->CompareTag("Nomlet")) {
            Fail(hero, "the hero must carry the tag \"Nomlet\"");
        }
        if (JunctionUnder(*hero) == nullptr) {
            Fail(hero, "the hero must start on a junction, not at " + At(hero->position().xy()));
        }
    }

    // The junction a ghost waiting in the house starts on leads out first, straight up.
    static bool LeadsOutFirst(const Node& start) {
        // The x values must be exactly equal and the neighbour's y strictly greater: from (12,
        // 17), a first neighbour at (12, 20) passes and one at (11, 17) does not. An empty list or
        // an empty first entry fails too. MazeLayout::kDirections starts with up so that a drawn
        // maze keeps this order.
        return !start.neigbours.empty() && start.neigbours.front() != nullptr &&
               start.neigbours.front()->gameObject().position().x ==
                   start.gameObject().position().x &&
               start.neigbours.front()->gameObject().position().y > start.gameObject().position().y;
    }

    void CheckGhost(const engine::SceneObject& owner, const Ghost& ghost) {
        const engine::SceneObject* o = &owner;
        const std::string name = "ghost \"" + o->name() + "\"";
        if (!o->CompareTag("Ghost")) {
            Fail(o, name + " must carry the tag \"Ghost\"");
        }
        // The junction under the ghost is worked out afresh and compared with the ghost's own
        // startingPosition. The loader fills both from one `start` key, but a scene can also set
        // them apart.
        const Node* start = JunctionUnder(*o);
        if (start == nullptr) {
            Fail(o, name + " must start on a junction, not at " + At(o->position().xy()));
        } else if (ghost.startingPosition != start) {
            Fail(o, name + ": its startingPosition must be the junction it starts on");
        }
        if (ghost.homeNode == nullptr || ghost.ghostHouse == nullptr) {
            Fail(o, name + " needs a home junction and a house junction");
        }
        if (ghost.isInGhostHouse && start != nullptr && !LeadsOutFirst(*start)) {
            Fail(o, name +
                        " waits in the house: its junction's first neighbour must be "
                        "its way out, straight up");
        }
    }

    void CheckMovers() {
        CheckHero();
        bool anyGhost = false;
        bool red = false;
        for (const auto& owned : scene_.objects()) {
            if (const Ghost* ghost = owned->GetComponent<Ghost>()) {
                anyGhost = true;
                red = red || ghost->ghostType == GhostType::Red;
                CheckGhost(*owned, *ghost);
            }
        }
        // The blue ghost aims by the red one, and the red one alone starts outside the house.
        if (anyGhost && !red) {
            Fail(nullptr, "a level with ghosts needs the red one: a ghost of type \"Red\"");
        }
    }

    void CheckBonusCell() {
        // Looked up by name, so a scene with no such cell object passes, as does a cell without a
        // Tile.
        const engine::SceneObject* cell = scene_.FindAny("Cell_14_13");
        const Tile* tile = cell != nullptr ? cell->GetComponent<Tile>() : nullptr;
        if (tile != nullptr && (tile->isPellet || tile->isSuperPellet)) {
            Fail(cell,
                 "the cell at column 14, row 13 holds a pellet, but the bonus item takes that "
                 "cell and the pellet could never be eaten");
        }
    }

    // The junctions the hero can reach from `start`: never down into the house, and through
    // the tunnels.
    static std::set<const Node*> HeroReach(const Node* start) {
        // Walks the links breadth first. A junction enters `seen` when it is queued, not when it
        // is taken out, so it is queued once and the walk ends even where the links form loops.
        std::set<const Node*> seen{start};
        std::deque<const Node*> todo{start};
        while (!todo.empty()) {
            const Node* n = todo.front();
            todo.pop_front();
            const Tile* here = n->gameObject().GetComponent<Tile>();
            for (const Node* next : n->neigbours) {
                if (next == nullptr) {
                    continue;
                }
                const bool down = next->gameObject().position().y < n->gameObject().position().y;
                if (here != nullptr && here->isGhostHouseEntrance && down) {
                    continue;  // the hero never goes down into the house
                }
                if (seen.insert(next).second) {
                    todo.push_back(next);
                }
                // Looked at even when `next` was seen before, so a mouth the walk began on is
                // followed once a neighbour leads back to it. The far junction is added as if it
                // were a neighbour.
                if (const Tile* t = next->gameObject().GetComponent<Tile>();
                    t != nullptr && t->isPortal && t->poatalReciever != nullptr) {
                    if (const Node* through = t->poatalReciever->GetComponent<Node>();
                        through != nullptr && seen.insert(through).second) {
                        todo.push_back(through);
                    }
                }
            }
        }
        return seen;
    }

    // Null for a cell with no object or an object with no junction, such as a plain corridor cell
    // between two junctions.
    [[nodiscard]] const Node* NodeAt(Cell c) const {
        const engine::SceneObject* cell =
            scene_.FindAny("Cell_" + std::to_string(c.column) + "_" + std::to_string(c.row));
        return cell != nullptr ? cell->GetComponent<Node>() : nullptr;
    }

    // A pellet between junctions is reached when both ends of its corridor are.
    [[nodiscard]] bool PelletReached(Cell pellet, const std::set<const Node*>& seen) const {
        const MazeLayout& m = *info_.maze;
        const Node* node = NodeAt(pellet);
        if (node != nullptr) {
            return seen.contains(node);
        }
        // Without a junction of its own, the pellet is followed along straight lines. One reached
        // end is enough: for a pellet at column 3 between junctions at columns 1 and 6, the walk
        // left stops at 1, the walk right at 6, and either being in `seen` settles it.
        bool reached = false;
        for (const Cell d : MazeLayout::kDirections) {
            Cell at = pellet;
            // Walkable is false outside the grid, so the walk ends at the edge at the latest, and
            // it is asked first so that Connected is given a cell inside the grid.
            while (m.Walkable({at.column + d.column, at.row + d.row}) &&
                   m.Connected(at, {at.column + d.column, at.row + d.row})) {
                at = {at.column + d.column, at.row + d.row};
                if (m.At(at).junction) {
                    break;
                }
            }
            // A direction blocked at once leaves `at` on the pellet, which has no junction, so it
            // adds nothing.
            const Node* endNode = NodeAt(at);
            reached = reached || (endNode != nullptr && seen.contains(endNode));
        }
        return reached;
    }

    void CheckDeadEnds(const std::set<const Node*>& seen) {
        const MazeLayout& m = *info_.maze;
        // Covers just the junctions the hero can reach, so the house lanes below an entrance are
        // left out. The set is ordered by address, so the order of these messages can change from
        // run to run.
        for (const Node* n : seen) {
            const Tile* t = n->gameObject().GetComponent<Tile>();
            const bool portal = t != nullptr && t->isPortal;
            // A tunnel mouth may have a single neighbour, since its other way on is the tunnel.
            if (n->neigbours.size() < 2 && !portal) {
                const engine::Vec2 p = n->gameObject().position().xy();
                errors_.push_back(
                    info_.file + ':' + std::to_string(m.LineOf(engine::TruncToInt(p.y))) +
                    ": the corridor ends at column " + std::to_string(engine::TruncToInt(p.x)) +
                    "; a ghost that got there would stand still for good");
            }
        }
    }

    // Every pellet must be reachable by the hero from its start, and no junction a ghost can
    // reach may be a dead end, where a ghost would stand still for good.
    void CheckReachable() {
        if (!info_.maze) {
            return;
        }
        const engine::SceneObject* hero = scene_.FindAny("Nomlet");
        const Node* start = hero != nullptr ? JunctionUnder(*hero) : nullptr;
        // CheckHero has already told of a missing hero or start junction.
        if (start == nullptr) {
            return;
        }
        const std::set<const Node*> seen = HeroReach(start);
        const MazeLayout& m = *info_.maze;
        for (int row = 0; row < m.rows(); ++row) {
            for (int col = 0; col < m.columns(); ++col) {
                const MazeLayout::Square& sq = m.At({col, row});
                if ((sq.pellet || sq.superPellet) && !PelletReached({col, row}, seen)) {
                    errors_.push_back(info_.file + ':' + std::to_string(m.LineOf(row)) +
                                      ": the pellet at column " + std::to_string(col) +
                                      " cannot be reached from the hero's start");
                }
            }
        }
        CheckDeadEnds(seen);
    }

    const engine::Scene& scene_;
    const SceneInfo& info_;
    std::vector<std::string> errors_;
};

}  // namespace

std::vector<std::string> CheckScene(const engine::Scene& scene, const SceneInfo& info) {
    return Checker(scene, info).Run();
}

std::vector<std::string> CheckNames(const SceneInfo& info, const engine::Pictures& pictures) {
    std::vector<std::string> errors;
    std::set<std::string> told;
    for (const NameUse& use : info.names) {
        std::string what;
        if (use.kind == NameUse::Kind::Picture && !pictures.Has(use.name)) {
            what = "sprite \"" + use.name + "\" is no picture of the game's look";
            // A controller's name used as a sprite gets a hint with its first frame; a controller
            // without frames gets none, as there is no frame to offer.
            if (const auto* clip = pictures.Controller(use.name);
                clip != nullptr && !clip->frames.empty()) {
                what += " (it is an animation: name one of its frames, as \"" +
                        clip->frames.front() + "\")";
            }
        } else if (use.kind == NameUse::Kind::Controller &&
                   pictures.Controller(use.name) == nullptr &&
                   pictures.EntranceOf(use.name) == nullptr) {
            what = "animation \"" + use.name + "\" is no animation controller of the game's look";
        }
        if (what.empty()) {
            continue;
        }
        std::string line = use.where.file + ':' + std::to_string(use.where.line) + ": " + what;
        // `told` keeps its own copy of the whole message, so the line can then be moved into
        // `errors`, which stays in the order of first use. The same name at two places makes two
        // messages.
        if (told.insert(line).second) {
            errors.push_back(std::move(line));
        }
    }
    return errors;
}

}  // namespace game
