/*
 * Tests the computer opponent's search at three levels: expanding one node into children, choosing
 * a move, and ranking first blocks. The small boards are drawn by hand with their expected cells
 * and points, while the ranking tests play seeded games and use RankFirstBlocksPlain as the
 * reference for RankFirstBlocks. Random numbers come from shared state, so SeedRandom runs before
 * a deal or a series of draws that has to repeat. In the played games the order is ChooseMove,
 * CreditMove, ResolveTurn, since each step works on what the one before left in the position.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "rules/board_fixture.h"

namespace brixel {
namespace {

using testing::BoardFromRows;
using testing::CellAt;
using testing::RemoveFirstBlock;

// A failed ASSERT here leaves this helper but not the test that called it, so the calling loop
// goes on to further positions. The traces set by the caller tell which position differed.
void ExpectSameRanking(const Node& position, std::int32_t depthLimit) {
    const FirstBlockRanking plain = RankFirstBlocksPlain(position, depthLimit);
    const FirstBlockRanking fast = RankFirstBlocks(position, depthLimit);
    ASSERT_EQ(fast.Best, plain.Best);
    ASSERT_EQ(fast.Candidates, plain.Candidates);
}

// Drawn rows rest on the floor, so four rows fill rows 11 to 14 of the board.
TEST(ExpandNode, OneChildPerBlockInTheWindowInRowMajorOrder) {
    // In the window 2..3: the pair of 5s (first reached at row 11), the
    // triple of 1s (row 12) and the triple of 3s (row 13); the four 2s are
    // too many and the 4 stands alone.
    Node node = BoardFromRows({
        "5..............",
        "5.1............",
        "31122..........",
        "33422..........",
    });
    node.MinNumDel = 2;
    node.MaxNumDel = 3;
    node.Value = 4;
    node.Depth = 1;
    struct Expected {
        std::vector<std::int32_t> cells;
        std::int32_t value;
        std::int32_t minNumDel;
    };
    // A child's value is the parent's 4 plus the block's points: 2 for the pair makes 6, 9 for a
    // triple makes 13. Its lower bound is the removed size plus one, so a triple leaves the window
    // 4..3, which nothing can fit.
    const Expected expected[] = {
        {{CellAt(11, 0), CellAt(12, 0)}, 4 + 2, 3},
        {{CellAt(12, 2), CellAt(13, 1), CellAt(13, 2)}, 4 + 9, 4},
        {{CellAt(13, 0), CellAt(14, 0), CellAt(14, 1)}, 4 + 9, 4},
    };
    // Has to stop the test on a wrong count, because the loop indexes three children.
    ASSERT_EQ(ExpandNode(node), 3);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Node& child = node.Children[i];
        EXPECT_EQ(child.Cells, expected[i].cells);
        EXPECT_EQ(child.Value, expected[i].value);
        EXPECT_EQ(child.MinNumDel, expected[i].minNumDel);
        EXPECT_EQ(child.MaxNumDel, 3);
        EXPECT_EQ(child.Depth, 2);
        // Drawn afresh instead of copied from node, so the expected board does not rest on
        // ExpandNode leaving its input unchanged.
        Node removed = BoardFromRows({"5..............", "5.1............", "31122..........", "33422.........."});
        removed.Cells = expected[i].cells;
        RemoveCells(removed);
        EXPECT_TRUE(std::equal(std::begin(child.Board), std::end(child.Board), std::begin(removed.Board)));
    }
}

TEST(ChooseMove, PrefersTheFirstBlockThatOpensTheRichestTurn) {
    // A pair and a separate block of three: the pair first earns 2 + 9.
    Node root = BoardFromRows({
        ".......4.......",
        "1......4.......",
        "1......4.......",
        "345123451234512",
        "234512345123451",
    });
    root.MinNumDel = 2;
    root.MaxNumDel = 3;
    // Taking the three 4s first earns 9 and ends the turn, as the window becomes 4..3. Taking the
    // pair first leaves 3..3, so the 4s can still follow for 11 in all.
    EXPECT_EQ(ChooseMove(root, 2), 11);
    EXPECT_EQ(root.Cells, (std::vector<std::int32_t>{CellAt(11, 0), CellAt(12, 0)}));
    // The move comes back in Cells alone. The search tree is gone and the root's own value and
    // depth are as before, so the position can be played on.
    EXPECT_TRUE(root.Children.empty());
    EXPECT_EQ(root.Value, 0);
    EXPECT_EQ(root.Depth, 0);
}

TEST(ChooseMove, WithoutARemovableBlockReturnsZeroAndNoCells) {
    Node root = BoardFromRows({"12345..........", "23451.........."});
    // A leftover cell from an earlier choice; it must be cleared, or a caller would remove a piece
    // when there is no move.
    root.Cells = {3};
    EXPECT_EQ(ChooseMove(root, 1), 0);
    EXPECT_TRUE(root.Cells.empty());

    Node empty;
    EXPECT_EQ(ChooseMove(empty, 1), 0);
    EXPECT_TRUE(empty.Cells.empty());
}

// With a depth limit of 1 each of the three pairs is worth 2, so nothing but the random choice
// separates them.
TEST(ChooseMove, EquallyGoodPairsAreChosenUniformly) {
    Node position = BoardFromRows({"1122334........", "2343451........"});
    const std::int32_t firstCells[] = {CellAt(13, 0), CellAt(13, 2), CellAt(13, 4)};
    std::map<std::int32_t, int> picks;
    SeedRandom(99);
    constexpr int Draws = 3000;
    for (int i = 0; i < Draws; ++i) {
        // Each draw starts from a fresh copy because ChooseMove writes its choice into the node.
        Node root = position;
        ASSERT_EQ(ChooseMove(root, 1), 2);
        ASSERT_EQ(root.Cells.size(), 2u);
        ++picks[root.Cells.front()];
    }
    // Exactly three different first cells also means that no cell outside the expected ones was
    // picked, given that each of those passes the counts below.
    ASSERT_EQ(picks.size(), 3u);
    for (std::int32_t cell : firstCells) {
        SCOPED_TRACE(cell);
        // About 1000 picks are expected per pair with a standard deviation near 26, so 150 either
        // way is a wide margin that still catches a biased choice.
        EXPECT_GT(picks[cell], Draws / 3 - 150);
        EXPECT_LT(picks[cell], Draws / 3 + 150);
    }
}

TEST(RankFirstBlocks, MatchesThePlainSearchOverWholeComputerGames) {
    // Both sides choose with ChooseMove; every position on the way is ranked
    // by both searches.
    std::int32_t positions = 0;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        GameState state;
        NewGame(state, GameMode::Computer);
        std::int32_t moves = 0;
        while (!state.GameOver) {
            // The side to move has no block in its window. ResolveTurn then passes the turn or
            // ends the game, and the move count stays as it is because nothing was removed.
            if (CountMoves(state.Position) == 0) {
                ResolveTurn(state, moves);
                continue;
            }
            // Sizes must rise within a turn, so a window of 2..4 allows at most three removals.
            // This limit therefore never cuts a chain short.
            const std::int32_t limit = state.Position.MaxNumDel - state.Position.MinNumDel + 1;
            ExpectSameRanking(state.Position, limit);
            ++positions;
            ChooseMove(state.Position, limit);
            CreditMove(state, static_cast<std::int32_t>(state.Position.Cells.size()));
            ResolveTurn(state, ++moves);
        }
    }
    // Guards against games that end early and leave the comparison with little to compare.
    EXPECT_GT(positions, 500);
}

TEST(RankFirstBlocks, MatchesThePlainSearchOnWideWindowsAndShortLimits) {
    // Positions part-way through single-player games, searched with windows
    // and depth limits a game never uses, so that the limit does cut chains.
    struct Window {
        std::int32_t min;
        std::int32_t max;
        std::int32_t limit;
    };
    // The first and fourth limits cover their whole window, as 2..5 holds four sizes. The other
    // three cut chains short, down to a single block.
    const Window windows[] = {{2, 5, 4}, {2, 6, 1}, {2, 6, 2}, {3, 7, 5}, {2, 8, 3}};
    for (std::uint32_t seed = 100; seed < 106; ++seed) {
        SeedRandom(seed);
        GameState state;
        NewGame(state, GameMode::Advanced);
        // Ranks at moves 0, 8, 16, 24 and 32 at the latest, which samples full and thinned boards
        // without searching each one.
        for (std::int32_t move = 0; move < 40 && CountMoves(state.Position) > 0; ++move) {
            if (move % 8 == 0) {
                for (const Window& w : windows) {
                    SCOPED_TRACE(::testing::Message() << "seed " << seed << " move " << move << " window " << w.min
                                                      << ".." << w.max << " limit " << w.limit);
                    // The odd window goes into a copy, so the game itself keeps its own bounds.
                    Node position = state.Position;
                    position.MinNumDel = w.min;
                    position.MaxNumDel = w.max;
                    ExpectSameRanking(position, w.limit);
                }
            }
            RemoveFirstBlock(state);
        }
    }
}

}  // namespace
}  // namespace brixel
