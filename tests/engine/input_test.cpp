// Input routing: pointer, buttons, keys, capture, focus and the drag area.

#include <map>
#include <string>

#include "controltest.h"

namespace brixel::test {
namespace {

// Feeds pointer, button, key and character events into a window through the headless platform and
// checks which controls hear of them. ProbeControl turns the callbacks it gets into text lines in
// a log shared by the probes of a test, so comparing the whole log checks the order between
// controls and also what must not arrive. Setting capture or focus logs lines too, so the log is
// cleared before the events being measured.
class InputTest : public EngineTest {};

// A control that logs what the window routes to it.
class ProbeControl : public OControl {
public:
    // The log is kept by reference, so probes given the same vector write one common sequence.
    ProbeControl(std::string name, std::vector<std::string>& log, double x, double y, double w,
                 double h, bool focusable = false)
        : Name(std::move(name)), Log(log) {
        Focusable = focusable;
        SetPosition(x, y, -1);
        SetSize(w, h, 0);
    }
    // x and y arrive relative to the control: with the control at 10,10, a pointer at 16,17 is
    // logged as 6,7. The move is logged before capture is taken, so its line comes first.
    void OnMouseMove(int x, int y) override {
        Log.push_back(Name + " move " + std::to_string(x) + "," + std::to_string(y));
        if (TakeCapture) Window->SetCaptureControl(this);
    }
    void OnKeyDown(std::uint32_t key, int x, int y) override {
        Log.push_back(Name + " down " + std::to_string(key) + " " + std::to_string(x) + "," +
                      std::to_string(y));
    }
    void OnKeyUp(std::uint32_t key, int, int) override {
        Log.push_back(Name + " up " + std::to_string(key));
    }
    void OnChar(std::uint8_t c) override { Log.push_back(Name + " char " + std::string(1, static_cast<char>(c))); }
    // c is the new holder, or null when nobody holds the capture. The cast is valid only while the
    // controls that take capture here are ProbeControls.
    void OnCaptureChanged(OControl* c) override {
        Log.push_back(Name + " capture " + (c ? static_cast<ProbeControl*>(c)->Name : "none"));
    }
    void OnFocusChanged(OControl* c) override {
        Log.push_back(Name + " focus " + (c ? static_cast<ProbeControl*>(c)->Name : "none"));
    }
    std::string Name;
    std::vector<std::string>& Log;
    bool TakeCapture = false;
};

using Log = std::vector<std::string>;

TEST_F(InputTest, PointerMovesReachEveryControlUnderThePointerUntilOneCaptures) {
    OWindow* w = NewWindow();
    Log log;
    auto* a = new ProbeControl("a", log, 10, 10, 20, 20);
    auto* b = new ProbeControl("b", log, 15, 15, 20, 20);
    w->AddGraph(a);
    w->AddGraph(b);

    headless::MovePointer(w->Handle, 16, 17);
    EXPECT_EQ(log, (Log{"a move 6,7", "b move 1,2"}));

    log.clear();
    a->TakeCapture = true;
    headless::MovePointer(w->Handle, 16, 17);
    // b lies under the pointer too, but once a captures inside its handler the same move is not
    // passed on to b.
    EXPECT_EQ(log, (Log{"a move 6,7", "a capture a"}));
    EXPECT_EQ(headless::CaptureHolder(), w->Handle);

    // While a holds the pointer it gets every move, even outside itself.
    log.clear();
    headless::MovePointer(w->Handle, 90, 70);
    EXPECT_EQ(log, (Log{"a move 80,60"}));
}

TEST_F(InputTest, ButtonsGoToTheCaptureControlAndKeysToTheFocus) {
    OWindow* w = NewWindow();
    Log log;
    auto* a = new ProbeControl("a", log, 10, 10, 20, 20, true);
    auto* b = new ProbeControl("b", log, 50, 10, 20, 20, true);
    w->AddGraph(a);
    w->AddGraph(b);

    // A press with no control holding the pointer first routes the move
    // there (a takes no capture), then reaches no control.
    headless::Button(w->Handle, platform::KeyLeftButton, true, 12, 12);
    headless::Key(w->Handle, 'A', true);
    headless::Char(w->Handle, 'x');
    EXPECT_EQ(log, (Log{"a move 2,2"}));

    w->SetCaptureControl(a);
    w->SetFocusControl(b);
    log.clear();
    headless::Button(w->Handle, platform::KeyLeftButton, true, 12, 13);
    headless::Button(w->Handle, platform::KeyRightButton, false, 12, 13);
    headless::SetPointer(w->Handle, 55, 11);
    headless::Key(w->Handle, 'A', true);
    headless::Key(w->Handle, 'A', false);
    headless::Char(w->Handle, 'x');
    EXPECT_EQ(log, (Log{"a down 1 2,3", "a up 2", "b down 65 5,1", "b up 65", "b char x"}));
}

TEST_F(InputTest, CaptureMovesAndIsLost) {
    OWindow* w = NewWindow();
    Log log;
    auto* a = new ProbeControl("a", log, 0, 0, 5, 5);
    auto* b = new ProbeControl("b", log, 10, 0, 5, 5);
    w->AddGraph(a);
    w->AddGraph(b);
    w->SetCaptureControl(a);
    w->SetCaptureControl(b);
    w->SetCaptureControl(nullptr);
    // On a change from a to b the old holder is told first, then the new one, both with b as
    // argument.
    EXPECT_EQ(log, (Log{"a capture a", "a capture b", "b capture b", "b capture none"}));
    EXPECT_EQ(headless::CaptureHolder(), nullptr);

    log.clear();
    w->SetCaptureControl(a);
    headless::LoseCapture(w->Handle);  // another window took the pointer
    EXPECT_EQ(log, (Log{"a capture a", "a capture none"}));
    EXPECT_EQ(w->CaptureControl, nullptr);

    // Removing the control that holds the capture and the focus releases both.
    a->Focusable = true;
    w->SetCaptureControl(a);
    // SetFocusControl ignores a control that is not focusable, and a was built without the flag,
    // so it had to be set first.
    w->SetFocusControl(a);
    log.clear();
    a->Release();
    EXPECT_EQ(w->CaptureControl, nullptr);
    EXPECT_EQ(w->FocusControl, nullptr);
    EXPECT_EQ(log, (Log{"a capture none", "a focus none"}));
}

// Tab walks the visible focusable controls in reading order whatever order
// they were added in, Shift+Tab walks back, and both go round.
TEST_F(InputTest, TabWalksTheStopsInReadingOrderAndShiftTabWalksBack) {
    OWindow* w = NewWindow();
    // Registered out of order; b's middle lies above a's bottom: one row.
    struct Place {
        const char* name;
        double x, y;
        bool focusable, visible;
    };
    const Place places[] = {
        {"c", 0, 40, true, true},   {"a", 60, 0, true, true},     {"hidden", 30, 2, true, false},
        {"plain", 0, 20, false, true}, {"b", 10, 6, true, true}, {"d", 50, 45, true, true},
    };
    std::map<const OControl*, std::string> names;
    for (const Place& p : places) {
        auto* c = new OControl();
        c->SetSize(20, 20, 0);
        c->SetPosition(p.x, p.y, -1);
        c->Focusable = p.focusable;
        w->AddGraph(c);
        c->SetVisible(p.visible);
        names[c] = p.name;
    }
    struct Case {
        const char* what;
        std::uint32_t modifiers;
        std::vector<std::string> focus;  // after each Tab, from no focus
    };
    const Case cases[] = {
        {"Tab", 0, {"b", "a", "c", "d", "b"}},
        {"Shift+Tab", platform::ModifierShift, {"d", "c", "a", "b", "d"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        w->SetFocusControl(nullptr);
        std::vector<std::string> seen;
        for (std::size_t i = 0; i < k.focus.size(); ++i) {
            headless::Key(w->Handle, platform::KeyTab, true, k.modifiers);
            headless::Key(w->Handle, platform::KeyTab, false, k.modifiers);
            seen.push_back(w->FocusControl ? names[w->FocusControl] : "none");
        }
        EXPECT_EQ(seen, k.focus);
    }
}

TEST_F(InputTest, FocusRequestsForTheFocusedOrAPlainControlDoNothing) {
    OWindow* w = NewWindow();
    Log log;
    auto* a = new ProbeControl("a", log, 0, 0, 5, 5, true);
    auto* plain = new ProbeControl("p", log, 0, 10, 5, 5, false);
    for (OControl* c : {a, plain}) w->AddGraph(c);
    w->SetFocusControl(a);
    log.clear();
    w->SetFocusControl(a);      // already focused: nothing
    w->SetFocusControl(plain);  // not focusable: ignored
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(w->FocusControl, a);
}

// A press reaches the control it is made on, however the pointer came: a
// touch, a pen or a remote desktop moves it onto a control in one jump, or
// presses with no move before.
TEST_F(InputTest, APressAfterAJumpReachesTheControlUnderThePointer) {
    struct Case {
        const char* what;
        bool startOverA;  // the pointer rests on a first, which holds it
        bool jumpMove;    // one move onto b before the press
    };
    const Case cases[] = {
        {"one move from a onto b", true, true},
        {"no move from a to b", true, false},
        {"no move at all", false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto* w = NewWindow<RecordingWindow>();
        auto* a = new OControl();
        auto* b = new OControl();
        a->SetSize(20, 20, 0);
        b->SetSize(20, 20, 0);
        a->SetPosition(10, 10, -1);
        b->SetPosition(40, 10, -1);
        w->AddGraph(a);
        w->AddGraph(b);
        if (k.startOverA) {
            headless::MovePointer(w->Handle, 15, 15);
            ASSERT_EQ(w->CaptureControl, a);
        }
        if (k.jumpMove) headless::MovePointer(w->Handle, 50, 20);
        headless::SetPointer(w->Handle, 50, 20);
        headless::Button(w->Handle, platform::KeyLeftButton, true, 50, 20);
        headless::Button(w->Handle, platform::KeyLeftButton, false, 50, 20);
        std::vector<int> toA, toB;
        for (const auto& [sender, code] : w->Commands) (sender == a ? toA : toB).push_back(code);
        // b hears the pointer enter before the press, as after any move.
        EXPECT_EQ(toB, (std::vector<int>{notify::Capture, notify::Enter, notify::Press,
                                         notify::Release, notify::Click}));
        const std::vector<int> aHeard = {notify::Capture, notify::Enter, notify::Leave,
                                         notify::Uncapture};
        EXPECT_EQ(toA, k.startOverA ? aHeard : std::vector<int>{});
        EXPECT_EQ(w->CaptureControl, b);
        Forget(w);
        w->Destroy();
    }
}

TEST_F(InputTest, StretchedWindowScalesPointerPositions) {
    OWindow* w = NewWindow();
    Log log;
    auto* a = new ProbeControl("a", log, 0, 0, 100, 80);
    w->AddGraph(a);
    headless::ResizeClient(w->Handle, 200, 160);
    // The window still composes 100 x 80, so 199 * 100 / 200 = 99.5 becomes 99 and 33 * 80 / 160 =
    // 16.5 becomes 16.
    headless::MovePointer(w->Handle, 200 - 1, 33);
    EXPECT_EQ(log, (Log{"a move 99,16"}));
    int x = 0, y = 0;
    w->PointerPosition(x, y);
    EXPECT_EQ(x, 99);
    EXPECT_EQ(y, 16);
}

TEST_F(InputTest, DragAreaAnswersCaptionWhereNoControlClaimsThePoint) {
    OWindow* w = NewWindow();
    Log log;
    w->AddGraph(new ProbeControl("a", log, 60, 10, 10, 10));
    // The hit test message carries screen coordinates, so the client point is converted first. The
    // window writes its answer into the message.
    auto hit = [w](int clientX, int clientY) {
        int x = clientX, y = clientY;
        headless::ClientToScreen(w->Handle, x, y);
        platform::Message m;
        m.Kind = platform::MessageKind::FrameHitTest;
        m.X = x;
        m.Y = y;
        headless::Send(w->Handle, m);
        return m.Hit;
    };
    EXPECT_EQ(hit(70, 50), platform::HitResult::Default);  // empty drag area
    w->DragArea = {50, 0, 100, 80};
    EXPECT_EQ(hit(70, 50), platform::HitResult::Caption);
    EXPECT_EQ(hit(65, 15), platform::HitResult::Default);  // on the control
    EXPECT_EQ(hit(20, 50), platform::HitResult::Default);  // outside the area
}

}  // namespace
}  // namespace brixel::test
