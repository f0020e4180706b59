// The contract suite's driver for the Win32 backend (under wine in cross
// builds).

#include "platform/contract/driver.h"
#include "platform/win32/backend.h"

namespace brixel::contract {

// Drives the backend through the real system: clicks are posted to the window's queue, and Pump
// has the backend's own WaitAndDispatch take them. Pixels and clipboard text are read back from
// Win32, not from the backend.
void StartCase() {}

void Pump() {
    MSG msg;
    int quitCode = 0;
    // PM_NOREMOVE leaves the message queued for WaitAndDispatch, which so has one to take and need
    // not wait on an empty queue.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
        if (!platform::WaitAndDispatch(quitCode)) return;
}

bool ShownPixel(platform::WindowHandle window, int x, int y, std::uint32_t& colour) {
    if (!platform::IsWindow(window)) return false;
    HDC dc = GetDC(window->Hwnd);
    if (!dc) return false;
    const COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(window->Hwnd, dc);
    if (pixel == CLR_INVALID) return false;
    colour = static_cast<std::uint32_t>(pixel);  // 0x00BBGGRR, as the engine's colours
    return true;
}

void Click(platform::WindowHandle window, int x, int y) {
    PostMessageW(window->Hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(window->Hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// Posted key messages leave the thread's key state alone: Shift and Ctrl
// are set in it as the system sets them for typed keys, and stay until the
// next call. The virtual keys are the system's own.
void PressKey(platform::WindowHandle window, std::uint32_t key, std::uint32_t modifiers) {
    BYTE state[256] = {};
    GetKeyboardState(state);
    state[VK_SHIFT] = state[VK_LSHIFT] = (modifiers & platform::ModifierShift) ? 0x80 : 0;
    state[VK_CONTROL] = state[VK_LCONTROL] = (modifiers & platform::ModifierControl) ? 0x80 : 0;
    SetKeyboardState(state);
    PostMessageW(window->Hwnd, WM_KEYDOWN, key, 1);
    PostMessageW(window->Hwnd, WM_KEYUP, key, 1 | (3u << 30));
}

// A test cannot minimise the desktop away; the backend answers visible.
bool SetProgramVisible(bool) { return false; }

bool FixToday(int, int, int) { return false; }

bool ClipboardText(std::string& text) {
    if (!OpenClipboard(nullptr)) return false;
    bool read = false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            // With length -1 the count includes the terminating zero: "ab" gives 3 bytes, and
            // pop_back leaves 2.
            const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
            if (bytes > 0) {
                std::string utf8(static_cast<std::size_t>(bytes), '\0');
                WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), bytes, nullptr, nullptr);
                utf8.pop_back();  // the terminating zero
                text = std::move(utf8);
                read = true;
            }
            GlobalUnlock(data);
        }
    }
    // Reached on failed reads too, as an open clipboard would keep other programs out.
    CloseClipboard();
    return read;
}

}  // namespace brixel::contract
