// The keyboard's cursor on its own, over a plain window.

#include <string>

#include "engine/obitmap.h"
#include "game/boardcursor.h"
#include "plainwindow.h"

namespace brixel::test {
namespace {

using Cursor = PlainWindowTest;

int CellX(int column) { return column * 35 + 16 + 17; }
int CellY(int row) { return row * 35 + 15 + 17; }

// The first arrow only shows the cursor where it was; the next ones move it
// and it stays on the board; the frame follows the cell.
TEST_F(Cursor, ArrowsShowThenMoveTheCursorWithinTheBoard) {
    BoardCursor cursor(*window_);
    EXPECT_FALSE(cursor.Shown());
    EXPECT_EQ(cursor.Frame(), nullptr);
    struct Step {
        int dx, dy;
        int column, row;
    };
    const Step steps[] = {
        {1, 0, 7, 7},    // shows only
        {1, 0, 8, 7},    {0, -1, 8, 6},  {-20, 0, 0, 6}, {0, 20, 0, 14},
        {-1, 1, 0, 14},  {20, -20, 14, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.dx) + ", " + std::to_string(s.dy));
        cursor.Move(s.dx, s.dy);
        EXPECT_TRUE(cursor.Shown());
        EXPECT_EQ(cursor.Column(), s.column);
        EXPECT_EQ(cursor.Row(), s.row);
        ASSERT_TRUE(IsLiveGraph(cursor.Frame()));
        EXPECT_TRUE(cursor.Frame()->Visible);
        EXPECT_EQ(cursor.Frame()->Relative.x, s.column * 35 + 16);
        EXPECT_EQ(cursor.Frame()->Relative.y, s.row * 35 + 15);
        EXPECT_EQ(cursor.CentreX(), CellX(s.column));
        EXPECT_EQ(cursor.CentreY(), CellY(s.row));
    }
    // In front of the pieces, whose depth is 0.
    EXPECT_LT(cursor.Frame()->Relative.z, 0);
}

// Only a pointer that really moves over the board takes the board back.
TEST_F(Cursor, ThePointerTakesOverOnlyByMovingOverTheBoard) {
    BoardCursor cursor(*window_);
    EXPECT_TRUE(cursor.YieldsTo(CellX(3), CellY(3))) << "a hidden cursor never holds the pointer back";
    headless::SetPointer(window_->Handle, CellX(3), CellY(3));
    cursor.Move(0, 0);
    struct Step {
        const char* what;
        int x, y;
        bool yields;
    };
    const Step steps[] = {
        {"the same position again", CellX(3), CellY(3), false},
        {"off the board", 700, 300, false},
        {"just right of the board", 16 + 15 * 35, CellY(3), false},
        {"over another cell", CellX(4), CellY(3), true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(cursor.YieldsTo(s.x, s.y), s.yields);
        EXPECT_EQ(cursor.Shown(), !s.yields);
        EXPECT_EQ(cursor.Frame()->Visible, !s.yields);
    }
    // Shown again, a hidden frame comes back where it was.
    cursor.Move(1, 0);
    EXPECT_TRUE(cursor.Frame()->Visible);
    EXPECT_EQ(cursor.Column(), 7);
}

}  // namespace
}  // namespace brixel::test
