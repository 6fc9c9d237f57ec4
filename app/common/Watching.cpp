/*
 * Shows a replay in a window under a bar of controls and decides how many game frames each shown
 * frame runs. Frame reads the keys, refreshes the bar, then either holds the picture still or runs
 * frames through the driver, whose script is expected to be the one from Script. Button presses
 * only change speed_ or skipFrom_, or share the replay; Frame acts on those two values. Once the
 * game ends or the playback quits, the verdict is taken once and stays in the title.
 */
#include "app/common/Watching.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "engine/Engine.hpp"
#include "engine/Input.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"
#include "engine/sdl/SdlPlayer.hpp"
#include "game/GameState.hpp"
#include "game/frontend/Share.hpp"

namespace common {
namespace {

constexpr engine::Colour kGold{1.0f, 0.85f, 0.29f, 1.0f};
constexpr engine::Colour kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Colour kBlue{0.62f, 0.71f, 1.0f, 1.0f};
constexpr engine::Colour kGreen{0.47f, 0.84f, 0.63f, 1.0f};
constexpr engine::Colour kRed{1.0f, 0.33f, 0.44f, 1.0f};

// The bar's buttons, left to right along the foot, clear of the lives above and of the level's
// own pause button at the right: what each is called, says, where its centre lies, how wide it
// is, and the speed it picks (-1: none).
struct BarButton {
    const char* name;
    const char* text;
    float x;
    float width;
    // PAUSE's 0 also serves as its mark: PressOf makes a toggle of it.
    int speed;
};
constexpr float kBarY = 126.0f;
constexpr float kBarHeight = 50.0f;
// The centres leave 6 units between neighbours: PAUSE spans 57 - 44 = 13 to 101, and 1X starts at
// 138 - 31 = 107. A changed width means moving the centres after it.
constexpr std::array<BarButton, 6> kBar{{
    {"WatchPause", "PAUSE", 57.0f, 88.0f, 0},
    {"WatchOne", "1X", 138.0f, 62.0f, 1},
    {"WatchTwo", "2X", 206.0f, 62.0f, 2},
    {"WatchFour", "4X", 274.0f, 62.0f, 4},
    {"WatchSkip", "NEXT LIFE", 370.0f, 118.0f, -1},
    {"WatchShare", "SHARE", 481.0f, 92.0f, -1},
}};

void AddButton(engine::Scene& scene, const BarButton& b, std::function<void()> press) {
    engine::SceneObject& o = scene.CreateObject(b.name);
    o.SetPosition(engine::Vec3{b.x, kBarY, 0.0f});
    // Picture, label and press area share one rectangle, so what is seen is what can be pressed.
    const engine::UiRect rect{{0.0f, 0.0f}, {0.0f, 0.0f}, {b.width, kBarHeight}};
    auto& image = o.AddComponent<engine::Image>();
    image.sprite = engine::Sprite("button");
    image.rect = rect;
    auto& label = o.AddComponent<engine::TextLabel>();
    label.text = b.text;
    label.rect = rect;
    label.fontSize = 20.0f;
    auto& button = o.AddComponent<engine::Button>();
    button.rect = rect;
    button.onClick = std::move(press);
}

}  // namespace

Watching::Watching(game::replay::Replay r, FrameDriver::Script user)
    : playback_(std::make_unique<Playback>(std::move(r))), user_(std::move(user)) {}

FrameDriver::Script Watching::Script(int linger) {
    return [play = playback_->Step(linger), this](engine::Engine& e, double time) mutable {
        // The user's script goes first; if it quits, the playback is not asked and its frame count
        // stays as it was.
        return (user_ && user_(e, time)) || play(e, time);
    };
}

void Watching::SetSpeed(int speed) {
    speed_ = std::max(speed, 0);
    // A pause leaves resumeSpeed_ alone, so 4X, PAUSE, PAUSE comes back to 4X.
    if (speed_ > 0) {
        resumeSpeed_ = speed_;
    }
}

std::function<void()> Watching::PressOf(const char* name, int speed, engine::Engine& eng) {
    if (speed == 0) {
        return [this] { SetSpeed(speed_ == 0 ? resumeSpeed_ : 0); };
    }
    if (speed > 0) {
        return [this, speed] { SetSpeed(speed); };
    }
    // NEXT LIFE and SHARE both carry -1, so the name tells them apart; the string_view compares
    // the characters, not the pointers.
    if (std::string_view(name) == "WatchSkip") {
        // The lives are read at the press, not when the bar is built, as the skip ends on falling
        // below this number.
        return [this, &eng] { skipFrom_ = game::State(eng).nomletLives; };
    }
    return [this, &eng] { game::ShareReplay(eng, playback_->replay()); };
}

void Watching::ShowBar(engine::Engine& eng) {
    engine::Scene* scene = eng.activeScene();
    if (scene == nullptr) {
        return;
    }
    // A newly loaded scene has no bar yet. The title stands for the whole bar, since the buttons
    // are made along with it and never without it.
    if (scene->FindAny(kTitle) == nullptr) {
        engine::SceneObject& title = scene->CreateObject(kTitle);
        title.SetPosition(engine::Vec3{230.0f, 62.0f, 0.0f});
        auto& label = title.AddComponent<engine::TextLabel>();
        label.rect = engine::UiRect{{0.0f, 0.0f}, {0.0f, 0.0f}, {400.0f, 30.0f}};
        label.fontSize = 22.0f;
        for (const BarButton& b : kBar) {
            AddButton(*scene, b, PressOf(b.name, b.speed, eng));
        }
    }
    auto* label = scene->FindAny(kTitle)->GetComponent<engine::TextLabel>();
    if (judged_) {
        label->text = matched_ ? "REPLAY MATCHES ITS RECORD" : "REPLAY DOES NOT MATCH";
        label->colour = matched_ ? kGreen : kRed;
    } else {
        label->text = speed_ == 0 ? "REPLAY  PAUSED" : "REPLAY  " + std::to_string(speed_) + "X";
        label->colour = kBlue;
    }
    // The speed it plays at reads in gold on the bar.
    for (const BarButton& b : kBar) {
        engine::SceneObject* o = scene->FindAny(b.name);
        if (o != nullptr && b.speed >= 0) {
            // PAUSE turns gold as well, its 0 being equal to the speed while paused.
            o->GetComponent<engine::TextLabel>()->colour = b.speed == speed_ ? kGold : kWhite;
        }
    }
}

void Watching::Judge(engine::sdl::SdlPlayer& window, engine::Engine& eng) {
    if (judged_) {
        return;
    }
    judged_ = true;
    matched_ = playback_->matched(eng);
    if (const auto notice = playback_->Mismatch(eng)) {
        window.ShowNotice(notice->title, notice->text);
    }
}

FrameDriver::Outcome Watching::Frame(engine::sdl::SdlPlayer& window, WindowDriver& driver,
                                     engine::Engine& eng, const std::function<double()>& time) {
    driver.HandOver(eng);  // its keys are read here, before its frames run
    if (eng.input().GetKeyUp(engine::Key::Escape)) {
        SetSpeed(speed_ == 0 ? resumeSpeed_ : 0);
    }
    ShowBar(eng);
    const bool skipping = skipFrom_ >= 0;
    // Asked every shown frame, so a pause owes no time when it ends.
    const int due = driver.DueFrames(eng);
    // A skip runs even while paused, but the share sheet holds back both; the skip then stays
    // pending until the sheet is gone.
    if ((!skipping && speed_ == 0) || window.shareSheetShown()) {
        // The playback's script is not called here, so a long pause does not count towards the
        // frames after which it gives up.
        if (user_ && user_(eng, time())) {
            return FrameDriver::Outcome::Quit;
        }
        driver.ShowStill(eng, 1.0f / 60.0f);
        return FrameDriver::Outcome::Ran;
    }
    // At 4X with 2 frames due, 8 run. A skip ignores the clock and may run 3600, a minute at 60 a
    // second, but stops early once the lives fall below the number noted, say from 3 to 2, or the
    // game ends.
    const auto outcome = driver.RunFrames(eng, skipping ? 3600 : speed_ * due, [&] {
        const bool lifeLost = skipping && game::State(eng).nomletLives < skipFrom_;
        return lifeLost || game::State(eng).tape.ended().has_value();
    });
    // The end is judged in the shown frame it happens in, so the verdict is up during the linger.
    // A quit is judged too, since a playback that gave up has no end on its tape.
    if (outcome != FrameDriver::Outcome::Ran || game::State(eng).tape.ended()) {
        Judge(window, eng);
    }
    // A skip pressed in this frame starts with the next; one under way ends here.
    if (skipping && outcome == FrameDriver::Outcome::Ran) {
        skipFrom_ = -1;
    }
    return outcome;
}

}  // namespace common
