#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Engine;
class Scene;

// A scene being built a little at a time, for a program whose frames must stay short: each
// step is a piece of the build (a file parsed, a part of the scene made).
class SceneBuild {
  public:
    virtual ~SceneBuild() = default;
    // Does the next piece; false once the build is done.
    virtual bool Step() = 0;
    // The scene built, what is left of the build done first; or nullptr with "FILE:LINE: what
    // is wrong" in `error`, as Build says it.
    virtual std::unique_ptr<Scene> Take(std::string& error) = 0;
};

// Builds scenes by name; the game supplies it (its scene files).
class SceneSource {
  public:
    virtual ~SceneSource() = default;
    // A new scene, or nullptr with "FILE:LINE: what is wrong" in `error`.
    virtual std::unique_ptr<Scene> Build(std::string_view name, int buildIndex, Engine& engine,
                                         std::string& error) = 0;
    // True for a source whose Build does nothing but make the scene, so it may be asked for
    // scenes ahead of their load; then StillCurrent says whether one made a while ago is what
    // Build would give now. Other sources build every scene when it is loaded.
    [[nodiscard]] virtual bool BuildsAhead() const { return false; }
    virtual bool StillCurrent(const Scene& scene) {
        (void)scene;
        return false;
    }
    // Besides a restart and home, the scenes the game's rules may load after `active`, most
    // likely first: built ahead too, in frames with time to spare.
    [[nodiscard]] virtual std::vector<std::string> NextOf(const Scene& active) const {
        (void)active;
        return {};
    }
    // The same build as Build's, a step at a time; by default the whole build is its one step.
    virtual std::unique_ptr<SceneBuild> StartBuild(std::string_view name, int buildIndex,
                                                   Engine& engine);
};

// The build order of the scenes and the one active scene. A load asked for during a frame takes
// effect at the end of that frame; when several are asked for, the last one wins.
class SceneManager {
  public:
    explicit SceneManager(Engine& engine);
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    ~SceneManager();

    void SetSource(SceneSource* source) noexcept {
        building_.reset();  // the old source's
        source_ = source;
    }
    void SetBuildOrder(std::vector<std::string> names) { buildOrder_ = std::move(names); }
    [[nodiscard]] const std::vector<std::string>& buildOrder() const noexcept {
        return buildOrder_;
    }
    // -1 for a scene that is not in the build order (test scenes load by name all the same).
    [[nodiscard]] int BuildIndexOf(std::string_view name) const noexcept;

    void LoadScene(std::string_view name);
    void LoadScene(int buildIndex);
    [[nodiscard]] bool HasPendingLoad() const noexcept { return pending_.has_value(); }

    // Loads at once, replacing the active scene; false with the reason in `error`.
    bool LoadNow(std::string_view name, std::string& error);
    // Carries out the pending load. A scene that cannot be built is reported in the debug log
    // and the active scene goes on; a loaded one starts at time scale 1.
    void ApplyPending();

    // Builds ahead the scenes a load is most likely to ask for next, so the frame that asks
    // need not: the active scene again (a restart, the next endless level) and the first of the
    // build order (home). The load itself still happens when it is asked for, and takes a
    // scene built ahead only while its source says it is current.
    void PrepareAhead();
    // Builds ahead one more of the scenes the source says may follow the active one (NextOf),
    // for a frame with time to spare; false once there is none left to build.
    bool PrepareMore();
    // The same a step a call (a file parsed, a part of a scene made), for a frame that must stay
    // short; false once there is nothing left to do.
    bool PrepareMoreStep();
    // Builds `name` ahead a step a call, whether or not a scene is active: a program that must
    // keep its frames short builds its first scene so before it loads it. False once the build
    // is over (a build that fails is not started again until the next load).
    bool PrepareStep(std::string_view name);

    [[nodiscard]] Scene* active() const noexcept { return active_.get(); }
    void Quit() noexcept { quitRequested_ = true; }
    [[nodiscard]] bool quitRequested() const noexcept { return quitRequested_; }
    [[nodiscard]] int loadCount() const noexcept { return loadCount_; }

  private:
    Engine* engine_;
    SceneSource* source_{nullptr};
    std::vector<std::string> buildOrder_;
    std::unique_ptr<Scene> active_;
    std::vector<std::unique_ptr<Scene>> prepared_;  // built ahead for the active scene's next
    std::vector<std::string> triedAhead_;           // by PrepareMore, for the active scene
    // The scene being built ahead a step at a time, if any.
    struct Building {
        std::string name;
        std::unique_ptr<SceneBuild> build;
    };
    std::optional<Building> building_;
    [[nodiscard]] bool Prepared(std::string_view name) const;
    [[nodiscard]] bool Tried(std::string_view name) const;
    void BuildAhead(const std::string& name);
    void StartBuilding(const std::string& name);
    void StepBuilding();
    std::optional<std::variant<std::string, int>> pending_;
    bool quitRequested_{false};
    int loadCount_{0};
};

}  // namespace engine
