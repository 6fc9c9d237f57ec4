#include "app/web/PersistedStore.hpp"

#include <emscripten.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "engine/FileSystem.hpp"
#include "engine/store/FileSettingsStore.hpp"

namespace web {
namespace {

constexpr const char* kSettings = PersistedStore::kPath;
// As the desktop store: a write that failed is tried again this often until it lands.
constexpr double kRetryMs = 1000.0;

std::optional<std::int32_t> Lookup(const std::map<std::string, std::int32_t, std::less<>>& values,
                                   const std::string& key) {
    const auto found = values.find(key);
    if (found == values.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace

void PersistedStore::Load() {
    holding_ = HeldHere();
    if (!holding_) {
        report_(
            "the settings are held by another tab of the game; this tab's progress is not "
            "saved until that tab closes");
    }
    const bool keptAside = ReadFile(*this);
    base_ = values_;
    if (keptAside) {
        Save();  // every value that could be read, written back at once
    }
}

bool PersistedStore::ReadFile(engine::SettingsStore& into) {
    if (::access(kSettings, F_OK) != 0) {
        return false;  // a fresh browser profile
    }
    // Bounded as on the desktop: the stored file could have been put there by anything.
    std::string text;
    std::string error;
    if (!engine::ReadBounded(kSettings, engine::FileSettingsStore::kMostFileBytes, text, error)) {
        error = std::string(kSettings) + ": cannot be read (" + error + ")";
    } else if (engine::FileSettingsStore::Parse(text, kSettings, into, error)) {
        return false;
    }
    if (!holding_) {
        report_(error + " (left as it is for the tab that holds the settings)");
        return false;
    }
    // Kept aside rather than overwritten, so what it held can still be looked at; every value
    // that could be read is kept.
    report_(error + " (kept as " + std::string(kSettings) + ".unreadable; every other value kept)");
    std::rename(kSettings, (std::string(kSettings) + ".unreadable").c_str());
    return true;
}

bool PersistedStore::savesFailing() const {
    return !holding_ || failing_ ||
           EM_ASM_INT({ return Module.orbivaleSavesFailing ? 1 : 0; }) != 0;
}

bool PersistedStore::HeldHere() {
    return EM_ASM_INT({ return Module.orbivaleHolder.held ? 1 : 0; }) != 0;
}

void PersistedStore::Save() {
    // A tab that does not hold the settings must not write over the holder's with its own
    // view; under a lease the holder's claim is checked afresh (and renewed) here.
    if (!holding_ || EM_ASM_INT({ return Module.orbivaleHolder.mayWrite() ? 1 : 0; }) == 0) {
        return;
    }
    WriteFile();
}

void PersistedStore::WriteFile() {
    const std::string temp = std::string(kSettings) + ".new";
    bool written = false;
    std::string problem;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << engine::FileSettingsStore::Serialise(*this);
        written = static_cast<bool>(out.flush());
        problem = "the settings could not be written to " + temp;
    }
    if (written && std::rename(temp.c_str(), kSettings) != 0) {
        written = false;
        problem = "the settings could not be put in place at " + std::string(kSettings);
    }
    if (!written) {
        if (!failing_) {
            report_(problem + "; trying again each second");
        }
        failing_ = true;
        retryAt_ = emscripten_get_now() + kRetryMs;
        return;
    }
    if (failing_) {
        report_("the settings are written again");
    }
    failing_ = false;
    base_ = values_;
    // Out to IndexedDB; a write that fails there is tried again each second by the page.
    EM_ASM({ Module.orbivaleHolder.write(); });
}

bool PersistedStore::Tend(bool quiet) {
    if (holding_ && !HeldHere()) {
        holding_ = false;
        report_("another tab of the game took the settings over; this tab's progress is not saved");
    }
    if (!holding_) {
        return quiet && HeldHere() && EM_ASM_INT({ return Module.orbivaleHolder.reread(); }) == 2 &&
               TakeOver();
    }
    if (failing_ && emscripten_get_now() >= retryAt_) {
        Save();
    }
    return false;
}

// What the other tab stored is the ground; a value this tab changed goes on top of it only
// where the other tab left that value as this tab last saw it, so nothing it saved is undone.
bool PersistedStore::TakeOver() {
    holding_ = true;
    engine::SettingsStore stored;
    const bool keptAside = ReadFile(stored);
    Values merged = stored.values();
    int lost = 0;
    for (const auto& [key, value] : values_) {
        const std::optional<std::int32_t> was = Lookup(base_, key);
        if (was == value) {
            continue;  // unchanged here
        }
        if (Lookup(merged, key) == was) {
            merged[key] = value;
        } else {
            ++lost;
        }
    }
    const bool rewrite = keptAside || merged != stored.values();
    const bool changed = merged != values_;
    values_ = std::move(merged);
    base_ = stored.values();
    report_("this tab now holds the settings and saves its progress" +
            (lost > 0 ? "; " + std::to_string(lost) +
                            " values changed in both tabs are kept as the other tab saved them"
                      : std::string()));
    if (rewrite) {
        Save();
    }
    return changed;
}

}  // namespace web
