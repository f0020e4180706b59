// A small program on platform.h and the SDL backend alone, driven by the
// end-to-end scripts: it opens a 400 x 300 window at (100, 100) showing a
// known pattern, lets the top 40 pixels drag the window, and writes what it
// receives to the standard output stream, one line each:
//   ready                 the pattern is on the screen
//   button K X Y          button K (1, 2, 4) pressed at client (X, Y)
//   key K / char C        key down with virtual key K / character byte C
//   pointer X Y           after F2: the pointer position in client coordinates
//   minimised / restored  after M: the window is minimised; the program
//                         restores it itself once it receives SIGUSR1 (a
//                         minimised window gets no keys), so the script can
//                         look at the minimised window for as long as it needs
// Escape closes the window and ends the program with code 0.
//
// With the argument "modal" it opens a second, 200 x 150 window at (200, 175)
// owned by the first, and disables the first, as the engine does for a modal
// child; its lines start with "child ". Escape in the child ends the program.

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/platform.h"

using namespace brixel::platform;

namespace {

std::recursive_mutex engineLock;  // stands in for the engine's lock
sigset_t restoreSignal;

struct Image {
    int Width, Height, Stride;
    std::vector<std::uint8_t> Bits;
    Image(int w, int h) : Width(w), Height(h), Stride((w * 3 + 3) / 4 * 4), Bits(Stride * (h + 1)) {}
    void Fill(IntRect r, std::uint32_t colour) {  // 0x00BBGGRR
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) {
                std::uint8_t* p = Bits.data() + static_cast<std::size_t>(Height - y) * Stride + 3 * x;
                p[0] = static_cast<std::uint8_t>(colour >> 16);
                p[1] = static_cast<std::uint8_t>(colour >> 8);
                p[2] = static_cast<std::uint8_t>(colour);
            }
    }
    Surface View() { return {Bits.data(), Width, Height + 1, Stride}; }
};

struct ProbeWindow {
    const char* Prefix = "";
    WindowHandle Handle = nullptr;
    Image Picture{1, 1};
    bool EndsProgram = true;
    bool MinimiseRequested = false;

    void PresentAll() {
        std::lock_guard lock(engineLock);
        const IntRect all{0, 0, Picture.Width, Picture.Height};
        PresentScaled(Handle, Picture.View(), &all, 1, 1);
    }

    static bool Handle_(void* context, Message& m) {
        auto* self = static_cast<ProbeWindow*>(context);
        std::lock_guard lock(engineLock);
        switch (m.Kind) {
            case MessageKind::Paint:
                self->PresentAll();
                return true;
            case MessageKind::FrameHitTest: {
                int x = m.X, y = m.Y;
                ScreenToClient(self->Handle, x, y);
                if (y < 0 || y >= 40) return false;
                m.Hit = HitResult::Caption;
                // The script waits for this line before it drags.
                std::printf("%shit caption\n", self->Prefix);
                std::fflush(stdout);
                return true;
            }
            case MessageKind::LeftButtonDown:
            case MessageKind::RightButtonDown:
            case MessageKind::MiddleButtonDown: {
                const int key = m.Kind == MessageKind::LeftButtonDown    ? 1
                                : m.Kind == MessageKind::RightButtonDown ? 2
                                                                         : 4;
                std::printf("%sbutton %d %d %d\n", self->Prefix, key, m.X, m.Y);
                break;
            }
            case MessageKind::KeyDown:
                std::printf("%skey %u\n", self->Prefix, m.Key);
                if (m.Key == KeyEscape) PostClose(self->Handle);
                if (m.Key == 113) {
                    int x = 0, y = 0;
                    if (PointerPosition(self->Handle, x, y)) std::printf("%spointer %d %d\n", self->Prefix, x, y);
                }
                if (m.Key == 'M') self->MinimiseRequested = true;
                break;
            case MessageKind::Char:
                std::printf("%schar %u\n", self->Prefix, m.Key);
                break;
            case MessageKind::Destroy:
                if (self->EndsProgram) PostQuit(0);
                break;
            default:
                break;
        }
        std::fflush(stdout);
        return false;
    }
};

WindowHandle Open(ProbeWindow& w, const char* title, int x, int y, int width, int height,
                  WindowHandle owner) {
    WindowCreateParams params;
    params.Title = title;
    params.Style = StyleDialogFrame | StyleMinimiseBox | StyleMaximiseBox;  // the game's style 7
    params.X = x;
    params.Y = y;
    params.OuterWidth = width;
    params.OuterHeight = height;
    params.Owner = owner;
    w.Handle = CreateTopWindow(params);
    if (!w.Handle) return nullptr;
    w.Picture = Image(width, height);
    SetMessageHandler(w.Handle, &ProbeWindow::Handle_, &w);
    MoveWindow(w.Handle, x, y);
    return w.Handle;
}

}  // namespace

int main(int argc, char** argv) {
    SetPresentationLock(&engineLock);
    // SIGUSR1 stays blocked in every thread (they inherit this mask) and is
    // taken by sigwait alone.
    sigemptyset(&restoreSignal);
    sigaddset(&restoreSignal, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &restoreSignal, nullptr);
    const bool modal = argc > 1 && std::strcmp(argv[1], "modal") == 0;
    ProbeWindow main;
    if (!Open(main, "Brixel probe", 100, 100, 400, 300, nullptr)) {
        std::printf("no window\n");
        return 2;
    }
    Image& p = main.Picture;
    p.Fill({0, 0, 400, 300}, 0x00808080);    // grey
    p.Fill({0, 0, 400, 40}, 0x00800000);     // drag strip, dark blue
    p.Fill({50, 100, 150, 200}, 0x000000FF);  // red
    p.Fill({200, 100, 300, 200}, 0x0000FF00); // green
    ShowWindow(main.Handle, ShowMode::Show);
    main.PresentAll();

    ProbeWindow child;
    child.Prefix = "child ";
    if (modal) {
        main.EndsProgram = false;
        if (!Open(child, "Brixel probe child", 200, 175, 200, 150, main.Handle)) return 2;
        child.Picture.Fill({0, 0, 200, 150}, 0x0000FFFF);  // yellow
        PlaceBehind(main.Handle, child.Handle);
        EnableWindow(main.Handle, false);
        ShowWindow(child.Handle, ShowMode::Show);
        child.PresentAll();
    }

    // A second thread presents as the engine's tick thread does: it changes
    // the pixels and presents them under the presentation lock, and this
    // thread reads them when it shows them, under the same lock.
    std::thread tick([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::lock_guard lock(engineLock);
        p.Fill({320, 220, 380, 280}, 0x00FF0000);  // blue
        const IntRect dirty{320, 220, 380, 280};
        PresentScaled(main.Handle, p.View(), &dirty, 1, 1);
        std::printf("ready\n");
        std::fflush(stdout);
    });

    // Minimising and restoring run on this thread between messages; a
    // helper thread takes the script's SIGUSR1 and wakes the loop to
    // restore the window.
    std::thread waker;
    std::atomic<bool> restoreAsked{false};
    bool minimised = false;
    int code = 0;
    while (WaitAndDispatch(code)) {
        if (main.MinimiseRequested && !minimised) {
            main.MinimiseRequested = false;
            ShowWindow(main.Handle, ShowMode::Minimise);
            minimised = true;
            restoreAsked = false;
            std::printf("minimised\n");
            std::fflush(stdout);
            if (waker.joinable()) waker.join();
            waker = std::thread([&restoreAsked] {
                int signal = 0;
                sigwait(&restoreSignal, &signal);
                restoreAsked = true;
                PostWake();
            });
        } else if (minimised && restoreAsked) {
            minimised = false;
            ShowWindow(main.Handle, ShowMode::Restore);
            std::printf("restored\n");
            std::fflush(stdout);
        }
    }
    // A waker still waiting gets the signal from the program itself.
    if (waker.joinable()) {
        if (!restoreAsked) kill(getpid(), SIGUSR1);
        waker.join();
    }
    tick.join();
    if (IsWindow(child.Handle)) DestroyWindow(child.Handle);
    if (IsWindow(main.Handle)) DestroyWindow(main.Handle);
    return code;
}
