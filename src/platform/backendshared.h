#pragma once
// Helpers that the desktop backends share: the list of windows (destroyed
// ones stay listed, so stale handles remain safe to ask about) and the
// clipping of presented rectangles. Only backends include this.

#include <algorithm>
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

// The part of `rect` inside the surface; false when nothing is left.
inline bool ClipToSurface(const IntRect& rect, const Surface& surface, IntRect& clipped) {
    clipped = {std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, surface.Width),
               std::min(rect.Bottom, surface.Height)};
    return clipped.Left < clipped.Right && clipped.Top < clipped.Bottom;
}

}  // namespace brixel::platform
