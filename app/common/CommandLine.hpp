#pragma once

#include <optional>
#include <string>

#include "app/common/FrameDriver.hpp"
#include "engine/headless/InputScript.hpp"

namespace CLI {
class App;
}

namespace common {

// Reads the command line into `app`'s options. An exit status when the program stops here:
// 0 after printing the help, 2 after printing the fault's first line after "PROGRAM: ".
[[nodiscard]] std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv,
                                                  const char* program);

// Reads the timed input script at `path` (an existing file); on a fault prints
// "FILE:LINE: what is wrong" and gives nothing.
[[nodiscard]] std::optional<engine::InputScript> ReadScript(const std::string& path);

// The frame's script step for `script`, or none when there is no script; `script` must outlive
// the frames.
[[nodiscard]] FrameDriver::Script ScriptStep(std::optional<engine::InputScript>& script);

}  // namespace common
