// Text graphs and the paragraph writer, on fixed text metrics: every
// character is kCharW pixels wide and every text kCellH high.

#include <string>

#include "engine/olongtext.h"
#include "engine/otext.h"
#include "enginetest.h"

namespace brixel::test {
namespace {

// Builds text graphs and paragraphs and compares their sizes, positions and pixels with numbers
// worked out from the fixed cell. A text has no size until a window holds it, so the tests add it
// before they expect real widths, then check the effect of each later change. The writer tests
// hand a string to OLongText and read back the graphs it left in the window. The second fixture at
// the end compares with widths that the window itself measures.
constexpr int kCharW = 10;
constexpr int kCellH = 12;

class TextTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        WindowWidth = 640;
        WindowHeight = 200;
        headless::SetFixedTextMetrics(kCharW, kCellH);
    }

    // The window's top-level text graphs in order, with their texts.
    static std::vector<OText*> Words(OWindow* w) {
        // Graphs of other kinds are skipped. In a new window this yields just the writer's words,
        // in the order they were written.
        std::vector<OText*> out;
        for (OGraph* g : w->Graphs)
            if (auto* t = dynamic_cast<OText*>(g)) out.push_back(t);
        return out;
    }
};

TEST_F(TextTest, SizeFollowsTheTextAndAnEmptyTextMeasuresAsW) {
    OWindow* w = NewWindow();
    auto* t = new OText("abc");
    EXPECT_EQ(t->Size.x, 0);  // not measured before it has a window
    w->AddGraph(t);
    EXPECT_EQ(t->Size.x, 3 * kCharW);
    EXPECT_EQ(t->Size.y, kCellH);
    // An empty text takes the size of one W, here 10 by 12, while GetText still returns the empty
    // string. A null pointer ends with the same width.
    t->SetText("");
    EXPECT_EQ(t->GetText(), "");
    EXPECT_EQ(t->Size.x, kCharW);
    EXPECT_EQ(t->Size.y, kCellH);
    t->SetText(nullptr);
    EXPECT_EQ(t->Size.x, kCharW);

    // Without auto-size the size is the caller's; the measured one still follows.
    t->AutoSize = false;
    t->SetSize(25, 30, 0);
    t->SetText("abcdef");
    EXPECT_EQ(t->Size.x, 25);
    EXPECT_EQ(t->Size.y, 30);
    EXPECT_EQ(t->MeasuredWidth, 6 * kCharW);
}

TEST_F(TextTest, AnchoredCaptionStaysCentredWhenItsTextGrows) {
    OWindow* w = NewWindow();
    auto* t = new OText("ab");
    // The text is centred on the anchor, so its left edge is the anchor less half the width: "ab"
    // is 20 wide and starts at 90, eight characters are 80 wide and start at 60. The top stays at
    // 50 - 6 = 44.
    t->Alignment = OGraph::AlignCentre;
    t->AnchorMode = true;
    t->AnchorX = 100;
    t->AnchorY = 50;
    w->AddGraph(t);
    EXPECT_EQ(t->Relative.x, 100 - kCharW);
    EXPECT_EQ(t->Relative.y, 50 - kCellH / 2);
    t->SetText("abcdefgh");
    EXPECT_EQ(t->Relative.x, 100 - 4 * kCharW);
    EXPECT_EQ(t->Relative.y, 50 - kCellH / 2);
}

TEST_F(TextTest, DrawsFromTheFirstVisibleCharacterClippedToItsWidth) {
    OWindow* w = NewWindow();
    auto* t = new OText("abcdef");
    t->AutoSize = false;
    t->SetFont(0x0000FF, 20, 400, "Arial");  // red
    t->SetPosition(10, 5, 0);
    t->SetSize(25, kCellH, 0);
    w->AddGraph(t);
    w->Redraw();
    const std::uint32_t red = Rgb(0xFF, 0, 0);
    // These are opposite corners of the visible area: 25 pixels from x 10 end at 34, and 12 rows
    // from y 5 end at 16.
    EXPECT_EQ(w->PixelAt(10, 5), red);
    EXPECT_EQ(w->PixelAt(34, 16), red);
    EXPECT_EQ(w->PixelAt(35, 5), kBackground);  // beyond the graph's width
    EXPECT_EQ(w->PixelAt(9, 5), kBackground);

    headless::ClearCalls();
    t->SetFirstVisible(4);
    w->Redraw();
    bool drawn = false;
    // The text from character 4 on is drawn at the graph's own left edge, 10, not shifted by the
    // hidden characters.
    for (const std::string& c : headless::Calls()) drawn |= c == "DrawTextRun ef 10 5 transparent";
    EXPECT_TRUE(drawn);
    EXPECT_EQ(w->PixelAt(29, 5), red);
    EXPECT_EQ(w->PixelAt(30, 5), kBackground);  // "ef" ends at 10 + 20
}

TEST_F(TextTest, SetFirstVisibleIgnoresIndexesOutsideTheText) {
    OWindow* w = NewWindow();
    auto* loose = new OText("abc");
    loose->SetFirstVisible(1);
    EXPECT_EQ(loose->GetFirstVisible(), 0);  // no window
    w->AddGraph(loose);
    // The valid range is 0 to length - 1, so 3 is already outside. A bad index is not clamped: the
    // old value stays.
    for (int index : {3, -1, 7}) {
        loose->SetFirstVisible(index);
        EXPECT_EQ(loose->GetFirstVisible(), 0) << index;
    }
    loose->SetFirstVisible(2);
    EXPECT_EQ(loose->GetFirstVisible(), 2);
}

TEST_F(TextTest, CharacterGeometryIsRelativeToTheFirstVisibleCharacter) {
    OWindow* w = NewWindow();
    auto* t = new OText("abcdef");
    t->AutoSize = false;
    t->SetSize(35, kCellH, 0);
    // Without a window everything lies at the left edge.
    EXPECT_EQ(t->CharBounds(3), (ORECT{0, 0, 0, kCellH}));
    EXPECT_EQ(t->IndexAtX(25), 0);
    EXPECT_EQ(t->LastFullyVisible(), 0);
    w->AddGraph(t);

    struct Case {
        int first;
        int index;
        ORECT bounds;
    };
    // The left edge is (index - first) * 10, so character 0 seen from first 2 lies at -20. An
    // index at or past the end gives a zero-width box at the end of the text, which is why 6 and
    // 99 agree; a negative index gives one at 0.
    const Case cases[] = {
        {0, 0, {0, 0, 10, kCellH}},   {0, 5, {50, 0, 60, kCellH}},
        {0, 6, {60, 0, 60, kCellH}},  {0, 99, {60, 0, 60, kCellH}},
        {0, -1, {0, 0, 0, kCellH}},   {2, 0, {-20, 0, -10, kCellH}},
        {2, 3, {10, 0, 20, kCellH}},  {2, 6, {40, 0, 40, kCellH}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("first " + std::to_string(c.first) + " index " + std::to_string(c.index));
        t->SetFirstVisible(c.first);
        EXPECT_EQ(t->CharBounds(c.index), c.bounds);
    }

    t->SetFirstVisible(0);
    EXPECT_EQ(t->IndexAtX(0), 0);
    EXPECT_EQ(t->IndexAtX(9.5), 0);
    // A character owns its left edge but not its right one. Past the end of the text the answer is
    // the length, 6, not the last character's index.
    EXPECT_EQ(t->IndexAtX(10), 1);
    EXPECT_EQ(t->IndexAtX(-1), 0);
    EXPECT_EQ(t->IndexAtX(500), 6);
    EXPECT_EQ(t->LastFullyVisible(), 2);  // 'd' would end at 40, not before 35
    t->SetFirstVisible(3);
    EXPECT_EQ(t->IndexAtX(0), 3);
    EXPECT_EQ(t->IndexAtX(12), 4);
    EXPECT_EQ(t->LastFullyVisible(), 5);  // "def" takes 30 of 35

    // A new text invalidates the cached widths.
    t->SetText("abcdefghijkl");
    // SetText has kept the first visible character at 3, so character 11 starts at (11 - 3) * 10 =
    // 80.
    EXPECT_EQ(t->CharBounds(11), (ORECT{80, 0, 90, kCellH}));
    t->SetText("");
    EXPECT_EQ(t->CharBounds(0), (ORECT{0, 0, 0, kCellH}));
    EXPECT_EQ(t->IndexAtX(5), 0);
}

TEST_F(TextTest, CloneCopiesTextFontAndAutoSize) {
    OWindow* w = NewWindow();
    auto* t = new OText("abcd");
    t->SetFont(0x123456, 30, 700, "A face name longer than nineteen");
    EXPECT_STREQ(t->Font.Face, "A face name longer ");
    w->AddGraph(t);
    auto* copy = dynamic_cast<OText*>(t->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetText(), "abcd");
    EXPECT_EQ(copy->Font.Colour, 0x123456u);
    EXPECT_EQ(copy->Font.Weight, 700);
    EXPECT_TRUE(copy->AutoSize);
    w->AddGraph(copy);
    EXPECT_EQ(copy->Size.x, 4 * kCharW);
    // The last clone going takes its source, the original, with it.
    copy->Release();
    EXPECT_FALSE(IsLiveGraph(t));
}

TEST_F(TextTest, WriterMakesOneWordPerWhiteSpaceRun) {
    OWindow* w = NewWindow();
    OLongText writer;
    writer.Init(w);
    EXPECT_EQ(writer.Right, 640);
    // Each white-space character closes a word and stays on it as a trailing space, so the second
    // space is a word by itself. The last word gets a space too. Widths of 30, 10 and 30 put the
    // words at 0, 30 and 40.
    writer.Write("ab  cd");
    const std::vector<OText*> words = Words(w);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0]->GetText(), "ab ");
    EXPECT_EQ(words[1]->GetText(), " ");
    EXPECT_EQ(words[2]->GetText(), "cd ");
    EXPECT_EQ(words[0]->Relative.x, 0);
    EXPECT_EQ(words[1]->Relative.x, 30);
    EXPECT_EQ(words[2]->Relative.x, 40);
    EXPECT_EQ(writer.X, 0);
    EXPECT_EQ(writer.Y, kCellH);

    writer.Write("");  // nothing, the pen stays
    EXPECT_EQ(Words(w).size(), 3u);
    EXPECT_EQ(writer.Y, kCellH);
}

TEST_F(TextTest, WriterAlignsEachLine) {
    struct Case {
        int alignment;
        double firstX;
    };
    // Two words of 100 pixels on a 640-pixel line: 440 pixels left over.
    for (const Case c : {Case{OLongText::JustifyLeft, 0}, Case{OLongText::JustifyCentre, 220},
                         Case{OLongText::JustifyRight, 440}, Case{0, 440}}) {
        SCOPED_TRACE(c.alignment);
        OWindow* w = NewWindow();
        OLongText writer;
        writer.Init(w);
        writer.Alignment = c.alignment;
        // The tab ends a word as a space does, so each word is nine letters and a space. Alignment
        // 0 gives the same result as JustifyRight.
        writer.Write("abcdefghi\tabcdefghi");
        const std::vector<OText*> words = Words(w);
        ASSERT_EQ(words.size(), 2u);
        EXPECT_EQ(words[0]->Relative.x, c.firstX);
        EXPECT_EQ(words[1]->Relative.x, c.firstX + 100);
    }
}

TEST_F(TextTest, WriterBreaksLinesBetweenTheMargins) {
    OWindow* w = NewWindow();
    OLongText writer;
    writer.Init(w);
    writer.Y = 64;
    writer.Alignment = OLongText::JustifyCentre;
    writer.SetMargins(100, 200);  // room for 10 characters a line
    // A word moves down when it would pass the right margin: after 90 pixels "hi " would reach
    // 120, and "jklmnop " after "hi " would reach 110. Filling the room exactly is allowed, as 80
    // + 20 does for the third line.
    writer.Write("abc defg hi jklmnop q\nrs");
    const std::vector<OText*> words = Words(w);
    ASSERT_EQ(words.size(), 6u);
    // Lines: "abc defg " (90 wide, moved by 5), "hi " (30, by 35),
    // "jklmnop q " (100, by 0), "rs " (30, by 35).
    const double expected[6][2] = {{105, 64}, {145, 64}, {135, 76},
                                   {100, 88}, {180, 88}, {135, 100}};
    for (std::size_t i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(words[i]->GetText());
        EXPECT_EQ(words[i]->Relative.x, expected[i][0]);
        EXPECT_EQ(words[i]->Relative.y, expected[i][1]);
    }
    EXPECT_EQ(writer.X, 100);
    EXPECT_EQ(writer.Y, 64 + 4 * kCellH);  // four lines
}

TEST_F(TextTest, WriterKeepsAnOverlongWordOnItsOwnLine) {
    OWindow* w = NewWindow();
    OLongText writer;
    writer.Init(w);
    writer.SetMargins(0, 50);
    // With its space the first word is 110 pixels wide against a room of 50. It is not split, and
    // the next word starts a new line.
    writer.Write("abcdefghij xy");
    const std::vector<OText*> words = Words(w);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0]->Relative.y, 0);  // no empty line above it
    EXPECT_EQ(words[1]->Relative.x, 0);
    EXPECT_EQ(words[1]->Relative.y, kCellH);
    EXPECT_EQ(writer.Y, 2 * kCellH);
}

}  // namespace
}  // namespace brixel::test

namespace brixel::test {
namespace {

// The same geometry with the real text service: widths are whatever the
// window measures for the same strings, so no pixel numbers are fixed here.
class RealTextTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        WindowWidth = 400;
        WindowHeight = 100;
        headless::SetFixedTextMetrics(0, 0);
    }
};

TEST_F(RealTextTest, GeometryFollowsTheMeasuredPrefixesOfAProportionalFont) {
    OWindow* w = NewWindow();
    auto* t = new OText("");
    w->AddGraph(t);
    // A copy, so that width() goes on measuring in the first font after SetFont has changed the
    // graph's.
    const FontSpec font = t->Font;
    auto width = [&](const char* s) { return static_cast<double>(w->TextWidth(s, font)); };
    ASSERT_GT(width("W"), 0);
    EXPECT_EQ(t->Size.x, width("W"));
    EXPECT_EQ(t->Size.y, w->TextHeight("W", font));

    t->SetText("Wil.lW");
    ASSERT_GT(width("W"), width("i"));  // a proportional face
    EXPECT_EQ(t->Size.x, width("Wil.lW"));
    // Both edges are widths of whole prefixes, "W" and "Wi", rather than sums of single character
    // widths.
    EXPECT_EQ(t->CharBounds(1), (ORECT{width("W"), 0, width("Wi"), t->Size.y}));
    EXPECT_EQ(t->CharBounds(6).left, width("Wil.lW"));
    EXPECT_EQ(t->IndexAtX(width("W") - 1), 0);
    EXPECT_EQ(t->IndexAtX(width("W")), 1);
    t->SetFirstVisible(2);
    EXPECT_EQ(t->CharBounds(0).left, -width("Wi"));
    EXPECT_EQ(t->IndexAtX(0), 2);

    // A new font invalidates what was measured in the old one.
    t->SetFont(0, 40, 700, "Arial");
    const FontSpec big = t->Font;
    // The first visible character is still 2, so the edge is the prefix before character 3 less
    // the prefix before character 2.
    EXPECT_EQ(t->CharBounds(3).left,
              w->TextWidth("Wil", big) - static_cast<double>(w->TextWidth("Wi", big)));
    // Makes sure the two fonts differ in width; otherwise stale widths could pass the check above.
    EXPECT_GT(w->TextWidth("Wil", big), width("Wil"));
}

}  // namespace
}  // namespace brixel::test
