#pragma once

#include <functional>
#include <string>

#include "engine/Asset.hpp"
#include "engine/Component.hpp"
#include "engine/Vec2.hpp"

namespace engine {

// Where a user-interface element sits: its anchor point in the canvas (0 to 1 across and up)
// plus the object's world position, in canvas pixels, as an offset from that point.
struct UiRect {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 size{100.0f, 40.0f};  // canvas pixels
};

struct Colour {
    float r{1.0f}, g{1.0f}, b{1.0f}, a{1.0f};
};

class TextLabel final : public Component {
  public:
    std::string text;
    UiRect rect;
    float fontSize{24.0f};  // canvas pixels
    Colour colour{};
    int align{0};  // -1 left, 0 centre, 1 right
};

class Image final : public Component {
  public:
    Sprite sprite;
    UiRect rect;
    Colour colour{};
};

// A pressable element; the loader binds it to a public operation of a game component.
class Button final : public Component {
  public:
    UiRect rect;
    std::string operation;          // the name of the bound operation, for the trace and tools
    std::function<void()> onClick;  // runs when the button is pressed while active
    bool interactable{true};
};

}  // namespace engine
