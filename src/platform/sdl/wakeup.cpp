// Requests from other threads to the main thread, the main thread's wait, and
// termination signals.
//
// SDL 2.26 on X11 wakes a main thread blocked in SDL_WaitEvent by sending an X
// event to one of its windows. An event pushed from the tick thread while the
// main thread destroyed that window made the X server answer BadWindow, and
// Xlib's default handler then ended the process from the tick thread. So no
// other thread calls into SDL's event queue: requests go into this backend's
// own queue, and one byte written to a pipe wakes the main thread, which waits
// in poll() on that pipe and on the X connection. Only the main thread talks
// to the X server about windows.
//
// SIGINT and SIGTERM set a flag and write to the same pipe; the loop then
// tells every window that the session ends and returns the quit message.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <SDL_syswm.h>

#include <cerrno>
#include <deque>

#include "platform/sdl/backend.h"

namespace brixel::sdl {
namespace {

// Without a known display connection (another video driver, or no window
// yet) the wait wakes this often to let SDL read its own sources.
constexpr int kUnwatchedWaitMs = 10;

struct WakeState {
    std::mutex Lock;
    std::deque<Posted> Queue;  // under Lock
    int ReadEnd = -1;
    int WriteEnd = -1;
    int DisplayFd = -1;        // main thread only
};

// Never destroyed: a late poster (the tick thread during exit, a signal)
// must still find it.
WakeState& Wake() {
    static auto& state = *[] {
        auto* s = new WakeState;
        int fds[2];
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
            s->ReadEnd = fds[0];
            s->WriteEnd = fds[1];
        }
        return s;
    }();
    return state;
}

volatile sig_atomic_t TerminationPending = 0;
int SignalWriteEnd = -1;  // set before the handlers are installed

// A full pipe already holds a wake-up, so a failed write loses nothing.
void WriteWakeByte(int fd) {
    if (fd < 0) return;
    const char byte = 1;
    const ssize_t written = write(fd, &byte, 1);
    (void)written;
}

void OnTerminationSignal(int) {
    const int saved = errno;
    TerminationPending = 1;
    WriteWakeByte(SignalWriteEnd);
    errno = saved;
}

// Installs the handler unless the signal is ignored (a program started in
// the background by a shell, or under nohup, keeps ignoring it).
void Catch(int signal) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

void DrainPipe(int fd) {
    char buffer[64];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
}

}  // namespace

void Post(UserCode code, PlatformWindow* window, std::intptr_t value) {
    WakeState& s = Wake();
    {
        std::lock_guard lock(s.Lock);
        s.Queue.push_back({code, window, value});
    }
    WriteWakeByte(s.WriteEnd);
}

bool TakePosted(Posted& request) {
    WakeState& s = Wake();
    std::lock_guard lock(s.Lock);
    if (s.Queue.empty()) return false;
    request = s.Queue.front();
    s.Queue.pop_front();
    return true;
}

void PostFirst(const Posted& request) {
    WakeState& s = Wake();
    {
        std::lock_guard lock(s.Lock);
        s.Queue.push_front(request);
    }
    WriteWakeByte(s.WriteEnd);
}

void WatchDisplay(SDL_Window* window) {
    WakeState& s = Wake();
    if (s.DisplayFd >= 0) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) s.DisplayFd = ConnectionNumber(info.info.x11.display);
#endif
}

void WaitForInput() {
    WakeState& s = Wake();
    pollfd fds[2];
    nfds_t count = 0;
    if (s.ReadEnd >= 0) fds[count++] = {s.ReadEnd, POLLIN, 0};
    if (s.DisplayFd >= 0) fds[count++] = {s.DisplayFd, POLLIN, 0};
    // SDL has read everything the X connection had and flushed its requests
    // (the caller polled SDL's queue empty just before), so a quiet
    // connection means no X event is waiting inside Xlib either.
    const int timeout = s.DisplayFd >= 0 && s.ReadEnd >= 0 ? -1 : kUnwatchedWaitMs;
    if (poll(fds, count, timeout) > 0 && s.ReadEnd >= 0 && (fds[0].revents & POLLIN))
        DrainPipe(s.ReadEnd);
}

void CatchTerminationSignals() {
    static const bool installed = [] {
        SignalWriteEnd = Wake().WriteEnd;
        Catch(SIGINT);
        Catch(SIGTERM);
        return true;
    }();
    (void)installed;
}

bool TakeTerminationRequest() {
    if (!TerminationPending) return false;
    TerminationPending = 0;
    return true;
}

}  // namespace brixel::sdl
