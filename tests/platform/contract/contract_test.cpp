// The platform contract (platform.h), written once and run against every
// backend: headless, SDL on a real X server and Win32 under wine. What a
// backend must do beyond platform.h to be tested comes from its driver.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/contract/driver.h"
#include "platform/platformtest.h"
#include "platform/platform.h"

namespace brixel::platform {
namespace {

using contract::Pump;

// Colours are written 0x00BBGGRR: red sits in the lowest byte, then green, then blue, and the top
// byte stays zero.
constexpr std::uint32_t kRed = 0x000000FF;
constexpr std::uint32_t kGreen = 0x0000FF00;
constexpr std::uint32_t kBlue = 0x00FF0000;

// Each case runs between StartCase and a teardown that destroys its windows. A case declares its
// Recorder locally and passes it to Make, which hands the window a bare pointer to it. That
// pointer dangles once the test body returns, so TearDown must clear the handler before anything
// else can send a message.
class ContractTest : public ::testing::Test {
protected:
    void SetUp() override { contract::StartCase(); }
    // The recorders may be gone by now: windows are detached first.
    void TearDown() override {
        // The list also holds windows that the case destroyed itself, so both calls below must
        // accept a handle that is no longer a window.
        for (WindowHandle w : made_) {
            SetMessageHandler(w, nullptr, nullptr);
            DestroyWindow(w);
        }
        // Whatever the destruction left queued is handled here, before the next case starts
        // counting messages.
        Pump();
    }

    // A shown window of the given client size (outer size where the backend
    // cannot tell the frame) at (x, y), with a recorder.
    WindowHandle Make(Recorder& recorder, int width = 400, int height = 300, int x = 40,
                      int y = 40, std::uint32_t style = 0) {
        WindowCreateParams params;
        params.Title = "contract";
        params.Style = style;
        params.X = x;
        params.Y = y;
        // The caller thinks in client pixels while creation takes the outer size. If the backend
        // cannot tell the frame, the client size is passed on unchanged.
        if (!AdjustOuterSize(style, width, height, params.OuterWidth, params.OuterHeight)) {
            params.OuterWidth = width;
            params.OuterHeight = height;
        }
        // On failure nothing is recorded and null goes back to the caller, so callers assert on
        // the handle before using it.
        WindowHandle w = CreateTopWindow(params);
        if (!w) return nullptr;
        made_.push_back(w);
        // The handler is attached after creation but before showing. The recorder therefore holds
        // what showing and the pump deliver, which is why cases that look at exact messages clear
        // it first.
        SetMessageHandler(w, &Recorder::Handle, &recorder);
        ShowWindow(w, ShowMode::Show);
        Pump();
        return w;
    }

    // The start value has a non-zero top byte, unlike the colours the cases expect, so a failed
    // read cannot pass for a right pixel. EXPECT is used because gtest's ASSERT macros need a
    // function returning void.
    std::uint32_t Shown(WindowHandle w, int x, int y) {
        std::uint32_t colour = 0xDEADBEEF;
        EXPECT_TRUE(contract::ShownPixel(w, x, y, colour)) << x << "," << y;
        return colour;
    }

    // Handles in order of creation; entries are not removed when a case destroys a window.
    std::vector<WindowHandle> made_;
};

// ---------------------------------------------------------------------------
// Windows

TEST_F(ContractTest, WindowsTakeTheirClientSizeAndMove) {
    // The styles run from no frame at all to a caption with a sizing border, so the size
    // arithmetic is tried with different frames.
    for (const std::uint32_t style :
         {0u, std::uint32_t{StyleDialogFrame}, std::uint32_t{StyleThinBorder},
          std::uint32_t{StyleCaption | StyleSystemMenu | StyleSizingBorder}}) {
        SCOPED_TRACE(style);
        int outerWidth = 0, outerHeight = 0;
        // Make repeats this call with the same style and size, so the window must come out with
        // exactly these outer measures. They mean something only when the call returned true.
        const bool adjusted = AdjustOuterSize(style, 320, 240, outerWidth, outerHeight);
        Recorder recorder;
        WindowHandle w = Make(recorder, 320, 240, 60, 70, style);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(IsWindow(w));
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(ClientRect(w), (IntRect{0, 0, 320, 240}));
        if (adjusted) {
            EXPECT_EQ(WindowRect(w).Width(), outerWidth);
            EXPECT_EQ(WindowRect(w).Height(), outerHeight);
        }
        // The position given is that of the outer rectangle, not of the client area, as the checks
        // below show.
        MoveWindow(w, 30, 40);
        Pump();
        const IntRect outer = WindowRect(w);
        EXPECT_EQ(outer.Left, 30);
        EXPECT_EQ(outer.Top, 40);
        // The client area lies inside the outer rectangle, frame and all.
        int x = outer.Left, y = outer.Top;
        // The outer corner, in client coordinates, is minus the thickness of the left and top
        // frame. With 4 pixels of frame on each side the outer width is 328 and x becomes -4,
        // within the allowed -8 to 0. Without a frame both must be exactly 0.
        ScreenToClient(w, x, y);
        EXPECT_LE(x, 0);
        EXPECT_LE(y, 0);
        EXPECT_GE(x, -(outer.Width() - 320));
        EXPECT_GE(y, -(outer.Height() - 240));
    }
}

TEST_F(ContractTest, ScreenAndWorkAreaHaveASize) {
    int width = 0, height = 0;
    ScreenSize(width, height);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    const IntRect area = WorkArea();
    EXPECT_GT(area.Width(), 0);
    EXPECT_GT(area.Height(), 0);
    // The work area may equal the whole screen, where nothing is reserved, but cannot exceed it.
    EXPECT_LE(area.Width(), width);
    EXPECT_LE(area.Height(), height);
    EXPECT_GE(DesktopScale(), 1);
}

TEST_F(ContractTest, EnablingIsReportedBack) {
    Recorder recorder;
    WindowHandle w = Make(recorder);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsWindowEnabled(w));
    // There is no pump between the change and the question: the new state must be visible as soon
    // as the call returns.
    EnableWindow(w, false);
    EXPECT_FALSE(IsWindowEnabled(w));
    EnableWindow(w, true);
    EXPECT_TRUE(IsWindowEnabled(w));
}

TEST_F(ContractTest, ADestroyedWindowStaysSafeToAskAbout) {
    Recorder recorder;
    WindowHandle w = Make(recorder);
    ASSERT_NE(w, nullptr);
    DestroyWindow(w);
    // Counted before any pump, so the Destroy message has to be delivered during DestroyWindow
    // itself.
    EXPECT_EQ(recorder.Count(MessageKind::Destroy), 1);
    EXPECT_FALSE(IsWindow(w));
    // Every operation on the stale handle is harmless and tells nothing.
    EXPECT_EQ(ClientRect(w), IntRect{});
    EXPECT_EQ(WindowRect(w), IntRect{});
    EXPECT_FALSE(IsWindowEnabled(w));
    int x = 0, y = 0;
    EXPECT_FALSE(PointerPosition(w, x, y));
    EXPECT_FALSE(SetCaption(w, "gone", 10));
    ShowWindow(w, ShowMode::Show);
    MoveWindow(w, 10, 10);
    // Posting to a dead window must not leave something in the queue that reaches the old handler
    // later. The pump below would deliver it, and Destroy would no longer be the last message
    // recorded.
    PostClose(w);
    PostTask(w);
    EngineImage image(10, 10);
    const IntRect dirty{0, 0, 10, 10};
    PresentScaled(w, image.View(), &dirty, 1, 1);
    PresentStretched(w, image.View(), 10, 10, 20, 20);
    // A second destruction must not send a second Destroy, hence the unchanged count of 1 below.
    DestroyWindow(w);
    Pump();
    EXPECT_EQ(recorder.Count(MessageKind::Destroy), 1);
    EXPECT_EQ(recorder.Messages.back().Kind, MessageKind::Destroy);
}

// ---------------------------------------------------------------------------
// Messages

TEST_F(ContractTest, CloseRequestIsVetoedOrDestroysTheWindow) {
    Recorder recorder;
    WindowHandle w = Make(recorder);
    ASSERT_NE(w, nullptr);
    // The recorder now refuses the close, so the window must hear the question once and stay
    // alive.
    recorder.VetoClose = true;
    PostClose(w);
    Pump();
    EXPECT_EQ(recorder.Count(MessageKind::Close), 1);
    EXPECT_EQ(recorder.Count(MessageKind::Destroy), 0);
    EXPECT_TRUE(IsWindow(w));

    // From another thread, as the tick thread asks: the request travels to
    // the UI thread.
    recorder.VetoClose = false;
    // Joining first guarantees that the request is already posted when the pump runs. The counts
    // are cumulative: this is the second Close, and the first one that leads to a Destroy.
    std::thread([w] { PostClose(w); }).join();
    Pump();
    EXPECT_EQ(recorder.Count(MessageKind::Close), 2);
    EXPECT_EQ(recorder.Count(MessageKind::Destroy), 1);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(ContractTest, ADetachedWindowIsDestroyedSilently) {
    Recorder recorder;
    WindowHandle w = Make(recorder);
    ASSERT_NE(w, nullptr);
    // TearDown relies on this behaviour: with no handler set, destruction must not call the
    // recorder any more.
    SetMessageHandler(w, nullptr, nullptr);
    DestroyWindow(w);
    Pump();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(recorder.Count(MessageKind::Destroy), 0);
}

TEST_F(ContractTest, ClicksReachTheHandlerAtTheirClientPosition) {
    Recorder recorder;
    WindowHandle w = Make(recorder);
    ASSERT_NE(w, nullptr);
    // Drops what showing the window produced, so that only the click's messages remain to be
    // searched.
    recorder.Messages.clear();
    contract::Click(w, 17, 23);
    Pump();
    std::vector<Message> buttons;
    // Other kinds, such as pointer moves, may come along with a click and are left out; the two
    // button messages must still be in order.
    for (const Message& m : recorder.Messages)
        if (m.Kind == MessageKind::LeftButtonDown || m.Kind == MessageKind::LeftButtonUp)
            buttons.push_back(m);
    // This has to be an ASSERT, since the lines below index both elements.
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].Kind, MessageKind::LeftButtonDown);
    EXPECT_EQ(buttons[1].Kind, MessageKind::LeftButtonUp);
    for (const Message& m : buttons) {
        EXPECT_EQ(m.X, 17);
        EXPECT_EQ(m.Y, 23);
    }
}

// Letters come as their own codes whatever the modifiers (Ctrl+Z is KeyZ
// with Ctrl, not a character), function keys as theirs, and each key says
// which of Shift and Ctrl were held.
TEST_F(ContractTest, KeysArriveAsTheirCodesWithTheModifiersHeld) {
    Recorder recorder;
    WindowHandle w = Make(recorder);
    ASSERT_NE(w, nullptr);
    contract::Click(w, 17, 23);  // the window takes the keys
    Pump();
    struct Case {
        const char* name;
        std::uint32_t key;
        std::uint32_t modifiers;
    };
    // Keys with a modifier are followed by keys without one, so a Shift or Ctrl that stayed held
    // after its case would show up in the next: Tab after Shift+Tab must report no modifiers.
    for (const Case& c : {Case{"Shift+Tab", KeyTab, ModifierShift}, Case{"Tab", KeyTab, 0},
                          Case{"H", KeyH, 0}, Case{"Shift+H", KeyH, ModifierShift},
                          Case{"Ctrl+Z", KeyZ, ModifierControl}, Case{"Ctrl+Y", KeyY, ModifierControl},
                          Case{"F2", KeyF2, 0}}) {
        SCOPED_TRACE(c.name);
        recorder.Messages.clear();
        contract::PressKey(w, c.key, c.modifiers);
        Pump();
        std::vector<Message> keys;
        for (const Message& m : recorder.Messages)
            if (m.Kind == MessageKind::KeyDown || m.Kind == MessageKind::KeyUp) keys.push_back(m);
        // Exactly one down and one up, with a modifier or without: a held Shift or Ctrl must not
        // add key messages of its own.
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys[0].Kind, MessageKind::KeyDown);
        EXPECT_EQ(keys[1].Kind, MessageKind::KeyUp);
        for (const Message& m : keys) {
            EXPECT_EQ(m.Key, c.key);
            // The mask lets a backend set other modifier bits without failing the case; Shift and
            // Ctrl must match exactly, in the up message too.
            EXPECT_EQ(m.Modifiers & (ModifierShift | ModifierControl), c.modifiers);
        }
    }
}

TEST_F(ContractTest, RequestsFromAnotherThreadArriveInOrderBeforeTheQuit) {
    Recorder recorder;
    WindowHandle w = Make(recorder);
    ASSERT_NE(w, nullptr);
    recorder.Messages.clear();
    // The veto keeps the Close from destroying the window, which must still exist after the quit.
    recorder.VetoClose = true;
    // All four posts are made before the UI thread starts to wait, so the loop below finds them
    // queued together and their order can be checked.
    std::thread([w] {
        PostTask(w);
        PostClose(w);
        PostWake();
        PostQuit(7);
    }).join();
    // The loop ends when WaitAndDispatch returns false and has stored the quit code. Starting from
    // -1 shows whether it was stored, and the limit of 1000 stops a loop that keeps dispatching
    // without reaching the quit.
    int code = -1;
    int dispatched = 0;
    while (WaitAndDispatch(code) && dispatched < 1000) ++dispatched;
    EXPECT_EQ(code, 7);
    // Just the two kinds with a fixed order are compared. The wake-up between them and the quit is
    // not looked for among the window's messages.
    std::vector<MessageKind> asked;
    for (const Message& m : recorder.Messages)
        if (m.Kind == MessageKind::Task || m.Kind == MessageKind::Close) asked.push_back(m.Kind);
    EXPECT_EQ(asked, (std::vector{MessageKind::Task, MessageKind::Close}));
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(ContractTest, AWakeUpFromAnotherThreadEndsTheWait) {
    Recorder recorder;
    WindowHandle w = Make(recorder);
    ASSERT_NE(w, nullptr);
    // Clears the queue, so that the wait below does not end at once on something left over from
    // showing the window.
    Pump();
    // The UI thread waits before the wake-up is posted: the post must end
    // that wait, not just be found by the next one.
    std::atomic<bool> woke{false};
    std::thread other([&] {
        // The pause gives the UI thread time to enter its wait before the post is made.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostWake();
        woke = true;
    });
    int code = -1;
    // True means that the wait ended without a quit; a wake-up must not be taken for one.
    EXPECT_TRUE(WaitAndDispatch(code));
    other.join();
    EXPECT_TRUE(woke);
    // Ends the case with a quit of its own, which the loop consumes, so that no quit stays queued
    // for the next case.
    std::thread([] { PostQuit(2); }).join();
    while (WaitAndDispatch(code)) {
    }
    EXPECT_EQ(code, 2);
}

// Every window hears of each change, and the answer holds on every thread.
TEST_F(ContractTest, EveryWindowIsToldWhenTheProgramIsHiddenOrShown) {
    Recorder first, second;
    WindowHandle a = Make(first);
    WindowHandle b = Make(second, 200, 150, 500, 40);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(AppVisible());
    // Asks on a fresh thread. The join comes before the read, so a plain bool is enough to carry
    // the answer back.
    const auto elsewhere = [] {
        bool visible = false;
        std::thread([&visible] { visible = AppVisible(); }).join();
        return visible;
    };
    struct Step {
        bool Visible;
        int Told;  // Visibility messages each window has had by then
    };
    // Told is cumulative: hiding brings each window its first Visibility message, showing again
    // its second. A repeated or missing message breaks the count.
    for (const Step step : {Step{false, 1}, Step{true, 2}}) {
        // A backend that cannot be hidden must not have sent any Visibility message either; the
        // skip then leaves the test.
        if (!contract::SetProgramVisible(step.Visible)) {
            EXPECT_EQ(first.Count(MessageKind::Visibility), 0);
            GTEST_SKIP() << "this backend cannot be hidden by a test; it answers visible";
        }
        Pump();
        EXPECT_EQ(AppVisible(), step.Visible);
        EXPECT_EQ(elsewhere(), step.Visible);
        EXPECT_EQ(first.Count(MessageKind::Visibility), step.Told);
        EXPECT_EQ(second.Count(MessageKind::Visibility), step.Told);
    }
}

// ---------------------------------------------------------------------------
// Pointer capture

TEST_F(ContractTest, CaptureIsLostToAnotherWindowAndByDisabling) {
    Recorder first, second;
    WindowHandle a = Make(first, 200, 150, 40, 40);
    WindowHandle b = Make(second, 200, 150, 300, 40);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    SetCapture(a);
    EXPECT_TRUE(HasCapture(a));
    EXPECT_FALSE(HasCapture(b));
    // Window b takes the capture without a release by a, so a has to be told that it lost it.
    SetCapture(b);
    Pump();
    EXPECT_EQ(first.Count(MessageKind::CaptureChanged), 1);
    EXPECT_FALSE(HasCapture(a));
    EXPECT_TRUE(HasCapture(b));
    // The call names no window: it gives up the capture held at that moment, here b's.
    ReleaseCapture();
    EXPECT_FALSE(HasCapture(b));

    SetCapture(a);
    // Disabling must both end the capture and report it. The count goes from 1 to 2, which also
    // shows that b's release above was not reported to a.
    EnableWindow(a, false);
    Pump();
    EXPECT_EQ(first.Count(MessageKind::CaptureChanged), 2);
    EXPECT_FALSE(HasCapture(a));
    // Window a gets its enabled state back before the capture moves on to b.
    EnableWindow(a, true);

    // A window that goes away takes the capture with it.
    SetCapture(b);
    DestroyWindow(b);
    EXPECT_FALSE(HasCapture(b));
}

// ---------------------------------------------------------------------------
// Presentation

TEST_F(ContractTest, PresentedRectanglesShowOnlyTheirPixels) {
    Recorder recorder;
    WindowHandle w = Make(recorder);
    ASSERT_NE(w, nullptr);
    EngineImage image(400, 300);
    // The whole window is painted green first, so that a later red pixel can only come from the
    // second present.
    image.Fill({0, 0, 400, 300}, kGreen);
    const IntRect all{0, 0, 400, 300};
    PresentScaled(w, image.View(), &all, 1, 1);
    Pump();
    image.Fill({0, 0, 400, 300}, kRed);
    // Rectangles are half-open: the first covers columns 10 to 29 and rows 20 to 24, the second
    // the single pixel (100, 200). The rest of the image is red as well, so copying too much would
    // show.
    const IntRect dirty[] = {{10, 20, 30, 25}, {100, 200, 101, 201}};
    // The 2 is the number of rectangles, the 1 the scale.
    PresentScaled(w, image.View(), dirty, 2, 1);
    Pump();
    EXPECT_EQ(Shown(w, 10, 20), kRed);
    EXPECT_EQ(Shown(w, 29, 24), kRed);
    EXPECT_EQ(Shown(w, 100, 200), kRed);
    EXPECT_EQ(Shown(w, 30, 24), kGreen);  // right and bottom are exclusive
    EXPECT_EQ(Shown(w, 29, 25), kGreen);
    EXPECT_EQ(Shown(w, 9, 20), kGreen);
    EXPECT_EQ(Shown(w, 200, 100), kGreen);
}

TEST_F(ContractTest, RowsComeRightSideUpFromTheBottomUpSurface) {
    Recorder recorder;
    WindowHandle w = Make(recorder);
    ASSERT_NE(w, nullptr);
    EngineImage image(400, 300);
    // The two edge rows get different colours, so a picture shown upside down would swap green and
    // blue.
    image.Fill({0, 0, 400, 1}, kGreen);      // top row
    image.Fill({0, 299, 400, 300}, kBlue);   // bottom visible row
    const IntRect all{0, 0, 400, 300};
    PresentScaled(w, image.View(), &all, 1, 1);
    Pump();
    EXPECT_EQ(Shown(w, 7, 0), kGreen);
    EXPECT_EQ(Shown(w, 7, 299), kBlue);
    // Row 150 was never filled, so it shows the zero a new image starts with.
    EXPECT_EQ(Shown(w, 7, 150), 0u);
}

// The surface stays the engine's, unchanged here until it is shown: a
// backend may copy it during the call or read it when the UI thread shows it.
TEST_F(ContractTest, APresentFromAnotherThreadIsShownByTheUiThread) {
    Recorder recorder;
    WindowHandle w = Make(recorder);
    ASSERT_NE(w, nullptr);
    EngineImage image(400, 300);
    // The three bytes differ, so swapped colour channels would show as well as a missing present.
    image.Fill({50, 60, 70, 80}, 0x00123456);
    const IntRect dirty{50, 60, 70, 80};
    // The join ends the call before the UI thread pumps; image and dirty live on until the end of
    // the case, whichever moment the backend reads them.
    std::thread([&] { PresentScaled(w, image.View(), &dirty, 1, 1); }).join();
    Pump();
    EXPECT_EQ(Shown(w, 55, 65), 0x00123456u);
    EXPECT_EQ(Shown(w, 69, 79), 0x00123456u);
    // The corner (70, 80) is just outside the half-open rectangle and keeps the window's untouched
    // black.
    EXPECT_EQ(Shown(w, 70, 80), 0u);
}

TEST_F(ContractTest, ScaledPresentMakesEachPixelASquare) {
    Recorder recorder;
    WindowHandle w = Make(recorder, 400, 300);
    ASSERT_NE(w, nullptr);
    EngineImage image(200, 150);
    image.Fill({0, 0, 200, 150}, kGreen);
    // At scale 2 pixel (10, 20) covers columns 20 and 21 and rows 40 and 41, and its blue
    // neighbour covers columns 22 and 23. Smoothing or an offset of one pixel would spoil one of
    // the checks below.
    image.Fill({10, 20, 11, 21}, kRed);
    image.Fill({11, 20, 12, 21}, kBlue);
    const IntRect all{0, 0, 200, 150};
    PresentScaled(w, image.View(), &all, 1, 2);
    Pump();
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            SCOPED_TRACE(dx * 10 + dy);
            EXPECT_EQ(Shown(w, 20 + dx, 40 + dy), kRed);
            EXPECT_EQ(Shown(w, 22 + dx, 40 + dy), kBlue);
        }
    EXPECT_EQ(Shown(w, 19, 40), kGreen);
    EXPECT_EQ(Shown(w, 24, 41), kGreen);
    EXPECT_EQ(Shown(w, 20, 42), kGreen);
    // The last pixel (199, 149) ends at (399, 299), so the scaled image reaches the far corner of
    // the window.
    EXPECT_EQ(Shown(w, 399, 299), kGreen);
    // A scale below 1 shows nothing.
    image.Fill({0, 0, 200, 150}, kRed);
    // The image is red by now, so the green still shown proves that nothing was copied.
    PresentScaled(w, image.View(), &all, 1, 0);
    Pump();
    EXPECT_EQ(Shown(w, 100, 100), kGreen);
}

TEST_F(ContractTest, StretchedPresentFillsTheClientArea) {
    Recorder recorder;
    WindowHandle w = Make(recorder, 400, 300);
    ASSERT_NE(w, nullptr);
    EngineImage image(200, 150);
    image.Fill({0, 0, 100, 150}, kRed);
    // The border at source column 100 lands on column 200 when doubled. The checks stay 10 pixels
    // away from it, so a backend may blend the colours along the edge.
    image.Fill({100, 0, 200, 150}, kBlue);
    PresentStretched(w, image.View(), 200, 150, 400, 300);
    Pump();
    EXPECT_EQ(Shown(w, 10, 10), kRed);
    EXPECT_EQ(Shown(w, 190, 290), kRed);
    EXPECT_EQ(Shown(w, 210, 10), kBlue);
    EXPECT_EQ(Shown(w, 399, 299), kBlue);
}

// ---------------------------------------------------------------------------
// Text

FontSpec Arial(int height, int weight = 400) {
    // Weight 400 is regular and 700 is bold.
    FontSpec font;
    std::strcpy(font.Face, "Arial");
    font.Height = height;
    font.Weight = weight;
    return font;
}

TEST_F(ContractTest, TextMeasuresInCellHeightAndAddsUp) {
    for (const int height : {12, 20, 33}) {
        SCOPED_TRACE(height);
        TextExtent a, b, ab, empty;
        ASSERT_TRUE(MeasureText("Brix", Arial(height), a));
        ASSERT_TRUE(MeasureText("el 42", Arial(height), b));
        ASSERT_TRUE(MeasureText("Brixel 42", Arial(height), ab));
        ASSERT_TRUE(MeasureText("", Arial(height), empty));
        EXPECT_EQ(a.Height, height);  // a positive height is the cell height
        EXPECT_GT(a.Width, 0);
        // Widths must add up exactly where a run is split, here between "Brix" and "el 42", so a
        // caller may measure a text in pieces. Kerning or rounding across the split would break
        // this.
        EXPECT_EQ(ab.Width, a.Width + b.Width);
        // Empty text is a success, not an error: no width, but the full cell height.
        EXPECT_EQ(empty.Width, 0);
        EXPECT_EQ(empty.Height, height);
        TextExtent bold;
        ASSERT_TRUE(MeasureText("Brix", Arial(height, 700), bold));
        EXPECT_GE(bold.Width, a.Width);
    }
    TextExtent none{5, 5};
    // An absurd height has to be refused with false; what is left in the extent is not checked.
    EXPECT_FALSE(MeasureText("x", Arial(100000), none));
}

TEST_F(ContractTest, TextIsDrawnInsideItsClipOnly) {
    const FontSpec font = Arial(24, 700);
    for (const bool opaque : {false, true}) {
        SCOPED_TRACE(opaque ? "opaque" : "transparent");
        EngineImage image(60, 40);
        image.Fill({0, 0, 60, 40}, kGreen);
        Surface surface = image.View();
        const IntRect clip{6, 5, 40, 20};
        // The run starts at (-3, 2), left of the image and above the clip's top at 5, so the
        // glyphs are really cut on those sides. The text is red, and blue is the background, used
        // in the opaque pass alone.
        DrawTextRun(surface, "WMW", font, -3, 2, clip, opaque, kBlue, kRed);
        int red = 0, blue = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                const bool inside = x >= clip.Left && x < clip.Right && y >= clip.Top &&
                                    y < clip.Bottom;
                const std::uint32_t c = image.At(x, y);
                if (!inside) {
                    ASSERT_EQ(c, kGreen) << x << "," << y;
                }
                // Only pure colours count; an edge pixel blended by antialiasing adds to neither
                // sum.
                red += c == kRed;
                blue += c == kBlue;
            }
        EXPECT_GT(red, 10);
        // Opaque: the cell behind the glyphs takes the background.
        EXPECT_EQ(blue > 0, opaque);
        // The clip's first pixel lies inside the text cell but on no glyph, so it shows the
        // background when opaque and the old green when transparent.
        EXPECT_EQ(image.At(6, 5), opaque ? kBlue : kGreen);
    }
}

// ---------------------------------------------------------------------------
// Clipboard

TEST_F(ContractTest, ClipboardTextReadsBackAndIsReplaced) {
    // A window first: the desktop backends take the clipboard on the UI
    // thread, which the first window makes.
    Recorder recorder;
    ASSERT_NE(Make(recorder), nullptr);
    // The second text is longer than the first and the third is shorter, so remains of an earlier
    // one would be noticed. The third also holds two-byte and three-byte UTF-8 sequences, which
    // must come back byte for byte.
    const char* texts[] = {"Brixel board 1234567", "Brixel board 999999999",
                           "gr\xC3\xBC\xC3\x9F \xCE\xB1\xCE\xB2 \xE6\xA3\x8B"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(SetClipboardText(text));
        Pump();
        std::string held;
        // Read back through the driver rather than the platform interface, so the check does not
        // depend on the code that wrote the text.
        ASSERT_TRUE(contract::ClipboardText(held));
        EXPECT_EQ(held, text);
    }
}

// ---------------------------------------------------------------------------
// Today's date

TEST_F(ContractTest, TodayIsTheLocalDateOfTheSystemsClock) {
    // Backends whose clock cannot be fixed skip this part. A leap day is used because a wrong
    // calendar calculation easily misses it.
    if (contract::FixToday(2024, 2, 29)) {
        const LocalDate fixed = TodayLocalDate();
        // Zeros give back the real clock. This comes before the checks because the second half of
        // the case reads the actual date.
        contract::FixToday(0, 0, 0);
        EXPECT_EQ(fixed.Year, 2024);
        EXPECT_EQ(fixed.Month, 2);
        EXPECT_EQ(fixed.Day, 29);
    }
    // The real clock: a day of the calendar, and in any time zone within a
    // day of the date in UTC.
    const LocalDate today = TodayLocalDate();
    const std::chrono::year_month_day date{std::chrono::year{today.Year},
                                           std::chrono::month{static_cast<unsigned>(today.Month)},
                                           std::chrono::day{static_cast<unsigned>(today.Day)}};
    // A date such as month 13 must stop the case here, since the conversion to days below gives a
    // meaningful result only for a valid one.
    ASSERT_TRUE(date.ok()) << today.Year << "-" << today.Month << "-" << today.Day;
    const auto utc = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    // Time zones run from 12 hours behind UTC to 14 hours ahead, so the local date is the UTC date
    // or one day to either side.
    const auto apart = (std::chrono::sys_days{date} - utc).count();
    EXPECT_LE(apart, 1);
    EXPECT_GE(apart, -1);
}

}  // namespace
}  // namespace brixel::platform
