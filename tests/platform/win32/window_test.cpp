// The Win32 backend's promises to the engine: stale handles, the messages it
// turns native ones into, requests from other threads, presentation.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/win32/backend.h"

namespace brixel::platform {
namespace {

// Records every message a window's handler gets.
struct Recorder {
    std::vector<Message> Messages;
    bool Veto = false;  // answer Close with "handled": the window stays

    static bool Handle(void* context, Message& m) {
        auto* self = static_cast<Recorder*>(context);
        self->Messages.push_back(m);
        return m.Kind == MessageKind::Close && self->Veto;
    }
    int Count(MessageKind kind) const {
        int n = 0;
        for (const Message& m : Messages) n += m.Kind == kind;
        return n;
    }
};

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

TEST(Win32Backend, ADestroyedWindowStaysSafeToAskAbout) {
    Recorder recorder;
    WindowHandle w = MakeWindow(recorder);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsWindow(w));
    DestroyWindow(w);
    EXPECT_EQ(recorder.Count(MessageKind::Destroy), 1);
    EXPECT_FALSE(IsWindow(w));
    // Every operation on the stale handle is harmless.
    EXPECT_EQ(ClientRect(w), IntRect{});
    EXPECT_FALSE(IsWindowEnabled(w));
    int x = 0, y = 0;
    EXPECT_FALSE(PointerPosition(w, x, y));
    ShowWindow(w, ShowMode::Show);
    MoveWindow(w, 10, 10);
    PostClose(w);
    DestroyWindow(w);
    EXPECT_EQ(recorder.Count(MessageKind::Destroy), 1);
}

TEST(Win32Backend, AdjustedOuterSizeGivesTheWantedClientSize) {
    for (std::uint32_t style : {0u, std::uint32_t{StyleDialogFrame},
                                std::uint32_t{StyleCaption | StyleSystemMenu | StyleSizingBorder}}) {
        SCOPED_TRACE(style);
        int outerWidth = 0, outerHeight = 0;
        ASSERT_TRUE(AdjustOuterSize(style, 320, 240, outerWidth, outerHeight));
        Recorder recorder;
        WindowCreateParams params;
        params.Style = style;
        params.OuterWidth = outerWidth;
        params.OuterHeight = outerHeight;
        WindowHandle w = CreateTopWindow(params);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(ClientRect(w), (IntRect{0, 0, 320, 240}));
        EXPECT_EQ(WindowRect(w).Width(), outerWidth);
        DestroyWindow(w);
    }
}

TEST(Win32Backend, CloseRequestsAreVetoedOrDestroyTheWindow) {
    Recorder recorder;
    WindowHandle w = MakeWindow(recorder);
    ASSERT_NE(w, nullptr);
    int code = 0;
    recorder.Veto = true;
    // Posted from another thread: the request travels to this one.
    std::thread([w] { PostClose(w); }).join();
    ASSERT_TRUE(Pump(code));
    EXPECT_EQ(recorder.Count(MessageKind::Close), 1);
    EXPECT_TRUE(IsWindow(w));
    recorder.Veto = false;
    PostClose(w);
    ASSERT_TRUE(Pump(code));
    EXPECT_EQ(recorder.Count(MessageKind::Close), 2);
    EXPECT_EQ(recorder.Count(MessageKind::Destroy), 1);
    EXPECT_FALSE(IsWindow(w));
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

TEST(Win32Backend, QuitAndWakeUpArriveFromOtherThreads) {
    int code = -1;
    std::thread([] { PostWake(); }).join();
    EXPECT_TRUE(WaitAndDispatch(code));
    std::thread([] { PostQuit(7); }).join();
    bool running = true;
    for (int i = 0; i < 10 && running; ++i) running = WaitAndDispatch(code);
    EXPECT_FALSE(running);
    EXPECT_EQ(code, 7);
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

TEST(Win32Backend, PresentedRectanglesReachTheWindowRightSideUp) {
    Recorder recorder;
    WindowHandle w = MakeWindow(recorder);
    ASSERT_NE(w, nullptr);
    ShowWindow(w, ShowMode::Show);
    int code = 0;
    Pump(code);
    const IntRect client = ClientRect(w);
    // A bottom-up surface of the client size plus one row: blue above,
    // red below its middle row.
    Surface s;
    s.Width = client.Width();
    s.Height = client.Height() + 1;
    s.Stride = (3 * s.Width + 3) / 4 * 4;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(s.Stride) * s.Height);
    s.Bits = pixels.data();
    for (int y = 0; y < s.Height; ++y) {
        const bool top = y < client.Height() / 2;
        for (int x = 0; x < s.Width; ++x) {
            std::uint8_t* p = s.Bits + static_cast<std::size_t>(s.Height - 1 - y) * s.Stride + 3 * x;
            p[0] = top ? 255 : 0;  // blue
            p[2] = top ? 0 : 255;  // red
        }
    }
    // From another thread, as the tick thread presents: shown once the UI
    // thread handles the request.
    const IntRect whole{0, 0, client.Width(), client.Height()};
    std::thread([&] { PresentScaled(w, s, &whole, 1, 1); }).join();
    Pump(code);
    HDC dc = GetDC(w->Hwnd);
    EXPECT_EQ(GetPixel(dc, 5, 2), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 5, client.Height() - 2), RGB(255, 0, 0));
    ReleaseDC(w->Hwnd, dc);
    DestroyWindow(w);
}

}  // namespace
}  // namespace brixel::platform
