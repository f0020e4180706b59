#pragma once
// A window's caption handed from other threads to the UI thread. Only
// backends include this.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace brixel::platform {

// A window's caption handed from other threads to the UI thread, which alone
// may set it. Text is what the backend's own call takes. The handover keeps
// its own copy, so a caption applied late never reads the caller's memory.
template <class Text>
class CaptionHandover {
public:
    // Any thread: leaves a caption; returns its number for WaitApplied.
    std::uint64_t Leave(Text text) {
        std::lock_guard guard(lock_);
        pending_ = std::move(text);
        return ++requested_;
    }

    // Any thread: waits at most timeoutMs for caption `number` to be applied.
    bool WaitApplied(std::uint64_t number, std::uint32_t timeoutMs) {
        std::unique_lock guard(lock_);
        return done_.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                              [&] { return applied_ >= number; });
    }

    // UI thread: calls apply(text) with the caption left last, if one waits,
    // then releases its waiters.
    template <class Setter>
    void Apply(Setter apply) {
        Text text;
        std::uint64_t number = 0;
        {
            std::lock_guard guard(lock_);
            if (applied_ == requested_) return;
            text = pending_;
            number = requested_;
        }
        apply(text);
        Finish(number);
    }

    // Releases every waiter without applying anything (the window is gone).
    void Abandon() {
        std::lock_guard guard(lock_);
        Finish(requested_, guard);
    }

private:
    void Finish(std::uint64_t number) {
        std::lock_guard guard(lock_);
        Finish(number, guard);
    }
    void Finish(std::uint64_t number, const std::lock_guard<std::mutex>&) {
        applied_ = std::max(applied_, number);
        done_.notify_all();
    }

    std::mutex lock_;
    std::condition_variable done_;
    Text pending_;
    std::uint64_t requested_ = 0;
    std::uint64_t applied_ = 0;
};

}  // namespace brixel::platform
