// The desktop's integer scale: GDK_SCALE when the desktop sets it, else the
// X font resolution (the Xft.dpi resource that desktops set for their scale
// setting), else, on video drivers other than X11, SDL's display density.
// 96 dpi is scale 1; a scale is used from 7/4 of it upwards.

#include <cstdlib>
#include <cstring>

#include "platform/sdl/backend.h"
#include "platform/sdl/x11calls.h"

namespace brixel::sdl {
namespace {

constexpr int kMaxScale = 8;

int ScaleOfDpi(double dpi) {
    if (!(dpi > 0)) return 0;
    const int scale = static_cast<int>((dpi + 24) / 96);
    return scale < 1 ? 1 : (scale > kMaxScale ? kMaxScale : scale);
}

// Xft.dpi of the display in DISPLAY; 0 when there is none.
double XftDpi() {
    double dpi = 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    const X11Calls* x11 = X11();
    if (!x11) return 0;
    if (Display* display = x11->OpenDisplay(nullptr)) {
        if (const char* value = x11->GetDefault(display, "Xft", "dpi")) dpi = std::atof(value);
        x11->CloseDisplay(display);
    }
#endif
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
