/*
 * Checks the rules of the cube game on small hand-drawn boards: scoring, collecting a block,
 * removing it, counting moves, dealing a game and copying a Node. FloodBlock gathers a block into
 * the node's Cells, and RemoveCells takes its input from there. The visit marks that FloodBlock
 * relies on are kept outside the Node, so ClearVisitMarks has to come before a new search. Dealing
 * likewise draws on shared random state, which SeedRandom sets before NewGame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "rules/board_fixture.h"

namespace brixel {
namespace {

using testing::BoardFromRows;
using testing::CellAt;
using testing::RowsOf;

TEST(ScoreForBlock, PointsPerMode) {
    struct Case {
        std::int32_t n;
        std::int32_t cubic;
        std::int32_t simple;
        std::int32_t standard;
    };
    // The expected points follow three formulas. The cubic one is n * n * n / 3 with the fraction
    // dropped: 4 gives 64 / 3 = 21. The simple one is 100 * n, and the standard one is (n - 2)
    // squared, so a pair earns 0 and 10 pieces earn 64. The last row is a full board of 225
    // pieces, the largest block there can be.
    const Case cases[] = {{2, 2, 200, 0},   {3, 9, 300, 1},        {4, 21, 400, 4},
                          {5, 41, 500, 9}, {10, 333, 1000, 64}, {225, 3796875, 22500, 49729}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(ScoreForBlock(c.n, GameMode::Advanced), c.cubic);
        EXPECT_EQ(ScoreForBlock(c.n, GameMode::Computer), c.cubic);
        EXPECT_EQ(ScoreForBlock(c.n, GameMode::Simple), c.simple);
        EXPECT_EQ(ScoreForBlock(c.n, GameMode::Standard), c.standard);
    }
}

TEST(EndBonus, OnlySimpleAndTheStandardScoringPayForAClearedBoard) {
    struct Case {
        GameMode mode;
        std::int32_t piecesLeft;
        std::int32_t movesMade;
        std::int32_t bonus;
    };
    // The simple rows fit 50000 less 500 per move: 3 moves leave 48500, and 120 moves give -10000,
    // so the bonus can become a penalty. The standard bonus is a flat 1000 whatever the number of
    // moves. One piece left is enough to lose either.
    const Case cases[] = {
        {GameMode::Simple, 0, 3, 48500},  {GameMode::Simple, 0, 120, -10000}, {GameMode::Simple, 1, 3, 0},
        {GameMode::Standard, 0, 3, 1000}, {GameMode::Standard, 0, 120, 1000}, {GameMode::Standard, 2, 3, 0},
        {GameMode::Advanced, 0, 3, 0},    {GameMode::Computer, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode) << " left " << c.piecesLeft
                                          << " moves " << c.movesMade);
        EXPECT_EQ(EndBonus(c.mode, c.piecesLeft, c.movesMade), c.bonus);
    }
}

TEST(FloodBlock, CollectsSideNeighboursInVisitingOrderOnly) {
    // Colour 1 forms an L of four cells; the 1 at the right touches it only
    // diagonally and stays out.
    Node node = BoardFromRows({
        "...1...........",
        "11.2...........",
        "12.............",
    });
    // Marks are cleared once for the whole test. The later calls depend on them staying set, which
    // is why a second start inside the same block finds nothing.
    ClearVisitMarks();
    EXPECT_EQ(FloodBlock(node, CellAt(13, 0), 1), 3);
    // Right first, then left, below, above: (13,0) -> (13,1), then (14,0).
    EXPECT_EQ(node.Cells, (std::vector<std::int32_t>{CellAt(13, 0), CellAt(13, 1), CellAt(14, 0)}));

    // Already marked cells and other colours give 0 and leave Cells alone.
    EXPECT_EQ(FloodBlock(node, CellAt(13, 1), 1), 0);
    // Cell (14,1) holds a 2, so asking for colour 1 there collects nothing even though the cell is
    // unmarked.
    EXPECT_EQ(FloodBlock(node, CellAt(14, 1), 1), 0);
    EXPECT_EQ(node.Cells.size(), 3u);

    // The diagonal piece is a block of one.
    EXPECT_EQ(FloodBlock(node, CellAt(12, 3), 1), 1);
}

TEST(FloodBlock, ClosesOverAWholeBoardOfOneColour) {
    Node node;
    std::fill(std::begin(node.Board), std::end(node.Board), std::int8_t{4});
    ClearVisitMarks();
    // Cell 112 is the centre, 7 * 15 + 7, so the search has to spread in all four directions.
    EXPECT_EQ(FloodBlock(node, 112, 4), BoardCells);
    // Visiting order does not matter here, so a copy is sorted. Equality with 0 to 224 shows that
    // no cell is missed and none is collected twice.
    std::vector<std::int32_t> sorted = node.Cells;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::int32_t> all(BoardCells);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all);
}

TEST(RemoveCells, GravityAndColumnClosing) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::vector<std::int32_t> cells;
        std::vector<std::string> after;
    };
    // In the first case the 2 has two removed cells below it and falls two rows, the 4 has one and
    // falls one, and the 5 stays. In the third case columns 1 and 2 both become empty, so the
    // columns to their right move two places at once.
    const Case cases[] = {
        {"pieces above fall by the removed count",
         {"2..............",
          "3..............",
          "4..............",
          "1..............",
          "5.............."},
         {CellAt(11, 0), CellAt(13, 0)},
         {"...............",
          "...............",
          "2..............",
          "4..............",
          "5.............."}},
        {"an emptied column moves every column on its right",
         {".1.............",
          "212............",
          "333............"},
         {CellAt(12, 1), CellAt(13, 1), CellAt(14, 1)},
         {"...............",
          "22.............",
          "33............."}},
        {"two neighbouring emptied columns close in one removal",
         {"1..3...........",
          "1..34..........",
          "155344.........",
          "2553445........"},
         {CellAt(13, 1), CellAt(14, 1), CellAt(13, 2), CellAt(14, 2)},
         {"13.............",
          "134............",
          "1344...........",
          "23445.........."}},
        {"emptying the rightmost column moves nothing else",
         {"..............3",
          "123451234512343"},
         {CellAt(13, 14), CellAt(14, 14)},
         {"...............",
          "12345123451234."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node node = BoardFromRows(c.before);
        node.Cells = c.cells;
        // The cells are handed over in descending order, so RemoveCells cannot count on sorted
        // input; it leaves the list in ascending order, as checked below.
        std::reverse(node.Cells.begin(), node.Cells.end());
        RemoveCells(node);
        // Only as many bottom rows as the picture has are compared.
        EXPECT_EQ(RowsOf(node, c.after.size()), c.after);
        EXPECT_TRUE(std::is_sorted(node.Cells.begin(), node.Cells.end()));
    }
}

TEST(CountMoves, CountsBlocksInsideTheWindowOnly) {
    Node node = BoardFromRows({
        "1.2............",
        "1.233..........",
        "44222.5.1......",
        "34512.5.2......",
    });
    // Blocks: 1x2, 2x6 (joined through row 13), 3x2, 4x3, 5x2, and singles.
    struct Case {
        std::int32_t min;
        std::int32_t max;
        std::int32_t expected;
    };
    // Both ends of the window are included. The sizes are 2, 6, 2, 3 and 2, so 2..2 counts three
    // blocks, 3..5 only the three 4s, and 6..10 only the six 2s; single pieces stay below the
    // smallest minimum.
    const Case cases[] = {{2, 2, 3}, {2, 100000, 5}, {3, 5, 1}, {6, 10, 1}, {7, 10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max);
        node.MinNumDel = c.min;
        node.MaxNumDel = c.max;
        EXPECT_EQ(CountMoves(node), c.expected);
        // Counting must leave Cells empty, because the same node is used again with the next
        // window.
        EXPECT_TRUE(node.Cells.empty());
    }
}

TEST(NewGame, DealsAFullBoardAndResetsTheRuleState) {
    const GameMode modes[] = {GameMode::Advanced, GameMode::Simple, GameMode::Computer};
    for (GameMode mode : modes) {
        SCOPED_TRACE(static_cast<int>(mode));
        GameState state;
        // The state is filled with leftovers first; with a fresh GameState, a field that NewGame
        // forgot to reset could go unnoticed.
        state.PlayerScore = 7;
        state.ComputerScore = 9;
        state.TurnCount = 4;
        state.PlayerToMove = false;
        state.GameOver = true;
        state.Position.MinNumDel = 9;
        SeedRandom(42);
        NewGame(state, mode);
        std::int32_t counted[ColourCount] = {};
        for (std::int8_t v : state.Position.Board) {
            // These must be ASSERTs: a value outside 1 to ColourCount would index past the
            // counting array two lines further down.
            ASSERT_GE(v, 1);
            ASSERT_LE(v, ColourCount);
            ++counted[v - 1];
        }
        for (std::int32_t k = 0; k < ColourCount; ++k) {
            EXPECT_EQ(state.ColourCounts[k], counted[k]);
            EXPECT_GT(counted[k], 0);
        }
        EXPECT_EQ(state.Mode, mode);
        EXPECT_EQ(state.Position.MinNumDel, 2);
        // The game against the computer opens with pairs only. In the other modes 100000 is far
        // above the 225 cells of the board and so acts as no upper limit.
        EXPECT_EQ(state.Position.MaxNumDel, mode == GameMode::Computer ? 2 : 100000);
        EXPECT_EQ(state.PlayerScore, 0);
        EXPECT_EQ(state.ComputerScore, 0);
        EXPECT_EQ(state.TurnCount, 0u);
        EXPECT_TRUE(state.PlayerToMove);
        EXPECT_FALSE(state.GameOver);
    }
}

TEST(NewGame, TheSameSeedDealsTheSameBoardAndLaterGamesDiffer) {
    GameState first, second, third;
    SeedRandom(7);
    NewGame(first, GameMode::Simple);
    // The third game is dealt before the seed is set again, so it continues the random sequence
    // and must differ from the first.
    NewGame(third, GameMode::Simple);
    SeedRandom(7);
    NewGame(second, GameMode::Simple);
    EXPECT_TRUE(std::equal(std::begin(first.Position.Board), std::end(first.Position.Board),
                           std::begin(second.Position.Board)));
    EXPECT_FALSE(std::equal(std::begin(first.Position.Board), std::end(first.Position.Board),
                            std::begin(third.Position.Board)));
}

// A Node holds its children by value, so copying one copies the whole tree below it. Changing the
// copy's child, cells and board must leave the parent as it was.
TEST(Node, CopiesAreDeep) {
    Node parent;
    parent.Board[0] = 3;
    parent.Cells = {1, 2};
    Node child;
    child.Value = 5;
    parent.Children.push_back(child);
    Node copy = parent;
    copy.Children[0].Value = 6;
    copy.Cells.push_back(3);
    copy.Board[0] = 1;
    EXPECT_EQ(parent.Children[0].Value, 5);
    EXPECT_EQ(parent.Cells.size(), 2u);
    EXPECT_EQ(parent.Board[0], 3);
    // A default node has a window of exactly 2, so code that wants larger blocks counted must
    // raise MaxNumDel itself.
    const Node fresh;
    EXPECT_EQ(fresh.MinNumDel, 2);
    EXPECT_EQ(fresh.MaxNumDel, 2);
    EXPECT_EQ(fresh.Value, 0);
    EXPECT_EQ(fresh.Depth, 0);
}

}  // namespace
}  // namespace brixel
