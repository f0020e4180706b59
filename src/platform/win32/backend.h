#pragma once
// State shared by the files of the Win32 backend. Not part of the platform
// contract: only files of src/platform/win32 include it.
//
// What the backend implements: every function of platform.h on the Win32
// user, GDI, multimedia and shell services. Windows of one class ("Engine
// Window"), messages through one window procedure, requests of other threads
// (presentation, close, wake-up, quit) posted to a hidden message-only window
// so that modal loops (a message box, a window drag) deliver them too,
// presentation with SetDIBitsToDevice and StretchDIBits on the UI thread,
// text through the GDI text service (text/gditext.cpp), PlaySoundW, timeGetTime
// with the system timer at 1 ms. The program declares itself aware of each
// monitor's resolution (its manifest): the windows are never stretched by
// the system, and a window moved to a monitor of another resolution keeps
// its client size.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/captionhandover.h"
#include "platform/common/staging.h"
#include "platform/common/windowregistry.h"
#include "platform/platform.h"

namespace brixel::platform {

struct PlatformWindow {
    HWND Hwnd = nullptr;
    bool Alive = true;           // UI thread writes; other threads read under WindowsMutex()
    bool NativeDestroying = false;  // between WM_DESTROY and WM_NCDESTROY
    std::uint32_t Style = 0;
    std::uint32_t Background = 0;
    MessageHandler Handler = nullptr;
    void* Context = nullptr;

    // Presentation staging, filled on any thread, shown on the UI thread;
    // bottom-up, as device-independent bitmaps are.
    PresentationStage Stage{RowOrder::BottomUp};
    bool Painted = false;       // something was presented since the window was made
    bool TrackingLeave = false;  // UI thread: WM_MOUSELEAVE is asked for

    // The client size in pixels, kept when the window's monitor resolution
    // changes. UI thread.
    int ClientWidth = 0;
    int ClientHeight = 0;

    // Caption handed over from other threads.
    CaptionHandover<std::wstring> Caption;
};

}  // namespace brixel::platform

namespace brixel::win32 {

using platform::PlatformWindow;
using platform::WindowHandle;

// Requests posted to the message-only window (WM_APP + code); lParam carries
// the PlatformWindow (never freed, so a stale one stays safe to test).
enum RequestCode : UINT {
    RequestWake = 1, RequestPresent, RequestClose, RequestCaption, RequestTask, RequestQuit
};

// The UI thread: the thread that made the first window or ran the loop first.
bool OnUiThread();
// Makes the calling thread the UI thread unless one is known already.
void ClaimUiThreadIfFree();
// Creates the message-only window on the UI thread, once. Returns it.
HWND MessageWindow();
// Posts a request to the UI thread. Any thread.
void Post(RequestCode code, PlatformWindow* window = nullptr);

// Guards the list of windows and their Alive flags against readers on other threads.
std::mutex& WindowsMutex();
// All windows ever made; destroyed ones stay, marked not Alive.
std::vector<PlatformWindow*>& Windows();
bool IsLive(const PlatformWindow* window);
// The live window of a native handle, or nullptr.
PlatformWindow* FromHwnd(HWND hwnd);

// Calls the window's handler; returns its answer (false without a handler).
bool Send(PlatformWindow* window, platform::Message& message);

// The window procedure of the class "Engine Window".
LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The window procedure of the message-only window.
LRESULT CALLBACK RequestProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Shows what was staged for the window. UI thread.
void FlushPresentation(PlatformWindow* window);
// Applies a caption handed over from another thread. UI thread.
void ApplyPendingTitle(PlatformWindow* window);
// Forgets the pointer capture of a window that is going away. UI thread.
void ForgetCapture(PlatformWindow* window);
// Answers WM_DPICHANGED: the window goes where the system suggests, with its
// frame measured at the new resolution `dpi` around the same client size.
// UI thread.
void KeepClientSizeAtDpi(PlatformWindow* window, UINT dpi, const RECT& suggested);

// Windows-1252 text (the engine's) as UTF-16, and one UTF-16 unit back to a
// Windows-1252 byte (0 when it has none).
std::wstring Widen(std::string_view text);
std::uint8_t Narrow(wchar_t character);

}  // namespace brixel::win32
