#include "app/web/PersistedStore.hpp"

#include <emscripten.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/FileSettingsStore.hpp"
#include "engine/FileSystem.hpp"

namespace web {
namespace {

// In the IndexedDB-backed folder that outlives a reload.
constexpr const char* kSettings = "/persist/settings.toml";

}  // namespace

void PersistedStore::Load() {
    if (OtherTab()) {
        failing_ = true;
        report_(
            "the settings are held by another tab of the game; this tab's progress is "
            "not saved");
    }
    if (::access(kSettings, F_OK) != 0) {
        return;  // a fresh browser profile
    }
    // Bounded as on the desktop: the stored file could have been put there by anything.
    std::string text;
    std::string error;
    if (!engine::ReadBounded(kSettings, engine::FileSettingsStore::kMostFileBytes, text, error)) {
        error = std::string(kSettings) + ": cannot be read (" + error + ")";
    } else if (engine::FileSettingsStore::Parse(text, kSettings, *this, error)) {
        return;
    }
    // Kept aside rather than overwritten, so what it held can still be looked at; every value
    // that could be read is kept, and written back at once.
    report_(error + " (kept as " + std::string(kSettings) + ".unreadable; every other value kept)");
    std::rename(kSettings, (std::string(kSettings) + ".unreadable").c_str());
    Save();
}

bool PersistedStore::savesFailing() const {
    return failing_ || EM_ASM_INT({ return Module.orbivaleSavesFailing ? 1 : 0; }) != 0;
}

bool PersistedStore::OtherTab() {
    return EM_ASM_INT({ return Module.orbivaleOtherTab ? 1 : 0; }) != 0;
}

void PersistedStore::Save() {
    if (OtherTab()) {
        return;  // that tab's saves must not be overwritten with this one's view
    }
    failing_ = true;  // until this save is in place
    const std::string temp = std::string(kSettings) + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << engine::FileSettingsStore::Serialise(*this);
        if (!out.flush()) {
            report_("the settings could not be written to " + temp);
            return;
        }
    }
    if (std::rename(temp.c_str(), kSettings) != 0) {
        report_("the settings could not be put in place at " + std::string(kSettings));
        return;
    }
    failing_ = false;
    // A sync asked for while one is running is run once more after it, so the last
    // values always reach IndexedDB, and two syncs never overlap.
    EM_ASM({
        if (Module.orbivaleSyncing) {
            Module.orbivaleSyncAgain = true;
            return;
        }
        Module.orbivaleSyncing = true;
        var run = function() {
            FS.syncfs(
                false, function(err) {
                    if (err)
                        console.warn('orbivale: the settings did not reach IndexedDB', err);
                    Module.orbivaleSavesFailing = !!err;
                    if (Module.orbivaleSyncAgain) {
                        Module.orbivaleSyncAgain = false;
                        run();
                    } else {
                        Module.orbivaleSyncing = false;
                        Module.orbivaleSaves = (Module.orbivaleSaves || 0) + 1;
                    }
                });
        };
        run();
    });
}

}  // namespace web
