// Composition: pending reports, the scene, dirty rectangles, the draw order
// and presentation, checked on back-buffer pixels and presented rectangles.

#include <algorithm>

#include "enginetest.h"

namespace brixel::test {
namespace {

using headless::Presented;

// Changes graphs in a window, repaints it and checks the result. Adding, moving, hiding or
// releasing a graph queues reports in PendingNotifies; Redraw works them into Scene and the dirty
// areas, paints the back buffer and presents what changed. Tests read the picture with PixelAt and
// the presented rectangles with Presented(). That record accumulates, so a test calls
// ClearPresented after its setup and before the repaint it measures.
class SceneTest : public EngineTest {};

// A control that can be drawn: a group holding one bitmap.
class PaintedControl : public OControl {
public:
    explicit PaintedControl(OBitmap* face) { AddChild(face); }
};

// The squares cover 10..30, 15..35 and 25..35 on both axes, so the points checked lie under one,
// two and three of them in turn.
TEST_F(SceneTest, EqualDepthOrderAndControlsOverGraphs) {
    OWindow* w = NewWindow();
    w->AddGraph(SolidBitmap(20, 20, 0xFF0000, 10, 10));
    w->AddGraph(SolidBitmap(20, 20, 0x00FF00, 15, 15));  // registered later: on top
    auto* control = new PaintedControl(SolidBitmap(10, 10, 0x0000FF));
    control->SetPosition(25, 25, 0);  // same depth as the graphs after its own -1 is replaced
    w->AddGraph(control);
    w->Redraw();

    EXPECT_EQ(w->PixelAt(12, 12), 0xFF0000u);
    EXPECT_EQ(w->PixelAt(16, 16), 0x00FF00u);
    EXPECT_EQ(w->PixelAt(26, 26), 0x0000FFu);  // control over both graphs
    EXPECT_EQ(w->PixelAt(5, 5), kBackground);
}

// The red bitmap is registered first and would lie underneath at equal depth, so this shows that
// depth outranks registration order.
TEST_F(SceneTest, SmallerDepthLiesInFront) {
    OWindow* w = NewWindow();
    w->AddGraph(SolidBitmap(20, 20, 0xFF0000, 10, 10, -5));
    w->AddGraph(SolidBitmap(20, 20, 0x00FF00, 15, 15, 0));
    w->Redraw();
    EXPECT_EQ(w->PixelAt(16, 16), 0xFF0000u);
}

TEST_F(SceneTest, KeyedAndBlendedPixels) {
    OWindow* w = NewWindow();
    // Left half is the key colour (black), right half white.
    ClipBitmapRecord r = SolidRecord(4, 2, 0xFFFFFF);
    // Clears two pixels of three bytes in both rows. The rows are reached through RowStride
    // because stored rows can be padded.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) std::fill_n(&r.Pixels[y * RowStride(4, 24) + 3 * x], 3, 0);
    OBitmap* keyed = MakeBitmap(r);
    keyed->SetPosition(10, 10, 0);
    w->AddGraph(keyed);

    OBitmap* half = SolidBitmap(2, 2, 0xFFFFFF, 30, 30);
    half->SetTransparency(128);
    w->AddGraph(half);
    w->Redraw();

    EXPECT_EQ(w->PixelAt(10, 10), kBackground);
    EXPECT_EQ(w->PixelAt(12, 10), 0xFFFFFFu);
    // 255 + floor(128 * (bg - 255) / 256) per channel.
    auto mix = [](int bg) { return 255 + ((128 * (bg - 255)) >> 8); };
    // For the 0x10 channel: 128 * (16 - 255) = -30592, which the shift floors to -120, giving 135.
    // A division by 256 would truncate to -119 and give 136.
    EXPECT_EQ(w->PixelAt(30, 30), Rgb(mix(0x10), mix(0x20), mix(0x30)));
}

TEST_F(SceneTest, SubPixelMoveReportsNothingAndAPixelMoveRepaintsBothAreas) {
    OWindow* w = NewWindow();
    OBitmap* b = SolidBitmap(10, 10, 0xFFFFFF, 10.2, 20);
    w->AddGraph(b);
    w->Redraw();
    headless::ClearPresented();

    b->SetPosition(10.5, 20, 0);  // both round to 10
    EXPECT_TRUE(w->PendingNotifies.empty());
    w->Redraw();
    EXPECT_TRUE(Presented().empty());

    // 10.8 rounds to 11, so the bitmap now covers columns 11..20 and column 20 turns white.
    b->SetPosition(10.8, 20, 0);
    w->Redraw();
    EXPECT_EQ(w->PixelAt(20, 25), 0xFFFFFFu);
    const auto shown = Presented();
    ASSERT_FALSE(shown.empty());
    // The old and new areas together span 11 x 10 pixels. The bounds leave open how they are split
    // into pieces, but rule out presenting both in full, which would be 200.
    int area = 0;
    for (const auto& p : shown) area += p.Source.Width() * p.Source.Height();
    EXPECT_GE(area, 10 * 10);
    EXPECT_LE(area, 11 * 10);
}

TEST_F(SceneTest, CoalescingPerGraph) {
    OWindow* w = NewWindow();
    OBitmap* b = SolidBitmap(10, 10, 0xFFFFFF, 0, 0);
    w->AddGraph(b);
    w->Redraw();
    headless::ClearPresented();

    // Shown then hidden between two repaints: nothing changes.
    OBitmap* flash = SolidBitmap(5, 5, 0x00FF00, 50, 50);
    w->AddGraph(flash);
    // The show and the hide cancel out while still queued, so flash never enters the scene.
    flash->SetVisible(false);
    w->Redraw();
    EXPECT_TRUE(Presented().empty());
    EXPECT_EQ(w->Scene.count(flash), 0u);

    // Moved three times: the oldest area and the newest one are dirtied.
    b->SetPosition(20, 0, 0);
    b->SetPosition(40, 0, 0);
    b->SetPosition(60, 0, 0);
    w->Redraw();
    const auto shown = Presented();
    // The stops at 20 and 40 were never on screen, so only the area last painted and the final one
    // need repainting.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].Source, (platform::IntRect{0, 0, 10, 10}));
    EXPECT_EQ(shown[1].Source, (platform::IntRect{60, 0, 70, 10}));
    EXPECT_EQ(w->PixelAt(65, 5), 0xFFFFFFu);
    EXPECT_EQ(w->PixelAt(25, 5), kBackground);

    // Shown twice with different rectangles and no hide: the scene keeps its
    // older entry, but the newest rectangle is repainted.
    headless::ClearPresented();
    ORECT first{60, 0, 65, 5}, second{62, 2, 70, 10};
    // Passing false reports the area as shown; true would report it as hidden.
    b->ReportArea(b, false, &first);
    b->ReportArea(b, false, &second);
    w->Redraw();
    // The entry is still the full rectangle from the last repaint, neither of the two reported
    // here.
    EXPECT_EQ(w->Scene.at(b).rect, (ORECT{60, 0, 70, 10}));
    const auto again = Presented();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].Source, (platform::IntRect{62, 2, 70, 10}));
}

TEST_F(SceneTest, InvalidateKeepsPiecesDisjoint) {
    OWindow* w = NewWindow();
    w->Invalidate({10, 10, 50, 50});
    w->Invalidate({20, 20, 30, 30});  // inside: nothing added
    EXPECT_EQ(w->DirtyRects.size(), 1u);
    // Only what the first piece does not cover is added: a 10 x 20 band and a 10 x 10 band, 300 in
    // all, which is 400 less the shared 10 x 10 corner.
    w->Invalidate({40, 40, 60, 60});  // lower right corner: right band, bottom band
    ASSERT_EQ(w->DirtyRects.size(), 3u);
    EXPECT_EQ(w->DirtyRects[1], (ORECT{50, 40, 60, 60}));
    EXPECT_EQ(w->DirtyRects[2], (ORECT{40, 50, 50, 60}));

    // A spread of overlapping rectangles: pieces never overlap and their area
    // is the area of the union.
    const ORECT more[] = {{0, 0, 35, 15}, {5, 45, 70, 52}, {55, 5, 65, 70}, {12, 12, 13, 80}};
    for (const ORECT& r : more) w->Invalidate(r);
    double area = 0;
    for (std::size_t i = 0; i < w->DirtyRects.size(); ++i) {
        const ORECT& a = w->DirtyRects[i];
        area += (a.right - a.left) * (a.bottom - a.top);
        for (std::size_t j = i + 1; j < w->DirtyRects.size(); ++j) {
            const ORECT& b = w->DirtyRects[j];
            // The comparisons are strict, so pieces that merely share an edge do not count as
            // overlapping.
            EXPECT_FALSE(a.bottom > b.top && b.right > a.left && b.bottom > a.top &&
                         a.right > b.left)
                << i << " overlaps " << j;
        }
    }
    // Counts the union cell by cell as an independent check. All corners are whole numbers within
    // 0..100, so the cell count equals the area exactly and the doubles can be compared for
    // equality. The rectangle at 20,20 is left out because the first one contains it.
    int covered = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            auto in = [x, y](const ORECT& r) {
                return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            };
            bool any = in({10, 10, 50, 50}) || in({40, 40, 60, 60});
            for (const ORECT& r : more) any = any || in(r);
            covered += any;
        }
    EXPECT_EQ(area, covered);
}

TEST_F(SceneTest, DirtyPiecesArePresentedWithTheRoundingRule) {
    OWindow* w = NewWindow();
    w->Redraw();
    headless::ClearPresented();
    // Halves round down on both edges, 10.5 to 10 and 20.5 to 20, so the width stays 10.
    w->Invalidate({10.5, 0, 20.5, 5});
    w->Invalidate({-4, 70, 30, 200});  // limited to the visible area
    w->Redraw();
    const auto shown = Presented();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].Source, (platform::IntRect{10, 0, 20, 5}));
    EXPECT_EQ(shown[1].Source, (platform::IntRect{0, 70, 30, 80}));
    EXPECT_FALSE(shown[0].Stretched);

    headless::ClearPresented();
    w->Redraw();  // nothing pending, nothing dirty
    EXPECT_TRUE(Presented().empty());
}

TEST_F(SceneTest, ResizedWindowPresentsTheWholeImageStretched) {
    OWindow* w = NewWindow();
    w->AddGraph(SolidBitmap(5, 5, 0xFFFFFF, 1, 1));
    w->Redraw();
    headless::ResizeClient(w->Handle, 200, 160);
    headless::ClearPresented();
    // The dirty area is only 3 x 3, but at a client size other than the composed one the whole
    // image is presented. Resizing comes before ClearPresented so that anything it presents is not
    // counted.
    w->Invalidate({0, 0, 3, 3});
    w->Redraw();
    const auto shown = Presented();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].Stretched);
    EXPECT_EQ(shown[0].Source, (platform::IntRect{0, 0, 100, 80}));
    EXPECT_EQ(shown[0].Destination, (platform::IntRect{0, 0, 200, 160}));
}

TEST_F(SceneTest, RemovedGraphIsNeverDrawnAgain) {
    OWindow* w = NewWindow();
    OBitmap* b = SolidBitmap(10, 10, 0xFFFFFF, 10, 10);
    w->AddGraph(b);
    w->Redraw();
    EXPECT_EQ(w->PixelAt(12, 12), 0xFFFFFFu);

    b->SetPosition(30, 10, 0);  // pending reports still queued
    headless::ClearPresented();
    // Release has to drop the queued move and still dirty the area last painted at 10,10.
    // Otherwise the repaint would draw a graph that is gone, or leave its old pixels standing.
    b->Release();
    EXPECT_TRUE(w->PendingNotifies.empty());
    w->Redraw();
    EXPECT_EQ(w->PixelAt(12, 12), kBackground);
    EXPECT_EQ(w->PixelAt(32, 12), kBackground);
    EXPECT_FALSE(Presented().empty());
    EXPECT_TRUE(w->Scene.empty());

    // A full repaint would bring the bitmap back if the scene still held it.
    w->Invalidate({0, 0, 100, 80});
    w->Redraw();
    EXPECT_EQ(w->PixelAt(12, 12), kBackground);
}

TEST_F(SceneTest, OrderNumbersFollowRegistration) {
    OWindow* w = NewWindow();
    OBitmap* a = SolidBitmap(1, 1, 1);
    OBitmap* b = SolidBitmap(1, 1, 2);
    OBitmap* c = SolidBitmap(1, 1, 3);
    auto* k1 = new OControl();
    auto* k2 = new OControl();
    // The list type is spelled out because bitmap and control pointers have no common type to
    // deduce.
    for (OGraph* g : std::initializer_list<OGraph*>{a, b, k1, c, k2}) w->AddGraph(g);
    EXPECT_EQ(a->OrderNumber, 1);
    EXPECT_EQ(c->OrderNumber, 3);
    EXPECT_EQ(k1->OrderNumber, 10001);
    EXPECT_EQ(k2->OrderNumber, 10002);
    b->Release();
    k1->Release();
    // Graphs and controls are numbered separately, from 1 and from 10001. Releasing b and k1
    // closes the gap in each sequence: c moves from 3 to 2 and k2 from 10002 to 10001.
    EXPECT_EQ(c->OrderNumber, 2);
    EXPECT_EQ(k2->OrderNumber, 10001);
    EXPECT_EQ(w->Graphs.size(), 2u);
    EXPECT_EQ(w->Controls.size(), 1u);
}

TEST_F(SceneTest, BlitClipsAtTheWindowEdges) {
    OWindow* w = NewWindow();
    // Columns of distinct colours: column x has blue value x * 10 + 5.
    ClipBitmapRecord r = SolidRecord(10, 3, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x) r.Pixels[y * RowStride(10, 24) + 3 * x] = x * 10 + 5;
    OBitmap* b = MakeBitmap(r);
    // At -5, window column 0 shows source column 5, which is 5 * 10 + 5 = 55, and column 4 shows
    // the last one, 95.
    b->SetPosition(-5, 0, 0);
    w->AddGraph(b);
    // Lies wholly outside the window; drawing it must not disturb the rest.
    OBitmap* gone = SolidBitmap(10, 10, 0xFFFFFF, 300, 300);
    w->AddGraph(gone);
    w->Redraw();
    EXPECT_EQ(w->PixelAt(0, 1), 55u);  // the first 5 source columns are skipped
    EXPECT_EQ(w->PixelAt(4, 1), 95u);
    EXPECT_EQ(w->PixelAt(5, 1), kBackground);
}

TEST_F(SceneTest, HiddenClipBlocksItsFramesAndGroupsDrawEveryChild) {
    OWindow* w = NewWindow();
    ClipFileContent content;
    content.Bitmaps.push_back(SolidRecord(4, 4, 0xFF0000));
    content.Bitmaps.push_back(SolidRecord(4, 4, 0x00FF00));
    content.Frames.push_back({0, 0, 0, 0, {}});
    // The fourth value picks the bitmap, so frame 0 shows red and frame 1 green. A clip shows one
    // frame at a time, while the group below draws both children.
    content.Frames.push_back({0, 0, 0, 1, {}});
    OClip* clip = MakeClip(content);
    clip->SetPosition(10, 10, 0);
    w->AddGraph(clip);

    auto* group = new OGroup();
    group->AddChild(SolidBitmap(4, 4, 0x0000FF, 0, 0));
    group->AddChild(SolidBitmap(4, 4, 0xFFFF00, 4, 0));
    group->SetPosition(40, 10, 0);
    w->AddGraph(group);
    w->Redraw();
    EXPECT_EQ(w->PixelAt(11, 11), 0xFF0000u);
    EXPECT_EQ(w->PixelAt(41, 11), 0x0000FFu);
    EXPECT_EQ(w->PixelAt(45, 11), 0xFFFF00u);

    clip->GoToFrame(1, true);
    w->Redraw();
    EXPECT_EQ(w->PixelAt(11, 11), 0x00FF00u);

    // Only the parents are hidden; the frames and children vanish with them.
    clip->SetVisible(false);
    group->SetVisible(false);
    w->Redraw();
    EXPECT_EQ(w->PixelAt(11, 11), kBackground);
    EXPECT_EQ(w->PixelAt(41, 11), kBackground);
    EXPECT_EQ(w->PixelAt(45, 11), kBackground);
}

}  // namespace
}  // namespace brixel::test

namespace brixel::test {
namespace {

TEST_F(SceneTest, TextRunsSplitAroundTheHighlight) {
    headless::SetFixedTextMetrics(5, 10);
    OWindow* w = NewWindow();
    FontSpec font;
    // Font colours keep red in the low byte, whereas PixelAt returns it in the high one, so this
    // is read back as 0xFF0000.
    font.Colour = 0x000000FF;  // red
    EXPECT_EQ(w->TextWidth("abcd", font), 20);
    EXPECT_EQ(w->TextHeight("abcd", font), 10);

    // a and b bound the highlight in either order, with the end excluded, and are limited to the
    // text. At 5 pixels a character, 3 and 1 select "bc" at 10 + 5 = 15. Equal values highlight
    // nothing, except at the end of the text, where the last character is marked.
    const struct {
        int a, b;
        std::vector<std::string> runs;
    } cases[] = {
        {3, 1, {"a 10 20 transparent", "bc 15 20 opaque", "d 25 20 transparent"}},
        {2, 2, {"ab 10 20 transparent", "cd 20 20 transparent"}},
        {4, 4, {"abc 10 20 transparent", "d 25 20 opaque"}},  // the last character
        {-3, 9, {"abcd 10 20 opaque"}},
    };
    const ORECT clip{0, 0, 100, 80};
    for (const auto& c : cases) {
        // Labels the case with one number: 3 and 1 give 301.
        SCOPED_TRACE(c.a * 100 + c.b);
        headless::ClearCalls();
        w->DrawTextRun("abcd", font, 10, 20, clip, c.a, c.b);
        std::vector<std::string> runs;
        for (const std::string& line : headless::Calls())
            if (line.rfind("DrawTextRun ", 0) == 0) runs.push_back(line.substr(12));
        EXPECT_EQ(runs, c.runs);
    }
    headless::ClearCalls();
    w->DrawTextRun("", font, 10, 20, clip, 0, 0);
    EXPECT_TRUE(headless::Calls().empty());

    // The highlight is the font colour behind inverted glyphs.
    ORECT all{0, 0, 100, 81};
    w->FillBackground(all);
    // The highlight covers "bc", columns 15..24, and the clip cuts it off before column 18.
    w->DrawTextRun("abcd", font, 10, 20, {0, 0, 18.5, 80}, 1, 3);
    EXPECT_EQ(w->PixelAt(16, 21), 0xFF0000u);
    EXPECT_EQ(w->PixelAt(17, 21), 0xFF0000u);
    EXPECT_EQ(w->PixelAt(18, 21), kBackground);  // clipped at 18.5 -> 18
}

}  // namespace
}  // namespace brixel::test
