/*
 * Lets the player rebind one place at a time. Capture works out the place from its name, keeps it
 * in waiting_ and asks the input for a key or button; Update polls until something is captured,
 * then Finish clears waiting_ and Assign either refuses the code or has Take free it from the
 * action that holds it. Store then saves the result, hands it to the input and redraws the labels.
 * Changes are made on a copy of the bindings, so a refusal leaves those in use untouched.
 */
#include "game/frontend/ControlsPage.hpp"

#include <array>
#include <string_view>

#include "engine/Audio.hpp"
#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"
#include "game/frontend/Controls.hpp"
#include "game/frontend/Prefrence.hpp"

namespace game {

namespace {

using engine::Action;
using engine::Bindings;
using engine::CaptureKind;

constexpr int kPadSlot = 2;
constexpr std::array<std::string_view, 3> kColumns{"Key1", "Key2", "Pad"};

std::string Words(bool pad, std::int32_t code) {
    const std::string_view words = pad ? engine::PadWords(code) : engine::KeyWords(code);
    // A code without words shows as a dash. Assign asks the engine for the words itself, since
    // this never returns an empty string.
    return words.empty() ? "-" : std::string(words);
}

}  // namespace

void ControlsPage::Start() {
    ShowBindings();
}

void ControlsPage::Update() {
    if (!waiting_) {
        return;
    }
    if (engine().input().captured().kind != CaptureKind::None) {
        Finish(engine().input().TakeCaptured());
    }
}

void ControlsPage::ShowBindings() {
    const Bindings& b = engine().input().bindings();
    for (std::size_t a = 0; a < engine::kActions; ++a) {
        const std::string row =
            "Controls" + std::string(controls::ActionName(static_cast<Action>(a)));
        for (std::size_t column = 0; column < kColumns.size(); ++column) {
            engine::SceneObject* o = scene().FindAny(row + std::string(kColumns[column]));
            auto* label = o != nullptr ? o->GetComponent<engine::TextLabel>() : nullptr;
            if (label == nullptr) {
                continue;
            }
            const bool pad = column == kPadSlot;
            // The waiting place shows dots instead of its key, so waiting_ must be set or cleared
            // before this method is called.
            const bool asked = waiting_ && static_cast<std::size_t>(waiting_->action) == a &&
                               static_cast<std::size_t>(waiting_->slot) == column;
            label->text = asked ? "..." : Words(pad, pad ? b.pads[a] : b.keys[a][column]);
        }
    }
}

void ControlsPage::Say(std::string status) {
    if (statusText != nullptr) {
        statusText->text = std::move(status);
    }
}

void ControlsPage::Click() {
    if (engine().store().GetInt(keys::kSound) != 0) {
        return;
    }
    if (auto* click = gameObject().GetComponent<engine::SoundSource>()) {
        click->Play();
    }
}

void ControlsPage::StopCapture() {
    if (waiting_) {
        waiting_.reset();
        engine().input().WantCapture(CaptureKind::None);
    }
}

void ControlsPage::Open(const std::string& from) {
    Click();
    from_.Cover(scene(), from);
    // A capture still waiting is dropped before the labels are drawn, or its place would show
    // dots.
    StopCapture();
    ShowBindings();
    Say("PRESS A PLACE, THEN THE NEW KEY OR BUTTON");
    gameObject().SetActive(true);
}

void ControlsPage::Close() {
    StopCapture();
    Click();
    gameObject().SetActive(false);
    from_.Uncover();
}

void ControlsPage::Capture(const std::string& place) {
    std::optional<Place> p;
    for (std::size_t a = 0; a < engine::kActions && !p; ++a) {
        const std::string_view name = controls::ActionName(static_cast<Action>(a));
        // "UpKey1" starts with "Up", and the rest, "Key1", is column 0; "PausePad" gives Pause and
        // column 2. A name that fits no place is ignored without a click.
        if (!std::string_view(place).starts_with(name)) {
            continue;
        }
        for (std::size_t column = 0; column < kColumns.size(); ++column) {
            if (std::string_view(place).substr(name.size()) == kColumns[column]) {
                p = Place{static_cast<Action>(a), static_cast<int>(column)};
            }
        }
    }
    if (!p) {
        return;
    }
    Click();
    if (waiting_ && waiting_->action == p->action && waiting_->slot == p->slot) {
        StopCapture();  // pressed again: the player has changed their mind
        ShowBindings();
        Say("LEFT AS IT WAS");
        return;
    }
    waiting_ = p;
    const bool pad = p->slot == kPadSlot;
    engine().input().WantCapture(pad ? CaptureKind::Pad : CaptureKind::Key);
    ShowBindings();
    const std::string action = controls::ActionWords(p->action);
    Say(pad ? "PRESS A PAD BUTTON FOR " + action + " (B LEAVES)"
            : "PRESS A KEY FOR " + action + " (ESCAPE OR A TAP LEAVES)");
}

void ControlsPage::Finish(const engine::Captured& captured) {
    // Copied before the reset, which must come first so that ShowBindings draws the real key
    // again. Update calls this only while a place waits.
    const Place place = *waiting_;
    waiting_.reset();
    const bool pad = place.slot == kPadSlot;
    // A button captured for a key place, or a key for the pad, counts as cancelled.
    if (captured.cancelled || (captured.kind == CaptureKind::Pad) != pad) {
        ShowBindings();
        Say("LEFT AS IT WAS");
        return;
    }
    Assign(place, captured.code);
}

void ControlsPage::Assign(const Place& place, std::int32_t code) {
    const bool pad = place.slot == kPadSlot;
    if ((pad ? engine::PadWords(code) : engine::KeyWords(code)).empty()) {
        ShowBindings();
        Say(pad ? "THAT BUTTON KEEPS ITS OWN USE: PICK ANOTHER"
                : "THAT KEY KEEPS ITS OWN USE: PICK ANOTHER");
        return;
    }
    Bindings b = engine().input().bindings();
    const auto a = static_cast<std::size_t>(place.action);
    // Refers into the copy `b`. Take reads the old code from this same place, so the new one is
    // written only after it returns.
    std::int32_t& here = pad ? b.pads[a] : b.keys[a][static_cast<std::size_t>(place.slot)];
    const std::string words = Words(pad, code);
    if (here == code) {
        ShowBindings();
        Say(words + " STAYS " + controls::ActionWords(place.action));
        return;
    }
    const std::optional<std::string> status = Take(b, place, code);
    if (!status) {
        ShowBindings();
        // Take refuses only keys, and does so before changing `b`, so KeyAction still finds the
        // holder here.
        Say(words + " IS " + controls::ActionWords(*b.KeyAction(code)) +
            "'S ONLY KEY: PICK ANOTHER");
        return;
    }
    here = code;
    Store(b, *status);
}

std::optional<std::string> ControlsPage::Take(Bindings& b, const Place& place, std::int32_t code) {
    const bool pad = place.slot == kPadSlot;
    const auto a = static_cast<std::size_t>(place.action);
    const std::int32_t old = pad ? b.pads[a] : b.keys[a][static_cast<std::size_t>(place.slot)];
    const std::string action = controls::ActionWords(place.action);
    const std::string words = Words(pad, code);
    const std::optional<Action> other = pad ? b.PadAction(code) : b.KeyAction(code);
    if (!other) {
        return action + " IS NOW " + words;
    }
    // The other action gives the key up and takes this place's old one; it may go without a
    // second key, never without a first.
    const auto o = static_cast<std::size_t>(*other);
    std::int32_t* there = &b.pads[o];
    if (!pad) {
        const std::size_t slot = b.keys[o][0] == code ? 0 : 1;
        if (old == Bindings::kNoKey && b.keys[o][1 - slot] == Bindings::kNoKey) {
            return std::nullopt;
        }
        there = &b.keys[o][slot];
    }
    *there = old;
    const std::string otherWords = controls::ActionWords(*other);
    if (o == a) {
        return words + " AND " + Words(pad, old) + " CHANGED PLACES";
    }
    if (old == Bindings::kNoKey) {
        return words + " MOVED FROM " + otherWords + " TO " + action;
    }
    return "SWAPPED: " + action + " " + words + ", " + otherWords + " " + Words(pad, old);
}

void ControlsPage::Store(const Bindings& bindings, std::string status) {
    controls::Write(engine().store(), bindings);
    // ShowBindings reads the input's bindings, so they are set before the labels are drawn.
    engine().input().SetBindings(bindings);
    Click();
    ShowBindings();
    Say(std::move(status));
}

void ControlsPage::Reset() {
    // Without this a capture still waiting could put a new key over the defaults.
    StopCapture();
    Store(Bindings::Defaults(), "EVERY KEY AND BUTTON IS BACK AS IT WAS");
}

}  // namespace game
