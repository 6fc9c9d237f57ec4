#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
class RecordingAdClient;
class RecordingAndroidBridge;
class RecordingUrlOpener;
}  // namespace engine

namespace sim {

// Writes the observable state after each frame as one JSON object: the platform's part
// (time, scene, log, settings, watched objects, sounds) and the game's sections.
class Tracer {
  public:
    engine::RecordingAdClient* ads{nullptr};
    engine::RecordingUrlOpener* urls{nullptr};
    engine::RecordingAndroidBridge* android{nullptr};
    std::vector<std::string> watched;
    // Lines logged before the frame began, put ahead of the frame's own in its `log`.
    std::vector<std::string> carried;

    nlohmann::json Frame(engine::Engine& engine, std::uint64_t frame, double time);

  private:
    nlohmann::json Services();

    std::uint64_t urlsSeen_{0};   // of all the addresses ever opened
    std::uint64_t callsSeen_{0};  // of all the bridge's calls
};

}  // namespace sim
