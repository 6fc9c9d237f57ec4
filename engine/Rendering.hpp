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

    // The game names the picture to show: from then on it is shown whenever the object's
    // animator is switched off, rather than the frame the animator held (see Animator).
    void SetSprite(Sprite s) noexcept {
        sprite = s;
        named_ = true;
    }
    [[nodiscard]] bool named() const noexcept { return named_; }

  private:
    bool named_{false};
};

// Plays an animation controller on the object's sprite. State only: the backend animates.
// Switched off (enabled = false) with its controller kept, it holds the frame it showed last
// (the first of the controller's if it never ran), as the scenes expect, unless the game has
// named the sprite to show itself (SpriteRenderer::SetSprite). With no controller the sprite
// renderer's own picture is shown.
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
