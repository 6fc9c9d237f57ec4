#include "engine/Sequence.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <utility>

namespace engine {

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define ORBIVALE_FRAME_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORBIVALE_FRAME_POOL 0
#endif
#endif
#ifndef ORBIVALE_FRAME_POOL
#define ORBIVALE_FRAME_POOL 1
#endif

// Sequence frames in size classes of 64 bytes up to 1 KiB; larger ones go to the heap. Freed
// frames are kept for reuse, so the pool holds at most the peak of frames alive at once. Under
// AddressSanitizer frames go straight to the heap, so a use after free is still caught.
constexpr std::size_t kFrameClass = 64;
constexpr std::size_t kFrameClasses = 16;

struct FreeFrame {
    FreeFrame* next;
};

// Set once the thread's pool is gone: a sequence destroyed later in the thread's exit (one held
// by a static) goes straight back to the heap.
constinit thread_local bool tPoolGone = false;

struct FramePool {
    std::array<FreeFrame*, kFrameClasses> free{};
    FramePool() = default;
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;
    ~FramePool() {
        for (FreeFrame*& head : free) {
            while (head != nullptr) {
                ::operator delete(std::exchange(head, head->next));
            }
        }
        tPoolGone = true;
    }
};

FramePool* Pool() {
    if (!ORBIVALE_FRAME_POOL || tPoolGone) {
        return nullptr;
    }
    thread_local FramePool pool;
    return &pool;
}

std::size_t ClassOf(std::size_t size) {
    return (size + kFrameClass - 1) / kFrameClass - 1;
}

// Frame times are sums of binary fractions: without a little slack a wait of 2.25 s at 60
// frames a second could end one frame late.
constexpr double kWaitSlack = 1e-6;
}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
    const std::size_t c = ClassOf(size);
    FramePool* pool = c < kFrameClasses ? Pool() : nullptr;
    if (pool == nullptr) {
        return ::operator new(size);
    }
    FreeFrame*& head = pool->free[c];
    if (head != nullptr) {
        return std::exchange(head, head->next);
    }
    return ::operator new((c + 1) * kFrameClass);
}

void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t c = ClassOf(size);
    FramePool* pool = c < kFrameClasses ? Pool() : nullptr;
    if (pool == nullptr) {
        ::operator delete(frame);
        return;
    }
    FreeFrame*& head = pool->free[c];
    head = ::new (frame) FreeFrame{head};
}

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
    soonest_ = std::min(soonest_, entries_.back().wakeAt - kWaitSlack);
}

void SequenceRunner::StopOwner(const void* owner) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.owner != owner || e.stopped) {
            continue;
        }
        e.stopped = true;
        stoppedInRun_ = running_ >= 0;
        if (static_cast<std::ptrdiff_t>(i) != running_) {
            e.handle.destroy();
            e.handle = {};
        }
    }
    if (running_ < 0) {
        Compact();
    }
}

void SequenceRunner::ResumeDue(double clock, std::uint64_t frame) {
    const std::size_t count = entries_.size();
    bool ended = false;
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
            ended = true;
        } else {
            e.wakeAt = clock + h.promise().pendingDelay;
            e.frame = frame;
        }
    }
    // A sequence stopped by one that ran waits here to be taken out as well.
    if (ended || stoppedInRun_) {
        stoppedInRun_ = false;
        Compact();
    }
    soonest_ = std::numeric_limits<double>::infinity();
    for (const Entry& e : entries_) {
        soonest_ = std::min(soonest_, e.wakeAt - kWaitSlack);
    }
}

void SequenceRunner::Clear() {
    for (Entry& e : entries_) {
        if (e.handle) {
            e.handle.destroy();
        }
    }
    entries_.clear();
    soonest_ = std::numeric_limits<double>::infinity();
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

bool SequenceRunner::AnyDue(double clock, std::uint64_t frame) const noexcept {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return !e.stopped && e.frame < frame && clock >= e.wakeAt - kWaitSlack;
    });
}

void SequenceRunner::Compact() {
    std::erase_if(entries_, [](const Entry& e) { return e.stopped; });
}

}  // namespace engine
