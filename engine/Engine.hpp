#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Audio.hpp"
#include "engine/Camera.hpp"
#include "engine/DebugLog.hpp"
#include "engine/Input.hpp"
#include "engine/Moments.hpp"
#include "engine/Random.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Services.hpp"
#include "engine/Time.hpp"
#include "engine/store/SettingsStore.hpp"

namespace engine {

class SceneObject;

// The services a run needs from outside; any left null get a harmless stand-in.
struct Services {
    SettingsStore* store{nullptr};
    UrlOpener* urls{nullptr};
    AdClient* ads{nullptr};
    AndroidBridge* android{nullptr};
};

// What a game keeps from one scene to the next. Whoever runs the game owns it and hands it to
// the engine, through which the game's parts reach it; the engine only keeps the pointer.
class GameData {
  public:
    GameData() = default;
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;
    virtual ~GameData() = default;
};

// The platform the game runs on: it owns the loop and hands the game its services.
class Engine {
  public:
    explicit Engine(Services services, std::uint64_t seed = 1);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    [[nodiscard]] Time& time() noexcept { return time_; }
    [[nodiscard]] Input& input() noexcept { return input_; }
    [[nodiscard]] DebugLog& log() noexcept { return log_; }
    [[nodiscard]] Random& random() noexcept { return random_; }
    [[nodiscard]] SettingsStore& store() noexcept { return *store_; }
    [[nodiscard]] SceneManager& scenes() noexcept { return scenes_; }
    [[nodiscard]] Screen& screen() noexcept { return screen_; }
    [[nodiscard]] UrlOpener& urls() noexcept { return *urls_; }
    [[nodiscard]] AdClient& ads() noexcept { return *ads_; }
    [[nodiscard]] AndroidBridge& android() noexcept { return *android_; }
    [[nodiscard]] Scene* activeScene() const noexcept { return scenes_.active(); }
    // The running game's state, or null before a game is set up on this engine.
    [[nodiscard]] GameData* game() const noexcept { return game_; }
    void SetGame(GameData* game) noexcept { game_ = game; }
    // What just happened that the player should see and feel; a new scene starts with none.
    [[nodiscard]] Moments& moments() noexcept { return moments_; }
    // Posts `m` at this frame's real time.
    void Post(const Moment& m) noexcept { moments_.Post(m, time_.unscaledTime); }

    // What the sound sources were asked to do during the last frame.
    [[nodiscard]] const std::vector<SoundEvent>& soundEvents() const noexcept {
        return soundEvents_;
    }
    void RecordSound(const SoundEvent& e) { soundEvents_.push_back(e); }
    // The player's sound and music levels, which the backend applies.
    [[nodiscard]] AudioLevels& audioLevels() noexcept { return audioLevels_; }
    // Whether the last frame ended by loading another scene.
    [[nodiscard]] bool sceneChanged() const noexcept { return sceneChanged_; }
    // True once the scene's frame that builds the scenes it may load next has run.
    [[nodiscard]] bool builtAhead() const noexcept {
        return framesOfLoad_ == scenes_.loadCount() && framesInScene_ >= kPrepareAfterFrames;
    }

    // Presses the button on `object` during the next frame, if it is active then.
    void QueuePress(SceneObject& object);
    // The same for the first active object of that name; false when there is none with a button.
    bool QueuePress(std::string_view objectName);
    // Told of each press just before its button acts, for a game that records what was done;
    // a press it answers false to is dropped.
    std::function<bool(const SceneObject& object)> pressWatch;

    // One frame of `dt` real seconds, in this order: time, scene start of behaviours that have
    // not started, button presses, frame ticks in listing order, timed sequences, trigger
    // contacts, then a scene load asked for during the frame. A press that asks for a load
    // ends the frame's play there: the presses after it, the frame ticks, the sequences and
    // the contacts do not run.
    void RunFrame(float dt);

  private:
    // The frame's queued presses; true when one of them asked for a scene load.
    bool PressButtons();
    struct Owned;
    std::unique_ptr<Owned> owned_;  // the stand-ins for services left null
    Time time_{};
    Input input_{};
    DebugLog log_{};
    Random random_;
    Screen screen_{};
    SettingsStore* store_;
    UrlOpener* urls_;
    AdClient* ads_;
    AndroidBridge* android_;
    GameData* game_{nullptr};
    SceneManager scenes_;
    std::vector<SoundEvent> soundEvents_;
    AudioLevels audioLevels_{};
    Moments moments_;
    std::vector<SceneObject*> presses_;
    bool sceneChanged_{false};
    static constexpr int kPrepareAfterFrames = 30;
    int framesOfLoad_{-1};  // the load whose scene's frames are counted
    int framesInScene_{0};
};

}  // namespace engine
