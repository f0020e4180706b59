// The window class, the window list and the window functions of platform.h.

#include <algorithm>
#include <memory>
#include <thread>

#include "platform/common/uithread.h"
#include "platform/win32/backend.h"

namespace brixel::win32 {
namespace {

constexpr wchar_t kClassName[] = L"Engine Window";

std::atomic<DWORD> UiThread{0};

// Fixes the UI thread on first use.
void ClaimUiThread() {
    DWORD expected = 0;
    UiThread.compare_exchange_strong(expected, GetCurrentThreadId());
}

bool RegisterEngineClass(std::uint32_t background) {
    static bool registered = false;
    if (registered) return true;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = &WindowProcedure;
    wc.hInstance = instance;
    // The program's resources hold both icons; a test program without them
    // gets the system's default.
    wc.hIcon = LoadIconW(instance, L"LARGEICON");
    wc.hIconSm = LoadIconW(instance, L"SMALLICON");
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = CreateSolidBrush(background);
    wc.lpszClassName = kClassName;
    registered = RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return registered;
}

DWORD NativeStyle(std::uint32_t style) {
    using namespace platform;
    DWORD ws = (style & StyleCaption) ? WS_OVERLAPPED | WS_CAPTION : WS_POPUP;
    if (style & StyleSystemMenu) ws |= WS_SYSMENU;
    if (style & StyleSizingBorder) ws |= WS_THICKFRAME;
    if (style & StyleDialogFrame) ws |= WS_DLGFRAME;
    if (style & StyleThinBorder) ws |= WS_BORDER;
    if (style & StyleMinimiseBox) ws |= WS_MINIMIZEBOX;
    if (style & StyleMaximiseBox) ws |= WS_MAXIMIZEBOX;
    return ws;
}

PlatformWindow* Live(WindowHandle w) { return IsLive(w) ? w : nullptr; }

// AdjustWindowRectEx at a given resolution where the system has it (Windows
// 10 from 1607); elsewhere at the system's.
BOOL AdjustForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi) {
    using Adjust = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const Adjust adjust = [] {
        const HMODULE user = GetModuleHandleW(L"user32.dll");
        const FARPROC found = user ? GetProcAddress(user, "AdjustWindowRectExForDpi") : nullptr;
        return reinterpret_cast<Adjust>(reinterpret_cast<void (*)()>(found));
    }();
    return adjust ? adjust(&rect, style, FALSE, exStyle, dpi) : AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

}  // namespace

void KeepClientSizeAtDpi(PlatformWindow* w, UINT dpi, const RECT& suggested) {
    // The engine draws at its own whole-number scale on every monitor, so
    // the client area stays as it is; the system's suggestion would scale it
    // by the ratio of the resolutions, blurring or cutting the picture.
    RECT outer{0, 0, w->ClientWidth, w->ClientHeight};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(w->Hwnd, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(w->Hwnd, GWL_EXSTYLE));
    if (w->ClientWidth <= 0 || w->ClientHeight <= 0 || !AdjustForDpi(outer, style, exStyle, dpi)) return;
    SetWindowPos(w->Hwnd, nullptr, suggested.left, suggested.top, outer.right - outer.left,
                 outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool OnUiThread() { return UiThread == GetCurrentThreadId(); }

void ClaimUiThreadIfFree() { ClaimUiThread(); }

HWND MessageWindow() {
    static std::atomic<HWND> window{nullptr};
    if (window || !OnUiThread()) return window;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &RequestProcedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Engine Requests";
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
    window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             wc.hInstance, nullptr);
    return window;
}

using Registry = platform::WindowRegistry<PlatformWindow>;

std::mutex& WindowsMutex() { return Registry::Get().Lock; }

std::vector<PlatformWindow*>& Windows() { return Registry::Get().List; }

bool IsLive(const PlatformWindow* window) {
    return Registry::Get().IsLive(window);
}

PlatformWindow* FromHwnd(HWND hwnd) {
    if (!hwnd) return nullptr;
    std::lock_guard lock(WindowsMutex());
    for (PlatformWindow* w : Windows())
        if (w->Alive && w->Hwnd == hwnd) return w;
    return nullptr;
}

bool Send(PlatformWindow* window, platform::Message& message) {
    if (!window || !window->Alive || !window->Handler) return false;
    return window->Handler(window->Context, message);
}

void ApplyPendingTitle(PlatformWindow* w) {
    w->Caption.Apply([w](const std::wstring& title) { SetWindowTextW(w->Hwnd, title.c_str()); });
}

std::wstring Widen(std::string_view text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(1252, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    if (n > 0)
        MultiByteToWideChar(1252, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::uint8_t Narrow(wchar_t character) {
    char byte = 0;
    BOOL defaulted = FALSE;
    if (WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, &character, 1, &byte, 1, nullptr,
                            &defaulted) != 1 ||
        defaulted)
        return 0;
    return static_cast<std::uint8_t>(byte);
}

}  // namespace brixel::win32

namespace brixel::platform {

using win32::Live;

WindowHandle CreateTopWindow(const WindowCreateParams& params) {
    win32::ClaimUiThreadIfFree();
    if (!win32::OnUiThread() || params.OuterWidth <= 0 || params.OuterHeight <= 0) return nullptr;
    if (!win32::RegisterEngineClass(params.Background) || !win32::MessageWindow()) return nullptr;
    auto window = std::make_unique<PlatformWindow>();
    window->Style = params.Style;
    window->Background = params.Background;
    PlatformWindow* owner = Live(params.Owner);
    // Listed before creation: the messages sent during CreateWindowExW find
    // it (without a handler they get the default handling).
    PlatformWindow* w = window.release();
    {
        std::lock_guard lock(win32::WindowsMutex());
        win32::Windows().push_back(w);
    }
    const std::wstring title = win32::Widen(params.Title);
    w->Hwnd = CreateWindowExW(0, win32::kClassName, title.c_str(), win32::NativeStyle(params.Style),
                              params.X, params.Y, params.OuterWidth, params.OuterHeight,
                              owner ? owner->Hwnd : nullptr, nullptr, GetModuleHandleW(nullptr),
                              w);
    if (!w->Hwnd) {
        std::lock_guard lock(win32::WindowsMutex());
        w->Alive = false;  // stays listed, like every destroyed window
        return nullptr;
    }
    RECT client{};
    if (GetClientRect(w->Hwnd, &client)) {
        w->ClientWidth = client.right;
        w->ClientHeight = client.bottom;
    }
    return w;
}

// A Windows desktop is always there to show windows on.
std::string NoDisplayReason() { return {}; }

bool AdjustOuterSize(std::uint32_t style, int clientWidth, int clientHeight, int& outerWidth,
                     int& outerHeight) {
    RECT r{0, 0, clientWidth, clientHeight};
    if (!AdjustWindowRect(&r, win32::NativeStyle(style), FALSE)) return false;
    outerWidth = r.right - r.left;
    outerHeight = r.bottom - r.top;
    return true;
}

void ScreenSize(int& width, int& height) {
    HDC screen = GetDC(nullptr);
    width = screen ? GetDeviceCaps(screen, HORZRES) : 0;
    height = screen ? GetDeviceCaps(screen, VERTRES) : 0;
    if (screen) ReleaseDC(nullptr, screen);
}

IntRect WorkArea() {
    RECT area{};
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) && area.right > area.left &&
        area.bottom > area.top)
        return {area.left, area.top, area.right, area.bottom};
    IntRect screen;
    ScreenSize(screen.Right, screen.Bottom);
    return screen;
}

int DesktopScale() {
    // The desktop's resolution: 96 dpi is scale 1, a scale is used from 7/4
    // of it upwards (as on Linux). The program's manifest declares it aware
    // of the resolution, so this is the real one (the primary monitor's);
    // an unaware program would be told 96 and stretched by the system.
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    const int scale = (dpi + 24) / 96;
    return scale < 1 ? 1 : (scale > 8 ? 8 : scale);
}

void ShowWindow(WindowHandle window, ShowMode mode) {
    BRIXEL_UI_THREAD_ONLY(win32::OnUiThread());
    PlatformWindow* w = Live(window);
    if (!w) return;
    const int command = mode == ShowMode::Show      ? SW_SHOW
                        : mode == ShowMode::Restore ? SW_RESTORE
                                                    : SW_MINIMIZE;
    ::ShowWindow(w->Hwnd, command);
}

void MoveWindow(WindowHandle window, int x, int y) {
    BRIXEL_UI_THREAD_ONLY(win32::OnUiThread());
    PlatformWindow* w = Live(window);
    if (!w) return;
    SetWindowPos(w->Hwnd, HWND_NOTOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

bool SetCaption(WindowHandle window, std::string_view text, std::uint32_t timeoutMs) {
    PlatformWindow* w = Live(window);
    if (!w) return false;
    if (win32::OnUiThread()) return SetWindowTextW(w->Hwnd, win32::Widen(text).c_str()) != 0;
    // Another thread hands the text over (a copy the window keeps, so that a
    // late delivery never reads the caller's memory) and waits at most the
    // time-out for the UI thread, which may be busy waiting for the engine
    // lock that the caller holds.
    const std::uint64_t number = w->Caption.Leave(win32::Widen(text));
    win32::Post(win32::RequestCaption, w);
    return w->Caption.WaitApplied(number, timeoutMs);
}

void EnableWindow(WindowHandle window, bool enabled) {
    BRIXEL_UI_THREAD_ONLY(win32::OnUiThread());
    PlatformWindow* w = Live(window);
    if (w) ::EnableWindow(w->Hwnd, enabled ? TRUE : FALSE);
}

bool IsWindowEnabled(WindowHandle window) {
    PlatformWindow* w = Live(window);
    return w && ::IsWindowEnabled(w->Hwnd);
}

void ActivateWindow(WindowHandle window) {
    BRIXEL_UI_THREAD_ONLY(win32::OnUiThread());
    PlatformWindow* w = Live(window);
    if (w) SetActiveWindow(w->Hwnd);
}

void PlaceBehind(WindowHandle window, WindowHandle front) {
    BRIXEL_UI_THREAD_ONLY(win32::OnUiThread());
    PlatformWindow* back = Live(window);
    PlatformWindow* w = Live(front);
    if (!back || !w || back == w) return;
    SetWindowPos(back->Hwnd, w->Hwnd, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
}

bool IsWindow(WindowHandle window) {
    PlatformWindow* w = Live(window);
    return w && ::IsWindow(w->Hwnd);
}

IntRect ClientRect(WindowHandle window) {
    PlatformWindow* w = Live(window);
    RECT r{};
    if (!w || !GetClientRect(w->Hwnd, &r)) return {};
    return {r.left, r.top, r.right, r.bottom};
}

IntRect WindowRect(WindowHandle window) {
    PlatformWindow* w = Live(window);
    RECT r{};
    if (!w || !GetWindowRect(w->Hwnd, &r)) return {};
    return {r.left, r.top, r.right, r.bottom};
}

void ScreenToClient(WindowHandle window, int& x, int& y) {
    PlatformWindow* w = Live(window);
    POINT p{x, y};
    if (!w || !::ScreenToClient(w->Hwnd, &p)) return;
    x = p.x;
    y = p.y;
}

void PostClose(WindowHandle window) {
    if (win32::IsLive(window)) win32::Post(win32::RequestClose, window);
}

void PostTask(WindowHandle window) {
    if (win32::IsLive(window)) win32::Post(win32::RequestTask, window);
}

void DestroyWindow(WindowHandle window) {
    PlatformWindow* w = Live(window);
    if (!w) return;
    if (w->NativeDestroying || !win32::OnUiThread()) {
        // Called from the Destroy message of this very window (the native
        // destruction is under way), or from a thread that cannot destroy
        // it: the window is gone for the engine now.
        std::lock_guard lock(win32::WindowsMutex());
        w->Handler = nullptr;
        w->Context = nullptr;
        return;
    }
    // WM_DESTROY gives an attached handler its Destroy message; WM_NCDESTROY
    // marks the window dead.
    ::DestroyWindow(w->Hwnd);
}

void SetMessageHandler(WindowHandle window, MessageHandler handler, void* context) {
    PlatformWindow* w = Live(window);
    if (!w) return;
    w->Handler = handler;
    w->Context = context;
}

}  // namespace brixel::platform
