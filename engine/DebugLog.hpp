#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Plain lines, no level or time stamp. Collected per frame for the trace, and passed to a sink.
class DebugLog {
  public:
    using Sink = std::function<void(std::string_view)>;

    void Log(std::string line);
    void SetSink(Sink sink) { sink_ = std::move(sink); }
    [[nodiscard]] const std::vector<std::string>& frameLines() const noexcept { return lines_; }
    void BeginFrame() noexcept { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
    Sink sink_;
};

}  // namespace engine
