// orbivale in the browser: the desktop player's frame, driven by the page's animation frames.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/FileSettingsStore.hpp"
#include "engine/Scene.hpp"
#include "engine/sdl/DesktopServices.hpp"
#include "engine/sdl/SdlPlayer.hpp"
#include "game/Boot.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/BackKey.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/play/GameBoard.hpp"

namespace {

// The paths the build packs the data under (see app/web/CMakeLists.txt) and the IndexedDB
// backed folder that outlives a reload.
constexpr const char* kScenes = "/scenes";
constexpr const char* kPersist = "/persist";
constexpr const char* kSettings = "/persist/settings.toml";

// The settings in the desktop's file format, under the IndexedDB-backed folder. Not the desktop
// store itself: that one hands its writes to a thread, and a page without shared memory has
// none. Nor is its journal needed: the browser's files live in memory and only a sync to
// IndexedDB makes them last, so each Save rewrites the file and then asks for that sync.
class PersistedStore final : public engine::SettingsStore {
  public:
    using Report = std::function<void(std::string_view)>;
    explicit PersistedStore(Report report) : report_(std::move(report)) {}

    void Load() {
        std::ifstream in(kSettings, std::ios::binary);
        if (!in) {
            return;  // a fresh browser profile
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!engine::FileSettingsStore::Parse(text.str(), kSettings, *this, error)) {
            // Kept aside rather than overwritten, so what it held can still be looked at.
            report_(error + " (kept as " + std::string(kSettings) +
                    ".unreadable; play starts afresh)");
            std::rename(kSettings, (std::string(kSettings) + ".unreadable").c_str());
            values_.clear();
        }
    }

    void Save() override {
        const std::string temp = std::string(kSettings) + ".new";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out << engine::FileSettingsStore::Serialise(*this);
            if (!out.flush()) {
                report_("the settings could not be written to " + temp);
                return;
            }
        }
        if (std::rename(temp.c_str(), kSettings) != 0) {
            report_("the settings could not be put in place at " + std::string(kSettings));
            return;
        }
        // A sync asked for while one is running is run once more after it, so the last
        // values always reach IndexedDB, and two syncs never overlap.
        EM_ASM({
            if (Module.orbivaleSyncing) {
                Module.orbivaleSyncAgain = true;
                return;
            }
            Module.orbivaleSyncing = true;
            var run = function() {
                FS.syncfs(
                    false, function(err) {
                        if (err)
                            console.warn('orbivale: the settings did not reach IndexedDB', err);
                        if (Module.orbivaleSyncAgain) {
                            Module.orbivaleSyncAgain = false;
                            run();
                        } else {
                            Module.orbivaleSyncing = false;
                            Module.orbivaleSaves = (Module.orbivaleSaves || 0) + 1;
                        }
                    });
            };
            run();
        });
    }

  private:
    Report report_;
};

struct App {
    std::vector<std::string> early;
    std::unique_ptr<PersistedStore> store;
    engine::sdl::SdlPlayer player;
    engine::sdl::SdlUrlOpener urls;
    engine::sdl::DesktopShareBridge share;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<game::SceneFiles> files;
    double last{0.0};
    long frames{0};
    bool started{false};
    bool failed{false};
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

bool Start(App& app) {
    app.store = std::make_unique<PersistedStore>(
        [&app](std::string_view line) { app.early.emplace_back(line); });
    app.store->Load();

    engine::sdl::SdlPlayerOptions options;
    // The page sizes the canvas; the game letterboxes its 540x960 points inside it.
    options.fitToDisplay = false;
    options.report = [](std::string_view line) {
        std::fprintf(stderr, "orbivale: %.*s\n", static_cast<int>(line.size()), line.data());
    };
    std::string error;
    if (!app.player.Open(options, error)) {
        Fail(app, error);
        return false;
    }
    // Ads: the client of a device with no network, as on the desktop.
    app.engine = std::make_unique<engine::Engine>(
        engine::Services{app.store.get(), &app.urls, nullptr, &app.share});
    app.engine->log().SetSink([](std::string_view line) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });
    for (const std::string& line : app.early) {
        app.engine->log().Log(line);
    }
    app.files = std::make_unique<game::SceneFiles>(kScenes);
    game::Boot(*app.engine, *app.files);
    if (!app.engine->scenes().LoadNow("GameMenu", error)) {
        Fail(app, error);
        return false;
    }
    app.last = engine::sdl::SdlPlayer::Now();
    return true;
}

void RunFrame(App& app);

// An exception that escapes a frame would leave the page frozen without a word; it is shown.
void Frame(void* arg) {
    App& app = *static_cast<App*>(arg);
    try {
        RunFrame(app);
    } catch (const std::exception& e) {
        Fail(app, std::string("stopped by an error: ") + e.what());
    }
}

void RunFrame(App& app) {
    if (app.failed) {
        return;
    }
    if (!app.started) {
        // The stored settings come in from IndexedDB asynchronously; play waits for them.
        if (EM_ASM_INT({ return Module.orbivaleStoreReady ? 1 : 0; }) == 0) {
            return;
        }
        app.started = true;
        if (!Start(app)) {
            return;
        }
    }
    engine::Engine& eng = *app.engine;
    if (!app.player.PumpEvents(eng)) {
        // A page cannot close itself; the game asked to quit, so it stops drawing.
        app.store->Save();
        app.player.Close();
        emscripten_cancel_main_loop();
        return;
    }
    game::HandleBackKeyAndFocus(eng, app.player.focusLost());
    const double now = engine::sdl::SdlPlayer::Now();
    const float dt = static_cast<float>(std::clamp(now - app.last, 0.0, 0.1));
    app.last = now;
    eng.RunFrame(dt);
    if (auto request = app.share.TakeRequest()) {
        app.player.ShowShareSheet(request->title, request->subject, request->text);
    }
    app.player.Present(eng);
    ++app.frames;
    // What the page (and its test) can read of the game: the scene shown, the scores, the
    // stored best and how many frames have been drawn.
    const engine::Scene* scene = eng.activeScene();
    EM_ASM(
        {
            // Field by field: a comma outside parentheses would split the macro's arguments.
            var s = Module.orbivaleState || (Module.orbivaleState = {});
            s.scene = UTF8ToString($0);
            s.score = $1;
            s.high = $2;
            s.frames = $3;
            if ($3 == 1 && Module.orbivaleFirstFrame)
                Module.orbivaleFirstFrame();
        },
        scene != nullptr ? scene->name().c_str() : "", game::GameBoard::playerOneScore,
        eng.store().GetInt(game::keys::kHighScore), static_cast<int>(app.frames));
}

}  // namespace

int main() {
    // Mount the lasting folder and read it in before the game's first look at its settings.
    EM_ASM(
        {
            FS.mkdir(UTF8ToString($0));
            FS.mount(IDBFS, {}, UTF8ToString($0));
            FS.syncfs(
                true, function(err) {
                    if (err)
                        console.warn('orbivale: no stored settings could be read', err);
                    Module.orbivaleStoreReady = true;
                });
        },
        kPersist);
    // The canvas is drawn at no more than twice its size in points: on a phone screen of three
    // pixels a point the browser would fill 2.25 times the pixels, and drop frames, for a game
    // no sharper to the eye. SDL reads the ratio from the page, so the page's ratio is capped.
    EM_ASM(
        {
            var own = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ||
                      Object.getOwnPropertyDescriptor(Window.prototype, 'devicePixelRatio');
            var cap = $0;
            var capped = function() {
                return Math.min(own.get.call(window) || 1, cap);
            };
            if (own && own.get && own.configurable)
                Object.defineProperty(window, 'devicePixelRatio',
                                      {configurable : true, get : capped});
        },
        2.0);
    static App app;
    // 0 frames per second: follow the browser's animation frames, as vsync does on the desktop.
    emscripten_set_main_loop_arg(Frame, &app, 0, 1);
    return 0;
}
