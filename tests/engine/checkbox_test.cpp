// Check boxes: states, delegation to the current state control, and the
// click reaching the screen before the state advances.

#include <string>

#include "controltest.h"
#include "engine/ocheckbox.h"

namespace brixel::test {
namespace {

using Codes = std::vector<int>;
constexpr std::uint32_t kLeft = platform::KeyLeftButton;

// Records, with each click, the state the check box reported at that moment.
class CheckWindow : public RecordingWindow {
public:
    using RecordingWindow::RecordingWindow;
    // The base class records the command first, then the check is read inside the callback, before
    // control returns to the check box. A value read after the click has been handled would
    // already be the new one and would prove nothing about the order.
    void OnCommand(OControl* sender, std::uint16_t code) override {
        RecordingWindow::OnCommand(sender, code);
        if (code == OControl::NotifyClick)
            if (auto* box = dynamic_cast<OCheckbox*>(sender)) ChecksSeen.push_back(box->GetCheck());
    }
    std::vector<int> ChecksSeen;
};

class CheckboxTest : public ControlTest {
protected:
    // A two-state box from clones of an unchecked (3 frames, colours 0-2) and
    // a checked button (frames coloured 3-5), at (20, 20).
    OCheckbox* AddBox(OWindow* w, bool focusable = true) {
        const std::string off = WriteArt("CLP/check1.clp", 3);
        ClipFileContent on;
        on.FrameRate = 10;
        // The checked art is encoded by hand so that frame i can name bitmap i with colour 3 + i.
        // A pixel of kFrameColours[3] therefore stands for the checked button's first frame, as
        // kFrameColours[0] does for the unchecked one.
        for (int i = 0; i < 3; ++i) {
            on.Bitmaps.push_back(SolidRecord(40, 20, kFrameColours[3 + i]));
            ClipFrameEntry entry;
            entry.Bitmap = static_cast<std::int16_t>(i);
            on.Frames.push_back(entry);
        }
        const std::string onPath = (dir_ / "CLP" / "check2.clp").string();
        EXPECT_TRUE(WriteBinaryFile(onPath, EncodeClipFile(on)));
        auto* a = new OButton("", off.c_str(), 0, 1, 2, focusable, nullptr);
        auto* b = new OButton("", onPath.c_str(), 0, 1, 2, focusable, nullptr);
        auto* box = new OCheckbox(static_cast<OControl*>(a->Clone()),
                                  static_cast<OControl*>(b->Clone()), true, "CLP\\def_cbox.clp");
        a->Release();
        b->Release();
        box->SetPosition(20, 20, -1);
        w->AddGraph(box);
        w->Redraw();
        return box;
    }
    // Frames holds general graph pointers, so the state control has to be cast back. The index
    // must stay below the number of states, which is 0 or 1 for a box from AddBox.
    static OControl* State(OCheckbox* box, int i) {
        return dynamic_cast<OControl*>(box->Frames[static_cast<std::size_t>(i)]);
    }
};

TEST_F(CheckboxTest, EachClickReachesTheScreenBeforeTheStateAdvances) {
    CheckWindow* w = NewWindow<CheckWindow>();
    OCheckbox* box = AddBox(w);
    const auto h = w->Handle;
    EXPECT_EQ(w->PixelAt(21, 21), kFrameColours[0]);

    headless::MovePointer(h, 30, 25);
    EXPECT_EQ(w->Take(), (Codes{notify::Capture, notify::Focus, notify::Enter}));
    EXPECT_EQ(w->CaptureControl, State(box, 0));  // the state button itself
    EXPECT_EQ(w->FocusControl, State(box, 0));
    // 25 is 16 for the capture, 8 for the focus and 1 for the pointer being inside. The check box
    // carries these bits itself, although the window's capture and focus belong to its state
    // button.
    EXPECT_EQ(box->State, 25u);

    headless::Button(h, kLeft, true, 30, 25);
    headless::Button(h, kLeft, false, 30, 25);
    // Click with the old state; then the focus and capture move to the new
    // state button.
    EXPECT_EQ(w->Take(), (Codes{notify::Press, notify::Release, notify::Click, notify::Leave, notify::Uncapture, notify::Unfocus, notify::Focus, notify::Capture}));
    EXPECT_EQ(w->ChecksSeen, (std::vector<int>{0}));
    EXPECT_EQ(box->GetCheck(), 1);
    EXPECT_EQ(w->CaptureControl, State(box, 1));
    EXPECT_EQ(w->FocusControl, State(box, 1));
    for (const auto& [sender, code] : w->Commands) EXPECT_EQ(sender, box) << code;
    w->Redraw();
    EXPECT_EQ(w->PixelAt(21, 21), kFrameColours[3]);  // checked, focused: its normal look

    headless::MovePointer(h, 31, 25);
    headless::Button(h, kLeft, true, 31, 25);
    headless::Button(h, kLeft, false, 31, 25);
    EXPECT_EQ(w->ChecksSeen, (std::vector<int>{0, 1}));
    EXPECT_EQ(box->GetCheck(), 0);
    w->Redraw();
    EXPECT_EQ(w->PixelAt(21, 21), kFrameColours[0]);
}

TEST_F(CheckboxTest, SetCheckWrapsAndGetCheckStaysInRange) {
    RecordingWindow* w = NewRecordingWindow();
    OCheckbox* box = AddBox(w);
    struct Case {
        int set, check;
    };
    // With two states, 0 and 1 select themselves. 5, 2 and -1 end at state 0, so the value is not
    // reduced modulo 2, which would turn 5 into 1. The 1 before 5 and before 2 moves the box away
    // from 0, so that falling back is a real change there.
    for (const Case c : {Case{1, 1}, Case{5, 0}, Case{1, 1}, Case{2, 0}, Case{-1, 0}}) {
        box->SetCheck(c.set);
        EXPECT_EQ(box->GetCheck(), c.check) << c.set;
        EXPECT_TRUE(State(box, c.check)->Visible);
        EXPECT_FALSE(State(box, 1 - c.check)->Visible);
    }
    // Writing Current directly goes round SetCheck and leaves an index with no state behind it.
    // GetCheck is still expected to answer 0 rather than pass the 7 on.
    box->OClip::Current = 7;
    EXPECT_EQ(box->GetCheck(), 0);
    // Changing the state from code is silent: the five SetCheck calls leave no notification,
    // whereas a click reports itself to the window.
    EXPECT_TRUE(w->Take().empty());
}

TEST_F(CheckboxTest, FocusGoesToTheCurrentStateButton) {
    RecordingWindow* w = NewRecordingWindow();
    OCheckbox* box = AddBox(w);
    auto* after = new OButton("", WriteArt("CLP/b.clp", 3).c_str(), 0, 1, 2, true, nullptr);
    after->SetPosition(100, 50, -1);
    w->AddGraph(after);
    headless::Key(w->Handle, platform::KeyTab, true);
    EXPECT_EQ(w->FocusControl, State(box, 0));
    EXPECT_EQ(w->Take(), (Codes{notify::Focus}));
    // Tab from the state button continues after the check box.
    headless::Key(w->Handle, platform::KeyTab, true);
    EXPECT_EQ(w->FocusControl, after);
    // Round again to the box; the focus follows the state.
    headless::Key(w->Handle, platform::KeyTab, true);
    // The focus sits on state button 0 when SetCheck hides that button, so it has to be handed to
    // button 1, or the keyboard would be left with an invisible control.
    box->SetCheck(1);
    EXPECT_EQ(w->FocusControl, State(box, 1));

    // A state button that cannot take the focus keeps it away.
    RecordingWindow* w2 = NewRecordingWindow();
    OCheckbox* plain = AddBox(w2, false);
    headless::Key(w2->Handle, platform::KeyTab, true);
    EXPECT_NE(w2->FocusControl, State(plain, 0));
    EXPECT_EQ(State(plain, 0)->State & OControl::StateFocused, 0u);
}

TEST_F(CheckboxTest, ArtFormCutsTwoStateButtonsAndRepeatsTheLastFrame) {
    // Each state takes three looks. State 0 uses frames 0, 1 and 2; state 1 would use 3, 4 and 5,
    // but the art ends at 3, so its three looks repeat that frame.
    const std::string art = WriteArt("CLP/cbox.clp", 4);
    auto* box = new OCheckbox("On", art.c_str(), true, nullptr);
    ASSERT_EQ(box->Frames.size(), 2u);
    auto* first = dynamic_cast<OButton*>(box->Frames[0]);
    auto* second = dynamic_cast<OButton*>(box->Frames[1]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const std::vector<std::vector<int>> firstLooks = {
        FrameIndexes(first->NormalClip), FrameIndexes(first->HoverClip),
        FrameIndexes(first->PressedClip)};
    const std::vector<std::vector<int>> secondLooks = {
        FrameIndexes(second->NormalClip), FrameIndexes(second->HoverClip),
        FrameIndexes(second->PressedClip)};
    EXPECT_EQ(firstLooks, (std::vector<std::vector<int>>{{0}, {1}, {2}}));
    EXPECT_EQ(secondLooks, (std::vector<std::vector<int>>{{3}, {3}, {3}}));
    EXPECT_EQ(box->GetCaption(), "On");
    EXPECT_EQ(second->GetCaption(), "On");
    EXPECT_TRUE(first->Visible);
    EXPECT_FALSE(second->Visible);
    EXPECT_TRUE(second->NormalClip->Visible);  // shown once its state is current
    // The new caption must also reach the second button, which is hidden at this point, or the
    // text would jump back to "On" when the state changes.
    box->SetCaption("Off");
    EXPECT_EQ(second->GetCaption(), "Off");
    box->Release();
}

TEST_F(CheckboxTest, MissingArtFallsBackAndNeverCrashes) {
    RecordingWindow* w = NewRecordingWindow();
    WriteArt("CLP/def_cbox.clp", 6);
    // A dead state control: the box is built from the default art.
    auto* fallback = new OCheckbox(nullptr, nullptr, true, "CLP\\def_cbox.clp");
    ASSERT_EQ(fallback->Frames.size(), 2u);
    EXPECT_EQ(FrameIndexes(dynamic_cast<OButton*>(fallback->Frames[1])->PressedClip),
              (std::vector<int>{5}));
    fallback->Release();

    // Both the named art and the default are missing, which leaves a check box with no state
    // controls at all. Its caption reads empty despite the "x", and SetCheck(1) has nothing to
    // select, so the check stays 0.
    auto* empty = new OCheckbox("x", "CLP\\none.clp", true, "CLP\\none.clp");
    EXPECT_TRUE(empty->Frames.empty());
    EXPECT_EQ(empty->GetCaption(), "");
    w->AddGraph(empty);
    empty->SetCheck(1);
    EXPECT_EQ(empty->GetCheck(), 0);
    EXPECT_FALSE(empty->HitTest(0, 0));
    // Without states the control forms handle the input.
    empty->OnMouseMove(0, 0);
    empty->OnKeyDown(kLeft, 0, 0);
    EXPECT_EQ(w->FocusControl, empty);
    EXPECT_EQ(w->CaptureControl, empty);
    empty->OnKeyUp(kLeft, 0, 0);
    empty->OnChar('a');
    // The handlers were called directly because HitTest refuses the pointer. The move reports
    // nothing, the press gives Press, Focus and Capture in that order, the release comes without a
    // Click, and the character adds nothing.
    EXPECT_EQ(w->Take(), (Codes{notify::Press, notify::Focus, notify::Capture, notify::Release}));
}

TEST_F(CheckboxTest, CloneCopiesStatesAndTheCurrentOne) {
    RecordingWindow* w = NewRecordingWindow();
    OCheckbox* box = AddBox(w);
    // State 1 is chosen before cloning, because a clone that forgot the current state would start
    // at 0 and go unnoticed if the source were at 0 too.
    box->SetCheck(1);
    auto* copy = dynamic_cast<OCheckbox*>(box->Clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->Frames.size(), 2u);
    EXPECT_EQ(copy->GetCheck(), 1);
    EXPECT_FALSE(copy->Frames[0]->Visible);
    EXPECT_TRUE(copy->Frames[1]->Visible);
    EXPECT_NE(copy->Frames[1], box->Frames[1]);
    copy->SetPosition(100, 50, -1);
    w->AddGraph(copy);
    w->Redraw();
    EXPECT_EQ(w->PixelAt(101, 51), kFrameColours[3]);
}

TEST_F(CheckboxTest, TheSceneHoldsTheCheckBoxAsOneUnit) {
    RecordingWindow* w = NewRecordingWindow();
    OCheckbox* box = AddBox(w);
    box->SetCheck(1);
    w->Redraw();
    // The box has two state buttons with looks and captions of their own, yet it takes a single
    // Scene entry, keyed by the check box itself.
    EXPECT_EQ(w->Scene.size(), 1u);
    EXPECT_EQ(w->Scene.count(box), 1u);
    EXPECT_EQ(w->PixelAt(21, 21), kFrameColours[3]);
    box->SetVisible(false);
    w->Redraw();
    EXPECT_EQ(w->PixelAt(21, 21), kBackground);
}

}  // namespace
}  // namespace brixel::test
