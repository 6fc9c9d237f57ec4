#pragma once

#include <string>

#include "engine/Asset.hpp"
#include "engine/Component.hpp"
#include "engine/Ui.hpp"
#include "engine/Vec2.hpp"
#include "game/GameState.hpp"
#include "game/frontend/Prefrence.hpp"

namespace engine {
class SceneObject;
class SoundSource;
class TextLabel;
}  // namespace engine

namespace game {

// The home menu: its three pages, the mode choice, the keyboard selector and the share, rate
// and more-apps buttons. Sets the mode flags (in the game's state) every level scene reads.
class GameMenu final : public engine::Behaviour {
  public:
    // The two player counts' labels (on buttons of their own) and the selector, which keeps its
    // place beside the first label's as it moves to the chosen one; the chosen label takes the
    // first label's colour, the other the second's.
    engine::TextLabel* playerText1{nullptr};
    engine::TextLabel* playerText2{nullptr};
    engine::TextLabel* playerSelector{nullptr};
    engine::SceneObject* HomePage{nullptr};
    engine::SceneObject* levelPage{nullptr};
    engine::SceneObject* SelectionMode{nullptr};
    engine::AudioClip clicksound;
    // The foot of the home page: the best score of each mode and the click sound's switch.
    engine::TextLabel* bestText{nullptr};
    engine::TextLabel* puzzleBestText{nullptr};
    engine::SceneObject* SoundButton{nullptr};  // with an image showing the switch
    engine::Sprite soundOn;
    engine::Sprite soundOff;

    void Start() override;
    void Update() override;

    void Transfer();
    void SelectToEndless();
    void TransferToPuzzleLevelPage();
    void TransferPuzzleLevelPageToMainLevel();
    void TransferMainLevelToHomePage();
    void MoreApp();
    void RateIt();
    void SheareIt();
    // The sound switch of the home page, toggled as the settings page's is.
    void Sound();
    // The options page, over the home page, which comes back when it closes.
    void TransferToOptions();
    // "1" or "2": the player count's buttons, as Up and Down choose it.
    void ChoosePlayers(const std::string& count);

    [[nodiscard]] const std::string& shareSubject() const noexcept { return subject; }
    [[nodiscard]] const std::string& shareBody() const noexcept { return body; }

  private:
    // The game's state, and its stored keys.
    [[nodiscard]] GameState& state() const { return State(engine()); }
    [[nodiscard]] Prefrence Prefs() const { return Prefrence(state()); }
    void Click();
    // The sound check of the three buttons that lead out of the game; false while sound is off.
    bool ClickIfSoundOn();
    void MoveSelector(const engine::TextLabel* to);
    void ChooseOnePlayer(bool one);
    void ShowSoundSwitch();

    std::string subject{"Orbivale"};
    std::string body;  // the store listing address, a build setting
    engine::SoundSource* click_{nullptr};
    // As the scene file draws them: the selector's place beside the first label, and the
    // chosen and the other label's colours.
    engine::Vec3 selectorOffset_{};
    engine::Colour chosen_{};
    engine::Colour other_{};
    bool drawn_{false};  // the three above are read
};

}  // namespace game
