/*
 * Turns a program's arguments into an exit status or leave to go on, and its input script into the
 * callable FrameDriver calls before a frame runs; faults go to standard error.
 */
#include "app/common/CommandLine.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>

#include "engine/FileSystem.hpp"

namespace common {

std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv, const char* program) {
    try {
        // CLI11 throws for help as well as for faults, and CallForHelp is itself a ParseError, so
        // it has to be caught first.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        // With no line break find gives npos, and the smaller value, the size, leaves the text
        // whole.
        what.resize(std::min(what.find('\n'), what.size()));
        std::cerr << program << ": " << what << '\n';
        return 2;
    }
    return std::nullopt;
}

std::optional<engine::InputScript> ReadScript(const std::string& path) {
    // Scripts run to a few hundred lines; a pipe (`--input <(...)`) is read as a file is.
    constexpr std::size_t kMostScriptBytes = std::size_t{4} << 20;
    std::string text;
    std::string error;
    if (!engine::ReadBounded(path, kMostScriptBytes, text, error, true)) {
        std::cerr << path << ":1: cannot be read: " << error << '\n';
        return std::nullopt;
    }
    auto script = engine::InputScript::Parse(text, path, error);
    if (!script) {
        std::cerr << error << '\n';
    }
    return script;
}

FrameDriver::Script ScriptStep(std::optional<engine::InputScript>& script) {
    if (!script) {
        // FrameDriver tests for this empty callable and skips the script step.
        return {};
    }
    return [&s = *script](engine::Engine& engine, double time) { return s.ApplyDue(time, engine); };
}

}  // namespace common
