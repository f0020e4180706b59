// The message loop: SDL events and requests posted by other threads become
// the engine's messages, on the main thread. Also the pointer functions,
// capture and the frame hit test.

#include <atomic>
#include <string>

#include "platform/sdl/backend.h"
#include "platform/sdl/charset.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/testhooks.h"
#include "platform/common/uithread.h"

namespace brixel::sdl {
namespace {

using platform::Message;
using platform::MessageKind;

PlatformWindow* Capture = nullptr;  // main thread only

// The pointer's last known desktop position, kept by the main thread from
// the events it reads, for PointerPosition on other threads: asking the X
// server from there would read events into Xlib's queue behind the main
// thread's back, where its wait on the connection would not see them.
std::atomic<int> LastPointerX{0};
std::atomic<int> LastPointerY{0};

void RememberPointer(std::uint32_t windowId, int x, int y) {
    PlatformWindow* w = FindBySdlId(windowId);
    if (!w) return;
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(w->Sdl, &wx, &wy);
    LastPointerX = wx + x;
    LastPointerY = wy + y;
}

// The next SDL event, after reading everything the display connection and
// Xlib's queue hold. SDL_PollEvent is not used: since SDL 2.0.18 it reads
// the connection only once per round of events (a sentinel marks the round),
// so events that arrived during the round's handling could stay unread in
// Xlib's queue while the thread then sleeps on a quiet connection.
bool NextSdlEvent(SDL_Event& event) {
    SDL_PumpEvents();
    return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

// The input target of an event: a live window that is enabled. Input for a
// disabled window is dropped, as a disabled native window never gets it.
PlatformWindow* InputTarget(std::uint32_t windowId) {
    PlatformWindow* w = FindBySdlId(windowId);
    return (w && w->Enabled) ? w : nullptr;
}

// The deepest live window owned by `w` (the modal child chain), or nullptr.
PlatformWindow* TopOwnedBy(PlatformWindow* w) {
    PlatformWindow* found = nullptr;
    for (int depth = 0; depth < 16; ++depth) {
        PlatformWindow* next = nullptr;
        {
            std::lock_guard lock(WindowsMutex());
            for (PlatformWindow* other : Windows())
                if (other->Alive && other->Owner == w) next = other;
        }
        if (!next) break;
        found = w = next;
    }
    return found;
}

void SendPointer(PlatformWindow* w, MessageKind kind, int x, int y) {
    Message m;
    m.Kind = kind;
    m.X = x;
    m.Y = y;
    Send(w, m);
}

void SendKey(PlatformWindow* w, MessageKind kind, std::uint32_t key, std::uint32_t modifiers = 0) {
    Message m;
    m.Kind = kind;
    m.Key = key;
    m.Modifiers = modifiers;
    Send(w, m);
}

std::uint32_t ModifiersOf(std::uint16_t mod) {
    std::uint32_t modifiers = 0;
    if (mod & KMOD_SHIFT) modifiers |= platform::ModifierShift;
    if (mod & KMOD_CTRL) modifiers |= platform::ModifierControl;
    return modifiers;
}

MessageKind ButtonKind(std::uint8_t button, bool down) {
    switch (button) {
        case SDL_BUTTON_RIGHT: return down ? MessageKind::RightButtonDown : MessageKind::RightButtonUp;
        case SDL_BUTTON_MIDDLE: return down ? MessageKind::MiddleButtonDown : MessageKind::MiddleButtonUp;
        default: return down ? MessageKind::LeftButtonDown : MessageKind::LeftButtonUp;
    }
}

// The X server sends a button's release to the window that got its press.
// A release without a press here means that SDL dropped the press: it still
// took the button as held after a release that it never saw, because that
// release went to a window destroyed meanwhile (the intro, which ends on a
// press) or to the desktop. The press is given now, so the click is not lost.
void Button(const SDL_MouseButtonEvent& e, bool down) {
    PlatformWindow* w = FindBySdlId(e.windowID);
    if (!w) return;
    const auto bit = static_cast<std::uint8_t>(1u << (e.button & 7));
    const bool pressSeen = (w->ButtonsDown & bit) != 0;
    if (down)
        w->ButtonsDown |= bit;  // also while disabled: the press was this window's
    else
        w->ButtonsDown &= static_cast<std::uint8_t>(~bit);
    if (!w->Enabled) return;  // dropped, as a disabled native window never gets input
    if (!down && !pressSeen) {
        SendPointer(w, ButtonKind(e.button, true), e.x, e.y);
        if (!IsLive(w) || !w->Enabled) return;
    }
    SendPointer(w, ButtonKind(e.button, down), e.x, e.y);
}

void LoseCapture(PlatformWindow* w) {
    if (Capture != w) return;
    Capture = nullptr;
    SDL_CaptureMouse(SDL_FALSE);
    Message m;
    m.Kind = MessageKind::CaptureChanged;
    Send(w, m);
}

// Window-manager resizes of a resizable window: the handler may correct the
// proposed rectangle (to keep the aspect ratio); the correction is applied
// as a second resize.
void Resized(PlatformWindow* w) {
    if (w->Resizable && w->Handler) {
        Message m;
        m.Kind = MessageKind::Sizing;
        m.Edge = platform::SizingEdge::BottomRight;
        m.Rect = platform::WindowRect(w);
        const platform::IntRect proposed = m.Rect;
        if (Send(w, m) && !(m.Rect == proposed) && m.Rect.Width() > 0 && m.Rect.Height() > 0) {
            const platform::IntRect client = platform::ClientRect(w);
            SDL_SetWindowSize(w->Sdl, client.Width() + m.Rect.Width() - proposed.Width(),
                              client.Height() + m.Rect.Height() - proposed.Height());
        }
    }
    Message m;
    m.Kind = MessageKind::Size;
    m.SizeType = (SDL_GetWindowFlags(w->Sdl) & SDL_WINDOW_MAXIMIZED) ? platform::SizeKind::Maximised
                                                                      : platform::SizeKind::Restored;
    Send(w, m);
}

void Exposed(PlatformWindow* w) {
    Message m;
    m.Kind = MessageKind::Paint;
    if (Send(w, m)) return;
    // Nothing presented yet: show the background colour rather than garbage.
    SDL_Surface* target = SDL_GetWindowSurface(w->Sdl);
    if (!target) return;
    if (!w->Painted) {
        const std::uint32_t c = w->Background;
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    }
    SDL_UpdateWindowSurface(w->Sdl);
}

void WindowEvent(const SDL_WindowEvent& e) {
    PlatformWindow* w = FindBySdlId(e.windowID);
    if (!w) return;
    switch (e.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            Exposed(w);
            break;
        case SDL_WINDOWEVENT_CLOSE: {
            Message m;
            m.Kind = MessageKind::Close;
            if (!w->Enabled) break;  // a blocked window waits for its child
            if (!Send(w, m)) platform::DestroyWindow(w);
            break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            Resized(w);
            break;
        case SDL_WINDOWEVENT_MINIMIZED: {
            Message m;
            m.Kind = MessageKind::Size;
            m.SizeType = platform::SizeKind::Minimised;
            Send(w, m);
            break;
        }
        case SDL_WINDOWEVENT_RESTORED: {
            Message m;
            m.Kind = MessageKind::Size;
            m.SizeType = platform::SizeKind::Restored;
            Send(w, m);
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // A blocked window stays behind its modal child: clicking it
            // brings the child forward instead.
            if (!w->Enabled) {
                if (PlatformWindow* child = TopOwnedBy(w)) SDL_RaiseWindow(child->Sdl);
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            LoseCapture(w);
            break;
        case SDL_WINDOWEVENT_LEAVE:
            if (w->Enabled) {
                Message m;
                m.Kind = MessageKind::PointerLeave;
                Send(w, m);
            }
            break;
        default:
            break;
    }
}

// Every live window is told that the session ends; windows made or destroyed
// by a handler meanwhile are taken as they are.
void EndSession() {
    for (PlatformWindow* w : platform::WindowRegistry<PlatformWindow>::Get().Alive()) {
        Message m;
        m.Kind = MessageKind::EndSession;
        if (IsLive(w)) Send(w, m);
    }
}

}  // namespace

void CancelCapture(PlatformWindow* window) { LoseCapture(window); }

void ForgetCapture(PlatformWindow* window) {
    if (Capture == window) {
        Capture = nullptr;
        SDL_CaptureMouse(SDL_FALSE);
    }
}

bool HandlePosted(const Posted& request, int& quitCode) {
    PlatformWindow* w = request.Window;
    switch (request.Code) {
        case CodePresent:
            if (IsLive(w)) FlushPresentation(w);
            break;
        case CodeQuit:
            quitCode = static_cast<int>(request.Value);
            return false;
        case CodeClose:
            if (IsLive(w)) {
                Message m;
                m.Kind = MessageKind::Close;
                if (!Send(w, m)) platform::DestroyWindow(w);
            }
            break;
        case CodeCaption:
            if (IsLive(w)) ApplyPendingTitle(w);
            break;
        case CodeTask:
            if (IsLive(w)) {
                Message m;
                m.Kind = MessageKind::Task;
                Send(w, m);
            }
            break;
        case CodeWake:
            break;  // a wake-up only ends the wait
    }
    return true;
}

void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT:
            WindowEvent(event.window);
            break;
        case SDL_MOUSEMOTION:
            RememberPointer(event.motion.windowID, event.motion.x, event.motion.y);
            if (PlatformWindow* w = InputTarget(event.motion.windowID))
                SendPointer(w, MessageKind::PointerMove, event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            RememberPointer(event.button.windowID, event.button.x, event.button.y);
            Button(event.button, event.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (PlatformWindow* w = InputTarget(event.key.windowID)) {
                const std::uint32_t vk = VirtualKeyOf(event.key.keysym.sym, event.key.keysym.scancode);
                if (vk == 0) break;
                const bool down = event.type == SDL_KEYDOWN;
                SendKey(w, down ? MessageKind::KeyDown : MessageKind::KeyUp, vk,
                        ModifiersOf(event.key.keysym.mod));
                // These keys type a character of their own, which SDL does not
                // report as text.
                const bool ctrl = (event.key.keysym.mod & KMOD_CTRL) != 0;
                if (down && ControlCharacterOf(vk, ctrl) != 0 && IsLive(w))
                    SendKey(w, MessageKind::Char, ControlCharacterOf(vk, ctrl));
            }
            break;
        case SDL_TEXTINPUT:
            if (PlatformWindow* w = InputTarget(event.text.windowID)) {
                for (const char c : Utf8ToWindows1252(event.text.text)) {
                    if (!IsLive(w)) break;
                    SendKey(w, MessageKind::Char, static_cast<std::uint8_t>(c));
                }
            }
            break;
        default:
            break;  // SDL's own quit request is ignored: the engine decides when to end
    }
}

SDL_HitTestResult HitTest(SDL_Window* window, const SDL_Point* area, void* data) {
    auto* w = static_cast<PlatformWindow*>(data);
    if (!IsLive(w) || !w->Enabled || !w->Handler) return SDL_HITTEST_NORMAL;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    Message m;
    m.Kind = MessageKind::FrameHitTest;
    m.X = x + area->x;
    m.Y = y + area->y;
    if (Send(w, m) && m.Hit == platform::HitResult::Caption) return SDL_HITTEST_DRAGGABLE;
    return SDL_HITTEST_NORMAL;
}

int DispatchPending() {
    if (!EnsureEvents()) return 0;
    int count = 0;
    int code = 0;
    for (;;) {
        Posted request;
        SDL_Event e;
        if (TakePosted(request)) {
            if (!HandlePosted(request, code)) {
                PostFirst(request);  // the quit message stays for WaitAndDispatch
                return count;
            }
        } else if (NextSdlEvent(e)) {
            HandleEvent(e);
        } else {
            return count;
        }
        ++count;
    }
}

}  // namespace brixel::sdl

namespace brixel::platform {

bool WaitAndDispatch(int& quitCode) {
    if (!sdl::EnsureEvents()) {
        quitCode = 0;
        return false;
    }
    sdl::CatchTerminationSignals();
    // Requests from other threads come first, then SDL's events; only when
    // both are empty does the thread block, so an idle program uses no
    // processor time.
    for (;;) {
        if (sdl::TakeTerminationRequest()) {
            sdl::EndSession();
            quitCode = 0;
            return false;
        }
        sdl::Posted request;
        if (sdl::TakePosted(request)) return sdl::HandlePosted(request, quitCode);
        SDL_Event e;
        if (sdl::NextSdlEvent(e)) {
            sdl::HandleEvent(e);
            return true;
        }
        sdl::WaitForInput();
    }
}

void PostWake() { sdl::Post(sdl::CodeWake); }

void PostQuit(int code) { sdl::Post(sdl::CodeQuit, nullptr, code); }

bool PointerPosition(WindowHandle window, int& x, int& y) {
    if (!sdl::IsLive(window)) return false;
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetWindowPosition(window->Sdl, &wx, &wy);
    if (!sdl::OnMainThread()) {
        gx = sdl::LastPointerX;
        gy = sdl::LastPointerY;
    } else if (SDL_GetMouseFocus() == window->Sdl) {
        // SDL's own record of the pointer is current up to the last event it
        // read, and is kept relative to the window under (or holding) the
        // pointer; the desktop-wide query is only as fresh as SDL's last
        // refresh of it, so it serves for the other windows.
        SDL_GetMouseState(&x, &y);
        sdl::LastPointerX = wx + x;
        sdl::LastPointerY = wy + y;
        return true;
    } else {
        SDL_GetGlobalMouseState(&gx, &gy);
        sdl::LastPointerX = gx;
        sdl::LastPointerY = gy;
    }
    x = gx - wx;
    y = gy - wy;
    return true;
}

void SetCapture(WindowHandle window) {
    BRIXEL_UI_THREAD_ONLY(sdl::OnMainThread());
    if (!sdl::IsLive(window)) return;
    if (sdl::Capture && sdl::Capture != window) sdl::LoseCapture(sdl::Capture);
    sdl::Capture = window;
    // Fails when the window does not have the keyboard focus; SDL still
    // follows the pointer outside the window while a button is held.
    SDL_CaptureMouse(SDL_TRUE);
}

void ReleaseCapture() {
    BRIXEL_UI_THREAD_ONLY(sdl::OnMainThread());
    sdl::Capture = nullptr;
    SDL_CaptureMouse(SDL_FALSE);
}

bool HasCapture(WindowHandle window) {
    BRIXEL_UI_THREAD_ONLY(sdl::OnMainThread());
    return window && sdl::Capture == window;
}

}  // namespace brixel::platform
