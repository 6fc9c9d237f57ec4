#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace engine {

// What a key or a pad button may be given to: the four ways, the pause key and the press of the
// button the focus is on.
enum class Action : std::uint8_t { Up, Down, Left, Right, Pause, Press, Count };
inline constexpr std::size_t kActions = static_cast<std::size_t>(Action::Count);
// Each action may have two keys (the arrows and W, A, S, D steer alike) and one pad button.
inline constexpr std::size_t kKeySlots = 2;

// The keys and pad buttons the player gave each action. A key is its place on the keyboard,
// numbered as the USB keyboard tables number it (as SDL's scancodes are), whatever letter the
// layout prints on it; a pad button is numbered in the pad layer's order (A, B, X, Y, Back,
// Guide, Start, the two sticks, the two shoulders, the d-pad's up, down, left and right, ...).
// No key and no button ever serves two actions.
struct Bindings {
    static constexpr std::int32_t kNoKey = 0;
    static constexpr std::int32_t kNoPad = -1;

    std::array<std::array<std::int32_t, kKeySlots>, kActions> keys{};
    std::array<std::int32_t, kActions> pads{};

    // Arrows and W, A, S, D; P pauses; Space presses. The d-pad, Start and A.
    [[nodiscard]] static Bindings Defaults();

    // The action `key` or `button` serves, if any.
    [[nodiscard]] std::optional<Action> KeyAction(std::int32_t key) const noexcept;
    [[nodiscard]] std::optional<Action> PadAction(std::int32_t button) const noexcept;

    [[nodiscard]] bool operator==(const Bindings&) const = default;
};

// The fixed keys and buttons, which no action may take: Escape and a phone's back key, Tab,
// Return, F11 and the pad's B, Back and Guide keep their own meanings, so a player can always
// leave a page, a capture or the game whatever they have given away.
inline constexpr std::int32_t kKeyReturn = 40;
inline constexpr std::int32_t kKeyEscape = 41;
inline constexpr std::int32_t kKeyTab = 43;
inline constexpr std::int32_t kPadB = 1;
inline constexpr std::int32_t kPadBack = 4;

// Keys and buttons by the stable names a settings file keeps them under (the names SDL gives
// them: "W", "Left Shift", "Keypad 8"; "a", "dpup", "leftshoulder") and by the short words the
// options page shows ("W", "L SHIFT", "NUM 8"; "A", "D-PAD UP", "L SHOULDER"). Only keys an
// action may take have names; every other reads as none (an empty name, nullopt).
[[nodiscard]] std::string_view KeyName(std::int32_t key);
[[nodiscard]] std::string_view KeyWords(std::int32_t key);
[[nodiscard]] std::optional<std::int32_t> KeyNamed(std::string_view name);
[[nodiscard]] std::string_view PadName(std::int32_t button);
[[nodiscard]] std::string_view PadWords(std::int32_t button);
[[nodiscard]] std::optional<std::int32_t> PadNamed(std::string_view name);
// Every key and button an action may take, for tests that compare the names with SDL's.
struct NamedInput {
    std::int32_t code;
    std::string_view name;
    std::string_view words;
};
[[nodiscard]] std::span<const NamedInput> BindableKeys();
[[nodiscard]] std::span<const NamedInput> BindablePads();

}  // namespace engine
