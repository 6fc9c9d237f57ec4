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

// Lines reported before there is a log to take them (the settings store opens before the
// engine) wait here; once a log is attached they go straight to it.
class PendingLog {
  public:
    void Report(std::string_view line);
    // Hands the waiting lines to `log` and forwards later ones until the guard goes, which
    // must happen before the log itself goes.
    class Attachment {
      public:
        explicit Attachment(PendingLog& p) : pending_(&p) {}
        Attachment(const Attachment&) = delete;
        Attachment& operator=(const Attachment&) = delete;
        ~Attachment() { pending_->log_ = nullptr; }

      private:
        PendingLog* pending_;
    };
    [[nodiscard]] Attachment Attach(DebugLog& log);

  private:
    std::vector<std::string> waiting_;
    DebugLog* log_{nullptr};
};

}  // namespace engine
