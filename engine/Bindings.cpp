/*
 * Maps key and pad button codes to game actions, and those codes to and from the names and words
 * in two fixed tables. A Bindings value holds two key slots and one pad button per action, and an
 * action is known by its position in those arrays. The tables decide what has a name and what is
 * listed as bindable; the action lookups search only the bindings and never consult the tables.
 * Keys and pad buttons are numbered apart: 11 is H in one table and the d-pad's up in the other.
 */
#include "engine/Bindings.hpp"

#include <algorithm>

namespace engine {

namespace {

using Slots = std::array<std::int32_t, kKeySlots>;

// Keys a player may give an action. Left out: the fixed keys, the system's own (the logo keys,
// Caps Lock, Print Screen, media keys) and the rare ones few keyboards have.
constexpr NamedInput kKeys[] = {
    {4, "A", "A"},
    {5, "B", "B"},
    {6, "C", "C"},
    {7, "D", "D"},
    {8, "E", "E"},
    {9, "F", "F"},
    {10, "G", "G"},
    {11, "H", "H"},
    {12, "I", "I"},
    {13, "J", "J"},
    {14, "K", "K"},
    {15, "L", "L"},
    {16, "M", "M"},
    {17, "N", "N"},
    {18, "O", "O"},
    {19, "P", "P"},
    {20, "Q", "Q"},
    {21, "R", "R"},
    {22, "S", "S"},
    {23, "T", "T"},
    {24, "U", "U"},
    {25, "V", "V"},
    {26, "W", "W"},
    {27, "X", "X"},
    {28, "Y", "Y"},
    {29, "Z", "Z"},
    {30, "1", "1"},
    {31, "2", "2"},
    {32, "3", "3"},
    {33, "4", "4"},
    {34, "5", "5"},
    {35, "6", "6"},
    {36, "7", "7"},
    {37, "8", "8"},
    {38, "9", "9"},
    {39, "0", "0"},
    {42, "Backspace", "BACKSP."},
    {44, "Space", "SPACE"},
    {45, "-", "-"},
    {46, "=", "="},
    {47, "[", "["},
    {48, "]", "]"},
    {49, "\\", "\\"},
    {50, "#", "#"},
    {51, ";", ";"},
    {52, "'", "'"},
    {53, "`", "`"},
    {54, ",", ","},
    {55, ".", "."},
    {56, "/", "/"},
    {58, "F1", "F1"},
    {59, "F2", "F2"},
    {60, "F3", "F3"},
    {61, "F4", "F4"},
    {62, "F5", "F5"},
    {63, "F6", "F6"},
    {64, "F7", "F7"},
    {65, "F8", "F8"},
    {66, "F9", "F9"},
    {67, "F10", "F10"},
    {69, "F12", "F12"},
    {73, "Insert", "INSERT"},
    {74, "Home", "HOME"},
    {75, "PageUp", "PAGE UP"},
    {76, "Delete", "DELETE"},
    {77, "End", "END"},
    {78, "PageDown", "PAGE DN"},
    {79, "Right", "RIGHT"},
    {80, "Left", "LEFT"},
    {81, "Down", "DOWN"},
    {82, "Up", "UP"},
    {84, "Keypad /", "NUM /"},
    {85, "Keypad *", "NUM *"},
    {86, "Keypad -", "NUM -"},
    {87, "Keypad +", "NUM +"},
    {89, "Keypad 1", "NUM 1"},
    {90, "Keypad 2", "NUM 2"},
    {91, "Keypad 3", "NUM 3"},
    {92, "Keypad 4", "NUM 4"},
    {93, "Keypad 5", "NUM 5"},
    {94, "Keypad 6", "NUM 6"},
    {95, "Keypad 7", "NUM 7"},
    {96, "Keypad 8", "NUM 8"},
    {97, "Keypad 9", "NUM 9"},
    {98, "Keypad 0", "NUM 0"},
    {99, "Keypad .", "NUM ."},
    {224, "Left Ctrl", "L CTRL"},
    {225, "Left Shift", "L SHIFT"},
    {226, "Left Alt", "L ALT"},
    {228, "Right Ctrl", "R CTRL"},
    {229, "Right Shift", "R SHIFT"},
    {230, "Right Alt", "R ALT"},
};

// Pad buttons a player may give an action: all but B, Back and Guide.
constexpr NamedInput kPads[] = {
    {0, "a", "A"},
    {2, "x", "X"},
    {3, "y", "Y"},
    {6, "start", "START"},
    {7, "leftstick", "L STICK"},
    {8, "rightstick", "R STICK"},
    {9, "leftshoulder", "L SHOULDER"},
    {10, "rightshoulder", "R SHOULDER"},
    {11, "dpup", "D-PAD UP"},
    {12, "dpdown", "D-PAD DOWN"},
    {13, "dpleft", "D-PAD LEFT"},
    {14, "dpright", "D-PAD RIGHT"},
    {15, "misc1", "MISC"},
    {16, "paddle1", "PADDLE 1"},
    {17, "paddle2", "PADDLE 2"},
    {18, "paddle3", "PADDLE 3"},
    {19, "paddle4", "PADDLE 4"},
};

// Linear search; the pointer leads into the table itself, which lasts as long as the program, so
// callers may hand out views of its text.
const NamedInput* ByCode(std::span<const NamedInput> table, std::int32_t code) {
    const auto at = std::find_if(table.begin(), table.end(),
                                 [code](const NamedInput& n) { return n.code == code; });
    return at != table.end() ? &*at : nullptr;
}

// Matches `name` exactly, case included, and not `words`: among the keys "Space" gives 44, while
// "SPACE" gives nothing.
std::optional<std::int32_t> ByName(std::span<const NamedInput> table, std::string_view name) {
    const auto at = std::find_if(table.begin(), table.end(),
                                 [name](const NamedInput& n) { return n.name == name; });
    return at != table.end() ? std::optional<std::int32_t>(at->code) : std::nullopt;
}

}  // namespace

Bindings Bindings::Defaults() {
    Bindings b;
    // Rows follow the order of Action, since the lookups turn a row's index into the action: Up or
    // W, Down or S, Left or A, Right or D, then P and Space with their second slot empty.
    // Reordering Action means reordering both lists.
    b.keys = {Slots{82, 26}, Slots{81, 22},     Slots{80, 4},
              Slots{79, 7},  Slots{19, kNoKey}, Slots{44, kNoKey}};
    // The d-pad's four ways, start and a; the 0 is a real button, not an empty place.
    b.pads = {11, 12, 13, 14, 6, 0};
    return b;
}

std::optional<Action> Bindings::KeyAction(std::int32_t key) const noexcept {
    // Empty slots hold kNoKey too, so without this check "no key" would match the first action
    // with a free slot, the fifth one by default.
    if (key == kNoKey) {
        return std::nullopt;
    }
    // Either slot will do, and the lowest action wins if two share a key. By default key 22 (S) is
    // found in keys[1][1] and gives action 1.
    for (std::size_t a = 0; a < kActions; ++a) {
        if (keys[a][0] == key || keys[a][1] == key) {
            return static_cast<Action>(a);
        }
    }
    return std::nullopt;
}

std::optional<Action> Bindings::PadAction(std::int32_t button) const noexcept {
    if (button == kNoPad) {
        return std::nullopt;
    }
    const auto at = std::find(pads.begin(), pads.end(), button);
    // The offset of the match is the action: by default button 6 (start) stands at index 4. The
    // first match wins here as well.
    return at != pads.end() ? std::optional<Action>(static_cast<Action>(at - pads.begin()))
                            : std::nullopt;
}

// A key outside the table, such as 41, gives an empty view.
std::string_view KeyName(std::int32_t key) {
    const NamedInput* n = ByCode(kKeys, key);
    return n != nullptr ? n->name : std::string_view{};
}

std::string_view KeyWords(std::int32_t key) {
    const NamedInput* n = ByCode(kKeys, key);
    return n != nullptr ? n->words : std::string_view{};
}

std::optional<std::int32_t> KeyNamed(std::string_view name) {
    return ByName(kKeys, name);
}

std::string_view PadName(std::int32_t button) {
    const NamedInput* n = ByCode(kPads, button);
    return n != nullptr ? n->name : std::string_view{};
}

std::string_view PadWords(std::int32_t button) {
    const NamedInput* n = ByCode(kPads, button);
    return n != nullptr ? n->words : std::string_view{};
}

// Pad names are lower case, so "a" gives 0 and "A" nothing.
std::optional<std::int32_t> PadNamed(std::string_view name) {
    return ByName(kPads, name);
}

// The span views the static table, in table order, and stays valid for the whole run.
std::span<const NamedInput> BindableKeys() {
    return kKeys;
}

std::span<const NamedInput> BindablePads() {
    return kPads;
}

}  // namespace engine
