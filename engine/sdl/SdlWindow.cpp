#include "engine/sdl/SdlWindow.hpp"

#ifndef __EMSCRIPTEN__
#include <SDL_opengl.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/FileSystem.hpp"

namespace engine::sdl {

namespace {

// Shrinks the requested size, keeping its shape, until it fits the display's usable area:
// a 960-point-tall window does not fit every laptop screen.
void FitToDisplay(int& width, int& height) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
        return;
    }
    const float room = 0.92f;
    const float k = std::min({1.0f, room * static_cast<float>(usable.w) / static_cast<float>(width),
                              room * static_cast<float>(usable.h) / static_cast<float>(height)});
    width = std::max(1, static_cast<int>(static_cast<float>(width) * k));
    height = std::max(1, static_cast<int>(static_cast<float>(height) * k));
}

// Whether an OpenGL renderer is one that draws on the processor (no graphics card, or a virtual
// display): such a driver names itself in GL_RENDERER.
bool RasterisesOnTheCpu(SDL_Renderer* renderer) {
#ifdef __EMSCRIPTEN__
    (void)renderer;
    return false;  // the browser's WebGL is the only way to the screen
#else
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
        std::string_view(info.name).find("opengl") == std::string_view::npos) {
        return false;
    }
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    auto* get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = get != nullptr ? get(GL_RENDERER) : nullptr;
    if (name == nullptr) {
        return false;
    }
    const std::string_view n(reinterpret_cast<const char*>(name));
    for (const std::string_view soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        if (n.find(soft) != std::string_view::npos) {
            return true;
        }
    }
    return false;
#endif
}

}  // namespace

// What the machine shows of its graphics hardware, for deciding whether an OpenGL renderer is
// worth trying: the kernel's render and card nodes and the video driver in use. Empty where the
// machine tells nothing (other systems): OpenGL is then always tried.
std::string GraphicsSignature() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::string out = "video=";
    const char* video = SDL_GetCurrentVideoDriver();
    out += video != nullptr ? video : "?";
    std::vector<std::string> nodes;
    std::error_code ec;
    for (const auto& folder : {"/dev/dri", "/dev"}) {
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::string name = it->path().filename().string();
            const bool gpu = std::string_view(folder) == "/dev/dri"
                                 ? name.starts_with("renderD") || name.starts_with("card")
                                 : name.starts_with("nvidia");
            if (gpu) {
                nodes.push_back(it->path().string());
            }
        }
        ec.clear();
    }
    std::sort(nodes.begin(), nodes.end());
    for (const auto& n : nodes) {
        out += ' ' + n;
    }
    return nodes.empty() ? std::string("none") : out;
#else
    return {};
#endif
}

bool WorthTryingOpenGl(const std::string& signature, const std::string& memoryFile) {
    if (signature == "none") {
        return false;
    }
    if (memoryFile.empty() || signature.empty()) {
        return true;
    }
    // One short line; anything longer, or anything that is no file, is no answer of ours.
    std::string text;
    std::string error;
    if (!ReadBounded(memoryFile, 4096, text, error)) {
        return true;
    }
    return text.substr(0, text.find('\n')) != "software " + signature;
}

void RememberOpenGlTry(const std::string& file, const std::string& signature,
                       bool drawnByProcessor) {
    if (file.empty() || signature.empty()) {
        return;
    }
    if (!OddFile(file).empty()) {
        return;  // a device or pipe in its place is left alone
    }
    std::error_code ec;
    if (!drawnByProcessor) {
        std::filesystem::remove(file, ec);
        return;
    }
    // Written whole under another name, then renamed: a half-written answer is never read.
    const std::string part = file + ".part";
    {
        std::ofstream out(part, std::ios::trunc);
        out << "software " << signature << '\n';
        if (!out.flush()) {
            std::filesystem::remove(part, ec);
            return;
        }
    }
    std::filesystem::rename(part, file, ec);
}

SdlWindow::~SdlWindow() {
    Close();
}

void SdlWindow::SetIcon(const SdlWindowOptions& options) {
    SetIcon(options.icon, options.iconSize);
}

void SdlWindow::SetIcon(const std::vector<std::uint8_t>& rgba, int side) {
#ifndef __EMSCRIPTEN__  // the page's favicon is the browser's icon
    if (window_ == nullptr || side <= 0 ||
        rgba.size() != static_cast<std::size_t>(side) * side * 4) {
        return;
    }
    // SDL wants pixels it may write.
    std::vector<std::uint8_t> icon = rgba;
    if (SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
            icon.data(), side, side, 32, side * 4, SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window_, picture);
        SDL_FreeSurface(picture);
    }
#else
    static_cast<void>(rgba);
    static_cast<void>(side);
#endif
}

bool SdlWindow::Open(const SdlWindowOptions& options, std::string& error) {
    return OpenWindow(options, error) && OpenRenderer(error);
}

bool SdlWindow::OpenWindow(const SdlWindowOptions& options, std::string& error) {
    Close();
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Touches and the mouse are read separately; neither should pretend to be the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("the video system did not start: ") + SDL_GetError();
        return false;
    }
    videoStarted_ = true;
    options_ = options;
    width_ = std::max(options.width, 1);
    height_ = std::max(options.height, 1);
    if (options.fitToDisplay) {
        FitToDisplay(width_, height_);
    }
    flags_ = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) {
        flags_ |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
#ifdef __EMSCRIPTEN__
    // A page's only renderer draws with WebGL: made without it, the window would be made
    // again as the renderer takes it up (the canvas resized twice more, its handlers taken
    // off and put back), some 4 ms.
    flags_ |= SDL_WINDOW_OPENGL;
#endif
    if (!MakeWindow(options, width_, height_, flags_)) {
        error = std::string("the window did not open: ") + SDL_GetError();
        Close();
        return false;
    }
    return true;
}

bool SdlWindow::OpenRenderer(std::string& error) {
    MakeRenderer(options_, width_, height_, flags_);
    if (window_ == nullptr) {
        error = std::string("the window did not open: ") + SDL_GetError();
        Close();
        return false;
    }
    if (renderer_ == nullptr) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) {
        error = std::string("no renderer works for the window: ") + SDL_GetError();
        Close();
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return true;
}

bool SdlWindow::MakeWindow(const SdlWindowOptions& options, int width, int height, Uint32 flags) {
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (window_ != nullptr) {
        SDL_SetWindowMinimumSize(window_, 180, 320);
        SetIcon(options);
    }
    return window_ != nullptr;
}

// A renderer for the window, OpenGL where it is worth trying; none (or no window, where the
// window had to be made again and could not be) when every try failed.
void SdlWindow::MakeRenderer(const SdlWindowOptions& options, int width, int height, Uint32 flags) {
    // Trying OpenGL on a machine without a graphics card loads a processor-drawn driver: tens
    // of milliseconds and tens of megabytes, only to be turned down. A driver named by the
    // player (SDL_RENDER_DRIVER) is always tried.
    const bool named = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    const std::string signature = named ? std::string() : GraphicsSignature();
    const bool tryOpenGl = !options.softwareRenderer &&
                           (named || WorthTryingOpenGl(signature, options.rendererMemory));
    if (tryOpenGl) {
        Uint32 rflags = SDL_RENDERER_ACCELERATED;
        if (options.vsync) {
            rflags |= SDL_RENDERER_PRESENTVSYNC;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, rflags);
        const bool cpu = renderer_ != nullptr && RasterisesOnTheCpu(renderer_);
        if (!named && renderer_ != nullptr) {
            RememberOpenGlTry(options.rendererMemory, signature, cpu);
        }
        if (cpu && !named) {
            // OpenGL drawn by the processor costs several times what the software renderer
            // does, which also redraws only what changed. The window is made again without
            // OpenGL, so that SDL lets the driver go with the old one.
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
            SDL_DestroyWindow(window_);
            window_ = nullptr;
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            if (MakeWindow(options, width, height, flags)) {
                renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
            }
            if (renderer_ == nullptr && window_ != nullptr) {
                // No window picture of its own here (some window systems): back to OpenGL.
                SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
                renderer_ = SDL_CreateRenderer(window_, -1, rflags);
            }
        }
    } else {
        // Otherwise SDL may present the software canvas through OpenGL, which under a
        // software GL costs more than the drawing itself.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
}

void SdlWindow::Close() {
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (videoStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        videoStarted_ = false;
    }
}

bool SdlWindow::fullscreen() const noexcept {
    return window_ != nullptr && (SDL_GetWindowFlags(window_) &
                                  (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void SdlWindow::ToggleFullscreen() {
    if (window_ != nullptr) {
        SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
}

void SdlWindow::OutputSize(int& width, int& height) const noexcept {
    width = 0;
    height = 0;
    if (renderer_ == nullptr || SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) {
        width = 0;
        height = 0;
    }
}

CanvasLayout SdlWindow::OutputLayout() const noexcept {
    int w = 0, h = 0;
    OutputSize(w, h);
    return CanvasLayout::Fit(static_cast<float>(w), static_cast<float>(h));
}

CanvasLayout SdlWindow::WindowLayout() const noexcept {
    int w = 0, h = 0;
    if (window_ != nullptr) {
        SDL_GetWindowSize(window_, &w, &h);
    }
    return CanvasLayout::Fit(static_cast<float>(w), static_cast<float>(h));
}

}  // namespace engine::sdl
