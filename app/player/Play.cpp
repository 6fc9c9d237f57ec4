#include "app/player/Play.hpp"

#include <algorithm>
#include <iostream>
#include <memory>

#include "app/common/CommandLine.hpp"
#include "app/common/Replays.hpp"
#include "app/common/Session.hpp"
#include "app/common/Watching.hpp"
#include "app/common/WindowDriver.hpp"
#include "app/player/LogFile.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"
#include "engine/sdl/SdlPlayer.hpp"
#include "engine/store/FileSettingsStore.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/GameState.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/frontend/BackKey.hpp"
#include "game/frontend/Controls.hpp"
#include "game/look/GameLook.hpp"

namespace player {
namespace {

bool AnyKeyReleased(const engine::Input& input) {
    for (int k = 0; k < static_cast<int>(engine::Key::Count); ++k) {
        if (input.GetKeyUp(static_cast<engine::Key>(k))) {
            return true;
        }
    }
    return false;
}

// The attract mode says what it is over every scene it plays, between the score line and
// the maze, so no one mistakes it for a game of their own.
void ShowDemoBanner(engine::Engine& eng) {
    engine::Scene* scene = eng.activeScene();
    if (scene == nullptr || scene->FindAny("DemoBanner") != nullptr) {
        return;
    }
    engine::SceneObject& banner = scene->CreateObject("DemoBanner");
    banner.SetPosition(engine::Vec3{270.0f, 845.0f, 0.0f});
    auto& label = banner.AddComponent<engine::TextLabel>();
    label.text = "DEMO";
    label.rect = engine::UiRect{{0.0f, 0.0f}, {0.0f, 0.0f}, {240.0f, 44.0f}};
    label.fontSize = 34.0f;
    label.colour = engine::Colour{1.0f, 0.85f, 0.29f, 1.0f};
}

// The desktop's part of a frame: the attract mode's banner and its end on a scripted key, the
// run's clock for the script, and the pictures asked for.
class DesktopDriver final : public common::WindowDriver {
  public:
    DesktopDriver(engine::sdl::SdlPlayer& window, bool fixedStep, std::vector<Shot> shots)
        : WindowDriver(window, fixedStep), shots_(std::move(shots)) {
        std::sort(shots_.begin(), shots_.end(),
                  [](const Shot& a, const Shot& b) { return a.time < b.time; });
    }

    bool demo{false};
    int status{0};  // 1 once a picture could not be saved

    [[nodiscard]] bool allShotsTaken() const noexcept {
        return !shots_.empty() && nextShot_ == shots_.size();
    }

  protected:
    void AfterAutopilot(engine::Engine& eng) override { ShowDemoBanner(eng); }
    // A scripted key ends the attract mode as a real one does.
    bool FrameGoesOn(engine::Engine& eng) override {
        return !(demo && AnyKeyReleased(eng.input()));
    }
    void Present(engine::Engine& eng, float dt) override {
        WindowDriver::Present(eng, dt);
        while (nextShot_ < shots_.size() && shots_[nextShot_].time <= elapsed() + 1e-9) {
            if (!player_.Screenshot(shots_[nextShot_].file)) {
                status = 1;
            }
            ++nextShot_;
        }
    }

  private:
    std::vector<Shot> shots_;
    std::size_t nextShot_{0};
};

// One run of the game on one store: the attract mode's, then the player's once a key or a
// tap ends it. What a player did is saved and on the disk before the session goes.
struct Run {
    engine::FileSettingsStore* store{nullptr};  // the session's
    std::unique_ptr<common::Session> session;
    Run() = default;
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    ~Run() {
        if (store != nullptr) {
            store->Save();
            store->Flush();
        }
    }
};

// What a run shares with the next: the options, the user data folder, the log and the driver.
struct Desktop {
    const Options& options;
    std::string folder;  // the user data folder, or empty when there is none
    LogFile& log;
    DesktopDriver& driver;
    common::FrameDriver::Script script;  // the input script's step, when there is one
};

// The attract mode plays on a store of its own, so it never touches a player's scores.
std::string SettingsFor(const Desktop& desk, bool attract) {
    if (!desk.options.settings.empty()) {
        return desk.options.settings;
    }
    return desk.folder.empty() ? std::string("orbivale-settings.toml")
                               : desk.folder + (attract ? "demo-settings.toml" : "settings.toml");
}

// Ends the last run, if any, and starts the next on the store `attract` names; false, said on
// standard error, when its first scene does not load.
bool StartRun(const Desktop& desk, bool attract, std::unique_ptr<Run>& run) {
    run.reset();
    run = std::make_unique<Run>();
    Run& r = *run;
    common::SessionOptions session;
    session.data = desk.options.data;
    session.services = desk.driver.services();
    session.log = [&log = desk.log](std::string_view line) { log.Write(line); };
    session.today = common::LocalDate;
    if (attract) {
        session.mode = common::Mode::Endless;
        session.level = 1;
        session.scene = "Level1";
    }
    const std::string path = SettingsFor(desk, attract);
    const auto& choices = desk.options.choices;
    r.session = std::make_unique<common::Session>(
        std::move(session), [&r, &path, &choices](const common::Session::Report& report) {
            const auto say = [report](std::string_view line) {
                report(line);
                // To stderr too: the log lies in the same folder and may be lost with it.
                std::cerr << "orbivale: " << line << '\n';
            };
            auto store = std::make_unique<engine::FileSettingsStore>(path, say);
            store->Load();
            // Keys and buttons given by hand that cannot be used are said once, at the start.
            static_cast<void>(game::controls::Read(*store, say));
            for (const auto& [key, value] : choices) {
                store->SetInt(key, value);
            }
            if (!choices.empty()) {
                store->Save();
            }
            r.store = store.get();
            return store;
        });
    std::string why;
    if (!r.session->Start(why)) {
        std::cerr << "orbivale: " << why << '\n';
        return false;
    }
    return true;
}

// Ends the attract mode: the player's own run starts, on the home page.
bool EndDemo(engine::sdl::SdlPlayer& window, const Desktop& desk, std::unique_ptr<Run>& run) {
    desk.driver.demo = false;
    window.Interrupt();
    return StartRun(desk, false, run);
}

// Starts a run that plays `r` back, on a store of its own (the player's settings and scores
// are not touched); false, said on standard error, when its first scene does not load.
bool StartReplay(const Desktop& desk, const game::replay::Replay& r, std::unique_ptr<Run>& run,
                 std::unique_ptr<common::Watching>& w) {
    run.reset();
    run = std::make_unique<Run>();
    w = std::make_unique<common::Watching>(r, desk.script);
    common::SessionOptions session = common::ReplaySession(r, desk.options.data);
    session.services = desk.driver.services();
    session.log = [&log = desk.log](std::string_view line) { log.Write(line); };
    run->session = std::make_unique<common::Session>(
        std::move(session),
        [](const common::Session::Report&) { return std::make_unique<engine::SettingsStore>(); });
    desk.driver.script = w->Script(/*linger=*/90);
    std::string why;
    if (!run->session->Start(why)) {
        std::cerr << "orbivale: the replay's first scene does not load: " << why << '\n';
        return false;
    }
    return true;
}

// A frame of a replay being watched, or the start of one the player asked for. At its end the
// recorded end is checked (a game that came out otherwise is said to be no true replay, on
// screen and on standard error), and the player's run starts again; an exit status when the
// program ends there (--replay).
std::optional<int> Watch(engine::sdl::SdlPlayer& window, const Desktop& desk,
                         std::unique_ptr<Run>& run, std::unique_ptr<common::Watching>& watching) {
    engine::Engine& eng = run->session->engine();
    if (!watching) {
        const game::replay::Replay r = std::move(*game::State(eng).watch);
        game::State(eng).watch.reset();
        return StartReplay(desk, r, run, watching) ? std::nullopt : std::optional<int>(1);
    }
    const auto clock = [&desk] { return desk.driver.elapsed(); };
    if (watching->Frame(window, desk.driver, eng, clock) == common::FrameDriver::Outcome::Ran) {
        // Held under a panel that no script closes, once every picture is taken: it ends.
        if (desk.driver.allShotsTaken() && window.shareSheetShown()) {
            if (!watching->judged()) {
                return desk.driver.status;
            }
            std::cerr << "orbivale: " << watching->playback().Verdict(eng) << '\n';
            return watching->matched() ? desk.driver.status : 1;
        }
        return std::nullopt;
    }
    const bool matched = watching->playback().matched(eng);
    std::cerr << "orbivale: " << watching->playback().Verdict(eng) << '\n';
    watching.reset();
    desk.driver.script = desk.script;
    if (desk.options.replay) {
        return matched ? 0 : 1;
    }
    return StartRun(desk, false, run) ? std::nullopt : std::optional<int>(1);
}

// Plays until the window closes, the script quits or every picture is taken.
int Loop(engine::sdl::SdlPlayer& window, const Desktop& desk) {
    DesktopDriver& driver = desk.driver;
    std::unique_ptr<Run> run;
    std::unique_ptr<common::Watching> watching;
    const auto& only = desk.options.replay;  // --replay: this replay alone, then the program ends
    if (only ? !StartReplay(desk, *only, run, watching) : !StartRun(desk, driver.demo, run)) {
        return 1;
    }
    driver.StartClock();
    game::Autopilot autopilot;
    while (window.ReadEvents(run->session->engine())) {
        if (watching || game::State(run->session->engine()).watch) {
            if (const auto status = Watch(window, desk, run, watching)) {
                return *status;
            }
            continue;
        }
        // Any key, click, touch or gamepad button ends the attract mode on the home page, and
        // what ended it does nothing there.
        if (driver.demo && window.anyPress()) {
            if (!EndDemo(window, desk, run)) {
                return 1;
            }
            continue;
        }
        driver.autopilot = driver.demo ? &autopilot : nullptr;
        engine::Engine& eng = run->session->engine();
        const auto outcome = driver.RunFrames(eng, driver.DueFrames(eng));
        if (outcome == common::FrameDriver::Outcome::Quit || driver.allShotsTaken()) {
            break;  // the script's quit, or every picture asked for is taken
        }
        if (outcome == common::FrameDriver::Outcome::Stopped && !EndDemo(window, desk, run)) {
            return 1;
        }
    }
    return driver.status;
}

}  // namespace

int Play(Options options) {
    const std::string folder = engine::sdl::SdlPlayer::PrefPath("Orbivale", "orbivale");
    LogFile log(folder.empty() ? std::string() : folder + "orbivale.log");

    const game::look::GameLook look;
    engine::sdl::SdlPlayer window;
    engine::sdl::SdlPlayerOptions open;
    open.look = &look;
    open.fullscreen = options.fullscreen;
    open.dataFolder = folder;
    open.vsync = options.shots.empty();  // a run for pictures goes as fast as it can
    open.report = [&log](std::string_view line) {
        log.Write(line);
        std::cerr << "orbivale: " << line << '\n';
    };
    open.inPlay = [](const engine::Scene& scene) { return game::InPlay(scene); };
    std::string error;
    if (!window.Open(open, error)) {
        std::cerr << "orbivale: " << error << '\n';
        return 1;
    }
    // A scripted or photographed run steps in fixed frames, so it shows the same every time.
    DesktopDriver driver(window, options.script.has_value() || !options.shots.empty(),
                         options.shots);
    driver.demo = options.demo;
    driver.script = common::ScriptStep(options.script);
    const int status = Loop(window, Desktop{options, folder, log, driver, driver.script});
    window.Close();
    return status;
}

}  // namespace player
