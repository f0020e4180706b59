// The desktop's integer scale: GDK_SCALE when the desktop sets it, else the
// X font resolution (the Xft.dpi resource that desktops set for their scale
// setting), else, on video drivers other than X11, SDL's display density.
// 96 dpi is scale 1; a scale is used from 7/4 of it upwards.

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "platform/sdl/backend.h"

namespace brixel::sdl {
namespace {

constexpr int kMaxScale = 8;

int ScaleOfDpi(double dpi) {
    if (!(dpi > 0)) return 0;
    const int scale = static_cast<int>((dpi + 24) / 96);
    return scale < 1 ? 1 : (scale > kMaxScale ? kMaxScale : scale);
}

// Xft.dpi of the display in DISPLAY, read through libX11 loaded at run time
// (SDL loads it the same way, so the program does not link it); 0 when
// there is none.
double XftDpi() {
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!x11) return 0;
    using OpenFn = void* (*)(const char*);
    using DefaultFn = char* (*)(void*, const char*, const char*);
    using CloseFn = int (*)(void*);
    auto open = reinterpret_cast<OpenFn>(dlsym(x11, "XOpenDisplay"));
    auto getDefault = reinterpret_cast<DefaultFn>(dlsym(x11, "XGetDefault"));
    auto close = reinterpret_cast<CloseFn>(dlsym(x11, "XCloseDisplay"));
    double dpi = 0;
    if (open && getDefault && close) {
        if (void* display = open(nullptr)) {
            if (const char* value = getDefault(display, "Xft", "dpi")) dpi = std::atof(value);
            close(display);
        }
    }
    dlclose(x11);
    return dpi;
}

}  // namespace
}  // namespace brixel::sdl

namespace brixel::platform {

int DesktopScale() {
    if (const char* gdk = std::getenv("GDK_SCALE"); gdk && *gdk) {
        const int scale = std::atoi(gdk);
        if (scale >= 1 && scale <= sdl::kMaxScale) return scale;
    }
    if (!sdl::EnsureVideo()) return 1;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) {
        const int scale = sdl::ScaleOfDpi(sdl::XftDpi());
        return scale > 0 ? scale : 1;
    }
    float dpi = 0;
    if (SDL_GetDisplayDPI(0, nullptr, &dpi, nullptr) == 0) {
        const int scale = sdl::ScaleOfDpi(dpi);
        if (scale > 0) return scale;
    }
    return 1;
}

}  // namespace brixel::platform
