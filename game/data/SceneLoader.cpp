/*
 * Builds a scene from a TOML file and the files it includes. Loader reads the files, included ones
 * first, and gathers the settings of a named object as layers of one Declaration, so a later layer
 * overrides an earlier one. Objects are created and parented before settings go on, in stages: own
 * settings, components, component fields, then button actions; that lets a field or button refer
 * to any object. Faults collect in result_.errors, and Finish then drops the scene. SceneFiles
 * adds search folders, a store of parsed files, and Building, which runs these stages at once or
 * in pieces.
 */
#include "game/data/SceneLoader.hpp"

#include <toml++/toml.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "engine/Engine.hpp"
#include "engine/FileSystem.hpp"
#include "engine/Scene.hpp"
#include "engine/Ui.hpp"
#include "game/data/Fields.hpp"
#include "game/data/Loader.hpp"
#include "game/data/SceneCheck.hpp"

namespace game::loader {

namespace {

// Apply reports a key found neither here nor among the component kinds. "name" and "parent" are
// listed though Apply does nothing with them; a new object setting has to be added here too.
constexpr std::string_view kObjectKeys[] = {"name",  "tag",      "parent", "active",   "position",
                                            "scale", "rotation", "sprite", "animator", "sound",
                                            "label", "image",    "button", "trigger"};

}  // namespace

// Gives the one declaration of a name, made at the first mention. Later mentions keep the first
// origin, and a caller that should be blamed instead sets it afterwards, as ReadHero and
// ReadGhosts do for a start.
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
        // The layer points into the parsed document, which documents_ keeps alive. Files are
        // walked in order, so the scene's own layers end up after the included ones.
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
        // The values are read into locals first, so a camera with a faulty part leaves the earlier
        // one as it was. A size of 0 or less is refused.
        if (t == nullptr || !ReadNumber(t->get("size"), size) || size <= 0 ||
            !ReadNumber(t->get("x"), at.x) || !ReadNumber(t->get("y"), at.y)) {
            Fail(file, *cam, "camera takes { size = half the visible height, x = ..., y = ... }");
            return;
        }
        result_.scene->camera().orthographicSize = size;
        result_.scene->camera().position = at;
    }
}

// Rewrites [hero] into the form of an [[object]] named "Nomlet", so the later stages need no case
// of their own: { start = S, speed = 5 } becomes position = S with a Nomlet table holding speed =
// 5.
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
    // The layer keeps a bare pointer. Moving the unique_ptr into owned_ leaves the table at its
    // address, so the pointer stays valid for the later stages.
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
    // Short names of a [[ghost]] and the Ghost fields they stand for. Other keys pass through
    // unchanged, so a misspelt one is reported later by ApplyComponents as an unknown field.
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
                // One `start` sets both the object's place and the junction field, which
                // CheckGhost later requires to agree.
                ghost.insert_or_assign("startingPosition", value);
            } else if (const auto it = kRenamed.find(k); it != kRenamed.end()) {
                ghost.insert_or_assign(it->second, value);
            } else {
                ghost.insert_or_assign(k, value);
            }
        }
        // Inserted even when empty, so a ghost with nothing but a name still gets its component.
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

// Puts one layer's own settings on an object. Layers come in order and a missing key changes
// nothing, so the last layer that gives a setting wins.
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
        // Set even after a fault; the recorded error makes Finish drop the scene, so a half-read
        // value is not kept. The same holds for the rotation below.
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
    // A layer that gives a tag decides for itself, and a tag left by an earlier layer stays, since
    // the object is then no longer "Untagged".
    if (ui && t.get("tag") == nullptr && o.tag() == "Untagged") {
        o.SetTag("UIElements");  // the user interface never enters the board grid
    }
}

// Runs twice for a layer: with setFields false it just makes the components exist, with true it
// fills them in. A field that names another object's component can then find it, whatever the
// order of the declarations.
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
            // Told in the second pass alone, so the fault is not listed twice.
            if (setFields) {
                Fail(file, *n, std::string(kind.name) + " takes a table of its fields");
            }
            continue;
        }
        engine::Component& c = kind.addOrGet(o);
        if (!setFields) {
            continue;
        }
        FieldContext ctx{*result_.scene, result_.info.maze ? &*result_.info.maze : nullptr,
                         file,           result_.errors,
                         currentLine_,   &result_.info.names};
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

// The scene's file and every file it includes, included files first; false when the scene's
// own file cannot be read.
bool Loader::ReadFiles(const std::string& path, Files& files) {
    const std::shared_ptr<const toml::table> root = ParseFile(path);
    if (root == nullptr) {
        return false;
    }
    chain_.push_back(fs_.Canonical(path));
    ReadIncludes(*root, path, files);
    chain_.pop_back();
    // Added after its includes, which makes the scene's own file the last entry; ReadSections
    // relies on that when it takes files.back(). documents_ shares the ownership that keeps these
    // bare pointers valid.
    files.emplace_back(root.get(), path);
    documents_.push_back(root);
    return true;
}

// The camera and the objects of every file; the maze, the hero and the ghosts of the scene's
// own file only.
void Loader::ReadSections(const Files& files, const std::string& path) {
    for (const auto& [doc, file] : files) {
        ReadCamera(*doc, file);
    }
    BuildMaze(*files.back().first, path);
    for (const auto& [doc, file] : files) {
        CollectObjects(*doc, file);
    }
    // These come after the objects, so what [hero] and [[ghost]] say overrides an [[object]] of
    // the same name.
    ReadHero(*files.back().first, path);
    ReadGhosts(*files.back().first, path);
    for (const auto& [key, value] : *files.back().first) {
        const std::string_view k = key.str();
        if (k != "scene" && k != "maze" && k != "object" && k != "hero" && k != "ghost") {
            Fail(path, value, "\"" + std::string(k) + "\" is not a section of a scene file");
        }
    }
}

void Loader::CreateObjects() {
    engine::Scene& scene = *result_.scene;
    for (const Declaration& s : declarations_) {
        engine::SceneObject& o = scene.CreateObject(s.name);
        // Keyed by the object's address: the scene check looks the object up here to put a fault
        // at its line.
        result_.info.origin[&o] = s.origin;
    }
}

void Loader::SetParent(engine::SceneObject& o, const Layer& layer) {
    const auto* parent = layer.table->get("parent");
    if (parent == nullptr) {
        return;
    }
    const auto* pname = parent->as_string();
    engine::SceneObject* p = pname != nullptr ? result_.scene->FindAny(pname->get()) : nullptr;
    if (p == nullptr || p == &o) {
        Fail(layer.file, *parent, "parent must name another scene object");
        return;
    }
    // Climbs from the wanted parent to the root. If B already hangs under A, giving A the parent B
    // climbs from B to A and stops there. Earlier links passed the same test, so the climb comes
    // to an end.
    for (engine::SceneObject* up = p; up != nullptr; up = up->parent()) {
        if (up == &o) {
            Fail(layer.file, *parent, "parent would make a loop");
            return;
        }
    }
    o.SetParent(p);
}

void Loader::SetParents() {
    for (const Declaration& s : declarations_) {
        engine::SceneObject* o = result_.scene->FindAny(s.name);
        for (const Layer& layer : s.layers) {
            SetParent(*o, layer);
        }
    }
}

// Every declaration's own settings first, then the components of every object, then their
// fields: a field may name a component of any object. A few declarations a step.
void Loader::ApplySome() {
    engine::Scene& scene = *result_.scene;
    const std::size_t end = std::min(nextDeclaration_ + kDeclarationsAStep, declarations_.size());
    for (; nextDeclaration_ < end; ++nextDeclaration_) {
        const Declaration& s = declarations_[nextDeclaration_];
        engine::SceneObject* o = scene.FindAny(s.name);
        currentLine_ = s.origin.line;
        for (const Layer& layer : s.layers) {
            if (stage_ == Stage::Declarations) {
                Apply(*o, layer);
            } else {
                ApplyComponents(*o, layer, stage_ == Stage::Fields);
            }
        }
    }
    // The step that handles the last declaration also moves to the next stage and starts the index
    // over. Without declarations the three stages still pass, one a step.
    if (nextDeclaration_ == declarations_.size()) {
        nextDeclaration_ = 0;
        stage_ = stage_ == Stage::Declarations ? Stage::Components
                 : stage_ == Stage::Components ? Stage::Fields
                                               : Stage::Buttons;
    }
}

void Loader::BindButtons() {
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
}

// Does the whole load in one call. Begin answers true even for an unreadable file; Step then ends
// at once and Finish hands back the errors.
LoadResult Loader::Load(const std::string& path, std::string name, int buildIndex) {
    if (Begin(path, std::move(name), buildIndex)) {
        while (Step()) {
        }
    }
    return Finish();
}

bool Loader::Begin(const std::string& path, std::string name, int buildIndex) {
    path_ = path;
    result_.info.file = path;
    result_.scene = std::make_unique<engine::Scene>(std::move(name), buildIndex, engine_);
    const bool read = ReadFiles(path, files_);
    // A file was put off to be parsed later, so this Loader's reading is partial. False tells the
    // caller to start over with a new Loader.
    if (deferred_) {
        stage_ = Stage::Done;
        return false;
    }
    stage_ = read ? Stage::Objects : Stage::Done;
    if (!read) {
        result_.scene.reset();
    }
    return true;
}

bool Loader::Step() {
    switch (stage_) {
        case Stage::Objects:
            ReadSections(files_, path_);
            // Faults so far, including those of reading the files, end the load before objects are
            // made. Faults of the later stages are gathered to the end and dealt with by Finish.
            if (!result_.errors.empty()) {
                result_.scene.reset();
                stage_ = Stage::Done;
                return false;
            }
            CreateObjects();
            SetParents();
            LinkMaze();
            stage_ = Stage::Declarations;
            return true;
        case Stage::Declarations:
        case Stage::Components:
        case Stage::Fields:
            ApplySome();
            return true;
        case Stage::Buttons:
            BindButtons();
            stage_ = Stage::Done;
            return false;
        case Stage::Done:
            break;
    }
    return false;
}

LoadResult Loader::Finish() {
    if (!result_.errors.empty()) {
        result_.scene.reset();
    }
    return std::move(result_);
}

}  // namespace game::loader

namespace game {

using loader::Loader;

namespace {

// A scene's own folder, then the game's scenes, so that a scene kept elsewhere (a test's
// fixture, a player's own level) can include the shared files and override only what it needs.
std::vector<std::string> SearchPath(engine::FileSystem& fs, const std::string& sceneFolder,
                                    const std::string& game) {
    std::vector<std::string> path{sceneFolder};
    if (!game.empty() && fs.Canonical(sceneFolder) != fs.Canonical(game)) {
        path.push_back(game);
    }
    return path;
}

}  // namespace

// parsed_ is lent to the Loaders made here and outlives them, so files parsed for one scene can
// serve the next. `check` affects Build and StartBuild; Load and LoadFile do not run CheckScene.
SceneFiles::SceneFiles(std::string dataDir, bool check, std::string gameScenes,
                       engine::FileSystem& fs)
    : dataDir_(std::move(dataDir)),
      gameScenes_(std::move(gameScenes)),
      check_(check),
      fs_(fs),
      parsed_(std::make_unique<loader::ParsedFiles>()) {}

// Defined here, where ParsedFiles is a complete type, as the unique_ptr needs to destroy it.
SceneFiles::~SceneFiles() = default;

LoadResult SceneFiles::Load(std::string_view name, int buildIndex, engine::Engine& engine) {
    // The name becomes part of a path, so it is limited to characters that cannot lead to another
    // folder.
    if (!loader::SafeSceneName(name)) {
        LoadResult r;
        r.errors.push_back(std::string(name) + ": a scene name is letters, digits, '_' and '-'");
        return r;
    }
    Loader loader(SearchPath(fs_, dataDir_, gameScenes_), engine, fs_, parsed_.get());
    return loader.Load(dataDir_ + "/" + std::string(name) + ".toml", std::string(name), buildIndex);
}

// Takes the scene's name from the path: "levels/Cave.toml" gives the name "Cave" and the folder
// "levels", and a path without a slash gives ".". That folder is searched for includes before the
// game's scenes.
LoadResult SceneFiles::LoadFile(const std::string& path, int buildIndex, engine::Engine& engine) {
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
    Loader loader(SearchPath(fs_, dir, gameScenes_), engine, fs_, parsed_.get());
    return loader.Load(path, name, buildIndex);
}

LoadResult LoadSceneFile(const std::string& path, int buildIndex, engine::Engine& engine,
                         const std::string& gameScenes) {
    return SceneFiles(gameScenes, false, gameScenes).LoadFile(path, buildIndex, engine);
}

LoadResult LoadScene(const std::string& dataDir, std::string_view name, int buildIndex,
                     engine::Engine& engine, const std::string& gameScenes) {
    return SceneFiles(dataDir, false, gameScenes).Load(name, buildIndex, engine);
}

// A scene of the data folder built as Build builds it, a piece a step when asked to.
class SceneFiles::Building final : public engine::SceneBuild {
  public:
    Building(SceneFiles& files, std::string_view name, int buildIndex, engine::Engine& engine,
             bool inPieces)
        : files_(files), name_(name), buildIndex_(buildIndex), engine_(engine) {
        // A budget is what lets a Loader put files off; without one a single Begin reads them all.
        if (inPieces) {
            budget_.emplace();
        }
    }

    // Moves through three states: no Loader yet, a Loader at work, a result. The scene check is a
    // step of its own, and it runs in the first call that answers false.
    bool Step() override {
        if (result_) {
            if (!checked_) {
                checked_ = true;
                Check();
            }
            return false;
        }
        if (loader_) {
            if (!loader_->Step()) {
                result_ = loader_->Finish();
                loader_.reset();
            }
            return true;
        }
        if (!loader::SafeSceneName(name_)) {
            result_ = files_.Load(name_, buildIndex_, engine_);  // refused, with the reason
            return true;
        }
        // Read from the start again while a file is still unparsed: each file parsed is kept,
        // so the last reading reads them all as one reading of them all would.
        if (budget_) {
            budget_->waiting.clear();
        }
        auto loader = MakeLoader();
        // The code after this block relies on false meaning that a file was put off: it needs
        // budget_ to be set and `waiting` to hold an entry.
        if (loader->Begin(files_.dataDir_ + "/" + name_ + ".toml", name_, buildIndex_)) {
            loader_ = std::move(loader);
            return true;
        }
        // The smallest first: in a page the parser's first runs are its slowest (its code not
        // yet compiled for speed), and the large files are better left until it is warm.
        const auto& waiting = budget_->waiting;
        const std::string next =
            std::min_element(waiting.begin(), waiting.end(), [](const auto& a, const auto& b) {
                return a.second < b.second;
            })->first;
        budget_->tried.insert(next);
        // This Loader is thrown away; what it parsed stays in files_.parsed_ for the next reading.
        MakeLoader()->Parse(next);
        return true;
    }

    // May be called at any point, since it first runs the steps that remain; Step answers false
    // only once result_ is set. The scene is moved out, so a build can be taken once.
    std::unique_ptr<engine::Scene> Take(std::string& error) override {
        while (Step()) {
        }
        LoadResult& r = *result_;
        if (!r.scene) {
            error = r.errors.empty() ? name_ + ": cannot be loaded" : r.errors.front();
            // Three errors give the first one followed by " (and 2 more)".
            if (r.errors.size() > 1) {
                error += " (and " + std::to_string(r.errors.size() - 1) + " more)";
            }
            return nullptr;
        }
        r.scene->builtFrom = std::move(r.info.sources);
        return std::move(r.scene);
    }

  private:
    std::unique_ptr<Loader> MakeLoader() {
        return std::make_unique<Loader>(SearchPath(files_.fs_, files_.dataDir_, files_.gameScenes_),
                                        engine_, files_.fs_, files_.parsed_.get(),
                                        budget_ ? &*budget_ : nullptr);
    }
    void Check() {
        LoadResult& r = *result_;
        if (r.scene && files_.check_) {
            r.errors = CheckScene(*r.scene, r.info);
            if (!r.errors.empty()) {
                r.scene.reset();
            }
        }
    }

    // Kept by reference, so the SceneFiles must outlive a build it started; the name is copied.
    SceneFiles& files_;
    std::string name_;
    int buildIndex_;
    engine::Engine& engine_;
    std::optional<loader::ParseBudget> budget_;  // none: every file read in one reading
    std::unique_ptr<Loader> loader_;             // reading and making the scene
    std::optional<LoadResult> result_;           // once made
    bool checked_{false};
};

std::unique_ptr<engine::Scene> SceneFiles::Build(std::string_view name, int buildIndex,
                                                 engine::Engine& engine, std::string& error) {
    return Building(*this, name, buildIndex, engine, /*inPieces=*/false).Take(error);
}

std::unique_ptr<engine::SceneBuild> SceneFiles::StartBuild(std::string_view name, int buildIndex,
                                                           engine::Engine& engine) {
    return std::make_unique<Building>(*this, name, buildIndex, engine, /*inPieces=*/true);
}

bool SceneFiles::StillCurrent(const engine::Scene& scene) {
    // A scene with no recorded sources cannot be compared, so it counts as out of date. So does
    // one whose file can no longer be read or differs in a single byte.
    if (scene.builtFrom.empty()) {
        return false;
    }
    std::string text;
    std::string error;
    for (const auto& [path, was] : scene.builtFrom) {
        if (!fs_.Read(path, Loader::kMostSceneBytes, text, error) || text != was) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> SceneFiles::NextOf(const engine::Scene& active) const {
    // The endless scene is offered for any active scene. While it is active itself "GameMenu2"
    // joins it; from a puzzle level, the following level, if there is one, and "GameMenu1" do.
    std::vector<std::string> next{std::string(kEndlessScene)};
    const int level = LevelNumberOf(active.name());
    if (active.name() == kEndlessScene) {
        next.emplace_back("GameMenu2");
    } else if (level >= kFirstPuzzleLevel) {
        // A negative build index wraps in this cast, but the test of the sign below rejects it
        // before the table is read. The next entry counts only if its level number is higher, so
        // from level 3 an entry of level 4 is added and one of level 2 is not.
        const auto index = static_cast<std::size_t>(active.buildIndex()) + 1;
        if (active.buildIndex() >= 0 && index < std::size(kSceneTable) &&
            LevelNumberOf(kSceneTable[index]) > level) {
            next.emplace_back(kSceneTable[index]);
        }
        next.emplace_back("GameMenu1");
    }
    return next;
}

void UseSceneTable(engine::SceneManager& scenes) {
    // NextOf uses a scene's build index as an index into the same table, so the build order has to
    // be this table unchanged.
    scenes.SetBuildOrder(std::vector<std::string>(std::begin(kSceneTable), std::end(kSceneTable)));
}

}  // namespace game
