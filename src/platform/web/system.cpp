// Clock, sound, folders, the message box and web addresses on the page.

#include <emscripten/emscripten.h>
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/web/backend.h"

namespace brixel::web {
namespace {

struct MessageBox {
    std::mutex Lock;
    std::condition_variable Closed;
    std::uint64_t Shown = 0;
    std::uint64_t Done = 0;
};

MessageBox& Box() {
    static auto& box = *new MessageBox;
    return box;
}

}  // namespace
}  // namespace brixel::web

// Called by the page on the browser's main thread when its message box is closed.
extern "C" EMSCRIPTEN_KEEPALIVE void brixel_web_message_done() {
    auto& box = brixel::web::Box();
    {
        std::lock_guard lock(box.Lock);
        ++box.Done;
    }
    box.Closed.notify_all();
}

namespace brixel::platform {

std::uint32_t NowMs() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// The page's Date, read on the browser's main thread.
LocalDate TodayLocalDate() {
    const std::int32_t packed = brixel_web_today();
    if (packed <= 0) return {};
    return {packed / 10000, packed / 100 % 100, packed % 100};
}

// The program cancels no thread. A worker thread that could be cancelled
// waits (on a condition variable, a mutex, a join) in 100 ms slices to look
// for a cancel, waking 10 times a second with nothing to do; one that
// cannot sleeps whole until it is woken.
void ThreadStarted() { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr); }

// The browser's timers are what they are.
void PreciseTimerWanted(bool) {}

// The page plays the file through Web Audio once the player has touched the
// page (browsers allow sound only after a gesture); before that, and while
// another sound plays, the request is dropped.
void PlayWave(const std::string& path) { brixel_web_play(path.c_str()); }

// The site's files are packed at the root of the program's file system.
std::string ExecutableDirectory() { return "/"; }

char PathSeparator() { return '/'; }

void ShowMessage(WindowHandle, std::string_view text) {
    auto& box = web::Box();
    std::uint64_t number = 0;
    {
        std::lock_guard lock(box.Lock);
        number = ++box.Shown;
    }
    brixel_web_message(std::string(text).c_str());
    std::unique_lock lock(box.Lock);
    box.Closed.wait(lock, [&] { return box.Done >= number; });
}

bool OpenWebAddress(const std::string& address) { return brixel_web_open(address.c_str()) != 0; }

bool SetClipboardText(std::string_view utf8) {
    const std::string text(utf8);
    return brixel_web_copy(text.c_str()) != 0;
}

bool ShareText(std::string_view utf8) {
    const std::string text(utf8);
    return brixel_web_share(text.c_str()) != 0;
}

}  // namespace brixel::platform
