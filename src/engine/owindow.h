#pragma once
// OWindow: a top-level window that composes its graphs into a 24-bit back
// buffer, presents the changed areas, routes input to its controls and
// receives animation ticks from the one engine tick thread.
//
// Threads: the UI thread constructs and destroys windows and handles their
// messages; the tick thread calls OnTick of every window in the tick list.
// Everything runs under EngineLock(), one recursive lock for the process.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ograph.h"
#include "platform/fontdescription.h"
#include "platform/platform.h"

namespace brixel {

class OBitmap;
class OControl;

// Construction settings: process-wide values that the opener sets before
// constructing each window; the constructor only reads them (UI thread).
extern std::uint32_t WindowBackground;  // 0x00BBGGRR
// Frame parts taken from or added to a resizable window with a caption,
// system menu, minimise and maximise boxes (WindowStyle bits). They are not
// the platform's style bits: WindowNoCaption removes what
// platform::StyleCaption adds.
inline constexpr std::uint32_t WindowNoCaption = 1;       // no caption bar and system menu
inline constexpr std::uint32_t WindowNoSizingBorder = 2;  // the frame does not resize
// A dialog frame with WindowNoCaption, a thin border without it.
inline constexpr std::uint32_t WindowFrame = 4;
// Every screen of the game: a dialog frame, no caption, no sizing border.
inline constexpr std::uint32_t WindowScreenStyle = WindowNoCaption | WindowNoSizingBorder | WindowFrame;
extern std::uint32_t WindowStyle;  // WindowStyle bits
extern int WindowWidth;   // wanted client size in pixels
extern int WindowHeight;
// 1 or 2: centred horizontally, 4 or 8: centred vertically, on the parent or
// the screen; 0 leaves the window at (0, 0).
extern std::uint32_t WindowPlacement;
// Integer scale of the platform window (1 or more): the client area is the
// wanted size times the scale, while the window keeps composing at the
// wanted (logical) size; each logical pixel is shown as a scale x scale
// square and pointer positions are divided back.
extern int WindowScale;

// The largest scale from 1 to `wanted` at which a window of style
// `windowStyle` (a WindowStyle value) with a width x height client area fits
// with its frame into the screen's work area (platform::WorkArea: panels and
// task bars left free); 1 when none does.
int FittingScale(int wanted, int width, int height, std::uint32_t windowStyle);

// Whether the first window's construction starts the tick thread. The
// program always leaves it on; tests that drive ticks themselves through
// RunTickPass turn it off before constructing windows.
extern bool AutoStartTickThread;

// The one recursive engine lock.
std::recursive_mutex& EngineLock();
using EngineGuard = std::lock_guard<std::recursive_mutex>;

// One pass of the tick thread at time `now` (ms): OnTick of every window in
// the tick list that is not blocked by a child, under the lock. Returns the
// time to wait before the next pass: 1000 / (highest TickRate among the
// windows, blocked ones included) minus the time the pass took, at least 0.
// While the program is hidden (platform::AppVisible) no window ticks and the
// answer is TickWaitUntilShown: the tick thread then sleeps, with no timer,
// until the windows are told that the program can be seen again. Animations
// step once a tick, so they go on from where they stopped.
constexpr std::uint32_t TickWaitUntilShown = 0xFFFFFFFFu;
// The answer when, after the pass, no ticking window has work that a tick
// would change (OWindow::HasTickWork): the tick thread then sleeps with no
// timer until something starts work. A message that leaves a window with
// work, a window joining the list, a child closing and WakeTicks end the
// sleep; the next pass comes at once, or when the pace of the last pass
// would have brought it if that is later, so an animation started soon
// after the last pass keeps the same ticks.
constexpr std::uint32_t TickWaitForWork = 0xFFFFFFFEu;
std::uint32_t RunTickPass(std::uint32_t now);
// Ends the tick thread's sleep for work. For work the engine cannot see
// begin, such as an answer another thread leaves for a window's OnTick to
// take; any thread, without the engine lock. Does nothing to a thread that
// ticks at its pace.
void WakeTicks();
// True from a pass that answered TickWaitForWork until something wakes the
// ticks (tests of the sleep).
bool TicksAwaitWork();
// True while the tick thread runs.
bool TickThreadRunning();

// One reported state of one graph.
struct OGraphNotify {
    OGraph* owner = nullptr;
    std::int32_t ownerOrder = 0;
    OGraph* graph = nullptr;
    ORECT rect;
    double depth = 0;
    std::uint8_t hidden = 0;
};

class OWindow {
public:
    // Constructs the platform window and the back buffer; the caller then
    // calls OnCreate, and Destroy when CreateFailed is set or OnCreate fails.
    // Windows are created with new and freed by Destroy.
    explicit OWindow(OWindow* parent);
    OWindow(const OWindow&) = delete;
    OWindow& operator=(const OWindow&) = delete;
    virtual ~OWindow();

    virtual bool OnCreate();
    virtual bool OnClose();
    virtual void OnCloseQuery(bool& allow);
    virtual void OnTick(std::uint32_t now);
    virtual void OnCaptureChanged();
    virtual void OnMouseMove(int x, int y);
    // The pointer left the client area. Does nothing by default.
    virtual void OnMouseLeave();
    virtual void OnKeyDown(std::uint32_t key, int x, int y);
    virtual void OnKeyUp(std::uint32_t key, int x, int y);
    virtual void OnChar(std::uint8_t character);
    virtual void OnGraphNotify(OGraph* owner, OGraph* graph, int hidden, ORECT* rect);
    virtual void OnCommand(OControl* sender, std::uint16_t code);
    // The system ends the program without asking (a termination signal or
    // log-off): save what must survive. The window is not destroyed; the
    // message loop ends right after. Does nothing by default.
    virtual void OnEndSession();
    // Whether a tick would change something now: changes reported and not
    // yet drawn (the tick's Redraw draws them), or a running clip among the
    // window's graphs and controls (an edit field's caret is one). A screen
    // whose OnTick does more (its own animation, polling another thread)
    // adds that. The tick thread sleeps while no window has any; the answer
    // must not change without a message, a tick or WakeTicks.
    virtual bool HasTickWork();

    // Tears the window down and frees the object (UI thread).
    void Destroy();
    // Posts a close request; any thread.
    void Close();
    void SetCaption(std::string_view text);
    // true: shown restored; false: minimised.
    void SetRestored(bool restored);
    // Disables the window and stops its ticks while a child is open.
    void SetModalBlocked(bool blocked);

    // Composition.
    void AddGraph(OGraph* graph);
    void RemoveGraph(OGraph* graph);
    // Adds r to the dirty rectangles, keeping them disjoint. The caller holds
    // the lock.
    void Invalidate(const ORECT& r);
    void Redraw();
    // Fills r (clamped in place to the buffer) with the background colour.
    // The caller holds the lock.
    void FillBackground(ORECT& r);
    void BlitBitmap(OBitmap* bitmap, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
                    int sh);
    int TextWidth(std::string_view text, const FontSpec& font);
    int TextHeight(std::string_view text, const FontSpec& font);
    // Draws text at (x, y), clipped to `clip`, with characters [min(a, b),
    // max(a, b)) highlighted (inverted colours on the font colour).
    void DrawTextRun(std::string_view text, const FontSpec& font, int x, int y, const ORECT& clip,
                     int a, int b);

    // Runs `work` on the UI thread under the lock: at once when called
    // there, otherwise from a posted Task message, in the order of the
    // calls. Work still queued when the window goes away is dropped.
    void RunOnUiThread(std::function<void()> work);
    // The window's reaction to the pointer where it is now, as if it had
    // just moved there (OnMouseMove with the current position); on the UI
    // thread, through RunOnUiThread.
    void RefreshPointer();

    // Input.
    void PointerPosition(int& x, int& y);
    void SetCaptureControl(OControl* control);
    void SetFocusControl(OControl* control);
    // The Tab stops are the focusable, visible, available controls, in
    // reading order: rows from the top, each row from the left (a control
    // whose middle lies above the bottom of a row's first control shares its
    // row). FocusNext focuses the stop after the focused control's top-level
    // owner, FocusPrevious the one before, both going round: from the last
    // stop to the first and back. Without a focus (or with one outside the
    // stops) they start at the first or the last stop; with no stop at all
    // the focus is cleared.
    void FocusNext();
    void FocusPrevious();
    // What Tab does: FocusPrevious when Shift went down with the key being
    // handled, FocusNext otherwise.
    void FocusByTab();
    std::vector<OControl*> TabStops() const;

    // The back buffer as a platform surface (bottom-up, LogicalHeight + 1 rows).
    platform::Surface BackSurface();
    // Pixel at logical (x, y) as 0x00RRGGBB, for checks and tools.
    std::uint32_t PixelAt(int x, int y) const;

    OWindow* Parent = nullptr;
    platform::WindowHandle Handle = nullptr;
    double LogicalWidth = 0;
    double LogicalHeight = 0;
    int ClientWidth = 0;
    int ClientHeight = 0;
    int OuterWidth = 0;
    int OuterHeight = 0;
    float AspectRatio = 1;
    int Scale = 1;  // WindowScale at construction
    int TickRate = 50;
    std::uint32_t LastTick = 0;
    std::atomic<bool> Stopped{true};
    bool ModalBlocked = false;
    bool QuitOnDestroy = false;
    std::atomic<bool> Closing{false};
    bool CreateFailed = true;
    std::string Caption;
    platform::IntRect DragArea;

    std::vector<OGraph*> Graphs;
    std::vector<OControl*> Controls;
    std::vector<OGraphNotify> PendingNotifies;
    std::map<OGraph*, OGraphNotify> Scene;
    std::vector<ORECT> DirtyRects;
    // Work queued by RunOnUiThread from other threads (under the lock).
    std::vector<std::function<void()>> UiWork;

    OControl* CaptureControl = nullptr;
    OControl* FocusControl = nullptr;
    // The modifier keys (platform::Modifier* bits) held with the last key
    // message, kept while it is handled and until the next one.
    std::uint32_t KeyModifiers = 0;
    // Keyboard in dialogs: Enter clicks EnterButton (the default button)
    // unless the focused control is a button that takes Enter itself; Escape
    // clicks EscapeButton (the cancelling one). Either may be none; both are
    // forgotten at close.
    OControl* EnterButton = nullptr;
    OControl* EscapeButton = nullptr;

protected:
    static bool WindowProc(void* context, platform::Message& message);
    // A platform message, under the lock (which a message that ends the
    // window or the loop releases). True when the message was handled.
    bool HandleMessage(platform::Message& message, std::unique_lock<std::recursive_mutex>& lock);
    void PlaceWindow();
    void ToLogical(int clientX, int clientY, int& x, int& y) const;

    std::uint32_t Style = 0;  // platform style bits
    std::vector<std::uint8_t> BackBuffer;
    int BufferStride = 0;
    std::uint8_t BackgroundBgr[3] = {0, 0, 0};
    std::vector<std::uint8_t> BackgroundRow;

    // Scratch lists of Redraw, kept to avoid allocating on every repaint.
    std::vector<OGraphNotify> WorkList;
    std::vector<const OGraphNotify*> DrawList;
    std::vector<ORECT> Pieces;
    std::vector<ORECT> NextPieces;
    std::vector<platform::IntRect> PresentList;
    std::map<OGraph*, std::size_t> LastReport;

private:
    // Ticks the graphs, then the controls, as the lists were when each loop
    // began. The lists are read in place: a tick that removes an entry (clip
    // command 2 releases its clip) has RemoveGraph keep the list as it was
    // into TickKept first, and the loop goes on over that copy.
    void TickGraphs(std::uint32_t now);
    enum class TickingList { None, Graphs, Controls };
    TickingList Ticking = TickingList::None;
    bool TickKeptValid = false;
    std::vector<OGraph*> TickKept;
    // Called by RemoveGraph before it erases from the list being ticked.
    void KeepTickingList();

    // The steps of HandleMessage.
    // True when OnCloseQuery refuses a close request.
    bool VetoClose();
    // The platform window is gone: the object follows unless it is already
    // closing. Releases the lock before destroying.
    bool DestroyedByPlatform(std::unique_lock<std::recursive_mutex>& lock);
    // Client and outer sizes read back from the platform window.
    void ReadSizes();
    // Corrects a frame being dragged to the window's aspect ratio.
    void KeepAspectWhileSizing(platform::Message& message) const;
    // A child keeps its blocked parent directly behind it.
    void StayBehindBlockedParent(const platform::Message& message);
    // Pointer buttons and keys as OnKeyDown and OnKeyUp, at the pointer's
    // position in window units.
    void RoutePointerButton(const platform::Message& message);
    void RouteKey(const platform::Message& message);
    // The default pointer-move routing of OnMouseMove: to the capture
    // control, or to the controls under the pointer until one captures it.
    void RouteMove(int x, int y);
    // Before a pointer button goes down at (x, y): a pointer that jumped
    // onto a control in one move (a touch, a pen, a remote desktop, a fast
    // hand) was heard only by the control it left, which let it go, so the
    // control under it never took the capture and the press would reach no
    // control. The move is routed again until the control under the pointer
    // holds it. Nothing happens when the capture control is under the
    // pointer, the ordinary case.
    void CatchUpPointer(int x, int y);
    void RunUiWork();
    // Frame hit test: the caption inside the drag area, but not over a control.
    bool HitDragArea(platform::Message& message);

    // The steps of Redraw.
    // Reduces the pending reports to WorkList: the oldest and the newest
    // report of each graph decide what happens, in the graph's first turn.
    void CoalesceReports();
    // Applies WorkList to the scene and marks the areas it touched dirty.
    void ApplyReports();
    // DrawList: the scene's graphs farthest first, stale entries dropped.
    void SortScene();
    // Fills each dirty area with the background and draws what overlaps it.
    void ComposeDirtyAreas();
    // Hands the dirty areas to the platform: as they are at the window's
    // scale, or the whole picture stretched when the client size differs.
    void PresentDirtyAreas();
};

}  // namespace brixel
