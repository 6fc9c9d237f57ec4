#include "engine/DebugLog.hpp"

namespace engine {

void DebugLog::Log(std::string line) {
    if (sink_) {
        sink_(line);
    }
    lines_.push_back(std::move(line));
}

}  // namespace engine
