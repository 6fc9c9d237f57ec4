#include <algorithm>

#include "engine/FileSystem.hpp"
#include "engine/TomlDepth.hpp"
#include "game/data/Loader.hpp"

namespace game::loader {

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

// Every file is read whole through the file-system seam; one whose text is what the session
// last parsed under its path is not parsed again.
std::shared_ptr<const toml::table> Loader::ParseFile(const std::string& path) {
    // A file that is not there has no line of its own; its first is named so every report reads
    // FILE:LINE.
    if (fs_.IsFolder(path)) {
        // Read as a file, a folder would be an empty scene, refused for what it lacks.
        result_.errors.push_back(path + ":1: a folder, not a scene file");
        return nullptr;
    }
    std::string text;
    std::string error;
    if (!fs_.Read(path, kMostSceneBytes, text, error)) {
        result_.errors.push_back(path + ":1: cannot be read: " + error);
        return nullptr;
    }
    result_.info.sources.emplace_back(path, text);
    if (parsed_ != nullptr) {
        const std::lock_guard lock(parsed_->guard);
        if (const auto it = parsed_->files.find(path);
            it != parsed_->files.end() && it->second.text == text) {
            return it->second.table;
        }
    }
    if (budget_ != nullptr && !budget_->tried.contains(path)) {
        budget_->waiting.emplace_back(path, text.size());
        deferred_ = true;
        return nullptr;
    }
    if (const std::size_t deep = engine::TooDeepLine(text); deep != 0) {
        result_.errors.push_back(path + ':' + std::to_string(deep) +
                                 ": keys or tables nest more than " +
                                 std::to_string(engine::kMostTomlNesting) + " deep");
        return nullptr;
    }
    auto table = std::make_shared<toml::table>();
    try {
        *table = toml::parse(text, path);
    } catch (const toml::parse_error& e) {
        result_.errors.push_back(path + ':' + std::to_string(e.source().begin.line) + ": " +
                                 std::string(e.description()));
        return nullptr;
    }
    if (parsed_ != nullptr) {
        const std::lock_guard lock(parsed_->guard);
        parsed_->files[path] = ParsedFiles::Parsed{std::move(text), table};
    }
    return table;
}

// Every include, however deep, names a file by its path inside a scene folder and is looked for
// along the search path: the scene's own folder, then the game's scenes. A file's includes come
// before it, so what it says overrides what it includes; a file reached twice is read once.
void Loader::ReadIncludes(const toml::table& doc, const std::string& file, Files& files) {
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
        ReadInclude(item, file, files);
    }
}

void Loader::ReadInclude(const toml::node& item, const std::string& file, Files& files) {
    const auto* rel = item.as_string();
    if (rel == nullptr || !SafeRelativePath(rel->get())) {
        Fail(file, item,
             "include names a file inside the scene folder, such as \"common/level.toml\"");
        return;
    }
    const std::string& name = rel->get();
    std::string found;
    if (!FindInclude(item, file, name, found)) {
        return;
    }
    const std::string canonical = fs_.Canonical(found);
    if (!IncludeFits(item, file, name, canonical)) {
        return;
    }
    if (!included_.insert(canonical).second) {
        return;
    }
    std::shared_ptr<const toml::table> included = ParseFile(found);
    if (included == nullptr) {
        return;
    }
    chain_.push_back(canonical);
    ReadIncludes(*included, found, files);
    chain_.pop_back();
    files.emplace_back(included.get(), found);
    documents_.push_back(std::move(included));
}

// The first file of that name along the search path; false, and said, when there is none or
// it is a folder.
bool Loader::FindInclude(const toml::node& item, const std::string& file, const std::string& name,
                         std::string& found) {
    bool folder = false;
    for (const std::string& dir : searchPath_) {
        const std::string candidate = dir + "/" + name;
        if (fs_.Exists(candidate)) {
            folder = fs_.IsFolder(candidate);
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
        return false;
    }
    if (folder) {
        Fail(file, item,
             "include \"" + name + "\" names a folder (" + found + "), not a scene file");
        return false;
    }
    return true;
}

// False, and said, when including the file would make a loop or nest too deep.
bool Loader::IncludeFits(const toml::node& item, const std::string& file, const std::string& name,
                         const std::string& canonical) {
    if (std::find(chain_.begin(), chain_.end(), canonical) != chain_.end()) {
        std::string loop;
        for (const std::string& f : chain_) {
            loop += f.substr(f.find_last_of('/') + 1) + " -> ";
        }
        Fail(file, item,
             "include \"" + name + "\" makes a loop: " + loop +
                 canonical.substr(canonical.find_last_of('/') + 1));
        return false;
    }
    if (chain_.size() > kMaxIncludeDepth) {
        Fail(file, item,
             "include \"" + name + "\" nests includes more than " +
                 std::to_string(kMaxIncludeDepth) + " files deep");
        return false;
    }
    return true;
}

}  // namespace game::loader
