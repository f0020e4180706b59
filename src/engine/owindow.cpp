// OWindow: construction, the tick thread, platform messages, closing and
// input routing. Composition is in owindowscene.cpp.

#include "engine/owindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <optional>
#include <thread>

#include "engine/oclip.h"
#include "engine/ocontrol.h"
#include "engine/oedit.h"
#include "engine/ogroup.h"

namespace brixel {

std::uint32_t WindowBackground = 0;
std::uint32_t WindowStyle = WindowFrame;
int WindowWidth = 800;
int WindowHeight = 600;
std::uint32_t WindowPlacement = 15;
int WindowScale = 1;
bool AutoStartTickThread = true;

namespace {

void TickThreadMain();

// Process-wide engine state. It is never destroyed, so that a tick thread left
// behind at exit (see EndThread) never meets a destroyed lock; a reaper
// object ends a thread still running when the process's static objects are
// torn down.
struct EngineState {
    std::recursive_mutex Lock;
    std::mutex QuitMutex;
    std::condition_variable QuitEvent;
    bool QuitSignalled = false;
    // A window joined the tick list: the thread's wait, computed without it,
    // ends early. Under QuitMutex.
    bool TickListGrew = false;
    // Nothing of the program can be seen: no ticks until it can. Written on
    // the UI thread from platform::AppVisible; under QuitMutex.
    bool Hidden = false;
    // The last pass found no work (TickWaitForWork) and nothing has woken
    // the ticks since; set and cleared by passes, under the engine lock and
    // QuitMutex. WorkArrived ends the thread's sleep, under QuitMutex.
    bool AwaitingWork = false;
    bool WorkArrived = false;
    // When the last pass's pace would bring the next one (platform clock).
    std::uint32_t NextDue = 0;
    // The tick list as the pass began, kept when a window leaves during it.
    bool PassRunning = false;
    bool TickListKept = false;
    std::vector<OWindow*> TickListAtPass;
    bool ThreadFinished = false;
    std::thread Thread;
    bool ThreadExists = false;
    std::optional<std::thread::id> UiThreadId;
    std::vector<OWindow*> WindowList;  // under Lock
    std::vector<OWindow*> TickList;    // under Lock

    // Signals the tick thread to end and, unless called on the tick thread
    // itself, waits at most a second for it: a thread stuck behind the engine
    // lock held by the caller is left behind rather than waited for forever.
    // A thread is never joined from itself: there it returns at once, and the
    // thread ends after its current pass.
    void EndThread() {
        std::unique_lock l(QuitMutex);
        QuitSignalled = true;
        QuitEvent.notify_all();
        if (!Thread.joinable() || Thread.get_id() == std::this_thread::get_id()) return;
        const bool ended = QuitEvent.wait_for(l, std::chrono::milliseconds(1000),
                                              [this] { return ThreadFinished; });
        l.unlock();
        if (ended)
            Thread.join();
        else
            Thread.detach();
    }

    // Starts the tick thread unless one runs that has not been told to end;
    // one that is ending is reaped first. UI thread.
    void StartThread() {
        {
            std::lock_guard l(QuitMutex);
            if (ThreadExists && !QuitSignalled) return;
        }
        if (Thread.joinable()) EndThread();
        std::lock_guard l(QuitMutex);
        QuitSignalled = false;
        ThreadFinished = false;
        Thread = std::thread(TickThreadMain);
        ThreadExists = true;
    }

    // Takes the backend's answer; a tick thread asleep for a hidden program
    // wakes when it can be seen again. UI thread.
    void FollowVisibility() {
        const bool hidden = !platform::AppVisible();
        std::lock_guard l(QuitMutex);
        if (Hidden == hidden) return;
        Hidden = hidden;
        if (!hidden) WorkArrived = true;
        QuitEvent.notify_all();
    }

    // Ends a sleep for work, or the one that follows the pass running now
    // (which may have looked for the work before it came). A thread ticking
    // at its pace ignores it. Caller holds QuitMutex.
    void Wake() {
        AwaitingWork = false;
        WorkArrived = true;
        QuitEvent.notify_all();
    }
};

// Ends the tick thread when static objects are torn down, on whichever thread
// called exit (a library's fatal-error handler may call it on the tick thread
// itself, where EndThread only signals).
struct TickThreadReaper {
    EngineState& State;
    ~TickThreadReaper() { State.EndThread(); }
};

EngineState& Engine() {
    static auto& state = *new EngineState;
    static const TickThreadReaper reaper{state};
    return state;
}

bool Listed(const std::vector<OWindow*>& list, const OWindow* w) {
    return std::find(list.begin(), list.end(), w) != list.end();
}

void Unlist(std::vector<OWindow*>& list, const OWindow* w) {
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

void TickThreadMain() {
    platform::ThreadStarted();
    EngineState& e = Engine();
    std::uint32_t wait = 0;
    const auto timedWait = [&e](std::unique_lock<std::mutex>& l, std::uint32_t ms) {
        e.QuitEvent.wait_for(l, std::chrono::milliseconds(ms),
                             [&e] { return e.QuitSignalled || e.TickListGrew; });
    };
    for (;;) {
        const bool paced = wait != TickWaitUntilShown && wait != TickWaitForWork;
        platform::PreciseTimerWanted(paced);
        {
            std::unique_lock l(e.QuitMutex);
            if (!paced) {
                // No timer: a hidden program or nothing to tick.
                e.QuitEvent.wait(l, [&e] { return e.QuitSignalled || e.TickListGrew || e.WorkArrived; });
                // Work that starts soon after the last pass waits for the
                // pass its pace was due to bring, as if the thread had never
                // slept: the same ticks as without the sleep.
                const auto early = static_cast<std::int32_t>(e.NextDue - platform::NowMs());
                if (wait == TickWaitForWork && !e.QuitSignalled && !e.TickListGrew && early > 0)
                    timedWait(l, static_cast<std::uint32_t>(early));
            } else {
                timedWait(l, wait);
            }
            if (e.QuitSignalled) break;
            e.TickListGrew = false;
        }
        EngineGuard guard(e.Lock);
        wait = RunTickPass(platform::NowMs());
    }
    platform::PreciseTimerWanted(false);
    std::lock_guard l(e.QuitMutex);
    e.ThreadFinished = true;
    e.QuitEvent.notify_all();
}

// Ends the tick thread (EngineState::EndThread). On the tick thread itself it
// only signals; the thread is reaped by the next start or at exit.
void StopTickThread() {
    EngineState& e = Engine();
    e.EndThread();
    std::lock_guard l(e.QuitMutex);
    if (!e.Thread.joinable()) e.ThreadExists = false;
}

// Whether a tick of g would change anything: a clip that steps (a running
// clip with frames and a frame rate, inside its window) or a group that
// steps children of that kind. A stopped clip ticks nothing below it.
bool GraphHasTickWork(const OGraph* g) {
    if (!IsLiveGraph(g)) return false;
    if (auto* group = dynamic_cast<const OGroup*>(g)) {
        if (group->FrameRate <= 0) return false;
        return std::any_of(group->Frames.begin(), group->Frames.end(), GraphHasTickWork);
    }
    auto* clip = dynamic_cast<const OClip*>(g);
    if (!clip || clip->Stopped || !clip->Window || clip->FrameRate <= 0 || clip->Count == 0) return false;
    if (clip->Count > 1 || !clip->PendingCommands.empty()) return true;
    // One frame steps to itself: only its commands or its own ticks act.
    const OGraph* only = clip->Frames.empty() ? nullptr : clip->Frames.front();
    return IsLiveGraph(only) && (!only->Commands.empty() || GraphHasTickWork(only));
}

// Whether a window of the tick list that ticks has work. Engine lock held.
bool AnyTickWork(const EngineState& e) {
    return std::any_of(e.TickList.begin(), e.TickList.end(),
                       [](OWindow* w) { return !w->ModalBlocked && w->HasTickWork(); });
}

// Wakes a tick thread asleep for work when a window now has some. Engine
// lock held.
void WakeTicksIfWork() {
    EngineState& e = Engine();
    {
        std::lock_guard l(e.QuitMutex);
        if (!e.AwaitingWork) return;
    }
    if (!AnyTickWork(e)) return;
    std::lock_guard l(e.QuitMutex);
    e.Wake();
}

// Position of the pointer relative to a control's top-left corner.
int RelX(const OControl* c, int x) { return static_cast<int>(std::trunc(x - c->Absolute.x)); }
int RelY(const OControl* c, int y) { return static_cast<int>(std::trunc(y - c->Absolute.y)); }

// Forgets the window in a graph that outlives it (persistent or shared) and
// in everything it contains, so that no pointer to the freed window remains.
void ForgetWindow(OGraph* g, const OWindow* w) {
    if (!IsLiveGraph(g)) return;
    if (g->Window == w) g->Window = nullptr;
    if (auto* clip = dynamic_cast<OClip*>(g))
        for (OGraph* f : clip->Frames) ForgetWindow(f, w);
}

bool IsButton(std::uint32_t key) {
    return key == platform::KeyLeftButton || key == platform::KeyRightButton ||
           key == platform::KeyMiddleButton;
}

// A focused push button answers Enter itself (it clicks on the key's
// release); an edit field does not, so Enter then means the default button.
bool TakesEnter(OControl* focus) {
    return dynamic_cast<OButton*>(focus) != nullptr && dynamic_cast<OEdit*>(focus) == nullptr;
}

// Clicks a dialog's default or cancel button as the pointer would: its click
// sound, then the window's OnCommand. False when there is no such button.
bool ClickByKey(OControl* button) {
    if (!IsLiveGraph(button) || !button->Visible) return false;
    button->Notify(button, OControl::NotifyClick);
    return true;
}

}  // namespace

std::recursive_mutex& EngineLock() { return Engine().Lock; }

namespace {

// The platform's frame style bits for the engine's WindowStyle value.
std::uint32_t PlatformStyle(std::uint32_t windowStyle) {
    std::uint32_t style = platform::StyleCaption | platform::StyleSystemMenu |
                          platform::StyleSizingBorder | platform::StyleMinimiseBox |
                          platform::StyleMaximiseBox;
    if (windowStyle & WindowNoCaption) style &= ~(platform::StyleCaption | platform::StyleSystemMenu);
    if (windowStyle & WindowNoSizingBorder) style &= ~platform::StyleSizingBorder;
    if (windowStyle & WindowFrame)
        style |= (windowStyle & WindowNoCaption) ? platform::StyleDialogFrame : platform::StyleThinBorder;
    return style;
}

}  // namespace

int FittingScale(int wanted, int width, int height, std::uint32_t windowStyle) {
    const platform::IntRect area = platform::WorkArea();
    const std::uint32_t style = PlatformStyle(windowStyle);
    int scale = std::max(wanted, 1);
    for (; scale > 1; --scale) {
        int outerWidth = width * scale, outerHeight = height * scale;
        platform::AdjustOuterSize(style, width * scale, height * scale, outerWidth, outerHeight);
        if (outerWidth <= area.Width() && outerHeight <= area.Height()) break;
    }
    return scale;
}

void WakeTicks() {
    EngineState& e = Engine();
    std::lock_guard l(e.QuitMutex);
    e.Wake();
}

bool TicksAwaitWork() {
    EngineState& e = Engine();
    std::lock_guard l(e.QuitMutex);
    return e.AwaitingWork;
}

bool TickThreadRunning() {
    std::lock_guard l(Engine().QuitMutex);
    return Engine().ThreadExists && !Engine().ThreadFinished;
}

std::uint32_t RunTickPass(std::uint32_t now) {
    EngineState& e = Engine();
    EngineGuard guard(e.Lock);
    {
        // Read under the engine lock, which the Visibility message's handler
        // holds: a pass that began before the program was hidden is the last.
        std::lock_guard l(e.QuitMutex);
        e.AwaitingWork = false;
        e.WorkArrived = false;
        if (e.Hidden) return TickWaitUntilShown;
    }
    int rate = 1;
    // The list is read in place; a window destroyed during the pass (Unlist
    // in Destroy) makes Destroy keep the list as it was, and the pass goes on
    // over that copy.
    e.PassRunning = true;
    const std::size_t count = e.TickList.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::vector<OWindow*>& windows = e.TickListKept ? e.TickListAtPass : e.TickList;
        OWindow* w = windows[i];
        if (e.TickListKept && !Listed(e.TickList, w)) continue;  // destroyed during this pass
        if (!w->ModalBlocked) w->OnTick(now);
        if (!e.TickListKept || Listed(e.TickList, w)) rate = std::max(rate, w->TickRate);
    }
    e.PassRunning = false;
    e.TickListKept = false;
    e.TickListAtPass.clear();
    const bool work = AnyTickWork(e);
    const std::uint32_t t1 = platform::NowMs();
    const double wait = 1000.0 / rate - static_cast<double>(t1 - now);
    const std::uint32_t paced = wait > 0 ? static_cast<std::uint32_t>(wait) : 0;
    std::lock_guard l(e.QuitMutex);
    e.NextDue = t1 + paced;
    if (work) return paced;
    e.AwaitingWork = true;
    return TickWaitForWork;
}

OWindow::OWindow(OWindow* parent) : Parent(parent) {
    EngineState& e = Engine();
    if (!e.UiThreadId) e.UiThreadId = std::this_thread::get_id();
    if (AutoStartTickThread) e.StartThread();
    EngineGuard guard(e.Lock);

    const std::uint32_t style = PlatformStyle(WindowStyle);
    Style = style;

    Scale = std::max(WindowScale, 1);
    const int wantedWidth = WindowWidth * Scale, wantedHeight = WindowHeight * Scale;
    int outerWidth = wantedWidth, outerHeight = wantedHeight;
    if (!platform::AdjustOuterSize(style, wantedWidth, wantedHeight, outerWidth, outerHeight)) {
        outerWidth = wantedWidth;
        outerHeight = wantedHeight;
    }
    int screenWidth = 0, screenHeight = 0;
    platform::ScreenSize(screenWidth, screenHeight);
    if (outerWidth == 0 || outerWidth > screenWidth) outerWidth = screenWidth;
    if (outerHeight == 0 || outerHeight > screenHeight) outerHeight = screenHeight;
    OuterWidth = outerWidth;
    OuterHeight = outerHeight;

    // Every present is made, and the back buffer changed, under the engine
    // lock: a backend that reads the back buffer later takes it too.
    platform::SetPresentationLock(&EngineLock());
    platform::WindowCreateParams params;
    params.Title = parent ? "Dialog window" : "Main window";
    params.Style = style;
    params.OuterWidth = outerWidth;
    params.OuterHeight = outerHeight;
    params.Owner = parent ? parent->Handle : nullptr;
    params.Background = WindowBackground;
    Handle = platform::CreateTopWindow(params);
    CreateFailed = Handle == nullptr;
    if (CreateFailed) return;
    // A program started hidden gets no Visibility message until it is shown.
    e.FollowVisibility();

    const platform::IntRect client = platform::ClientRect(Handle);
    ClientWidth = client.Width();
    ClientHeight = client.Height();
    LogicalWidth = ClientWidth / Scale;
    LogicalHeight = ClientHeight / Scale;
    AspectRatio = ClientHeight ? static_cast<float>(ClientWidth) / ClientHeight : 1.0f;
    const platform::IntRect outer = platform::WindowRect(Handle);
    OuterWidth = outer.Width();
    OuterHeight = outer.Height();
    platform::SetMessageHandler(Handle, &OWindow::WindowProc, this);
    if (parent && parent->Handle) {
        platform::PlaceBehind(parent->Handle, Handle);
        parent->SetModalBlocked(true);
    }

    // Back buffer: bottom-up rows of the logical width, one extra row below.
    const int bufferWidth = static_cast<int>(LogicalWidth);
    const int bufferHeight = static_cast<int>(LogicalHeight);
    BufferStride = ((24 * bufferWidth + 31) & ~31) / 8;
    BackBuffer.assign(static_cast<std::size_t>(BufferStride) * (bufferHeight + 1) + 4, 0);
    BackgroundBgr[0] = static_cast<std::uint8_t>(WindowBackground >> 16);
    BackgroundBgr[1] = static_cast<std::uint8_t>(WindowBackground >> 8);
    BackgroundBgr[2] = static_cast<std::uint8_t>(WindowBackground);
    BackgroundRow.resize(static_cast<std::size_t>(bufferWidth) * 3);
    for (int x = 0; x < bufferWidth; ++x)
        std::copy(BackgroundBgr, BackgroundBgr + 3, BackgroundRow.begin() + 3 * x);
    ORECT all{0, 0, LogicalWidth, LogicalHeight + 1};
    FillBackground(all);

    e.WindowList.push_back(this);
    PlaceWindow();
    platform::ShowWindow(Handle, platform::ShowMode::Show);
}

OWindow::~OWindow() = default;

void OWindow::PlaceWindow() {
    platform::IntRect ref;
    if (Parent && Parent->Handle) {
        ref = platform::WindowRect(Parent->Handle);
    } else {
        platform::ScreenSize(ref.Right, ref.Bottom);
    }
    if (WindowPlacement == 0 || LogicalWidth == 0 || LogicalHeight == 0) return;
    double x = ref.Left, y = ref.Top;
    if (WindowPlacement & 3) x = ref.Left + (ref.Width() - ClientWidth) * 0.5;
    if (WindowPlacement & 12) y = ref.Top + (ref.Height() - ClientHeight) * 0.5;
    platform::MoveWindow(Handle, static_cast<int>(x), static_cast<int>(y));
}

bool OWindow::OnCreate() {
    EngineGuard guard(EngineLock());
    Stopped = false;
    if (TickRate <= 0) TickRate = 1;
    // Without the thread (tests driving RunTickPass) the window still joins.
    EngineState& e = Engine();
    if ((e.ThreadExists || !AutoStartTickThread) && !Listed(e.TickList, this)) {
        e.TickList.push_back(this);
        // A thread that found no window waits a whole second (the rate of an
        // empty list): this window's first tick must not wait for that.
        std::lock_guard l(e.QuitMutex);
        e.TickListGrew = true;
        // The next pass comes at once: the thread no longer waits for work.
        e.AwaitingWork = false;
        e.QuitEvent.notify_all();
    }
    Redraw();
    return true;
}

bool OWindow::OnClose() {
    EngineGuard guard(EngineLock());
    Closing = true;
    Stopped = true;
    PendingNotifies.clear();
    std::vector<OGraph*> graphs;
    graphs.swap(Graphs);
    for (OGraph* g : graphs)
        if (IsLiveGraph(g)) g->Release();
    std::vector<OControl*> controls = Controls;
    for (OControl* c : controls)
        if (IsLiveGraph(c)) c->Release();
    Controls.clear();
    EnterButton = EscapeButton = nullptr;
    // Persistent and shared graphs survive; they must not keep pointing at
    // this window once it is freed.
    for (OGraph* g : graphs) ForgetWindow(g, this);
    for (OControl* c : controls) ForgetWindow(c, this);
    return true;
}

void OWindow::OnCloseQuery(bool&) {}

void OWindow::OnEndSession() {}

void OWindow::OnTick(std::uint32_t now) {
    EngineGuard guard(EngineLock());
    if (((now - LastTick) * static_cast<std::uint32_t>(TickRate)) / 1000u < 1) return;
    LastTick = now;
    if (Stopped) return;
    TickGraphs(now);
    Redraw();
}

void OWindow::TickGraphs(std::uint32_t now) {
    const auto tickEach = [this, now](TickingList which, auto& list) {
        Ticking = which;
        const std::size_t count = list.size();
        for (std::size_t i = 0; i < count; ++i) {
            OGraph* g = TickKeptValid ? TickKept[i] : list[i];
            if (IsLiveGraph(g) && g->Window == this) g->Tick(now);
        }
        Ticking = TickingList::None;
        TickKeptValid = false;
        TickKept.clear();
    };
    tickEach(TickingList::Graphs, Graphs);
    tickEach(TickingList::Controls, Controls);
}

void OWindow::KeepTickingList() {
    if (Ticking == TickingList::None || TickKeptValid) return;
    if (Ticking == TickingList::Graphs)
        TickKept.assign(Graphs.begin(), Graphs.end());
    else
        TickKept.assign(Controls.begin(), Controls.end());
    TickKeptValid = true;
}

bool OWindow::HasTickWork() {
    if (Stopped) return false;
    // Changes reported since the last Redraw are drawn by the next tick.
    if (!PendingNotifies.empty() || !DirtyRects.empty()) return true;
    return std::any_of(Graphs.begin(), Graphs.end(), [this](OGraph* g) { return GraphHasTickWork(g) && g->Window == this; }) ||
           std::any_of(Controls.begin(), Controls.end(), [this](OControl* c) { return GraphHasTickWork(c) && c->Window == this; });
}

void OWindow::OnCaptureChanged() { SetCaptureControl(nullptr); }

void OWindow::OnMouseLeave() {}

void OWindow::OnMouseMove(int x, int y) {
    EngineGuard guard(EngineLock());
    RouteMove(x, y);
}

void OWindow::RouteMove(int x, int y) {
    if (CaptureControl) {
        CaptureControl->OnMouseMove(RelX(CaptureControl, x), RelY(CaptureControl, y));
        return;
    }
    const std::vector<OControl*> controls = Controls;
    for (OControl* c : controls) {
        if (!IsLiveGraph(c)) continue;
        const int rx = RelX(c, x), ry = RelY(c, y);
        if (!c->HitTest(rx, ry)) continue;
        c->OnMouseMove(rx, ry);
        if (CaptureControl) return;
    }
}

void OWindow::OnKeyDown(std::uint32_t key, int x, int y) {
    EngineGuard guard(EngineLock());
    if (key == platform::KeyReturn && !TakesEnter(FocusControl) && ClickByKey(EnterButton))
        return;
    if (key == platform::KeyEscape && ClickByKey(EscapeButton)) return;
    if (IsButton(key)) CatchUpPointer(x, y);
    if (IsButton(key) && CaptureControl) {
        CaptureControl->OnKeyDown(key, RelX(CaptureControl, x), RelY(CaptureControl, y));
    } else if (FocusControl && !IsButton(key)) {
        FocusControl->OnKeyDown(key, RelX(FocusControl, x), RelY(FocusControl, y));
    } else if (key == platform::KeyTab && !FocusControl) {
        FocusByTab();
    }
}

void OWindow::CatchUpPointer(int x, int y) {
    if (CaptureControl && CaptureControl->HitTest(RelX(CaptureControl, x), RelY(CaptureControl, y)))
        return;
    // The control the pointer left hears the move again and lets the
    // pointer go (unless it is held down), or there was none to hear it:
    // then the controls under the pointer hear it and one takes the capture.
    OControl* const left = CaptureControl;
    RouteMove(x, y);
    if (left && !CaptureControl) RouteMove(x, y);
}

void OWindow::OnKeyUp(std::uint32_t key, int x, int y) {
    EngineGuard guard(EngineLock());
    if (IsButton(key) && CaptureControl) {
        CaptureControl->OnKeyUp(key, RelX(CaptureControl, x), RelY(CaptureControl, y));
    } else if (FocusControl && !IsButton(key)) {
        FocusControl->OnKeyUp(key, RelX(FocusControl, x), RelY(FocusControl, y));
    }
}

void OWindow::OnChar(std::uint8_t character) {
    EngineGuard guard(EngineLock());
    if (FocusControl) FocusControl->OnChar(character);
}

void OWindow::OnCommand(OControl* sender, std::uint16_t code) {
    if (Parent) Parent->OnCommand(sender, code);
}

void OWindow::Destroy() {
    EngineState& e = Engine();
    bool quit = false;
    {
        EngineGuard guard(e.Lock);
        if (e.PassRunning && !e.TickListKept && Listed(e.TickList, this)) {
            e.TickListAtPass = e.TickList;
            e.TickListKept = true;
        }
        Unlist(e.TickList, this);
        CaptureControl = nullptr;
        FocusControl = nullptr;
        Closing = true;
        if (Parent && Listed(e.WindowList, Parent)) {
            OWindow* parent = Parent;
            Parent = nullptr;
            parent->SetModalBlocked(false);
        }
        if (Handle) {
            platform::SetMessageHandler(Handle, nullptr, nullptr);
            platform::DestroyWindow(Handle);
        }
        OnClose();
        Handle = nullptr;
        BackBuffer.clear();
        BackgroundRow.clear();
        Caption.clear();
        quit = QuitOnDestroy;
        Unlist(e.WindowList, this);
        delete this;
    }
    if (quit) {
        StopTickThread();
        if (e.UiThreadId)
            platform::PostQuit(0);
        else
            std::exit(0);
    }
}

void OWindow::Close() {
    if (Handle) platform::PostClose(Handle);
}

void OWindow::SetCaption(std::string_view text) {
    Caption = std::string(text);
    if (Handle)
        platform::SetCaption(Handle, Caption, static_cast<std::uint32_t>(1000 / (TickRate + 1)));
}

void OWindow::SetRestored(bool restored) {
    if (Handle)
        platform::ShowWindow(Handle,
                             restored ? platform::ShowMode::Restore : platform::ShowMode::Minimise);
}

void OWindow::SetModalBlocked(bool blocked) {
    EngineGuard guard(EngineLock());
    if (Handle) platform::EnableWindow(Handle, !blocked);
    ModalBlocked = blocked;
    if (!blocked && Handle) platform::ActivateWindow(Handle);
    // Its ticks resume: an animation it holds goes on.
    if (!blocked) WakeTicksIfWork();
}

// Rounds down, not toward zero: a pointer one pixel left of or above a
// scaled window must stay outside it (logical -1, not 0).
void OWindow::ToLogical(int clientX, int clientY, int& x, int& y) const {
    x = ClientWidth > 0 ? static_cast<int>(std::floor(clientX * LogicalWidth / ClientWidth)) : clientX;
    y = ClientHeight > 0 ? static_cast<int>(std::floor(clientY * LogicalHeight / ClientHeight))
                         : clientY;
}

namespace {

// True on the thread that made the first window (or before there is one).
bool OnEngineUiThread() {
    const EngineState& e = Engine();
    return !e.UiThreadId || *e.UiThreadId == std::this_thread::get_id();
}

}  // namespace

void OWindow::RunOnUiThread(std::function<void()> work) {
    EngineGuard guard(EngineLock());
    if (OnEngineUiThread()) {
        work();
        return;
    }
    UiWork.push_back(std::move(work));
    if (UiWork.size() == 1 && Handle) platform::PostTask(Handle);
}

void OWindow::RefreshPointer() {
    RunOnUiThread([this] {
        int x = 0, y = 0;
        PointerPosition(x, y);
        OnMouseMove(x, y);
    });
}

void OWindow::PointerPosition(int& x, int& y) {
    int cx = 0, cy = 0;
    if (!Handle || !platform::PointerPosition(Handle, cx, cy)) {
        x = y = 0;
        return;
    }
    ToLogical(cx, cy, x, y);
}

void OWindow::SetCaptureControl(OControl* control) {
    EngineGuard guard(EngineLock());
    if (control == CaptureControl) return;
    if (CaptureControl) CaptureControl->OnCaptureChanged(control);
    CaptureControl = control;
    if (Handle) {
        if (control)
            platform::SetCapture(Handle);
        else if (platform::HasCapture(Handle))
            platform::ReleaseCapture();
    }
    if (control) control->OnCaptureChanged(control);
}

void OWindow::SetFocusControl(OControl* control) {
    EngineGuard guard(EngineLock());
    if (control && !control->Focusable) return;
    if (control == FocusControl) return;
    if (FocusControl) FocusControl->OnFocusChanged(control);
    FocusControl = control;
    if (control) control->OnFocusChanged(control);
}

std::vector<OControl*> OWindow::TabStops() const {
    std::vector<OControl*> stops;
    for (OControl* c : Controls)
        if (IsLiveGraph(c) && c->Focusable && c->Visible && c->Available()) stops.push_back(c);
    std::stable_sort(stops.begin(), stops.end(), [](const OControl* a, const OControl* b) {
        return a->Absolute.y < b->Absolute.y;
    });
    // Rows from the top: a row takes the stops whose middle lies above the
    // bottom of its first (topmost) stop; each row then goes left to right.
    for (auto row = stops.begin(); row != stops.end();) {
        const double bottom = (*row)->Absolute.y + (*row)->Size.y;
        auto end = std::find_if(row + 1, stops.end(), [bottom](const OControl* c) {
            return c->Absolute.y + c->Size.y / 2 >= bottom;
        });
        std::stable_sort(row, end, [](const OControl* a, const OControl* b) {
            return a->Absolute.x < b->Absolute.x;
        });
        row = end;
    }
    return stops;
}

namespace {

// The Tab stop `step` places from the focused control's top-level owner,
// going round; from outside the stops, the first (step 1) or the last.
OControl* StopAfter(const std::vector<OControl*>& stops, OControl* focus, int step) {
    if (stops.empty()) return nullptr;
    OGraph* owner = focus;
    while (owner && IsLiveGraph(owner->Parent)) owner = owner->Parent;
    const auto at = std::find(stops.begin(), stops.end(), owner);
    const auto n = static_cast<std::ptrdiff_t>(stops.size());
    if (at == stops.end()) return step > 0 ? stops.front() : stops.back();
    return stops[static_cast<std::size_t>(((at - stops.begin()) + step + n) % n)];
}

}  // namespace

void OWindow::FocusNext() {
    EngineGuard guard(EngineLock());
    SetFocusControl(StopAfter(TabStops(), FocusControl, 1));
}

void OWindow::FocusPrevious() {
    EngineGuard guard(EngineLock());
    SetFocusControl(StopAfter(TabStops(), FocusControl, -1));
}

void OWindow::FocusByTab() {
    if (KeyModifiers & platform::ModifierShift)
        FocusPrevious();
    else
        FocusNext();
}

bool OWindow::WindowProc(void* context, platform::Message& message) {
    auto* self = static_cast<OWindow*>(context);
    if (!self) return false;
    std::unique_lock lock(EngineLock());
    const bool handled = self->HandleMessage(message, lock);
    // Whatever the message started (an animation, a clip, a caret) wakes a
    // tick thread that sleeps for want of work.
    if (lock.owns_lock()) WakeTicksIfWork();
    return handled;
}

bool OWindow::HandleMessage(platform::Message& m, std::unique_lock<std::recursive_mutex>& lock) {
    using platform::MessageKind;
    switch (m.Kind) {
        case MessageKind::Close: return VetoClose();
        case MessageKind::Destroy: return DestroyedByPlatform(lock);
        case MessageKind::Size:
            if (m.SizeType == platform::SizeKind::Restored) ReadSizes();
            return false;
        case MessageKind::Sizing: KeepAspectWhileSizing(m); return true;
        case MessageKind::SizeLimits:
            m.MaxWidth = OuterWidth;
            m.MaxHeight = OuterHeight;
            return true;
        case MessageKind::ZOrderChanging: StayBehindBlockedParent(m); return false;
        case MessageKind::Paint:
            Invalidate({0, 0, LogicalWidth, LogicalHeight});
            Redraw();
            return true;
        case MessageKind::Erase:
            // The next paint presents the whole buffer; nothing to erase first.
            return true;
        case MessageKind::CaptureChanged: OnCaptureChanged(); return false;
        case MessageKind::PointerMove: {
            int x = 0, y = 0;
            ToLogical(m.X, m.Y, x, y);
            OnMouseMove(x, y);
            return false;
        }
        case MessageKind::LeftButtonDown:
        case MessageKind::RightButtonDown:
        case MessageKind::MiddleButtonDown:
        case MessageKind::LeftButtonUp:
        case MessageKind::RightButtonUp:
        case MessageKind::MiddleButtonUp: RoutePointerButton(m); return false;
        case MessageKind::KeyDown:
        case MessageKind::KeyUp: RouteKey(m); return false;
        case MessageKind::Char: OnChar(static_cast<std::uint8_t>(m.Key & 0xFF)); return false;
        case MessageKind::PointerLeave: OnMouseLeave(); return false;
        case MessageKind::Task: RunUiWork(); return true;
        case MessageKind::FrameHitTest: return HitDragArea(m);
        case MessageKind::Visibility: Engine().FollowVisibility(); return true;
        case MessageKind::EndSession:
            OnEndSession();
            // The loop ends next: no tick may run while the program exits.
            lock.unlock();
            StopTickThread();
            return true;
    }
    return false;
}

bool OWindow::VetoClose() {
    if (Closing) return false;
    bool allow = true;
    OnCloseQuery(allow);
    return !allow;
}

bool OWindow::DestroyedByPlatform(std::unique_lock<std::recursive_mutex>& lock) {
    CaptureControl = nullptr;
    FocusControl = nullptr;
    if (Parent && Listed(Engine().WindowList, Parent)) Parent->SetModalBlocked(false);
    if (Closing) return false;
    Parent = nullptr;
    platform::SetMessageHandler(Handle, nullptr, nullptr);
    lock.unlock();
    Destroy();
    return true;
}

void OWindow::ReadSizes() {
    const platform::IntRect client = platform::ClientRect(Handle);
    ClientWidth = client.Width();
    ClientHeight = client.Height();
    const platform::IntRect outer = platform::WindowRect(Handle);
    OuterWidth = outer.Width();
    OuterHeight = outer.Height();
}

void OWindow::KeepAspectWhileSizing(platform::Message& m) const {
    // The client size the dragged frame asks for, corrected to the aspect
    // ratio along the axis that changed more.
    int wantedWidth = m.Rect.Width() - (OuterWidth - ClientWidth);
    int wantedHeight = m.Rect.Height() - (OuterHeight - ClientHeight);
    if (std::abs(wantedWidth - ClientWidth) > std::abs(wantedHeight - ClientHeight))
        wantedHeight = static_cast<int>(wantedWidth / AspectRatio);
    else
        wantedWidth = static_cast<int>(wantedHeight * AspectRatio);
    int outerWidth = wantedWidth, outerHeight = wantedHeight;
    platform::AdjustOuterSize(Style, wantedWidth, wantedHeight, outerWidth, outerHeight);
    // The dragged edges move; the opposite ones stay.
    using platform::SizingEdge;
    switch (m.Edge) {
        case SizingEdge::Left:
        case SizingEdge::BottomLeft:
            m.Rect.Left = m.Rect.Right - outerWidth;
            m.Rect.Bottom = m.Rect.Top + outerHeight;
            break;
        case SizingEdge::Right:
        case SizingEdge::Bottom:
        case SizingEdge::BottomRight:
            m.Rect.Right = m.Rect.Left + outerWidth;
            m.Rect.Bottom = m.Rect.Top + outerHeight;
            break;
        case SizingEdge::Top:
        case SizingEdge::TopLeft:
            m.Rect.Left = m.Rect.Right - outerWidth;
            m.Rect.Top = m.Rect.Bottom - outerHeight;
            break;
        case SizingEdge::TopRight:
            m.Rect.Right = m.Rect.Left + outerWidth;
            m.Rect.Top = m.Rect.Bottom - outerHeight;
            break;
    }
}

void OWindow::StayBehindBlockedParent(const platform::Message& m) {
    if (Parent && Parent->Handle && platform::IsWindow(Parent->Handle) &&
        !platform::IsWindowEnabled(Parent->Handle) && m.InsertAfter == Handle &&
        m.Moved != Parent->Handle)
        platform::PlaceBehind(Parent->Handle, Handle);
}

void OWindow::RoutePointerButton(const platform::Message& m) {
    using platform::MessageKind;
    int x = 0, y = 0;
    ToLogical(m.X, m.Y, x, y);
    std::uint32_t key = platform::KeyMiddleButton;
    if (m.Kind == MessageKind::LeftButtonDown || m.Kind == MessageKind::LeftButtonUp)
        key = platform::KeyLeftButton;
    else if (m.Kind == MessageKind::RightButtonDown || m.Kind == MessageKind::RightButtonUp)
        key = platform::KeyRightButton;
    const bool down = m.Kind == MessageKind::LeftButtonDown ||
                      m.Kind == MessageKind::RightButtonDown ||
                      m.Kind == MessageKind::MiddleButtonDown;
    if (down)
        OnKeyDown(key, x, y);
    else
        OnKeyUp(key, x, y);
}

void OWindow::RouteKey(const platform::Message& m) {
    int x = 0, y = 0;
    PointerPosition(x, y);
    KeyModifiers = m.Modifiers;
    if (m.Kind == platform::MessageKind::KeyDown)
        OnKeyDown(m.Key, x, y);
    else
        OnKeyUp(m.Key, x, y);
}

void OWindow::RunUiWork() {
    // Work queued meanwhile waits for the Task message it posts.
    std::vector<std::function<void()>> work;
    work.swap(UiWork);
    for (auto& item : work)
        if (!Closing) item();
}

bool OWindow::HitDragArea(platform::Message& m) {
    int cx = m.X, cy = m.Y;
    platform::ScreenToClient(Handle, cx, cy);
    int x = 0, y = 0;
    ToLogical(cx, cy, x, y);
    if (x < DragArea.Left || x >= DragArea.Right || y < DragArea.Top || y >= DragArea.Bottom)
        return false;
    for (OControl* c : Controls)
        if (IsLiveGraph(c) && c->HitTest(RelX(c, x), RelY(c, y))) return false;
    m.Hit = platform::HitResult::Caption;
    return true;
}

}  // namespace brixel
