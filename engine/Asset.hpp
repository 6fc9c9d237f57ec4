#pragma once

#include <string>
#include <string_view>

namespace engine {

namespace internal {
// Interns a name for the life of the program, so handles compare and copy as pointers.
const std::string* InternName(std::string_view name);
}  // namespace internal

// A named picture, clip or controller. The scene data names them; the backend makes them.
// A default handle is "none", as an unassigned reference of a scene object is.
template <class Kind>
class Asset {
  public:
    constexpr Asset() = default;
    explicit Asset(std::string_view name)
        : name_(name.empty() ? nullptr : internal::InternName(name)) {}

    [[nodiscard]] bool IsSet() const noexcept { return name_ != nullptr; }
    explicit operator bool() const noexcept { return IsSet(); }
    [[nodiscard]] std::string_view Name() const noexcept {
        return name_ != nullptr ? std::string_view(*name_) : std::string_view();
    }
    friend bool operator==(Asset a, Asset b) noexcept { return a.name_ == b.name_; }

  private:
    const std::string* name_{nullptr};
};

struct SpriteKind {};
struct ClipKind {};
struct ControllerKind {};

using Sprite = Asset<SpriteKind>;
using AudioClip = Asset<ClipKind>;
using AnimatorController = Asset<ControllerKind>;

}  // namespace engine
