// The message loop: input the page reports and requests posted by other
// threads become the engine's messages, on the UI thread. Also the pointer
// functions, capture, the frame drag and the end of the page.
//
// The page reports pointer positions in desktop units with the window the
// pointer is over (0 for none); this file turns them into client positions
// of the window that gets them: the capture holder, else the window under
// the pointer. A press on a window's frame or on a part its handler calls
// caption (FrameHitTest) drags the window until the release, as a native
// caption does, and the handler sees no button messages for it.

#include <emscripten/emscripten.h>

#include <algorithm>
#include <condition_variable>
#include <deque>

#include "platform/common/uithread.h"
#include "platform/web/backend.h"

namespace brixel::web {
namespace {

using platform::Message;
using platform::MessageKind;

struct Queue {
    std::mutex Lock;
    std::condition_variable Ready;
    std::deque<Request> Items;
};

// Never destroyed: the page may report input while the program ends.
Queue& Q() {
    static auto& queue = *new Queue;
    return queue;
}

// Pointer state. The window pointers are written on the UI thread; the lock
// lets DestroyWindow (any thread) forget a window.
struct InputState {
    std::mutex Lock;
    PlatformWindow* Capture = nullptr;
    PlatformWindow* Hover = nullptr;   // the window the pointer was last over
    PlatformWindow* Active = nullptr;  // the window that gets the keys
    PlatformWindow* Dragged = nullptr; // a window dragged by its frame or caption
    int DragX = 0;                     // pointer position minus the window's corner
    int DragY = 0;
};

InputState& In() {
    static auto& state = *new InputState;
    return state;
}

// What AppVisible answers: written by the page's report on the browser's
// main thread before the report is queued.
std::atomic<bool> PageShown{true};

std::atomic<int> LastX{0};
std::atomic<int> LastY{0};

PlatformWindow* Take(PlatformWindow*& slot) {
    std::lock_guard lock(In().Lock);
    return slot;
}

void Set(PlatformWindow*& slot, PlatformWindow* value) {
    std::lock_guard lock(In().Lock);
    slot = value;
}

// Client origin of a window in desktop units.
bool ClientOrigin(PlatformWindow* w, int& x, int& y) {
    std::lock_guard lock(Registry::Get().Lock);
    if (!w || !w->Alive) return false;
    x = w->Outer.Left + w->FrameSide;
    y = w->Outer.Top + w->FrameTop;
    return true;
}

void SendPointer(PlatformWindow* w, MessageKind kind, int desktopX, int desktopY) {
    int ox = 0, oy = 0;
    if (!ClientOrigin(w, ox, oy)) return;
    Message m;
    m.Kind = kind;
    m.X = desktopX - ox;
    m.Y = desktopY - oy;
    Send(w, m);
}

void LoseCapture(PlatformWindow* w) {
    {
        std::lock_guard lock(In().Lock);
        if (In().Capture != w || !w) return;
        In().Capture = nullptr;
    }
    Message m;
    m.Kind = MessageKind::CaptureChanged;
    if (IsLive(w)) Send(w, m);
}

// The deepest live window owned by `w` (the modal child chain), or nullptr.
PlatformWindow* TopOwnedBy(PlatformWindow* w) {
    PlatformWindow* found = nullptr;
    for (int depth = 0; depth < 16; ++depth) {
        PlatformWindow* next = nullptr;
        {
            std::lock_guard lock(Registry::Get().Lock);
            for (PlatformWindow* other : Registry::Get().List)
                if (other->Alive && other->Owner == w) next = other;
        }
        if (!next) break;
        found = w = next;
    }
    return found;
}

// A press outside the client area, or on a part the handler calls caption.
bool StartsDrag(PlatformWindow* w, int x, int y) {
    int ox = 0, oy = 0;
    if (!ClientOrigin(w, ox, oy)) return false;
    const platform::IntRect client = platform::ClientRect(w);
    const bool inClient = x >= ox && y >= oy && x < ox + client.Width() && y < oy + client.Height();
    if (!inClient) return true;
    Message m;
    m.Kind = MessageKind::FrameHitTest;
    m.X = x;
    m.Y = y;
    return Send(w, m) && m.Hit == platform::HitResult::Caption;
}

MessageKind ButtonKind(std::uint32_t button, bool down) {
    switch (button) {
        case 1: return down ? MessageKind::MiddleButtonDown : MessageKind::MiddleButtonUp;
        case 2: return down ? MessageKind::RightButtonDown : MessageKind::RightButtonUp;
        default: return down ? MessageKind::LeftButtonDown : MessageKind::LeftButtonUp;
    }
}

void Pointer(const Request& r) {
    LastX = r.X;
    LastY = r.Y;
    InputState& s = In();
    PlatformWindow* under = IsLive(r.Window) ? r.Window : nullptr;

    if (PlatformWindow* dragged = Take(s.Dragged)) {
        if (r.Input == InputMove && IsLive(dragged)) {
            platform::MoveWindow(dragged, r.X - s.DragX, r.Y - s.DragY);
        } else if (r.Input == InputUp) {
            Set(s.Dragged, nullptr);
        }
        return;
    }

    // The pointer left the window it was over.
    PlatformWindow* hover = Take(s.Hover);
    if (hover != under || r.Input == InputLeave) {
        Set(s.Hover, r.Input == InputLeave ? nullptr : under);
        if (hover && IsLive(hover) && hover->Enabled && Take(s.Capture) != hover) {
            Message m;
            m.Kind = MessageKind::PointerLeave;
            Send(hover, m);
        }
    }
    if (r.Input == InputLeave) return;

    PlatformWindow* target = Take(s.Capture);
    if (!target || !IsLive(target)) target = under;
    if (!target) return;
    if (!target->Enabled) {
        // A blocked window brings its modal child forward instead.
        if (r.Input == InputDown)
            if (PlatformWindow* child = TopOwnedBy(target)) platform::ActivateWindow(child);
        return;
    }
    if (r.Input == InputDown) {
        if (target != Take(s.Active)) platform::ActivateWindow(target);
        if (r.Key == 0 && !Take(s.Capture) && StartsDrag(target, r.X, r.Y)) {
            const platform::IntRect outer = platform::WindowRect(target);
            std::lock_guard lock(s.Lock);
            s.Dragged = target;
            s.DragX = r.X - outer.Left;
            s.DragY = r.Y - outer.Top;
            return;
        }
    }
    const MessageKind kind = r.Input == InputMove ? MessageKind::PointerMove
                                                  : ButtonKind(r.Key, r.Input == InputDown);
    SendPointer(target, kind, r.X, r.Y);
}

void Key(const Request& r) {
    PlatformWindow* w = Take(In().Active);
    if (!w || !IsLive(w) || !w->Enabled) return;
    Message m;
    m.Kind = r.Input == InputKeyDown ? MessageKind::KeyDown
             : r.Input == InputKeyUp ? MessageKind::KeyUp
                                     : MessageKind::Char;
    m.Key = r.Key;
    // A key's request carries its modifier bits where a pointer's has x.
    if (m.Kind != MessageKind::Char) m.Modifiers = static_cast<std::uint32_t>(r.X);
    Send(w, m);
}

// The desktop changed its size (the browser's window did): every window
// moves as little as it takes to lie inside it again, its top-left corner
// first, as a desktop keeps windows on a screen whose resolution changed.
void KeepInside(int width, int height) {
    for (PlatformWindow* w : Registry::Get().Alive()) {
        const platform::IntRect outer = platform::WindowRect(w);
        const int x = std::max(0, std::min(outer.Left, width - outer.Width()));
        const int y = std::max(0, std::min(outer.Top, height - outer.Height()));
        if (x != outer.Left || y != outer.Top) platform::MoveWindow(w, x, y);
    }
}

// The player restored a minimised window through the page's bar: it comes
// back as a desktop restores one from its task bar (shown in front, active,
// told its restored size, painted).
void Restore(PlatformWindow* w) {
    if (!IsLive(w) || w->Shown) return;
    platform::ShowWindow(w, platform::ShowMode::Restore);
}

// Every live window is told: that the page was shown or hidden, or that it
// goes away (then the loop ends).
void TellEvery(MessageKind kind) {
    for (PlatformWindow* w : Registry::Get().Alive()) {
        Message m;
        m.Kind = kind;
        if (IsLive(w)) Send(w, m);
    }
}

// Carries out one request. Returns false for the quit request, with its code.
bool Handle(const Request& r, int& quitCode) {
    PlatformWindow* w = r.Window;
    switch (r.Kind) {
        case Code::Input:
            if (r.Input == InputViewport)
                KeepInside(r.X, r.Y);
            else if (r.Input == InputVisibility)
                TellEvery(MessageKind::Visibility);
            else if (r.Input == InputRestore)
                Restore(r.Window);
            else if (r.Input >= InputKeyDown && r.Input <= InputChar)
                Key(r);
            else
                Pointer(r);
            break;
        case Code::Close:
            if (IsLive(w)) {
                Message m;
                m.Kind = MessageKind::Close;
                if (!Send(w, m)) platform::DestroyWindow(w);
            }
            break;
        case Code::Task:
        case Code::Paint:
            if (IsLive(w)) {
                Message m;
                m.Kind = r.Kind == Code::Task ? MessageKind::Task : MessageKind::Paint;
                Send(w, m);
            }
            break;
        case Code::EndSession:
            TellEvery(MessageKind::EndSession);
            quitCode = 0;
            return false;
        case Code::Quit:
            quitCode = r.Value;
            return false;
        case Code::Wake:
            break;
    }
    return true;
}

bool TakeRequest(Request& r, bool wait) {
    Queue& q = Q();
    std::unique_lock lock(q.Lock);
    if (wait) q.Ready.wait(lock, [&] { return !q.Items.empty(); });
    if (q.Items.empty()) return false;
    r = q.Items.front();
    q.Items.pop_front();
    return true;
}

void PutBack(const Request& r) {
    std::lock_guard lock(Q().Lock);
    Q().Items.push_front(r);
}

}  // namespace

void Post(const Request& request) {
    Queue& q = Q();
    {
        std::lock_guard lock(q.Lock);
        q.Items.push_back(request);
    }
    q.Ready.notify_one();
}

int DispatchPending() {
    int count = 0, code = 0;
    Request r;
    while (TakeRequest(r, false)) {
        if (!Handle(r, code)) {
            PutBack(r);  // the quit stays for WaitAndDispatch
            return count;
        }
        ++count;
    }
    return count;
}

void ForgetWindowInput(PlatformWindow* window) {
    std::lock_guard lock(In().Lock);
    InputState& s = In();
    if (s.Capture == window) s.Capture = nullptr;
    if (s.Hover == window) s.Hover = nullptr;
    if (s.Active == window) s.Active = nullptr;
    if (s.Dragged == window) s.Dragged = nullptr;
}

void CancelCapture(PlatformWindow* window) { LoseCapture(window); }

void SetActive(PlatformWindow* window) { Set(In().Active, window); }

void Deactivate(PlatformWindow* window) {
    std::lock_guard lock(In().Lock);
    if (In().Active == window) In().Active = nullptr;
}

}  // namespace brixel::web

// Called by the page on the browser's main thread.
extern "C" EMSCRIPTEN_KEEPALIVE void brixel_web_input(std::int32_t window, std::int32_t kind,
                                                     std::int32_t x, std::int32_t y,
                                                     std::uint32_t key) {
    using namespace brixel::web;
    Request r;
    r.Kind = Code::Input;
    r.Window = reinterpret_cast<PlatformWindow*>(static_cast<std::uintptr_t>(window));
    r.Input = kind;
    r.X = x;
    r.Y = y;
    r.Key = key;
    if (kind == InputVisibility) PageShown = x != 0;
    Post(r);
}

// The page is going away (closed or reloaded): what must survive is saved now.
extern "C" EMSCRIPTEN_KEEPALIVE void brixel_web_end_session() {
    brixel::web::Post({brixel::web::Code::EndSession});
}

namespace brixel::platform {

bool WaitAndDispatch(int& quitCode) {
    BRIXEL_UI_THREAD_ONLY(web::OnUiThread());
    web::Request r;
    web::TakeRequest(r, true);
    return web::Handle(r, quitCode);
}

void PostWake() { web::Post({web::Code::Wake}); }

bool AppVisible() { return web::PageShown; }

// A page may be closed or reloaded at any moment.
bool EndsWithoutNotice() { return true; }

void PostQuit(int code) {
    web::Request r;
    r.Kind = web::Code::Quit;
    r.Value = code;
    web::Post(r);
}

bool PointerPosition(WindowHandle window, int& x, int& y) {
    int ox = 0, oy = 0;
    if (!web::ClientOrigin(window, ox, oy)) return false;
    x = web::LastX - ox;
    y = web::LastY - oy;
    return true;
}

void SetCapture(WindowHandle window) {
    BRIXEL_UI_THREAD_ONLY(web::OnUiThread());
    if (!web::IsLive(window)) return;
    PlatformWindow* previous = web::Take(web::In().Capture);
    if (previous && previous != window) web::LoseCapture(previous);
    web::Set(web::In().Capture, window);
}

void ReleaseCapture() {
    BRIXEL_UI_THREAD_ONLY(web::OnUiThread());
    web::Set(web::In().Capture, nullptr);
}

bool HasCapture(WindowHandle window) {
    BRIXEL_UI_THREAD_ONLY(web::OnUiThread());
    return window && web::Take(web::In().Capture) == window;
}

}  // namespace brixel::platform
