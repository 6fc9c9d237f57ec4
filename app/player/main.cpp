// orbivale: the desktop player.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "engine/Engine.hpp"
#include "engine/FileSettingsStore.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"
#include "engine/headless/InputScript.hpp"
#include "engine/sdl/DesktopServices.hpp"
#include "engine/sdl/SdlPlayer.hpp"
#include "game/Boot.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/BackKey.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/look/GameLook.hpp"

namespace {

// The debug log, kept beside the settings and never let grow past a small bound.
class LogFile {
  public:
    explicit LogFile(std::string path) : path_(std::move(path)) {}
    void Write(std::string_view line) {
        if (path_.empty()) {
            return;
        }
        if (!out_.is_open() || written_ > kLimit) {
            out_.close();
            if (written_ > kLimit) {
                std::rename(path_.c_str(), (path_ + ".1").c_str());
            }
            out_.open(path_, std::ios::trunc);
            written_ = 0;
        }
        out_ << line << '\n';
        out_.flush();
        written_ += line.size() + 1;
    }

  private:
    static constexpr std::size_t kLimit = 256 * 1024;
    std::string path_;
    std::ofstream out_;
    std::size_t written_{0};
};

struct Shot {
    double time;
    std::string file;
};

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

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Orbivale: eat every pellet, dodge the ghosts."};
    bool fullscreen = false;
    bool demo = false;
    bool version = false;
    std::string settings;
    std::string data = game::DefaultDataDir();
    std::string input;
    std::vector<std::string> shotArgs;
    app.add_flag("--fullscreen", fullscreen, "start in full screen (F11 or Alt+Enter toggles)");
    app.add_flag("--demo", demo, "attract mode: the autopilot plays");
    app.add_flag("--version", version, "print the version");
    app.add_option("--settings", settings, "stored settings file (default: the user data folder)");
    app.add_option("--data", data, "scene data folder")->check(CLI::ExistingDirectory);
    app.add_option("--input", input, "timed input script, as orbivale-sim reads it")
        ->check(CLI::ExistingFile);
    app.add_option("--screenshot", shotArgs, "T FILE: save a PNG of the frame at T seconds")
        ->expected(2)
        ->take_all()
        ->allow_extra_args(false);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        what.resize(std::min(what.find('\n'), what.size()));
        std::cerr << "orbivale: " << what << '\n';
        return 2;
    }
    if (version) {
        std::cout << "orbivale " << ORBIVALE_VERSION << '\n';
        return 0;
    }
    std::vector<Shot> shots;
    for (std::size_t i = 0; i + 1 < shotArgs.size(); i += 2) {
        char* end = nullptr;
        const double t = std::strtod(shotArgs[i].c_str(), &end);
        if (end == shotArgs[i].c_str() || *end != '\0' || !(t >= 0) || t > 1e6) {
            std::cerr << "orbivale: --screenshot " << shotArgs[i]
                      << ": the time must be seconds, 0 or more\n";
            return 2;
        }
        shots.push_back({t, shotArgs[i + 1]});
    }
    std::optional<engine::InputScript> script;
    if (!input.empty()) {
        std::ifstream in(input);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        script = engine::InputScript::Parse(text.str(), input, error);
        if (!script) {
            std::cerr << error << '\n';
            return 2;
        }
    }

    const std::string folder = engine::sdl::SdlPlayer::PrefPath("Orbivale", "orbivale");
    // The attract mode plays on a store of its own, so it never touches a player's scores.
    const auto settingsFor = [&](bool attract) {
        if (!settings.empty()) {
            return settings;
        }
        return folder.empty() ? std::string("orbivale-settings.toml")
                              : folder + (attract ? "demo-settings.toml" : "settings.toml");
    };
    LogFile log(folder.empty() ? std::string() : folder + "orbivale.log");

    const game::look::GameLook look;
    engine::sdl::SdlPlayer player;
    engine::sdl::SdlPlayerOptions options;
    options.look = &look;
    options.fullscreen = fullscreen;
    options.vsync = shots.empty();  // a run for pictures goes as fast as it can
    options.report = [&log](std::string_view line) {
        log.Write(line);
        std::cerr << "orbivale: " << line << '\n';
    };
    options.inPlay = [](const engine::Scene& scene) { return game::InPlay(scene); };
    std::string error;
    if (!player.Open(options, error)) {
        std::cerr << "orbivale: " << error << '\n';
        return 1;
    }

    engine::sdl::SdlUrlOpener urls;
    engine::sdl::DesktopShareBridge share;
    game::SceneFiles files(data);
    // One run of the game on one store: the attract mode's, then the player's once a key or a
    // tap ends it. The store outlives the engine: its last reports, at exit, must not reach a
    // dead log.
    struct Run {
        engine::PendingLog reports;  // the store opens before the engine and its log
        std::unique_ptr<engine::FileSettingsStore> store;
        std::unique_ptr<engine::Engine> eng;
        struct Attached {
            Attached(engine::PendingLog& p, engine::DebugLog& l) : guard(p.Attach(l)) {}
            engine::PendingLog::Attachment guard;
        };
        std::optional<Attached> attached;

        ~Run() {
            if (store) {
                store->Save();
                store->Flush();  // nothing a player did is left waiting for the disk
            }
            attached.reset();
            eng.reset();
        }
    };
    const auto start = [&](bool attract, std::unique_ptr<Run>& run) {
        run.reset();
        run = std::make_unique<Run>();
        Run& r = *run;
        r.store = std::make_unique<engine::FileSettingsStore>(
            settingsFor(attract), [&r](std::string_view line) {
                r.reports.Report(line);
                // To stderr too: the log lies in the same folder and may be lost with it.
                std::cerr << "orbivale: " << line << '\n';
            });
        r.store->Load();
        // Ads: the client of a device with no network, so play never waits for one.
        r.eng = std::make_unique<engine::Engine>(
            engine::Services{r.store.get(), &urls, nullptr, &share});
        r.eng->log().SetSink([&log](std::string_view line) { log.Write(line); });
        r.attached.emplace(r.reports, r.eng->log());
        game::ResetStatics();
        game::Boot(*r.eng, files);
        std::string first = "GameMenu";
        if (attract) {
            game::GameMenu::endlessMode = true;
            game::GameMenu::puzzleMode = false;
            game::Prefrence::Write(game::keys::kLevelToken, 1);
            first = "Level1";
        }
        std::string why;
        if (!r.eng->scenes().LoadNow(first, why)) {
            std::cerr << "orbivale: " << why << '\n';
            return false;
        }
        return true;
    };
    std::unique_ptr<Run> run;
    if (!start(demo, run)) {
        return 1;
    }

    game::Autopilot autopilot;
    // A scripted or photographed run steps in fixed frames, so it shows the same every time.
    const bool fixedStep = script.has_value() || !shots.empty();
    constexpr float kStep = 1.0f / 60.0f;
    double last = engine::sdl::SdlPlayer::Now();
    double elapsed = 0.0;
    std::size_t nextShot = 0;
    std::sort(shots.begin(), shots.end(),
              [](const Shot& a, const Shot& b) { return a.time < b.time; });
    int status = 0;
    while (player.PumpEvents(*run->eng)) {
        if (demo && player.anyPress()) {
            // Any key, click, touch or gamepad button ends the attract mode on the home page,
            // and what ended it does nothing there.
            demo = false;
            player.Interrupt();
            if (!start(false, run)) {
                status = 1;
                break;
            }
            continue;
        }
        engine::Engine& eng = *run->eng;
        if (demo) {
            autopilot.Drive(eng);
            ShowDemoBanner(eng);
        }
        if (script && script->ApplyDue(elapsed, eng)) {
            break;
        }
        if (demo && AnyKeyReleased(eng.input())) {
            // A scripted key ends the attract mode as a real one does.
            demo = false;
            player.Interrupt();
            if (!start(false, run)) {
                status = 1;
                break;
            }
            continue;
        }
        // After the script: a scripted Escape is read in its own frame, as a real one is.
        game::HandleBackKeyAndFocus(eng, player.focusLost());
        const double now = engine::sdl::SdlPlayer::Now();
        const float dt = fixedStep ? kStep : static_cast<float>(std::clamp(now - last, 0.0, 0.1));
        last = now;
        eng.RunFrame(dt);
        elapsed += dt;
        if (auto request = share.TakeRequest()) {
            player.ShowShareSheet(request->title, request->subject, request->text);
        }
        if (urls.TakeNoPageNotice()) {
            player.ShowNotice(engine::sdl::SdlUrlOpener::kNoPageTitle,
                              engine::sdl::SdlUrlOpener::kNoPageText);
        }
        player.Present(eng);
        while (nextShot < shots.size() && shots[nextShot].time <= elapsed + 1e-9) {
            if (!player.Screenshot(shots[nextShot].file)) {
                status = 1;
            }
            ++nextShot;
        }
        if (!shots.empty() && nextShot == shots.size()) {
            break;  // every picture asked for is taken
        }
    }
    run.reset();
    player.Close();
    return status;
}
