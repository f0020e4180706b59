// The edit field: typing, deleting, caret movement, scrolling and the
// blinking caret, driven by scripted keys and characters.

#include <string>

#include "controltest.h"
#include "engine/oedit.h"

namespace brixel::test {
namespace {

using Codes = std::vector<int>;

// Each test opens a recording window, puts one edit field in it through AddEdit, sends scripted
// keys, characters or clicks to the window handle, then reads back the caption, caret index,
// scroll position, notifications or pixels. AddEdit leaves the field focused, so keys sent
// afterwards act on it. Character cells are fixed at 8 by 12 pixels, which lets caret positions be
// worked out by hand: index 3 in an unscrolled caption lies at x 24.
class EditTest : public ControlTest {
protected:
    // A focused edit field of 60 x 20 at (10, 10): its caption is 58 pixels
    // wide, room for seven whole characters of 8 pixels.
    OEdit* AddEdit(RecordingWindow* w, const char* text) {
        // The art is a single solid frame, so the field's background is kFrameColours[0], the
        // colour the blink test compares against.
        const std::string art = WriteArt("CLP/edit.clp", 1, 60, 20);
        auto* e = new OEdit("", art.c_str(), 0, 0, 0, true, "CLP\\def_edit.clp");
        e->SetPosition(10, 10, -1);
        w->AddGraph(e);
        e->SetCaption(text);
        // Tab moves the focus to the field, the only control in the window. Only the key-down is
        // sent, and it leaves a single Focus code in the record.
        headless::Key(w->Handle, platform::KeyTab, true);
        EXPECT_EQ(w->FocusControl, e);
        w->Redraw();
        return e;
    }
    // Sends both halves of a keystroke; Return reports its click only after the key-up code.
    static void Press(RecordingWindow* w, std::uint32_t key) {
        headless::Key(w->Handle, key, true);
        headless::Key(w->Handle, key, false);
    }
    // The caret's x relative to the caption's left edge.
    static double CaretX(const OEdit* e) { return e->CaretClip->Relative.x - e->Caption->Relative.x; }
};

TEST_F(EditTest, KeysMoveTheCaretAndDeleteWithinTheText) {
    RecordingWindow* w = NewRecordingWindow();
    OEdit* e = AddEdit(w, "Your");
    // The caption is inset by 1 pixel, leaving 58 of the field's 60. The caret arithmetic below
    // depends on this, so the test stops here if it differs.
    ASSERT_EQ(e->Caption->Relative.x, 1);
    ASSERT_EQ(e->Caption->Size.x, 58);
    struct Step {
        const char* what;
        std::uint32_t key;
        std::string text;
        int caret;
    };
    // The steps share one field, so each starts from the text and caret the previous one left.
    // After "left" the caret is at 2 in "You"; Delete then removes the character at index 2 and
    // the caret stays, giving "Yo".
    const Step steps[] = {
        {"end", platform::KeyEnd, "Your", 4},
        {"right past the end", platform::KeyRight, "Your", 4},
        {"delete at the end", platform::KeyDelete, "Your", 4},
        {"backspace", platform::KeyBack, "You", 3},
        {"left", platform::KeyLeft, "You", 2},
        {"delete", platform::KeyDelete, "Yo", 2},
        {"home", platform::KeyHome, "Yo", 0},
        {"left past the start", platform::KeyLeft, "Yo", 0},
        {"backspace at the start", platform::KeyBack, "Yo", 0},
        {"right", platform::KeyRight, "Yo", 1},
        {"up: not an edit key", platform::KeyUp, "Yo", 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Press(w, s.key);
        EXPECT_EQ(e->GetCaption(), s.text);
        EXPECT_EQ(e->GetCaretPos(), s.caret);
        // Four characters take 32 of the 58 pixels, so nothing scrolls and the caret's x is simply
        // its index times 8.
        EXPECT_EQ(CaretX(e), s.caret * kCharW);
    }
}

TEST_F(EditTest, NamedCasesOfDeletion) {
    RecordingWindow* w = NewRecordingWindow();
    OEdit* e = AddEdit(w, "Your Name");
    e->SetCaretPos(9);
    Press(w, platform::KeyBack);
    EXPECT_EQ(e->GetCaption(), "Your Nam");
    EXPECT_EQ(e->GetCaretPos(), 8);

    // The caret is set again after the new caption so that the case starts from a known index.
    // Index 4 is the space, and deleting it joins the two words.
    e->SetCaption("Your Name");
    e->SetCaretPos(4);
    Press(w, platform::KeyDelete);
    EXPECT_EQ(e->GetCaption(), "YourName");
    EXPECT_EQ(e->GetCaretPos(), 4);

    // Deletions outside the text change nothing.
    for (int index : {-1, 8, 100}) {
        // "YourName" has indexes 0 to 7, so 8 is the first index past the end.
        e->DeleteAt(index);
        EXPECT_EQ(e->GetCaption(), "YourName");
    }
    // Out-of-range caret positions are clamped to 0 and to the text length. The length itself is
    // valid, since the caret may stand after the last character.
    e->SetCaretPos(-5);
    EXPECT_EQ(e->GetCaretPos(), 0);
    e->SetCaretPos(50);
    EXPECT_EQ(e->GetCaretPos(), 8);
}

TEST_F(EditTest, CharactersBelow32AreIgnored) {
    RecordingWindow* w = NewRecordingWindow();
    OEdit* e = AddEdit(w, "ab");
    e->SetCaretPos(1);
    // Backspace, Tab, Enter and Escape have the character codes 8, 9, 13 and 27, and must not be
    // inserted as text. 0 and 31 are the ends of the ignored range; the space sent below is 32,
    // the first code accepted.
    for (std::uint8_t c : {std::uint8_t{8}, std::uint8_t{9}, std::uint8_t{13}, std::uint8_t{27},
                           std::uint8_t{0}, std::uint8_t{31}})
        headless::Char(w->Handle, c);
    EXPECT_EQ(e->GetCaption(), "ab");
    EXPECT_EQ(e->GetCaretPos(), 1);
    headless::Char(w->Handle, ' ');
    headless::Char(w->Handle, 0xE9);  // a Latin-1 letter above 127
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \xE9 escape.
    EXPECT_EQ(e->GetCaption(), "a \xE9" "b");
    EXPECT_EQ(e->GetCaretPos(), 3);
}

TEST_F(EditTest, TypingScrollsToKeepTheCaretInsideAndHomeScrollsBack) {
    RecordingWindow* w = NewRecordingWindow();
    OEdit* e = AddEdit(w, "");
    const std::string typed = "abcdefghijkl";
    for (std::size_t i = 0; i < typed.size(); ++i) {
        SCOPED_TRACE(i);
        headless::Char(w->Handle, static_cast<std::uint8_t>(typed[i]));
        EXPECT_EQ(e->GetCaption(), typed.substr(0, i + 1));
        EXPECT_EQ(e->GetCaretPos(), static_cast<int>(i + 1));
        // The caret bar lies inside the field, after the last character shown.
        EXPECT_GE(CaretX(e), 0);
        // The bar is 3 pixels wide. After seven characters it starts at 1 + 56 = 57 and ends at
        // 60, exactly the field's width.
        EXPECT_LE(e->CaretClip->Relative.x + 3, e->Size.x);
        EXPECT_EQ(e->Caption->LastFullyVisible(), static_cast<int>(i));
        EXPECT_EQ(CaretX(e), e->Caption->CharBounds(e->GetCaretPos()).left);
        // Seven characters take 56 pixels and fit; the eighth would need 64, so scrolling starts
        // there.
        EXPECT_EQ(e->Caption->GetFirstVisible() > 0, i + 1 > 7);
    }
    const int scrolled = e->Caption->GetFirstVisible();
    EXPECT_GE(scrolled, 5);  // at least the characters that do not fit

    Press(w, platform::KeyHome);
    EXPECT_EQ(e->Caption->GetFirstVisible(), 0);
    EXPECT_EQ(CaretX(e), 0);
    Press(w, platform::KeyEnd);
    EXPECT_GE(e->Caption->GetFirstVisible(), scrolled);
    EXPECT_EQ(e->Caption->LastFullyVisible(), 11);
    EXPECT_EQ(e->GetCaretPos(), 12);
    EXPECT_LE(e->CaretClip->Relative.x + 3, e->Size.x);

    // Moving left past the first visible character scrolls one at a time.
    const int first = e->Caption->GetFirstVisible();
    // The caret moves to a character just hidden on the left, so the view scrolls back by one and
    // the caret sits at the caption's left edge.
    e->SetCaretPos(first - 1);
    EXPECT_EQ(e->Caption->GetFirstVisible(), first - 1);
    EXPECT_EQ(CaretX(e), 0);
}

TEST_F(EditTest, AClickPlacesTheCaret) {
    RecordingWindow* w = NewRecordingWindow();
    OEdit* e = AddEdit(w, "abcdef");  // 48 of 58 pixels
    const auto h = w->Handle;
    struct Case {
        int x;  // relative to the caption
        int caret;
    };
    // The caret goes before the character under the pointer, without rounding to the nearer edge:
    // 20 / 8 gives 2. The text ends at pixel 48, so 48 and 55 both place it after the last
    // character.
    for (const Case c : {Case{20, 2}, Case{0, 0}, Case{47, 5}, Case{48, 6}, Case{55, 6}}) {
        SCOPED_TRACE(c.x);
        // Converts to window coordinates: the field starts at 10 and its caption 1 pixel further
        // in.
        const int x = 10 + 1 + c.x, y = 15;
        headless::MovePointer(h, x, y);
        headless::Button(h, platform::KeyLeftButton, true, x, y);
        headless::Button(h, platform::KeyLeftButton, false, x, y);
        EXPECT_EQ(e->GetCaretPos(), c.caret);
        // Take empties the record on each pass, so the last code belongs to this click.
        EXPECT_EQ(w->Take().back(), 1024);
    }
}

TEST_F(EditTest, CaretBlinksWhileFocusedAndHidesWithoutFocus) {
    RecordingWindow* w = NewRecordingWindow();
    // The clock is set before the field gets the focus, so the blink times below count from a
    // known start.
    headless::SetNow(10000);
    OEdit* e = AddEdit(w, "ab");
    Press(w, platform::KeyEnd);
    // The caret bar: 3 x 12 pixels after "ab", at (10 + 1 + 16, 10 + 1 + 3).
    ASSERT_EQ(e->CaretClip->Size.x, 3);
    ASSERT_EQ(e->CaretClip->Size.y, kCellH);
    // The bar covers x 27 to 29, so 28 is its middle column and cx + 3 = 31 lies just outside it.
    const int cx = 28, cy = 18;
    const std::uint32_t field = kFrameColours[0];
    w->Redraw();
    EXPECT_EQ(w->PixelAt(cx, cy), 0u);
    EXPECT_EQ(w->PixelAt(cx + 3, cy), field);
    struct Tick {
        std::uint32_t at;
        std::uint32_t colour;
    };
    // The bar is shown for 500 ms and hidden for 500 ms. 10500 and 11000 test the exact moments of
    // change, 10250 and 10900 the time between them.
    for (const Tick t : {Tick{10250, 0u}, Tick{10500, field}, Tick{10900, field},
                         Tick{11000, 0u}, Tick{11500, field}}) {
        // No Redraw follows, so the tick itself must bring the pixels up to date.
        w->OnTick(t.at);
        EXPECT_EQ(w->PixelAt(cx, cy), t.colour) << t.at;
    }

    w->SetFocusControl(nullptr);
    w->Redraw();
    EXPECT_FALSE(e->CaretClip->Visible);
    EXPECT_EQ(w->PixelAt(cx, cy), field);
    // Regaining the focus shows the bar at once, whatever the blink phase.
    headless::Key(w->Handle, platform::KeyTab, true);
    w->Redraw();
    EXPECT_TRUE(e->CaretClip->Visible);
    EXPECT_EQ(w->PixelAt(cx, cy), 0u);
}

TEST_F(EditTest, TheFieldIsStillAButton) {
    RecordingWindow* w = NewRecordingWindow();
    OEdit* e = AddEdit(w, "x");
    // Takes the Focus code left by AddEdit, so that the next Take holds only what Return causes.
    EXPECT_EQ(w->Take(), (Codes{notify::Focus}));
    Press(w, platform::KeyReturn);
    EXPECT_EQ(w->Take(), (Codes{notify::EnterKeyDown, notify::EnterKeyUp, notify::Click}));
    // Children in order: three state clips, caption, caret.
    ASSERT_EQ(e->Frames.size(), 5u);
    EXPECT_EQ(e->Frames[3], e->Caption);
    EXPECT_EQ(e->Frames[4], e->CaretClip);
}

TEST_F(EditTest, CloneTakesTheFifthChildAsItsCaret) {
    RecordingWindow* w = NewRecordingWindow();
    OEdit* e = AddEdit(w, "abc");
    auto* copy = dynamic_cast<OEdit*>(e->Clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->Frames.size(), 5u);
    EXPECT_EQ(copy->CaretClip, copy->Frames[4]);
    // The source is focused but the copy is not, so the copy's caret starts hidden.
    EXPECT_FALSE(copy->CaretClip->Visible);
    EXPECT_EQ(copy->GetCaption(), "abc");
    // With automatic sizing the caption could shrink to the 24 pixels of "abc"; the copy has to
    // keep the full 58 for scrolling and clicks.
    EXPECT_FALSE(copy->Caption->AutoSize);
    EXPECT_EQ(copy->Caption->Size.x, 58);
    EXPECT_EQ(copy->Caption->Size.y, 18);
    // The copy was never added to the window, so the test releases it itself.
    copy->Release();
}

}  // namespace
}  // namespace brixel::test
