#pragma once

#include <optional>
#include <string>

#include "engine/Bindings.hpp"
#include "engine/Component.hpp"
#include "engine/Input.hpp"
#include "game/frontend/CoveredPages.hpp"

namespace engine {
class Scene;
class SceneObject;
class TextLabel;
}  // namespace engine

namespace game {

// The controls page, opened from the options page: for each action (the four ways, pause and
// press) its two keys and its pad button, each a button that asks for a new one ("press a
// key"), and RESET, which gives every action its defaults. A key or button another action
// has is swapped with the one this place had, and the page says so; one that would leave the
// other action with none, or one kept for its own use (Escape, Tab, Return, F11; the pad's B
// and Back), is refused, and the page says why. Escape, B, Back, a click or a touch leave a
// capture as it was. Each change is stored at once and steers from the next key pressed.
//
// The buttons are the scene's objects named "Controls" + action + "Key1", "Key2" or "Pad"
// ("ControlsUpKey1", "ControlsPressPad"), each with the label that shows its key.
class ControlsPage final : public engine::Behaviour {
  public:
    engine::TextLabel* statusText{nullptr};  // what the last press did, or what to press now

    void Start() override;
    void Update() override;

    // Opens the page over the pages named in `from` (names between spaces).
    void Open(const std::string& from);
    // Asks for a new key for the place `place` names: an action's name, then "Key1", "Key2" or
    // "Pad" ("UpKey1", "PausePad"). Pressed again while it waits, it stops waiting.
    void Capture(const std::string& place);
    void Reset();
    void Close();

    // Every button's label from the bindings in use.
    void ShowBindings();

  private:
    struct Place {
        engine::Action action{engine::Action::Up};
        int slot{0};  // 0, 1: a key; 2: the pad button
    };
    void Click();
    void Finish(const engine::Captured& captured);
    void Assign(const Place& place, std::int32_t code);
    // Frees `code` for `place` in `b`: the action that has it takes the place's old key. The
    // page's words for what came of it; none when it would leave that action with no key.
    static std::optional<std::string> Take(engine::Bindings& b, const Place& place,
                                           std::int32_t code);
    void Store(const engine::Bindings& bindings, std::string status);
    void Say(std::string status);
    void StopCapture();

    CoveredPages from_;
    std::optional<Place> waiting_;  // the place a capture is asked for
};

}  // namespace game
