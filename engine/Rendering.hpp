#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Asset.hpp"
#include "engine/Component.hpp"
#include "engine/Vec2.hpp"

namespace engine {

// The picture of a scene object. Hiding it (enabled = false) keeps the object in play.
class SpriteRenderer final : public Component {
  public:
    Sprite sprite;          // the picture shown, or none
    Vec2 size{1.0f, 1.0f};  // bounds in world units at scale 1
    int sortingOrder{0};    // higher draws later, over lower
};

// Plays an animation controller on the object's sprite. State only: the backend animates.
class Animator final : public Component {
  public:
    AnimatorController controller;  // none: nothing animates the sprite

    void SetBool(std::string_view name, bool value);
    [[nodiscard]] const std::vector<std::pair<std::string, bool>>& parameters() const noexcept {
        return parameters_;
    }

  private:
    std::vector<std::pair<std::string, bool>> parameters_;
};

}  // namespace engine
