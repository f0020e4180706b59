// Presentation. The engine presents on any thread while it holds its lock, and
// its pixels are valid only during the call; SDL's window surface belongs to
// the main thread. So a present copies just the asked-for rectangles into the
// window's staging image and asks the main thread (a posted request) to copy
// them on to the window surface. On the main thread the second step runs at
// once.

#include <algorithm>
#include <cstring>

#include "platform/backendshared.h"
#include "platform/scale.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/testhooks.h"

namespace brixel::sdl {
namespace {

// Above this many waiting rectangles the main thread shows their bounding box.
constexpr std::size_t kMaxPending = 64;

// Copies image rows [top, bottom) x columns [left, right) of a bottom-up
// engine surface into the top-down staging image, `scale` times larger. The
// caller holds StageLock.
void StageArea(PlatformWindow* w, const platform::Surface& s, int left, int top, int right,
               int bottom, int scale = 1) {
    const std::size_t stageStride = static_cast<std::size_t>(w->StageWidth) * 3;
    platform::CopyScaled(s, {left, top, right, bottom}, scale, w->Stage.data(), stageStride);
    w->BytesStaged += static_cast<std::size_t>(right - left) * 3 * (bottom - top);
}

// Makes the staging image the surface's size times `scale`; false for an
// unusable surface.
bool PrepareStage(PlatformWindow* w, const platform::Surface& s, int scale = 1) {
    if (!s.Bits || s.Width <= 0 || s.Height <= 0 || s.Stride < 3 * s.Width || scale < 1) return false;
    if (w->StageWidth != s.Width * scale || w->StageHeight != s.Height * scale) {
        w->StageWidth = s.Width * scale;
        w->StageHeight = s.Height * scale;
        w->Stage.assign(static_cast<std::size_t>(w->StageWidth) * 3 * w->StageHeight, 0);
        w->Pending.clear();
        w->PendingStretch = false;
    }
    return true;
}

// After staging: show now on the main thread, otherwise make sure one event
// is on its way. The caller holds StageLock; `lock` is released here.
void RequestFlush(PlatformWindow* w, std::unique_lock<std::mutex>& lock) {
    if (OnMainThread()) {
        lock.unlock();
        FlushPresentation(w);
        return;
    }
    if (w->FlushQueued) return;
    w->FlushQueued = true;
    Post(CodePresent, w);
}

SDL_Surface* StageSurface(PlatformWindow* w) {
    return SDL_CreateRGBSurfaceWithFormatFrom(w->Stage.data(), w->StageWidth, w->StageHeight, 24,
                                              w->StageWidth * 3, SDL_PIXELFORMAT_BGR24);
}

}  // namespace

void FlushPresentation(PlatformWindow* w) {
    if (!w->Alive) return;
    SDL_Surface* target = SDL_GetWindowSurface(w->Sdl);
    std::lock_guard lock(w->StageLock);
    w->FlushQueued = false;
    if (!target || w->Stage.empty() || (w->Pending.empty() && !w->PendingStretch)) return;
    SDL_Surface* source = StageSurface(w);
    if (!source) return;
    std::vector<SDL_Rect> shown;
    if (w->PendingStretch) {
        SDL_Rect from = w->StretchSource;
        SDL_Rect to = w->StretchTarget;
        SDL_BlitScaled(source, &from, target, &to);
        shown.push_back(w->StretchTarget);
    }
    for (SDL_Rect r : w->Pending) {
        SDL_Rect to = r;
        SDL_BlitSurface(source, &r, target, &to);
        w->PixelsShown += static_cast<std::uint64_t>(r.w) * r.h;
        shown.push_back(r);
    }
    SDL_FreeSurface(source);
    w->Pending.clear();
    w->PendingStretch = false;
    w->Painted = true;
    if (shown.size() == 1 && shown[0].x == 0 && shown[0].y == 0 &&
        shown[0].w >= target->w && shown[0].h >= target->h)
        SDL_UpdateWindowSurface(w->Sdl);
    else
        SDL_UpdateWindowSurfaceRects(w->Sdl, shown.data(), static_cast<int>(shown.size()));
}

PresentStats PresentStatsOf(platform::WindowHandle window) {
    PresentStats stats;
    if (!window) return stats;
    std::lock_guard lock(window->StageLock);
    stats.BytesStaged = window->BytesStaged;
    stats.PixelsShown = window->PixelsShown;
    return stats;
}

bool ShownPixel(platform::WindowHandle window, int x, int y, std::uint32_t& colour) {
    if (!IsLive(window)) return false;
    SDL_Surface* target = SDL_GetWindowSurface(window->Sdl);
    if (!target || x < 0 || y < 0 || x >= target->w || y >= target->h) return false;
    const int bpp = target->format->BytesPerPixel;
    const auto* p = static_cast<const std::uint8_t*>(target->pixels) +
                    static_cast<std::size_t>(y) * target->pitch + static_cast<std::size_t>(x) * bpp;
    Uint32 pixel = 0;
    std::memcpy(&pixel, p, static_cast<std::size_t>(std::min(bpp, 4)));
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(pixel, target->format, &r, &g, &b);
    colour = (static_cast<std::uint32_t>(b) << 16) | (static_cast<std::uint32_t>(g) << 8) | r;
    return true;
}

}  // namespace brixel::sdl

namespace brixel::platform {

void PresentRects(WindowHandle window, const Surface& surface, const IntRect* rects, int count) {
    PresentScaled(window, surface, rects, count, 1);
}

void PresentScaled(WindowHandle window, const Surface& surface, const IntRect* rects, int count,
                   int scale) {
    if (!sdl::IsLive(window) || !rects || count <= 0) return;
    PlatformWindow* w = window;
    std::unique_lock lock(w->StageLock);
    if (!sdl::PrepareStage(w, surface, scale)) return;
    for (int i = 0; i < count; ++i) {
        IntRect r;
        if (!ClipToSurface(rects[i], surface, r)) continue;
        sdl::StageArea(w, surface, r.Left, r.Top, r.Right, r.Bottom, scale);
        w->Pending.push_back({r.Left * scale, r.Top * scale, (r.Right - r.Left) * scale,
                              (r.Bottom - r.Top) * scale});
    }
    if (w->Pending.size() > sdl::kMaxPending) {
        SDL_Rect box = w->Pending.front();
        for (const SDL_Rect& r : w->Pending) SDL_UnionRect(&box, &r, &box);
        w->Pending.assign(1, box);
    }
    if (!w->Pending.empty()) sdl::RequestFlush(w, lock);
}

void PresentStretched(WindowHandle window, const Surface& surface, int sourceWidth,
                      int sourceHeight, int clientWidth, int clientHeight) {
    if (!sdl::IsLive(window)) return;
    PlatformWindow* w = window;
    std::unique_lock lock(w->StageLock);
    if (!sdl::PrepareStage(w, surface)) return;
    sourceWidth = std::min(sourceWidth, surface.Width);
    sourceHeight = std::min(sourceHeight, surface.Height);
    if (sourceWidth <= 0 || sourceHeight <= 0 || clientWidth <= 0 || clientHeight <= 0) return;
    sdl::StageArea(w, surface, 0, 0, sourceWidth, sourceHeight);
    // The whole image replaces whatever was waiting.
    w->Pending.clear();
    w->PendingStretch = true;
    w->StretchSource = {0, 0, sourceWidth, sourceHeight};
    w->StretchTarget = {0, 0, clientWidth, clientHeight};
    sdl::RequestFlush(w, lock);
}

}  // namespace brixel::platform
