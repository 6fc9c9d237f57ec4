#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "game/frontend/CoveredPages.hpp"

namespace engine {
class Scene;
class SceneObject;
class TextLabel;
}  // namespace engine

namespace game {

// The options page, over the home page or the settings page: the game's pace, the lives a game
// starts with, the win's flash, the sound and music levels and quick swipes. Each press of a
// row's arrows stores the new choice at once, under the options' own keys.
class OptionsPage final : public engine::Behaviour {
  public:
    // The labels that show each row's choice (any may be left empty).
    engine::TextLabel* speedText{nullptr};
    engine::TextLabel* livesText{nullptr};
    engine::TextLabel* flashText{nullptr};
    engine::TextLabel* soundText{nullptr};
    engine::TextLabel* musicText{nullptr};
    engine::TextLabel* swipeText{nullptr};
    // True on a level's page: a new pace takes effect at once there.
    bool inPlay{false};

    void Start() override;
    [[nodiscard]] bool HasFrameTick() const override { return false; }

    // Opens the page over the pages named in `from` (names between spaces), which are hidden
    // until the page closes.
    void Open(const std::string& from);
    // Steps the row `change` names ("speed", "lives", "flash", "sound", "music" or "swipe")
    // with "+" or "-" after it, one choice forward or back.
    void Change(const std::string& change);
    void Close();

    // What a row shows for the stored choices.
    void ShowChoices();

  private:
    void Click();
    CoveredPages from_;  // the pages this one opened over
};

// Opens the options page of `scene` over the pages named in `from`, where the scene has one.
void OpenOptions(engine::Scene& scene, const std::string& from);

}  // namespace game
