#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/FileSystem.hpp"
#include "engine/SettingsStore.hpp"

namespace engine {

// Settings kept in a small, human-readable text file: one `"key" = value` line per key.
class FileSettingsStore final : public SettingsStore {
  public:
    using Report = std::function<void(std::string_view)>;

    FileSettingsStore(std::string path, Report report, FileSystem& fs = FileSystem::Real());

    // Reads the file. A missing file is a fresh install. A file that cannot be used is reported
    // in one line, kept aside under a name that nothing overwrites, and play starts from defaults.
    void Load();
    // Replaces the file in one step (a temporary file, synced, then renamed over it), so a kill
    // at any instant leaves the old file or the new one, never a torn one.
    void Save() override;

    [[nodiscard]] const std::string& path() const noexcept { return path_; }
    [[nodiscard]] static std::string Serialise(const SettingsStore& store);
    // Parses `text`; on failure returns false with "FILE:LINE: what is wrong" in `error`.
    static bool Parse(std::string_view text, const std::string& file, SettingsStore& into,
                      std::string& error);

  private:
    void KeepAside(const std::string& reason);

    std::string path_;
    Report report_;
    FileSystem* fs_;
};

}  // namespace engine
