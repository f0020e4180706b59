#pragma once
// The one contract between the engine and the operating system.
//
// Every backend (sdl/, win32/, headless/) defines all of these functions; a
// program links exactly one backend. Nothing here names a type of SDL,
// FreeType or <windows.h>: windows are opaque handles, rectangles and
// messages are plain structs, and the message kinds and virtual-key codes are
// the engine's own vocabulary, which mirrors the Win32 messages and codes so
// that the native backend maps them one to one.
//
// Threads: window, message-loop and pointer functions are called on the UI
// thread (the thread that created the windows); backends assert it in debug
// builds. PresentScaled, PresentStretched, NowMs, MeasureText,
// DrawTextRun, SetCaption, PostClose, PostTask, PostWake, PostQuit,
// PointerPosition, IsWindow and the size queries may be called from any
// thread, and so may DestroyWindow and detaching a handler, for a window
// that destroys itself from its own tick (off the UI thread a backend may
// only detach the window and leave the native one to the UI thread). The
// engine calls the presentation functions while it holds its own lock, the
// presentation lock (SetPresentationLock). A backend that shows a present
// later, on the UI thread, either copies the pixels during the call or keeps
// only the rectangles and reads the surface when it shows them, holding that
// lock (the SDL backend: no second full-window image). Work that another
// thread needs done on the UI thread goes there through PostTask.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/fontdescription.h"

namespace brixel::platform {

// A backend's top-level window. Only the backend knows its layout.
struct PlatformWindow;
using WindowHandle = PlatformWindow*;

// Integer rectangle; right and bottom exclusive.
struct IntRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const IntRect&, const IntRect&) = default;
};

// ---------------------------------------------------------------------------
// Windows

// Frame style bits of a top-level window.
enum WindowStyleBits : std::uint32_t {
    StyleCaption = 1,       // caption bar (with the title)
    StyleSystemMenu = 2,    // system menu on the caption
    StyleSizingBorder = 4,  // the user can resize by the frame
    StyleDialogFrame = 8,   // a dialog frame without a caption
    StyleThinBorder = 16,   // a one-pixel border
    StyleMinimiseBox = 32,
    StyleMaximiseBox = 64,
};

struct WindowCreateParams {
    std::string Title;
    std::uint32_t Style = 0;   // WindowStyleBits
    int X = 0;                 // outer top-left corner, screen coordinates
    int Y = 0;
    int OuterWidth = 0;        // outer size (frame included)
    int OuterHeight = 0;
    WindowHandle Owner = nullptr;  // owner window: kept above it, minimised with it
    std::uint32_t Background = 0;  // 0x00BBGGRR, used for erasing before the first paint
};

// Creates a window; it stays hidden until ShowWindow. Returns nullptr on failure.
WindowHandle CreateTopWindow(const WindowCreateParams& params);

// Why no window can be shown at all, in one line of plain words (no
// display could be reached: DISPLAY unset, a display that does not answer);
// empty while windows can be shown. UI thread.
std::string NoDisplayReason();

// Outer size for a wanted client size with the given style. False when the
// backend cannot tell (the caller then uses the client size itself).
bool AdjustOuterSize(std::uint32_t style, int clientWidth, int clientHeight, int& outerWidth,
                     int& outerHeight);

// Size of the primary screen in pixels.
void ScreenSize(int& width, int& height);
// The part of the primary screen that windows may use, in screen
// coordinates: the screen without the task bars and panels that the desktop
// keeps on it; the whole screen when the backend cannot tell.
IntRect WorkArea();

// The integer scale the desktop asks windows to be drawn at (its font
// resolution or scale setting: 2 on a 192-dpi desktop); 1 when it asks for
// none or cannot tell.
int DesktopScale();

enum class ShowMode : std::uint8_t { Show, Restore, Minimise };
void ShowWindow(WindowHandle window, ShowMode mode);

// Moves the outer top-left corner; no resizing; the window is not top-most.
void MoveWindow(WindowHandle window, int x, int y);

// Sets the caption text; waits at most timeoutMs for the window to accept it.
// False when the window did not accept it in time.
bool SetCaption(WindowHandle window, std::string_view text, std::uint32_t timeoutMs);

// Disabled windows receive no pointer or key input.
void EnableWindow(WindowHandle window, bool enabled);
bool IsWindowEnabled(WindowHandle window);
void ActivateWindow(WindowHandle window);

// Puts `window` directly behind `front` in the z-order, without moving,
// resizing or activating it, and without a ZOrderChanging message.
void PlaceBehind(WindowHandle window, WindowHandle front);

// False for a handle whose window has been destroyed.
bool IsWindow(WindowHandle window);

// Client rectangle: (0, 0, client width, client height).
IntRect ClientRect(WindowHandle window);
// Outer rectangle in screen coordinates.
IntRect WindowRect(WindowHandle window);
// Converts a screen position to client coordinates of the window.
void ScreenToClient(WindowHandle window, int& x, int& y);

// Queues a close request (MessageKind::Close). Any thread.
void PostClose(WindowHandle window);
// Queues a MessageKind::Task message for the window: the engine's cue to run,
// on the UI thread, the work it queued for that window. Any thread; nothing
// happens for a destroyed window.
void PostTask(WindowHandle window);

// Destroys the window now. If a handler is still attached it receives
// MessageKind::Destroy first; a detached window just goes away.
void DestroyWindow(WindowHandle window);

// ---------------------------------------------------------------------------
// Messages

// Mirrors the Win32 messages the engine reacts to.
enum class MessageKind : std::uint8_t {
    Paint,            // WM_PAINT: the window's content must be shown again
    Erase,            // WM_ERASEBKGND
    Close,            // WM_CLOSE: a close request
    Destroy,          // WM_DESTROY: the platform window is going away
    Size,             // WM_SIZE: the client size changed (SizeType says how)
    Sizing,           // WM_SIZING: the user drags the frame (Edge, Rect in/out)
    SizeLimits,       // WM_GETMINMAXINFO: fill MaxWidth / MaxHeight
    ZOrderChanging,   // WM_WINDOWPOSCHANGING: Moved is put behind InsertAfter
    CaptureChanged,   // WM_CAPTURECHANGED: the pointer capture was lost
    PointerMove,      // WM_MOUSEMOVE (X, Y client)
    PointerLeave,     // WM_MOUSELEAVE: the pointer left the client area
    LeftButtonDown,   // WM_LBUTTONDOWN (X, Y client)
    LeftButtonUp,
    RightButtonDown,
    RightButtonUp,
    MiddleButtonDown,
    MiddleButtonUp,
    KeyDown,          // WM_KEYDOWN (Key: virtual key)
    KeyUp,
    Char,             // WM_CHAR (Key: character code)
    FrameHitTest,     // WM_NCHITTEST (X, Y screen; answer in Hit)
    EndSession,       // WM_ENDSESSION: the system ends the program (SIGTERM, SIGINT,
                      // log-off); what must survive is saved now. Every window is
                      // told, then the loop returns the quit message with code 0.
    Task,             // posted by PostTask: run the engine's queued UI-thread work
    Visibility,       // AppVisible() changed: every live window is told, in the
                      // order of the changes; the handler asks AppVisible()
};

enum class SizeKind : std::uint8_t { Restored, Minimised, Maximised };

// Dragged edge of a Sizing message, with the Win32 WMSZ_ numbers.
enum class SizingEdge : std::uint8_t {
    Left = 1, Right = 2, Top = 3, TopLeft = 4, TopRight = 5, Bottom = 6, BottomLeft = 7,
    BottomRight = 8
};

enum class HitResult : std::uint8_t { Default, Caption };

// Virtual-key codes: the Win32 values, the same on every backend, which
// translates its own keys to them. A letter key is its capital letter (as
// the keyboard layout names it), with or without Shift or Ctrl held: Ctrl+Z
// is KeyZ with ModifierControl.
enum VirtualKey : std::uint32_t {
    KeyLeftButton = 1, KeyRightButton = 2, KeyMiddleButton = 4, KeyBack = 8, KeyTab = 9,
    KeyReturn = 13, KeyEscape = 27, KeySpace = 32, KeyEnd = 35, KeyHome = 36, KeyLeft = 37,
    KeyUp = 38, KeyRight = 39, KeyDown = 40, KeyDelete = 46,
    KeyA = 'A', KeyB, KeyC, KeyD, KeyE, KeyF, KeyG, KeyH, KeyI, KeyJ, KeyK, KeyL, KeyM, KeyN,
    KeyO, KeyP, KeyQ, KeyR, KeyS, KeyT, KeyU, KeyV, KeyW, KeyX, KeyY, KeyZ,
    KeyF1 = 112, KeyF2, KeyF3, KeyF4, KeyF5, KeyF6, KeyF7, KeyF8, KeyF9, KeyF10, KeyF11, KeyF12,
};

// Modifier keys held with a key (Message::Modifiers bits).
inline constexpr std::uint32_t ModifierShift = 1;
inline constexpr std::uint32_t ModifierControl = 2;

struct Message {
    MessageKind Kind = MessageKind::Paint;
    int X = 0;              // pointer: client position; FrameHitTest: screen position
    int Y = 0;
    std::uint32_t Key = 0;  // KeyDown/KeyUp: virtual key; Char: character code
    // KeyDown/KeyUp: the modifier keys held when the key went down or up
    // (Modifier* bits), as the system saw them with this key.
    std::uint32_t Modifiers = 0;
    SizeKind SizeType = SizeKind::Restored;
    SizingEdge Edge = SizingEdge::Right;
    IntRect Rect;           // Sizing: proposed outer rectangle (screen); the handler may change it
    int MaxWidth = 0;       // SizeLimits: filled by the handler
    int MaxHeight = 0;
    WindowHandle Moved = nullptr;        // ZOrderChanging: the window being placed
    WindowHandle InsertAfter = nullptr;  // ZOrderChanging: the window it goes behind
    HitResult Hit = HitResult::Default;  // FrameHitTest: filled by the handler
};

// The engine's window procedure. Returns true when the message is handled
// and must not get the backend's default handling; false lets the default
// happen (for Close: the window is destroyed; for a vetoed Close the handler
// returns true). Outputs go into the message fields named above.
using MessageHandler = bool (*)(void* context, Message& message);

// Attaches a handler (or detaches it with nullptr). A detached window gets the
// default handling for every message.
void SetMessageHandler(WindowHandle window, MessageHandler handler, void* context);

// Waits for the next message and dispatches it to its window's handler
// (internal backend events are handled as well). Returns false when the quit
// message arrives, with its code in quitCode.
bool WaitAndDispatch(int& quitCode);
// Wakes WaitAndDispatch without a message for any window. Any thread.
void PostWake();
// Posts the quit message to the UI thread's loop. Any thread.
void PostQuit(int code);

// ---------------------------------------------------------------------------
// Pointer

// Pointer position in client coordinates of the window (may lie outside).
// Any thread: off the UI thread a backend may answer with the position it saw
// last.
bool PointerPosition(WindowHandle window, int& x, int& y);
// Pointer capture: the window receives all pointer messages until released.
void SetCapture(WindowHandle window);
void ReleaseCapture();
bool HasCapture(WindowHandle window);

// ---------------------------------------------------------------------------
// Surface and presentation

// A 24-bit blue-green-red image stored bottom-up (the first row in memory is
// the lowest), each row padded to 4 bytes. The engine owns the pixels.
struct Surface {
    std::uint8_t* Bits = nullptr;
    int Width = 0;
    int Height = 0;   // rows in memory
    int Stride = 0;   // bytes per row
};

// The lock under which the engine presents and changes the pixels of the
// surfaces it presents; set before the first window is made (the engine sets
// it with each window, always the same lock). A surface passed
// to a present stays valid, and may be read while this lock is held, until
// the window's handler is detached, the window is destroyed or another
// present of the window passes another surface. Without it a backend that
// reads later uses a lock of its own (tests that present and then wait).
void SetPresentationLock(std::recursive_mutex* lock);

// Copies rectangles of the surface to the client area of a window shown at
// an integer scale (1: unscaled): each surface pixel of the rectangles becomes
// a scale x scale square at scale times its position (nearest neighbour, so
// the picture stays sharp). Rectangles are in top-down image coordinates;
// their parts outside the surface are left out.
void PresentScaled(WindowHandle window, const Surface& surface, const IntRect* rects, int count,
                   int scale);
// Copies the top-left sourceWidth x sourceHeight image of the surface
// stretched onto (0, 0, clientWidth, clientHeight).
void PresentStretched(WindowHandle window, const Surface& surface, int sourceWidth,
                      int sourceHeight, int clientWidth, int clientHeight);
// The calling thread begins composing a frame of the window, which its next
// presentation of that window ends. A backend that reports frame times
// measures them from here; the others do nothing.
void FrameBegins(WindowHandle window);

// ---------------------------------------------------------------------------
// Text

struct TextExtent {
    int Width = 0;
    int Height = 0;  // the font's cell height
};

// Measures a whole text in a font. False when the font cannot be had.
bool MeasureText(std::string_view text, const FontSpec& font, TextExtent& extent);
// Draws one run with the top-left of its cell at (x, y), clipped to `clip`.
// Opaque: the cell is filled with `background` first; otherwise only the
// glyphs are drawn. Colours are 0x00BBGGRR.
void DrawTextRun(Surface& surface, std::string_view text, const FontSpec& font, int x, int y,
                 const IntRect& clip, bool opaque, std::uint32_t background,
                 std::uint32_t foreground);

// ---------------------------------------------------------------------------
// Clock, sound and the rest

// Milliseconds since an arbitrary start; wraps around at 2^32.
std::uint32_t NowMs();

// A day of the calendar: the year, the month (1 to 12) and the day of the
// month (from 1).
struct LocalDate {
    int Year = 0;
    int Month = 0;
    int Day = 0;
};
// Today's date where the player is: the system's clock in the system's own
// time zone (in a browser, the page's). Any thread.
LocalDate TodayLocalDate();

// Called first on each thread that the engine or the game starts (the UI
// thread is the backend's own): the backend readies the thread for waiting,
// so that a thread with nothing to do sleeps until it is woken.
void ThreadStarted();

// The engine's tick thread says, before each of its waits, whether the wait
// ends at a pace (an animation runs) or only when something wakes it. A
// backend whose system timer is coarse unless asked may make it fine while
// passes come at a pace and leave it coarse at rest, when a fine timer only
// costs the system power. Tick thread.
void PreciseTimerWanted(bool wanted);

// False while nothing of the program can be seen (a web page in a tab that
// is not shown), so that it may stop drawing and animating until it can be
// seen again; each change is followed by a Visibility message to every
// window. Backends that cannot tell answer true. Any thread.
bool AppVisible();

// True where the program may be ended at any moment without its exit screen
// (a browser page closed or reloaded), so that what the player chose must be
// stored as soon as it changes; false on desktops, which end a program
// through its own exit or a signal it handles. Any thread.
bool EndsWithoutNotice();

// File paths in the engine and its backends are UTF-8 (on Windows too, where
// the system's own calls take them as UTF-16); plain ASCII names such as
// "CLP\\intro.clp" are the same either way.

// Plays a wave file asynchronously. A request while a sound plays is dropped;
// a missing file is silent.
void PlayWave(const std::string& path);

// Directory of the executable, ending with the path separator.
std::string ExecutableDirectory();
// The separator of file paths on this platform.
char PathSeparator();

// A UTF-8 path for the standard library's file functions, which on Windows
// would read a plain std::string in the ANSI code page.
inline std::filesystem::path FilePath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
// The other way: a path as UTF-8.
inline std::string Utf8Path(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

// A message box with one text and an OK button; returns when it is closed.
void ShowMessage(WindowHandle owner, std::string_view text);
// Opens a web address in the default browser.
bool OpenWebAddress(const std::string& address);
// Puts a UTF-8 text on the system clipboard, replacing what it held; false
// when the clipboard cannot be taken. UI thread.
bool SetClipboardText(std::string_view utf8);
// Hands a UTF-8 text to the system's share sheet, where the player chooses
// where it goes; false where the system has none or it could not be opened
// (the caller then puts the text on the clipboard). UI thread, while
// reacting to the player's input: a browser opens the sheet only then.
bool ShareText(std::string_view utf8);

}  // namespace brixel::platform
