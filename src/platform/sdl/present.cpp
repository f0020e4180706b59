// Presentation: the engine's rectangles are staged (common/staging.h) and
// copied from the staging image onto the window surface on the main thread,
// which owns SDL's window surface.

#include <algorithm>
#include <cstring>

#include "platform/sdl/backend.h"
#include "platform/sdl/testhooks.h"

namespace brixel::sdl {
namespace {

// Carries out what staging asks of the presenting thread.
void Schedule(PlatformWindow* w, platform::PresentationStage::Next next) {
    // A request travels through the posted queue to HandlePosted, which calls FlushPresentation on
    // the main thread if the window is still live. Any other answer needs no action here.
    if (next == platform::PresentationStage::Next::ShowNow)
        FlushPresentation(w);
    else if (next == platform::PresentationStage::Next::Request)
        Post(CodePresent, w);
}

SDL_Rect ToSdl(const platform::IntRect& r) { return {r.Left, r.Top, r.Width(), r.Height()}; }

}  // namespace

// Runs on the main thread, either directly from Schedule or for a posted CodePresent. The window
// surface is fetched on every call because SDL invalidates the old one when the window is resized.
void FlushPresentation(PlatformWindow* w) {
    if (!w->Alive) return;
    SDL_Surface* target = SDL_GetWindowSurface(w->Sdl);
    // The returned value tells the stage whether the waiting pixels were drawn; false means that
    // no surface could be had.
    w->Stage.ShowWaiting([&](const platform::StagedView& view) {
        if (!target) return false;
        // Wraps the staged pixels without copying them, so they must stay valid until
        // SDL_FreeSurface, which leaves the pixels themselves alone. The cast only satisfies SDL's
        // signature: the blits just read from this surface.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint8_t*>(view.Pixels), view.Width, view.Height, 24, view.Stride,
            SDL_PIXELFORMAT_BGR24);
        if (!source) return false;
        std::vector<SDL_Rect> shown;
        // The stretched image goes first, so that the unscaled rectangles drawn afterwards lie on
        // top of it.
        if (view.Stretch) {
            SDL_Rect from{0, 0, view.StretchWidth, view.StretchHeight};
            SDL_Rect to{0, 0, view.TargetWidth, view.TargetHeight};
            SDL_BlitScaled(source, &from, target, &to);
            shown.push_back({0, 0, view.TargetWidth, view.TargetHeight});
        }
        for (const platform::IntRect& r : *view.Rects) {
            SDL_Rect from = ToSdl(r);
            // SDL writes the clipped area back into the destination rectangle, so it gets its own
            // copy. Source and target positions are the same, which lets the untouched `from`
            // serve as the updated area.
            SDL_Rect to = from;
            SDL_BlitSurface(source, &from, target, &to);
            shown.push_back(from);
        }
        SDL_FreeSurface(source);
        // From now on Exposed no longer fills the window with its background colour before
        // updating it.
        w->Painted = true;
        // One rectangle from the origin that covers the surface, such as 800 by 600 on an 800 by
        // 600 target, updates the whole window; otherwise just the listed areas are sent.
        if (shown.size() == 1 && shown[0].x == 0 && shown[0].y == 0 &&
            shown[0].w >= target->w && shown[0].h >= target->h)
            SDL_UpdateWindowSurface(w->Sdl);
        else
            SDL_UpdateWindowSurfaceRects(w->Sdl, shown.data(), static_cast<int>(shown.size()));
        return true;
    });
}

PresentStats PresentStatsOf(platform::WindowHandle window) {
    PresentStats stats;
    if (!window) return stats;
    stats.BytesStaged = window->Stage.BytesStaged();
    stats.PixelsShown = window->Stage.PixelsShown();
    return stats;
}

// Reads back one pixel of the window surface, with red in the lowest byte: red 0x12, green 0x34,
// blue 0x56 gives 0x563412. On false, `colour` is left unchanged.
bool ShownPixel(platform::WindowHandle window, int x, int y, std::uint32_t& colour) {
    if (!IsLive(window)) return false;
    SDL_Surface* target = SDL_GetWindowSurface(window->Sdl);
    if (!target || x < 0 || y < 0 || x >= target->w || y >= target->h) return false;
    const int bpp = target->format->BytesPerPixel;
    // Rows are stepped by pitch, in bytes, since a row may be padded beyond its width times the
    // pixel size.
    const auto* p = static_cast<const std::uint8_t*>(target->pixels) +
                    static_cast<std::size_t>(y) * target->pitch + static_cast<std::size_t>(x) * bpp;
    Uint32 pixel = 0;
    // Copies just the pixel's own bytes: with a 3-byte format, reading four could run past the end
    // of the last row.
    std::memcpy(&pixel, p, static_cast<std::size_t>(std::min(bpp, 4)));
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(pixel, target->format, &r, &g, &b);
    colour = (static_cast<std::uint32_t>(b) << 16) | (static_cast<std::uint32_t>(g) << 8) | r;
    return true;
}

}  // namespace brixel::sdl

namespace brixel::platform {

void PresentScaled(WindowHandle window, const Surface& surface, const IntRect* rects, int count,
                   int scale) {
    if (!sdl::IsLive(window)) return;
    // The stage is told whether the caller is on the main thread, and its answer decides between
    // drawing now and posting a request.
    sdl::Schedule(window,
                  window->Stage.StageRects(surface, rects, count, scale, sdl::OnMainThread()));
}

void FrameBegins(WindowHandle) {}

void PresentStretched(WindowHandle window, const Surface& surface, int sourceWidth,
                      int sourceHeight, int clientWidth, int clientHeight) {
    if (!sdl::IsLive(window)) return;
    sdl::Schedule(window, window->Stage.StageStretched(surface, sourceWidth, sourceHeight,
                                                       clientWidth, clientHeight,
                                                       sdl::OnMainThread()));
}

}  // namespace brixel::platform
