// Graph base: rounding, alignment, area reports, Release and clones.

#include "enginetest.h"

namespace brixel::test {
namespace {

// These tests check how graphs are placed, how their changed areas reach the window, and when they
// are destroyed. Placement cases compare coordinates after alignment or a move; report cases read
// what the recording window below collected. Lifetime cases call Release and ask IsLiveGraph about
// the pointer, because persistence, clones and parents each change whether a released graph really
// goes.
class GraphTest : public EngineTest {};

// A graph that records the reports reaching its window.
class RecordingWindow : public OWindow {
public:
    using OWindow::OWindow;
    // Copies the rectangle, because the pointer belongs to the caller and the tests read the
    // reports later. A null rectangle is stored as a default ORECT.
    void OnGraphNotify(OGraph* owner, OGraph* graph, int hidden, ORECT* rect) override {
        Reports.push_back({owner, 0, graph, rect ? *rect : ORECT{}, 0,
                           static_cast<std::uint8_t>(hidden)});
        // The base handler still runs, so recording does not replace the window's own treatment of
        // the report.
        OWindow::OnGraphNotify(owner, graph, hidden, rect);
    }
    std::vector<OGraphNotify> Reports;
};

// Only exact halves are special: 2.5 gives 2, while 2.6 gives 3. Values too large for an int are
// limited symmetrically, so the lower limit is -2147483647 and not the smallest int.
TEST(Rounding, HalvesGoTowardZero) {
    const struct {
        double v;
        int expected;
    } cases[] = {{2.5, 2}, {-2.5, -2}, {2.6, 3}, {-2.6, -3}, {2.4, 2}, {0.5, 0}, {-0.5, 0},
                 {10.2, 10}, {10.8, 11}, {0, 0}, {1e300, 2147483647}, {-1e300, -2147483647}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(RoundPixel(c.v), c.expected);
    }
}

TEST_F(GraphTest, RealignInAnchorAndContainerModes) {
    // The graph is 100 x 40. Centred on the anchor it starts at 670 - 50 = 620 and 343 - 20 = 323;
    // aligned right and bottom it ends there, starting at 570 and 303. In the window it fills the
    // whole width, so x is 0 for each alignment, and the bottom case gives y = 80 - 40 = 40.
    const struct {
        std::uint8_t bits;
        bool anchor;
        double x, y;
    } cases[] = {
        {OGraph::AlignCentre, true, 620, 323},  // centred on the anchor (670, 343)
        {OGraph::AlignLeft | OGraph::AlignTop, true, 670, 343},
        {OGraph::AlignRight | OGraph::AlignBottom, true, 570, 303},
        {OGraph::AlignCentre, false, 0, 20},  // centred in the 100 x 80 window
        {OGraph::AlignRight | OGraph::AlignBottom, false, 0, 40},
        {OGraph::AlignLeft | OGraph::AlignBottom, false, 0, 40},
    };
    OWindow* w = NewWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.bits));
        auto* g = new OBitmap();
        // The size must be set before the graph joins the window, as a graph of zero width would
        // not be aligned.
        g->CreateBlank(100, 40);
        g->Alignment = c.bits;
        g->AnchorMode = c.anchor;
        g->AnchorX = 670;
        g->AnchorY = 343;
        w->AddGraph(g);  // SetWindow realigns
        EXPECT_EQ(g->Relative.x, c.x);
        EXPECT_EQ(g->Relative.y, c.y);
        // Takes the graph off the window again, so each case starts with an empty one.
        g->Release();
    }
}

// Centring on the anchor would otherwise move x to 50. The height is not zero, which shows that
// the width alone prevents it.
TEST_F(GraphTest, ZeroWidthIsNeverRealigned) {
    OGraph g;
    g.Alignment = OGraph::AlignCentre;
    g.AnchorMode = true;
    g.AnchorX = 50;
    g.SetSize(0, 10, 0);
    g.Realign();
    EXPECT_EQ(g.Relative.x, 0);
}

// The first call stores the position before the move. The second moves nothing, yet must bring the
// previous values up to 5, 6, 7.
TEST_F(GraphTest, SetPositionTakesASnapshotEvenWithoutAMove) {
    OGraph g;
    g.SetPosition(5, 6, 7);
    g.SetPosition(5, 6, 7);
    EXPECT_EQ(g.PrevRelative.x, 5);
    EXPECT_EQ(g.PrevAbsolute.z, 7);
}

TEST_F(GraphTest, ReportsTravelThroughParentsAndAreClipped) {
    auto* w = NewWindow<RecordingWindow>();
    auto* group = new OGroup();
    OBitmap* child = SolidBitmap(10, 10, 0xFFFFFF, 5, 5);
    group->AddChild(child);
    group->SetPosition(20, 20, 0);
    w->AddGraph(group);
    // Joining the window may itself cause reports; clearing them leaves only those made below.
    w->Reports.clear();

    // The rectangle is in window coordinates. The child covers 25 to 35 on both axes (20 from the
    // group plus 5 of its own), so the part shared with 0 to 30 is 25 to 30.
    ORECT inside{0, 0, 30, 30};
    child->ReportArea(child, false, &inside);
    ASSERT_EQ(w->Reports.size(), 1u);
    EXPECT_EQ(w->Reports[0].owner, group);
    EXPECT_EQ(w->Reports[0].graph, child);
    EXPECT_EQ(w->Reports[0].rect, (ORECT{25, 25, 30, 30}));

    // This rectangle ends at 10, before the child begins at 25. The overlap is empty, so no report
    // is sent and the count stays at 1.
    ORECT outside{0, 0, 10, 10};
    child->ReportArea(child, false, &outside);
    EXPECT_EQ(w->Reports.size(), 1u);

    OBitmap* loose = SolidBitmap(3, 3, 1);  // no window: reports go nowhere
    loose->SetPosition(50, 50, 0);
    loose->Release();
    EXPECT_EQ(w->Reports.size(), 1u);
}

TEST_F(GraphTest, ReleaseSparesPersistentGraphs) {
    auto* g = new OBitmap();
    g->SetPersistent(true);
    g->Release();
    ASSERT_TRUE(IsLiveGraph(g));
    g->SetPersistent(false);
    g->Release();
    EXPECT_FALSE(IsLiveGraph(g));
}

TEST_F(GraphTest, ClonesShareTheSourceUntilTheLastGoes) {
    OWindow* w = NewWindow();
    OBitmap* source = SolidBitmap(4, 4, 0xABCDEF, 1, 2);
    source->ColourKey = 7;
    w->AddGraph(source);
    auto* a = static_cast<OBitmap*>(source->Clone());
    auto* b = static_cast<OBitmap*>(a->Clone());  // a clone of a clone takes the source
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Source, source);
    EXPECT_EQ(b->Source, source);
    EXPECT_EQ(source->ShareCount, 2);
    // The clones use the source's pixel data itself, not a copy, which is why the source must
    // outlive them.
    EXPECT_EQ(a->Data(), source->Data());
    EXPECT_EQ(b->ColourKey, 7u);
    EXPECT_EQ(b->Relative.y, 2);

    source->Release();  // shared: spared
    EXPECT_TRUE(IsLiveGraph(source));
    EXPECT_FALSE(source->LoadFile("whatever.bmp"));  // a shared bitmap keeps its content
    a->Release();
    EXPECT_TRUE(IsLiveGraph(source));
    b->Release();  // the last clone takes the source with it, though it is on a window
    EXPECT_FALSE(IsLiveGraph(source));
    EXPECT_TRUE(w->Graphs.empty());
}

// The last clone brings ShareCount to 0 but does not take a persistent source with it. Clearing
// the flag is followed by an explicit Release, which then destroys it.
TEST_F(GraphTest, PersistentSourceOutlivesItsClones) {
    OBitmap* source = SolidBitmap(4, 4, 1);
    source->SetPersistent(true);
    OGraph* a = source->Clone();
    a->Release();
    EXPECT_TRUE(IsLiveGraph(source));
    EXPECT_EQ(source->ShareCount, 0);
    source->SetPersistent(false);
    source->Release();
    EXPECT_FALSE(IsLiveGraph(source));
}

TEST_F(GraphTest, ReleasingAParentOrphansItsPersistentChildren) {
    OWindow* w = NewWindow();
    auto* group = new OGroup();
    OBitmap* keep = SolidBitmap(4, 4, 1);
    keep->SetPersistent(true);
    OBitmap* drop = SolidBitmap(4, 4, 2);
    group->AddChild(keep);
    group->AddChild(drop);
    w->AddGraph(group);
    group->Release();
    EXPECT_FALSE(IsLiveGraph(drop));
    ASSERT_TRUE(IsLiveGraph(keep));
    // The surviving child must not keep pointers to the released group or to the window, and is
    // hidden because nothing shows it any more.
    EXPECT_EQ(keep->Parent, nullptr);
    EXPECT_EQ(keep->Window, nullptr);
    EXPECT_FALSE(keep->Visible);
    w->Redraw();
    keep->SetPersistent(false);
    keep->Release();
    // Both bitmaps were 4 x 4 at the window's origin, so this area makes the redraw repaint where
    // they stood, and pixel (1, 1) must show the background.
    w->Invalidate({0, 0, 10, 10});
    w->Redraw();  // its old scene entry is gone, nothing dangles
    EXPECT_EQ(w->PixelAt(1, 1), kBackground);
}

}  // namespace
}  // namespace brixel::test
