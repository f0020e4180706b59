#pragma once
// State shared by the files of the SDL backend. Not part of the platform
// contract: only files of src/platform/sdl include it.

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/captionhandover.h"
#include "platform/common/staging.h"
#include "platform/common/windowregistry.h"
#include "platform/platform.h"

namespace brixel::platform {

struct PlatformWindow {
    SDL_Window* Sdl = nullptr;
    std::uint32_t SdlId = 0;
    bool Alive = true;        // main thread writes; other threads read under WindowsMutex()
    bool Destroying = false;  // DestroyWindow has sent Destroy and not finished yet
    std::atomic<bool> Enabled{true};  // read on any thread
    bool Shown = false;
    // A move requested before the window was first shown: applied again once
    // it is mapped, since a window manager places a newly mapped window by its
    // creation hints and ignores moves made while it was unmapped.
    bool MovedBeforeShown = false;
    bool Borderless = true;
    bool Resizable = false;
    bool Painted = false;     // something was presented since the window was made
    std::uint8_t ButtonsDown = 0;  // main thread: buttons pressed on this window, by SDL number
    std::uint32_t Style = 0;
    std::uint32_t Background = 0;
    WindowHandle Owner = nullptr;
    MessageHandler Handler = nullptr;
    void* Context = nullptr;

    // What waits to be presented, noted on any thread and shown on the main
    // thread, which reads the engine's surface then (under the presentation
    // lock) straight into the window surface.
    PresentationStage Stage{RowOrder::TopDown, StageKeeps::Surface};

    // Caption handed over from other threads.
    CaptionHandover<std::string> Caption;
};

}  // namespace brixel::platform

namespace brixel::sdl {

using platform::PlatformWindow;
using platform::WindowHandle;

// Requests that other threads hand to the main thread.
enum UserCode : std::int32_t { CodePresent = 1, CodeWake, CodeQuit, CodeClose, CodeCaption, CodeTask };

struct Posted {
    UserCode Code = CodeWake;
    PlatformWindow* Window = nullptr;  // stale handles stay valid to test (never freed)
    std::intptr_t Value = 0;           // the quit code
};

// Initialises SDL's event queue (and video when asked) once; the first
// successful video start fixes the main thread. False when SDL cannot start.
bool EnsureEvents();
bool EnsureVideo();
bool OnMainThread();
// Starts or stops other SDL subsystems (audio) under the same start-up lock.
bool StartSubsystem(std::uint32_t flags);
void StopSubsystem(std::uint32_t flags);

// Queues a request for the main thread and wakes it. Any thread; never calls
// into SDL (see wakeup.cpp for why).
void Post(UserCode code, PlatformWindow* window = nullptr, std::intptr_t value = 0);
// The oldest queued request. Main thread.
bool TakePosted(Posted& request);
// Queues a request again at the front. Main thread.
void PostFirst(const Posted& request);
// Makes a call that maps the window (SDL_ShowWindow, SDL_RestoreWindow),
// going on past a bound when the window manager does not map it (see
// mapwait.cpp). Main thread.
void BoundMapWait(SDL_Window* window, void (*call)(SDL_Window*));
// Learns the display connection of a new window, so that waits can block on
// it. Main thread.
void WatchDisplay(SDL_Window* window);
// Blocks until the display connection or the queue's wake-up has input (or a
// short while, when the connection is unknown). Call only when SDL's queue
// and the request queue were both found empty. Main thread.
void WaitForInput();
// From the first message loop on, SIGINT and SIGTERM (unless ignored) become
// a termination request. Main thread.
void CatchTerminationSignals();
// True once for each termination request. Main thread.
bool TakeTerminationRequest();

// Guards the list of windows and their Alive flags against readers on other threads.
std::mutex& WindowsMutex();
// All windows ever made (destroyed ones stay, marked not Alive, so that stale
// handles remain safe to test).
std::vector<PlatformWindow*>& Windows();
// The live window with this SDL id, or nullptr. Main thread.
PlatformWindow* FindBySdlId(std::uint32_t id);
bool IsLive(const PlatformWindow* window);

// Calls the window's handler; returns its answer (false without a handler).
// Main thread.
bool Send(PlatformWindow* window, platform::Message& message);

// Shows what was staged for the window. Main thread.
void FlushPresentation(PlatformWindow* window);
// Applies a caption handed over from another thread. Main thread.
void ApplyPendingTitle(PlatformWindow* window);
// Forgets the pointer capture of a window that is going away. Main thread.
void ForgetCapture(PlatformWindow* window);
// Takes the pointer capture from the window, which gets CaptureChanged.
// Main thread.
void CancelCapture(PlatformWindow* window);
// Translates one SDL event into messages and dispatches them. Main thread.
void HandleEvent(const SDL_Event& event);
// Carries out one request posted by another thread. Returns false for the
// quit request, with its code. Main thread.
bool HandlePosted(const Posted& request, int& quitCode);
// Hit-test callback installed on every window.
SDL_HitTestResult HitTest(SDL_Window* window, const SDL_Point* area, void* data);

}  // namespace brixel::sdl
