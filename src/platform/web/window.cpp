// The window functions of platform.h: each window is a frame element in the
// page holding one canvas, its client area. Coordinates are page units: the
// page shows its desktop at an integer scale of its own (page.js), so the
// engine draws at scale 1 and every unit stays a sharp square.
//
// Frames are drawn by the page, as wide as common/frame.h says.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/common/frame.h"
#include "platform/common/uithread.h"
#include "platform/web/backend.h"

namespace brixel::web {
namespace {

// Each window lives twice, as a PlatformWindow in the registry and as an element in the page, tied
// together by PageId. Creation, moves, showing and destruction update the C++ record and tell the
// page through the brixel_web_ calls. The first CreateTopWindow claims its thread as the UI
// thread, which the functions that assert it then expect. Handles are checked for liveness before
// use, so calls on a null or destroyed window do nothing or return an empty result. Geometry and
// the Alive flag are shared under the registry's lock, while messages reach the engine through
// Send or are posted for later.
std::atomic<std::thread::id> UiThread{};
std::atomic<bool> UiThreadKnown{false};

PlatformWindow* Live(WindowHandle w) { return IsLive(w) ? w : nullptr; }

}  // namespace

bool IsLive(const PlatformWindow* window) { return Registry::Get().IsLive(window); }

// At the program's end the page shows its closing state and stores the files.
void Ended() { brixel_web_ended(); }

// Runs on every window creation, but the exchange succeeds only for the first caller, so the
// thread is recorded and the exit hook registered once.
void ClaimUiThread() {
    bool expected = false;
    if (UiThreadKnown.compare_exchange_strong(expected, true)) {
        UiThread = std::this_thread::get_id();
        platform::ThreadStarted();  // its waits for input sleep whole
        std::atexit(&Ended);
    }
}

// True for any thread until the first window is created, since there is no UI thread to compare
// with yet.
bool OnUiThread() { return !UiThreadKnown || UiThread.load() == std::this_thread::get_id(); }

// Calls the handler directly on the caller's thread. False can mean that there was no handler to
// call or that the handler itself returned false.
bool Send(PlatformWindow* window, platform::Message& message) {
    if (!window || !window->Alive || !window->Handler) return false;
    return window->Handler(window->Context, message);
}

}  // namespace brixel::web

namespace brixel::platform {

using web::Live;

WindowHandle CreateTopWindow(const WindowCreateParams& params) {
    web::ClaimUiThread();
    BRIXEL_UI_THREAD_ONLY(web::OnUiThread());
    if (params.OuterWidth <= 0 || params.OuterHeight <= 0) return nullptr;
    auto window = std::make_unique<PlatformWindow>();
    window->Style = params.Style;
    window->Background = params.Background;
    window->Owner = Live(params.Owner);
    platform::FrameWidths(params.Style, window->FrameSide, window->FrameTop);
    window->Outer = {params.X, params.Y, params.X + params.OuterWidth, params.Y + params.OuterHeight};
    window->ClientWidth = std::max(0, params.OuterWidth - 2 * window->FrameSide);
    window->ClientHeight = std::max(0, params.OuterHeight - window->FrameTop - window->FrameSide);
    if (window->ClientWidth <= 0 || window->ClientHeight <= 0) return nullptr;
    // The page keeps every window's caption, drawn or not: the bar that
    // stands in for a minimised window shows it.
    brixel_web_create(web::PageId(window.get()), params.X, params.Y, params.OuterWidth,
                      params.OuterHeight, window->FrameSide, window->FrameTop, window->ClientWidth,
                      window->ClientHeight, params.Background, params.Title.c_str(),
                      (params.Style & StyleCaption) ? 1 : 0);
    auto& registry = web::Registry::Get();
    std::lock_guard lock(registry.Lock);
    registry.List.push_back(window.get());
    return window.release();
}

// The page is the display.
std::string NoDisplayReason() { return {}; }

bool AdjustOuterSize(std::uint32_t style, int clientWidth, int clientHeight, int& outerWidth,
                     int& outerHeight) {
    return OuterSizeWithFrames(style, clientWidth, clientHeight, outerWidth, outerHeight);
}

void ScreenSize(int& width, int& height) {
    std::int32_t size[2] = {0, 0};
    brixel_web_screen(size);
    width = size[0];
    height = size[1];
}

IntRect WorkArea() {
    IntRect screen;
    ScreenSize(screen.Right, screen.Bottom);
    return screen;
}

// The page applies its own scale to the whole desktop.
int DesktopScale() { return 1; }

void ShowWindow(WindowHandle window, ShowMode mode) {
    BRIXEL_UI_THREAD_ONLY(web::OnUiThread());
    PlatformWindow* w = Live(window);
    if (!w) return;
    // A page has no task bar: the frame of a minimised window is hidden and
    // the page shows a bar in its place, which the player restores it with
    // (events.cpp). A minimised window gets no keys.
    const bool visible = mode != ShowMode::Minimise;
    brixel_web_show(web::PageId(w), visible ? 1 : 0);
    const bool wasHidden = !w->Shown;
    w->Shown = visible;
    if (visible) {
        web::SetActive(w);
        // Shown again, as a desktop exposes a window it restores.
        if (wasHidden) web::Post({web::Code::Paint, w});
    } else {
        web::CancelCapture(w);
        web::Deactivate(w);
    }
    if (mode != ShowMode::Show) {
        Message m;
        m.Kind = MessageKind::Size;
        m.SizeType = visible ? SizeKind::Restored : SizeKind::Minimised;
        web::Send(w, m);
    }
}

void MoveWindow(WindowHandle window, int x, int y) {
    BRIXEL_UI_THREAD_ONLY(web::OnUiThread());
    PlatformWindow* w = Live(window);
    if (!w) return;
    {
        // WindowRect and ScreenToClient read Outer under this lock, so they never see a half-moved
        // rectangle. The size is kept: {10, 20, 310, 220} moved to (50, 60) becomes {50, 60, 350,
        // 260}.
        std::lock_guard lock(web::Registry::Get().Lock);
        const int width = w->Outer.Width(), height = w->Outer.Height();
        w->Outer = {x, y, x + width, y + height};
    }
    brixel_web_move(web::PageId(w), x, y);
}

bool SetCaption(WindowHandle window, std::string_view text, std::uint32_t) {
    PlatformWindow* w = Live(window);
    if (!w) return false;
    // The page's call runs on its own thread from any caller: nothing to hand over.
    brixel_web_title(web::PageId(w), std::string(text).c_str());
    return true;
}

void EnableWindow(WindowHandle window, bool enabled) {
    BRIXEL_UI_THREAD_ONLY(web::OnUiThread());
    PlatformWindow* w = Live(window);
    if (!w) return;
    w->Enabled = enabled;
    if (!enabled) web::CancelCapture(w);
}

bool IsWindowEnabled(WindowHandle window) {
    PlatformWindow* w = Live(window);
    return w && w->Enabled;
}

void ActivateWindow(WindowHandle window) {
    BRIXEL_UI_THREAD_ONLY(web::OnUiThread());
    PlatformWindow* w = Live(window);
    // A hidden or minimised window is left alone; ShowWindow has to make it visible first.
    if (!w || !w->Shown) return;
    brixel_web_raise(web::PageId(w));
    web::SetActive(w);
}

void PlaceBehind(WindowHandle window, WindowHandle front) {
    BRIXEL_UI_THREAD_ONLY(web::OnUiThread());
    PlatformWindow* back = Live(window);
    PlatformWindow* w = Live(front);
    if (!back || !w || back == w) return;
    brixel_web_place_behind(web::PageId(back), web::PageId(w));
}

bool IsWindow(WindowHandle window) { return web::IsLive(window); }

// A dead window gives an empty rectangle, which makes the presentation functions draw nothing.
IntRect ClientRect(WindowHandle window) {
    std::lock_guard lock(web::Registry::Get().Lock);
    if (!window || !window->Alive) return {};
    return {0, 0, window->ClientWidth, window->ClientHeight};
}

IntRect WindowRect(WindowHandle window) {
    std::lock_guard lock(web::Registry::Get().Lock);
    if (!window || !window->Alive) return {};
    return window->Outer;
}

// With Outer.Left at 100 and a side of 4, x = 150 becomes 46. Results are not clamped, so points
// outside the client area can come out negative or too large; for a dead window x and y stay
// unchanged.
void ScreenToClient(WindowHandle window, int& x, int& y) {
    std::lock_guard lock(web::Registry::Get().Lock);
    if (!window || !window->Alive) return;
    x -= window->Outer.Left + window->FrameSide;
    y -= window->Outer.Top + window->FrameTop;
}

void PostClose(WindowHandle window) {
    if (web::IsLive(window)) web::Post({web::Code::Close, window});
}

void PostTask(WindowHandle window) {
    if (web::IsLive(window)) web::Post({web::Code::Task, window});
}

void DestroyWindow(WindowHandle window) {
    PlatformWindow* w = Live(window);
    if (!w) return;
    if (w->Handler && !w->Destroying) {
        // Set before the message goes out, so a nested DestroyWindow from the handler skips the
        // message and does the teardown. The outer call then finds Alive false and returns, and
        // the page element is destroyed once.
        w->Destroying = true;
        Message m;
        m.Kind = MessageKind::Destroy;
        web::Send(w, m);  // the handler may destroy the window itself
        if (!w->Alive) return;
    }
    {
        auto& registry = web::Registry::Get();
        std::lock_guard lock(registry.Lock);
        w->Alive = false;
        w->Handler = nullptr;
        w->Context = nullptr;
        // Windows owned by this one stay open but lose the link, so no Owner points at a dead
        // window.
        for (PlatformWindow* other : registry.List)
            if (other->Owner == w) other->Owner = nullptr;
    }
    web::ForgetWindowInput(w);
    brixel_web_destroy(web::PageId(w));
}

void SetMessageHandler(WindowHandle window, MessageHandler handler, void* context) {
    PlatformWindow* w = Live(window);
    if (!w) return;
    w->Handler = handler;
    w->Context = context;
}

}  // namespace brixel::platform
