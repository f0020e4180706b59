// Headless windows, messages and the pointer.

#include <algorithm>
#include <cstring>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/headless/headless.h"
#include "platform/headless/state.h"
#include "platform/common/frame.h"
#include "platform/common/scale.h"
#include "platform/common/staging.h"
#include "platform/common/uithread.h"

namespace brixel::platform {

// Keeps windows as plain records and runs the message traffic between them and the engine's
// handlers. Messages reach a handler either at once, from the scripted input functions, or through
// a queue emptied by DispatchPending or WaitAndDispatch; both ways meet in Dispatch. Shared state
// sits behind BackendMutex, which is let go before a handler runs, because handlers call back into
// these functions. Destroying a window only marks its record, so a handle stays readable until
// Reset frees the records. The client images are filled by the presentation calls and read back by
// ShownPixel.
struct PlatformWindow {
    int Number = 0;
    bool Alive = true;
    std::string Title;
    std::uint32_t Style = 0;
    IntRect Outer;
    int ClientWidth = 0;
    int ClientHeight = 0;
    WindowHandle Owner = nullptr;
    bool Enabled = true;
    bool Shown = false;
    bool Minimised = false;
    MessageHandler Handler = nullptr;
    void* Context = nullptr;
    // What the client area shows: top-down blue-green-red rows of
    // ClientWidth pixels, filled by the presentation functions.
    std::vector<std::uint8_t> Image;
};

}  // namespace brixel::platform

namespace brixel::headless {
namespace {

using platform::MessageKind;
using platform::PlatformWindow;

struct Queued {
    WindowHandle Window;  // nullptr: a wake-up
    Message Msg;
};

struct WindowState {
    // Handles are raw pointers to these records. The unique_ptr keeps each record at its address
    // while the vector grows, and records leave the vector only in ResetWindows.
    std::vector<std::unique_ptr<PlatformWindow>> Windows;
    std::vector<WindowHandle> ZOrder;  // front first
    std::deque<Queued> Queue;
    bool Quit = false;
    int QuitCode = 0;
    WindowHandle Capture = nullptr;
    WindowHandle Active = nullptr;
    WindowHandle PointerWindow = nullptr;
    int PointerX = 0;
    int PointerY = 0;
    int ScreenWidth = 1920;
    int ScreenHeight = 1080;
    int DesktopScale = 1;
    bool Visible = true;  // what AppVisible answers
    bool EndsWithoutNotice = false;
    IntRect WorkArea{0, 0, 1920, 1080};
    // The test's thread, which plays the UI thread: the one that last reset
    // the backend.
    std::atomic<std::thread::id> UiThread{std::this_thread::get_id()};
    // Waited on with BackendMutex by WaitAndDispatch. Code that adds to Queue or sets Quit must
    // notify it, or a waiting thread sleeps on.
    std::condition_variable Wake;
};

WindowState& W() {
    static WindowState state;
    return state;
}

// What the tick thread last said of its waits (PreciseTimerWanted).
std::atomic<bool>& PreciseTimer() {
    // Atomic, because it is written and read without BackendMutex.
    static std::atomic<bool> wanted{false};
    return wanted;
}

// Gives 0 for no window, which is how a missing owner appears in the log.
std::string N(WindowHandle w) { return std::to_string(w ? w->Number : 0); }

// The caller holds the lock. A window that is not in the list leaves it unchanged.
void RemoveFromZ(WindowHandle w) {
    auto& z = W().ZOrder;
    z.erase(std::remove(z.begin(), z.end(), w), z.end());
}

// Runs a message through the handler and the default handling. The backend
// lock is not held while the handler runs (it may call back in).
bool Dispatch(WindowHandle w, Message& m) {
    platform::MessageHandler handler = nullptr;
    void* context = nullptr;
    {
        std::lock_guard lock(BackendMutex());
        // A message for a destroyed window is dropped here, so the senders and the queue need not
        // check for one.
        if (!w || !w->Alive) return false;
        // Handler and context are copied together under the lock, so they match even if
        // SetMessageHandler runs before the call below.
        handler = w->Handler;
        context = w->Context;
    }
    bool handled = handler ? handler(context, m) : false;
    // DestroyWindow takes the lock itself, so it must not be held here. The answer stays false
    // when the default handling closed the window: it tells only what the handler said.
    if (!handled && m.Kind == MessageKind::Close) platform::DestroyWindow(w);
    return handled;
}

// The window's client image at the client size it has now (black after a
// resize); lock held.
std::uint8_t* ClientImage(PlatformWindow* w) {
    // Image rows have no padding: a client area of 640 x 480 takes 921600 bytes. The cast comes
    // first so that the product is computed as size_t.
    const std::size_t bytes = static_cast<std::size_t>(w->ClientWidth) * 3 * w->ClientHeight;
    if (w->Image.size() != bytes) w->Image.assign(bytes, 0);
    return w->Image.data();
}

bool Usable(const platform::Surface& s) {
    return s.Bits && s.Width > 0 && s.Height > 0 && s.Stride >= 3 * s.Width;
}

// Call this without the lock, since Dispatch takes it.
void TellCaptureLost(WindowHandle w) {
    Message m;
    m.Kind = MessageKind::CaptureChanged;
    Dispatch(w, m);
}

}  // namespace

void ShowScaled(WindowHandle w, const platform::Surface& surface, const IntRect* rects, int count,
                int scale) {
    // A scale below 1 has to be refused before the divisions by scale further down.
    if (!w || !w->Alive || !rects || !Usable(surface) || scale < 1) return;
    std::uint8_t* image = ClientImage(w);
    for (int i = 0; i < count; ++i) {
        IntRect r;
        if (!platform::ClipToSurface(rects[i], surface, r)) continue;
        // What lies beyond the client area is not shown.
        r.Right = std::min(r.Right, w->ClientWidth / scale);
        // The division rounds down: a client area 101 pixels high at scale 2 shows 50 surface
        // rows, and its last row keeps what it had.
        r.Bottom = std::min(r.Bottom, w->ClientHeight / scale);
        if (r.Left >= r.Right || r.Top >= r.Bottom) continue;
        platform::CopyScaled(surface, r, scale, image, static_cast<std::ptrdiff_t>(w->ClientWidth) * 3);
    }
}

void ShowStretched(WindowHandle w, const platform::Surface& surface, int sourceWidth,
                   int sourceHeight, int clientWidth, int clientHeight) {
    // Limiting the source to the surface keeps the row and column computed below inside its
    // pixels. A size that ends up 0 or less is turned away by the next check.
    sourceWidth = std::min(sourceWidth, surface.Width);
    sourceHeight = std::min(sourceHeight, surface.Height);
    if (!w || !w->Alive || !Usable(surface) || sourceWidth <= 0 || sourceHeight <= 0 ||
        clientWidth <= 0 || clientHeight <= 0)
        return;
    std::uint8_t* image = ClientImage(w);
    // Nearest neighbour: enough to tell where each part of the image went.
    for (int y = 0; y < std::min(clientHeight, w->ClientHeight); ++y) {
        // With 100 source rows on 200 client rows, y 150 takes row 75 and y 199 takes row 99. The
        // product is formed as long long so that it cannot overflow int.
        const int sy = static_cast<int>(static_cast<long long>(y) * sourceHeight / clientHeight);
        // The surface is bottom-up and the image top-down: with Height 101, sy 75 is memory row
        // 25.
        const std::uint8_t* row =
            surface.Bits + static_cast<std::size_t>(surface.Height - 1 - sy) * surface.Stride;
        std::uint8_t* to = image + static_cast<std::size_t>(y) * w->ClientWidth * 3;
        for (int x = 0; x < std::min(clientWidth, w->ClientWidth); ++x, to += 3) {
            const int sx = static_cast<int>(static_cast<long long>(x) * sourceWidth / clientWidth);
            std::memcpy(to, row + 3 * static_cast<std::size_t>(sx), 3);
        }
    }
}

bool ShownPixel(WindowHandle window, int x, int y, std::uint32_t& colour) {
    std::lock_guard lock(BackendMutex());
    if (!window || !window->Alive || x < 0 || y < 0 || x >= window->ClientWidth ||
        y >= window->ClientHeight)
        return false;
    // ClientImage makes a black image if nothing was presented yet, so p points at real pixels for
    // any position that passed the check.
    const std::uint8_t* p = ClientImage(window) + (static_cast<std::size_t>(y) * window->ClientWidth + x) * 3;
    // Blue comes first in memory and goes to the high byte: the bytes 11, 22, 33 read back as
    // 0x00112233.
    colour = static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
    return true;
}

// The caller holds BackendMutex. The fields are set one by one because a record with an atomic and
// a condition variable cannot be assigned as a whole; a new field of WindowState needs its own
// line here.
void ResetWindows() {
    WindowState& s = W();
    // Frees the records, so handles from before a reset must not be used afterwards.
    s.Windows.clear();
    s.ZOrder.clear();
    s.Queue.clear();
    s.Quit = false;
    s.QuitCode = 0;
    s.Capture = s.Active = s.PointerWindow = nullptr;
    s.PointerX = s.PointerY = 0;
    s.ScreenWidth = 1920;
    s.ScreenHeight = 1080;
    s.DesktopScale = 1;
    s.Visible = true;
    s.EndsWithoutNotice = false;
    s.WorkArea = {0, 0, s.ScreenWidth, s.ScreenHeight};
    s.UiThread = std::this_thread::get_id();
}

// Reads an atomic and needs no lock, so the thread checks can run before their functions take
// BackendMutex.
bool OnUiThread() { return W().UiThread == std::this_thread::get_id(); }

void SetScreenSize(int width, int height) {
    std::lock_guard lock(BackendMutex());
    W().ScreenWidth = width;
    W().ScreenHeight = height;
    // Overwrites the work area, so a test that wants its own calls SetWorkArea after this
    // function.
    W().WorkArea = {0, 0, width, height};
}

void SetWorkArea(const IntRect& area) {
    std::lock_guard lock(BackendMutex());
    W().WorkArea = area;
}

void SetDesktopScale(int scale) {
    std::lock_guard lock(BackendMutex());
    W().DesktopScale = scale;
}

void SetEndsWithoutNotice(bool ends) {
    std::lock_guard lock(BackendMutex());
    W().EndsWithoutNotice = ends;
}

void SetAppVisible(bool visible) {
    std::lock_guard lock(BackendMutex());
    WindowState& s = W();
    // Setting the value it already has queues nothing, so handlers hear only of changes.
    if (s.Visible == visible) return;
    s.Visible = visible;
    Message m;
    m.Kind = MessageKind::Visibility;
    // Pushes to the queue directly, because Post would take the lock that is already held here.
    for (const auto& w : s.Windows)
        if (w->Alive) s.Queue.push_back({w.get(), m});
    s.Wake.notify_all();
}

int WindowNumber(WindowHandle window) { return window ? window->Number : 0; }

// Also returns a window that has been destroyed since, because its record stays listed.
WindowHandle LastWindow() {
    std::lock_guard lock(BackendMutex());
    return W().Windows.empty() ? nullptr : W().Windows.back().get();
}

// Does not look at the window's state: a message for a window destroyed in the meantime is dropped
// at dispatch, and a null window acts as a wake-up.
void Post(WindowHandle window, const Message& message) {
    std::lock_guard lock(BackendMutex());
    W().Queue.push_back({window, message});
    W().Wake.notify_all();
}

bool Send(WindowHandle window, Message& message) { return Dispatch(window, message); }

int DispatchPending() {
    int count = 0;
    for (;;) {
        Queued q;
        {
            // The lock covers the taking of one message only, so a handler may post more, and
            // those are dispatched in the same call.
            std::lock_guard lock(BackendMutex());
            if (W().Queue.empty()) return count;
            q = W().Queue.front();
            W().Queue.pop_front();
        }
        // Wake-ups have no window and reach no handler, yet they count, as do messages dropped for
        // destroyed windows.
        if (q.Window) Dispatch(q.Window, q.Msg);
        ++count;
    }
}

bool PreciseTimerWanted() { return PreciseTimer(); }

bool QuitPosted(int* code) {
    std::lock_guard lock(BackendMutex());
    // The code is written even when no quit is pending; only the return value tells whether there
    // is one. Nothing is cleared, so WaitAndDispatch still finds the quit.
    if (code) *code = W().QuitCode;
    return W().Quit;
}

void SetPointer(WindowHandle window, int x, int y) {
    std::lock_guard lock(BackendMutex());
    W().PointerWindow = window;
    W().PointerX = x;
    W().PointerY = y;
}

void MovePointer(WindowHandle window, int x, int y) {
    // The position is stored first, so a handler that asks PointerPosition during the message gets
    // this same point. The message goes to the window named here, whichever window holds the
    // capture.
    SetPointer(window, x, y);
    Message m;
    m.Kind = MessageKind::PointerMove;
    m.X = x;
    m.Y = y;
    Dispatch(window, m);
}

bool Button(WindowHandle window, std::uint32_t key, bool down, int x, int y) {
    SetPointer(window, x, y);
    Message m;
    switch (key) {
        case platform::KeyRightButton:
            m.Kind = down ? MessageKind::RightButtonDown : MessageKind::RightButtonUp;
            break;
        case platform::KeyMiddleButton:
            m.Kind = down ? MessageKind::MiddleButtonDown : MessageKind::MiddleButtonUp;
            break;
        // A key other than the right or middle button counts as the left one.
        default:
            m.Kind = down ? MessageKind::LeftButtonDown : MessageKind::LeftButtonUp;
            break;
    }
    m.X = x;
    m.Y = y;
    return Dispatch(window, m);
}

bool Key(WindowHandle window, std::uint32_t virtualKey, bool down, std::uint32_t modifiers) {
    Message m;
    m.Kind = down ? MessageKind::KeyDown : MessageKind::KeyUp;
    m.Key = virtualKey;
    m.Modifiers = modifiers;
    return Dispatch(window, m);
}

bool Char(WindowHandle window, std::uint8_t character) {
    Message m;
    m.Kind = MessageKind::Char;
    m.Key = character;
    return Dispatch(window, m);
}

void PointerLeaves(WindowHandle window) {
    Message m;
    m.Kind = MessageKind::PointerLeave;
    Dispatch(window, m);
}

// Runs the close at once, while PostClose queues it. False means that the handler did not take the
// message, and then the default handling has destroyed a live window.
bool RequestClose(WindowHandle window) {
    Message m;
    m.Kind = MessageKind::Close;
    return Dispatch(window, m);
}

void ResizeClient(WindowHandle window, int clientWidth, int clientHeight) {
    {
        std::lock_guard lock(BackendMutex());
        if (!window || !window->Alive) return;
        // The outer rectangle changes by the same amount, so the frame keeps its width: a client
        // width going from 640 to 800 moves Outer.Right by 160. Left and top stay where they are.
        window->Outer.Right += clientWidth - window->ClientWidth;
        window->Outer.Bottom += clientHeight - window->ClientHeight;
        window->ClientWidth = clientWidth;
        window->ClientHeight = clientHeight;
    }
    // Sent after the lock is released and the new size stored, so a handler that asks ClientRect
    // already sees it.
    Message m;
    m.Kind = MessageKind::Size;
    m.SizeType = platform::SizeKind::Restored;
    Dispatch(window, m);
}

void LoseCapture(WindowHandle window) {
    {
        std::lock_guard lock(BackendMutex());
        if (W().Capture == window) W().Capture = nullptr;
    }
    TellCaptureLost(window);
}

void ClientToScreen(WindowHandle window, int& x, int& y) {
    std::lock_guard lock(headless::BackendMutex());
    if (!window) return;
    int side = 0, top = 0;
    platform::FrameWidths(window->Style, side, top);
    // For a window at (100, 50) with side 3 and top 23, the client point (0, 0) is (103, 73) on
    // the screen. ScreenToClient subtracts the same amounts.
    x += window->Outer.Left + side;
    y += window->Outer.Top + top;
}

bool Exists(WindowHandle window) {
    std::lock_guard lock(BackendMutex());
    return window && window->Alive;
}
bool IsShown(WindowHandle window) {
    std::lock_guard lock(BackendMutex());
    return window && window->Shown;
}
bool IsMinimised(WindowHandle window) {
    std::lock_guard lock(BackendMutex());
    return window && window->Minimised;
}
// Still gives the last title of a destroyed window, since the record keeps it.
std::string Caption(WindowHandle window) {
    std::lock_guard lock(BackendMutex());
    return window ? window->Title : std::string();
}
WindowHandle CaptureHolder() {
    std::lock_guard lock(BackendMutex());
    return W().Capture;
}
WindowHandle ActiveWindow() {
    std::lock_guard lock(BackendMutex());
    return W().Active;
}
std::vector<WindowHandle> ZOrder() {
    std::lock_guard lock(BackendMutex());
    return W().ZOrder;
}

}  // namespace brixel::headless

namespace brixel::platform {

using headless::Log;
using headless::N;
using headless::W;

WindowHandle CreateTopWindow(const WindowCreateParams& params) {
    BRIXEL_UI_THREAD_ONLY(headless::OnUiThread());
    std::lock_guard lock(headless::BackendMutex());
    auto window = std::make_unique<PlatformWindow>();
    // Records are not removed between resets, so this number is not given twice: the first window
    // gets 1, the next 2.
    window->Number = static_cast<int>(W().Windows.size()) + 1;
    window->Title = params.Title;
    window->Style = params.Style;
    window->Outer = {params.X, params.Y, params.X + params.OuterWidth,
                     params.Y + params.OuterHeight};
    int side = 0, top = 0;
    platform::FrameWidths(params.Style, side, top);
    // The frame takes side on the left, right and bottom, and top above. With side 3 and top 23,
    // an outer size of 206 x 126 leaves 200 x 100; a window smaller than its frame gets 0.
    window->ClientWidth = std::max(0, params.OuterWidth - 2 * side);
    window->ClientHeight = std::max(0, params.OuterHeight - top - side);
    window->Owner = params.Owner;
    // Taken before the move below, which leaves window empty.
    WindowHandle h = window.get();
    W().Windows.push_back(std::move(window));
    // A new window goes to the front of the order although it is not shown yet. It has no handler
    // either, so messages pass unhandled until SetMessageHandler is called.
    W().ZOrder.insert(W().ZOrder.begin(), h);
    std::ostringstream line;
    line << "CreateTopWindow " << h->Number << " style=" << params.Style << " outer="
         << params.OuterWidth << "x" << params.OuterHeight << " owner=" << N(params.Owner);
    Log(line.str());
    return h;
}

// A display in memory is always there.
std::string NoDisplayReason() { return {}; }

bool AdjustOuterSize(std::uint32_t style, int clientWidth, int clientHeight, int& outerWidth,
                     int& outerHeight) {
    return OuterSizeWithFrames(style, clientWidth, clientHeight, outerWidth, outerHeight);
}

void ScreenSize(int& width, int& height) {
    std::lock_guard lock(headless::BackendMutex());
    width = W().ScreenWidth;
    height = W().ScreenHeight;
}

IntRect WorkArea() {
    std::lock_guard lock(headless::BackendMutex());
    return W().WorkArea;
}

int DesktopScale() {
    std::lock_guard lock(headless::BackendMutex());
    return W().DesktopScale;
}

void ThreadStarted() {}

void PreciseTimerWanted(bool wanted) { headless::PreciseTimer() = wanted; }

bool EndsWithoutNotice() {
    std::lock_guard lock(headless::BackendMutex());
    return W().EndsWithoutNotice;
}

bool AppVisible() {
    std::lock_guard lock(headless::BackendMutex());
    return W().Visible;
}

void ShowWindow(WindowHandle window, ShowMode mode) {
    BRIXEL_UI_THREAD_ONLY(headless::OnUiThread());
    std::lock_guard lock(headless::BackendMutex());
    if (!window || !window->Alive) return;
    // A minimised window counts as shown too; Show and Restore differ only in the log line, and
    // both clear Minimised.
    window->Shown = true;
    window->Minimised = mode == ShowMode::Minimise;
    Log("ShowWindow " + N(window) + " " +
        (mode == ShowMode::Show ? "show" : mode == ShowMode::Restore ? "restore" : "minimise"));
}

void MoveWindow(WindowHandle window, int x, int y) {
    BRIXEL_UI_THREAD_ONLY(headless::OnUiThread());
    std::lock_guard lock(headless::BackendMutex());
    if (!window || !window->Alive) return;
    const int w = window->Outer.Width(), h = window->Outer.Height();
    window->Outer = {x, y, x + w, y + h};
    Log("MoveWindow " + N(window) + " " + std::to_string(x) + " " + std::to_string(y));
}

// Has no thread check, unlike the window functions around it. The timeout is only logged, as
// nothing here can block for long.
bool SetCaption(WindowHandle window, std::string_view text, std::uint32_t timeoutMs) {
    std::lock_guard lock(headless::BackendMutex());
    if (!window || !window->Alive) return false;
    window->Title = std::string(text);
    Log("SetCaption " + N(window) + " " + window->Title + " " + std::to_string(timeoutMs));
    return true;
}

void EnableWindow(WindowHandle window, bool enabled) {
    BRIXEL_UI_THREAD_ONLY(headless::OnUiThread());
    // The loss is noted under the lock and told after it, because the handler of the window may
    // call back in.
    bool lostCapture = false;
    {
        std::lock_guard lock(headless::BackendMutex());
        if (!window || !window->Alive) return;
        window->Enabled = enabled;
        Log("EnableWindow " + N(window) + (enabled ? " 1" : " 0"));
        // A disabled window cannot go on holding the pointer.
        if (!enabled && W().Capture == window) {
            W().Capture = nullptr;
            lostCapture = true;
        }
    }
    if (lostCapture) headless::TellCaptureLost(window);
}

bool IsWindowEnabled(WindowHandle window) {
    std::lock_guard lock(headless::BackendMutex());
    return window && window->Alive && window->Enabled;
}

void ActivateWindow(WindowHandle window) {
    BRIXEL_UI_THREAD_ONLY(headless::OnUiThread());
    std::lock_guard lock(headless::BackendMutex());
    if (!window || !window->Alive) return;
    // Changes neither the z-order nor the capture, and sends no message.
    W().Active = window;
    Log("ActivateWindow " + N(window));
}

void PlaceBehind(WindowHandle window, WindowHandle front) {
    BRIXEL_UI_THREAD_ONLY(headless::OnUiThread());
    std::lock_guard lock(headless::BackendMutex());
    // Without the test for window == front, the window would be removed first and then not be
    // found as its own front.
    if (!window || !window->Alive || !front || !front->Alive || window == front) return;
    headless::RemoveFromZ(window);
    auto& z = W().ZOrder;
    // Searched only after the removal, which shifts the elements and would make an earlier
    // iterator useless. With the order 1, 2, 3, placing 1 behind 3 gives 2, 3, 1.
    auto at = std::find(z.begin(), z.end(), front);
    z.insert(at == z.end() ? z.end() : at + 1, window);
    Log("PlaceBehind " + N(window) + " " + N(front));
}

bool IsWindow(WindowHandle window) {
    std::lock_guard lock(headless::BackendMutex());
    return window && window->Alive;
}

IntRect ClientRect(WindowHandle window) {
    std::lock_guard lock(headless::BackendMutex());
    if (!window || !window->Alive) return {};
    return {0, 0, window->ClientWidth, window->ClientHeight};
}

IntRect WindowRect(WindowHandle window) {
    std::lock_guard lock(headless::BackendMutex());
    return window && window->Alive ? window->Outer : IntRect{};
}

void ScreenToClient(WindowHandle window, int& x, int& y) {
    std::lock_guard lock(headless::BackendMutex());
    if (!window) return;
    int side = 0, top = 0;
    platform::FrameWidths(window->Style, side, top);
    x -= window->Outer.Left + side;
    y -= window->Outer.Top + top;
}

void PostClose(WindowHandle window) {
    {
        // The block releases the lock before Post takes it again.
        std::lock_guard lock(headless::BackendMutex());
        Log("PostClose " + N(window));
    }
    Message m;
    m.Kind = MessageKind::Close;
    headless::Post(window, m);
}

void PostTask(WindowHandle window) {
    Message m;
    m.Kind = MessageKind::Task;
    headless::Post(window, m);
}

void DestroyWindow(WindowHandle window) {
    MessageHandler handler = nullptr;
    void* context = nullptr;
    {
        std::lock_guard lock(headless::BackendMutex());
        if (!window || !window->Alive) return;
        Log("DestroyWindow " + N(window));
        handler = window->Handler;
        context = window->Context;
    }
    if (handler) {
        Message m;
        m.Kind = MessageKind::Destroy;
        // The window is still alive while its handler gets Destroy, so the handler can ask for its
        // size, title or position. Only afterwards is it marked dead and its handler detached.
        handler(context, m);
    }
    std::lock_guard lock(headless::BackendMutex());
    window->Alive = false;
    window->Shown = false;
    window->Handler = nullptr;
    window->Context = nullptr;
    headless::RemoveFromZ(window);
    // The capture is dropped without a CaptureChanged message, since the handler is already
    // detached.
    if (W().Capture == window) W().Capture = nullptr;
    if (W().Active == window) W().Active = nullptr;
    // Owned windows go with their owner.
    for (auto& other : W().Windows)
        if (other->Owner == window && other->Alive) other->Owner = nullptr;
}

void SetMessageHandler(WindowHandle window, MessageHandler handler, void* context) {
    std::lock_guard lock(headless::BackendMutex());
    // A destroyed window is accepted too, so an owner can detach its handler late.
    if (!window) return;
    window->Handler = handler;
    window->Context = context;
    Log("SetMessageHandler " + N(window) + (handler ? " attach" : " detach"));
}

bool WaitAndDispatch(int& quitCode) {
    BRIXEL_UI_THREAD_ONLY(headless::OnUiThread());
    headless::Queued q;
    {
        std::unique_lock lock(headless::BackendMutex());
        // The condition is checked before sleeping and after each wake, so neither a notice sent
        // before the wait nor a spurious wake does harm.
        W().Wake.wait(lock, [] { return W().Quit || !W().Queue.empty(); });
        // The wait ended with an empty queue, so a quit is pending. Messages still queued are thus
        // dispatched before the quit is answered, and clearing Quit makes it count once.
        if (W().Queue.empty()) {
            W().Quit = false;
            quitCode = W().QuitCode;
            return false;
        }
        q = W().Queue.front();
        W().Queue.pop_front();
    }
    // A wake-up dispatches nothing, but the function still returns true, which gives the calling
    // loop a turn.
    if (q.Window) headless::Dispatch(q.Window, q.Msg);
    return true;
}

void PostWake() {
    std::lock_guard lock(headless::BackendMutex());
    W().Queue.push_back({nullptr, Message{}});
    W().Wake.notify_all();
}

void PostQuit(int code) {
    std::lock_guard lock(headless::BackendMutex());
    Log("PostQuit " + std::to_string(code));
    // A flag and not a queue entry, so a second call before the quit is taken just replaces the
    // code.
    W().Quit = true;
    W().QuitCode = code;
    W().Wake.notify_all();
}

bool PointerPosition(WindowHandle window, int& x, int& y) {
    std::lock_guard lock(headless::BackendMutex());
    if (!window || !window->Alive) return false;
    x = W().PointerX;
    y = W().PointerY;
    // The stored point belongs to PointerWindow. If that is this window, missing or destroyed, the
    // numbers are returned as they were stored.
    if (W().PointerWindow && W().PointerWindow != window && W().PointerWindow->Alive) {
        // Translate between the two client areas through the screen.
        int side = 0, top = 0;
        platform::FrameWidths(W().PointerWindow->Style, side, top);
        // For two windows of one style at left 100 and 300, x 250 in the first becomes 50 in the
        // second.
        x += W().PointerWindow->Outer.Left + side;
        y += W().PointerWindow->Outer.Top + top;
        platform::FrameWidths(window->Style, side, top);
        x -= window->Outer.Left + side;
        y -= window->Outer.Top + top;
    }
    return true;
}

void SetCapture(WindowHandle window) {
    BRIXEL_UI_THREAD_ONLY(headless::OnUiThread());
    WindowHandle previous = nullptr;
    {
        std::lock_guard lock(headless::BackendMutex());
        if (!window || !window->Alive) return;
        previous = W().Capture;
        W().Capture = window;
        Log("SetCapture " + N(window));
    }
    // The window that held the capture is told that it lost it.
    if (previous && previous != window) headless::TellCaptureLost(previous);
}

void ReleaseCapture() {
    BRIXEL_UI_THREAD_ONLY(headless::OnUiThread());
    std::lock_guard lock(headless::BackendMutex());
    // Unlike SetCapture, this sends no CaptureChanged to the window that held the pointer.
    W().Capture = nullptr;
    Log("ReleaseCapture");
}

bool HasCapture(WindowHandle window) {
    BRIXEL_UI_THREAD_ONLY(headless::OnUiThread());
    std::lock_guard lock(headless::BackendMutex());
    return window && W().Capture == window;
}

}  // namespace brixel::platform
