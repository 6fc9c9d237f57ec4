/*
 * Turns settings entries such as "OptionKeyUp.I" = 1 into bindings, and bindings back into
 * entries. Read runs one KindReader for the keys and one for the pad buttons; each goes through
 * the actions in order, gathers an action's entries with ReadAction, and falls back to the
 * defaults when an entry is bad or an earlier action has the code. Write compares the new bindings
 * with what Read gives and hands only the changed actions to WriteAction, which zeroes the old
 * entries before it adds new ones. A value of 0 counts as no entry on both paths.
 */
#include "game/frontend/Controls.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/SettingsStore.hpp"

namespace game::controls {

namespace {

using engine::Action;
using engine::Bindings;
using engine::kActions;
using engine::kKeySlots;
using Slots = std::array<std::int32_t, kKeySlots>;

// Indexed by the value of Action, so the order must match that enum. The names are also part of
// the stored keys: renaming one would leave its saved entries unread.
constexpr std::array<std::string_view, kActions> kNames{"Up",    "Down",  "Left",
                                                        "Right", "Pause", "Press"};

std::string EntryPrefix(std::string_view kind, std::size_t action) {
    return std::string(kind) + std::string(kNames[action]) + '.';
}

// The entries under `prefix` that give a key (a value other than 0), in key order.
template <typename Visit>
void EachEntry(const engine::SettingsStore& store, const std::string& prefix, Visit visit) {
    // The values are sorted by key, so the keys with this prefix stand together: lower_bound finds
    // the first and the walk ends at the first key without it.
    const auto& values = store.values();
    for (auto it = values.lower_bound(prefix);
         it != values.end() && std::string_view(it->first).starts_with(prefix); ++it) {
        visit(it->first, it->second);
    }
}

// One action's keys (or its button, in slot 0) as the store has them; `from` takes the entry
// each came from, `fault` what is wrong with the first bad one. False: no entry at all.
struct Stored {
    Slots codes{Bindings::kNoKey, Bindings::kNoKey};
    std::array<std::string, kKeySlots> from;
    std::string faultKey;
    std::string fault;
};

// What is wrong with an entry giving `code` (none: the name is unknown) the place `value`, or
// null when nothing is.
const char* EntryFault(bool pad, std::optional<std::int32_t> code, std::int32_t value,
                       const Slots& codes) {
    const std::int32_t none = pad ? Bindings::kNoPad : Bindings::kNoKey;
    const std::int32_t places = pad ? 1 : static_cast<std::int32_t>(kKeySlots);
    if (!code) {
        return pad ? " names no pad button an action may take" : " names no key an action may take";
    }
    // The range is checked before the lookup below, which indexes with value - 1: a key entry of 3
    // or a pad entry of 2 stops here.
    if (value < 1 || value > places) {
        return pad ? " is no button place (only 1)" : " is no key place (1 or 2)";
    }
    if (codes[static_cast<std::size_t>(value - 1)] != none) {
        return " gives one place a second key";
    }
    return nullptr;
}

// Fills `out` from one action's entries and returns whether any was other than 0. A bad entry
// still counts as one, so the caller must look at `fault` before it uses the codes.
bool ReadAction(const engine::SettingsStore& store, bool pad, std::size_t action, Stored& out) {
    const std::int32_t none = pad ? Bindings::kNoPad : Bindings::kNoKey;
    // Stored starts with kNoKey in both slots; a pad read needs kNoPad there, because EntryFault
    // compares with that to tell whether a place is empty.
    out.codes = {none, none};
    bool any = false;
    const std::string prefix = EntryPrefix(pad ? kPadPrefix : kKeyPrefix, action);
    EachEntry(store, prefix, [&](const std::string& key, std::int32_t value) {
        if (value == 0 || !out.fault.empty()) {
            return;
        }
        any = true;
        const std::string_view name = std::string_view(key).substr(prefix.size());
        const std::optional<std::int32_t> code =
            pad ? engine::PadNamed(name) : engine::KeyNamed(name);
        if (const char* fault = EntryFault(pad, code, value, out.codes)) {
            out.fault = fault;
            out.faultKey = key;
            return;
        }
        out.codes[static_cast<std::size_t>(value - 1)] = *code;
        out.from[static_cast<std::size_t>(value - 1)] = key;
    });
    return any;
}

std::string Words(bool pad, std::int32_t code) {
    return std::string(pad ? engine::PadWords(code) : engine::KeyWords(code));
}

std::string DefaultWords(bool pad, std::size_t action) {
    const Bindings d = Bindings::Defaults();
    if (pad) {
        return Words(true, d.pads[action]);
    }
    std::string words = Words(false, d.keys[action][0]);
    if (d.keys[action][1] != Bindings::kNoKey) {
        words += ", " + Words(false, d.keys[action][1]);
    }
    return words;
}

void Say(const Report& report, const engine::SettingsStore& store, const std::string& key,
         const std::string& what, bool pad, std::size_t action) {
    if (report) {
        report(store.Where(key) + ": \"" + key + "\"" + what + "; " +
               ActionWords(static_cast<Action>(action)) + " keeps its default " +
               (pad ? "button (" : "keys (") + DefaultWords(pad, action) + ")");
    }
}

// The codes of one kind (keys or buttons) for every action, each checked as above.
class KindReader {
  public:
    KindReader(const engine::SettingsStore& store, bool pad, const Report& report)
        : store_(store), pad_(pad), report_(report) {}

    std::array<Slots, kActions> Read() {
        for (std::size_t a = 0; a < kActions; ++a) {
            out_[a] = One(a);
            // One has already checked stored codes against the earlier actions, so a match here
            // comes from defaults. If Up was given Down's default key and Down has no entry,
            // Down's defaults clash with Up; Down has nothing else to fall back to, so every
            // action goes back to its defaults.
            const auto shared = std::find_if(out_[a].begin(), out_[a].end(), [&](std::int32_t c) {
                return TakenBy(a, c) != kActions;
            });
            if (shared != out_[a].end()) {
                if (report_) {
                    report_(store_.Where(EntryPrefix(Prefix(), a)) + ": the defaults would give " +
                            Words(pad_, *shared) + " to two actions; every " +
                            (pad_ ? "button" : "key") + " takes its default");
                }
                for (std::size_t b = 0; b < kActions; ++b) {
                    out_[b] = Defaults(b);
                }
                break;
            }
        }
        return out_;
    }

  private:
    [[nodiscard]] std::string_view Prefix() const { return pad_ ? kPadPrefix : kKeyPrefix; }
    [[nodiscard]] Slots Defaults(std::size_t a) const {
        const Bindings d = Bindings::Defaults();
        return pad_ ? Slots{d.pads[a], Bindings::kNoPad} : d.keys[a];
    }
    // The earlier action that has `code` already, else kActions.
    [[nodiscard]] std::size_t TakenBy(std::size_t upTo, std::int32_t code) const {
        // Empty slots hold `none` and never count as taken, or two actions without a second key
        // would clash.
        const std::int32_t none = pad_ ? Bindings::kNoPad : Bindings::kNoKey;
        for (std::size_t b = 0; b < upTo && code != none; ++b) {
            if (std::find(out_[b].begin(), out_[b].end(), code) != out_[b].end()) {
                return b;
            }
        }
        return kActions;
    }
    // Action `a`'s codes as stored, or its defaults where they cannot be used.
    Slots One(std::size_t a) {
        // One unusable code drops the whole action to its defaults, its other key too, so stored
        // and default keys are not mixed within an action.
        Stored s;
        if (!ReadAction(store_, pad_, a, s)) {
            return Defaults(a);
        }
        if (!s.fault.empty()) {
            Say(report_, store_, s.faultKey, s.fault, pad_, a);
            return Defaults(a);
        }
        for (std::size_t slot = 0; slot < kKeySlots; ++slot) {
            const std::size_t other = TakenBy(a, s.codes[slot]);
            if (other != kActions) {
                Say(report_, store_, s.from[slot],
                    " gives " + Words(pad_, s.codes[slot]) + ", " +
                        ActionWords(static_cast<Action>(other)) + "'s already",
                    pad_, a);
                return Defaults(a);
            }
        }
        return s.codes;
    }

    const engine::SettingsStore& store_;
    bool pad_;
    const Report& report_;
    std::array<Slots, kActions> out_{};
};

void WriteAction(engine::SettingsStore& store, bool pad, std::size_t action, const Slots& now) {
    const std::string prefix = EntryPrefix(pad ? kPadPrefix : kKeyPrefix, action);
    std::vector<std::string> given;
    // The keys are collected first and zeroed afterwards, so the store is not changed while
    // EachEntry walks its values.
    EachEntry(store, prefix, [&given](const std::string& key, std::int32_t value) {
        if (value != 0) {
            given.push_back(key);
        }
    });
    // Old entries are set to 0, which ReadAction skips. A key that stays is zeroed too and gets
    // its place back below.
    for (const std::string& key : given) {
        store.SetInt(key, 0);
    }
    const Bindings d = Bindings::Defaults();
    const bool isDefault = pad ? now[0] == d.pads[action] : now == d.keys[action];
    if (isDefault) {
        return;  // no entry reads as the defaults
    }
    for (std::size_t slot = 0; slot < kKeySlots; ++slot) {
        const std::string_view name = pad ? engine::PadName(now[slot]) : engine::KeyName(now[slot]);
        if (!name.empty()) {
            store.SetInt(prefix + std::string(name), static_cast<std::int32_t>(slot + 1));
        }
    }
}

}  // namespace

std::string_view ActionName(Action action) {
    return kNames[static_cast<std::size_t>(action)];
}

std::string ActionWords(Action action) {
    std::string words(ActionName(action));
    std::transform(words.begin(), words.end(), words.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return words;
}

Bindings Read(const engine::SettingsStore& store, const Report& report) {
    Bindings b;
    // Keys and buttons are read apart, so a clash among the keys leaves the buttons as stored, and
    // the other way round.
    b.keys = KindReader(store, false, report).Read();
    const std::array<Slots, kActions> pads = KindReader(store, true, report).Read();
    for (std::size_t a = 0; a < kActions; ++a) {
        b.pads[a] = pads[a][0];
    }
    return b;
}

void Write(engine::SettingsStore& store, const Bindings& bindings) {
    // Comparing with what the store reads, not with the raw entries, leaves an action's faulty
    // entries alone as long as its bindings are unchanged.
    const Bindings stored = Read(store);
    for (std::size_t a = 0; a < kActions; ++a) {
        if (bindings.keys[a] != stored.keys[a]) {
            WriteAction(store, false, a, bindings.keys[a]);
        }
        if (bindings.pads[a] != stored.pads[a]) {
            WriteAction(store, true, a, {bindings.pads[a], Bindings::kNoPad});
        }
    }
    store.Save();
}

}  // namespace game::controls
