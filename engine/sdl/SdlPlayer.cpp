#include "engine/sdl/SdlPlayer.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string_view>
#include <thread>
#include <utility>

#ifndef __EMSCRIPTEN__
#include <unistd.h>
#endif

#include "engine/Audio.hpp"
#include "engine/Engine.hpp"
#include "engine/Look.hpp"
#include "engine/Parallel.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"
#include "engine/sdl/FontLocator.hpp"
#include "engine/sdl/SdlAudio.hpp"
#include "engine/sdl/SdlInput.hpp"
#include "engine/sdl/SdlRenderer.hpp"
#include "engine/sdl/SdlWindow.hpp"
#include "engine/sdl/ShareSheet.hpp"
#include "engine/store/SettingsStore.hpp"

namespace engine::sdl {

namespace {

// The descriptor a benchmark hands the player through the variable `name`, or -1: the
// standard streams are never taken for one.
int BenchFd([[maybe_unused]] const char* name) {
#ifdef __EMSCRIPTEN__
    return -1;
#else
    const char* text = std::getenv(name);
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

constexpr int kIconSide = 64;  // pixels

SdlWindowOptions WindowOptionsOf(const SdlPlayerOptions& options) {
    SdlWindowOptions w;
    w.title = options.title;
    w.width = options.width;
    w.height = options.height;
    w.fullscreen = options.fullscreen;
    w.vsync = options.vsync;
    w.softwareRenderer = options.softwareRenderer;
    w.fitToDisplay = options.fitToDisplay;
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
    StartOpening(options);
    Opening step = Opening::More;
    while (step == Opening::More) {
        step = OpenStep(error);
    }
    return step == Opening::Open;
}

void SdlPlayer::StartOpening(const SdlPlayerOptions& options) {
    Close();
    options_ = options;
    openStep_ = 0;
}

SdlPlayer::Opening SdlPlayer::OpenStep(std::string& error) {
    // In a page each is some 2-10 ms, within a frame's share: SDL and the window; the renderer,
    // which takes up the page's WebGL and compiles its shaders, and the label font; the
    // renderer's programs for drawing onto the window; the rest, and the programs for drawing
    // into a backdrop. Every step more is a frame more before the first scene.
    using Step = bool (SdlPlayer::*)(std::string&);
    static constexpr std::array<Step, 4> kSteps{&SdlPlayer::OpenWindow, &SdlPlayer::OpenRenderer,
                                                &SdlPlayer::WarmUpForWindow,
                                                &SdlPlayer::OpenTheRest};
    if (openStep_ < 0 || openStep_ >= static_cast<int>(kSteps.size())) {
        error = "the player is not being opened";
        return Opening::Failed;
    }
    if (!(this->*kSteps[static_cast<std::size_t>(openStep_)])(error)) {
        Close();
        openStep_ = -1;
        return Opening::Failed;
    }
    ++openStep_;
    if (openStep_ < static_cast<int>(kSteps.size())) {
        return Opening::More;
    }
    openStep_ = -1;
    return Opening::Open;
}

// SDL and the window; the font is looked up meanwhile.
bool SdlPlayer::OpenWindow(std::string& error) {
    if (options_.look == nullptr) {
        error = "no pictures or sounds to show: the program gave the player no look";
        return false;
    }
    if (SDL_Init(0) != 0) {
        error = std::string("SDL did not start: ") + SDL_GetError();
        return false;
    }
    sdlStarted_ = true;
    fontsUsed_ = true;
    frameMarkFd_ = BenchFd("ORBIVALE_FRAME_MARK_FD");    // hears of the first frame shown
    frameTimesFd_ = BenchFd("ORBIVALE_FRAME_TIMES_FD");  // hears each frame's work
    // The sounds are made once the first frame is shown, and the sound opens once they are
    // made: the first frame waits for neither, nor shares the processor with them.
#ifdef __EMSCRIPTEN__
    // A page has no thread to make them aside on, and plays no sound before the player's first
    // tap or key anyway: they are made a few milliseconds a frame from the second frame on.
    if (options_.sound) {
        making_ = options_.look->StartClips();
    }
#else
    clipsDue_ = options_.sound;
#endif
    // The font is looked up while the window opens: both wait on other processes.
    fontError_.clear();
    fontLookup_ = RunAside([this] { return FontLocator::Find(options_.font, fontError_); });
#ifndef __EMSCRIPTEN__  // the page's favicon is the browser's icon
    // The same icon as the installed one, painted aside rather than read from a file, and
    // given to the window once it is open.
    icon_ = RunAside([look = options_.look] { return look->Icon(kIconSide); });
#endif
    window_ = std::make_unique<SdlWindow>();
    return window_->OpenWindow(WindowOptionsOf(options_), error);
}

// The window's renderer, its icon, and the label font.
bool SdlPlayer::OpenRenderer(std::string& error) {
    if (!window_->OpenRenderer(error)) {
        return false;
    }
    if (icon_.valid()) {
        window_->SetIcon(icon_.get(), kIconSide);
    }
    std::string fontFile = fontLookup_.get();
    if (fontFile.empty()) {
        error = fontError_;
        return false;
    }
    renderer_ =
        std::make_unique<SdlRenderer>(*window_, std::move(fontFile), options_.look->pictures());
    return renderer_->Open(error);
}

// In a page, WebGL links the renderer's programs at their first use, 1-3 ms each and more
// under load: linked while opening, the first frame shown need not. The desktop opens as it
// did.
bool SdlPlayer::WarmUpForWindow(std::string& /*error*/) {
#ifdef __EMSCRIPTEN__
    renderer_->WarmUp(false);
#endif
    return true;
}

bool SdlPlayer::OpenTheRest(std::string& /*error*/) {
    audio_ = std::make_unique<SdlAudio>();  // silent until the clips are made
    // Gamepads are a nicety: without the controller layer the game plays on as before.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Report(std::string("no gamepads: ") + SDL_GetError());
    }
    input_ = std::make_unique<SdlInput>();
    input_->SetInPlay(options_.inPlay);
    sheet_ = std::make_unique<ShareSheet>();
    SetPace(options_);
#ifdef __EMSCRIPTEN__
    renderer_->WarmUp(true);  // as WarmUpForWindow
#endif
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

namespace {

// What a frame spends on making pictures ahead, and where there are no threads on painting
// them and on the clips: the frame itself costs a few milliseconds more.
constexpr double kPreparingSeconds = 0.004;
// And a frame that draws nothing, holding a new scene back until its pictures are there: on
// the desktop it only makes textures of what threads painted, in a page it paints them itself.
// In a page that is most of the frame, nothing else being done in it, yet short of its 16.7 ms:
// at 15 ms the held frames took 15 to 16 ms on a calm machine and past 20 on a busy one; at 11
// the first page and Level1 waited one to four held frames longer than at 15.
#ifdef __EMSCRIPTEN__
constexpr double kHoldingSeconds = 0.013;
#else
constexpr double kHoldingSeconds = 0.005;
#endif
#ifdef __EMSCRIPTEN__
// In a page, the work of a whole frame that either comes out of: a frame that already did much
// (a scene load, the first drawing of a scene) paints a band and no more.
constexpr double kFrameShareSeconds = 0.011;
#endif

template <class T>
bool Ready(const std::future<T>& f) {
    return f.valid() && f.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
}

}  // namespace

SdlPlayer::OpenedSound SdlPlayer::OpenSound(std::unique_ptr<const Clips> bank) {
    OpenedSound o;
    o.audio = std::make_unique<SdlAudio>();
    o.bank = std::move(bank);
    if (!o.audio->Open(*o.bank, [&o](std::string_view line) { o.reports.emplace_back(line); })) {
        o.bank.reset();  // silent play needs only the lengths, which the mixer keeps
    }
    return o;
}

void SdlPlayer::UseSound(OpenedSound opened) {
    for (const auto& line : opened.reports) {
        Report(line);
    }
    opened.audio->TakeSources(*audio_);
    audio_ = std::move(opened.audio);
    sounds_ = std::move(opened.bank);
}

void SdlPlayer::AdvanceSound() {
#ifdef __EMSCRIPTEN__
    // The pictures first: a page asked for soon matters more than sound a moment sooner.
    if ((!making_ && !made_ && !loading_) || renderer_->preparing()) {
        return;
    }
    // A few milliseconds of the frame: it is drawn in time, and the sound comes a second or
    // two after the page, the music last.
    const double until = std::min(Now() + kPreparingSeconds, workFrom_ + kFrameShareSeconds);
    if (loading_) {
        // The clips converted to the device's format a piece at a time (the music alone is
        // some 20 ms of it), and the sound used once all are there, so that nothing started
        // meanwhile goes unheard.
        bool more = true;
        while (more && Now() < until) {
            more = loading_->audio->LoadClip(*loading_->bank);
        }
        if (!more) {
            OpenedSound loaded = std::move(*loading_);
            loading_.reset();
            UseSound(std::move(loaded));
        }
        return;
    }
    if (made_) {
        // The device in a frame of its own, not in the one that made the last clip: it takes
        // a millisecond or two where the page made its sound output ahead, some 40 where not.
        OpenedSound o;
        o.audio = std::make_unique<SdlAudio>();
        o.bank = std::move(made_);
        if (o.audio->OpenDevice(*o.bank,
                                [&o](std::string_view line) { o.reports.emplace_back(line); })) {
            loading_ = std::move(o);  // the clips from the next frame on
        } else {
            o.bank.reset();  // silent play needs only the lengths, which the mixer keeps
            UseSound(std::move(o));
        }
        return;
    }
    bool more = true;
    while (more && Now() < until) {
        more = making_->Step();
    }
    if (!more) {
        made_ = making_->Take();
        making_.reset();
    }
#else
    MakeAndOpenAside();
#endif
}

#ifndef __EMSCRIPTEN__
void SdlPlayer::MakeAndOpenAside() {
    // Opening the device may wait on the sound server: done aside too, after the first frame,
    // when no other part of SDL is being started.
    // On a thread of SDL's own: SDL keeps a little per thread (its error text), which it frees
    // only when one of its threads ends.
    if (clipsDue_) {
        clipsDue_ = false;
        clips_ = RunAside([look = options_.look] { return look->MakeClips(); });
    }
    if (Ready(clips_)) {
        opening_ = openingJob_.promise.get_future();
        openingJob_.bank = clips_.get();
        openingThread_ = SDL_CreateThread(&SdlPlayer::OpenAside, "sound", &openingJob_);
        if (openingThread_ == nullptr) {
            OpenAside(&openingJob_);  // no thread to be had: opened now
        }
    }
    if (Ready(opening_)) {
        EndOpening();
        UseSound(opening_.get());
    }
}
#endif

int SdlPlayer::OpenAside(void* job) {
    auto& opening = *static_cast<OpeningJob*>(job);
    opening.promise.set_value(OpenSound(std::move(opening.bank)));
    return 0;
}

void SdlPlayer::EndOpening() {
    if (openingThread_ != nullptr) {
        SDL_WaitThread(openingThread_, nullptr);
        openingThread_ = nullptr;
    }
    openingJob_ = OpeningJob{};
}

bool SdlPlayer::painting() const noexcept {
    return renderer_ && renderer_->preparing();
}

bool SdlPlayer::soundSettled() const noexcept {
    return !clipsDue_ && !clips_.valid() && !opening_.valid() && !making_ && !made_ && !loading_;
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

double SdlPlayer::Share(double seconds) const {
#ifdef __EMSCRIPTEN__
    return std::clamp(workFrom_ + std::max(seconds, kFrameShareSeconds) - Now(), 0.0, seconds);
#else
    return seconds;
#endif
}

void SdlPlayer::Close() {
    // An opening under way: the font's look-up and the icon's painting are waited for.
    fontLookup_ = {};
    icon_ = {};
    // The clips and the device being made aside are waited for: SDL stops below.
    EndOpening();
    opening_ = {};
    clips_ = {};
    clipsDue_ = false;
    making_.reset();
    made_.reset();
    loading_.reset();
    sheet_.reset();
    input_.reset();
    renderer_.reset();
    window_.reset();  // gone from the screen first: the sound system may take a while to stop
    audio_.reset();
    sounds_.reset();
    lastPresented_ = nullptr;
    presentedLoads_ = -1;
    focusLost_ = false;
    presentedOnce_ = false;
    framesShown_ = 0;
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
    const bool open = ReadEvents(engine);
    HandOverInput(engine);
    return open;
}

bool SdlPlayer::ReadEvents(Engine& engine) {
    if (!window_ || !input_) {
        return false;
    }
    workFrom_ = Now();
    engine.screen() = Screen{static_cast<int>(kCanvasWidth), static_cast<int>(kCanvasHeight)};
    int w = 0, h = 0;
    SDL_GetWindowSize(window_->window(), &w, &h);
    InputFrame frame;
    const Scene* scene = engine.activeScene();
    const CanvasLayout layout = window_->WindowLayout();
    if (options_.minimumTargetPoints > 0.0f) {
        input_->SetMinimumTarget(options_.minimumTargetPoints / layout.scale);
    }
    input_->FollowGame(engine.input());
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
    // Until a frame takes it, a lost focus is news for the next that runs.
    focusPending_ = focusPending_ || frame.focusLost;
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
    if (presentedOnce_) {
        AdvanceSound();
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
    const bool drew = Show();
    presentedOnce_ = presentedOnce_ || drew;
    Buzz(engine);
    if (drew) {
        BuildAhead(engine);
    }
    double worked = Now() - workFrom_;
    Wait(drew);
    const double paced = Now();
    audio_->SetLevels(engine.audioLevels());
    audio_->Play(engine.soundEvents());
    if (scene != nullptr) {
        audio_->Update(*scene, engine.time().unscaledDeltaTime);
    }
    worked += Now() - paced;
    TellFrameTime(worked, scene);
}

// One more scene the game may load next, once the scene's own were built ahead and its
// pictures are made, in a frame with time to spare: the frame that asks for it then loads it at
// once.
void SdlPlayer::BuildAhead(Engine& engine) {
    const int loads = engine.scenes().loadCount();
    if (builtAheadFor_ == loads || !engine.builtAhead() || renderer_->preparing() ||
        Share(kPreparingSeconds) < kPreparingSeconds) {
        return;
    }
#ifdef __EMSCRIPTEN__
    // In a page a piece at a time (a file parsed, a part of the scene made) while the frame has
    // time to spare: built whole, the first level made a frame of some 20 ms.
    do {
        if (!engine.scenes().PrepareMoreStep()) {
            builtAheadFor_ = loads;
            return;
        }
    } while (Share(kPreparingSeconds) >= kPreparingSeconds);
#else
    if (!engine.scenes().PrepareMore()) {
        builtAheadFor_ = loads;
    }
#endif
}

bool SdlPlayer::Show() {
    Scene* scene = lastPresented_->activeScene();
    if (scene != nullptr && Held(*scene)) {
        return false;
    }
    DrawFrame();
    renderer_->Present();
    SendFrameMark(frameMarkFd_);  // shown now
    // The pictures of the pages the scene may show next, a little each frame.
    renderer_->Prepared(Share(kPreparingSeconds));
    ++framesShown_;
    return true;
}

// A new scene whose pictures are still being painted: the last frame stays shown, and this one
// makes pictures instead of drawing. On the desktop, where threads paint them, it makes them a
// little at a time and looks again between, so the scene is drawn in this very frame once it
// can be rather than a held frame later.
bool SdlPlayer::Held(const Scene& scene) {
#ifdef __EMSCRIPTEN__
    if (!renderer_->Holding(scene)) {
        return false;
    }
    renderer_->Prepared(Share(kHoldingSeconds));
    return true;
#else
    constexpr double kStepSeconds = 0.0005;
    const double until = Now() + kHoldingSeconds;
    while (renderer_->Holding(scene)) {
        if (Now() >= until) {
            return true;
        }
        renderer_->Prepared(kStepSeconds);
        // A moment's rest between looks: the threads painting want the processor more.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
#endif
}

void SdlPlayer::Wait(bool drew) {
    if (drew) {
        Pace();
        return;
    }
#ifndef __EMSCRIPTEN__
    SDL_Delay(1);  // the painting threads are at it: looked at again in a moment
#endif
}

void SdlPlayer::ShowAgain() {
    if (!renderer_ || lastPresented_ == nullptr) {
        return;
    }
    const bool drew = Show();
    const double worked = Now() - workFrom_;
    Wait(drew);
    TellFrameTime(worked, lastPresented_->activeScene());
}

void SdlPlayer::HandOverInput(Engine& engine) {
    if (input_) {
        input_->Finish(engine);
    }
    focusLost_ = focusPending_;
    focusPending_ = false;
}

// One line a frame for a benchmark: the milliseconds of work (the wait for the display left
// out) and the scene shown.
void SdlPlayer::TellFrameTime([[maybe_unused]] double seconds,
                              [[maybe_unused]] const Scene* scene) {
#ifndef __EMSCRIPTEN__
    if (frameTimesFd_ < 0) {
        return;
    }
    char line[128];
    const int n = std::snprintf(line, sizeof line, "%.3f %s\n", seconds * 1000.0,
                                scene != nullptr ? scene->name().c_str() : "-");
    if (n > 0 && ::write(frameTimesFd_, line,
                         static_cast<std::size_t>(std::min<int>(n, sizeof line - 1))) < 0) {
        frameTimesFd_ = -1;
    }
#endif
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

// Each moment posted since the last frame is felt as it is shown: its buzz, and its jingle
// (played here, not by a scene's source, so no rule and no trace hears of it).
void SdlPlayer::Buzz(Engine& engine) {
    Moments& moments = engine.moments();
    if (moments.posted() < buzzedUpTo_) {
        buzzedUpTo_ = 0;  // another engine (the attract mode's end)
    }
    int longest = 0;
    moments.ForEachLive(engine.time().unscaledTime, [&](const Moment& m) {
        if (m.number > buzzedUpTo_) {
            longest = std::max(longest, m.buzzMs);
            if (m.sound != nullptr && audio_) {
                audio_->PlayClip(m.sound);
            }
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
    focusLost_ = false;
    focusPending_ = false;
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
