#pragma once

#include <functional>
#include <string_view>

#include "engine/SettingsStore.hpp"

namespace web {

// The settings in the desktop's file format, under the IndexedDB-backed folder. Not the desktop
// store itself: that one hands its writes to a thread, and a page without shared memory has
// none. Nor is its journal needed: the browser's files live in memory and only a sync to
// IndexedDB makes them last, so each Save rewrites the file and then asks for that sync.
class PersistedStore final : public engine::SettingsStore {
  public:
    using Report = std::function<void(std::string_view)>;
    explicit PersistedStore(Report report) : report_(std::move(report)) {}

    void Load();

    // Another tab holds the settings (see HoldSettings), or the last write or sync failed.
    [[nodiscard]] bool savesFailing() const override;
    [[nodiscard]] static bool OtherTab();

    void Save() override;

  private:
    Report report_;
    bool failing_{false};
};

}  // namespace web
