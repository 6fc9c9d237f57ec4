/*
 * Gives each puzzle-progress setting a getter and setter over two shared helpers, Write and Read,
 * which go straight to the store handed in through Use. Use has to run first, since both helpers
 * dereference that pointer and it starts as null.
 */
#include "game/frontend/Prefrence.hpp"

#include "engine/SettingsStore.hpp"

namespace game {

void Prefrence::Write(const char* key, std::int32_t value) {
    store_->SetInt(key, value);
    // Saving here means no setter needs a flush of its own.
    store_->Save();
}

std::int32_t Prefrence::Read(const char* key) {
    return store_->GetInt(key);
}

void Prefrence::setSound(std::int32_t sound) {
    Write(keys::kSoundPrefs, sound);
}
std::int32_t Prefrence::getSound() {
    return Read(keys::kSoundPrefs);
}
void Prefrence::setLevel(std::int32_t level) {
    Write(keys::kLevelPref, level);
}
std::int32_t Prefrence::getLevel() {
    return Read(keys::kLevelPref);
}
void Prefrence::setCurrentLevel(std::int32_t level) {
    Write(keys::kCurrentLevel, level);
}
std::int32_t Prefrence::getCurrentLevel() {
    return Read(keys::kCurrentLevel);
}
void Prefrence::setcompletelevel(std::int32_t level) {
    Write(keys::kCompleteLevel, level);
}
std::int32_t Prefrence::getCompleteLevel() {
    return Read(keys::kCompleteLevel);
}

}  // namespace game
