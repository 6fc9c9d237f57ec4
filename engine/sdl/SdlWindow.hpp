#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/sdl/CanvasLayout.hpp"

namespace engine::sdl {

struct SdlWindowOptions {
    std::string title{"Orbivale"};
    int width{540};  // window size in screen points before fitting to the display
    int height{960};
    bool fullscreen{false};
    bool vsync{true};
    // The software renderer draws the same pixels on every machine: for screenshots in tests.
    bool softwareRenderer{false};
    // Shrinks the window to fit the display; off, the window has exactly the size asked for.
    bool fitToDisplay{true};
    // The window's icon, `iconSize` x `iconSize` RGBA pixels; empty for the platform's own.
    std::vector<std::uint8_t> icon;
    int iconSize{0};
    // A file in the per-user folder that remembers a machine whose OpenGL turned out to be
    // drawn by the processor, so later starts skip trying it; empty: nothing is remembered.
    std::string rendererMemory;
};

// What the machine shows of its graphics hardware: its render and card nodes and the video
// driver in use (SDL's video must be started); "none" where it shows no graphics device, empty
// where it tells nothing (other systems).
[[nodiscard]] std::string GraphicsSignature();
// Whether an OpenGL renderer is worth trying on a machine showing `signature`: not where it
// shows no graphics device (it would load a processor-drawn driver, tens of milliseconds and
// megabytes, only to turn it down), nor where `memoryFile` says the last try on the same
// signature found OpenGL drawn by the processor.
[[nodiscard]] bool WorthTryingOpenGl(const std::string& signature, const std::string& memoryFile);
// Keeps in `memoryFile` what a try of OpenGL found on a machine showing `signature`.
void RememberOpenGlTry(const std::string& memoryFile, const std::string& signature,
                       bool drawnByProcessor);

// The resizable, high-DPI-aware portrait window and its renderer. The canvas is letterboxed
// into it at whatever shape the window has.
class SdlWindow {
  public:
    SdlWindow() = default;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;
    ~SdlWindow();

    // Starts SDL's video and opens the window; false with the reason in `error`.
    bool Open(const SdlWindowOptions& options, std::string& error);
    // The same in two steps, for a page whose every frame must stay short: the window, then its
    // renderer (the page's WebGL taken up). Each is false with the reason in `error`, the
    // window closed again.
    bool OpenWindow(const SdlWindowOptions& options, std::string& error);
    bool OpenRenderer(std::string& error);
    void Close();

    [[nodiscard]] SDL_Window* window() const noexcept { return window_; }
    [[nodiscard]] SDL_Renderer* renderer() const noexcept { return renderer_; }
    [[nodiscard]] bool isOpen() const noexcept { return renderer_ != nullptr; }

    // The window's icon, `side` x `side` RGBA pixels (the window may be shown already); any
    // other size is left out.
    void SetIcon(const std::vector<std::uint8_t>& rgba, int side);

    void ToggleFullscreen();
    [[nodiscard]] bool fullscreen() const noexcept;

    // The canvas on the renderer's output, in output pixels (for drawing).
    [[nodiscard]] CanvasLayout OutputLayout() const noexcept;
    // The canvas in window coordinates (for mouse and touch positions).
    [[nodiscard]] CanvasLayout WindowLayout() const noexcept;
    // The renderer's output size in pixels.
    void OutputSize(int& width, int& height) const noexcept;

  private:
    void SetIcon(const SdlWindowOptions& options);
    bool MakeWindow(const SdlWindowOptions& options, int width, int height, Uint32 flags);
    void MakeRenderer(const SdlWindowOptions& options, int width, int height, Uint32 flags);

    SDL_Window* window_{nullptr};
    SDL_Renderer* renderer_{nullptr};
    bool videoStarted_{false};
    // What OpenWindow made the window with, for OpenRenderer (which may have to make it again).
    SdlWindowOptions options_;
    int width_{0};  // screen points
    int height_{0};
    Uint32 flags_{0};
};

}  // namespace engine::sdl
