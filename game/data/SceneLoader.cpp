#include "game/data/SceneLoader.hpp"

#include <sys/stat.h>
#include <toml++/toml.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "engine/Audio.hpp"
#include "engine/Engine.hpp"
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "engine/Trigger.hpp"
#include "engine/Ui.hpp"
#include "game/Boot.hpp"
#include "game/data/Fields.hpp"
#include "game/data/SceneCheck.hpp"
#include "game/maze/Node.hpp"
#include "game/maze/Tile.hpp"

namespace game {

namespace {

// One declaration of an object: a table of a file. Later declarations of the same name add to
// or override earlier ones, so a level can adjust what a shared file lays out.
struct Layer {
    const toml::table* table{nullptr};
    std::string file;
};
struct Declaration {
    std::string name;
    std::vector<Layer> layers;
    SourceLine origin;
};

class Loader {
  public:
    Loader(std::vector<std::string> searchPath, engine::Engine& engine)
        : searchPath_(std::move(searchPath)), engine_(engine) {}

    LoadResult Load(const std::string& path, std::string name, int buildIndex);

  private:
    static constexpr std::size_t kMaxIncludeDepth = 8;
    static std::string CanonicalPath(const std::string& path) {
        char* real = ::realpath(path.c_str(), nullptr);
        if (real == nullptr) {
            return path;
        }
        std::string out(real);
        std::free(real);
        return out;
    }
    void ReadIncludes(const toml::table& doc, const std::string& file,
                      std::vector<std::pair<const toml::table*, std::string>>& files);
    std::shared_ptr<const toml::table> ParseFile(const std::string& path);
    void Fail(const std::string& file, const toml::node& at, const std::string& what) {
        const int line =
            at.source().begin.line != 0 ? static_cast<int>(at.source().begin.line) : currentLine_;
        result_.errors.push_back(file + ':' + std::to_string(line) + ": " + what);
    }
    int currentLine_{0};  // the declaration being applied
    void FailLine(const std::string& file, int line, const std::string& what) {
        result_.errors.push_back(file + ':' + std::to_string(line) + ": " + what);
    }
    Declaration& DeclarationFor(const std::string& name, const SourceLine& origin);
    void CollectObjects(const toml::table& root, const std::string& file);
    void ReadCamera(const toml::table& root, const std::string& file);
    void BuildMaze(const toml::table& root, const std::string& file);
    void ReadHero(const toml::table& root, const std::string& file);
    void ReadGhosts(const toml::table& root, const std::string& file);
    void Apply(engine::SceneObject& o, const Layer& layer);
    void ApplyComponents(engine::SceneObject& o, const Layer& layer, bool fields);
    void ApplyPosition(engine::SceneObject& o, const toml::node& v, const std::string& file);
    void ApplyUiRect(engine::UiRect& rect, const toml::table& t, const std::string& file);
    void ApplyEngineParts(engine::SceneObject& o, const toml::table& t, const std::string& file);
    void LinkMaze();

    std::vector<std::string> searchPath_;  // where includes are looked for, in order
    std::vector<std::string> chain_;       // the files being read, outermost first
    std::set<std::string> included_;       // every file included so far
    engine::Engine& engine_;
    LoadResult result_;
    std::vector<std::shared_ptr<const toml::table>> documents_;
    std::vector<Declaration> declarations_;
    std::unordered_map<std::string, std::size_t> declarationIndex_;      // looked up, never walked
    std::vector<std::pair<const toml::table*, std::string>> generated_;  // tables made here
    std::vector<std::unique_ptr<toml::table>> owned_;
    struct PendingButton {
        engine::Button* button;
        const Operation* op;
        engine::SceneObject* target;
        std::string text;
        std::string file;
        int line;
        std::string component;
    };
    std::vector<PendingButton> pendingButtons_;
    std::vector<engine::SceneObject*> cells_;  // the maze's cell objects, row by row
};

bool SafeRelativePath(std::string_view p) {
    if (p.empty() || p.front() == '/' || p.size() > 200) {
        return false;
    }
    std::size_t start = 0;
    while (start <= p.size()) {
        const std::size_t slash = p.find('/', start);
        const std::string_view part = p.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        for (const char c : part) {
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ||
                  c == '.')) {
                return false;
            }
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return true;
}

bool SafeSceneName(std::string_view name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

bool ParseColour(std::string_view s, engine::Colour& out) {
    if ((s.size() != 7 && s.size() != 9) || s.front() != '#') {
        return false;
    }
    float parts[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        const auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        };
        const int hi = hex(s[1 + i * 2]);
        const int lo = hex(s[2 + i * 2]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        parts[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

bool ReadNumber(const toml::node* n, float& out) {
    if (n == nullptr) {
        return false;
    }
    if (const auto* f = n->as_floating_point()) {
        out = static_cast<float>(f->get());
        return std::isfinite(out) && std::abs(out) < 1e7f;
    }
    if (const auto* i = n->as_integer()) {
        out = static_cast<float>(i->get());
        return std::abs(out) < 1e7f;
    }
    return false;
}

bool ReadPair(const toml::node& n, engine::Vec2& out) {
    const auto* a = n.as_array();
    return a != nullptr && a->size() == 2 && ReadNumber(a->get(0), out.x) &&
           ReadNumber(a->get(1), out.y);
}

constexpr std::string_view kObjectKeys[] = {"name",  "tag",      "parent", "active",   "position",
                                            "scale", "rotation", "sprite", "animator", "sound",
                                            "label", "image",    "button", "trigger"};

}  // namespace

// Endless play loads the same scene again after every won level: a file that has not changed
// since it was last read is not parsed again.
std::shared_ptr<const toml::table> Loader::ParseFile(const std::string& path) {
    struct Parsed {
        std::int64_t modified{0};
        std::int64_t size{0};
        std::shared_ptr<const toml::table> table;
    };
    static std::mutex guard;
    static std::map<std::string, Parsed, std::less<>> cache;
    struct stat info {};
    const bool known = ::stat(path.c_str(), &info) == 0;
    const std::int64_t modified =
        known ? static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec
              : 0;
    const std::int64_t size = known ? static_cast<std::int64_t>(info.st_size) : 0;
    if (!known) {
        // A file that is not there has no line of its own; its first is named so every report
        // reads FILE:LINE.
        result_.errors.push_back(path + ":1: cannot be read: " + std::strerror(errno));
        return nullptr;
    }
    if (S_ISDIR(info.st_mode)) {
        // Read as a file, a folder would be an empty scene, refused for what it lacks.
        result_.errors.push_back(path + ":1: a folder, not a scene file");
        return nullptr;
    }
    if (known) {
        const std::lock_guard lock(guard);
        if (const auto it = cache.find(path);
            it != cache.end() && it->second.modified == modified && it->second.size == size) {
            return it->second.table;
        }
    }
    auto table = std::make_shared<toml::table>();
    try {
        *table = toml::parse_file(path);
    } catch (const toml::parse_error& e) {
        result_.errors.push_back(path + ':' + std::to_string(e.source().begin.line) + ": " +
                                 std::string(e.description()));
        return nullptr;
    }
    if (known) {
        const std::lock_guard lock(guard);
        cache[path] = Parsed{modified, size, table};
    }
    return table;
}

// Every include, however deep, names a file by its path inside a scene folder and is looked for
// along the search path: the scene's own folder, then the game's scenes. A file's includes come
// before it, so what it says overrides what it includes; a file reached twice is read once.
void Loader::ReadIncludes(const toml::table& doc, const std::string& file,
                          std::vector<std::pair<const toml::table*, std::string>>& files) {
    const auto* sceneTable = doc.get_as<toml::table>("scene");
    if (sceneTable == nullptr) {
        return;
    }
    for (const auto& [key, value] : *sceneTable) {
        if (key.str() != "include" && key.str() != "camera") {
            Fail(file, value, "[scene] has no setting \"" + std::string(key.str()) + "\"");
        }
    }
    const auto* includes = sceneTable->get("include");
    if (includes == nullptr) {
        return;
    }
    const auto* list = includes->as_array();
    if (list == nullptr) {
        Fail(file, *includes, "include takes a list of files in the scene folder");
        return;
    }
    for (const auto& item : *list) {
        const auto* rel = item.as_string();
        if (rel == nullptr || !SafeRelativePath(rel->get())) {
            Fail(file, item,
                 "include names a file inside the scene folder, such as \"common/level.toml\"");
            continue;
        }
        const std::string& name = rel->get();
        std::string found;
        bool folder = false;
        for (const std::string& dir : searchPath_) {
            struct stat info {};
            const std::string candidate = dir + "/" + name;
            if (::stat(candidate.c_str(), &info) == 0) {
                folder = S_ISDIR(info.st_mode);
                found = candidate;
                break;
            }
        }
        if (found.empty()) {
            std::string where;
            for (const std::string& dir : searchPath_) {
                where += (where.empty() ? "" : " or ") + dir;
            }
            Fail(file, item, "include \"" + name + "\": no such file in " + where);
            continue;
        }
        if (folder) {
            Fail(file, item,
                 "include \"" + name + "\" names a folder (" + found + "), not a scene file");
            continue;
        }
        const std::string canonical = CanonicalPath(found);
        if (std::find(chain_.begin(), chain_.end(), canonical) != chain_.end()) {
            std::string loop;
            for (const std::string& f : chain_) {
                loop += f.substr(f.find_last_of('/') + 1) + " -> ";
            }
            Fail(file, item,
                 "include \"" + name + "\" makes a loop: " + loop +
                     canonical.substr(canonical.find_last_of('/') + 1));
            continue;
        }
        if (chain_.size() > kMaxIncludeDepth) {
            Fail(file, item,
                 "include \"" + name + "\" nests includes more than " +
                     std::to_string(kMaxIncludeDepth) + " files deep");
            continue;
        }
        if (!included_.insert(canonical).second) {
            continue;
        }
        std::shared_ptr<const toml::table> included = ParseFile(found);
        if (included == nullptr) {
            continue;
        }
        chain_.push_back(canonical);
        ReadIncludes(*included, found, files);
        chain_.pop_back();
        files.emplace_back(included.get(), found);
        documents_.push_back(std::move(included));
    }
}

Declaration& Loader::DeclarationFor(const std::string& name, const SourceLine& origin) {
    if (const auto it = declarationIndex_.find(name); it != declarationIndex_.end()) {
        return declarations_[it->second];
    }
    declarationIndex_.emplace(name, declarations_.size());
    declarations_.push_back(Declaration{name, {}, origin});
    return declarations_.back();
}

void Loader::CollectObjects(const toml::table& root, const std::string& file) {
    const toml::node* objects = root.get("object");
    if (objects == nullptr) {
        return;
    }
    const auto* list = objects->as_array();
    if (list == nullptr) {
        Fail(file, *objects, "objects are written as [[object]] tables");
        return;
    }
    for (const auto& entry : *list) {
        const auto* t = entry.as_table();
        const auto* name = t != nullptr ? t->get_as<std::string>("name") : nullptr;
        if (name == nullptr || name->get().empty()) {
            Fail(file, entry, "every [[object]] needs a name");
            continue;
        }
        Declaration& s = DeclarationFor(
            name->get(), SourceLine{file, static_cast<int>(entry.source().begin.line)});
        s.layers.push_back(Layer{t, file});
    }
}

void Loader::ReadCamera(const toml::table& root, const std::string& file) {
    const auto* sceneTable = root.get_as<toml::table>("scene");
    if (sceneTable == nullptr) {
        return;
    }
    if (const auto* cam = sceneTable->get("camera")) {
        const auto* t = cam->as_table();
        float size = 0;
        engine::Vec2 at{};
        if (t == nullptr || !ReadNumber(t->get("size"), size) || size <= 0 ||
            !ReadNumber(t->get("x"), at.x) || !ReadNumber(t->get("y"), at.y)) {
            Fail(file, *cam, "camera takes { size = half the visible height, x = ..., y = ... }");
            return;
        }
        result_.scene->camera().orthographicSize = size;
        result_.scene->camera().position = at;
    }
}

void Loader::BuildMaze(const toml::table& root, const std::string& file) {
    const auto* maze = root.get_as<toml::table>("maze");
    if (maze == nullptr) {
        return;
    }
    const auto* grid = maze->get_as<std::string>("grid");
    if (grid == nullptr) {
        Fail(file, *maze, "[maze] needs a grid = \"\"\" ... \"\"\" of one character a cell");
        return;
    }
    // A multi-line string drops the line break right after its opening quotes.
    const int firstLine = static_cast<int>(grid->source().begin.line) + 1;
    auto layout = MazeLayout::Parse(grid->get(), file, firstLine, result_.errors);
    if (!layout) {
        return;
    }
    result_.info.maze = std::move(layout);
    result_.info.mazeLine = firstLine;
    std::string text;
    for (const auto& line : result_.info.maze->lines()) {
        text += line;
        text += '\n';
    }
    result_.scene->data["maze"] = std::move(text);

    const MazeLayout& m = *result_.info.maze;
    engine::Scene& scene = *result_.scene;
    cells_.assign(static_cast<std::size_t>(m.rows() * m.columns()), nullptr);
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
            engine::SceneObject* parent = sq.junction                     ? &nodes
                                          : (sq.pellet || sq.superPellet) ? &pellets
                                                                          : &nonNodes;
            engine::SceneObject& o = scene.CreateObject(
                "Cell_" + std::to_string(col) + "_" + std::to_string(row), parent);
            cells_[static_cast<std::size_t>(row * m.columns() + col)] = &o;
            o.SetPosition({static_cast<float>(col), static_cast<float>(row), 0.0f});
            result_.info.origin[&o] = SourceLine{file, m.LineOf(row)};
            auto& tile = o.AddComponent<Tile>();
            tile.isPellet = sq.pellet;
            tile.isSuperPellet = sq.superPellet;
            tile.isGhostHouseEntrance = sq.kind == MazeLayout::Kind::Entrance;
            // The door is the way in, not a place to wait: eyes that came back to life on it
            // would turn round in the doorway and never enter.
            tile.isGhostHouse = sq.kind == MazeLayout::Kind::House;
            tile.isPortal = MazeLayout::IsTunnel(sq.symbol);
            if (sq.pellet || sq.superPellet) {
                auto& r = o.AddComponent<engine::SpriteRenderer>();
                r.sprite = engine::Sprite(sq.superPellet ? "superPellet" : "pellet");
                r.size = sq.superPellet ? engine::Vec2{1.2f, 1.2f} : engine::Vec2{0.5f, 0.5f};
                r.sortingOrder = 1;
            }
            if (sq.junction) {
                o.AddComponent<Node>();
            }
        }
    }
}

void Loader::LinkMaze() {
    if (!result_.info.maze) {
        return;
    }
    const MazeLayout& m = *result_.info.maze;
    const auto objectAt = [this, &m](Cell c) {
        return cells_[static_cast<std::size_t>(c.row * m.columns() + c.column)];
    };
    for (int row = 0; row < m.rows(); ++row) {
        for (int col = 0; col < m.columns(); ++col) {
            const Cell c{col, row};
            if (!m.Walkable(c)) {
                continue;
            }
            engine::SceneObject* o = objectAt(c);
            if (Node* node = o->GetComponent<Node>()) {
                for (const Cell d : MazeLayout::kDirections) {
                    if (const auto n = m.NeighbourOf(c, d)) {
                        node->neigbours.push_back(objectAt(*n)->GetComponent<Node>());
                    }
                }
            }
            if (const auto partner = m.PortalPartner(c)) {
                o->GetComponent<Tile>()->poatalReciever = objectAt(*partner);
            }
        }
    }
}

void Loader::ReadHero(const toml::table& root, const std::string& file) {
    const auto* hero = root.get_as<toml::table>("hero");
    if (hero == nullptr) {
        return;
    }
    auto generated = std::make_unique<toml::table>();
    toml::table nomlet;
    for (const auto& [key, value] : *hero) {
        if (key.str() == "start") {
            generated->insert_or_assign("position", value);
        } else {
            nomlet.insert_or_assign(key.str(), value);
        }
    }
    generated->insert_or_assign("name", "Nomlet");
    if (!nomlet.empty()) {
        generated->insert_or_assign("Nomlet", std::move(nomlet));
    }
    const SourceLine here{file, static_cast<int>(hero->source().begin.line)};
    Declaration& s = DeclarationFor("Nomlet", here);
    // The start placed here wins over the shared file's, so faults of the start belong here.
    if (hero->contains("start")) {
        s.origin = here;
    }
    s.layers.push_back(Layer{generated.get(), file});
    owned_.push_back(std::move(generated));
}

void Loader::ReadGhosts(const toml::table& root, const std::string& file) {
    const toml::node* ghosts = root.get("ghost");
    if (ghosts == nullptr) {
        return;
    }
    const auto* list = ghosts->as_array();
    if (list == nullptr) {
        Fail(file, *ghosts, "ghosts are written as [[ghost]] tables");
        return;
    }
    static const std::map<std::string_view, std::string_view> kRenamed{
        {"type", "ghostType"},
        {"home", "homeNode"},
        {"house", "ghostHouse"},
        {"inHouse", "isInGhostHouse"}};
    for (const auto& entry : *list) {
        const auto* t = entry.as_table();
        const auto* name = t != nullptr ? t->get_as<std::string>("name") : nullptr;
        if (name == nullptr) {
            Fail(file, entry, "every [[ghost]] needs a name");
            continue;
        }
        auto generated = std::make_unique<toml::table>();
        toml::table ghost;
        for (const auto& [key, value] : *t) {
            const std::string_view k = key.str();
            if (k == "name") {
                generated->insert_or_assign("name", value);
            } else if (k == "start") {
                generated->insert_or_assign("position", value);
                ghost.insert_or_assign("startingPosition", value);
            } else if (const auto it = kRenamed.find(k); it != kRenamed.end()) {
                ghost.insert_or_assign(it->second, value);
            } else {
                ghost.insert_or_assign(k, value);
            }
        }
        generated->insert_or_assign("Ghost", std::move(ghost));
        const SourceLine here{file, static_cast<int>(entry.source().begin.line)};
        Declaration& s = DeclarationFor(name->get(), here);
        // As for the hero: a start given here is this file's, and so are its faults.
        if (t->contains("start")) {
            s.origin = here;
        }
        s.layers.push_back(Layer{generated.get(), file});
        owned_.push_back(std::move(generated));
    }
}

void Loader::ApplyPosition(engine::SceneObject& o, const toml::node& v, const std::string& file) {
    if (const auto* marker = v.as_string()) {
        const std::string& m = marker->get();
        const MazeLayout* maze = result_.info.maze ? &*result_.info.maze : nullptr;
        const auto cells =
            maze != nullptr && m.size() == 1 ? maze->Find(m[0]) : std::vector<Cell>{};
        if (cells.size() != 1) {
            Fail(file, v, "position \"" + m + "\" must name a maze marker that appears once");
            return;
        }
        o.SetPosition(
            {static_cast<float>(cells[0].column), static_cast<float>(cells[0].row), 0.0f});
        return;
    }
    const auto* a = v.as_array();
    engine::Vec3 p{};
    if (a == nullptr || a->size() < 2 || a->size() > 3 || !ReadNumber(a->get(0), p.x) ||
        !ReadNumber(a->get(1), p.y) || (a->size() == 3 && !ReadNumber(a->get(2), p.z))) {
        Fail(file, v, "position takes [x, y], [x, y, z] or a maze marker such as \"N\"");
        return;
    }
    o.SetLocalPosition(p);
}

void Loader::ApplyUiRect(engine::UiRect& rect, const toml::table& t, const std::string& file) {
    if (const auto* anchor = t.get("anchor")) {
        engine::Vec2 p{};
        if (!ReadPair(*anchor, p)) {
            Fail(file, *anchor, "anchor takes [x, y] from 0 to 1 across and up the screen");
        }
        rect.anchorMin = p;
        rect.anchorMax = p;
    }
    if (const auto* size = t.get("size")) {
        if (!ReadPair(*size, rect.size)) {
            Fail(file, *size, "size takes [width, height] in screen points");
        }
    }
}

void Loader::ApplyEngineParts(engine::SceneObject& o, const toml::table& t,
                              const std::string& file) {
    const auto checkKeys = [&](const toml::table& part, std::string_view what,
                               std::initializer_list<std::string_view> allowed) {
        for (const auto& [key, value] : part) {
            if (std::find(allowed.begin(), allowed.end(), key.str()) == allowed.end()) {
                Fail(file, value,
                     std::string(what) + " has no setting \"" + std::string(key.str()) + "\"");
            }
        }
    };
    const auto table = [&](std::string_view key) -> const toml::table* {
        const toml::node* n = t.get(key);
        if (n == nullptr) {
            return nullptr;
        }
        if (n->as_table() == nullptr) {
            Fail(file, *n, std::string(key) + " takes a table: " + std::string(key) + " = { ... }");
        }
        return n->as_table();
    };
    const auto text = [&](const toml::table& part,
                          std::string_view key) -> std::optional<std::string> {
        const toml::node* n = part.get(key);
        if (n == nullptr) {
            return std::nullopt;
        }
        if (const auto* s = n->as_string()) {
            return s->get();
        }
        Fail(file, *n, std::string(key) + " must be text");
        return std::nullopt;
    };
    const auto flag = [&](const toml::table& part, std::string_view key, bool fallback) {
        const toml::node* n = part.get(key);
        if (n == nullptr) {
            return fallback;
        }
        if (const auto* b = n->as_boolean()) {
            return b->get();
        }
        Fail(file, *n, std::string(key) + " must be true or false");
        return fallback;
    };
    const auto number = [&](const toml::table& part, std::string_view key, float fallback) {
        const toml::node* n = part.get(key);
        float v = fallback;
        if (n != nullptr && !ReadNumber(n, v)) {
            Fail(file, *n, std::string(key) + " must be a number");
        }
        return v;
    };
    const auto colour = [&](const toml::table& part, engine::Colour& into) {
        if (const auto c = text(part, "colour")) {
            if (!ParseColour(*c, into)) {
                Fail(file, *part.get("colour"), "colour takes \"#rrggbb\" or \"#rrggbbaa\"");
            }
        }
    };
    // Most declarations hold none of these parts: their few keys are looked through once.
    constexpr std::string_view kParts[] = {"sprite", "animator", "sound",  "label",
                                           "image",  "button",   "trigger"};
    if (std::none_of(t.begin(), t.end(), [&kParts](const auto& entry) {
            return std::find(std::begin(kParts), std::end(kParts), entry.first.str()) !=
                   std::end(kParts);
        })) {
        return;
    }
    if (const auto* s = table("sprite")) {
        checkKeys(*s, "sprite", {"name", "size", "order", "visible"});
        auto* r = o.GetComponent<engine::SpriteRenderer>();
        if (r == nullptr) {
            r = &o.AddComponent<engine::SpriteRenderer>();
        }
        if (const auto n = text(*s, "name")) {
            r->sprite = engine::Sprite(*n);
        }
        if (const auto* size = s->get("size"); size != nullptr && !ReadPair(*size, r->size)) {
            Fail(file, *size, "sprite size takes [width, height] in board units");
        }
        r->sortingOrder =
            static_cast<int>(number(*s, "order", static_cast<float>(r->sortingOrder)));
        r->enabled = flag(*s, "visible", r->enabled);
    }
    if (const auto* a = table("animator")) {
        checkKeys(*a, "animator", {"controller", "enabled"});
        auto* anim = o.GetComponent<engine::Animator>();
        if (anim == nullptr) {
            anim = &o.AddComponent<engine::Animator>();
        }
        if (const auto c = text(*a, "controller")) {
            anim->controller = engine::AnimatorController(*c);
        }
        anim->enabled = flag(*a, "enabled", anim->enabled);
    }
    if (const auto* s = table("sound")) {
        checkKeys(*s, "sound", {"clip", "loop", "volume", "playOnAwake"});
        auto* src = o.GetComponent<engine::SoundSource>();
        if (src == nullptr) {
            src = &o.AddComponent<engine::SoundSource>();
        }
        if (const auto c = text(*s, "clip")) {
            src->clip = engine::AudioClip(*c);
        }
        src->loop = flag(*s, "loop", src->loop);
        src->playOnAwake = flag(*s, "playOnAwake", src->playOnAwake);
        if (s->get("volume") != nullptr) {
            src->SetVolume(number(*s, "volume", 1.0f));
        }
    }
    if (const auto* l = table("label")) {
        checkKeys(*l, "label", {"text", "anchor", "size", "font", "colour", "align", "enabled"});
        auto* label = o.GetComponent<engine::TextLabel>();
        if (label == nullptr) {
            label = &o.AddComponent<engine::TextLabel>();
        }
        if (const auto s = text(*l, "text")) {
            label->text = *s;
        }
        ApplyUiRect(label->rect, *l, file);
        label->fontSize = number(*l, "font", label->fontSize);
        colour(*l, label->colour);
        if (const auto align = text(*l, "align")) {
            if (*align == "left") {
                label->align = -1;
            } else if (*align == "centre" || *align == "center") {
                label->align = 0;
            } else if (*align == "right") {
                label->align = 1;
            } else {
                Fail(file, *l->get("align"), "align takes \"left\", \"centre\" or \"right\"");
            }
        }
        label->enabled = flag(*l, "enabled", label->enabled);
    }
    if (const auto* i = table("image")) {
        checkKeys(*i, "image", {"sprite", "anchor", "size", "colour", "enabled"});
        auto* image = o.GetComponent<engine::Image>();
        if (image == nullptr) {
            image = &o.AddComponent<engine::Image>();
        }
        if (const auto s = text(*i, "sprite")) {
            image->sprite = engine::Sprite(*s);
        }
        ApplyUiRect(image->rect, *i, file);
        colour(*i, image->colour);
        image->enabled = flag(*i, "enabled", image->enabled);
    }
    if (const auto* b = table("button")) {
        checkKeys(*b, "button", {"action", "target", "text", "anchor", "size"});
        auto* button = o.GetComponent<engine::Button>();
        if (button == nullptr) {
            button = &o.AddComponent<engine::Button>();
        }
        ApplyUiRect(button->rect, *b, file);
        const auto action = text(*b, "action");
        const auto target = text(*b, "target");
        if (!action || !target) {
            Fail(file, *b,
                 "a button needs action = \"Class.Operation\" and target = \"object name\"");
        } else {
            const auto& ops = Operations();
            const auto op = std::find_if(ops.begin(), ops.end(),
                                         [&](const Operation& x) { return x.name == *action; });
            engine::SceneObject* to = result_.scene->FindAny(*target);
            const std::string cls = action->substr(0, action->find('.'));
            const auto& kinds = ComponentKinds();
            const auto kind = std::find_if(kinds.begin(), kinds.end(),
                                           [&](const ComponentKind& k) { return k.name == cls; });
            if (op == ops.end()) {
                Fail(file, *b->get("action"),
                     "\"" + *action + "\" is not an operation a button can run");
            } else if (to == nullptr) {
                Fail(file, *b->get("target"), "no scene object is named \"" + *target + "\"");
            } else if (kind == kinds.end()) {
                Fail(file, *b->get("action"), "\"" + cls + "\" is not a component");
            } else {
                pendingButtons_.push_back({button, &*op, to, text(*b, "text").value_or(""), file,
                                           static_cast<int>(b->source().begin.line), cls});
                button->operation = *action;
            }
        }
    }
    if (const auto* tr = table("trigger")) {
        checkKeys(*tr, "trigger", {"radius", "box", "offset"});
        auto* area = o.GetComponent<engine::TriggerArea>();
        if (area == nullptr) {
            area = &o.AddComponent<engine::TriggerArea>();
        }
        if (tr->get("box") != nullptr) {
            area->shape = engine::TriggerArea::Shape::Box;
            if (!ReadPair(*tr->get("box"), area->size)) {
                Fail(file, *tr->get("box"), "box takes [width, height] in board units");
            }
        } else {
            area->shape = engine::TriggerArea::Shape::Circle;
            area->radius = number(*tr, "radius", area->radius);
        }
        if (const auto* off = tr->get("offset"); off != nullptr && !ReadPair(*off, area->offset)) {
            Fail(file, *off, "offset takes [x, y] in board units");
        }
    }
}

void Loader::Apply(engine::SceneObject& o, const Layer& layer) {
    const toml::table& t = *layer.table;
    const std::string& file = layer.file;
    const auto& kinds = ComponentKinds();
    for (const auto& [key, value] : t) {
        const std::string_view k = key.str();
        const bool known =
            std::find(std::begin(kObjectKeys), std::end(kObjectKeys), k) != std::end(kObjectKeys);
        const auto kind = std::find_if(kinds.begin(), kinds.end(),
                                       [k](const ComponentKind& c) { return c.name == k; });
        if (!known && kind == kinds.end()) {
            Fail(file, value,
                 "\"" + std::string(k) + "\" is neither an object setting nor a component");
        }
    }
    if (const auto* tag = t.get("tag")) {
        if (const auto* s = tag->as_string()) {
            o.SetTag(s->get());
        } else {
            Fail(file, *tag, "tag must be text");
        }
    }
    if (const auto* active = t.get("active")) {
        if (const auto* b = active->as_boolean()) {
            o.SetActive(b->get());
        } else {
            Fail(file, *active, "active must be true or false");
        }
    }
    if (const auto* p = t.get("position")) {
        ApplyPosition(o, *p, file);
    }
    if (const auto* sc = t.get("scale")) {
        engine::Vec2 xy{};
        if (!ReadPair(*sc, xy)) {
            Fail(file, *sc, "scale takes [x, y]");
        }
        o.SetLocalScale({xy.x, xy.y, 1.0f});
    }
    if (const auto* rot = t.get("rotation")) {
        float z = 0;
        if (!ReadNumber(rot, z)) {
            Fail(file, *rot, "rotation takes degrees about the screen's axis");
        }
        o.SetLocalEulerAngles({0.0f, 0.0f, z});
    }
    ApplyEngineParts(o, t, file);
    const bool ui =
        t.get("label") != nullptr || t.get("image") != nullptr || t.get("button") != nullptr;
    if (ui && t.get("tag") == nullptr && o.tag() == "Untagged") {
        o.SetTag("UIElements");  // the user interface never enters the board grid
    }
}

void Loader::ApplyComponents(engine::SceneObject& o, const Layer& layer, bool setFields) {
    const toml::table& t = *layer.table;
    const std::string& file = layer.file;
    const auto& kinds = ComponentKinds();
    // Most declarations name no component: their few keys are looked through once, rather
    // than the table asked for every kind there is.
    const bool names = std::any_of(t.begin(), t.end(), [&kinds](const auto& entry) {
        return std::any_of(kinds.begin(), kinds.end(), [&entry](const ComponentKind& kind) {
            return kind.name == entry.first.str();
        });
    });
    if (!names) {
        return;
    }
    for (const ComponentKind& kind : kinds) {
        const toml::node* n = t.get(kind.name);
        if (n == nullptr) {
            continue;
        }
        const auto* fields = n->as_table();
        if (fields == nullptr) {
            if (setFields) {
                Fail(file, *n, std::string(kind.name) + " takes a table of its fields");
            }
            continue;
        }
        engine::Component& c = kind.addOrGet(o);
        if (!setFields) {
            continue;
        }
        FieldContext ctx{*result_.scene, result_.info.maze ? &*result_.info.maze : nullptr, file,
                         result_.errors, currentLine_};
        for (const auto& [key, value] : *fields) {
            const std::string_view wanted = key.str();
            const auto f = std::find_if(kind.fields.begin(), kind.fields.end(),
                                        [wanted](const auto& p) { return p.first == wanted; });
            if (f == kind.fields.end()) {
                Fail(file, value,
                     std::string(kind.name) + " has no field \"" + std::string(key.str()) +
                         "\" that a scene may set");
                continue;
            }
            f->second(c, value, ctx);
        }
    }
}

LoadResult Loader::Load(const std::string& path, std::string name, int buildIndex) {
    result_.info.file = path;
    result_.scene = std::make_unique<engine::Scene>(std::move(name), buildIndex, engine_);
    const std::shared_ptr<const toml::table> root = ParseFile(path);
    if (root == nullptr) {
        result_.scene.reset();
        return std::move(result_);
    }
    std::vector<std::pair<const toml::table*, std::string>> files;
    chain_.push_back(CanonicalPath(path));
    ReadIncludes(*root, path, files);
    chain_.pop_back();
    files.emplace_back(root.get(), path);
    documents_.push_back(root);
    for (const auto& [doc, file] : files) {
        ReadCamera(*doc, file);
    }
    BuildMaze(*files.back().first, path);
    for (const auto& [doc, file] : files) {
        CollectObjects(*doc, file);
    }
    ReadHero(*files.back().first, path);
    ReadGhosts(*files.back().first, path);
    for (const auto& [key, value] : *files.back().first) {
        const std::string_view k = key.str();
        if (k != "scene" && k != "maze" && k != "object" && k != "hero" && k != "ghost") {
            Fail(path, value, "\"" + std::string(k) + "\" is not a section of a scene file");
        }
    }
    if (!result_.errors.empty()) {
        result_.scene.reset();
        return std::move(result_);
    }
    engine::Scene& scene = *result_.scene;
    for (const Declaration& s : declarations_) {
        engine::SceneObject& o = scene.CreateObject(s.name);
        result_.info.origin[&o] = s.origin;
    }
    for (const Declaration& s : declarations_) {
        engine::SceneObject* o = scene.FindAny(s.name);
        for (const Layer& layer : s.layers) {
            if (const auto* parent = layer.table->get("parent")) {
                const auto* pname = parent->as_string();
                engine::SceneObject* p = pname != nullptr ? scene.FindAny(pname->get()) : nullptr;
                if (p == nullptr || p == o) {
                    Fail(layer.file, *parent, "parent must name another scene object");
                } else {
                    for (engine::SceneObject* up = p; up != nullptr; up = up->parent()) {
                        if (up == o) {
                            Fail(layer.file, *parent, "parent would make a loop");
                            p = nullptr;
                            break;
                        }
                    }
                    if (p != nullptr) {
                        o->SetParent(p);
                    }
                }
            }
        }
    }
    LinkMaze();
    for (const Declaration& s : declarations_) {
        engine::SceneObject* o = scene.FindAny(s.name);
        currentLine_ = s.origin.line;
        for (const Layer& layer : s.layers) {
            Apply(*o, layer);
        }
    }
    // Components first, fields after: a field may name a component of any object.
    for (const bool fields : {false, true}) {
        for (const Declaration& s : declarations_) {
            engine::SceneObject* o = scene.FindAny(s.name);
            currentLine_ = s.origin.line;
            for (const Layer& layer : s.layers) {
                ApplyComponents(*o, layer, fields);
            }
        }
    }
    for (const PendingButton& b : pendingButtons_) {
        // The target must carry the component the operation belongs to.
        if (!b.op->accepts(*b.target)) {
            FailLine(b.file, b.line,
                     "\"" + b.target->name() + "\" has no " + b.component + " to run " +
                         std::string(b.op->name));
            continue;
        }
        b.button->onClick = b.op->bind(*b.target, b.text);
    }
    if (!result_.errors.empty()) {
        result_.scene.reset();
    }
    return std::move(result_);
}

namespace {

// A scene's own folder, then the game's scenes, so that a scene kept elsewhere (a test's
// fixture, a player's own level) can include the shared files and override only what it needs.
std::vector<std::string> SearchPath(const std::string& sceneFolder) {
    std::vector<std::string> path{sceneFolder};
    const std::string game = DefaultDataDir();
    char* a = ::realpath(sceneFolder.c_str(), nullptr);
    char* b = ::realpath(game.c_str(), nullptr);
    const bool same = a != nullptr && b != nullptr && std::string(a) == b;
    std::free(a);
    std::free(b);
    if (!same) {
        path.push_back(game);
    }
    return path;
}

}  // namespace

LoadResult LoadSceneFile(const std::string& path, int buildIndex, engine::Engine& engine) {
    std::string name = path;
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos) {
        name = name.substr(slash + 1);
    }
    if (name.size() > 5 && name.ends_with(".toml")) {
        name.resize(name.size() - 5);
    }
    std::string dir = ".";
    if (const auto slash = path.find_last_of('/'); slash != std::string::npos) {
        dir = path.substr(0, slash);
    }
    Loader loader(SearchPath(dir), engine);
    return loader.Load(path, name, buildIndex);
}

LoadResult LoadScene(const std::string& dataDir, std::string_view name, int buildIndex,
                     engine::Engine& engine) {
    if (!SafeSceneName(name)) {
        LoadResult r;
        r.errors.push_back(std::string(name) + ": a scene name is letters, digits, '_' and '-'");
        return r;
    }
    Loader loader(SearchPath(dataDir), engine);
    return loader.Load(dataDir + "/" + std::string(name) + ".toml", std::string(name), buildIndex);
}

std::unique_ptr<engine::Scene> SceneFiles::Build(std::string_view name, int buildIndex,
                                                 engine::Engine& engine, std::string& error) {
    LoadResult r = LoadScene(dataDir_, name, buildIndex, engine);
    if (r.scene && check_) {
        r.errors = CheckScene(*r.scene, r.info);
        if (!r.errors.empty()) {
            r.scene.reset();
        }
    }
    if (!r.scene) {
        error = r.errors.empty() ? std::string(name) + ": cannot be loaded" : r.errors.front();
        if (r.errors.size() > 1) {
            error += " (and " + std::to_string(r.errors.size() - 1) + " more)";
        }
        return nullptr;
    }
    return std::move(r.scene);
}

void UseSceneTable(engine::SceneManager& scenes) {
    scenes.SetBuildOrder(std::vector<std::string>(std::begin(kSceneTable), std::end(kSceneTable)));
}

}  // namespace game
