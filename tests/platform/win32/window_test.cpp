// What the Win32 backend does beyond the platform contract (whose cases run
// in tests/platform/contract): native z-order and end-of-session messages,
// captions handed over from other threads.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/platformtest.h"
#include "platform/win32/backend.h"

namespace brixel::platform {
namespace {

WindowHandle MakeWindow(Recorder& recorder, WindowHandle owner = nullptr) {
    WindowCreateParams params;
    params.Title = "Test";
    params.OuterWidth = 200;
    params.OuterHeight = 150;
    params.Owner = owner;
    WindowHandle w = CreateTopWindow(params);
    if (w) SetMessageHandler(w, &Recorder::Handle, &recorder);
    return w;
}

// Dispatches what is queued now; false once the quit message came.
bool Pump(int& quitCode) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (!WaitAndDispatch(quitCode)) return false;
    }
    return true;
}

TEST(Win32Backend, ZOrderChangesReachTheHandler) {
    Recorder backRecorder, frontRecorder;
    WindowHandle back = MakeWindow(backRecorder);
    WindowHandle front = MakeWindow(frontRecorder, back);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(front, nullptr);
    // A change made by someone else is reported with both windows...
    SetWindowPos(back->Hwnd, front->Hwnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_GE(backRecorder.Count(MessageKind::ZOrderChanging), 1);
    const Message& m = backRecorder.Messages.back();
    EXPECT_EQ(m.Moved, back);
    EXPECT_EQ(m.InsertAfter, front);
    // ...while PlaceBehind sends none.
    backRecorder.Messages.clear();
    PlaceBehind(back, front);
    EXPECT_EQ(backRecorder.Count(MessageKind::ZOrderChanging), 0);
    DestroyWindow(front);
    DestroyWindow(back);
}

TEST(Win32Backend, EndOfSessionReachesEveryWindowThenQuits) {
    Recorder first, second;
    WindowHandle a = MakeWindow(first);
    WindowHandle b = MakeWindow(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SendMessageW(a->Hwnd, WM_QUERYENDSESSION, 0, 0), TRUE);
    SendMessageW(a->Hwnd, WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(first.Count(MessageKind::EndSession), 1);
    EXPECT_EQ(second.Count(MessageKind::EndSession), 1);
    int code = -1;
    bool running = true;
    for (int i = 0; i < 10 && running; ++i) running = WaitAndDispatch(code);
    EXPECT_FALSE(running);
    EXPECT_EQ(code, 0);
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST(Win32Backend, CaptionsFromOtherThreadsWaitAtMostTheirTimeOut) {
    Recorder recorder;
    WindowHandle w = MakeWindow(recorder);
    ASSERT_NE(w, nullptr);
    const auto caption = [&] {
        wchar_t text[32] = {};
        GetWindowTextW(w->Hwnd, text, 32);
        return std::wstring(text);
    };
    int code = 0;
    // The UI thread is busy: the caller gives up after its time-out, and
    // the text (Windows-1252) is applied when the UI thread gets to it.
    bool accepted = true;
    std::thread([&] { accepted = SetCaption(w, "Caf\xE9", 50); }).join();
    EXPECT_FALSE(accepted);
    Pump(code);
    EXPECT_EQ(caption(), L"Caf\u00E9");
    // The UI thread serves the request while the caller waits.
    std::atomic<bool> done{false};
    std::thread caller([&] {
        accepted = SetCaption(w, "Brixel", 5000);
        done = true;
    });
    while (!done) {
        Pump(code);
        Sleep(1);
    }
    caller.join();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(caption(), L"Brixel");
    DestroyWindow(w);
}

}  // namespace
}  // namespace brixel::platform
