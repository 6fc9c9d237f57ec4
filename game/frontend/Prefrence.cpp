/*
 * Gives the game's integer settings named accessors that all pass through Write and Read, and
 * gathers the options a replay has to carry. No value is held here, so separate objects on one
 * store see each other's writes.
 */
#include "game/frontend/Prefrence.hpp"

#include "engine/store/SettingsStore.hpp"

namespace game {

// Const because only the store behind the pointer changes, which lets temporaries write. Saving
// follows each set, so two setters in a row save twice.
void Prefrence::Write(const char* key, std::int32_t value) const {
    store_->SetInt(key, value);
    store_->Save();
}

std::int32_t Prefrence::Read(const char* key) const {
    return store_->GetInt(key);
}

void Prefrence::setSound(std::int32_t sound) const {
    Write(keys::kSoundPrefs, sound);
}
std::int32_t Prefrence::getSound() const {
    return Read(keys::kSoundPrefs);
}
void Prefrence::setLevel(std::int32_t level) const {
    Write(keys::kLevelPref, level);
}
std::int32_t Prefrence::getLevel() const {
    return Read(keys::kLevelPref);
}
void Prefrence::setCurrentLevel(std::int32_t level) const {
    Write(keys::kCurrentLevel, level);
}
std::int32_t Prefrence::getCurrentLevel() const {
    return Read(keys::kCurrentLevel);
}
void Prefrence::setcompletelevel(std::int32_t level) const {
    Write(keys::kCompleteLevel, level);
}
std::int32_t Prefrence::getCompleteLevel() const {
    return Read(keys::kCompleteLevel);
}

std::vector<std::pair<std::string, std::int32_t>> PlayOptions(const Prefrence& prefs) {
    std::vector<std::pair<std::string, std::int32_t>> options;
    // Pairs come out in the order of the key list, one for every key, whether or not the player
    // ever changed it.
    for (const char* key : keys::kPlayOptionKeys) {
        options.emplace_back(key, prefs.Read(key));
    }
    return options;
}

}  // namespace game
