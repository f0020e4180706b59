// Windows: construction, ticks, modal chains, sizing, closing, and windows
// shown at an integer scale (the picture, the pointer, placement, and the
// scale chosen for a screen).

#include <algorithm>
#include <string>

#include "enginetest.h"

namespace brixel::test {
namespace {

// Drives engine windows on the headless platform and checks what they do with ticks, messages,
// modal children and scaling. A window reads the global settings (size, style, placement, scale)
// when it is constructed, so each test sets them first and may change them between two windows.
// The test then moves the clock and runs a tick pass, or sends a platform message, and reads the
// outcome from the window's members, its rectangle, the call log or the presented pictures. A
// window from NewWindow that goes within a test is also passed to Forget.
class WindowTest : public EngineTest {};
class ScaleTest : public EngineTest {};

// Counts accepted ticks (those that reach the base with a new LastTick).
class CountingWindow : public OWindow {
public:
    using OWindow::OWindow;
    void OnTick(std::uint32_t now) override {
        ++Calls;
        const std::uint32_t before = LastTick;
        OWindow::OnTick(now);
        if (LastTick != before) ++Accepted;
    }
    void OnCloseQuery(bool& allow) override { allow = AllowClose; }
    // Paced as an animating screen unless told otherwise.
    bool HasTickWork() override { return Animates || OWindow::HasTickWork(); }
    bool Animates = true;
    int Calls = 0;
    int Accepted = 0;
    bool AllowClose = true;
};

// A clip of three 4 x 4 frames: red, green, blue.
ClipFileContent ThreeColours(std::int32_t frameRate) {
    ClipFileContent frames;
    frames.FrameRate = static_cast<float>(frameRate);
    for (std::uint32_t colour : {0xFF0000u, 0x00FF00u, 0x0000FFu}) {
        frames.Bitmaps.push_back(SolidRecord(4, 4, colour));
        ClipFrameEntry f;
        f.Bitmap = static_cast<std::int16_t>(frames.Bitmaps.size() - 1);
        frames.Frames.push_back(f);
    }
    return frames;
}

bool Logged(const std::string& line) {
    const auto calls = headless::Calls();
    return std::find(calls.begin(), calls.end(), line) != calls.end();
}

TEST_F(WindowTest, ConstructionReadsTheSettings) {
    WindowBackground = 0x00FF0000;  // blue
    WindowWidth = 120;
    WindowHeight = 90;
    auto* w = NewWindow();
    EXPECT_EQ(w->LogicalWidth, 120);
    EXPECT_EQ(w->LogicalHeight, 90);
    EXPECT_FLOAT_EQ(w->AspectRatio, 120.0f / 90.0f);
    EXPECT_EQ(w->OuterWidth, 126);  // style 7: a 3-pixel dialog frame
    // The setting holds blue in its high byte while PixelAt returns it in the low one. Row 90
    // below is one past the last logical row, 89.
    EXPECT_EQ(w->PixelAt(0, 0), 0x0000FFu);
    EXPECT_EQ(w->PixelAt(119, 90), 0x0000FFu);  // the extra row too
    EXPECT_TRUE(headless::IsShown(w->Handle));
    EXPECT_EQ(headless::Caption(w->Handle), "Main window");
    EXPECT_FALSE(w->Stopped);
}

TEST_F(WindowTest, TooWideWindowTakesTheScreenWidth) {
    headless::SetScreenSize(640, 480);
    WindowWidth = 1000;
    auto* w = NewWindow();
    // The frame counts: 1000 + 6 would pass 640, so the outer width is cut to 640 and the client
    // keeps 640 - 6 = 634.
    EXPECT_EQ(w->OuterWidth, 640);
    EXPECT_EQ(w->LogicalWidth, 634);
}

TEST_F(WindowTest, PlacementCentresOnTheScreenOrTheParent) {
    headless::SetScreenSize(1000, 800);
    WindowPlacement = 15;
    auto* top = NewWindow();
    // The client size is what gets centred: (1000 - 100) / 2 = 450 and (800 - 80) / 2 = 360,
    // without the frame.
    EXPECT_EQ(platform::WindowRect(top->Handle).Left, 450);
    EXPECT_EQ(platform::WindowRect(top->Handle).Top, 360);
    WindowWidth = 50;
    WindowHeight = 40;
    WindowPlacement = 1;
    auto* child = NewWindow(top);
    // Placement 1 centres across only: the child's client width of 50 within the parent's outer
    // 106 gives 450 + 28 = 478, and the top stays level with the parent's.
    EXPECT_EQ(platform::WindowRect(child->Handle).Left, 450 + (106 - 50) / 2);
    EXPECT_EQ(platform::WindowRect(child->Handle).Top, 360);
}

TEST_F(WindowTest, EachWindowAcceptsTicksAtItsOwnRate) {
    auto* slow = NewWindow<CountingWindow>();
    slow->TickRate = 12;
    auto* fast = NewWindow<CountingWindow>();
    std::uint32_t wait = 0;
    for (std::uint32_t t = 1000; t < 2000; t += 20) {
        headless::SetNow(t);
        wait = RunTickPass(t);
    }
    // The wait follows the faster window: 50 ticks a second is 20 ms.
    EXPECT_EQ(wait, 20u);
    EXPECT_EQ(fast->Calls, 50);
    EXPECT_EQ(fast->Accepted, 50);
    EXPECT_EQ(slow->Calls, 50);
    // Both windows are called on each pass and the slow one refuses most of them. With passes 20
    // ms apart, the first at or after 84 ms is the one at 100 ms, so 1000, 1100 and so on to 1900
    // are accepted.
    EXPECT_EQ(slow->Accepted, 10);  // every fifth pass: 84 ms apart at least
}

// Hidden (before or after the window was made), nothing ticks however long
// it stays so, and the thread is told to wait with no timer; shown again, one
// pass ticks once and an animation takes one step from where it stopped,
// with no catch-up for the time it was hidden.
TEST_F(WindowTest, AHiddenProgramTicksNothingAndResumesWhereItStopped) {
    for (const bool hiddenFirst : {false, true}) {
        SCOPED_TRACE(hiddenFirst ? "hidden before the window" : "hidden after the window");
        headless::Reset();
        if (hiddenFirst) headless::SetAppVisible(false);
        headless::SetNow(1000);
        auto* w = NewWindow<CountingWindow>();  // 50 ticks a second
        const ClipFileContent frames = ThreeColours(25);
        OClip* clip = MakeClip(frames);
        w->AddGraph(clip);
        if (!hiddenFirst) {
            headless::SetNow(1040);
            EXPECT_EQ(RunTickPass(1040), 20u);
            EXPECT_EQ(clip->Current, 1);
            headless::SetAppVisible(false);
            headless::DispatchPending();
        }
        const int calls = w->Calls;
        const int frame = clip->Current;
        for (const std::uint32_t now : {1060u, 61000u, 3601000u}) {
            headless::SetNow(now);
            EXPECT_EQ(RunTickPass(now), TickWaitUntilShown);
        }
        EXPECT_EQ(w->Calls, calls);
        EXPECT_EQ(clip->Current, frame);

        headless::SetAppVisible(true);
        headless::DispatchPending();
        const std::uint32_t shown = 3602000;
        headless::SetNow(shown);
        EXPECT_EQ(RunTickPass(shown), 20u);
        EXPECT_EQ(w->Accepted, calls + 1);
        EXPECT_EQ(clip->Current, (frame + 1) % 3);
        // The next pass comes at the window's own pace: nothing to catch up.
        headless::SetNow(shown + 10);
        RunTickPass(shown + 10);
        EXPECT_EQ(w->Accepted, calls + 1);
        EXPECT_EQ(clip->Current, (frame + 1) % 3);
        w->Destroy();
        Forget(w);
    }
}

// A control that moves a clip by a pixel when the pointer moves over it and
// starts it when pressed (a screen's change and animation begun by input).
class StartButton : public OControl {
public:
    explicit StartButton(OClip* clip) : Clip(clip) { SetSize(20, 20, 0); }
    void OnMouseMove(int x, int y) override {
        OControl::OnMouseMove(x, y);  // takes the pointer
        Clip->MoveBy(1, 0, 0);
    }
    void OnKeyDown(std::uint32_t, int, int) override { Clip->GoToFrame(1, false); }
    OClip* Clip;
};

// Nothing moving, a pass asks for no timer. A message that changes nothing
// leaves the ticks asleep; one that changes the picture wakes them until a
// tick has drawn it; a press that starts a clip wakes them, the clip steps at
// its own rate from the press, and once it stops (command 1 on its last
// frame) the ticks sleep again.
TEST_F(WindowTest, TicksSleepWhileNothingMovesAndInputThatStartsAClipWakesThem) {
    headless::SetNow(1000);
    auto* w = NewWindow<CountingWindow>();  // 50 ticks a second
    w->Animates = false;
    ClipFileContent frames = ThreeColours(10);
    frames.Frames.back().Commands = {OClip::CommandStop};
    OClip* clip = MakeClip(frames);
    clip->SetPosition(50, 50, 0);
    w->AddGraph(clip);
    clip->Stop();
    w->AddGraph(new StartButton(clip));

    EXPECT_EQ(RunTickPass(1000), TickWaitForWork);
    EXPECT_TRUE(TicksAwaitWork());
    EXPECT_EQ(w->PixelAt(50, 50), 0xFF0000u);
    headless::SetNow(4000);
    headless::MovePointer(w->Handle, 60, 60);  // over the clip, not the button
    EXPECT_TRUE(TicksAwaitWork());
    headless::MovePointer(w->Handle, 5, 5);
    EXPECT_FALSE(TicksAwaitWork());
    EXPECT_EQ(RunTickPass(4000), TickWaitForWork);
    EXPECT_NE(w->PixelAt(50, 50), 0xFF0000u) << "the move is drawn";
    EXPECT_TRUE(TicksAwaitWork());

    headless::SetNow(5000);

    headless::Button(w->Handle, platform::KeyLeftButton, true, 5, 5);
    EXPECT_FALSE(TicksAwaitWork());
    // Passes every 20 ms from the press, the first at once: a stopped clip
    // started again steps on its first tick, then every 100 ms.
    std::vector<std::pair<std::uint32_t, std::int32_t>> steps;
    std::uint32_t wait = 0;
    for (std::uint32_t now = 5000; now <= 5400; now += 20) {
        headless::SetNow(now);
        const std::int32_t before = clip->Current;
        wait = RunTickPass(now);
        if (clip->Current != before) steps.emplace_back(now, clip->Current);
        if (wait == TickWaitForWork) break;
    }
    const std::vector<std::pair<std::uint32_t, std::int32_t>> expected = {{5000, 1}, {5100, 2}};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(wait, TickWaitForWork);
    EXPECT_TRUE(clip->Stopped);
    EXPECT_TRUE(TicksAwaitWork());
}

TEST_F(WindowTest, ChildBlocksItsParentUntilItGoes) {
    auto* parent = NewWindow<CountingWindow>();
    parent->TickRate = 50;
    WindowWidth = 40;
    auto* child = NewWindow<CountingWindow>(parent);
    child->TickRate = 12;

    EXPECT_TRUE(parent->ModalBlocked);
    EXPECT_FALSE(platform::IsWindowEnabled(parent->Handle));
    // The numbers are the windows in order of creation: the parent, 1, is put directly behind its
    // child, 2.
    EXPECT_TRUE(Logged("PlaceBehind 1 2"));
    const auto z = headless::ZOrder();
    ASSERT_GE(z.size(), 2u);
    EXPECT_EQ(z[0], child->Handle);
    EXPECT_EQ(z[1], parent->Handle);

    // The blocked parent is skipped, but its rate still sets the pace.
    headless::SetNow(100);
    // 20 ms is the parent's pace; the child's rate of 12 alone would allow a longer wait.
    EXPECT_EQ(RunTickPass(100), 20u);
    EXPECT_EQ(parent->Calls, 0);
    EXPECT_EQ(child->Calls, 1);

    // The child closes itself by a close request.
    child->Close();
    // Close only leaves a request; the child is destroyed while it is dispatched, so the pointer
    // must not be followed after this.
    headless::DispatchPending();
    Forget(child);
    EXPECT_FALSE(parent->ModalBlocked);
    EXPECT_TRUE(platform::IsWindowEnabled(parent->Handle));
    EXPECT_EQ(headless::ActiveWindow(), parent->Handle);
    RunTickPass(200);
    EXPECT_EQ(parent->Calls, 1);
}

TEST_F(WindowTest, BlockedParentFollowsItsChildInTheZOrder) {
    auto* parent = NewWindow();
    auto* child = NewWindow(parent);
    auto* other = NewWindow();
    platform::PlaceBehind(child->Handle, other->Handle);  // another window comes forward
    // Creating the child logged the same PlaceBehind line, so without clearing the check below
    // would pass on the old entry.
    headless::ClearCalls();
    platform::Message m;
    m.Kind = platform::MessageKind::ZOrderChanging;
    m.Moved = other->Handle;
    // The other window is about to go directly after the child, which would separate it from its
    // parent; the parent is therefore placed behind the child again.
    m.InsertAfter = child->Handle;
    headless::Send(child->Handle, m);
    EXPECT_TRUE(Logged("PlaceBehind 1 2"));

    headless::ClearCalls();
    m.Moved = parent->Handle;  // the parent itself being moved: left alone
    headless::Send(child->Handle, m);
    EXPECT_TRUE(headless::Calls().empty());
}

TEST_F(WindowTest, ChildThatFailsToCreateLeavesItsParentWorking) {
    auto* parent = NewWindow<CountingWindow>();
    auto* child = new OWindow(parent);  // its OnCreate "fails": destroyed at once
    // Destroy has to work on a window that got no further than its constructor, and must leave the
    // parent enabled and ticking.
    child->Destroy();
    EXPECT_FALSE(parent->ModalBlocked);
    EXPECT_TRUE(platform::IsWindowEnabled(parent->Handle));
    RunTickPass(100);
    EXPECT_EQ(parent->Calls, 1);
}

TEST_F(WindowTest, CloseQueryCanKeepTheWindow) {
    auto* w = NewWindow<CountingWindow>();
    w->AllowClose = false;
    // The result tells whether the window is still there: true after a refusal, false once it has
    // closed.
    EXPECT_TRUE(headless::RequestClose(w->Handle));
    EXPECT_TRUE(headless::Exists(w->Handle));
    w->AllowClose = true;
    // The handle is saved because w is gone after the second request.
    const platform::WindowHandle handle = w->Handle;
    Forget(w);
    EXPECT_FALSE(headless::RequestClose(handle));
    EXPECT_FALSE(headless::Exists(handle));
    EXPECT_FALSE(headless::QuitPosted());
}

TEST_F(WindowTest, ClosingReleasesContentButSparesPersistentGraphs) {
    auto* w = NewWindow();
    OBitmap* kept = SolidBitmap(2, 2, 1);
    kept->SetPersistent(true);
    OBitmap* dropped = SolidBitmap(2, 2, 1);
    auto* control = new OControl();
    w->AddGraph(kept);
    w->AddGraph(dropped);
    w->AddGraph(control);
    Forget(w);
    w->Destroy();
    EXPECT_TRUE(IsLiveGraph(kept));
    EXPECT_FALSE(IsLiveGraph(dropped));
    EXPECT_FALSE(IsLiveGraph(control));
    // The window no longer holds this graph, so the test clears the flag and releases it itself.
    kept->SetPersistent(false);
    kept->Release();
}

TEST_F(WindowTest, QuitOnDestroyPostsTheQuitMessage) {
    auto* other = NewWindow();
    Forget(other);
    other->Destroy();
    EXPECT_FALSE(headless::QuitPosted());
    auto* main = NewWindow();
    main->QuitOnDestroy = true;
    Forget(main);
    main->Destroy();
    // Starts at -1 so that the 0 below must have come from the quit message.
    int code = -1;
    EXPECT_TRUE(headless::QuitPosted(&code));
    EXPECT_EQ(code, 0);
}

TEST_F(WindowTest, SizingKeepsTheAspectRatio) {
    WindowStyle = WindowNoCaption | WindowFrame;  // keep the sizing border: 4-pixel frame
    auto* w = NewWindow();  // 100 x 80, ratio 1.25
    const platform::IntRect outer = platform::WindowRect(w->Handle);
    const struct {
        platform::SizingEdge edge;
        int dw, dh;  // change of the proposed outer size
        platform::IntRect expected;
    } cases[] = {
        // Right edge: client 140 wide -> 112 high; the top-left corner stays.
        {platform::SizingEdge::Right, 40, 0,
         {outer.Left, outer.Top, outer.Left + 148, outer.Top + 120}},
        // Bottom edge: client 100 high -> 125 wide.
        {platform::SizingEdge::Bottom, 0, 20,
         {outer.Left, outer.Top, outer.Left + 133, outer.Top + 108}},
        // Top-left corner: the bottom-right corner stays.
        {platform::SizingEdge::TopLeft, 40, 0,
         {outer.Right - 148, outer.Bottom - 120, outer.Right, outer.Bottom}},
    };
    // The handler rewrites the proposed rectangle in place. The 4-pixel frame adds 8 each way, so
    // for the right edge 140 / 1.25 = 112 gives an outer size of 148 by 120. The edge decides
    // which dimension leads and which corner stays put.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.edge));
        platform::Message m;
        m.Kind = platform::MessageKind::Sizing;
        m.Edge = c.edge;
        m.Rect = outer;
        if (c.edge == platform::SizingEdge::TopLeft) {
            // Growing from the top-left corner means moving left and top outwards, hence the
            // subtraction.
            m.Rect.Left -= c.dw;
            m.Rect.Top -= c.dh;
        } else {
            m.Rect.Right += c.dw;
            m.Rect.Bottom += c.dh;
        }
        EXPECT_TRUE(headless::Send(w->Handle, m));
        EXPECT_EQ(m.Rect, c.expected);
    }

    platform::Message limits;
    limits.Kind = platform::MessageKind::SizeLimits;
    headless::Send(w->Handle, limits);
    // The window may not be made larger than its present outer size.
    EXPECT_EQ(limits.MaxWidth, w->OuterWidth);
    EXPECT_EQ(limits.MaxHeight, w->OuterHeight);
}

TEST_F(WindowTest, PaintRepaintsEverythingAndStoppedWindowsDoNotRepaintOnTicks) {
    auto* w = NewWindow();
    OBitmap* b = SolidBitmap(2, 2, 0xFFFFFF, 1, 1);
    w->AddGraph(b);
    w->Stopped = true;
    headless::ClearPresented();
    headless::SetNow(100);
    RunTickPass(100);
    EXPECT_TRUE(headless::Presented().empty());
    // The change is kept, not lost: its notification waits while the window is stopped, and the
    // paint message then shows the bitmap along with the whole client area.
    EXPECT_EQ(w->PendingNotifies.size(), 1u);

    platform::Message paint;
    paint.Kind = platform::MessageKind::Paint;
    headless::Send(w->Handle, paint);
    const auto shown = headless::Presented();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Source, (platform::IntRect{0, 0, 100, 80}));
    EXPECT_EQ(w->PixelAt(1, 1), 0xFFFFFFu);
}

TEST_F(WindowTest, CaptionMinimiseAndCommandsToTheParent) {
    class Parent : public OWindow {
    public:
        using OWindow::OWindow;
        void OnCommand(OControl* sender, std::uint16_t code) override {
            Sender = sender;
            Code = code;
        }
        OControl* Sender = nullptr;
        std::uint16_t Code = 0;
    };
    auto* parent = NewWindow<Parent>();
    auto* child = NewWindow(parent);
    child->SetCaption("Brixel");
    EXPECT_EQ(headless::Caption(child->Handle), "Brixel");
    EXPECT_TRUE(Logged("SetCaption 2 Brixel 19"));
    child->SetRestored(false);
    EXPECT_TRUE(headless::IsMinimised(child->Handle));
    child->SetRestored(true);
    EXPECT_FALSE(headless::IsMinimised(child->Handle));
    OControl control;
    // The child has no handler of its own, so the base passes the sender and code on to the parent
    // unchanged.
    child->OnCommand(&control, 1024);
    EXPECT_EQ(parent->Sender, &control);
    EXPECT_EQ(parent->Code, 1024);
}

TEST_F(ScaleTest, AScaledWindowComposesAtItsSizeAndShowsEveryPixelAsASquare) {
    WindowScale = 2;
    WindowWidth = 120;
    WindowHeight = 90;
    auto* w = NewWindow();
    EXPECT_EQ(w->ClientWidth, 240);
    EXPECT_EQ(w->ClientHeight, 180);
    EXPECT_EQ(w->LogicalWidth, 120);
    EXPECT_EQ(w->LogicalHeight, 90);
    // Only the client area doubles; the back surface stays at window units.
    EXPECT_EQ(w->BackSurface().Width, 120);

    headless::ClearPresented();
    w->AddGraph(SolidBitmap(10, 6, 0xFF0000, 20, 30));
    w->Redraw();
    const auto shown = headless::Presented();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Scale, 2);
    // The source is in window units and the destination in client pixels, each edge multiplied by
    // 2.
    EXPECT_EQ(shown[0].Source, (platform::IntRect{20, 30, 30, 36}));
    EXPECT_EQ(shown[0].Destination, (platform::IntRect{40, 60, 60, 72}));
}

// Records where the pointer arrives, in window units.
class PointerWindow : public OWindow {
public:
    using OWindow::OWindow;
    void OnMouseMove(int x, int y) override {
        X = x;
        Y = y;
    }
    int X = -1;
    int Y = -1;
};

TEST_F(ScaleTest, PointerPositionsAndDragAreasAreInWindowUnits) {
    WindowScale = 3;
    WindowWidth = 100;
    WindowHeight = 80;
    auto* w = NewWindow<PointerWindow>();
    // Client pixels map down to window units; one pixel outside the window
    // (left or above) stays outside, at -1.
    struct Case {
        int clientX, clientY, x, y;
    };
    // The division rounds down, not toward zero: -1 / 3 must give -1, since 0 would put the
    // pointer inside the window. The cases at 0 come before those at -1 because -1 is also the
    // starting value of X and Y.
    const Case cases[] = {
        {299, 29, 99, 9}, {0, 0, 0, 0}, {2, 2, 0, 0}, {-1, -1, -1, -1}, {-3, 5, -1, 1}, {-4, -4, -2, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clientX) + "," + std::to_string(c.clientY));
        headless::MovePointer(w->Handle, c.clientX, c.clientY);
        EXPECT_EQ(w->X, c.x);
        EXPECT_EQ(w->Y, c.y);
    }

    w->DragArea = {0, 0, 100, 20};
    platform::Message hit;
    hit.Kind = platform::MessageKind::FrameHitTest;
    // The drag area is in window units but the message carries screen pixels, so the client point
    // is converted first. Rows 0 to 19 belong to the area: 50 / 3 = 16 is inside, 70 / 3 = 23 is
    // not.
    int x = 150, y = 50;  // client (150, 50): window units (50, 16)
    headless::ClientToScreen(w->Handle, x, y);
    hit.X = x;
    hit.Y = y;
    headless::Send(w->Handle, hit);
    EXPECT_EQ(hit.Hit, platform::HitResult::Caption);
    // The message is reused, so the earlier Caption answer has to be cleared.
    hit.Hit = platform::HitResult::Default;
    y += 20;  // window units (50, 23): below the drag area
    hit.Y = y;
    headless::Send(w->Handle, hit);
    EXPECT_EQ(hit.Hit, platform::HitResult::Default);
}

TEST_F(ScaleTest, ChildrenOpenCentredOverTheirOpenerAtTheSameScale) {
    headless::SetScreenSize(2000, 1600);
    WindowScale = 2;
    WindowPlacement = 15;
    WindowWidth = 400;
    WindowHeight = 300;
    auto* top = NewWindow();
    WindowWidth = 100;
    WindowHeight = 50;
    auto* child = NewWindow(top);
    EXPECT_EQ(child->ClientWidth, 200);
    const platform::IntRect outer = platform::WindowRect(top->Handle);
    const platform::IntRect inner = platform::WindowRect(child->Handle);
    // The child's scaled client size, 200 by 100, is centred within the opener's outer rectangle;
    // the child's own frame is left out.
    EXPECT_EQ(inner.Left, outer.Left + (outer.Width() - 200) / 2);
    EXPECT_EQ(inner.Top, outer.Top + (outer.Height() - 100) / 2);
}

TEST_F(ScaleTest, TheScaleShrinksUntilTheWorkAreaHoldsTheFramedWindow) {
    // The headless frames: style 7 a 3-pixel dialog frame; style 0 a 4-pixel
    // sizing border under a 20-pixel caption.
    struct Case {
        int areaWidth, areaHeight, wanted;
        std::uint32_t style;
        int expected;
    };
    // The window is 800 by 600 and its frame is not scaled. At scale 2 style 7 needs 1606 by 1206
    // and style 0 needs 1608 by 1228; one pixel less in either direction drops the scale to 1.
    // Wanting 4 on 3840 by 2160 fails on height, 2406, and gives 3. The result does not go below
    // 1, even when 640 by 480 is too small or 0 is wanted.
    const Case cases[] = {
        {3840, 2160, 2, 7, 2}, {3840, 2160, 4, 7, 3}, {1920, 1080, 2, 7, 1},
        {1606, 1206, 2, 7, 2}, {1605, 1206, 2, 7, 1}, {1606, 1205, 2, 7, 1},
        {1608, 1228, 2, 0, 2}, {1608, 1227, 2, 0, 1}, {640, 480, 1, 7, 1}, {3840, 2160, 0, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.areaWidth << "x" << c.areaHeight << " wanted "
                                        << c.wanted << " style " << c.style);
        // The screen itself would hold scale 4, so an expected 3 or less shows that the work area
        // decides.
        headless::SetScreenSize(4000, 3000);
        // A panel along the top: only the area below it counts.
        headless::SetWorkArea({0, 40, c.areaWidth, 40 + c.areaHeight});
        EXPECT_EQ(FittingScale(c.wanted, 800, 600, c.style), c.expected);
    }
}

}  // namespace
}  // namespace brixel::test
