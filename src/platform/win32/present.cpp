// Presentation. The engine presents on any thread while it holds its lock,
// and its pixels are valid only during the call; the window belongs to the UI
// thread. So a present copies the asked-for rectangles into the window's
// staging image (a bottom-up DIB like the engine's surface) and, off the UI
// thread, posts a request; the UI thread copies them to the window with
// SetDIBitsToDevice (unscaled) or StretchDIBits. On the UI thread the second
// step runs at once.

#include <algorithm>
#include <cstring>

#include "platform/backendshared.h"
#include "platform/win32/backend.h"

namespace brixel::win32 {
namespace {

// Above this many waiting rectangles their bounding box is shown instead.
constexpr std::size_t kMaxPending = 64;

// Copies image rows [top, bottom) x columns [left, right) of the surface into
// the staging image; both are bottom-up with the same stride. Lock held.
void StageArea(PlatformWindow* w, const platform::Surface& s, int left, int top, int right,
               int bottom) {
    const std::size_t bytes = static_cast<std::size_t>(right - left) * 3;
    for (int y = top; y < bottom; ++y) {
        const std::size_t offset =
            static_cast<std::size_t>(s.Height - 1 - y) * s.Stride + 3 * static_cast<std::size_t>(left);
        std::memcpy(w->Stage.data() + offset, s.Bits + offset, bytes);
    }
}

// Makes the staging image the surface's shape; false for an unusable surface.
bool PrepareStage(PlatformWindow* w, const platform::Surface& s) {
    if (!s.Bits || s.Width <= 0 || s.Height <= 0 || s.Stride < 3 * s.Width) return false;
    if (w->StageWidth != s.Width || w->StageHeight != s.Height || w->StageStride != s.Stride) {
        w->StageWidth = s.Width;
        w->StageHeight = s.Height;
        w->StageStride = s.Stride;
        w->Stage.assign(static_cast<std::size_t>(s.Stride) * s.Height, 0);
        w->Pending.clear();
        w->PendingStretch = false;
    }
    return true;
}

// After staging: show now on the UI thread, otherwise make sure one request
// is on its way. The caller holds StageLock through `lock`.
void RequestFlush(PlatformWindow* w, std::unique_lock<std::mutex>& lock) {
    if (OnUiThread()) {
        lock.unlock();
        FlushPresentation(w);
        return;
    }
    if (w->FlushQueued) return;
    w->FlushQueued = true;
    Post(RequestPresent, w);
}

BITMAPINFO StageInfo(const PlatformWindow* w) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w->StageWidth;
    info.bmiHeader.biHeight = w->StageHeight;  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace

void FlushPresentation(PlatformWindow* w) {
    if (!w->Alive || !w->Hwnd) return;
    std::lock_guard lock(w->StageLock);
    w->FlushQueued = false;
    if (w->Stage.empty() || (w->Pending.empty() && !w->PendingStretch)) return;
    HDC dc = GetDC(w->Hwnd);
    if (!dc) return;
    const BITMAPINFO info = StageInfo(w);
    if (w->PendingStretch) {
        RECT client{};
        GetClientRect(w->Hwnd, &client);
        SetStretchBltMode(dc, HALFTONE);
        SetBrushOrgEx(dc, 0, 0, nullptr);
        // The source Y of a bottom-up image counts from its lowest row: the
        // top StretchHeight rows start StageHeight - StretchHeight rows up.
        StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, w->StageHeight - w->StretchHeight,
                      w->StretchWidth, w->StretchHeight, w->Stage.data(), &info, DIB_RGB_COLORS,
                      SRCCOPY);
    }
    const int k = w->PendingScale;
    // Nearest neighbour: at an integer scale every pixel becomes a sharp square.
    if (k > 1) SetStretchBltMode(dc, COLORONCOLOR);
    for (const RECT& r : w->Pending) {
        const int width = r.right - r.left;
        const int height = r.bottom - r.top;
        if (k > 1) {
            StretchDIBits(dc, r.left * k, r.top * k, width * k, height * k, r.left,
                          w->StageHeight - r.bottom, width, height, w->Stage.data(), &info,
                          DIB_RGB_COLORS, SRCCOPY);
            continue;
        }
        SetDIBitsToDevice(dc, r.left, r.top, static_cast<DWORD>(width), static_cast<DWORD>(height),
                          r.left, w->StageHeight - r.bottom, 0, static_cast<UINT>(w->StageHeight),
                          w->Stage.data(), &info, DIB_RGB_COLORS);
    }
    ReleaseDC(w->Hwnd, dc);
    w->Pending.clear();
    w->PendingStretch = false;
    w->Painted = true;
}

}  // namespace brixel::win32

namespace brixel::platform {

void PresentRects(WindowHandle window, const Surface& surface, const IntRect* rects, int count) {
    PresentScaled(window, surface, rects, count, 1);
}

void PresentScaled(WindowHandle window, const Surface& surface, const IntRect* rects, int count,
                   int scale) {
    if (!win32::IsLive(window) || !rects || count <= 0 || scale < 1) return;
    PlatformWindow* w = window;
    std::unique_lock lock(w->StageLock);
    if (!win32::PrepareStage(w, surface)) return;
    // Waiting rectangles of another scale are shown at the new one: a window
    // keeps one scale for its life, so this does not happen in practice.
    w->PendingScale = scale;
    for (int i = 0; i < count; ++i) {
        IntRect r;
        if (!ClipToSurface(rects[i], surface, r)) continue;
        win32::StageArea(w, surface, r.Left, r.Top, r.Right, r.Bottom);
        w->Pending.push_back({r.Left, r.Top, r.Right, r.Bottom});
    }
    if (w->Pending.size() > win32::kMaxPending) {
        RECT box = w->Pending.front();
        for (const RECT& r : w->Pending) UnionRect(&box, &box, &r);
        w->Pending.assign(1, box);
    }
    if (!w->Pending.empty()) win32::RequestFlush(w, lock);
}

void PresentStretched(WindowHandle window, const Surface& surface, int sourceWidth,
                      int sourceHeight, int clientWidth, int clientHeight) {
    if (!win32::IsLive(window)) return;
    PlatformWindow* w = window;
    std::unique_lock lock(w->StageLock);
    if (!win32::PrepareStage(w, surface)) return;
    sourceWidth = std::min(sourceWidth, surface.Width);
    sourceHeight = std::min(sourceHeight, surface.Height);
    if (sourceWidth <= 0 || sourceHeight <= 0 || clientWidth <= 0 || clientHeight <= 0) return;
    win32::StageArea(w, surface, 0, 0, sourceWidth, sourceHeight);
    // The whole image replaces whatever was waiting; it is stretched onto the
    // client area as it is when shown.
    w->Pending.clear();
    w->PendingStretch = true;
    w->StretchWidth = sourceWidth;
    w->StretchHeight = sourceHeight;
    win32::RequestFlush(w, lock);
}

}  // namespace brixel::platform
