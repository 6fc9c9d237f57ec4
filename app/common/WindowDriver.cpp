#include "app/common/WindowDriver.hpp"

#include <algorithm>

#include "engine/Scene.hpp"
#include "engine/sdl/SdlPlayer.hpp"
#include "game/GameState.hpp"

namespace common {

WindowDriver::WindowDriver(engine::sdl::SdlPlayer& player, bool fixedStep)
    : clock(&engine::sdl::SdlPlayer::Now), player_(player), fixedStep_(fixedStep) {}

void WindowDriver::StartClock() {
    last_ = clock();
    steps_.Reset();
}

bool WindowDriver::focusLost() const {
    // Read once a shown frame: the frames after the first were handed no news of it.
    return firstFrame_ && player_.focusLost();
}

namespace {

// A game's frames are its level scenes', the one it begins in too: it begins as the first of
// them runs, and that frame counts.
bool InGame(engine::Engine& engine) {
    const engine::Scene* scene = engine.activeScene();
    return (scene != nullptr && scene->Find("PauseButton") != nullptr) ||
           (engine.game() != nullptr && game::State(engine).tape.running());
}

}  // namespace

int WindowDriver::DueFrames(engine::Engine& engine) {
    const double now = clock();
    const double seconds = std::clamp(now - last_, 0.0, 0.1);
    last_ = now;
    seconds_ = static_cast<float>(seconds);
    const bool inGame = InGame(engine);
    if (fixedStep_ || !inGame || newScene_) {
        // A page runs one frame of the time since the last, and a scene's first frame in a
        // game one step, however long its load took.
        steps_.Reset();
        return 1;
    }
    return steps_.Take(seconds);
}

FrameDriver::Outcome WindowDriver::RunFrames(engine::Engine& engine, int frames,
                                             const std::function<bool()>& lastIf) {
    if (frames <= 0) {
        player_.ShowAgain();
        return Outcome::Ran;
    }
    Outcome outcome = Outcome::Ran;
    for (int i = 0; i < frames; ++i) {
        const bool last = i + 1 == frames || (lastIf && lastIf());
        firstFrame_ = i == 0;
        show_ = last;
        HandOver(engine);
        outcome = Step(engine, elapsed_);
        handedTo_ = nullptr;
        newScene_ = engine.sceneChanged();
        if (outcome != Outcome::Ran || last) {
            break;
        }
    }
    show_ = true;
    firstFrame_ = true;
    return outcome;
}

void WindowDriver::HandOver(engine::Engine& engine) {
    if (handedTo_ != &engine) {
        player_.HandOverInput(engine);
        handedTo_ = &engine;
    }
}

void WindowDriver::ShowStill(engine::Engine& engine, float dt) {
    HandOver(engine);
    engine.RunFrame(0.0f);
    handedTo_ = nullptr;
    Present(engine, dt);
}

void WindowDriver::BeforeRun(engine::Engine& engine) {
    // Asked of each frame: a level may load in one frame of a shown frame, and the frames
    // after it are the game's own.
    inGame_ = InGame(engine);
}

float WindowDriver::NextStep() {
    return fixedStep_ || inGame_ ? static_cast<float>(StepClock::kStep) : seconds_;
}

void WindowDriver::Present(engine::Engine& engine, float dt) {
    elapsed_ += dt;
    if (auto request = share_.TakeRequest()) {
        player_.ShowShareSheet(request->title, request->subject, request->text);
    }
    if (urls_.TakeNoPageNotice()) {
        player_.ShowNotice(engine::sdl::SdlUrlOpener::kNoPageTitle,
                           engine::sdl::SdlUrlOpener::kNoPageText);
    }
    if (show_) {
        player_.Present(engine);
    }
}

}  // namespace common
