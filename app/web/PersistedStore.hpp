#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/store/SettingsStore.hpp"

namespace web {

// The settings in the desktop's file format, under the IndexedDB-backed folder. Not the desktop
// store itself: that one hands its writes to a thread, and a page without shared memory has
// none. Nor is its journal needed: the browser's files live in memory and only a write to
// IndexedDB makes them last, so each Save rewrites the file and then asks for that write.
//
// One tab holds the settings (app/web/settings-holder.js elects it); the others play on what
// was stored when they opened and save nothing until the holder goes and they are handed it.
class PersistedStore final : public engine::SettingsStore {
  public:
    using Report = std::function<void(std::string_view)>;
    explicit PersistedStore(Report report) : report_(std::move(report)) {}

    // In the IndexedDB-backed folder that outlives a reload.
    static constexpr const char* kPath = "/persist/settings.toml";

    void Load();

    // Another tab holds the settings, or the last write to memory or to IndexedDB failed.
    [[nodiscard]] bool savesFailing() const override;
    // The settings are this tab's to write, by the election's latest word.
    [[nodiscard]] static bool HeldHere();

    void Save() override;

    // Called every frame. Tries a failed write again each second, as the desktop store does.
    // Once this tab is handed the settings and `quiet` (no level in play, whose game keeps
    // values of its own, such as the best it is racing), reads them again, keeps this tab's own
    // changes where the other tab left a value alone, and saves from then on. A tab that lost
    // the settings stops saving and says so. True when a takeover changed the values, so what
    // the page shows of them is out of date.
    bool Tend(bool quiet);

  private:
    using Values = std::map<std::string, std::int32_t, std::less<>>;

    // Reads the stored file into `into`; true when it holds a value that could not be read,
    // which the holder keeps aside.
    bool ReadFile(engine::SettingsStore& into);
    bool TakeOver();
    void WriteFile();

    Report report_;
    bool holding_{false};  // this tab writes the settings
    bool failing_{false};  // the last write to the in-memory file failed
    double retryAt_{0.0};  // when a failed write is tried again, in the page's milliseconds
    Values base_;          // the values as last read from or written to the stored file
};

}  // namespace web
