// The real tick thread against messages from the main thread. Run under
// ThreadSanitizer (the tsan preset) this shows that everything shared goes
// through EngineLock.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "enginetest.h"

namespace brixel::test {
namespace {

class ThreadTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AutoStartTickThread = true;
    }
    void TearDown() override {
        EngineTest::TearDown();
        AutoStartTickThread = false;
    }
};

// A control that moves a bitmap with the pointer and takes the capture on a
// button press, so that input changes the scene the tick thread draws.
class Dragger : public OControl {
public:
    explicit Dragger(OBitmap* marker) : Marker(marker) {
        SetPosition(0, 0, -1);
        SetSize(100, 80, 0);
    }
    void OnMouseMove(int x, int y) override { Marker->SetPosition(x, y, 0); }
    void OnKeyDown(std::uint32_t, int, int) override { Window->SetCaptureControl(this); }
    void OnKeyUp(std::uint32_t, int, int) override { Window->SetCaptureControl(nullptr); }
    OBitmap* Marker;
};

ClipFileContent Blinker() {
    ClipFileContent c;
    c.FrameRate = 25;
    for (std::uint32_t colour : {0xFF0000u, 0x00FF00u}) {
        c.Bitmaps.push_back(SolidRecord(8, 8, colour));
        ClipFrameEntry f;
        f.Bitmap = static_cast<std::int16_t>(c.Bitmaps.size() - 1);
        c.Frames.push_back(f);
    }
    return c;
}

TEST_F(ThreadTest, TicksRunBesideMessagesAndEndWithTheQuitWindow) {
    auto* w = new OWindow(nullptr);
    ASSERT_FALSE(w->CreateFailed);
    EXPECT_TRUE(TickThreadRunning());
    OClip* clip = nullptr;
    {
        EngineGuard guard(EngineLock());
        clip = MakeClip(Blinker());
        w->AddGraph(clip);
        OBitmap* marker = SolidBitmap(4, 4, 0xFFFFFF);
        w->AddGraph(marker);
        w->AddGraph(new Dragger(marker));
    }
    ASSERT_TRUE(w->OnCreate());

    int frameChanges = 0;
    int lastFrame = 0;
    const auto start = std::chrono::steady_clock::now();
    // At least 400 ms of traffic; on a loaded machine, longer until the
    // thread has stepped the clip at least once.
    const auto busy = [&] {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        return elapsed < std::chrono::milliseconds(400) || (frameChanges == 0 && elapsed < std::chrono::seconds(10));
    };
    for (int i = 0; busy(); ++i) {
        headless::Advance(7);
        headless::MovePointer(w->Handle, i % 90, (i * 3) % 70);
        if (i % 10 == 0) headless::Button(w->Handle, platform::KeyLeftButton, true, 5, 5);
        if (i % 10 == 5) headless::Button(w->Handle, platform::KeyLeftButton, false, 5, 5);
        headless::Key(w->Handle, 'K', i % 2 == 0);
        {
            EngineGuard guard(EngineLock());
            if (clip->Current != lastFrame) {
                ++frameChanges;
                lastFrame = clip->Current;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(frameChanges, 0);
    EXPECT_FALSE(headless::Presented().empty());

    w->QuitOnDestroy = true;
    const auto before = std::chrono::steady_clock::now();
    w->Destroy();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    EXPECT_FALSE(TickThreadRunning());
    EXPECT_TRUE(headless::QuitPosted());
}

TEST_F(ThreadTest, ChildWindowsShareTheOneThread) {
    auto* parent = new OWindow(nullptr);
    ASSERT_TRUE(parent->OnCreate());
    auto* child = new OWindow(parent);
    ASSERT_TRUE(child->OnCreate());
    EXPECT_TRUE(TickThreadRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    headless::Advance(100);
    child->Close();
    headless::DispatchPending();
    EXPECT_FALSE(parent->ModalBlocked);
    EXPECT_TRUE(TickThreadRunning());  // only the quit window ends it
    parent->QuitOnDestroy = true;
    parent->Destroy();
    EXPECT_FALSE(TickThreadRunning());
}

// A window that ends the process from its tick, as a library's fatal-error
// handler does when it calls exit on the tick thread.
class ExitingWindow : public OWindow {
public:
    using OWindow::OWindow;
    void OnTick(std::uint32_t) override { std::exit(3); }
};

// exit on the tick thread tears the engine down from that thread: the thread
// must not be joined from itself (that aborts), so the exit code survives.
TEST_F(ThreadTest, ExitOnTheTickThreadKeepsItsCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto* w = new ExitingWindow(nullptr);
            w->OnCreate();
            for (int i = 0; i < 1000; ++i) {
                headless::Advance(50);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            std::exit(1);  // the tick never came
        },
        ::testing::ExitedWithCode(3), "");
}

// A quit window destroyed by its own tick: the thread stops without waiting
// for itself, and the next window gets a thread of its own.
class SelfClosingWindow : public OWindow {
public:
    using OWindow::OWindow;
    void OnTick(std::uint32_t now) override {
        OWindow::OnTick(now);
        if (++Ticks == 2) Destroy();
    }
    bool HasTickWork() override { return true; }
    int Ticks = 0;
};

TEST_F(ThreadTest, QuitWindowDestroyedOnTheTickThread) {
    auto* w = new SelfClosingWindow(nullptr);
    w->QuitOnDestroy = true;
    ASSERT_TRUE(w->OnCreate());
    const auto start = std::chrono::steady_clock::now();
    while (TickThreadRunning() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        headless::Advance(50);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(TickThreadRunning());
    EXPECT_TRUE(headless::QuitPosted());

    auto* next = new SelfClosingWindow(nullptr);
    ASSERT_TRUE(next->OnCreate());
    EXPECT_TRUE(TickThreadRunning());
    next->QuitOnDestroy = true;
    while (TickThreadRunning() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        headless::Advance(50);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(TickThreadRunning());
}

class TickCountingWindow : public OWindow {
public:
    using OWindow::OWindow;
    void OnTick(std::uint32_t now) override {
        ++Ticks;
        OWindow::OnTick(now);
    }
    bool HasTickWork() override { return Animates || OWindow::HasTickWork(); }
    bool Animates = true;  // under EngineLock
    int Ticks = 0;  // under EngineLock
};

// Hidden, the thread runs no pass while the clock goes on; shown, it ticks
// again; and the quit window ends it while it sleeps.
TEST_F(ThreadTest, AHiddenProgramsThreadSleepsUntilShownOrEnded) {
    auto* w = new TickCountingWindow(nullptr);
    ASSERT_TRUE(w->OnCreate());
    const auto ticks = [w] {
        EngineGuard guard(EngineLock());
        return w->Ticks;
    };
    const auto tickedAfter = [&](int count) {
        const auto start = std::chrono::steady_clock::now();
        while (ticks() <= count && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
            headless::Advance(50);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return ticks() > count;
    };
    const auto setVisible = [](bool visible) {
        headless::SetAppVisible(visible);
        headless::DispatchPending();
    };
    ASSERT_TRUE(tickedAfter(0));

    setVisible(false);
    const int hidden = ticks();
    for (int i = 0; i < 40; ++i) {
        headless::Advance(50);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(ticks(), hidden);

    setVisible(true);
    EXPECT_TRUE(tickedAfter(hidden));

    setVisible(false);
    w->QuitOnDestroy = true;
    w->Destroy();
    EXPECT_FALSE(TickThreadRunning());
    EXPECT_TRUE(headless::QuitPosted());
}

// A control that starts a clip when pressed.
class ClipStarter : public OControl {
public:
    explicit ClipStarter(OClip* clip) : Clip(clip) { SetSize(20, 20, 0); }
    void OnKeyDown(std::uint32_t, int, int) override { Clip->GoToFrame(1, false); }
    OClip* Clip;
};

// With nothing moving the real thread makes no pass however long the clock
// runs; a press that starts a clip wakes it, and the clip steps.
TEST_F(ThreadTest, NothingMovingTheThreadSleepsUntilInputStartsWork) {
    auto* w = new TickCountingWindow(nullptr);
    OClip* clip = nullptr;
    {
        EngineGuard guard(EngineLock());
        w->Animates = false;
        clip = MakeClip(Blinker());
        w->AddGraph(clip);
        clip->Stop();
        w->AddGraph(new ClipStarter(clip));
    }
    ASSERT_TRUE(w->OnCreate());
    const auto start = std::chrono::steady_clock::now();
    while (!TicksAwaitWork() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(TicksAwaitWork());
    EXPECT_FALSE(headless::PreciseTimerWanted()) << "at rest the system's timer may stay coarse";
    const auto ticks = [w] {
        EngineGuard guard(EngineLock());
        return w->Ticks;
    };
    const int asleep = ticks();
    for (int i = 0; i < 40; ++i) {
        headless::Advance(50);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(ticks(), asleep);

    headless::Button(w->Handle, platform::KeyLeftButton, true, 5, 5);
    int frame = 0;
    while (frame == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        headless::Advance(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EngineGuard guard(EngineLock());
        frame = clip->Current;
    }
    EXPECT_NE(frame, 0);
    EXPECT_GT(ticks(), asleep);
    // The clip's frames come at a pace: the waits between them want a fine
    // timer.
    while (!headless::PreciseTimerWanted() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(headless::PreciseTimerWanted());
    w->QuitOnDestroy = true;
    w->Destroy();
    EXPECT_FALSE(TickThreadRunning());
    EXPECT_FALSE(headless::PreciseTimerWanted()) << "an ended tick thread wants nothing";
}

// The end of the session reaches the window and stops the ticks before the
// loop ends, so nothing ticks while the process exits.
class SessionWindow : public OWindow {
public:
    using OWindow::OWindow;
    void OnEndSession() override { ++Ended; }
    int Ended = 0;
};

TEST_F(ThreadTest, EndSessionStopsTheTicks) {
    auto* w = new SessionWindow(nullptr);
    ASSERT_TRUE(w->OnCreate());
    EXPECT_TRUE(TickThreadRunning());
    platform::Message m;
    m.Kind = platform::MessageKind::EndSession;
    EXPECT_TRUE(headless::Send(w->Handle, m));
    EXPECT_EQ(w->Ended, 1);
    EXPECT_FALSE(TickThreadRunning());
    w->Destroy();
}

}  // namespace
}  // namespace brixel::test
