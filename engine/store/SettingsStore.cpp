/*
 * Looks up and changes values in one in-memory map, while a separate origin and line table,
 * replaced together by ReadFrom, serves only Where.
 */
#include "engine/store/SettingsStore.hpp"

#include <utility>

namespace engine {

std::int32_t SettingsStore::GetInt(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

bool SettingsStore::HasKey(std::string_view key) const {
    return values_.contains(key);
}

void SettingsStore::SetInt(std::string_view key, std::int32_t value) {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        it->second = value;
    } else {
        // Only a new key costs a string; the lookup compares the view directly.
        values_.emplace(std::string(key), value);
    }
}

std::string SettingsStore::Where(std::string_view key) const {
    const auto it = lines_.find(key);
    return it == lines_.end() ? origin_ : origin_ + ':' + std::to_string(it->second);
}

void SettingsStore::ReadFrom(std::string file, Lines lines) {
    origin_ = std::move(file);
    lines_ = std::move(lines);
}

}  // namespace engine
