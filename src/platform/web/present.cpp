// Presentation: the asked-for rectangles of the engine's bottom-up BGR
// surface become RGBA rows, which the page puts into the window's canvas
// (putImageData) before the call returns, so the engine's pixels are read
// only during its call, on any thread.

#include <algorithm>
#include <cstring>

#include <emscripten/emscripten.h>

#include "platform/common/staging.h"
#include "platform/web/backend.h"

namespace brixel::web {
namespace {

bool Usable(const platform::Surface& s) {
    return s.Bits && s.Width > 0 && s.Height > 0 && s.Stride >= 3 * s.Width;
}

// Appends a box and its RGBA rows, filled by pixel(x, y) -> BGR bytes.
template <class Pixel>
void AddBox(PlatformWindow* w, int left, int top, int width, int height, Pixel pixel) {
    w->Boxes.insert(w->Boxes.end(), {left, top, width, height});
    const std::size_t start = w->Rgba.size();
    w->Rgba.resize(start + static_cast<std::size_t>(width) * height * 4);
    std::uint8_t* to = w->Rgba.data() + start;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, to += 4) {
            const std::uint8_t* from = pixel(left + x, top + y);
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = 255;
        }
}

const std::uint8_t* SurfacePixel(const platform::Surface& s, int x, int y) {
    return s.Bits + static_cast<std::size_t>(s.Height - 1 - y) * s.Stride + static_cast<std::size_t>(3) * x;
}

// The frame this thread began composing (FrameBegins): its window and when.
struct FrameMark {
    const PlatformWindow* Window = nullptr;
    double StartedMs = 0;
};
thread_local FrameMark Mark;

// When the frame that this presentation of the window ends began: the
// thread's mark for the window, taken, else the presentation's own start.
double FrameStart(const PlatformWindow* w, double presentStartedMs) {
    if (Mark.Window != w) return presentStartedMs;
    Mark.Window = nullptr;
    return Mark.StartedMs;
}

// Puts what AddBox gathered; startedMs: when the presentation began,
// frameMs: when the frame it ends began.
void Flush(PlatformWindow* w, double startedMs, double frameMs) {
    const auto count = static_cast<std::int32_t>(w->Boxes.size() / 4);
    if (count > 0)
        brixel_web_put(PageId(w), w->Boxes.data(), count, w->Rgba.data(), startedMs, frameMs);
    w->Boxes.clear();
    w->Rgba.clear();
}

}  // namespace

bool ShownPixel(WindowHandle window, int x, int y, std::uint32_t& colour) {
    if (!IsLive(window)) return false;
    const platform::IntRect client = platform::ClientRect(window);
    if (x < 0 || y < 0 || x >= client.Right || y >= client.Bottom) return false;
    const std::int32_t rgb = brixel_web_pixel(PageId(window), x, y);
    if (rgb < 0) return false;
    const auto c = static_cast<std::uint32_t>(rgb);
    colour = (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16;
    return true;
}

}  // namespace brixel::web

namespace brixel::platform {

void FrameBegins(WindowHandle window) { web::Mark = {window, emscripten_get_now()}; }

void PresentScaled(WindowHandle window, const Surface& surface, const IntRect* rects, int count,
                   int scale) {
    if (!web::IsLive(window) || !rects || !web::Usable(surface) || scale < 1) return;
    const double started = emscripten_get_now();
    const double frame = web::FrameStart(window, started);
    const IntRect client = ClientRect(window);
    std::lock_guard lock(window->PresentLock);
    for (int i = 0; i < count; ++i) {
        IntRect r;
        if (!ClipToSurface(rects[i], surface, r)) continue;
        // What lies beyond the client area is not shown.
        r.Right = std::min(r.Right, client.Width() / scale);
        r.Bottom = std::min(r.Bottom, client.Height() / scale);
        if (r.Left >= r.Right || r.Top >= r.Bottom) continue;
        web::AddBox(window, r.Left * scale, r.Top * scale, r.Width() * scale, r.Height() * scale,
                    [&](int x, int y) { return web::SurfacePixel(surface, x / scale, y / scale); });
    }
    web::Flush(window, started, frame);
}

void PresentStretched(WindowHandle window, const Surface& surface, int sourceWidth,
                      int sourceHeight, int clientWidth, int clientHeight) {
    sourceWidth = std::min(sourceWidth, surface.Width);
    sourceHeight = std::min(sourceHeight, surface.Height);
    if (!web::IsLive(window) || !web::Usable(surface) || sourceWidth <= 0 || sourceHeight <= 0 ||
        clientWidth <= 0 || clientHeight <= 0)
        return;
    const double started = emscripten_get_now();
    const double frame = web::FrameStart(window, started);
    const IntRect client = ClientRect(window);
    const int width = std::min(clientWidth, client.Width());
    const int height = std::min(clientHeight, client.Height());
    if (width <= 0 || height <= 0) return;
    std::lock_guard lock(window->PresentLock);
    // Nearest neighbour, each target pixel from the source pixel under its top-left.
    web::AddBox(window, 0, 0, width, height, [&](int x, int y) {
        const int sx = static_cast<int>(static_cast<long long>(x) * sourceWidth / clientWidth);
        const int sy = static_cast<int>(static_cast<long long>(y) * sourceHeight / clientHeight);
        return web::SurfacePixel(surface, sx, sy);
    });
    web::Flush(window, started, frame);
}

}  // namespace brixel::platform
