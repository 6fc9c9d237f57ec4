#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <toml++/toml.h>

namespace engine {
class Component;
class Scene;
class SceneObject;
}  // namespace engine

namespace game {

class MazeLayout;
struct NameUse;

// The pace the game can play: a mover faster than kMaxSpeed units a second crosses more than
// half a cell in a frame at 60 frames a second, skipping pellets and contacts, and one at
// 0 never moves; no phase of play lasts longer than kMaxSeconds. The loader refuses a field
// outside these at its own line, and the checker holds every level to them.
inline constexpr float kMaxSpeed = 30.0f;
inline constexpr double kMaxSeconds = 3600.0;
enum class Pace { None, Speed, Seconds, Interval };
// Which of the bounds above a component field is held to.
Pace PaceOf(std::string_view field);
// "" when `v` is a value `field` may take, else what is wrong with it.
std::string PaceFault(std::string_view field, double v);

// What a field setter needs to turn a value of the scene file into a field of a component.
struct FieldContext {
    engine::Scene& scene;
    const MazeLayout* maze;
    std::string file;
    std::vector<std::string>& errors;
    int fallbackLine{0};  // where the object was declared, for values with no line of their own
    std::vector<NameUse>* names{nullptr};  // where the pictures and controllers named are noted

    [[nodiscard]] int LineOf(const toml::node& at) const noexcept {
        return at.source().begin.line != 0 ? static_cast<int>(at.source().begin.line)
                                           : fallbackLine;
    }

    void Fail(const toml::node& at, const std::string& what) const;
    [[nodiscard]] engine::SceneObject* Object(const toml::node& value,
                                              std::string_view field) const;
};

using FieldSetter = std::function<void(engine::Component&, const toml::node&, FieldContext&)>;

// A kind of component the scene files may put on an object, with the fields they may set.
struct ComponentKind {
    std::string_view name;
    std::function<engine::Component&(engine::SceneObject&)> addOrGet;
    std::vector<std::pair<std::string_view, FieldSetter>> fields;
};

const std::vector<ComponentKind>& ComponentKinds();

// A public operation a button may be bound to, as "Class.Operation".
struct Operation {
    std::string_view name;
    bool takesText;
    std::function<bool(const engine::SceneObject& target)> accepts;
    std::function<std::function<void()>(engine::SceneObject& target, const std::string& text)> bind;
};

const std::vector<Operation>& Operations();

}  // namespace game
