#include "app/web/Browser.hpp"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/common/Replays.hpp"
#include "app/common/Session.hpp"
#include "app/common/Watching.hpp"
#include "app/common/WindowDriver.hpp"
#include "app/web/PersistedStore.hpp"
#include "engine/RepeatFolder.hpp"
#include "engine/Scene.hpp"
#include "engine/sdl/SdlInput.hpp"
#include "engine/sdl/SdlPlayer.hpp"
#include "engine/sdl/ShareSheet.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/GameState.hpp"
#include "game/frontend/BackKey.hpp"
#include "game/frontend/Controls.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/frontend/Spoken.hpp"
#include "game/hero/Nomlet.hpp"
#include "game/look/GameLook.hpp"
#include "game/play/GameBoard.hpp"

namespace web {
namespace {

// The paths the build packs the data under (see app/web/CMakeLists.txt) and the IndexedDB
// backed folder that outlives a reload.
constexpr const char* kScenes = "/scenes";
constexpr const char* kPersist = "/persist";

struct App {
    game::look::GameLook look;
    engine::sdl::SdlPlayer player;
    common::WindowDriver driver{player, false};
    std::unique_ptr<common::Session> session;
    // The debug log goes to the console folded: a line logged every frame would bury the rest.
    engine::RepeatFolder console;
    PersistedStore* store{nullptr};  // the session's
    // A replay being watched (from a link's #replay= or a WATCH press): a session of its own,
    // on a store of its own, run in place of the player's until it is over.
    std::unique_ptr<common::Session> watch;
    std::unique_ptr<common::Watching> watching;
    int pageSpeed{0};  // the last Module.orbivaleWatchSpeed taken up
    // The share text last put on the page's clipboard.
    std::string copied;
    long frames{0};
    // What the page's screen-reader mirror shows: the page's title and its buttons, in the
    // order the focus takes them; told to the page only when it changes.
    std::string spoken;
    std::vector<engine::SceneObject*> mirrored;
    int mirroredLoads{-1};
    bool opening{false};  // the player being opened, a step a frame
    bool opened{false};
    bool prepared{false};  // the session's first scene built
    bool running{false};   // the session started
    bool failed{false};
    bool quick{false};  // the start's frames run as tasks, not the display's frames
};

// Shows a reason on the page, since a browser has no terminal to print it to.
void Fail(App& app, const std::string& why) {
    std::fprintf(stderr, "orbivale: %s\n", why.c_str());
    EM_ASM(
        {
            if (Module.orbivaleFailed)
                Module.orbivaleFailed(UTF8ToString($0));
        },
        why.c_str());
    app.failed = true;
    emscripten_cancel_main_loop();
}

void Log(App& app, std::string_view line) {
    if (const auto shown = app.console.Take(line)) {
        std::fprintf(stderr, "%s\n", shown->c_str());
    }
}

// Tells the page how a replay came out (Module.orbivaleReplay), as one line.
void SayReplay(bool played, bool matched, const std::string& line, std::int32_t score,
               std::uint32_t checksum) {
    std::fprintf(stderr, "orbivale: %s\n", line.c_str());
    // clang-format off
    EM_ASM({
        var r = {};
        r.played = $0 != 0;
        r.matched = $1 != 0;
        r.line = UTF8ToString($2);
        r.score = $3;
        r.checksum = $4;
        Module.orbivaleReplay = r;
    }, played ? 1 : 0, matched ? 1 : 0, line.c_str(), score, static_cast<double>(checksum));
    // clang-format on
}

// The page's own address (no fragment), which a shared replay's link opens; empty where the
// page is no web page (the build's setting stands in).
std::string PageAddress() {
    return emscripten_run_script_string(
        "(typeof location != 'undefined' && /^https?:$/.test(location.protocol)) ? "
        "location.origin + location.pathname : ''");
}

// What the page's screen-reader mirror showed belongs to the engine shown before.
void ForgetMirror(App& app) {
    app.mirrored.clear();
    app.mirroredLoads = -1;
    app.spoken.clear();
}

bool StartWatch(App& app, const game::replay::Replay& r) {
    app.watching = std::make_unique<common::Watching>(r);
    app.pageSpeed = 0;
    common::SessionOptions o = common::ReplaySession(r, kScenes);
    o.services = app.driver.services();
    o.linkPage = PageAddress();
    o.log = [&app](std::string_view line) { Log(app, line); };
    app.watch = std::make_unique<common::Session>(std::move(o), [](const common::Session::Report&) {
        return std::make_unique<engine::SettingsStore>();
    });
    app.watch->engine().scenes().BuildAheadInSteps(true);
    app.driver.script = app.watching->Script(/*linger=*/90);
    ForgetMirror(app);
    std::string error;
    if (!app.watch->Start(error)) {
        SayReplay(false, false, "the replay's first scene does not load: " + error, 0, 0);
        app.watch.reset();
        app.watching.reset();
        app.driver.script = nullptr;
        return false;
    }
    return true;
}

void EndWatch(App& app) {
    engine::Engine& e = app.watch->engine();
    const auto& ended = game::State(e).tape.ended();
    const common::Playback& playback = app.watching->playback();
    SayReplay(true, playback.matched(e), playback.Verdict(e), ended ? ended->score : 0,
              ended ? ended->checksum : 0);
    EM_ASM({
        if (Module.orbivaleState)
            Module.orbivaleState.watching = false;
    });
    app.driver.script = nullptr;
    // The scene goes first: its bar's buttons call the watcher.
    app.watch.reset();
    app.watching.reset();
    ForgetMirror(app);
}

// The replay a link's fragment carries ("#replay=TEXT"), played at once; one that cannot be
// played is said in one line, on the page and in the console, and the game starts as it would
// without it.
void WatchLink(App& app) {
    const std::string hash =
        emscripten_run_script_string("(typeof location != 'undefined' && location.hash) || ''");
    if (hash.rfind("#replay=", 0) != 0) {
        return;
    }
    std::string error;
    if (auto r = game::replay::FromText(hash, error)) {
        StartWatch(app, *r);
    } else {
        SayReplay(false, false, "the link's replay cannot be played: " + error, 0, 0);
        // On the page too, over the home page the game starts on: a player has no console.
        app.player.ShowNotice("Replay cannot be played", error);
    }
}

// The canvas's WebGL is made before SDL asks for it (and is handed this one), so that it keeps
// what was drawn from one frame to the next: a frame then draws only what changed. Redrawn
// whole, the home page's sky alone costs a phone-sized canvas most of its frame; kept, a moving
// picture costs its own few pixels. SDL's renderer uses no depth or stencil buffer. The page
// makes it so while the program compiles (web/index.html); this is for a page that did not.
void KeepDrawnFrames() {
    EM_ASM({
        if (Module.canvas && Module.canvas.getContext) {
            Module.canvas.getContext('webgl', {
                alpha : false,
                depth : false,
                stencil : false,
                antialias : false,
                preserveDrawingBuffer : true
            });
        }
    });
}

engine::sdl::SdlPlayerOptions PlayerOptions(App& app) {
    engine::sdl::SdlPlayerOptions options;
    options.look = &app.look;
    // The page sizes the canvas; the game letterboxes its 540x960 points inside it.
    options.fitToDisplay = false;
    options.report = [](std::string_view line) {
        std::fprintf(stderr, "orbivale: %.*s\n", static_cast<int>(line.size()), line.data());
    };
    options.inPlay = [](const engine::Scene& scene) { return game::InPlay(scene); };
    // A fingertip needs some 44 CSS pixels, more than the pause button is drawn on a phone.
    options.minimumTargetPoints = 44.0f;
    // A phone's browser buzzes at a death and an eaten ghost; one without a motor, or a desktop
    // browser, has no navigator.vibrate and passes over it.
    options.vibrate = [](int ms) {
        EM_ASM(
            {
                if (navigator.vibrate) {
                    navigator.vibrate($0);
                }
            },
            ms);
    };
    return options;
}

// The window, its renderer, the font and the rest of the player, a step a frame (see
// SdlPlayer::OpenStep), before the session starts in a frame of its own: together they would
// make one frame of the start some 20 ms long. The stored settings come in meanwhile.
void OpenPlayer(App& app) {
    if (!app.opening) {
        app.opening = true;
        KeepDrawnFrames();
        // The browser itself keeps gamepads from a page out of sight; SDL need not hold their
        // events back as well while the canvas lacks the keyboard's focus.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        app.player.StartOpening(PlayerOptions(app));
    }
    std::string error;
    switch (app.player.OpenStep(error)) {
        case engine::sdl::SdlPlayer::Opening::More:
            break;
        case engine::sdl::SdlPlayer::Opening::Open:
            app.opened = true;
            break;
        case engine::sdl::SdlPlayer::Opening::Failed:
            Fail(app, error);
            break;
    }
}

// The game and its stored settings, once the player is open.
void MakeSession(App& app) {
    common::SessionOptions session;
    session.data = kScenes;
    session.services = app.driver.services();
    session.today = common::LocalDate;
    session.linkPage = PageAddress();
    session.log = [&app](std::string_view line) { Log(app, line); };
    app.session = std::make_unique<common::Session>(
        std::move(session), [&app](const common::Session::Report& report) {
            auto store = std::make_unique<PersistedStore>(report);
            store->Load();
            static_cast<void>(game::controls::Read(*store, report));
            app.store = store.get();
            return store;
        });
    // A scene and home, built again half a second into it, are built a step at a time too:
    // built whole, they made that frame some 12 ms longer.
    app.session->engine().scenes().BuildAheadInSteps(true);
}

// Then the first scene, built a few milliseconds a frame (a file parsed, a part of the scene
// made), and loaded once built: built in one frame, the home page's files made a frame of some
// 40 ms. True once the session has started; its first frame is the next.
bool StartSession(App& app, double frameFrom) {
    // A step may take some 7 ms (the home page's largest file parsed), so one more starts only
    // in the first half of a frame's share.
    constexpr double kStepsMs = 7.0;
    if (!app.session) {
        MakeSession(app);
    }
    const auto early = [frameFrom] { return emscripten_get_now() - frameFrom < kStepsMs; };
    bool stepped = false;
    while (!app.prepared && (!stepped || early())) {
        app.prepared = !app.session->PrepareStart();
        stepped = true;
    }
    // The load takes the scene built and is short; the game's first frame is the next.
    if (!app.prepared || emscripten_get_now() - frameFrom >= 2 * kStepsMs) {
        return false;
    }
    std::string error;
    if (!app.session->Start(error)) {
        Fail(app, error);
        return false;
    }
    app.driver.StartClock();
    WatchLink(app);
    return true;
}

void PublishState(App& app, engine::Engine& eng);

void MirrorButtons(App& app, engine::Engine& eng);
void CopyShared(App& app);

// A frame of the replay being watched, with its bar (the same as the desktop's); at its end the
// player's game comes back, under the panel that says so when the game did not come out as
// recorded.
void WatchFrame(App& app) {
    engine::Engine& w = app.watch->engine();
    if (!app.player.ReadEvents(w)) {
        EndWatch(app);
        return;
    }
    // The page may ask for more game frames a shown frame (Module.orbivaleWatchSpeed), as a
    // test does to play a long replay in a few seconds; the bar picks again after it.
    const int asked = std::clamp(EM_ASM_INT({ return Module.orbivaleWatchSpeed | 0; }), 0, 64);
    if (asked > 0 && asked != app.pageSpeed) {
        app.watching->SetSpeed(asked);
    }
    app.pageSpeed = asked;
    if (app.watching->Frame(app.player, app.driver, w, [] { return 0.0; }) !=
        common::FrameDriver::Outcome::Ran) {
        EndWatch(app);
        return;
    }
    ++app.frames;
    PublishState(app, w);
    // clang-format off
    EM_ASM({
        var s = Module.orbivaleState;
        s.watching = true;
        s.watchSpeed = $0;
        s.watchFrame = $1;
        s.watchJudged = $2 != 0;
        s.watchMatched = $3 != 0;
    }, app.watching->speed(), static_cast<double>(game::State(w).tape.frame()),
       app.watching->judged() ? 1 : 0, app.watching->matched() ? 1 : 0);
    // clang-format on
    MirrorButtons(app, w);
    CopyShared(app);
}

// The way the hero goes: 0 none (or no hero), 1 up, 2 down, 3 left, 4 right.
int HeroWay(const engine::Scene* scene) {
    const engine::SceneObject* o = scene != nullptr ? scene->Find("Nomlet") : nullptr;
    const auto* hero = o != nullptr ? o->GetComponent<game::Nomlet>() : nullptr;
    if (hero == nullptr) {
        return 0;
    }
    const engine::Vec2 d = hero->direction;
    if (d == engine::Vec2::Up()) {
        return 1;
    }
    if (d == engine::Vec2::Down()) {
        return 2;
    }
    if (d == engine::Vec2::Left()) {
        return 3;
    }
    return d == engine::Vec2::Right() ? 4 : 0;
}

// What the page (and its test) can read of the game: the scene shown, the scores, the stored
// best, how many frames have been drawn, whether the pause page shows, whether a level is in
// play, what a notice or share sheet shows over it, whether progress is going unsaved, the
// lives left, whether the sound has opened and whether pictures are still being painted.
void PublishState(App& app, engine::Engine& eng) {
    const engine::Scene* scene = eng.activeScene();
    const engine::sdl::ShareSheet* sheet = app.player.shareSheet();
    const bool sheetShown = sheet != nullptr && sheet->shown();
    EM_ASM(
        {
            // Field by field: a comma outside parentheses would split the macro's arguments.
            var s = Module.orbivaleState || (Module.orbivaleState = {});
            s.scene = UTF8ToString($0);
            s.score = $1;
            s.high = $2;
            s.frames = $3;
            s.paused = $4 != 0;
            s.inPlay = $5 != 0;
            s.sheet = $6 != 0;
            s.unsaved = $8 != 0;
            // The hero's way, and the frame it last changed in: what the steering bench reads.
            // (Plain != on numbers: clang-format splits the strict operator in two.)
            if (s.way != $7) {
                s.way = $7;
                s.wayFrame = $3;
            }
            s.lives = $9;
            // The loading screen goes with the first frame drawn: a new scene is held back
            // (nothing drawn) while its pictures are painted.
            if ($10 >= 1 && !s.shown && Module.orbivaleFirstFrame)
                Module.orbivaleFirstFrame();
            s.shown = $10;
            // The clips are made a slice a frame once the pictures are painted; the sound opens
            // when they are all made (or is known to be silent).
            s.sound = $11 != 0;
            // The sheet's words: a share's title and text, or a notice's.
            s.sheetTitle = $12 ? UTF8ToString($12) : "";
            s.sheetText = $13 ? UTF8ToString($13) : "";
            s.notice = $14 != 0;
            // Pictures or labels still being painted (a slice a frame), for a new scene or a new
            // size of the screen.
            s.painting = $15 != 0;
        },
        scene != nullptr ? scene->name().c_str() : "", game::State(eng).playerOneScore,
        eng.store().GetInt(game::keys::kHighScore), static_cast<int>(app.frames),
        scene != nullptr && scene->Find("PausePage") != nullptr ? 1 : 0,
        scene != nullptr && game::InPlay(*scene) ? 1 : 0, app.player.shareSheetShown() ? 1 : 0,
        HeroWay(scene), eng.store().savesFailing() ? 1 : 0,
        static_cast<int>(game::State(eng).nomletLives), static_cast<int>(app.player.framesShown()),
        app.player.soundSettled() ? 1 : 0, sheetShown ? sheet->title().c_str() : nullptr,
        sheetShown ? sheet->text().c_str() : nullptr, sheetShown && sheet->notice() ? 1 : 0,
        app.player.painting() ? 1 : 0);
}

// The page's mirror of the game for a screen reader: the title of the page shown and its
// buttons, as focusable page buttons; a press on one presses the game's own button.
void MirrorButtons(App& app, engine::Engine& eng) {
    // clang-format off
    const int pressed = EM_ASM_INT({
        var i = Module.orbivalePress;
        Module.orbivalePress = -1;
        return typeof i === 'number' ? i : -1;
    });
    // clang-format on
    const engine::Scene* scene = eng.activeScene();
    const bool sameScene = app.mirroredLoads == eng.scenes().loadCount();
    if (pressed >= 0 && sameScene && pressed < static_cast<int>(app.mirrored.size())) {
        eng.QueuePress(*app.mirrored[static_cast<std::size_t>(pressed)]);
    }
    // Looked at four times a second: soon enough for a listener, and no weight on the frames
    // that make the sounds and paint the pictures a little at a time.
    if (scene == nullptr || (sameScene && app.frames % 15 != 0)) {
        return;
    }
    std::vector<engine::SceneObject*> buttons = engine::sdl::SdlInput::FocusOrder(*scene);
    std::string spoken = game::PageTitle(*scene);
    for (const engine::SceneObject* b : buttons) {
        spoken += '\n' + game::ButtonLabel(*b);
    }
    if (spoken == app.spoken && sameScene) {
        return;
    }
    app.spoken = std::move(spoken);
    app.mirrored = std::move(buttons);
    app.mirroredLoads = eng.scenes().loadCount();
    EM_ASM(
        {
            if (Module.orbivaleMirror)
                Module.orbivaleMirror(UTF8ToString($0).split('\n'));
        },
        app.spoken.c_str());
}

// The sheet says its share is on the clipboard; in a page, the page's own clipboard is the one
// a player pastes from, so the text goes there too (where the browser lets a page write it).
void CopyShared(App& app) {
    const engine::sdl::ShareSheet* sheet = app.player.shareSheet();
    if (sheet == nullptr || !sheet->shown() || sheet->notice()) {
        app.copied.clear();
        return;
    }
    const std::string clip =
        sheet->subject().empty() ? sheet->text() : sheet->subject() + "\n" + sheet->text();
    if (clip == app.copied) {
        return;
    }
    app.copied = clip;
    EM_ASM(
        {
            if (navigator.clipboard && navigator.clipboard.writeText)
                navigator.clipboard.writeText(UTF8ToString($0)).catch(function(){});
        },
        clip.c_str());
}

void RunFrame(App& app) {
    if (app.failed) {
        return;
    }
    const double frameFrom = emscripten_get_now();
    if (!app.opened) {
        OpenPlayer(app);
        return;
    }
    if (!app.running) {
        // The stored settings come in from IndexedDB asynchronously; play waits for them.
        if (EM_ASM_INT({ return Module.orbivaleStoreReady ? 1 : 0; }) != 0) {
            app.running = StartSession(app, frameFrom);
        }
        return;
    }
    if (auto& asked = game::State(app.session->engine()).watch; asked && !app.watch) {
        const game::replay::Replay r = std::move(*asked);
        asked.reset();
        StartWatch(app, r);
    }
    if (app.watch) {
        WatchFrame(app);
        return;
    }
    engine::Engine& eng = app.session->engine();
    if (!app.player.ReadEvents(eng)) {
        // A page cannot close itself; the game asked to quit, so it stops drawing.
        app.session->store().Save();
        app.player.Close();
        emscripten_cancel_main_loop();
        return;
    }
    app.driver.RunFrames(eng, app.driver.DueFrames(eng));
    // Settings handed over by another tab are taken up only between levels: a level's game
    // keeps the best it is racing to itself, and would write it over the one just read. A menu
    // page shows the values it read when it loaded, so one whose values changed is loaded again.
    const engine::Scene* scene = eng.activeScene();
    if (app.store->Tend(scene == nullptr || scene->Find("PauseButton") == nullptr) &&
        scene != nullptr && !eng.scenes().HasPendingLoad()) {
        eng.scenes().LoadScene(scene->name());
    }
    ++app.frames;
    PublishState(app, eng);
    MirrorButtons(app, eng);
    CopyShared(app);
}

// Until the first frame is shown nothing is drawn, so once the player is open (its programs
// linked, which the display's frames wait on) the start's steps need not wait for the display:
// they run as tasks one after another, each within the share a frame would give it, with the
// page's own work between them. Tied to the display's frames they made the first frame wait
// some ten frames of idle time. The display's frames take over with the first frame shown. Each
// such task's milliseconds are kept in Module.orbivaleStartTasks for the benches.
void PaceTheStart(App& app, double from) {
    const bool starting = app.opened && !app.failed && app.player.framesShown() == 0;
    if (app.quick) {
        EM_ASM({ (Module.orbivaleStartTasks = Module.orbivaleStartTasks || []).push($0); },
               emscripten_get_now() - from);
    }
    if (starting != app.quick) {
        app.quick = starting;
        if (starting) {
            emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
        } else {
            emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
        }
    }
}

// An exception that escapes a frame would leave the page frozen without a word; it is shown.
void Frame(void* arg) {
    App& app = *static_cast<App*>(arg);
    const double from = emscripten_get_now();
    try {
        RunFrame(app);
    } catch (const std::exception& e) {
        Fail(app, std::string("stopped by an error: ") + e.what());
    }
    PaceTheStart(app, from);
}

}  // namespace

void HoldSettings() {
    // The tab that may write them is asked for by app/web/settings-holder.js as the page's
    // script starts; play waits for its answer and for the folder to be read in.
    EM_ASM(
        {
            var folder = UTF8ToString($0);
            var file = UTF8ToString($1);
            Module.orbivaleHolder.mount(
                folder, [file, file + '.unreadable'],
                function() { Module.orbivaleStoreReady = true; });
        },
        kPersist, PersistedStore::kPath);
}

// The canvas is drawn at no more than twice its size in points: on a phone screen of three
// pixels a point the browser would fill 2.25 times the pixels, and drop frames, for a game no
// sharper to the eye. SDL reads the ratio from the page, so the page's ratio is capped.
void CapPixelRatio(double cap) {
    EM_ASM(
        {
            var own = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ||
                      Object.getOwnPropertyDescriptor(Window.prototype, 'devicePixelRatio');
            var capped = function() {
                return Math.min(own.get.call(window) || 1, $0);
            };
            if (own && own.get && own.configurable)
                Object.defineProperty(window, 'devicePixelRatio',
                                      {configurable : true, get : capped});
        },
        cap);
}

void Run() {
    CapPixelRatio(2.0);
    static App app;
    // 0 frames per second: follow the browser's animation frames, as vsync does on the desktop.
    emscripten_set_main_loop_arg(Frame, &app, 0, 1);
}

}  // namespace web
