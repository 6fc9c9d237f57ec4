#include "engine/sdl/SdlPlayer.hpp"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <future>
#include <string_view>

#ifndef __EMSCRIPTEN__
#include <unistd.h>
#endif

#include "engine/Audio.hpp"
#include "engine/Engine.hpp"
#include "engine/Look.hpp"
#include "engine/Parallel.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/SettingsStore.hpp"
#include "engine/Ui.hpp"
#include "engine/sdl/FontLocator.hpp"
#include "engine/sdl/SdlAudio.hpp"
#include "engine/sdl/SdlInput.hpp"
#include "engine/sdl/SdlRenderer.hpp"
#include "engine/sdl/SdlWindow.hpp"
#include "engine/sdl/ShareSheet.hpp"

namespace engine::sdl {

namespace {

// The descriptor a benchmark hands the player to hear of its first frame shown, or -1.
int FrameMarkFd() {
#ifdef __EMSCRIPTEN__
    return -1;
#else
    const char* text = std::getenv("ORBIVALE_FRAME_MARK_FD");
    if (text == nullptr) {
        return -1;
    }
    const std::string_view v(text);
    int fd = -1;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), fd);
    return ec == std::errc() && end == v.data() + v.size() && fd > 2 ? fd : -1;
#endif
}

void SendFrameMark(int& fd) {
#ifndef __EMSCRIPTEN__
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto sent = ::write(fd, &byte, 1);
        ::close(fd);
    }
#endif
    fd = -1;
}

SdlWindowOptions WindowOptionsOf(const SdlPlayerOptions& options) {
    SdlWindowOptions w;
    w.title = options.title;
    w.width = options.width;
    w.height = options.height;
    w.fullscreen = options.fullscreen;
    w.vsync = options.vsync;
    w.softwareRenderer = options.softwareRenderer;
    w.fitToDisplay = options.fitToDisplay;
#ifndef __EMSCRIPTEN__  // the page's favicon is the browser's icon
    // The same icon as the installed one, painted here rather than read from a file.
    if (options.look != nullptr) {
        w.iconSize = 64;
        w.icon = options.look->Icon(w.iconSize);
    }
#endif
    if (!options.dataFolder.empty()) {
        w.rendererMemory = options.dataFolder + "renderer.txt";
    }
    return w;
}

}  // namespace

SdlPlayer::SdlPlayer() = default;

SdlPlayer::~SdlPlayer() {
    Close();
}

void SdlPlayer::Report(std::string_view line) const {
    if (options_.report) {
        options_.report(line);
    }
}

bool SdlPlayer::Open(const SdlPlayerOptions& options, std::string& error) {
    Close();
    options_ = options;
    if (options.look == nullptr) {
        error = "no pictures or sounds to show: the program gave the player no look";
        return false;
    }
    if (SDL_Init(0) != 0) {
        error = std::string("SDL did not start: ") + SDL_GetError();
        return false;
    }
    sdlStarted_ = true;
    fontsUsed_ = true;
    frameMarkFd_ = FrameMarkFd();
    // The font is looked up while the window opens: both wait on other processes.
    std::string fontError;
    auto font = RunAside([&] { return FontLocator::Find(options.font, fontError); });
    // The sounds are synthesised meanwhile too: it is most of the start-up's work.
    std::future<std::unique_ptr<const Clips>> bank;
#ifdef __EMSCRIPTEN__
    // A page has no thread to make them aside on, and plays no sound before the player's first
    // tap or key: the first frame is shown first, and the sound opens with the next.
    soundPending_ = options.sound;
#else
    if (options.sound) {
        bank = RunAside([look = options.look] { return look->MakeClips(); });
    }
#endif
    window_ = std::make_unique<SdlWindow>();
    const bool opened = window_->Open(WindowOptionsOf(options), error);
    const std::string fontFile = font.get();
    if (opened && fontFile.empty()) {
        error = fontError;
    }
    if (!opened || fontFile.empty()) {
        Close();
        return false;
    }
    renderer_ = std::make_unique<SdlRenderer>(*window_, fontFile, options.look->pictures());
    if (!renderer_->Open(error)) {
        Close();
        return false;
    }
    audio_ = std::make_unique<SdlAudio>();
    if (bank.valid()) {
        OpenSound(bank.get());
    }
    // Gamepads are a nicety: without the controller layer the game plays on as before.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Report(std::string("no gamepads: ") + SDL_GetError());
    }
    input_ = std::make_unique<SdlInput>();
    input_->SetInPlay(options.inPlay);
    sheet_ = std::make_unique<ShareSheet>();
    SetPace(options);
    return true;
}

void SdlPlayer::SetPace([[maybe_unused]] const SdlPlayerOptions& options) {
    framePeriod_ = 0.0;
    nextFrame_ = 0.0;
#ifndef __EMSCRIPTEN__  // the browser calls each frame at its own rate
    // Held a little faster than the display, so that a renderer that truly waits for it is
    // never held back as well; SDL's software renderer, and a software OpenGL, report vsync
    // and do not wait.
    if (options.vsync) {
        SDL_DisplayMode mode{};
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window_->window()));
        const int hz = SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
        framePeriod_ = 0.95 / (hz >= 30 && hz <= 500 ? hz : 60);
    }
#endif
}

void SdlPlayer::OpenSound(std::unique_ptr<const Clips> bank) {
    sounds_ = std::move(bank);
    if (!audio_->Open(*sounds_, [this](std::string_view line) { Report(line); })) {
        sounds_.reset();  // silent play needs only the lengths, which the mixer keeps
    }
}

void SdlPlayer::Pace() {
    if (framePeriod_ <= 0.0) {
        return;
    }
    const double now = Now();
    if (now > nextFrame_ + framePeriod_) {
        nextFrame_ = now;  // far behind (a slow frame, a pause in the debugger): start afresh
    } else if (nextFrame_ > now) {
        SDL_Delay(static_cast<Uint32>((nextFrame_ - now) * 1000.0));
    }
    nextFrame_ += framePeriod_;
}

void SdlPlayer::Close() {
    sheet_.reset();
    input_.reset();
    renderer_.reset();
    window_.reset();  // gone from the screen first: the sound system may take a while to stop
    audio_.reset();
    sounds_.reset();
    lastPresented_ = nullptr;
    presentedLoads_ = -1;
    focusLost_ = false;
    soundPending_ = false;
    presentedOnce_ = false;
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
    InputFrame frame;
    const Scene* scene = engine.activeScene();
    const CanvasLayout layout = window_->WindowLayout();
    if (options_.minimumTargetPoints > 0.0f) {
        input_->SetMinimumTarget(options_.minimumTargetPoints / layout.scale);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        if (e.type == SDL_WINDOWEVENT && renderer_) {
            renderer_->RepaintAll();
        }
        // The sheet eats its own input whole, so the game never sees half a gesture.
        if (!sheet_->Take(e)) {
            input_->Handle(e, scene, layout, w, h, frame);
        }
    }
    input_->Finish(engine);
    focusLost_ = frame.focusLost;
    anyPress_ = frame.anyPress;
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
    if (soundPending_ && presentedOnce_) {
        soundPending_ = false;
        OpenSound(options_.look->MakeClips());
        presentedLoads_ = -1;  // the scene's sources start again, to be heard now
    }
    lastPresented_ = &engine;
    Scene* scene = engine.activeScene();
    const int loads = engine.scenes().loadCount();
    if (loads != presentedLoads_) {
        // The sources of the old scene are gone, and their sounds with them.
        audio_->StopAll();
        presentedLoads_ = loads;
        // Started here rather than by the engine, which leaves sound to its backend; the events
        // land in this frame's list, so they play below.
        if (scene != nullptr) {
            for (const auto& o : scene->objects()) {
                auto* source = o->GetComponent<SoundSource>();
                if (source != nullptr && source->playOnAwake && source->enabled &&
                    o->activeInHierarchy()) {
                    source->Play();
                }
            }
        }
    }
    DrawFrame();
    renderer_->Present();
    presentedOnce_ = true;
    Buzz(engine);
    SendFrameMark(frameMarkFd_);
    Pace();
    audio_->Play(engine.soundEvents());
    if (scene != nullptr) {
        audio_->Update(*scene, engine.time().unscaledDeltaTime);
    }
}

void SdlPlayer::DrawFrame() {
    Scene* scene = lastPresented_ != nullptr ? lastPresented_->activeScene() : nullptr;
    if (scene != nullptr) {
        const bool sheet = sheet_->shown();
        const SceneObject* held = sheet ? nullptr : input_->HeldButton(scene);
        // A scripted finger resting on a button (a run's input script, not the window's
        // pointer, which makes no touch over a button) holds it down as a real one would.
        const Input& touches = lastPresented_->input();
        if (!sheet && held == nullptr && touches.touchCount() > 0 &&
            touches.GetTouch(0).phase == TouchPhase::Stationary) {
            held = SdlInput::ButtonAt(*scene, touches.GetTouch(0).position);
        }
        renderer_->SetPointed(held, sheet ? nullptr : input_->HoveredButton(scene));
        renderer_->Draw(*scene);
    } else {
        renderer_->DrawEmpty();
    }
    // The store cannot reach the disk (full, read-only, gone, or held by another copy of the
    // game): the player hears it here, not only in a log that may lie on that same disk.
    if (lastPresented_ != nullptr && lastPresented_->store().savesFailing()) {
        renderer_->DrawNotice(kSavesFailing);
    }
    if (sheet_->shown()) {
        renderer_->DrawSheet(*sheet_);
    } else if (SceneObject* focus = input_->ShownFocus(scene)) {
        if (const auto* button = focus->GetComponent<Button>()) {
            renderer_->DrawFocus(PlaceOnCanvas(*focus, button->rect));
        }
    }
}

// Each moment posted since the last frame that asks for a buzz gets one, as it is shown.
void SdlPlayer::Buzz(Engine& engine) {
    Moments& moments = engine.moments();
    if (moments.posted() < buzzedUpTo_) {
        buzzedUpTo_ = 0;  // another engine (the attract mode's end)
    }
    int longest = 0;
    moments.ForEachLive(engine.time().unscaledTime, [&](const Moment& m) {
        if (m.number > buzzedUpTo_) {
            longest = std::max(longest, m.buzzMs);
        }
    });
    buzzedUpTo_ = moments.posted();
    if (longest <= 0) {
        return;
    }
    if (options_.vibrate) {
        options_.vibrate(longest);
    } else if (input_) {
        input_->Rumble(longest);
    }
}

bool SdlPlayer::Screenshot(const std::string& path) {
    if (!renderer_) {
        return false;
    }
    // The back buffer after a present holds nothing reliable, so the frame is drawn again
    // (same game time, same pictures) and read before it is shown.
    DrawFrame();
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

void SdlPlayer::ShowShareSheet(const std::string& title, const std::string& subject,
                               const std::string& text) {
    if (!sheet_ || !input_) {
        Report(title + ": " + subject + " - " + text + " (copied to the clipboard)");
        return;
    }
    sheet_->Show(title, subject, text);
    // A drag under way goes to no one now: the sheet owns the pointer until it closes.
    input_->CancelPointer();
}

bool SdlPlayer::shareSheetShown() const noexcept {
    return sheet_ && sheet_->shown();
}

void SdlPlayer::ShowNotice(const std::string& title, const std::string& text) {
    if (!sheet_ || !input_) {
        Report(title + ": " + text);
        return;
    }
    sheet_->ShowNotice(title, text);
    input_->CancelPointer();
}

void SdlPlayer::Interrupt() {
    if (input_) {
        input_->Interrupt();
    }
    if (audio_) {
        audio_->StopAll();
    }
    lastPresented_ = nullptr;
    buzzedUpTo_ = 0;
    presentedLoads_ = -1;  // the next engine's first scene is new, whatever its load count
    anyPress_ = false;
}

void SdlPlayer::SetMinimumTarget(float canvasPixels) {
    if (input_) {
        input_->SetMinimumTarget(canvasPixels);
    }
}

std::size_t SdlPlayer::gamepadCount() const noexcept {
    return input_ ? input_->padCount() : 0;
}

}  // namespace engine::sdl
