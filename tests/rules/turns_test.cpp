/*
 * Checks what follows a removal: CreditMove books the points for the block listed in
 * Position.Cells and takes it off the board, then ResolveTurn lets the same side go on, passes the
 * turn or ends the game. The tests put small hand-written boards and a size window, MinNumDel to
 * MaxNumDel, into a GameState and mostly call one step alone. One test runs both in order, because
 * ResolveTurn judges the window that CreditMove leaves.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "rules/board_fixture.h"

namespace brixel {
namespace {

using testing::BoardFromRows;
using testing::CellAt;

GameState StateWith(GameMode mode, const std::vector<std::string>& rows) {
    GameState state;
    state.Mode = mode;
    state.Position = BoardFromRows(rows);
    // The Computer game starts with 2 as the largest size; 100000 exceeds the 225 cells of the
    // board, so the other modes have no upper limit in practice.
    state.Position.MaxNumDel = mode == GameMode::Computer ? 2 : 100000;
    for (std::int8_t v : state.Position.Board) {
        // Colours run from 1, their counts from index 0; an empty cell must be skipped, as it
        // would index -1.
        if (v != 0) ++state.ColourCounts[v - 1];
    }
    return state;
}

TEST(CreditMove, BooksThePointsForTheSideToMoveAndRemovesTheBlock) {
    struct Case {
        GameMode mode;
        bool playerToMove;
        std::int32_t playerScore;
        std::int32_t computerScore;
        std::int32_t minNumDel;
    };
    // A block of three is worth 300 in Simple and 3 * 3 = 9 in the other two modes. Only Computer
    // raises MinNumDel, to 3 + 1 = 4, so that the side's next block must be larger.
    const Case cases[] = {
        {GameMode::Simple, true, 300, 0, 2},
        {GameMode::Advanced, true, 9, 0, 2},
        {GameMode::Computer, true, 9, 0, 4},
        {GameMode::Computer, false, 0, 9, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.mode) << " player " << c.playerToMove);
        GameState state = StateWith(c.mode, {"111............", "232............"});
        // Set alike for every mode, so the check below shows that CreditMove leaves the upper
        // limit alone.
        state.Position.MaxNumDel = 5;
        state.PlayerToMove = c.playerToMove;
        state.Position.Cells = {CellAt(13, 0), CellAt(13, 1), CellAt(13, 2)};
        // A leftover mark in the shared array, which CreditMove has to clear along with the rest.
        VisitMarks[5] = 1;
        CreditMove(state, 3);
        EXPECT_EQ(state.PlayerScore, c.playerScore);
        EXPECT_EQ(state.ComputerScore, c.computerScore);
        EXPECT_EQ(state.Position.MinNumDel, c.minNumDel);
        EXPECT_EQ(state.Position.MaxNumDel, 5);
        EXPECT_EQ(testing::RowsOf(state.Position, 2), (std::vector<std::string>{"...............", "232............"}));
        EXPECT_TRUE(std::all_of(std::begin(VisitMarks), std::end(VisitMarks), [](std::uint8_t m) { return m == 0; }));
    }
}

TEST(ResolveTurn, SinglePlayerModesEndWhenNoBlockIsLeft) {
    struct Case {
        const char* name;
        GameMode mode;
        std::vector<std::string> rows;
        std::int32_t movesMade;
        bool gameOver;
        std::int32_t score;
    };
    // The Simple bonus for a cleared board is 50000 - 500 * moves: 48500 after 3 moves, 0 after
    // 100 and -6000 after 112. Standard adds a flat 1000 instead.
    const Case cases[] = {
        {"a block is left", GameMode::Simple, {"11.............", "23............."}, 3, false, 1000},
        {"singles are left: no bonus", GameMode::Simple, {"12.............", "23............."}, 3, true, 1000},
        {"cleared in 3 moves", GameMode::Simple, {}, 3, true, 1000 + 48500},
        {"cleared in 100 moves: bonus 0", GameMode::Simple, {}, 100, true, 1000},
        // 111 pairs and one block of three clear the board: 22500 + (50000 - 56000).
        {"cleared in 112 moves: the bonus is negative", GameMode::Simple, {}, 112, true, 22500 - 6000},
        {"cleared in Advanced: never a bonus", GameMode::Advanced, {}, 3, true, 1000},
        {"cleared in the standard scoring: 1000, after any moves", GameMode::Standard, {}, 140, true, 2000},
        {"singles left in the standard scoring: no bonus", GameMode::Standard, {"12.............", "23............."},
         3, true, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameState state = StateWith(c.mode, c.rows);
        state.PlayerScore = c.movesMade == 112 ? 22500 : 1000;
        ResolveTurn(state, c.movesMade);
        EXPECT_EQ(state.GameOver, c.gameOver);
        EXPECT_EQ(state.PlayerScore, c.score);
        EXPECT_TRUE(state.PlayerToMove);
    }
}

TEST(ResolveTurn, ComputerTurnsPassWithAGrowingBound) {
    // The side to move has just removed a block of two and has no larger block;
    // a pair is left, so the side that receives the turn can always move.
    for (std::uint32_t turn = 1; turn <= 8; ++turn) {
        SCOPED_TRACE(turn);
        GameState state = StateWith(GameMode::Computer, {"11.............", "23............."});
        state.TurnCount = turn - 1;
        state.PlayerToMove = (turn - 1) % 2 == 0;
        state.Position.MinNumDel = 3;
        // The limit is TurnCount / 2 + 2 in whole numbers, so both sides get the same limit before
        // it grows: counts 0 and 1 give 2, counts 2 and 3 give 3. Even counts are the player's
        // turns.
        state.Position.MaxNumDel = static_cast<std::int32_t>((turn - 1) / 2 + 2);
        ResolveTurn(state, 1);
        EXPECT_FALSE(state.GameOver);
        EXPECT_EQ(state.TurnCount, turn);
        EXPECT_EQ(state.PlayerToMove, turn % 2 == 0);
        EXPECT_EQ(state.Position.MinNumDel, 2);
        EXPECT_EQ(state.Position.MaxNumDel, static_cast<std::int32_t>(turn / 2 + 2));
    }
}

TEST(ResolveTurn, ComputerSideKeepsMovingWhileALargerBlockFits) {
    GameState state = StateWith(GameMode::Computer, {"111............", "232............"});
    state.PlayerToMove = false;
    state.TurnCount = 5;
    // The block of three lies inside the window 3 to 4, so neither the side, the count nor the
    // window may change.
    state.Position.MinNumDel = 3;
    state.Position.MaxNumDel = 4;
    ResolveTurn(state, 4);
    EXPECT_FALSE(state.GameOver);
    EXPECT_FALSE(state.PlayerToMove);
    EXPECT_EQ(state.TurnCount, 5u);
    EXPECT_EQ(state.Position.MinNumDel, 3);
}

TEST(ResolveTurn, RemovingTheLargestAllowedBlockLosesTheTurn) {
    GameState state = StateWith(GameMode::Computer, {"1133...........", "2344..........."});
    state.Position.Cells = {CellAt(13, 0), CellAt(13, 1)};
    // Removing the pair raises MinNumDel to 3 while MaxNumDel is still 2, so no size fits and the
    // turn passes. The pairs of 3 and 4 remain for the computer, which keeps the game going.
    CreditMove(state, 2);
    ResolveTurn(state, 1);
    EXPECT_FALSE(state.GameOver);
    EXPECT_FALSE(state.PlayerToMove);
    EXPECT_EQ(state.TurnCount, 1u);
}

TEST(ResolveTurn, ComputerGameEndsWhenTheReceivingSideCannotMove) {
    struct Case {
        const char* name;
        std::int32_t player;
        std::int32_t computer;
        std::int32_t finalPlayer;
    };
    const Case cases[] = {
        {"computer ahead: the player keeps his score", 10, 11, 10},
        {"equal scores: the player gets the sum", 10, 10, 20},
        {"player ahead: the player gets the sum", 12, 10, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A block of five is left, but the computer's new window is 2 to 2.
        GameState state = StateWith(GameMode::Computer, {"11111..........", "23232.........."});
        state.PlayerScore = c.player;
        state.ComputerScore = c.computer;
        // The player's window is 3 to 2, which no block fits, so the turn passes with count 1 and
        // the limit 1 / 2 + 2 = 2. The five does not fit that either, and the game ends.
        state.Position.MinNumDel = 3;
        ResolveTurn(state, 1);
        EXPECT_TRUE(state.GameOver);
        // The count stays at the computer's turn, yet the finished game is handed back to the
        // player.
        EXPECT_TRUE(state.PlayerToMove);
        EXPECT_EQ(state.TurnCount, 1u);
        EXPECT_EQ(state.PlayerScore, c.finalPlayer);
        EXPECT_EQ(state.ComputerScore, c.computer);
    }
}

}  // namespace
}  // namespace brixel
