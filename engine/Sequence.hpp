#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <utility>
#include <vector>

namespace engine {

// A timed sequence: a coroutine whose steps before the first wait run inside the call that
// starts it, and which then waits seconds of scaled game time between its steps.
//
//     engine::Sequence ShowAfter(float delay) {
//         co_await engine::Wait(delay);
//         ...
//     }
//     StartSequence(ShowAfter(2.25f));
class Sequence {
  public:
    struct promise_type {
        float pendingDelay{0.0f};  // seconds asked for by the wait it is suspended in

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }

        // Frames come from a per-thread free list: deaths, eaten ghosts and pauses start
        // sequences all through play, and the frame loop makes no heap allocation once warm.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    [[nodiscard]] Handle Release() noexcept { return std::exchange(handle_, {}); }

  private:
    explicit Sequence(Handle h) : handle_(h) {}
    void Reset() noexcept {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_{};
};

// co_await Wait(s): resume on the first frame at which s seconds of scaled game time have passed.
// Even a wait of 0 lasts until the next frame.
struct Wait {
    float seconds{0.0f};
    explicit Wait(float s) : seconds(s) {}
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept { h.promise().pendingDelay = seconds; }
    void await_resume() const noexcept {}
};

// The scene's list of running sequences, resumed once a frame after the frame ticks.
class SequenceRunner {
  public:
    // Room for the sequences of a busy moment, so starting one in play does not grow the list.
    SequenceRunner() { entries_.reserve(32); }
    SequenceRunner(const SequenceRunner&) = delete;
    SequenceRunner& operator=(const SequenceRunner&) = delete;
    ~SequenceRunner() { Clear(); }

    // Takes over a sequence that has run to its first wait (or to its end).
    void Add(const void* owner, Sequence sequence, double clock, std::uint64_t frame);
    // Ends every sequence of one owner. One that is running right now ends at its next wait.
    void StopOwner(const void* owner);
    // Resumes every sequence whose wait has passed; sequences started meanwhile wait their turn.
    void Resume(double clock, std::uint64_t frame) {
        // Most frames wake no sequence: the soonest wait tells so without a look at each.
        if (clock >= soonest_) {
            ResumeDue(clock, frame);
        }
    }
    void Clear();
    [[nodiscard]] std::size_t Count() const noexcept;
    [[nodiscard]] std::size_t CountOf(const void* owner) const noexcept;
    // Whether a frame with this clock and number would resume some sequence: tests aim input at
    // the very frames on which a timed step happens.
    [[nodiscard]] bool AnyDue(double clock, std::uint64_t frame) const noexcept;

  private:
    struct Entry {
        const void* owner{nullptr};
        Sequence::Handle handle{};
        double wakeAt{0.0};      // scaled clock at which the wait has passed
        std::uint64_t frame{0};  // frame in which the wait began; it never ends in that frame
        bool stopped{false};
    };
    void Compact();
    void ResumeDue(double clock, std::uint64_t frame);

    std::vector<Entry> entries_;
    std::ptrdiff_t running_{-1};  // index of the entry being resumed, or -1
    // No entry wakes before this clock (it may be earlier than the soonest: a stopped entry's).
    double soonest_{std::numeric_limits<double>::infinity()};
    bool stoppedInRun_{false};  // StopOwner marked entries while a sequence ran
};

}  // namespace engine
