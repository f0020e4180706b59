// A bound on SDL's wait for the window manager to map a window.
//
// SDL 2.26 on X11 maps a window in SDL_ShowWindow (and SDL_RestoreWindow,
// for a minimised one) and then blocks in XIfEvent until the MapNotify
// arrives. The window manager maps it; one that hangs, is stopped, or missed
// the request (one still starting up) never does, and the program then sat
// in that call for ever without a word. SDL offers no bound (no hint, no
// time-out). So a watchdog thread waits beside the call: past the bound it
// says so on the error stream, asks once more for the window to be mapped
// (which a window manager that missed the first request, or no window
// manager at all any more, then carries out) and sends the window the
// MapNotify that SDL waits for, through an X connection of its own. The call
// returns and the program goes on; the window shows once it is mapped.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sdl/backend.h"
#include "platform/sdl/x11calls.h"

namespace brixel::sdl {
namespace {

// Far beyond the few milliseconds a working window manager takes, even
// on a machine under full load.
constexpr std::chrono::seconds kMapWait{3};

#if defined(SDL_VIDEO_DRIVER_X11)
void EndMapWait(const std::string& displayName, Window window) {
    std::fprintf(stderr,
                 "The window manager has not mapped the window within %lld s: going on; the "
                 "window shows once it is mapped.\n",
                 static_cast<long long>(kMapWait.count()));
    const X11Calls* x11 = X11();
    if (!x11) return;
    Display* display = x11->OpenDisplay(displayName.c_str());
    if (!display) return;
    x11->MapRaised(display, window);
    XEvent event{};
    event.xmap.type = MapNotify;
    event.xmap.event = window;
    event.xmap.window = window;
    x11->SendEvent(display, window, False, StructureNotifyMask, &event);
    x11->CloseDisplay(display);  // sends what is queued
}
#endif

}  // namespace

void BoundMapWait(SDL_Window* window, void (*call)(SDL_Window*)) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        call(window);
        return;
    }
    // Read here: the main thread owns SDL's connection.
    const std::string displayName = DisplayString(info.info.x11.display);
    const Window xwindow = info.info.x11.window;
    std::mutex lock;
    std::condition_variable returned;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock hold(lock);
        if (returned.wait_for(hold, kMapWait, [&] { return done; })) return;
        hold.unlock();
        EndMapWait(displayName, xwindow);
    });
    call(window);
    {
        std::lock_guard hold(lock);
        done = true;
    }
    returned.notify_one();
    watchdog.join();
#else
    call(window);
#endif
}

}  // namespace brixel::sdl
