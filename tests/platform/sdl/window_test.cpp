// What the SDL backend does beyond the platform contract (whose cases run in
// tests/platform/contract on a real X server): its frames, its presentation
// figures, presentation left to the main thread, its own queue for other
// threads' requests, signals, captions and SDL input events. On SDL's dummy
// video driver: no display needed, the window surface lives in memory.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/platformtest.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/testhooks.h"

namespace brixel::platform {
namespace {

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        WindowCreateParams params;
        params.Title = "test";
        params.Style = StyleDialogFrame | StyleMinimiseBox | StyleMaximiseBox;
        params.OuterWidth = 400;
        params.OuterHeight = 300;
        window_ = CreateTopWindow(params);
        ASSERT_NE(window_, nullptr);
        SetMessageHandler(window_, &Recorder::Handle, &recorder_);
        ShowWindow(window_, ShowMode::Show);
        sdl::DispatchPending();
        baseline_ = sdl::PresentStatsOf(window_);
    }
    void TearDown() override { DestroyWindow(window_); }

    std::uint32_t Shown(int x, int y) {
        std::uint32_t colour = 0xDEADBEEF;
        EXPECT_TRUE(sdl::ShownPixel(window_, x, y, colour));
        return colour;
    }

    WindowHandle window_ = nullptr;
    Recorder recorder_;
    sdl::PresentStats baseline_;
};

TEST_F(SdlWindowTest, StyleWithoutCaptionIsBorderlessOfTheClientSize) {
    EXPECT_EQ(ClientRect(window_), (IntRect{0, 0, 400, 300}));
    const IntRect outer = WindowRect(window_);
    EXPECT_EQ(outer.Width(), 400);
    EXPECT_EQ(outer.Height(), 300);
    int w = 0, h = 0;
    EXPECT_TRUE(AdjustOuterSize(StyleDialogFrame, 400, 300, w, h));
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    MoveWindow(window_, 30, 40);
    EXPECT_EQ(WindowRect(window_).Left, 30);
    EXPECT_EQ(WindowRect(window_).Top, 40);
    int x = 35, y = 50;
    ScreenToClient(window_, x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 10);
}

// Nothing is copied out of the engine's surface into an image of the
// backend's: only the dirty rectangles travel, straight into the window; a
// stretched image is not counted as shown unstretched.
TEST_F(SdlWindowTest, OnlyTheDirtyRectanglesTravelAndNothingIsStaged) {
    EngineImage image(400, 300);
    image.Fill({0, 0, 400, 300}, 0x000000FF);
    const IntRect dirty[] = {{10, 20, 30, 25}, {100, 200, 101, 201}};
    PresentScaled(window_, image.View(), dirty, 2, 1);

    const sdl::PresentStats stats = sdl::PresentStatsOf(window_);
    const std::uint64_t area = 20 * 5 + 1;
    EXPECT_EQ(stats.BytesStaged - baseline_.BytesStaged, 0u);
    EXPECT_EQ(stats.PixelsShown - baseline_.PixelsShown, area);
    EXPECT_EQ(Shown(10, 20), 0x000000FFu);
    EXPECT_NE(Shown(30, 24), 0x000000FFu);

    PresentStretched(window_, image.View(), 200, 150, 400, 300);
    EXPECT_EQ(sdl::PresentStatsOf(window_).PixelsShown, stats.PixelsShown);
}

// A present on another thread only notes its rectangles: the main thread
// reads the engine's surface when it shows them, under the presentation
// lock, so it shows what the engine composed since (its next frame).
TEST_F(SdlWindowTest, PresentFromAnotherThreadIsReadWhenTheMainThreadShowsIt) {
    std::recursive_mutex engineLock;
    SetPresentationLock(&engineLock);
    EngineImage image(400, 300);
    image.Fill({50, 60, 70, 80}, 0x00123456);
    const IntRect dirty{50, 60, 70, 80};
    std::thread tick([&] {
        std::lock_guard hold(engineLock);
        PresentScaled(window_, image.View(), &dirty, 1, 1);
        image.Fill({50, 60, 70, 80}, 0x00654321);
    });
    tick.join();
    EXPECT_NE(Shown(55, 65), 0x00654321u);
    EXPECT_GE(sdl::DispatchPending(), 1);
    EXPECT_EQ(Shown(55, 65), 0x00654321u);
    EXPECT_EQ(Shown(69, 79), 0x00654321u);
    EXPECT_NE(Shown(70, 79), 0x00654321u);
    const sdl::PresentStats stats = sdl::PresentStatsOf(window_);
    EXPECT_EQ(stats.PixelsShown - baseline_.PixelsShown, 400u);
    EXPECT_EQ(stats.BytesStaged - baseline_.BytesStaged, 0u);
    SetPresentationLock(nullptr);
}

// A detached window's surface may be freed at once: what waited for the main
// thread is forgotten and never read.
TEST_F(SdlWindowTest, DetachingTheHandlerForgetsWhatWaits) {
    auto image = std::make_unique<EngineImage>(400, 300);
    image->Fill({0, 0, 400, 300}, 0x00123456);
    const IntRect dirty{0, 0, 400, 300};
    std::thread([&] { PresentScaled(window_, image->View(), &dirty, 1, 1); }).join();
    SetMessageHandler(window_, nullptr, nullptr);
    image.reset();
    sdl::DispatchPending();
    EXPECT_NE(Shown(10, 10), 0x00123456u);
    EXPECT_EQ(sdl::PresentStatsOf(window_).PixelsShown, baseline_.PixelsShown);
}

// Other threads never go through SDL's event queue: on X11, SDL wakes a main
// thread waiting in it by an X request aimed at one of its windows, which the
// main thread may be destroying at that moment. SDL calls event watchers on
// the pushing thread, so a watch sees any event another thread adds.
std::thread::id WatchedMainThread;
std::atomic<int> ForeignEvents{0};
int WatchForeign(void*, SDL_Event*) {
    if (std::this_thread::get_id() != WatchedMainThread) ++ForeignEvents;
    return 1;
}

TEST_F(SdlWindowTest, RequestsFromOtherThreadsBypassSdlsQueue) {
    WatchedMainThread = std::this_thread::get_id();
    ForeignEvents = 0;
    SDL_AddEventWatch(&WatchForeign, nullptr);
    recorder_.VetoClose = true;
    EngineImage image(400, 300);
    image.Fill({0, 0, 10, 10}, 0x3366CC);
    std::thread other([&] {
        const IntRect dirty{0, 0, 10, 10};
        PresentScaled(window_, image.View(), &dirty, 1, 1);
        SetCaption(window_, "other", 0);
        PostClose(window_);
        PostWake();
        PostQuit(3);
    });
    other.join();
    SDL_DelEventWatch(&WatchForeign, nullptr);
    EXPECT_EQ(ForeignEvents, 0);

    // Each request still arrives, in order, and the quit ends the loop.
    int code = -1;
    int dispatched = 0;
    while (WaitAndDispatch(code) && dispatched < 100) ++dispatched;
    EXPECT_EQ(code, 3);
    EXPECT_EQ(recorder_.Count(MessageKind::Close), 1);
    EXPECT_EQ(Shown(5, 5), 0x3366CCu);
    EXPECT_STREQ(SDL_GetWindowTitle(window_->Sdl), "other");
}

// SIGTERM (or SIGINT) while the loop runs: every window is told that the
// session ends, then the loop returns the quit message with code 0.
TEST(SdlTermination, SignalEndsTheSessionOfEveryWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                setenv("SDL_VIDEODRIVER", "dummy", 1);
                Recorder first;
                Recorder second;
                WindowCreateParams params;
                params.OuterWidth = 100;
                params.OuterHeight = 100;
                WindowHandle a = CreateTopWindow(params);
                WindowHandle b = CreateTopWindow(params);
                if (!a || !b) std::exit(10);
                SetMessageHandler(a, &Recorder::Handle, &first);
                SetMessageHandler(b, &Recorder::Handle, &second);
                int code = -1;
                PostWake();
                if (!WaitAndDispatch(code)) std::exit(11);  // the loop now catches signals
                std::raise(signal);
                const bool more = WaitAndDispatch(code);
                const bool told = first.Count(MessageKind::EndSession) == 1 &&
                                  second.Count(MessageKind::EndSession) == 1;
                std::exit(!more && code == 0 && told ? 0 : 12);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(SdlWindowTest, CaptionFromAnotherThreadWaitsForTheMainThread) {
    std::atomic<int> result{-1};
    std::thread unattended([&] { result = SetCaption(window_, "late", 20) ? 1 : 0; });
    unattended.join();
    EXPECT_EQ(result, 0);  // nobody dispatched within 20 ms

    result = -1;
    std::thread attended([&] { result = SetCaption(window_, "Caf\xE9", 5000) ? 1 : 0; });
    while (result < 0) {
        sdl::DispatchPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    attended.join();
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(SDL_GetWindowTitle(window_->Sdl), "Caf\xC3\xA9");
}

// SDL input events as the engine receives them.
class SdlInputTest : public SdlWindowTest {
protected:
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    void PushAll() {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window_->SdlId;
        e.motion.x = 12;
        e.motion.y = 34;
        Push(e);
        e = {};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = window_->SdlId;
        e.button.button = SDL_BUTTON_RIGHT;
        e.button.x = 5;
        e.button.y = 6;
        Push(e);
        e = {};
        e.type = SDL_KEYDOWN;
        e.key.windowID = window_->SdlId;
        e.key.keysym.sym = SDLK_RETURN;
        e.key.keysym.scancode = SDL_SCANCODE_RETURN;
        Push(e);
        e = {};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = window_->SdlId;
        std::strcpy(e.text.text, "a\xC3\xA9\xE4\xB8\xAD");
        Push(e);
        e = {};
        e.type = SDL_KEYUP;
        e.key.windowID = window_->SdlId;
        e.key.keysym.sym = SDLK_F2;
        e.key.keysym.scancode = SDL_SCANCODE_F2;
        Push(e);
    }
};

TEST_F(SdlInputTest, EventsBecomeMessages) {
    recorder_.Messages.clear();
    PushAll();
    sdl::DispatchPending();
    struct Expected {
        MessageKind Kind;
        int X, Y;
        std::uint32_t Key;
    };
    const Expected expected[] = {
        {MessageKind::PointerMove, 12, 34, 0}, {MessageKind::RightButtonDown, 5, 6, 0},
        {MessageKind::KeyDown, 0, 0, 13},      {MessageKind::Char, 0, 0, 13},
        {MessageKind::Char, 0, 0, 'a'},        {MessageKind::Char, 0, 0, 0xE9},
        {MessageKind::KeyUp, 0, 0, 113},
    };
    std::vector<Message> input;
    for (const Message& m : recorder_.Messages)
        if (m.Kind >= MessageKind::PointerMove && m.Kind <= MessageKind::Char) input.push_back(m);
    ASSERT_EQ(input.size(), std::size(expected));
    for (std::size_t i = 0; i < input.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(input[i].Kind, expected[i].Kind);
        EXPECT_EQ(input[i].X, expected[i].X);
        EXPECT_EQ(input[i].Y, expected[i].Y);
        EXPECT_EQ(input[i].Key, expected[i].Key);
    }
}

// A release whose press SDL dropped (its idea of the held button went stale
// when an earlier release went to a destroyed window) still makes a click;
// a release after a press that the window got while disabled stays alone.
TEST_F(SdlInputTest, ReleaseWithoutItsPressStillClicks) {
    const auto button = [&](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = window_->SdlId;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 7;
        e.button.y = 9;
        Push(e);
        sdl::DispatchPending();
    };
    const auto buttons = [&] {
        std::vector<MessageKind> kinds;
        for (const Message& m : recorder_.Messages)
            if (m.Kind == MessageKind::LeftButtonDown || m.Kind == MessageKind::LeftButtonUp)
                kinds.push_back(m.Kind);
        recorder_.Messages.clear();
        return kinds;
    };
    recorder_.Messages.clear();
    button(SDL_MOUSEBUTTONUP);
    EXPECT_EQ(buttons(), (std::vector{MessageKind::LeftButtonDown, MessageKind::LeftButtonUp}));
    button(SDL_MOUSEBUTTONDOWN);
    button(SDL_MOUSEBUTTONUP);
    EXPECT_EQ(buttons(), (std::vector{MessageKind::LeftButtonDown, MessageKind::LeftButtonUp}));

    EnableWindow(window_, false);
    button(SDL_MOUSEBUTTONDOWN);
    EnableWindow(window_, true);
    button(SDL_MOUSEBUTTONUP);
    EXPECT_EQ(buttons(), (std::vector{MessageKind::LeftButtonUp}));
}

TEST_F(SdlInputTest, DisabledWindowGetsNoInput) {
    EnableWindow(window_, false);
    EXPECT_FALSE(IsWindowEnabled(window_));
    recorder_.Messages.clear();
    PushAll();
    sdl::DispatchPending();
    for (const Message& m : recorder_.Messages)
        EXPECT_FALSE(m.Kind >= MessageKind::PointerMove && m.Kind <= MessageKind::FrameHitTest)
            << static_cast<int>(m.Kind);
    EnableWindow(window_, true);
    PushAll();
    sdl::DispatchPending();
    EXPECT_GE(recorder_.Count(MessageKind::Char), 3);
}

// Without a display no window can be made, whether the environment names the
// X11 driver or none (then SDL must not fall back on a driver that shows
// nothing), and the reason says which settings were looked at.
TEST(SdlNoDisplay, CreationFailsAndSaysWhy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* driver;  // SDL_VIDEODRIVER, or nullptr for none
        const char* reason;  // the end of the reason's line
    };
    const Case cases[] = {
        {"x11", "x11 not available \\(DISPLAY is unset\\)\n"},
        {nullptr, " not available \\(DISPLAY is unset, WAYLAND_DISPLAY is unset\\)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver ? c.driver : "no driver named");
        EXPECT_EXIT(
            {
                unsetenv("DISPLAY");
                unsetenv("WAYLAND_DISPLAY");
                // No Wayland socket either, not even the desktop's default one.
                char runtime[] = "/tmp/no-display-XXXXXX";
                if (!mkdtemp(runtime)) std::exit(10);
                setenv("XDG_RUNTIME_DIR", runtime, 1);
                if (c.driver) setenv("SDL_VIDEODRIVER", c.driver, 1);
                else unsetenv("SDL_VIDEODRIVER");
                WindowCreateParams params;
                params.OuterWidth = 400;
                params.OuterHeight = 300;
                if (CreateTopWindow(params)) std::exit(11);
                const std::string reason = NoDisplayReason();
                rmdir(runtime);
                std::fprintf(stderr, "%s\n", reason.c_str());
                std::exit(reason.empty() ? 12 : 0);
            },
            ::testing::ExitedWithCode(0), c.reason);
    }
}

}  // namespace
}  // namespace brixel::platform
