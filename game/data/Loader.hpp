#pragma once

// The scene loader's own parts, shared by the files it is split over: SceneLoader.cpp reads the
// declarations and applies them, LoaderFiles.cpp finds and parses the files, LoaderMaze.cpp
// builds the maze's cells and LoaderParts.cpp the engine's parts of an object.

#include <toml++/toml.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Scene.hpp"
#include "game/data/Fields.hpp"
#include "game/data/SceneLoader.hpp"

namespace engine {
class Button;
struct Colour;
struct UiRect;
struct Vec2;
}  // namespace engine

namespace game::loader {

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

bool SafeRelativePath(std::string_view p);
bool SafeSceneName(std::string_view name);
bool ParseColour(std::string_view s, engine::Colour& out);
bool ReadNumber(const toml::node* n, float& out);
bool ReadPair(const toml::node& n, engine::Vec2& out);
// The files a session's loads have parsed, each kept while its text stays the same: endless
// play loads one scene again after every won level, and parses nothing again.
struct ParsedFiles {
    struct Parsed {
        std::string text;
        std::shared_ptr<const toml::table> table;
    };
    std::mutex guard;  // loads may run off the frame's thread
    std::map<std::string, Parsed, std::less<>> files;
};

// For a load made a piece at a time: a reading of the scene's files parses none the session has
// not parsed yet, but for those parsed (or tried) by an earlier piece; it notes the others, with
// their sizes, and stops short, and one of them is parsed in a piece of its own.
struct ParseBudget {
    std::set<std::string, std::less<>> tried;
    std::vector<std::pair<std::string, std::size_t>> waiting;  // by the last reading
};

class Loader {
  public:
    // Reads through `fs`; keeps what it parses in `parsed`, if given, and parses only what
    // `budget` allows, if given.
    Loader(std::vector<std::string> searchPath, engine::Engine& engine, engine::FileSystem& fs,
           ParsedFiles* parsed, ParseBudget* budget = nullptr)
        : searchPath_(std::move(searchPath)),
          engine_(engine),
          fs_(fs),
          parsed_(parsed),
          budget_(budget) {}

    // Begin, every Step, then Finish.
    LoadResult Load(const std::string& path, std::string name, int buildIndex);
    // Reads the scene's file and what it includes; false when the budget stopped the reading
    // (this loader then has nothing more to do).
    bool Begin(const std::string& path, std::string name, int buildIndex);
    // Parses one file into `parsed`, as a reading would.
    void Parse(const std::string& path) { static_cast<void>(ParseFile(path)); }
    // Makes the next part of the scene; false once it is made (or found to have faults).
    bool Step();
    // The scene made, or the faults found.
    LoadResult Finish();

    // A scene file is a few kilobytes; one past this is refused before it is read.
    static constexpr std::size_t kMostSceneBytes = std::size_t{1} << 20;

  private:
    using Files = std::vector<std::pair<const toml::table*, std::string>>;
    class Part;  // reads the settings of one engine part

    // What Step makes next: the objects, then the declarations applied a few at a time in three
    // rounds (see ApplySome), then the buttons bound.
    enum class Stage : std::uint8_t { Objects, Declarations, Components, Fields, Buttons, Done };
    static constexpr std::size_t kDeclarationsAStep = 32;
    Stage stage_{Stage::Done};
    std::size_t nextDeclaration_{0};
    Files files_;
    std::string path_;
    bool deferred_{false};  // the budget stopped the reading
    void ApplySome();

    static constexpr std::size_t kMaxIncludeDepth = 8;
    void ReadIncludes(const toml::table& doc, const std::string& file, Files& files);
    void ReadInclude(const toml::node& item, const std::string& file, Files& files);
    bool FindInclude(const toml::node& item, const std::string& file, const std::string& name,
                     std::string& found);
    bool IncludeFits(const toml::node& item, const std::string& file, const std::string& name,
                     const std::string& canonical);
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
    bool ReadFiles(const std::string& path, Files& files);
    void ReadSections(const Files& files, const std::string& path);
    void CreateObjects();
    void SetParents();
    void SetParent(engine::SceneObject& o, const Layer& layer);
    void BindButtons();
    Declaration& DeclarationFor(const std::string& name, const SourceLine& origin);
    void CollectObjects(const toml::table& root, const std::string& file);
    void ReadCamera(const toml::table& root, const std::string& file);
    void BuildMaze(const toml::table& root, const std::string& file);
    void BuildCells(const std::string& file);
    void BuildCell(engine::SceneObject& o, const MazeLayout::Square& sq);
    void ReadHero(const toml::table& root, const std::string& file);
    void ReadGhosts(const toml::table& root, const std::string& file);
    void Apply(engine::SceneObject& o, const Layer& layer);
    void ApplyComponents(engine::SceneObject& o, const Layer& layer, bool fields);
    void ApplyPosition(engine::SceneObject& o, const toml::node& v, const std::string& file);
    void ApplyUiRect(engine::UiRect& rect, const toml::table& t, const std::string& file);
    void ApplyEngineParts(engine::SceneObject& o, const toml::table& t, const std::string& file);
    void ApplySprite(engine::SceneObject& o, const Part& part);
    void ApplyAnimator(engine::SceneObject& o, const Part& part);
    void ApplySound(engine::SceneObject& o, const Part& part);
    void ApplyLabel(engine::SceneObject& o, const Part& part);
    void ApplyImage(engine::SceneObject& o, const Part& part);
    void ApplyButton(engine::SceneObject& o, const Part& part);
    void ApplyTrigger(engine::SceneObject& o, const Part& part);
    void LinkMaze();

    std::vector<std::string> searchPath_;  // where includes are looked for, in order
    std::vector<std::string> chain_;       // the files being read, outermost first
    std::set<std::string> included_;       // every file included so far
    engine::Engine& engine_;
    engine::FileSystem& fs_;
    ParsedFiles* parsed_;
    ParseBudget* budget_;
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

}  // namespace game::loader
