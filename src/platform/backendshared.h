#pragma once
// Helpers that the desktop backends share: the list of windows (destroyed
// ones stay listed, so stale handles remain safe to ask about) and the
// clipping of presented rectangles. Only backends include this.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/platform.h"

namespace brixel::platform {

// Every window a backend ever made, with the lock that guards the list and
// the windows' Alive flags (a bool member of Window) against readers on other
// threads. One per process, never destroyed: late callers during exit still
// find it.
template <class Window>
struct WindowRegistry {
    std::mutex Lock;
    std::vector<Window*> List;

    static WindowRegistry& Get() {
        static auto& registry = *new WindowRegistry;
        return registry;
    }

    // True when `window` is listed and still alive.
    bool IsLive(const Window* window) {
        if (!window) return false;
        std::lock_guard guard(Lock);
        return std::find(List.begin(), List.end(), window) != List.end() && window->Alive;
    }

    // The live windows, as they are now.
    std::vector<Window*> Alive() {
        std::vector<Window*> alive;
        std::lock_guard guard(Lock);
        for (Window* w : List)
            if (w->Alive) alive.push_back(w);
        return alive;
    }
};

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

// The part of `rect` inside the surface; false when nothing is left.
inline bool ClipToSurface(const IntRect& rect, const Surface& surface, IntRect& clipped) {
    clipped = {std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, surface.Width),
               std::min(rect.Bottom, surface.Height)};
    return clipped.Left < clipped.Right && clipped.Top < clipped.Bottom;
}

}  // namespace brixel::platform
