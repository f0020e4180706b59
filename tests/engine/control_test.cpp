// Controls and buttons driven by scripted input on the headless backend:
// notifications reaching OnCommand, state bits and the look shown.

#include <fstream>
#include <string>

#include "controltest.h"

namespace brixel::test {
namespace {

using Codes = std::vector<int>;
constexpr std::uint32_t kLeft = platform::KeyLeftButton;

class ButtonTest : public ControlTest {
protected:
    // A focusable button from a 3-frame art at (20, 20), 40 x 20, with an
    // empty caption (which draws nothing).
    OButton* AddButton(RecordingWindow* w, double x = 20, double y = 20, int frames = 3) {
        const std::string art = WriteArt("CLP/b" + std::to_string(frames) + ".clp", frames);
        auto* b = new OButton("", art.c_str(), 0, 1, 2, true, "CLP\\def_btn.clp");
        b->SetPosition(x, y, -1);
        w->AddGraph(b);
        w->Redraw();
        return b;
    }
};

// One scripted input and what it must cause. The steps of a list build on each other: a step
// starts from the pointer, buttons and focus that the one before it left.
struct Step {
    const char* what;
    std::function<void()> act;
    Codes codes;
    // The bits met in these tests are 1 for the pointer inside, 2 for the left button down, 4 for
    // Enter held, 8 for the focus and 16 for the capture. A focused button pressed by the pointer
    // is therefore 16 + 8 + 2 + 1 = 27.
    std::uint32_t state;
    std::uint32_t look;  // colour at the button's corner
};

// Take returns the codes gathered since the previous call, so a step is judged by its own
// notifications. The control must already be in the window, because its Absolute position decides
// which pixel is read.
void RunSteps(RecordingWindow* w, const std::vector<Step>& steps, OControl* c) {
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        w->Redraw();
        EXPECT_EQ(w->Take(), s.codes);
        EXPECT_EQ(c->State, s.state);
        EXPECT_EQ(c->LastState, s.state);
        // The pixel one in from the top-left corner lies outside the focus ring, which begins at
        // the third pixel, so it shows the look alone even while the button has the focus.
        EXPECT_EQ(w->PixelAt(static_cast<int>(c->Absolute.x) + 1,
                             static_cast<int>(c->Absolute.y) + 1),
                  s.look);
    }
}

TEST_F(ButtonTest, PointerPressAndReleaseInsideClicks) {
    RecordingWindow* w = NewRecordingWindow();
    OButton* b = AddButton(w);
    const std::uint32_t normal = kFrameColours[0], hover = kFrameColours[1],
                        pressed = kFrameColours[2];
    EXPECT_EQ(w->PixelAt(21, 21), normal);
    const auto h = w->Handle;
    // Entering gives 16 + 8 + 1 = 25. Pressing adds 2, and releasing takes it off and reports
    // Click after Release. Leaving drops 16 and 1 but not the focus, so 8 remains and the look is
    // normal again.
    RunSteps(w,
             {
                 {"pointer in", [&] { headless::MovePointer(h, 30, 25); }, {notify::Capture, notify::Focus, notify::Enter}, 25, hover},
                 {"move inside", [&] { headless::MovePointer(h, 35, 25); }, {}, 25, hover},
                 {"press", [&] { headless::Button(h, kLeft, true, 35, 25); }, {notify::Press}, 27, pressed},
                 {"release", [&] { headless::Button(h, kLeft, false, 35, 25); }, {notify::Release, notify::Click}, 25,
                  hover},
                 {"pointer out", [&] { headless::MovePointer(h, 150, 80); }, {notify::Leave, notify::Uncapture}, 8, normal},
             },
             b);
    EXPECT_EQ(w->CaptureControl, nullptr);
    EXPECT_EQ(headless::CaptureHolder(), nullptr);
    EXPECT_EQ(w->FocusControl, b);
    for (const auto& [sender, code] : w->Commands) EXPECT_EQ(sender, b) << code;
}

TEST_F(ButtonTest, DragOutBeforeReleasingDoesNotClick) {
    RecordingWindow* w = NewRecordingWindow();
    OButton* b = AddButton(w);
    b->Focusable = false;  // the look then follows the pointer alone
    const auto h = w->Handle;
    // The press stands at 16 + 2 + 1 = 19. Dragging out takes off just the 1, giving 18 without an
    // Uncapture, and coming back restores it. The release outside reports Release without Click
    // and leaves 16: the capture ends with the next pointer move, which brings the state to 0.
    RunSteps(w,
             {
                 {"pointer in", [&] { headless::MovePointer(h, 30, 25); }, {notify::Capture, notify::Enter}, 17,
                  kFrameColours[1]},
                 {"press", [&] { headless::Button(h, kLeft, true, 30, 25); }, {notify::Press}, 19,
                  kFrameColours[2]},
                 // The pressed button keeps the pointer while it is outside.
                 {"drag out", [&] { headless::MovePointer(h, 150, 80); }, {notify::Leave}, 18,
                  kFrameColours[0]},
                 {"drag back in", [&] { headless::MovePointer(h, 30, 25); }, {notify::Enter}, 19,
                  kFrameColours[2]},
                 {"drag out again", [&] { headless::MovePointer(h, 150, 80); }, {notify::Leave}, 18,
                  kFrameColours[0]},
                 {"release outside", [&] { headless::Button(h, kLeft, false, 150, 80); }, {notify::Release},
                  16, kFrameColours[0]},
                 {"next move", [&] { headless::MovePointer(h, 151, 80); }, {notify::Uncapture}, 0,
                  kFrameColours[0]},
             },
             b);
}

TEST_F(ButtonTest, EnterWithFocusClicks) {
    RecordingWindow* w = NewRecordingWindow();
    OButton* b = AddButton(w);
    const auto h = w->Handle;
    // The focus alone gives 8 and the normal look; holding Enter adds 4, making 12, and shows the
    // pressed look. The click comes with the key's release, after EnterKeyUp, and a key such as
    // 'A' changes nothing.
    RunSteps(w,
             {
                 {"tab focuses", [&] { headless::Key(h, platform::KeyTab, true); }, {notify::Focus}, 8,
                  kFrameColours[0]},
                 {"enter down", [&] { headless::Key(h, platform::KeyReturn, true); }, {notify::EnterKeyDown}, 12,
                  kFrameColours[2]},
                 {"enter up", [&] { headless::Key(h, platform::KeyReturn, false); }, {notify::EnterKeyUp, notify::Click},
                  8, kFrameColours[0]},
                 {"other key", [&] { headless::Key(h, 'A', true); }, {}, 8, kFrameColours[0]},
                 {"enter down again", [&] { headless::Key(h, platform::KeyReturn, true); }, {notify::EnterKeyDown},
                  12, kFrameColours[2]},
                 // Losing the focus drops the pressed Enter without a click.
                 {"focus lost", [&] { w->SetFocusControl(nullptr); }, {notify::EnterKeyUp, notify::Unfocus}, 0,
                  kFrameColours[0]},
             },
             b);
}

// The focus shows as a ring inside the button's edge over the look the
// pointer chose, so that a focused button never looks hovered.
TEST_F(ButtonTest, TheFocusRingShowsOverEveryLookAndHoverDoesNotDrawIt) {
    RecordingWindow* w = NewRecordingWindow();
    OButton* b = AddButton(w);  // 40 x 20 at (20, 20)
    const auto h = w->Handle;
    const std::uint32_t ring = OButton::FocusRingColour;
    struct Case {
        const char* what;
        std::function<void()> act;
        // At x = 21, 23 (the ring: the 3rd and 4th pixels from the outside)
        // and 40 of row 30.
        std::uint32_t edge, ringBand, middle;
    };
    // The cases cannot be reordered, because each one after the first starts from what the one
    // before left: the pointer of the first is still inside during the second, and the focus given
    // in the second lasts until the last case removes it.
    const Case cases[] = {
        {"hover alone", [&] {
             b->Focusable = false;  // pointing would focus it
             headless::MovePointer(h, 30, 25);
         }, kFrameColours[1], kFrameColours[1], kFrameColours[1]},
        {"focus and hover", [&] {
             b->Focusable = true;
             w->SetFocusControl(b);
         }, kFrameColours[1], ring, kFrameColours[1]},
        {"focus alone", [&] { headless::MovePointer(h, 150, 80); }, kFrameColours[0], ring,
         kFrameColours[0]},
        {"focus, Enter held", [&] { headless::Key(h, platform::KeyReturn, true); },
         kFrameColours[2], ring, kFrameColours[2]},
        {"no focus", [&] { w->SetFocusControl(nullptr); }, kFrameColours[0], kFrameColours[0],
         kFrameColours[0]},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.act();
        w->Redraw();
        // Row 30 runs through the middle of the button. The button starts at x 20, so 21 is its
        // second pixel, outside the ring, 23 is its fourth, within the ring, and 40 is the centre,
        // which the ring encloses.
        EXPECT_EQ(w->PixelAt(21, 30), k.edge);
        EXPECT_EQ(w->PixelAt(23, 30), k.ringBand);
        EXPECT_EQ(w->PixelAt(40, 23), k.ringBand);  // the ring's top side
        EXPECT_EQ(w->PixelAt(40, 30), k.middle);
    }
}

TEST_F(ButtonTest, TabWalksThroughTheControlsAndStartsAgain) {
    RecordingWindow* w = NewRecordingWindow();
    OButton* a = AddButton(w, 0, 0);
    OButton* plain = AddButton(w, 50, 0);
    plain->Focusable = false;
    OButton* c = AddButton(w, 100, 0);
    AddButton(w, 150, 0)->SetAvailable(false);
    const auto h = w->Handle;
    struct Case {
        OControl* focus;
        std::vector<std::pair<OControl*, std::uint16_t>> commands;
    };
    // Tab visits a, then c, then a again, passing over the button that takes no focus and the
    // unavailable one. Comparing pairs of sender and code also fixes the order: the old control's
    // Unfocus comes before the new one's Focus, and letting the key go adds nothing.
    const Case cases[] = {
        {a, {{a, notify::Focus}}},
        {c, {{a, notify::Unfocus}, {c, notify::Focus}}},
        {a, {{c, notify::Unfocus}, {a, notify::Focus}}},  // past the unavailable one, round again
    };
    for (const Case& k : cases) {
        headless::Key(h, platform::KeyTab, true);
        headless::Key(h, platform::KeyTab, false);
        EXPECT_EQ(w->FocusControl, k.focus);
        EXPECT_EQ(w->Commands, k.commands);
        w->Take();
    }
}

TEST_F(ButtonTest, HidingAFocusedButtonReleasesFocusAndCapture) {
    RecordingWindow* w = NewRecordingWindow();
    OButton* other = AddButton(w, 100, 50);
    OButton* b = AddButton(w);
    headless::MovePointer(w->Handle, 30, 25);
    ASSERT_EQ(w->FocusControl, b);
    ASSERT_EQ(w->CaptureControl, b);
    w->Take();

    // Hiding ends the hover, the capture and the focus in that order, and the window still hears
    // of all three. The state has to be 0 afterwards, or the button would come back showing input
    // that has already ended.
    b->SetVisible(false);
    EXPECT_EQ(w->Take(), (Codes{notify::Leave, notify::Uncapture, notify::Unfocus}));
    EXPECT_EQ(w->FocusControl, nullptr);
    EXPECT_EQ(w->CaptureControl, nullptr);
    EXPECT_EQ(headless::CaptureHolder(), nullptr);
    EXPECT_EQ(b->State, 0u);
    w->Redraw();
    EXPECT_EQ(w->PixelAt(21, 21), kBackground);
    EXPECT_FALSE(b->HitTest(5, 5));

    // Hiding a control that holds neither leaves the others' focus alone.
    w->SetFocusControl(other);
    w->Take();
    b->SetVisible(true);
    b->SetVisible(false);
    EXPECT_EQ(w->FocusControl, other);
    EXPECT_TRUE(w->Take().empty());
}

TEST_F(ButtonTest, AClosingWindowHearsNothingFromItsControls) {
    RecordingWindow* w = NewRecordingWindow();
    AddButton(w);
    headless::MovePointer(w->Handle, 30, 25);
    w->Take();
    // The button holds the focus and the capture at this moment, and hiding it would report Leave,
    // Uncapture and Unfocus. Closing must drop them silently instead, and it must empty Controls
    // so that the window keeps no pointer to a control there.
    w->OnClose();
    EXPECT_TRUE(w->Take().empty());
    EXPECT_TRUE(w->Controls.empty());
}

TEST_F(ButtonTest, ArtFramesAreCutIntoThreeLooks) {
    struct Case {
        int frames, n, h, p;
        std::vector<int> normal, hover, pressed;
    };
    // The expected frames follow one rule. Start indexes are held to the last frame; normal runs
    // up to the hover start and hover up to the pressed start, with at least one frame each, and
    // pressed runs to the end. With 5 frames and 0, 7, 9 both later starts become 4, giving {0, 1,
    // 2, 3}, {4}, {4}. With 3, 1, 2 the end of normal lies before its start, so it keeps frame 3
    // alone.
    const Case cases[] = {
        {2, 0, 1, 2, {0}, {1}, {1}},
        {3, 0, 1, 2, {0}, {1}, {2}},
        {5, 0, 1, 2, {0}, {1}, {2, 3, 4}},
        {1, 0, 1, 2, {0}, {0}, {0}},
        {5, 3, 1, 2, {3}, {1}, {2, 3, 4}},
        {5, 0, 7, 9, {0, 1, 2, 3}, {4}, {4}},
        {3, 0, 0, 0, {0}, {0}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames " + std::to_string(c.n) + "," +
                     std::to_string(c.h) + "," + std::to_string(c.p));
        const std::string art = WriteArt("CLP/art.clp", c.frames);
        auto* b = new OButton("Go", art.c_str(), c.n, c.h, c.p, true, nullptr);
        EXPECT_EQ(FrameIndexes(b->NormalClip), c.normal);
        EXPECT_EQ(FrameIndexes(b->HoverClip), c.hover);
        EXPECT_EQ(FrameIndexes(b->PressedClip), c.pressed);
        EXPECT_EQ(b->NormalClip->FrameRate, 10);
        EXPECT_EQ(b->Size.x, 40);
        EXPECT_EQ(b->Size.y, 20);
        // Children in order: normal, hover, pressed, caption.
        ASSERT_EQ(b->Frames.size(), 4u);
        EXPECT_EQ(b->Frames[3], b->Caption);
        EXPECT_TRUE(b->NormalClip->Visible);
        EXPECT_FALSE(b->HoverClip->Visible);
        EXPECT_FALSE(b->PressedClip->Visible);
        b->Release();
    }
}

// Buttons of one art file share the pixels of one load of it while any of
// them lives; a file changed since that load is decoded again.
TEST_F(ButtonTest, ButtonsOfOneArtShareOneLoadOfIt) {
    const std::string art = WriteArt("CLP/shared.clp", 3);
    auto button = [&art] { return new OButton("", art.c_str(), 0, 1, 2, true, nullptr); };
    auto pixels = [](const OClip* clip) {
        return static_cast<const OBitmap*>(clip->Frames[0])->Data();
    };
    OButton* first = button();
    OButton* second = button();
    EXPECT_EQ(pixels(first->NormalClip), pixels(second->NormalClip));
    EXPECT_EQ(pixels(first->PressedClip), pixels(second->PressedClip));
    EXPECT_EQ(FrameIndexes(second->HoverClip), (std::vector<int>{1}));
    first->Release();
    OButton* third = button();  // the load lives on in the second button
    EXPECT_EQ(pixels(third->HoverClip), pixels(second->HoverClip));
    EXPECT_EQ(FrameIndexes(third->PressedClip), (std::vector<int>{2}));
    second->Release();
    third->Release();

    // Buttons of the earlier load have all been released here, and the 5 new frames give a pressed
    // look of {2, 3, 4}. The next rewrite happens while such a button is alive, yet a new button
    // must get the 4 frames of the new file, {2, 3}, from pixels of its own.
    WriteArt("CLP/shared.clp", 5);
    OButton* changed = button();
    EXPECT_EQ(FrameIndexes(changed->PressedClip), (std::vector<int>{2, 3, 4}));
    WriteArt("CLP/shared.clp", 4);  // while a button of the former file lives
    OButton* again = button();
    EXPECT_EQ(FrameIndexes(again->PressedClip), (std::vector<int>{2, 3}));
    EXPECT_NE(pixels(again->NormalClip), pixels(changed->NormalClip));
    changed->Release();
    again->Release();
}

TEST_F(ButtonTest, PressedLookPlaysAndRestartsOnEachPress) {
    RecordingWindow* w = NewRecordingWindow();
    headless::SetNow(1000);
    OButton* b = AddButton(w, 20, 20, 5);
    ASSERT_EQ(FrameIndexes(b->PressedClip), (std::vector<int>{2, 3, 4}));
    const auto h = w->Handle;
    headless::MovePointer(h, 30, 25);
    headless::Button(h, kLeft, true, 30, 25);
    EXPECT_EQ(w->PixelAt(21, 21), kFrameColours[2]);
    std::uint32_t now = 1000;
    // The ticks at 1100, 1200, 1300 and 1400 show art frames 3, 4, 2 and 3. The look starts at art
    // frame 2 and wraps after 4 to its own first frame, not to frame 0 of the art.
    for (int expected : {3, 4, 2, 3}) {
        now += 100;  // 10 frames a second
        w->OnTick(now);
        EXPECT_EQ(w->PixelAt(21, 21), kFrameColours[expected]) << now;
    }
    headless::Button(h, kLeft, false, 30, 25);
    headless::Button(h, kLeft, true, 30, 25);
    // Current counts inside the pressed clip, whose frame 0 is art frame 2. The clip had reached
    // art frame 3 before the second press, so this shows that pressing starts it over. No Redraw
    // comes before the pixel is read, so the press itself has to paint.
    EXPECT_EQ(b->PressedClip->Current, 0);
    EXPECT_EQ(w->PixelAt(21, 21), kFrameColours[2]);
}

TEST_F(ButtonTest, MissingArtFallsBackToTheDefaultAndThenToAPlainButton) {
    RecordingWindow* w = NewRecordingWindow();
    WriteArt("CLP/def_btn.clp", 3, 30, 16);
    auto* fallback = new OButton("x", "CLP\\BUTTONS\\missing.clp", 0, 1, 2, true,
                                 "CLP\\def_btn.clp");
    EXPECT_EQ(fallback->Size.x, 30);
    EXPECT_EQ(FrameIndexes(fallback->PressedClip), (std::vector<int>{2}));
    fallback->Release();

    // A damaged art file counts as missing: nothing of it is kept.
    const std::string art = WriteArt("CLP/cut.clp", 3, 50, 40);
    // Cutting 100 bytes off the end leaves the beginning of the file intact, so a loader could
    // build some frames before it fails. A width of 30 instead of 50 shows that the default art
    // was used in their place.
    std::filesystem::resize_file(art, std::filesystem::file_size(art) - 100);
    auto* damaged = new OButton("x", art.c_str(), 0, 1, 2, true, "CLP\\def_btn.clp");
    EXPECT_EQ(damaged->Size.x, 30);
    EXPECT_EQ(FrameIndexes(damaged->NormalClip), (std::vector<int>{0}));
    EXPECT_EQ(FrameIndexes(damaged->HoverClip), (std::vector<int>{1}));
    damaged->Release();

    // With no art at all the three look pointers are null, Frames holds the caption alone and the
    // size falls back to 60 x 30. Code that handles the looks must therefore allow for null.
    auto* bare = new OButton("Go", nullptr, 0, 1, 2, true, "CLP\\none.clp");
    EXPECT_EQ(bare->NormalClip, nullptr);
    EXPECT_EQ(bare->HoverClip, nullptr);
    EXPECT_EQ(bare->PressedClip, nullptr);
    EXPECT_EQ(bare->Size.x, 60);
    EXPECT_EQ(bare->Size.y, 30);
    ASSERT_EQ(bare->Frames.size(), 1u);
    bare->SetPosition(50, 50, -1);
    w->AddGraph(bare);
    // The caption stays centred on the anchor taken before the default size:
    // the button's top-left corner.
    EXPECT_EQ(bare->Caption->Relative.x, -kCharW);
    // Both offsets are half of the text's size: "Go" is two characters, 2 * kCharW wide and one
    // line of kCellH high, so centring it on (0, 0) starts it at (-kCharW, -kCellH / 2).
    EXPECT_EQ(bare->Caption->Relative.y, -kCellH / 2);
    // Input without art changes state and notifies, nothing else.
    headless::MovePointer(w->Handle, 55, 55);
    headless::Button(w->Handle, kLeft, true, 55, 55);
    headless::Button(w->Handle, kLeft, false, 55, 55);
    EXPECT_EQ(w->Take(), (Codes{notify::Capture, notify::Focus, notify::Enter, notify::Press, notify::Release, notify::Click}));
}

TEST_F(ButtonTest, FilePerStateFormFillsMissingLooksFromTheDefaultArt) {
    WriteArt("CLP/def_btn.clp", 2);
    const std::string normal = WriteArt("CLP/n.clp", 1);
    auto* b = new OButton("Go", normal.c_str(), "CLP\\gone.clp", "CLP\\gone.clp", false,
                          "CLP\\def_btn.clp");
    EXPECT_EQ(FrameIndexes(b->NormalClip), (std::vector<int>{0}));
    EXPECT_EQ(FrameIndexes(b->HoverClip), (std::vector<int>{1}));
    EXPECT_EQ(FrameIndexes(b->PressedClip), (std::vector<int>{1}));  // no frame 2: frame 1
    EXPECT_EQ(b->Caption->Font.Height, 24);
    b->Release();

    // No hover or pressed file: those looks stay empty, all four children remain.
    auto* plain = new OButton("Go", nullptr, nullptr, nullptr, false, "CLP\\def_btn.clp");
    // For hover and pressed, a null path differs from a path to a missing file. The missing file
    // is replaced from the default art, while null leaves an empty clip that still takes its place
    // among the children. A null normal path does get the default art's frame 0.
    EXPECT_EQ(FrameIndexes(plain->NormalClip), (std::vector<int>{0}));
    EXPECT_TRUE(plain->HoverClip->Frames.empty());
    EXPECT_TRUE(plain->PressedClip->Frames.empty());
    EXPECT_EQ(plain->Frames.size(), 4u);
    plain->Release();
}

TEST_F(ButtonTest, TheSceneHoldsTheButtonAsOneUnit) {
    RecordingWindow* w = NewRecordingWindow();
    OButton* b = AddButton(w);
    b->SetCaption("ab");
    w->Redraw();
    EXPECT_EQ(w->Scene.size(), 1u);
    EXPECT_EQ(w->Scene.count(b), 1u);
    EXPECT_EQ(w->Scene.at(b).rect, (ORECT{20, 20, 60, 40}));
    // The caption stays centred on the button and is drawn over the look.
    EXPECT_EQ(b->GetCaption(), "ab");
    // The button covers x 20 to 60 and y 20 to 40, so its centre is (40, 30). "ab" is 2 * kCharW
    // wide and starts half of that to the left, at 40 - kCharW; "abcd" later starts at 40 - 2 *
    // kCharW.
    EXPECT_EQ(b->Caption->Absolute.x, 20 + 20 - kCharW);
    EXPECT_EQ(b->Caption->Absolute.y, 20 + 10 - kCellH / 2);
    EXPECT_EQ(w->PixelAt(40, 30), 0u);  // caption colour 0 over the normal frame
    b->SetCaption("abcd");
    w->Redraw();
    EXPECT_EQ(b->Caption->Absolute.x, 20 + 20 - 2 * kCharW);
    EXPECT_EQ(w->PixelAt(25, 30), 0u);
    EXPECT_EQ(w->PixelAt(21, 30), kFrameColours[0]);
}

TEST_F(ButtonTest, CloneCopiesLooksCaptionSoundsAndReferences) {
    RecordingWindow* w = NewRecordingWindow();
    const std::string art = WriteArt("CLP/b5.clp", 5);
    auto* b = new OButton("Hi", art.c_str(), 0, 1, 2, false, nullptr);
    b->SetSounds("WAV\\a.wav", "WAV\\b.wav");
    auto* copy = dynamic_cast<OButton*>(b->Clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->Frames.size(), 4u);
    // The four pointers must name the copy's own children. If they still pointed into the source,
    // hovering over the copy would switch the looks of the original and leave the copy unchanged.
    EXPECT_EQ(copy->NormalClip, copy->Frames[0]);
    EXPECT_EQ(copy->HoverClip, copy->Frames[1]);
    EXPECT_EQ(copy->PressedClip, copy->Frames[2]);
    EXPECT_EQ(copy->Caption, copy->Frames[3]);
    EXPECT_EQ(FrameIndexes(copy->PressedClip), (std::vector<int>{2, 3, 4}));
    EXPECT_FALSE(copy->HoverClip->Visible);
    EXPECT_EQ(copy->HoverSound, "WAV\\a.wav");
    EXPECT_EQ(copy->ClickSound, "WAV\\b.wav");
    EXPECT_FALSE(copy->Focusable);
    EXPECT_EQ(copy->Size.x, 40);
    copy->SetPosition(100, 50, -1);
    w->AddGraph(copy);
    EXPECT_EQ(copy->GetCaption(), "Hi");
    headless::MovePointer(w->Handle, 110, 55);
    w->Redraw();
    EXPECT_EQ(w->PixelAt(101, 51), kFrameColours[1]);
    EXPECT_EQ(w->Take(), (Codes{notify::Capture, notify::Enter}));
    copy->Release();  // and with it the original, its source
}

// An unavailable button is drawn faded with a greyed caption and keeps that
// look under the pointer and with the focus; its notifications still reach the window, and
// making it available again brings back its colours and the look its state
// asks for.
TEST_F(ButtonTest, AnUnavailableButtonKeepsAFadedNormalLook) {
    RecordingWindow* w = NewRecordingWindow();
    OButton* b = AddButton(w);
    b->SetCaption("Go");
    b->Caption->SetFont(0x00F0F0F0, 12, 400, "Arial");
    const std::uint32_t normal = kFrameColours[0], hover = kFrameColours[1];
    const auto look = [&] {
        w->Redraw();
        return w->PixelAt(21, 21);
    };
    b->SetAvailable(false);
    EXPECT_FALSE(b->Available());
    const std::uint32_t faded = look();
    EXPECT_NE(faded, normal);
    EXPECT_NE(faded, hover);
    EXPECT_NE(b->Caption->Font.Colour, 0x00F0F0F0u);

    const auto h = w->Handle;
    // Being unavailable changes the look alone: the pointer still brings the capture, the focus
    // and Enter, and the second move adds nothing. The pixel at (23, 30) lies in the band of the
    // focus ring, so the ring must be held back as well.
    headless::MovePointer(h, 30, 25);
    headless::MovePointer(h, 31, 25);
    EXPECT_EQ(w->Take(), (Codes{notify::Capture, notify::Focus, notify::Enter}));
    EXPECT_EQ(look(), faded) << "the pointer lit an unavailable button";
    EXPECT_NE(w->PixelAt(23, 30), OButton::FocusRingColour) << "an unavailable button shows the focus";
    headless::Button(h, kLeft, true, 31, 25);
    EXPECT_EQ(look(), faded) << "an unavailable button looks pressed";
    headless::Button(h, kLeft, false, 31, 25);

    // The pointer is still inside after the release, so the look that comes back is hover and not
    // normal. The caption must regain the exact colour set before, which therefore has to outlive
    // the greying.
    b->SetAvailable(true);
    EXPECT_EQ(look(), hover);
    EXPECT_EQ(b->Caption->Font.Colour, 0x00F0F0F0u);
}

TEST_F(ButtonTest, HoverAndClickSoundsPlayFromExistingFilesOnly) {
    RecordingWindow* w = NewRecordingWindow();
    OButton* b = AddButton(w);
    // Not in the working directory: found beside the program.
    std::filesystem::create_directories(dir_ / "WAV");
    const std::string hover = (dir_ / "WAV" / "over.wav").string();
    // The content does not matter, because the test checks the logged call and not a sound.
    // SetSounds gets a relative name while the file lies under dir_, so the full path in the log
    // proves where it was found.
    std::ofstream(hover) << "RIFF";
    b->SetSounds("WAV\\over.wav", (dir_ / "missing.wav").string().c_str());
    headless::ClearCalls();
    headless::MovePointer(w->Handle, 30, 25);
    headless::Button(w->Handle, kLeft, true, 30, 25);
    headless::Button(w->Handle, kLeft, false, 30, 25);
    std::vector<std::string> played;
    for (const std::string& c : headless::Calls())
        if (c.rfind("PlayWave", 0) == 0) played.push_back(c);
    EXPECT_EQ(played, std::vector<std::string>{"PlayWave " + hover});
    EXPECT_EQ(w->Take(), (Codes{notify::Capture, notify::Focus, notify::Enter, notify::Press, notify::Release, notify::Click}));
}

TEST_F(ButtonTest, NotificationsTravelUpThroughEnclosingControls) {
    RecordingWindow* w = NewRecordingWindow();
    auto* outer = new OControl();
    const std::string art = WriteArt("CLP/b3.clp", 3);
    auto* inner = new OButton("", art.c_str(), 0, 1, 2, false, nullptr);
    outer->AddChild(inner);
    w->AddGraph(outer);
    // Notify is called directly to test the route upwards without pointer handling. The parent of
    // inner is a control, which passes the notification on until it reaches the window.
    inner->Notify(inner, OControl::NotifyClick);
    ASSERT_EQ(w->Commands.size(), 1u);
    EXPECT_EQ(w->Commands[0].first, inner);  // the sender stays the inner control
    w->Take();

    // A parent that is not a control ends the notification.
    auto* group = new OGroup();
    auto* lost = new OButton("", art.c_str(), 0, 1, 2, false, nullptr);
    group->AddChild(lost);
    w->AddGraph(group);
    lost->Notify(lost, OControl::NotifyClick);
    EXPECT_TRUE(w->Take().empty());
}

}  // namespace
}  // namespace brixel::test
