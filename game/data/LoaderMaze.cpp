/*
 * Turns the [maze] table of a scene file into scene objects. BuildMaze parses the grid and keeps
 * the layout, BuildCells makes one object for each square that is not a wall and notes it in
 * cells_, and BuildCell gives that object its components. LinkMaze is a second pass over the same
 * layout and cells_: it joins junctions and tunnel mouths by pointer, so it has to run after
 * BuildMaze, when both ends of a link exist.
 */
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "game/data/Loader.hpp"
#include "game/maze/Node.hpp"
#include "game/maze/Tile.hpp"

namespace game::loader {

void Loader::BuildMaze(const toml::table& root, const std::string& file) {
    const auto* maze = root.get_as<toml::table>("maze");
    if (maze == nullptr) {
        return;
    }
    // A missing grid and a grid that is not text both come back as null here, so they share one
    // message.
    const auto* grid = maze->get_as<std::string>("grid");
    if (grid == nullptr) {
        Fail(file, *maze, "[maze] needs a grid = \"\"\" ... \"\"\" of one character a cell");
        return;
    }
    // A multi-line string drops the line break right after its opening quotes.
    const int firstLine = static_cast<int>(grid->source().begin.line) + 1;
    // Parse adds its faults to the load's own error list and returns nothing if it added one;
    // info.maze is then left as it was and no cells are made.
    auto layout = MazeLayout::Parse(grid->get(), file, firstLine, result_.errors);
    if (!layout) {
        return;
    }
    result_.info.maze = std::move(layout);
    result_.info.mazeLine = firstLine;
    // Built from the parsed lines, not the raw grid, so the text has no carriage returns and its
    // last row ends in a line break too.
    std::string text;
    for (const auto& line : result_.info.maze->lines()) {
        text += line;
        text += '\n';
    }
    result_.scene->data["maze"] = std::move(text);
    BuildCells(file);
}

// Every open square gets a cell object, filed under the junctions, the pellets or the rest.
void Loader::BuildCells(const std::string& file) {
    const MazeLayout& m = *result_.info.maze;
    engine::Scene& scene = *result_.scene;
    // Row by row, null for walls. With 28 columns, column 3 of row 2 sits at 2 * 28 + 3 = 59;
    // LinkMaze uses the same formula.
    cells_.assign(static_cast<std::size_t>(m.rows()) * static_cast<std::size_t>(m.columns()),
                  nullptr);
    engine::SceneObject& nodes = scene.CreateObject("Nodes");
    engine::SceneObject& nonNodes = scene.CreateObject("NonNodes");
    engine::SceneObject& pellets = scene.CreateObject("Pellets");
    for (int row = 0; row < m.rows(); ++row) {
        for (int col = 0; col < m.columns(); ++col) {
            const Cell c{col, row};
            const MazeLayout::Square& sq = m.At(c);
            if (sq.kind == MazeLayout::Kind::Wall) {
                continue;
            }
            // The junction test comes first, so a junction that holds a pellet is filed under
            // Nodes, not Pellets.
            engine::SceneObject* parent = sq.junction                     ? &nodes
                                          : (sq.pellet || sq.superPellet) ? &pellets
                                                                          : &nonNodes;
            engine::SceneObject& o = scene.CreateObject(
                "Cell_" + std::to_string(col) + "_" + std::to_string(row), parent);
            cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(m.columns()) +
                   static_cast<std::size_t>(col)] = &o;
            o.SetPosition({static_cast<float>(col), static_cast<float>(row), 0.0f});
            result_.info.origin[&o] = SourceLine{file, m.LineOf(row)};
            BuildCell(o, sq);
        }
    }
}

void Loader::BuildCell(engine::SceneObject& o, const MazeLayout::Square& sq) {
    auto& tile = o.AddComponent<Tile>();
    tile.isPellet = sq.pellet;
    tile.isSuperPellet = sq.superPellet;
    tile.isGhostHouseEntrance = sq.kind == MazeLayout::Kind::Entrance;
    // The door is the way in, not a place to wait: eyes that came back to life on it
    // would turn round in the doorway and never enter.
    tile.isGhostHouse = sq.kind == MazeLayout::Kind::House;
    // Tunnel mouths have the plain corridor kind, so only the symbol tells them apart.
    tile.isPortal = MazeLayout::IsTunnel(sq.symbol);
    if (sq.pellet || sq.superPellet) {
        auto& r = o.AddComponent<engine::SpriteRenderer>();
        r.sprite = engine::Sprite(sq.superPellet ? "superPellet" : "pellet");
        r.size = sq.superPellet ? engine::Vec2{1.2f, 1.2f} : engine::Vec2{0.5f, 0.5f};
        r.sortingOrder = 1;
    }
    // LinkMaze counts on this: a square marked as a junction has a Node to link to.
    if (sq.junction) {
        o.AddComponent<Node>();
    }
}

void Loader::LinkMaze() {
    if (!result_.info.maze) {
        return;
    }
    const MazeLayout& m = *result_.info.maze;
    const auto objectAt = [this, &m](Cell c) {
        return cells_[static_cast<std::size_t>(c.row) * static_cast<std::size_t>(m.columns()) +
                      static_cast<std::size_t>(c.column)];
    };
    for (int row = 0; row < m.rows(); ++row) {
        for (int col = 0; col < m.columns(); ++col) {
            const Cell c{col, row};
            // Walls have a null entry in cells_, so this test must come before the object is used.
            if (!m.Walkable(c)) {
                continue;
            }
            engine::SceneObject* o = objectAt(c);
            if (Node* node = o->GetComponent<Node>()) {
                for (const Cell d : MazeLayout::kDirections) {
                    // NeighbourOf stops only at junctions, so the object found has a Node.
                    if (const auto n = m.NeighbourOf(c, d)) {
                        node->neigbours.push_back(objectAt(*n)->GetComponent<Node>());
                    }
                }
            }
            // Each mouth is visited in its own turn, so the link is set in both directions.
            if (const auto partner = m.PortalPartner(c)) {
                o->GetComponent<Tile>()->poatalReciever = objectAt(*partner);
            }
        }
    }
}

}  // namespace game::loader
