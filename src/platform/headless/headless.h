#pragma once
// The headless backend: the platform contract in memory, for tests.
//
// Implements every function of platform.h:
// - windows are records (title, style, outer rectangle, client size,
//   enabled, shown, minimised, owner, z-order); the screen is 1920 x 1080
//   unless set; frames are 3 px (dialog frame), 4 px (sizing border) or 1 px
//   (thin border) wide, and a caption adds 20 px on top;
// - messages are queued by the script functions below (or by PostClose)
//   and dispatched by WaitAndDispatch or DispatchPending; Send dispatches
//   one at once; the default handling of Close destroys the window;
// - every platform call is logged as one line of text ("EnableWindow 2 0");
// - presentation records each presented rectangle and copies its pixels
//   into the window's client image (ShownPixel reads it);
// - the clock returns whatever SetNow last set;
// - the program is visible unless SetAppVisible hides it;
// - text is measured and drawn with the real FreeType service (the same
//   fonts as the desktop), unless fixed metrics are set
//   (SetFixedTextMetrics); every DrawTextRun is logged;
// - PlayWave, ShowMessage and OpenWebAddress are only logged;
// - the clipboard is a text in memory (ClipboardText), empty after Reset,
//   unless SetClipboardAvailable(false) makes it refuse;
// - today's date is whatever SetToday last set (2001-10-05 after Reset);
// - the share sheet is missing unless SetShareSheet offers it; a text shared
//   through it is kept (SharedText).
// All functions are safe to call from any thread, but the ones the contract
// reserves to the UI thread assert in debug builds that they run on the
// thread that last called Reset, which plays the UI thread.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace brixel::headless {

using platform::IntRect;
using platform::Message;
using platform::WindowHandle;

// Forgets every window, queued message, log entry and presentation, and sets
// the clock to 0, the screen to 1920 x 1080, the pointer to (0, 0) and the
// executable directory to the current directory.
void Reset();

void SetNow(std::uint32_t ms);
void Advance(std::uint32_t ms);
// The folder ExecutableDirectory reports, in the platform's form: '/' becomes
// the platform's separator, and one is appended when missing.
void SetExecutableDirectory(const std::string& directory);
// Sets the screen size; the work area becomes the whole screen.
void SetScreenSize(int width, int height);
// What WorkArea answers (the whole screen unless set).
void SetWorkArea(const IntRect& area);
// What DesktopScale answers (1 after Reset).
void SetDesktopScale(int scale);
// What AppVisible answers (true after Reset). A change queues a Visibility
// message for every live window (DispatchPending delivers them).
void SetAppVisible(bool visible);
// What EndsWithoutNotice answers (false, as on a desktop, after Reset).
void SetEndsWithoutNotice(bool ends);
// Fixed text metrics for tests: every character is charWidth pixels wide and
// every text cellHeight high; DrawTextRun then fills each run's cell (opaque:
// the background colour; transparent: the foreground colour) within the clip.
// 0, 0 goes back to the real fonts.
void SetFixedTextMetrics(int charWidth, int cellHeight);

// Log of platform calls, oldest first. Window handles appear as their number
// (1 for the first window created after Reset, 2 for the next ...).
std::vector<std::string> Calls();
void ClearCalls();
// The texts of the message boxes shown since the log was last cleared.
std::vector<std::string> MessagesShown();
// What SetClipboardText put on the clipboard last.
std::string ClipboardText();
// Whether SetClipboardText can take the clipboard (true after Reset).
void SetClipboardAvailable(bool available);
// What TodayLocalDate answers.
void SetToday(int year, int month, int day);
// Whether ShareText finds a share sheet (false after Reset).
void SetShareSheet(bool available);
// What ShareText handed to the share sheet last; empty after Reset.
std::string SharedText();
int WindowNumber(WindowHandle window);

struct Presentation {
    WindowHandle Window = nullptr;
    bool Stretched = false;
    IntRect Source;        // surface rectangle, top-down
    IntRect Destination;   // client rectangle
    int Scale = 1;         // PresentScaled: the scale; otherwise 1
};
std::vector<Presentation> Presented();
// The colour the window's client area shows at (x, y), 0x00BBGGRR (black
// where nothing was presented); false outside it or for a destroyed window.
bool ShownPixel(WindowHandle window, int x, int y, std::uint32_t& colour);
void ClearPresented();

// The window created last, or nullptr.
WindowHandle LastWindow();

// Queues a message for the window (processed by DispatchPending).
void Post(WindowHandle window, const Message& message);
// Dispatches one message now, with default handling; returns the handler's answer.
bool Send(WindowHandle window, Message& message);
// Dispatches every queued message, including ones queued while dispatching.
// Returns the number dispatched. A quit message stays queued.
int DispatchPending();
// True when a quit message was posted (and not yet taken by WaitAndDispatch).
bool QuitPosted(int* code = nullptr);
// What the engine's tick thread last said of its waits: true while they end
// at a pace (platform::PreciseTimerWanted).
bool PreciseTimerWanted();

// Scripted input; each function sends its message at once.
void MovePointer(WindowHandle window, int x, int y);  // also sets the pointer position
bool Button(WindowHandle window, std::uint32_t key, bool down, int x, int y);
// A key going down or up with the modifiers held (platform::Modifier* bits).
bool Key(WindowHandle window, std::uint32_t virtualKey, bool down, std::uint32_t modifiers = 0);
bool Char(WindowHandle window, std::uint8_t character);
// The pointer leaves the window's client area.
void PointerLeaves(WindowHandle window);
bool RequestClose(WindowHandle window);
// The user resizes the client area: the client size changes and a restored
// Size message is sent.
void ResizeClient(WindowHandle window, int clientWidth, int clientHeight);
void LoseCapture(WindowHandle window);
// Pointer position in client coordinates of the window, for PointerPosition.
void SetPointer(WindowHandle window, int x, int y);
// A client position of the window in screen coordinates.
void ClientToScreen(WindowHandle window, int& x, int& y);

// Window state as the backend holds it.
bool Exists(WindowHandle window);
bool IsShown(WindowHandle window);
bool IsMinimised(WindowHandle window);
std::string Caption(WindowHandle window);
WindowHandle CaptureHolder();
WindowHandle ActiveWindow();
// Windows front to back.
std::vector<WindowHandle> ZOrder();

// Writes the visible top `height` rows of a surface as a 24-bit BMP file.
bool SaveSurface(const platform::Surface& surface, int height, const std::string& path);

}  // namespace brixel::headless
