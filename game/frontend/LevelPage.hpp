#pragma once

#include <vector>

#include "engine/Component.hpp"
#include "engine/Sequence.hpp"
#include "game/GameState.hpp"
#include "game/frontend/Prefrence.hpp"

namespace engine {
class SceneObject;
}

namespace game {

// The puzzle level-select page: first-run progress, the locks, and the nine level buttons.
class LevelPage final : public engine::Behaviour {
  public:
    std::vector<engine::SceneObject*> lvlfont;   // number marks of the buttons
    std::vector<engine::SceneObject*> locker;    // element i covers puzzle level i + 1
    std::vector<engine::SceneObject*> finished;  // element i marks puzzle level i + 1 as won
    engine::SceneObject* LevelSelectMenu{nullptr};
    engine::SceneObject* Loading{nullptr};

    void Start() override;
    [[nodiscard]] bool HasFrameTick() const override { return false; }
    // The first-run values, the number marks and the locks, as scene start sets them; the
    // page's opener calls it too, so the frame that shows the page already shows them right.
    void ShowProgress();

    void OnTouch1();
    void OnTouch2();
    void OnTouch3();
    void OnTouch4();
    void OnTouch5();
    void OnTouch6();
    void OnTouch7();
    void OnTouch8();
    void OnTouch9();

  private:
    // The game's state, and its stored keys.
    [[nodiscard]] GameState& state() const { return State(engine()); }
    [[nodiscard]] Prefrence Prefs() const { return Prefrence(state()); }
    void Press(int button);
    engine::Sequence ontouch1();
    engine::Sequence ontouch2();
    engine::Sequence ontouch3();
    engine::Sequence ontouch4();
    engine::Sequence ontouch5();
    engine::Sequence ontouch6();
    engine::Sequence ontouch7();
    engine::Sequence ontouch8();
    engine::Sequence ontouch9();
    engine::Sequence LoadPuzzleLevel(int button);
};

}  // namespace game
