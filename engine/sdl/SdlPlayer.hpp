#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class ClipMaking;
class Clips;
class Engine;
class Look;
class Scene;
}  // namespace engine

struct SDL_Thread;

namespace engine::sdl {

class SdlAudio;
class SdlInput;
class SdlRenderer;
class ShareSheet;
class SdlWindow;

struct SdlPlayerOptions {
    // The game's pictures and clips; must outlive the player. Open fails without it.
    const Look* look{nullptr};
    std::string title{"Orbivale"};
    int width{540};  // window size in screen points, shrunk to fit the display
    int height{960};
    bool fullscreen{false};
    bool vsync{true};  // frames follow the display's rate, waited for when the renderer cannot
    bool softwareRenderer{false};  // the same pixels on every machine, for screenshot tests
    bool fitToDisplay{true};       // false: exactly width x height, however small the display
    bool sound{true};              // false: no sound device is opened at all
    // The per-user data folder, where the player remembers what it learnt of the machine (that
    // its OpenGL is drawn by the processor); empty: nothing is remembered.
    std::string dataFolder;
    std::string font{"League Spartan:style=Bold"};  // fontconfig pattern of the label font
    // Receives the player's notices, one line each (for example that there is no sound device).
    std::function<void(std::string_view)> report;
    // True while the scene is in play rather than showing a page: the gamepad's d-pad then
    // swipes instead of moving the focus between buttons (see SdlInput). Unset, it swipes.
    std::function<bool(const Scene&)> inPlay;
    // Buttons are hit at least this many window points across however small they are drawn
    // (44 CSS pixels is what a fingertip needs on a phone); 0 leaves them as drawn.
    float minimumTargetPoints{0.0f};
    // Buzzes the device for that many milliseconds, for the moments of play that ask for it
    // (a death, an eaten ghost). Unset, the open gamepads rumble instead.
    std::function<void(int)> vibrate;
};

// The desktop player in five calls: open the window, sound and font; each frame pump the events
// into the engine's input, run the engine's frame, then present it (draw the active scene and
// play its sound events); close at the end.
class SdlPlayer {
  public:
    // Shown along the foot of the game while the engine's store says its saves are failing.
    static constexpr const char* kSavesFailing = "Progress is not being saved";

    SdlPlayer();
    SdlPlayer(const SdlPlayer&) = delete;
    SdlPlayer& operator=(const SdlPlayer&) = delete;
    ~SdlPlayer();

    // False with the reason in `error` when the window or the font cannot be had. A missing
    // sound device is no error: it is reported once and the game plays silently.
    bool Open(const SdlPlayerOptions& options, std::string& error);
    // The same a step at a time, for a page, whose every frame must stay short: StartOpening
    // takes the options, then each OpenStep does the next step of Open's work, More until the
    // last, which gives Open; or Failed, with the reason in `error`, the player closed again.
    enum class Opening { More, Open, Failed };
    void StartOpening(const SdlPlayerOptions& options);
    [[nodiscard]] Opening OpenStep(std::string& error);
    // Reads the waiting events into the engine's input for its next frame and queues any button
    // press. False once the window is closed or the game asked to quit.
    bool PumpEvents(Engine& engine);
    // The same in two steps, for a shown frame that runs no game frame or several: reads the
    // waiting events (a button press is queued at once), and hands each frame run its own
    // share of them (a swipe's phases and turns one a frame, as PumpEvents hands its frame).
    // Events read in a shown frame that runs none wait for the next frame that does.
    bool ReadEvents(Engine& engine);
    void HandOverInput(Engine& engine);
    // Draws the engine's active scene and plays the sound events of its last frame. The first
    // time a newly loaded scene is presented, its active sources set to play on awake start.
    void Present(Engine& engine);
    // For a shown frame in which no game frame ran (a display faster than the game's steps):
    // the last engine presented is drawn and shown again, the pointer's marks as they are now,
    // with no sound played and nothing felt a second time.
    void ShowAgain();
    // Saves the canvas as last presented to a PNG file; false (and a report) on failure. The
    // engine last presented must still exist: its scene is drawn again to be read back.
    bool Screenshot(const std::string& path);
    // True when the window lost focus before the frame last handed its input (the game should
    // pause).
    [[nodiscard]] bool focusLost() const noexcept { return focusLost_; }
    // True when the last PumpEvents saw a key, mouse button, finger or gamepad button go down.
    [[nodiscard]] bool anyPress() const noexcept { return anyPress_; }
    // Drops all input under way (a press held, the releases of keys held), for when what the
    // player pressed has been answered already; the next engine presented starts afresh.
    void Interrupt();
    void Close();

    // Shows the share sheet over the game from the next Present: its title, the subject and the
    // text, which are on the clipboard already. A tap, click or key closes it, and reaches the
    // game as nothing: no touch, no button press, no key release.
    void ShowShareSheet(const std::string& title, const std::string& subject,
                        const std::string& text);
    [[nodiscard]] bool shareSheetShown() const noexcept;
    // The sheet, for what it shows; null before Open.
    [[nodiscard]] const ShareSheet* shareSheet() const noexcept { return sheet_.get(); }
    // Shows a short notice in the same sheet, closed the same way: a title and a line.
    void ShowNotice(const std::string& title, const std::string& text);
    // Tap targets are hit at least this many canvas pixels across (see SdlInput).
    void SetMinimumTarget(float canvasPixels);
    // True once the sound is open (or known to be silent): until then it is being made aside,
    // and the game plays on silently.
    [[nodiscard]] bool soundSettled() const noexcept;
    // Frames drawn and shown so far: a newly loaded scene is held back (the frame before stays
    // shown) for the few frames its pictures take to paint.
    [[nodiscard]] long framesShown() const noexcept { return framesShown_; }
    // True while pictures or labels the scene shows, or may show, are still being made.
    [[nodiscard]] bool painting() const noexcept;
    // How many gamepads are plugged in and open.
    [[nodiscard]] std::size_t gamepadCount() const noexcept;

    // Seconds on a steady clock, for the frame time.
    [[nodiscard]] static double Now();
    // The per-user folder for settings, created if missing; empty if the platform has none.
    [[nodiscard]] static std::string PrefPath(const std::string& organisation,
                                              const std::string& application);

  private:
    void Report(std::string_view line) const;
    void DrawFrame();
    // Draws and shows the last presented engine's scene; false, painting its pictures instead,
    // while a new scene is held back.
    bool Show();
    // Waits for the display after a frame drawn, or a moment for the painting threads.
    void Wait(bool drew);
    void Buzz(Engine& engine);

    SdlPlayerOptions options_;
    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<SdlRenderer> renderer_;
    std::unique_ptr<const Clips> sounds_;
    std::unique_ptr<SdlAudio> audio_;
    std::unique_ptr<SdlInput> input_;
    std::unique_ptr<ShareSheet> sheet_;
    Engine* lastPresented_{nullptr};
    int presentedLoads_{-1};  // scene loads counted at the last Present
    // Frames are held to the display's rate even when the renderer does not wait for it, so a
    // fast machine does not spin its cores drawing frames nobody sees.
    void Pace();
    // Open's steps, each false with the reason in `error`.
    bool OpenWindow(std::string& error);
    bool OpenRenderer(std::string& error);
    bool WarmUpForWindow(std::string& error);
    bool OpenTheRest(std::string& error);
    int openStep_{-1};                             // the next of Open's steps; -1: none under way
    std::future<std::string> fontLookup_;          // the label font being looked up
    std::string fontError_;                        // why it was not found
    std::future<std::vector<std::uint8_t>> icon_;  // the window's icon being painted
    // Holds frames to the display's rate where the renderer may not wait for it.
    void SetPace(const SdlPlayerOptions& options);
    double framePeriod_{0.0};  // seconds; 0: not held
    double nextFrame_{0.0};
    bool focusLost_{false};
    bool focusPending_{false};  // lost since the last hand-over
    bool anyPress_{false};
    bool sdlStarted_{false};
    bool fontsUsed_{false};
    int frameMarkFd_{-1};   // told of the first frame shown, then closed
    int frameTimesFd_{-1};  // told of every frame's work
    double workFrom_{0.0};  // when the frame's work began
    // What of `seconds` this frame may spend on pictures made ahead: all of it, unless on one
    // thread the frame's work is near its share.
    [[nodiscard]] double Share(double seconds) const;
    void BuildAhead(Engine& engine);
    int builtAheadFor_{-1};  // the scene load whose next scenes are all built ahead
    void TellFrameTime(double seconds, const Scene* scene);
    // The sound device opened with a bank's clips, or silent play with the reason in `reports`.
    struct OpenedSound {
        std::unique_ptr<SdlAudio> audio;
        std::unique_ptr<const Clips> bank;  // null when silent
        std::vector<std::string> reports;
    };
    [[nodiscard]] static OpenedSound OpenSound(std::unique_ptr<const Clips> bank);
    // Plays through `opened` from now on, carrying on what the silent player had started.
    void UseSound(OpenedSound opened);
    // The sound's next step, once a frame from the second on.
    // The desktop's clips made on a thread once the first frame is shown, then the device opened
    // on another.
    [[nodiscard]] bool Held(const Scene& scene);
    void MakeAndOpenAside();
    void AdvanceSound();
    bool clipsDue_{false};  // to be synthesised once the first frame is shown
    std::future<std::unique_ptr<const Clips>> clips_;  // being synthesised on another thread
    std::future<OpenedSound> opening_;                 // the device being opened aside
    struct OpeningJob {
        std::unique_ptr<const Clips> bank;
        std::promise<OpenedSound> promise;
    };
    OpeningJob openingJob_;
    SDL_Thread* openingThread_{nullptr};
    static int OpenAside(void* job);
    // Waits for the thread that opened the sound, if any.
    void EndOpening();
    std::unique_ptr<ClipMaking> making_;  // made a step at a time (in a page)
    std::unique_ptr<const Clips> made_;   // made, the device to open in the next frame
    std::optional<OpenedSound> loading_;  // its device open, its clips loaded a few a frame
    bool presentedOnce_{false};
    long framesShown_{0};
    std::uint64_t buzzedUpTo_{0};  // the moments of play already felt
};

}  // namespace engine::sdl
