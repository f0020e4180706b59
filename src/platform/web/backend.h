#pragma once
// State shared by the files of the web backend. Not part of the platform
// contract: only files of src/platform/web (and its contract driver) include it.
//
// Threads (an emscripten build with pthreads, main() proxied to a worker):
// - the browser's main thread owns the page: the canvases, the pointer and
//   key listeners, Web Audio and the file system's persistence. It runs only
//   the page glue (page.js) and the short calls of library.js, and takes no
//   lock but the input queue's;
// - the UI thread is the worker that runs main(). It makes the windows and
//   runs the message loop, which blocks on the input queue like a desktop
//   loop blocks on its display connection;
// - page work (drawing, measuring text, sounds) is a call proxied
//   synchronously to the browser's main thread, from whichever thread asks.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/common/windowregistry.h"
#include "platform/platform.h"

namespace brixel::platform {

struct PlatformWindow {
    bool Alive = true;        // UI thread writes; other threads read under the registry lock
    bool Destroying = false;  // DestroyWindow has sent Destroy and not finished yet
    std::atomic<bool> Enabled{true};
    bool Shown = false;
    std::uint32_t Style = 0;
    std::uint32_t Background = 0;
    WindowHandle Owner = nullptr;
    MessageHandler Handler = nullptr;
    void* Context = nullptr;
    // Geometry in page units (the page's own integer scale is applied by the
    // browser): outer rectangle and frame widths. Under the registry lock.
    IntRect Outer;
    int FrameSide = 0;
    int FrameTop = 0;
    int ClientWidth = 0;
    int ClientHeight = 0;
    // The presenting thread's RGBA scratch for the page (under PresentLock).
    std::mutex PresentLock;
    std::vector<std::uint8_t> Rgba;
    std::vector<std::int32_t> Boxes;
};

}  // namespace brixel::platform

namespace brixel::web {

using platform::PlatformWindow;
using platform::WindowHandle;
using Registry = platform::WindowRegistry<PlatformWindow>;

// The page's number for a window (its address: windows are never freed).
inline std::int32_t PageId(const PlatformWindow* w) {
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(w));
}

bool IsLive(const PlatformWindow* window);
// True on the thread that made the first window (the worker running main()).
bool OnUiThread();
void ClaimUiThread();

// Calls the window's handler; returns its answer (false without one). UI thread.
bool Send(PlatformWindow* window, platform::Message& message);

// Requests for the UI thread's loop.
enum class Code : std::uint8_t { Input, Close, Task, Wake, Quit, Paint, EndSession };

// Input kinds the page reports (page.js uses the same numbers).
enum InputKind : std::int32_t {
    InputMove = 0,
    InputDown = 1,   // Key: 0 left, 1 middle, 2 right (the page's button numbers)
    InputUp = 2,
    InputKeyDown = 3,  // Key: virtual key
    InputKeyUp = 4,
    InputChar = 5,     // Key: Windows-1252 character
    InputLeave = 6,    // the pointer left the page's windows
    InputViewport = 7, // the desktop's size changed to X x Y units
    InputVisibility = 8, // the page was shown (X 1) or hidden (X 0)
    InputRestore = 9,  // the player restored the minimised window through its bar
};

struct Request {
    Code Kind = Code::Wake;
    PlatformWindow* Window = nullptr;
    std::int32_t Input = 0;
    std::int32_t X = 0;  // page units, relative to the desktop's top-left
    std::int32_t Y = 0;
    std::uint32_t Key = 0;
    std::int32_t Value = 0;  // the quit code
};

// Queues a request and wakes the UI thread. Any thread, the browser's main
// thread included (it holds the queue's lock only for the push).
void Post(const Request& request);
// Dispatches every queued request without waiting; returns how many. A quit
// request stays queued. UI thread.
int DispatchPending();

// Forgets the pointer capture of a window that is going away. UI thread.
void ForgetWindowInput(PlatformWindow* window);
// Takes the pointer capture from the window, which gets CaptureChanged.
void CancelCapture(PlatformWindow* window);
// The window that gets the keys. UI thread.
void SetActive(PlatformWindow* window);
// No window gets the keys if `window` did. UI thread.
void Deactivate(PlatformWindow* window);

// The colour the page shows at a client position, 0x00BBGGRR; false when it
// cannot be read. Any thread.
bool ShownPixel(WindowHandle window, int x, int y, std::uint32_t& colour);

}  // namespace brixel::web

// The page side (library.js): every call runs on the browser's main thread,
// proxied synchronously from the calling thread.
extern "C" {
void brixel_web_create(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t outerWidth,
                       std::int32_t outerHeight, std::int32_t side, std::int32_t top,
                       std::int32_t clientWidth, std::int32_t clientHeight,
                       std::uint32_t background, const char* title, std::int32_t captioned);
// shown 0: minimised (the frame hidden, the page's bar for it shown).
void brixel_web_show(std::int32_t id, std::int32_t shown);
void brixel_web_move(std::int32_t id, std::int32_t x, std::int32_t y);
void brixel_web_title(std::int32_t id, const char* title);
void brixel_web_raise(std::int32_t id);
void brixel_web_place_behind(std::int32_t id, std::int32_t front);
void brixel_web_destroy(std::int32_t id);
void brixel_web_put(std::int32_t id, const std::int32_t* boxes, std::int32_t count,
                    const std::uint8_t* rgba, double startedMs, double frameMs);
std::int32_t brixel_web_pixel(std::int32_t id, std::int32_t x, std::int32_t y);
void brixel_web_screen(std::int32_t* size);
void brixel_web_advances(const char* font, double scaleX, float* advances);
void brixel_web_text(const char* font, double scaleX, const std::uint8_t* codes,
                     const std::int32_t* xs, std::int32_t count, std::int32_t baseline,
                     std::int32_t width, std::int32_t height, std::uint8_t* coverage);
void brixel_web_play(const char* path);
std::int32_t brixel_web_open(const char* address);
std::int32_t brixel_web_copy(const char* text);
// The page's local date as year * 10000 + month * 100 + day.
std::int32_t brixel_web_today();
// Opens the browser's share sheet with the text: 0 where it has none.
std::int32_t brixel_web_share(const char* text);
void brixel_web_message(const char* text);
void brixel_web_ended();
}
