/*
 * Looks up a handful of libX11 functions by symbol name and hands out their table only when every
 * lookup succeeded.
 */
#include "platform/sdl/x11calls.h"

#if defined(SDL_VIDEO_DRIVER_X11)

#include <dlfcn.h>

namespace brixel::sdl {
namespace {

template <class Function>
bool Load(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const X11Calls* LoadX11() {
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!library) return nullptr;
    static X11Calls calls;
    // The first missing symbol ends the chain, leaving later pointers null.
    const bool complete = Load(library, "XOpenDisplay", calls.OpenDisplay) &&
                          Load(library, "XCloseDisplay", calls.CloseDisplay) &&
                          Load(library, "XGetDefault", calls.GetDefault) &&
                          Load(library, "XMapRaised", calls.MapRaised) &&
                          Load(library, "XSendEvent", calls.SendEvent);
    // The library stays open here, because the table's pointers lead into it.
    if (complete) return &calls;
    dlclose(library);
    return nullptr;
}

}  // namespace

const X11Calls* X11() {
    // Concurrent first callers wait for one load; a failure is kept too, never retried.
    static const X11Calls* const calls = LoadX11();
    return calls;
}

}  // namespace brixel::sdl

#endif
