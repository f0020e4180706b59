// Presentation: the engine's rectangles are noted (common/staging.h) and the
// main thread, which owns SDL's window surface, converts them from the
// engine's surface straight into it, under the presentation lock: no copy of
// the window's image is kept in between.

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

// Converts `count` pixels of the surface's row y (top-down), from column x,
// into the target's format at `to`.
bool ConvertRun(const platform::Surface& source, int x, int y, int count, const SDL_Surface* target,
                std::uint8_t* to) {
    const std::uint8_t* from = source.Bits +
                               static_cast<std::size_t>(source.Height - 1 - y) * source.Stride +
                               static_cast<std::size_t>(3) * x;
    const int toPitch = count * target->format->BytesPerPixel;
    return SDL_ConvertPixels(count, 1, SDL_PIXELFORMAT_BGR24, from, count * 3,
                             target->format->format, to, toPitch) == 0;
}

std::uint8_t* TargetPixel(SDL_Surface* target, int x, int y) {
    return static_cast<std::uint8_t*>(target->pixels) +
           static_cast<std::ptrdiff_t>(y) * target->pitch +
           static_cast<std::ptrdiff_t>(x) * target->format->BytesPerPixel;
}

// Shows a client rectangle (its edges multiples of the scale, cut to the
// window surface) from the engine surface, each of its pixels a scale x scale
// square.
void ShowScaled(const platform::StagedView& view, const platform::IntRect& client,
                SDL_Surface* target, std::vector<std::uint8_t>& row) {
    const platform::IntRect r{client.Left, client.Top, std::min(client.Right, target->w),
                              std::min(client.Bottom, target->h)};
    if (r.Left >= r.Right || r.Top >= r.Bottom) return;
    const int scale = view.Scale;
    const int bpp = target->format->BytesPerPixel;
    const int first = r.Left / scale, count = (r.Right - 1) / scale - first + 1;
    row.resize(static_cast<std::size_t>(count) * bpp);
    for (int y = r.Top; y < r.Bottom; ++y) {
        std::uint8_t* to = TargetPixel(target, r.Left, y);
        if (scale == 1) {
            ConvertRun(view.Source, first, y, count, target, to);
            continue;
        }
        if (y % scale != 0 && y != r.Top) {  // the row above holds the same pixels
            std::memcpy(to, to - target->pitch, static_cast<std::size_t>(r.Width()) * bpp);
            continue;
        }
        if (!ConvertRun(view.Source, first, y / scale, count, target, row.data())) continue;
        for (int x = r.Left; x < r.Right; ++x, to += bpp)
            std::memcpy(to, row.data() + static_cast<std::size_t>(x / scale - first) * bpp, bpp);
    }
}

// Shows the surface's top-left StretchWidth x StretchHeight pixels over the
// client area, nearest neighbour.
void ShowStretched(const platform::StagedView& view, SDL_Surface* target,
                   std::vector<std::uint8_t>& row) {
    const int bpp = target->format->BytesPerPixel;
    const int width = std::min(view.TargetWidth, target->w);
    const int height = std::min(view.TargetHeight, target->h);
    row.resize(static_cast<std::size_t>(view.StretchWidth) * bpp);
    for (int y = 0; y < height; ++y) {
        const auto sy =
            static_cast<int>(static_cast<long long>(y) * view.StretchHeight / view.TargetHeight);
        if (!ConvertRun(view.Source, 0, sy, view.StretchWidth, target, row.data())) continue;
        std::uint8_t* to = TargetPixel(target, 0, y);
        for (int x = 0; x < width; ++x, to += bpp) {
            const auto sx = static_cast<std::size_t>(static_cast<long long>(x) *
                                                     view.StretchWidth / view.TargetWidth);
            std::memcpy(to, row.data() + sx * bpp, bpp);
        }
    }
}

}  // namespace

void FlushPresentation(PlatformWindow* w) {
    if (!w->Alive) return;
    SDL_Surface* target = SDL_GetWindowSurface(w->Sdl);
    w->Stage.ShowWaiting([&](const platform::StagedView& view) {
        if (!target || !view.Source.Bits || view.Scale < 1) return false;
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
        std::vector<std::uint8_t> row;
        std::vector<SDL_Rect> shown;
        if (view.Stretch) {
            ShowStretched(view, target, row);
            shown.push_back({0, 0, view.TargetWidth, view.TargetHeight});
        }
        for (const platform::IntRect& r : *view.Rects) {
            ShowScaled(view, r, target, row);
            shown.push_back(ToSdl(r));
        }
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        w->Painted = true;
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
