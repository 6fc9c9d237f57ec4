/*
 * Lines reach the sink at once and stay listed until BeginFrame; PendingLog keeps early ones in
 * order for Attach.
 */
#include "engine/DebugLog.hpp"

namespace engine {

void DebugLog::Log(std::string line) {
    if (sink_) {
        sink_(line);
    }
    lines_.push_back(std::move(line));
}

void PendingLog::Report(std::string_view line) {
    if (log_ != nullptr) {
        log_->Log(std::string(line));
    } else {
        waiting_.emplace_back(line);
    }
}

PendingLog::Attachment PendingLog::Attach(DebugLog& log) {
    for (std::string& line : waiting_) {
        log.Log(std::move(line));
    }
    waiting_.clear();
    log_ = &log;
    // Discarding this guard would detach the log at once.
    return Attachment(*this);
}

}  // namespace engine
