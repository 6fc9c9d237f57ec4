#include "engine/Sequence.hpp"

#include <algorithm>

namespace engine {

namespace {
// Frame times are sums of binary fractions: without a little slack a wait of 2.25 s at 60
// frames a second could end one frame late.
constexpr double kWaitSlack = 1e-6;
}  // namespace

void SequenceRunner::Add(const void* owner, Sequence sequence, double clock, std::uint64_t frame) {
    Sequence::Handle h = sequence.Release();
    if (!h) {
        return;
    }
    if (h.done()) {
        h.destroy();
        return;
    }
    entries_.push_back(Entry{owner, h, clock + h.promise().pendingDelay, frame, false});
}

void SequenceRunner::StopOwner(const void* owner) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.owner != owner || e.stopped) {
            continue;
        }
        e.stopped = true;
        if (static_cast<std::ptrdiff_t>(i) != running_) {
            e.handle.destroy();
            e.handle = {};
        }
    }
    if (running_ < 0) {
        Compact();
    }
}

void SequenceRunner::Resume(double clock, std::uint64_t frame) {
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        {
            const Entry& e = entries_[i];
            if (e.stopped || e.frame >= frame || clock < e.wakeAt - kWaitSlack) {
                continue;
            }
        }
        running_ = static_cast<std::ptrdiff_t>(i);
        Sequence::Handle h = entries_[i].handle;
        h.resume();
        running_ = -1;
        Entry& e = entries_[i];  // the vector may have grown while the step ran
        if (e.stopped || h.done()) {
            h.destroy();
            e.handle = {};
            e.stopped = true;
        } else {
            e.wakeAt = clock + h.promise().pendingDelay;
            e.frame = frame;
        }
    }
    Compact();
}

void SequenceRunner::Clear() {
    for (Entry& e : entries_) {
        if (e.handle) {
            e.handle.destroy();
        }
    }
    entries_.clear();
}

std::size_t SequenceRunner::Count() const noexcept {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped; }));
}

std::size_t SequenceRunner::CountOf(const void* owner) const noexcept {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [owner](const Entry& e) { return !e.stopped && e.owner == owner; }));
}

void SequenceRunner::Compact() {
    std::erase_if(entries_, [](const Entry& e) { return e.stopped; });
}

}  // namespace engine
