#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/Bindings.hpp"

namespace engine {
class SettingsStore;
}  // namespace engine

namespace game::controls {

// The keys and pad buttons the player gave each action, kept under keys of their own that name
// the key or button by its stable name (engine::KeyName, engine::PadName), so a file means the
// same on every platform and reads plainly:
//
//   "OptionKeyUp.I" = 1          I is the first key that steers up
//   "OptionKeyUp.W" = 2          W the second
//   "OptionPadPause.y" = 1       the pad's Y pauses
//
// 0 stands for a key given up. An action with no such key, or only zeros, has its defaults.
inline constexpr std::string_view kKeyPrefix = "OptionKey";
inline constexpr std::string_view kPadPrefix = "OptionPad";

// "Up", "Down", "Left", "Right", "Pause", "Press": the action's part of its keys' names.
[[nodiscard]] std::string_view ActionName(engine::Action action);
// "UP", "DOWN", ...: the action as the page says it.
[[nodiscard]] std::string ActionWords(engine::Action action);

using Report = std::function<void(std::string_view)>;
// The bindings the store holds. The file may have been edited by hand: an action whose entries
// name an unknown key, a slot twice, or a key an earlier action has, takes its defaults, with
// one line to `report` (if given) naming the file and line; where even its defaults would
// share a key, every action takes its defaults. Nothing is written back: the entries stay as
// they are until the player picks another key for that action.
[[nodiscard]] engine::Bindings Read(const engine::SettingsStore& store, const Report& report = {});
// Stores the actions whose keys or button differ from what the store reads now, and saves.
void Write(engine::SettingsStore& store, const engine::Bindings& bindings);

}  // namespace game::controls
