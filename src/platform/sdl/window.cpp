// SDL start-up, the window list and the window functions of platform.h.
//
// Frames: a style without a caption is a borderless window whose outer
// rectangle is its client area. A style with a caption gets the window
// manager's decoration, whose size is known only once the window is mapped,
// so AdjustOuterSize declines and the outer size given at creation is taken
// as the client size.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sdl/backend.h"
#include "platform/sdl/charset.h"
#include "platform/sdl/testhooks.h"
#include "platform/common/uithread.h"

namespace brixel::sdl {
namespace {

struct StartState {
    std::mutex Lock;
    bool Events = false;
    bool Video = false;
    std::string NoDisplay;  // why the video start failed; it is not tried again
    std::thread::id MainThread;
};

// Backend state is never destroyed: SDL's own threads and late callers may
// still reach it while the process's static objects are torn down.
StartState& Start() {
    static auto& state = *new StartState;
    return state;
}

// Decoration sizes of a mapped window; zero for borderless windows or when
// the window manager does not say.
void Borders(const PlatformWindow* w, int& top, int& left, int& bottom, int& right) {
    top = left = bottom = right = 0;
    if (w->Borderless || SDL_GetWindowBordersSize(w->Sdl, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
}

PlatformWindow* Live(WindowHandle w) { return IsLive(w) ? w : nullptr; }

// At process exit the audio device is closed, so that a sound's last
// samples are written out, and later calls find every window gone. SDL
// itself is not shut down: SDL 2.26 on X11 may keep a wake-up aimed at a
// window destroyed just before, and closing the display would then turn that
// stale request into a fatal X error; the system reclaims the rest anyway.
void AtExit() {
    ShutdownSound();
    std::lock_guard lock(WindowsMutex());
    for (PlatformWindow* w : Windows()) w->Alive = false;
}

// Starts SDL subsystems; the caller holds the start lock, because SDL's own
// start-up bookkeeping is not safe against two threads at once.
bool StartLocked(std::uint32_t flags) {
    static const bool registered = std::atexit(&AtExit) == 0;
    (void)registered;
    return SDL_InitSubSystem(flags) == 0;
}

// SDL's video drivers that show nothing to a player. SDL 2.26 falls back on
// "offscreen" when no other driver starts, and the program then ran unseen
// for ever.
bool Headless(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// The drivers SDL may choose from when the environment names none
// (SDL_VIDEODRIVER): every driver built in but the headless ones, in SDL's
// order. The environment variable still overrides the hint.
void LeaveOutHeadlessDrivers() {
    const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (named && *named) return;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || Headless(name)) continue;
        if (!drivers.empty()) drivers += ',';
        drivers += name;
    }
    if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

// How an environment variable the display drivers read is set, for the
// reason of a failed start: `NAME is unset` or `NAME is "value"`.
std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::string(name) + " is unset";
    return std::string(name) + " is \"" + value + '"';
}

// SDL's reason, with the settings that choose the display when an X11 or
// Wayland driver was among those tried.
std::string NoDisplayText(const std::string& sdlError) {
    const char* tried = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const std::string drivers = tried ? tried : "";
    std::string text = sdlError.empty() ? "SDL's video could not start" : sdlError;
    std::string settings;
    if (drivers.find("x11") != std::string::npos) settings = Setting("DISPLAY");
    if (drivers.find("wayland") != std::string::npos)
        settings += (settings.empty() ? "" : ", ") + Setting("WAYLAND_DISPLAY");
    if (!settings.empty()) text += " (" + settings + ")";
    return text;
}

}  // namespace

bool StartSubsystem(std::uint32_t flags) {
    std::lock_guard lock(Start().Lock);
    return StartLocked(flags);
}

void StopSubsystem(std::uint32_t flags) {
    std::lock_guard lock(Start().Lock);
    SDL_QuitSubSystem(flags);
}

bool EnsureEvents() {
    StartState& s = Start();
    std::lock_guard lock(s.Lock);
    if (s.Events) return true;
    // The engine ends the program itself: no quit event when the last window
    // closes; SIGINT and SIGTERM are this backend's own (wakeup.cpp).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint("SDL_QUIT_ON_LAST_WINDOW_CLOSE", "0");
    // A click that activates a window also reaches it, as on Windows.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The window surface goes to the display as plain images (shared memory
    // on X11), so only the presented rectangles travel; no OpenGL context is
    // made for it. The environment variable of this hint still overrides it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!StartLocked(SDL_INIT_EVENTS)) return false;
    s.Events = true;
    return true;
}

bool EnsureVideo() {
    if (!EnsureEvents()) return false;
    StartState& s = Start();
    std::lock_guard lock(s.Lock);
    if (s.Video) return true;
    // A failure is kept: each new attempt would try every driver again (some
    // print their own complaints), and the program ends without a display.
    if (!s.NoDisplay.empty()) return false;
    LeaveOutHeadlessDrivers();
    if (!StartLocked(SDL_INIT_VIDEO)) {
        s.NoDisplay = NoDisplayText(SDL_GetError());
        return false;
    }
    s.Video = true;
    s.MainThread = std::this_thread::get_id();
    return true;
}

bool OnMainThread() {
    StartState& s = Start();
    std::lock_guard lock(s.Lock);
    return s.Video && s.MainThread == std::this_thread::get_id();
}

using Registry = platform::WindowRegistry<PlatformWindow>;

std::mutex& WindowsMutex() { return Registry::Get().Lock; }

std::vector<PlatformWindow*>& Windows() { return Registry::Get().List; }

PlatformWindow* FindBySdlId(std::uint32_t id) {
    std::lock_guard lock(WindowsMutex());
    for (PlatformWindow* w : Windows())
        if (w->Alive && w->SdlId == id) return w;
    return nullptr;
}

bool IsLive(const PlatformWindow* window) {
    return Registry::Get().IsLive(window);
}

bool Send(PlatformWindow* window, platform::Message& message) {
    if (!window || !window->Alive || !window->Handler) return false;
    return window->Handler(window->Context, message);
}

void ApplyPendingTitle(PlatformWindow* w) {
    w->Caption.Apply([w](const std::string& title) {
        if (w->Alive) SDL_SetWindowTitle(w->Sdl, Windows1252ToUtf8(title).c_str());
    });
}

}  // namespace brixel::sdl

namespace brixel::platform {

using sdl::Live;

WindowHandle CreateTopWindow(const WindowCreateParams& params) {
    if (!sdl::EnsureVideo() || !sdl::OnMainThread()) return nullptr;
    if (params.OuterWidth <= 0 || params.OuterHeight <= 0) return nullptr;
    auto window = std::make_unique<PlatformWindow>();
    window->Style = params.Style;
    window->Background = params.Background;
    window->Borderless = (params.Style & StyleCaption) == 0;
    window->Resizable = (params.Style & StyleSizingBorder) != 0;
    window->Owner = Live(params.Owner);
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (window->Borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (window->Resizable) flags |= SDL_WINDOW_RESIZABLE;
    const std::string title = sdl::Windows1252ToUtf8(params.Title);
    window->Sdl = SDL_CreateWindow(title.c_str(), params.X, params.Y, params.OuterWidth,
                                   params.OuterHeight, flags);
    if (!window->Sdl) return nullptr;
    window->SdlId = SDL_GetWindowID(window->Sdl);
    sdl::WatchDisplay(window->Sdl);
    SDL_SetWindowHitTest(window->Sdl, &sdl::HitTest, window.get());
#if SDL_VERSION_ATLEAST(2, 0, 5)
    // The window manager keeps an owned window above its owner.
    if (window->Owner) SDL_SetWindowModalFor(window->Sdl, window->Owner->Sdl);
#endif
    std::lock_guard lock(sdl::WindowsMutex());
    sdl::Windows().push_back(window.get());
    return window.release();
}

std::string NoDisplayReason() {
    if (sdl::EnsureVideo()) return {};
    sdl::StartState& s = sdl::Start();
    std::lock_guard lock(s.Lock);
    return s.NoDisplay;
}

bool AdjustOuterSize(std::uint32_t style, int clientWidth, int clientHeight, int& outerWidth,
                     int& outerHeight) {
    if (style & StyleCaption) return false;
    outerWidth = clientWidth;
    outerHeight = clientHeight;
    return true;
}

void ScreenSize(int& width, int& height) {
    width = height = 0;
    SDL_Rect bounds;
    if (sdl::EnsureVideo() && SDL_GetDisplayBounds(0, &bounds) == 0) {
        width = bounds.w;
        height = bounds.h;
    }
}

IntRect WorkArea() {
    SDL_Rect bounds;
    if (sdl::EnsureVideo() && SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 &&
        bounds.h > 0)
        return {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    IntRect screen;
    ScreenSize(screen.Right, screen.Bottom);
    return screen;
}

void ShowWindow(WindowHandle window, ShowMode mode) {
    BRIXEL_UI_THREAD_ONLY(sdl::OnMainThread());
    PlatformWindow* w = Live(window);
    if (!w) return;
    switch (mode) {
        case ShowMode::Show:
            sdl::BoundMapWait(w->Sdl, &SDL_ShowWindow);
            if (w->MovedBeforeShown) {
                int x, y;
                SDL_GetWindowPosition(w->Sdl, &x, &y);
                SDL_SetWindowPosition(w->Sdl, x, y);
                w->MovedBeforeShown = false;
            }
            break;
        case ShowMode::Restore:
            sdl::BoundMapWait(w->Sdl, &SDL_ShowWindow);
            sdl::BoundMapWait(w->Sdl, &SDL_RestoreWindow);
            break;
        case ShowMode::Minimise:
            sdl::BoundMapWait(w->Sdl, &SDL_ShowWindow);
            SDL_MinimizeWindow(w->Sdl);
            break;
    }
    w->Shown = true;
}

void MoveWindow(WindowHandle window, int x, int y) {
    BRIXEL_UI_THREAD_ONLY(sdl::OnMainThread());
    PlatformWindow* w = Live(window);
    if (!w) return;
    int top, left, bottom, right;
    sdl::Borders(w, top, left, bottom, right);
    SDL_SetWindowPosition(w->Sdl, x + left, y + top);
    if (!w->Shown) w->MovedBeforeShown = true;
}

bool SetCaption(WindowHandle window, std::string_view text, std::uint32_t timeoutMs) {
    PlatformWindow* w = Live(window);
    if (!w) return false;
    const std::uint64_t number = w->Caption.Leave(std::string(text));
    if (sdl::OnMainThread()) {
        sdl::ApplyPendingTitle(w);
        return true;
    }
    // Window calls belong to the main thread: hand the text over and wait
    // at most the time-out for it to be taken.
    sdl::Post(sdl::CodeCaption, w);
    return w->Caption.WaitApplied(number, timeoutMs);
}

void EnableWindow(WindowHandle window, bool enabled) {
    BRIXEL_UI_THREAD_ONLY(sdl::OnMainThread());
    PlatformWindow* w = Live(window);
    if (!w) return;
    w->Enabled = enabled;
    // A disabled window cannot go on holding the pointer.
    if (!enabled && sdl::OnMainThread()) sdl::CancelCapture(w);
}

bool IsWindowEnabled(WindowHandle window) {
    PlatformWindow* w = Live(window);
    return w && w->Enabled;
}

void ActivateWindow(WindowHandle window) {
    BRIXEL_UI_THREAD_ONLY(sdl::OnMainThread());
    PlatformWindow* w = Live(window);
    if (!w || !w->Shown) return;
    SDL_RaiseWindow(w->Sdl);
    // The window manager may refuse an application's request for the
    // keyboard (focus-stealing prevention), and it does not always hand the
    // keyboard back to the owner when a modal window it owned closes: take
    // it directly, while the window is shown.
    SDL_SetWindowInputFocus(w->Sdl);
}

void PlaceBehind(WindowHandle window, WindowHandle front) {
    BRIXEL_UI_THREAD_ONLY(sdl::OnMainThread());
    PlatformWindow* back = Live(window);
    PlatformWindow* w = Live(front);
    if (!back || !w || back == w) return;
    // X offers no "directly behind": raising the front window over the other
    // has the same effect on the pair. A hidden front window comes up on top
    // when it is shown.
    if (w->Shown && back->Shown) SDL_RaiseWindow(w->Sdl);
}

bool IsWindow(WindowHandle window) { return sdl::IsLive(window); }

IntRect ClientRect(WindowHandle window) {
    PlatformWindow* w = Live(window);
    if (!w) return {};
    int width = 0, height = 0;
    SDL_GetWindowSize(w->Sdl, &width, &height);
    return {0, 0, width, height};
}

IntRect WindowRect(WindowHandle window) {
    PlatformWindow* w = Live(window);
    if (!w) return {};
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(w->Sdl, &x, &y);
    SDL_GetWindowSize(w->Sdl, &width, &height);
    int top, left, bottom, right;
    sdl::Borders(w, top, left, bottom, right);
    return {x - left, y - top, x + width + right, y + height + bottom};
}

void ScreenToClient(WindowHandle window, int& x, int& y) {
    PlatformWindow* w = Live(window);
    if (!w) return;
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(w->Sdl, &wx, &wy);
    x -= wx;
    y -= wy;
}

void PostClose(WindowHandle window) {
    if (sdl::IsLive(window)) sdl::Post(sdl::CodeClose, window);
}

void PostTask(WindowHandle window) {
    if (sdl::IsLive(window)) sdl::Post(sdl::CodeTask, window);
}

void DestroyWindow(WindowHandle window) {
    PlatformWindow* w = Live(window);
    if (!w) return;
    if (w->Handler && !w->Destroying) {
        w->Destroying = true;
        Message m;
        m.Kind = MessageKind::Destroy;
        sdl::Send(w, m);  // the handler may destroy the window itself
        if (!w->Alive) return;
    }
    sdl::ForgetCapture(w);
    SDL_Window* native = w->Sdl;
    {
        std::lock_guard lock(sdl::WindowsMutex());
        w->Alive = false;
        w->Handler = nullptr;
        w->Context = nullptr;
        for (PlatformWindow* other : sdl::Windows())
            if (other->Owner == w) other->Owner = nullptr;
    }
    w->Stage.Clear();
    w->Caption.Abandon();
    SDL_DestroyWindow(native);
    w->Sdl = nullptr;
}

void SetMessageHandler(WindowHandle window, MessageHandler handler, void* context) {
    PlatformWindow* w = Live(window);
    if (!w) return;
    w->Handler = handler;
    w->Context = context;
    // A detached engine window may free its surface at once.
    if (!handler) w->Stage.Clear();
    if (!handler || !w->Resizable) return;
    // The largest size the window may take, maximised or dragged.
    Message m;
    m.Kind = MessageKind::SizeLimits;
    if (sdl::Send(w, m) && m.MaxWidth > 0 && m.MaxHeight > 0) {
        int top, left, bottom, right;
        sdl::Borders(w, top, left, bottom, right);
        SDL_SetWindowMaximumSize(w->Sdl, std::max(1, m.MaxWidth - left - right),
                                 std::max(1, m.MaxHeight - top - bottom));
    }
}

}  // namespace brixel::platform
