#include "engine/sdl/SdlPlayer.hpp"

#include <SDL.h>

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/sdl/FontLocator.hpp"
#include "engine/sdl/SdlAudio.hpp"
#include "engine/sdl/SdlInput.hpp"
#include "engine/sdl/SdlRenderer.hpp"
#include "engine/sdl/SdlWindow.hpp"
#include "engine/sdl/SoundBank.hpp"

namespace engine::sdl {

SdlPlayer::SdlPlayer() = default;

SdlPlayer::~SdlPlayer() { Close(); }

void SdlPlayer::Report(std::string_view line) const {
    if (options_.report) {
        options_.report(line);
    }
}

bool SdlPlayer::Open(const SdlPlayerOptions& options, std::string& error) {
    Close();
    options_ = options;
    if (SDL_Init(0) != 0) {
        error = std::string("SDL did not start: ") + SDL_GetError();
        return false;
    }
    sdlStarted_ = true;
    fontsUsed_ = true;
    const std::string fontFile = FontLocator::Find(options.font, error);
    if (fontFile.empty()) {
        Close();
        return false;
    }
    window_ = std::make_unique<SdlWindow>();
    SdlWindowOptions w;
    w.title = options.title;
    w.width = options.width;
    w.height = options.height;
    w.fullscreen = options.fullscreen;
    w.vsync = options.vsync;
    w.softwareRenderer = options.softwareRenderer;
    if (!window_->Open(w, error)) {
        Close();
        return false;
    }
    renderer_ = std::make_unique<SdlRenderer>(*window_, fontFile);
    if (!renderer_->Open(error)) {
        Close();
        return false;
    }
    sounds_ = std::make_unique<SoundBank>();
    audio_ = std::make_unique<SdlAudio>();
    if (options.sound) {
        audio_->Open(*sounds_, [this](std::string_view line) { Report(line); });
    }
    input_ = std::make_unique<SdlInput>();
    return true;
}

void SdlPlayer::Close() {
    input_.reset();
    audio_.reset();
    sounds_.reset();
    renderer_.reset();
    window_.reset();
    lastPresented_ = nullptr;
    loadCount_ = -1;
    focusLost_ = false;
    if (fontsUsed_) {
        FontLocator::Shutdown();
        fontsUsed_ = false;
    }
    if (sdlStarted_) {
        SDL_Quit();
        sdlStarted_ = false;
    }
}

bool SdlPlayer::PumpEvents(Engine& engine) {
    if (!window_ || !input_) {
        return false;
    }
    engine.screen() = Screen{static_cast<int>(kCanvasWidth), static_cast<int>(kCanvasHeight)};
    int w = 0, h = 0;
    SDL_GetWindowSize(window_->window(), &w, &h);
    const InputFrame frame = input_->Pump(engine, window_->WindowLayout(), w, h);
    focusLost_ = frame.focusLost;
    if (frame.toggleFullscreen) {
        window_->ToggleFullscreen();
    }
    if (frame.press != nullptr) {
        engine.QueuePress(*frame.press);
    }
    return !frame.quit && !engine.scenes().quitRequested();
}

void SdlPlayer::Present(Engine& engine) {
    if (!renderer_) {
        return;
    }
    lastPresented_ = &engine;
    Scene* scene = engine.activeScene();
    if (engine.scenes().loadCount() != loadCount_) {
        // The sources of the old scene are gone, and their sounds with them.
        audio_->StopAll();
        loadCount_ = engine.scenes().loadCount();
    }
    if (scene != nullptr) {
        renderer_->Draw(*scene);
    } else {
        renderer_->DrawEmpty();
    }
    renderer_->Present();
    audio_->Play(engine.soundEvents());
    if (scene != nullptr) {
        audio_->Update(*scene, engine.time().unscaledDeltaTime);
    }
}

bool SdlPlayer::Screenshot(const std::string& path) {
    if (!renderer_) {
        return false;
    }
    // The back buffer after a present holds nothing reliable, so the frame is drawn again
    // (same game time, same pictures) and read before it is shown.
    Scene* scene = lastPresented_ != nullptr ? lastPresented_->activeScene() : nullptr;
    if (scene != nullptr) {
        renderer_->Draw(*scene);
    } else {
        renderer_->DrawEmpty();
    }
    std::string error;
    if (!renderer_->SaveCanvas(path, error)) {
        Report("screenshot: " + error);
        return false;
    }
    return true;
}

double SdlPlayer::Now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

std::string SdlPlayer::PrefPath(const std::string& organisation, const std::string& application) {
    char* path = SDL_GetPrefPath(organisation.c_str(), application.c_str());
    if (path == nullptr) {
        return {};
    }
    std::string out(path);
    SDL_free(path);
    return out;
}

}  // namespace engine::sdl
