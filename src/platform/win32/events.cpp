// The window procedure, the message loop, requests from other threads, and
// the pointer functions with capture.
//
// Requests of other threads (wake-up, presentation, close) are posted to the
// message-only window rather than to the thread: a thread message is lost
// when a modal loop (a message box, a window drag) takes it, while a window's
// message is dispatched by any loop. The quit request is a flag with its code
// plus a wake-up; the loop returns it after the current message.

#include <atomic>

#include "platform/common/uithread.h"
#include "platform/win32/backend.h"

// After <windows.h> (backend.h): the GET_X_LPARAM family.
#include <windowsx.h>

namespace brixel::win32 {
namespace {

using platform::Message;
using platform::MessageKind;

// The contract's key codes are the system's virtual keys, which therefore
// pass unchanged.
static_assert(platform::KeyBack == VK_BACK && platform::KeyTab == VK_TAB &&
              platform::KeyReturn == VK_RETURN && platform::KeyEscape == VK_ESCAPE &&
              platform::KeySpace == VK_SPACE && platform::KeyEnd == VK_END &&
              platform::KeyHome == VK_HOME && platform::KeyLeft == VK_LEFT &&
              platform::KeyUp == VK_UP && platform::KeyRight == VK_RIGHT &&
              platform::KeyDown == VK_DOWN && platform::KeyDelete == VK_DELETE);
static_assert(platform::KeyA == 'A' && platform::KeyZ == 'Z' && platform::KeyF1 == VK_F1 &&
              platform::KeyF2 == VK_F2 && platform::KeyF12 == VK_F12);

PlatformWindow* Capture = nullptr;  // UI thread only

std::atomic<bool> QuitPending{false};
std::atomic<int> QuitCode{0};

// Every live window is told that the session ends, once; the loop then
// returns the quit message with code 0.
void EndSession() {
    static bool ended = false;
    if (ended) return;
    ended = true;
    for (PlatformWindow* w : platform::WindowRegistry<PlatformWindow>::Get().Alive()) {
        Message m;
        m.Kind = MessageKind::EndSession;
        if (IsLive(w)) Send(w, m);
    }
    platform::PostQuit(0);
}

bool SendSimple(PlatformWindow* w, MessageKind kind) {
    Message m;
    m.Kind = kind;
    return Send(w, m);
}

bool SendPointer(PlatformWindow* w, MessageKind kind, LPARAM lParam) {
    Message m;
    m.Kind = kind;
    m.X = GET_X_LPARAM(lParam);
    m.Y = GET_Y_LPARAM(lParam);
    return Send(w, m);
}

// Paint without a handler, or before anything was presented: the background.
void PaintBackground(PlatformWindow* w, HDC dc, const RECT& area) {
    HBRUSH brush = CreateSolidBrush(w->Background);
    FillRect(dc, &area, brush);
    DeleteObject(brush);
}

LRESULT Paint(PlatformWindow* w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w->Hwnd, &ps);
    if (dc && !w->Painted) PaintBackground(w, dc, ps.rcPaint);
    EndPaint(w->Hwnd, &ps);
    // The engine presents the whole buffer, which lands here at once (this
    // is the UI thread).
    SendSimple(w, MessageKind::Paint);
    return 0;
}

LRESULT Sizing(PlatformWindow* w, WPARAM edge, LPARAM lParam) {
    auto* rect = reinterpret_cast<RECT*>(lParam);
    Message m;
    m.Kind = MessageKind::Sizing;
    m.Edge = static_cast<platform::SizingEdge>(edge);
    m.Rect = {rect->left, rect->top, rect->right, rect->bottom};
    if (!Send(w, m)) return DefWindowProcW(w->Hwnd, WM_SIZING, edge, lParam);
    *rect = {m.Rect.Left, m.Rect.Top, m.Rect.Right, m.Rect.Bottom};
    return TRUE;
}

void ZOrderChanging(PlatformWindow* w, const WINDOWPOS* pos) {
    if (pos->flags & SWP_NOZORDER) return;
    Message m;
    m.Kind = MessageKind::ZOrderChanging;
    m.Moved = FromHwnd(pos->hwnd);
    m.InsertAfter = FromHwnd(pos->hwndInsertAfter);
    Send(w, m);
}

LRESULT HitTest(PlatformWindow* w, WPARAM wParam, LPARAM lParam) {
    const LRESULT native = DefWindowProcW(w->Hwnd, WM_NCHITTEST, wParam, lParam);
    if (native != HTCLIENT) return native;
    Message m;
    m.Kind = MessageKind::FrameHitTest;
    m.X = GET_X_LPARAM(lParam);
    m.Y = GET_Y_LPARAM(lParam);
    return Send(w, m) && m.Hit == platform::HitResult::Caption ? HTCAPTION : HTCLIENT;
}

// Messages of a window with a handler attached; false lets the default
// handling happen (with `result` unused).
bool Dispatch(PlatformWindow* w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (message) {
        case WM_PAINT:
            result = Paint(w);
            return true;
        case WM_ERASEBKGND:
            if (!SendSimple(w, MessageKind::Erase)) return false;
            result = 1;
            return true;
        case WM_CLOSE:
            return SendSimple(w, MessageKind::Close);  // true: vetoed, the window stays
        case WM_SIZE: {
            Message m;
            m.Kind = MessageKind::Size;
            m.SizeType = wParam == SIZE_MINIMIZED   ? platform::SizeKind::Minimised
                         : wParam == SIZE_MAXIMIZED ? platform::SizeKind::Maximised
                                                    : platform::SizeKind::Restored;
            Send(w, m);
            return false;
        }
        case WM_SIZING:
            result = Sizing(w, wParam, lParam);
            return true;
        case WM_GETMINMAXINFO: {
            Message m;
            m.Kind = MessageKind::SizeLimits;
            if (!Send(w, m) || m.MaxWidth <= 0 || m.MaxHeight <= 0) return false;
            result = DefWindowProcW(w->Hwnd, message, wParam, lParam);
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMaxSize = {m.MaxWidth, m.MaxHeight};
            return true;
        }
        case WM_WINDOWPOSCHANGING:
            ZOrderChanging(w, reinterpret_cast<const WINDOWPOS*>(lParam));
            return false;
        case WM_CAPTURECHANGED:
            if (Capture == w) Capture = nullptr;
            SendSimple(w, MessageKind::CaptureChanged);
            return false;
        case WM_MOUSEMOVE:
            if (!w->TrackingLeave) {
                // Windows reports the pointer leaving only when asked, once.
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, w->Hwnd, 0};
                w->TrackingLeave = TrackMouseEvent(&track) != 0;
            }
            SendPointer(w, MessageKind::PointerMove, lParam);
            return false;
        case WM_MOUSELEAVE:
            w->TrackingLeave = false;
            SendSimple(w, MessageKind::PointerLeave);
            return false;
        case WM_LBUTTONDOWN:
            SendPointer(w, MessageKind::LeftButtonDown, lParam);
            return false;
        case WM_LBUTTONUP:
            SendPointer(w, MessageKind::LeftButtonUp, lParam);
            return false;
        case WM_RBUTTONDOWN:
            SendPointer(w, MessageKind::RightButtonDown, lParam);
            return false;
        case WM_RBUTTONUP:
            SendPointer(w, MessageKind::RightButtonUp, lParam);
            return false;
        case WM_MBUTTONDOWN:
            SendPointer(w, MessageKind::MiddleButtonDown, lParam);
            return false;
        case WM_MBUTTONUP:
            SendPointer(w, MessageKind::MiddleButtonUp, lParam);
            return false;
        case WM_KEYDOWN:
        case WM_KEYUP: {
            Message m;
            m.Kind = message == WM_KEYDOWN ? MessageKind::KeyDown : MessageKind::KeyUp;
            m.Key = static_cast<std::uint32_t>(wParam);
            // The key state as of this message, not as the keyboard is now.
            if (GetKeyState(VK_SHIFT) < 0) m.Modifiers |= platform::ModifierShift;
            if (GetKeyState(VK_CONTROL) < 0) m.Modifiers |= platform::ModifierControl;
            Send(w, m);
            return false;
        }
        case WM_CHAR: {
            const std::uint8_t byte = Narrow(static_cast<wchar_t>(wParam));
            if (byte == 0) return false;  // no Windows-1252 character
            Message m;
            m.Kind = MessageKind::Char;
            m.Key = byte;
            Send(w, m);
            return false;
        }
        case WM_NCHITTEST:
            result = HitTest(w, wParam, lParam);
            return true;
        default:
            return false;
    }
}

}  // namespace

void ForgetCapture(PlatformWindow* window) {
    if (Capture == window) Capture = nullptr;
}

void Post(RequestCode code, PlatformWindow* window) {
    if (HWND target = MessageWindow())
        PostMessageW(target, WM_APP + code, 0, reinterpret_cast<LPARAM>(window));
}

LRESULT CALLBACK RequestProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* w = reinterpret_cast<PlatformWindow*>(lParam);
    switch (message) {
        case WM_APP + RequestPresent:
            if (IsLive(w)) FlushPresentation(w);
            return 0;
        case WM_APP + RequestCaption:
            if (IsLive(w)) ApplyPendingTitle(w);
            return 0;
        case WM_APP + RequestClose:
            if (IsLive(w)) SendMessageW(w->Hwnd, WM_CLOSE, 0, 0);
            return 0;
        case WM_APP + RequestTask:
            if (IsLive(w)) SendSimple(w, MessageKind::Task);
            return 0;
        case WM_APP + RequestWake:
            return 0;  // a wake-up only ends the wait
        case WM_APP + RequestQuit:
            // Behind every request posted before it; a modal loop that
            // dispatches it leaves it to the message loop.
            QuitPending = true;
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    PlatformWindow* w = nullptr;
    if (message == WM_NCCREATE) {
        // The window learns its native handle before any other message.
        w = static_cast<PlatformWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        w->Hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
    } else {
        w = reinterpret_cast<PlatformWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    if (!w || !w->Alive) return DefWindowProcW(hwnd, message, wParam, lParam);

    switch (message) {
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            if (wParam) EndSession();
            return 0;
        case WM_DESTROY:
            w->NativeDestroying = true;
            ForgetCapture(w);
            SendSimple(w, MessageKind::Destroy);
            return 0;
        case WM_NCDESTROY: {
            {
                std::lock_guard lock(WindowsMutex());
                w->Alive = false;
                w->Handler = nullptr;
                w->Context = nullptr;
            }
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            w->Caption.Abandon();  // nobody waits for a caption any more
            w->Stage.Clear();
            break;
        }
        case WM_SIZE:
            if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) {
                w->ClientWidth = LOWORD(lParam);
                w->ClientHeight = HIWORD(lParam);
            }
            break;
        case WM_DPICHANGED:
            KeepClientSizeAtDpi(w, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        default:
            break;
    }
    if (w->Handler) {
        LRESULT result = 0;
        if (Dispatch(w, message, wParam, lParam, result)) return result;
    } else if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        if (HDC dc = BeginPaint(hwnd, &ps)) PaintBackground(w, dc, ps.rcPaint);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace brixel::win32

namespace brixel::platform {

bool WaitAndDispatch(int& quitCode) {
    win32::ClaimUiThreadIfFree();
    win32::MessageWindow();
    // The quit request may come before the wait or during the dispatch (a
    // modal loop inside a handler runs requests too).
    const auto quitRequested = [&] {
        if (!win32::QuitPending.exchange(false)) return false;
        quitCode = win32::QuitCode;
        return true;
    };
    if (quitRequested()) return false;
    MSG msg;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) {
        // WM_QUIT posted by someone else, or a broken queue: end.
        quitCode = got == 0 ? static_cast<int>(msg.wParam) : 0;
        return false;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return !quitRequested();
}

void PostWake() { win32::Post(win32::RequestWake); }

void PostQuit(int code) {
    win32::QuitCode = code;
    win32::Post(win32::RequestQuit);
}

bool PointerPosition(WindowHandle window, int& x, int& y) {
    if (!win32::IsLive(window)) return false;
    POINT p{};
    if (!GetCursorPos(&p) || !::ScreenToClient(window->Hwnd, &p)) return false;
    x = p.x;
    y = p.y;
    return true;
}

void SetCapture(WindowHandle window) {
    BRIXEL_UI_THREAD_ONLY(win32::OnUiThread());
    if (!win32::IsLive(window)) return;
    ::SetCapture(window->Hwnd);  // the old holder gets WM_CAPTURECHANGED first
    win32::Capture = window;
}

void ReleaseCapture() {
    BRIXEL_UI_THREAD_ONLY(win32::OnUiThread());
    win32::Capture = nullptr;
    ::ReleaseCapture();
}

bool HasCapture(WindowHandle window) {
    BRIXEL_UI_THREAD_ONLY(win32::OnUiThread());
    return window && win32::Capture == window;
}

}  // namespace brixel::platform
