#pragma once
// The few libX11 functions the backend calls itself, loaded at run time as
// SDL loads libX11, so that the program does not link it. Only with SDL's
// X11 driver; include it only in .cpp files (the X11 headers define short
// macros such as None and Bool).

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)

namespace brixel::sdl {

struct X11Calls {
    Display* (*OpenDisplay)(const char* name);
    int (*CloseDisplay)(Display* display);
    char* (*GetDefault)(Display* display, const char* program, const char* option);
    int (*MapRaised)(Display* display, Window window);
    Status (*SendEvent)(Display* display, Window window, Bool propagate, long mask, XEvent* event);
};

// The functions, or nullptr when libX11 or one of them is missing. Loaded
// once and kept. Any thread; each thread that calls them uses a display
// connection of its own (SDL has made Xlib thread-safe).
const X11Calls* X11();

}  // namespace brixel::sdl

#endif
