// Presentation: the engine's rectangles are staged (common/staging.h) into a
// bottom-up image, and the UI thread copies them to the window with
// SetDIBitsToDevice, or stretches the image with StretchDIBits.

#include "platform/win32/backend.h"

namespace brixel::win32 {
namespace {

// Carries out what staging asks of the presenting thread.
void Schedule(PlatformWindow* w, platform::PresentationStage::Next next) {
    if (next == platform::PresentationStage::Next::ShowNow)
        FlushPresentation(w);
    else if (next == platform::PresentationStage::Next::Request)
        Post(RequestPresent, w);
}

}  // namespace

void FlushPresentation(PlatformWindow* w) {
    if (!w->Alive || !w->Hwnd) return;
    w->Stage.ShowWaiting([&](const platform::StagedView& view) {
        HDC dc = GetDC(w->Hwnd);
        if (!dc) return false;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = view.Width;
        info.bmiHeader.biHeight = view.Height;  // bottom-up
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        if (view.Stretch) {
            // Onto the client area as it is now.
            RECT client{};
            GetClientRect(w->Hwnd, &client);
            SetStretchBltMode(dc, HALFTONE);
            SetBrushOrgEx(dc, 0, 0, nullptr);
            // The source Y of a bottom-up image counts from its lowest row:
            // the top StretchHeight rows start Height - StretchHeight rows up.
            StretchDIBits(dc, 0, 0, client.right, client.bottom, 0,
                          view.Height - view.StretchHeight, view.StretchWidth, view.StretchHeight,
                          view.Pixels, &info, DIB_RGB_COLORS, SRCCOPY);
        }
        for (const platform::IntRect& r : *view.Rects)
            SetDIBitsToDevice(dc, r.Left, r.Top, static_cast<DWORD>(r.Width()),
                              static_cast<DWORD>(r.Height()), r.Left, view.Height - r.Bottom, 0,
                              static_cast<UINT>(view.Height), view.Pixels, &info, DIB_RGB_COLORS);
        ReleaseDC(w->Hwnd, dc);
        w->Painted = true;
        return true;
    });
}

}  // namespace brixel::win32

namespace brixel::platform {

void PresentScaled(WindowHandle window, const Surface& surface, const IntRect* rects, int count,
                   int scale) {
    if (!win32::IsLive(window)) return;
    win32::Schedule(window,
                    window->Stage.StageRects(surface, rects, count, scale, win32::OnUiThread()));
}

void FrameBegins(WindowHandle) {}

void PresentStretched(WindowHandle window, const Surface& surface, int sourceWidth,
                      int sourceHeight, int clientWidth, int clientHeight) {
    if (!win32::IsLive(window)) return;
    win32::Schedule(window, window->Stage.StageStretched(surface, sourceWidth, sourceHeight,
                                                         clientWidth, clientHeight,
                                                         win32::OnUiThread()));
}

}  // namespace brixel::platform
