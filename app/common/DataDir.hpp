#pragma once

#include <string>

namespace common {

// The scenes folder of the running program: share/orbivale/scenes beside the folder its binary
// sits in, as `cmake --install` and the Debian package lay it out (the build tree mirrors that
// layout with a link to the source's scenes). Empty when there is none; `--data` names another.
[[nodiscard]] std::string InstalledDataDir();

// The one line a program prints, after "PROGRAM: ", when it has no scenes folder.
[[nodiscard]] std::string NoDataDirMessage();

}  // namespace common
