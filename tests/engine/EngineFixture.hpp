#pragma once

// A small world for engine tests: an engine, a scene source that builds scenes from lambdas, and
// a behaviour whose hooks are lambdas, so each test shows only the part of the loop it is about.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/SceneObject.hpp"

namespace enginetest {

class LambdaSource final : public engine::SceneSource {
  public:
    using Builder = std::function<void(engine::Scene&)>;

    void Define(std::string name, Builder builder) {
        builders_[std::move(name)] = std::move(builder);
    }

    std::unique_ptr<engine::Scene> Build(std::string_view name, int buildIndex,
                                         engine::Engine& engine, std::string& error) override {
        const auto it = builders_.find(name);
        if (it == builders_.end()) {
            error = "no scene named " + std::string(name);
            return nullptr;
        }
        ++builds[std::string(name)];
        auto scene = std::make_unique<engine::Scene>(std::string(name), buildIndex, engine);
        it->second(*scene);
        return scene;
    }

    std::map<std::string, int> builds;

  private:
    std::map<std::string, Builder, std::less<>> builders_;
};

// Every hook is optional; the behaviour passes itself so a hook can start or stop sequences.
class Probe : public engine::Behaviour {
  public:
    using Hook = std::function<void(Probe&)>;
    using ContactHook = std::function<void(Probe&, engine::SceneObject&)>;

    Hook onStart;
    Hook onUpdate;
    ContactHook onContact;
    int startOrder{0};

    void Start() override {
        if (onStart) {
            onStart(*this);
        }
    }
    void Update() override {
        if (onUpdate) {
            onUpdate(*this);
        }
    }
    void OnTriggerEnter(engine::SceneObject& other) override {
        if (onContact) {
            onContact(*this, other);
        }
    }
    [[nodiscard]] int StartOrder() const override { return startOrder; }

    [[nodiscard]] std::uint64_t frame() { return engine().time().frameCount; }
};

struct World {
    engine::Engine engine{engine::Services{}};
    LambdaSource source;

    World() { engine.scenes().SetSource(&source); }

    // Defines the scene and makes it the active one at once.
    engine::Scene& Load(const std::string& name, LambdaSource::Builder builder) {
        source.Define(name, std::move(builder));
        std::string error;
        const bool loaded = engine.scenes().LoadNow(name, error);
        EXPECT_TRUE(loaded) << error;
        return *engine.activeScene();
    }

    void Frames(int count, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) {
            engine.RunFrame(dt);
        }
    }

    [[nodiscard]] std::uint64_t frame() { return engine.time().frameCount; }
};

// Lives in a coroutine frame; its destructor shows the frame was destroyed.
struct FrameGuard {
    int* destroyed;
    ~FrameGuard() { ++*destroyed; }
};

}  // namespace enginetest
