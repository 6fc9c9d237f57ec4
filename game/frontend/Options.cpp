/*
 * Reads the player's options from the store, replacing absent or unlisted values with defaults,
 * and hands pace, volumes and bindings to the engine. Nothing is cached, so after a write Apply
 * must run again before the engine follows the new choice.
 */
#include "game/frontend/Options.hpp"

#include <algorithm>

#include "engine/Engine.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/frontend/Controls.hpp"

namespace game::options {

namespace {

// The first element of the list is the default, so reordering a list changes what new players get.
// A stored speed of 90 is not listed and reads as 100.
template <std::size_t N>
std::int32_t OneOf(const engine::SettingsStore& store, const char* key,
                   const std::array<std::int32_t, N>& allowed) {
    if (!store.HasKey(key)) {
        return allowed[0];
    }
    const std::int32_t v = store.GetInt(key);
    return std::find(allowed.begin(), allowed.end(), v) != allowed.end() ? v : allowed[0];
}

std::int32_t Level(const engine::SettingsStore& store, const char* key) {
    // A stored 0 is a valid, silent level, so an absent key has to be told apart from it by
    // HasKey.
    if (!store.HasKey(key)) {
        return 100;
    }
    const std::int32_t v = store.GetInt(key);
    return v >= 0 && v <= 100 ? v : 100;
}

}  // namespace

Choices Read(const engine::SettingsStore& store) {
    Choices c;
    c.speed = OneOf(store, keys::kSpeed, kSpeeds);
    c.lives = OneOf(store, keys::kLives, kLives);
    c.reduceFlash = store.GetInt(keys::kReduceFlash) == 1;
    c.soundLevel = Level(store, keys::kSoundLevel);
    c.musicLevel = Level(store, keys::kMusicLevel);
    c.quickSwipe = OneOf(store, keys::kQuickSwipe, kQuickSwipes);
    c.guideSeen = store.GetInt(keys::kGuideSeen) == 1;
    return c;
}

void Apply(engine::Engine& engine, bool inPlay) {
    const Choices c = Read(engine.store());
    // A choice of 85 becomes 0.85 in play. Other scenes set 1 outright, which also undoes the pace
    // a level left behind.
    engine.time().speed = inPlay ? static_cast<float>(c.speed) / 100.0f : 1.0f;
    engine.audioLevels() = {static_cast<float>(c.soundLevel) / 100.0f,
                            static_cast<float>(c.musicLevel) / 100.0f};
    engine.input().SetBindings(controls::Read(engine.store()));
}

std::int32_t StartingLives(const engine::SettingsStore& store) {
    return OneOf(store, keys::kLives, kLives);
}

std::int32_t QuickSwipe(const engine::SettingsStore& store) {
    return OneOf(store, keys::kQuickSwipe, kQuickSwipes);
}

float MazeFlipSeconds(const engine::SettingsStore& store, float fast) {
    // The larger value wins, so a flash that is already slow is not sped up: 0.2 becomes 0.5, but
    // 0.7 stays 0.7.
    return store.GetInt(keys::kReduceFlash) == 1 ? std::max(fast, kReducedMazeFlip) : fast;
}

float BlinkFlipSeconds(const engine::SettingsStore& store, float fast) {
    return store.GetInt(keys::kReduceFlash) == 1 ? std::max(fast, kReducedBlinkFlip) : fast;
}

}  // namespace game::options
