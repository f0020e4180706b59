#pragma once
// The list of a desktop backend's windows: destroyed ones stay listed, so
// stale handles remain safe to ask about. Only backends include this.

#include <algorithm>
#include <mutex>
#include <vector>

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

}  // namespace brixel::platform
