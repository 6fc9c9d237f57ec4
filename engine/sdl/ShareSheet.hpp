#pragma once

#include <SDL.h>

#include <set>
#include <string>

#include "engine/sdl/CanvasLayout.hpp"

namespace engine::sdl {

class ArtBook;
class LabelCache;

// The desktop's stand-in for the phone's share chooser: a panel over the scene that shows what
// was put on the clipboard. While it is up it owns the keyboard, mouse and fingers, so the tap
// or key that dismisses it never reaches the game underneath.
class ShareSheet {
  public:
    static constexpr const char* kCopied = "Copied to the clipboard";
    static constexpr const char* kClose = "CLOSE";

    // Where the pieces lie on the canvas (y up), low so the menu's title stays in view.
    static constexpr CanvasRect kPanel{{270.0f, 300.0f}, {480.0f, 420.0f}};
    static constexpr CanvasRect kTitle{{270.0f, 462.0f}, {440.0f, 60.0f}};
    static constexpr CanvasRect kSubject{{270.0f, 408.0f}, {440.0f, 40.0f}};
    static constexpr CanvasRect kText{{270.0f, 322.0f}, {440.0f, 124.0f}};
    static constexpr CanvasRect kCopiedLine{{270.0f, 236.0f}, {440.0f, 30.0f}};
    static constexpr CanvasRect kCloseButton{{270.0f, 160.0f}, {200.0f, 64.0f}};

    void Show(std::string title, std::string subject, std::string text);
    // The same panel for a short notice: a title and a line, nothing put on the clipboard.
    void ShowNotice(std::string title, std::string text);
    [[nodiscard]] bool notice() const noexcept { return notice_; }
    [[nodiscard]] bool shown() const noexcept { return shown_; }
    [[nodiscard]] const std::string& title() const noexcept { return title_; }
    [[nodiscard]] const std::string& subject() const noexcept { return subject_; }
    [[nodiscard]] const std::string& text() const noexcept { return text_; }

    // True when `e` is the sheet's to eat. A press arms it and the matching release closes it,
    // so the release cannot land on a button once the sheet is gone; the release of a key
    // pressed while it was up is eaten even after it closed.
    bool Take(const SDL_Event& e);

    // Draws the sheet over whatever is on the canvas `layout` places on the output.
    void Draw(SDL_Renderer* renderer, const CanvasLayout& layout, LabelCache& labels,
              ArtBook& art) const;

  private:
    void Close();

    std::string title_;
    std::string subject_;
    std::string text_;
    std::set<SDL_Scancode> heldKeys_;  // pressed while the sheet was up, not yet released
    bool pointerArmed_{false};         // a click or touch began on the sheet
    bool shown_{false};
    bool notice_{false};  // a notice, not a share: no clipboard line
};

}  // namespace engine::sdl
