// The game session on its own: removal and scoring per mode, the end of a
// game and its bonus, the turns of "Computer" mode, undo and redo, the deal.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "rules/board_fixture.h"
#include "rules/deal.h"
#include "session/session.h"

namespace brixel {
namespace {

using testing::BoardFromRows;
using testing::CellAt;
using testing::RowsOf;

// NewGame comes first because it sets the mode and deals a board of its own; SetBoard then
// replaces those pieces and leaves the mode alone. The rows fill the bottom of the board, so with
// two rows the first is row 13 and the second is row 14, the floor.
GameSession SessionWith(GameMode mode, const std::vector<std::string>& rows) {
    GameSession session;
    session.NewGame(mode, 1);
    session.SetBoard(BoardFromRows(rows).Board);
    return session;
}

// The first cell, in row-major order, of a removable block; -1 for none.
std::int32_t FirstRemovable(const GameSession& session) {
    // Asks the session instead of comparing neighbours, so the cell found is one that Remove
    // accepts in the current mode, including the size window of Computer mode.
    for (std::int32_t cell = 0; cell < BoardCells; ++cell)
        if (session.BlockAt(cell).Removable) return cell;
    // The callers hand the result straight to Remove and assert that it succeeded, so they rely on
    // a board that has at least one block.
    return -1;
}

// Adds up the session's own counters instead of scanning the board, so the tests that use it also
// check that the counters keep pace with removals, undo and new boards. Colour k is counted at
// index k - 1, and empty cells are not counted.
std::int32_t PieceCount(const GameSession& session) {
    const auto& counts = session.State().ColourCounts;
    return std::accumulate(std::begin(counts), std::end(counts), 0);
}

TEST(Remove, BooksTheBlockForTheSideToMoveAndStoresThePositionBefore) {
    // When removed is false, after must equal rows and points must be 0: a refused removal leaves
    // the position and the scores as they were.
    struct Case {
        const char* name;
        GameMode mode;
        std::vector<std::string> rows;
        std::int32_t cell;
        bool removed;
        std::int32_t points;
        std::vector<std::string> after;  // the last two rows
        std::int32_t minNumDel;
    };
    // The three 1s form an L over (13, 1), (13, 2) and (14, 2). Without them column 2 is empty,
    // while the 3 at (14, 1) already lies on the floor and stays. In pair the 1s at (14, 1) and
    // (14, 2) go, and the 2 above the first of them falls to the floor.
    const std::vector<std::string> three = {"311............", "231............"};
    const std::vector<std::string> pair = {"32.............", "211............"};
    // The divisions are integer ones: three pieces give 27 / 3 = 9 and a pair gives 8 / 3 = 2.
    // Only Computer mode moves the lower bound: after a block of 2 the same side needs at least 3.
    // With the upper bound still at 2, a block of three is refused there although Simple mode
    // takes it.
    const Case cases[] = {
        {"simple: 100 a piece", GameMode::Simple, three, CellAt(13, 1), true, 300,
         {"3..............", "23............."}, 2},
        {"advanced: n*n*n/3", GameMode::Advanced, three, CellAt(13, 2), true, 9,
         {"3..............", "23............."}, 2},
        {"computer: the pair raises the window", GameMode::Computer, pair, CellAt(14, 2), true, 2,
         {"3..............", "22............."}, 3},
        {"computer: three is past the window", GameMode::Computer, three, CellAt(13, 1), false, 0,
         three, 2},
        {"a single piece", GameMode::Simple, three, CellAt(13, 0), false, 0, three, 2},
        {"an empty cell", GameMode::Simple, three, CellAt(12, 0), false, 0, three, 2},
        {"outside the board", GameMode::Simple, three, BoardCells, false, 0, three, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameSession session = SessionWith(c.mode, c.rows);
        // A copy, since Remove changes the session's position in place and the history entry is
        // compared with the old board below.
        const Node before = session.State().Position;
        const std::int32_t pieces = PieceCount(session);
        const std::int32_t ones = session.State().ColourCounts[0];
        const std::optional<Removal> removal = session.Remove(c.cell);
        EXPECT_EQ(RowsOf(session.State().Position, 2), c.after);
        EXPECT_EQ(session.State().Position.MinNumDel, c.minNumDel);
        EXPECT_EQ(session.State().PlayerScore, c.points);
        EXPECT_EQ(session.State().ComputerScore, 0);
        // Comes after the checks on board, window and scores so that these also run for refused
        // removals. It has to be fatal because the lines below the branch read the optional.
        ASSERT_EQ(removal.has_value(), c.removed);
        if (!c.removed) {
            // A refused removal must not be stored, or an undo would step back to an identical
            // position.
            EXPECT_TRUE(session.History().empty());
            EXPECT_EQ(PieceCount(session), pieces);
            continue;
        }
        EXPECT_EQ(removal->Points, c.points);
        EXPECT_EQ(removal->Colour, 1);
        EXPECT_TRUE(removal->ByPlayer);
        EXPECT_TRUE(std::is_sorted(removal->Cells.begin(), removal->Cells.end()));
        // The removal lists the cells as they were before the pieces fell, so the cell asked for
        // has to be among them. That cell need not be the first: the second case asks for (13, 2),
        // while the block starts at (13, 1).
        EXPECT_NE(std::find(removal->Cells.begin(), removal->Cells.end(), c.cell), removal->Cells.end());
        const auto n = static_cast<std::int32_t>(removal->Cells.size());
        EXPECT_EQ(n, c.mode == GameMode::Computer ? 2 : 3);
        EXPECT_EQ(session.State().ColourCounts[0], ones - n);
        EXPECT_EQ(PieceCount(session), pieces - n);
        // EndMove has not been called in this test, so it is Remove itself that stores the entry.
        ASSERT_EQ(session.History().size(), 1u);
        EXPECT_EQ(session.HistoryPos(), 1u);
        const HistoryEntry& entry = session.History().front();
        EXPECT_TRUE(std::equal(std::begin(before.Board), std::end(before.Board), std::begin(entry.Position.Board)));
        // The entry keeps the window from before the move. In the Computer case the live position
        // is already at 3 while the entry still says 2.
        EXPECT_EQ(entry.Position.MinNumDel, 2);
        EXPECT_EQ(entry.PlayerScore, 0);
        EXPECT_TRUE(entry.Position.Cells.empty());
    }
}

// Each case removes the block at the listed cells in turn, ending each move,
// and checks how the last move ended.
TEST(EndMove, TheGameEndsWhenNoBlockIsLeftWithItsBonus) {
    // The expectations describe only the MoveEnd of the last move; the earlier moves just have to
    // succeed.
    struct Case {
        const char* name;
        GameMode mode;
        std::vector<std::string> rows;
        std::int32_t computerScore;  // at the start
        std::vector<std::int32_t> moves;
        bool over;
        bool won;
        std::int32_t bonus;
        std::int32_t playerScore;
    };
    // Pieces fall after each move, so the same floor cell can be named again: once the 1s are
    // gone, the 2s lie there.
    const std::int32_t floor = CellAt(14, 0);
    // A pair is worth 200 in Simple mode, and ClearBonus takes the number of moves. Clearing the
    // board counts as won there but not in Advanced mode. In Computer mode the scores decide: 2
    // against 2 is won and the computer's 2 are added, giving 4, while 2 against 10 stays at 2.
    const Case cases[] = {
        {"simple: cleared in one move", GameMode::Simple, {"11............."}, 0, {floor}, true, true,
         ClearBonus(1), 200 + ClearBonus(1)},
        {"simple: cleared in two moves", GameMode::Simple, {"22.............", "11............."}, 0,
         {floor, floor}, true, true, ClearBonus(2), 400 + ClearBonus(2)},
        {"simple: a piece left", GameMode::Simple, {"3..............", "11.............", "22............."}, 0,
         {CellAt(13, 0), floor}, true, false, 0, 400},
        {"simple: a block left", GameMode::Simple, {"3..............", "11.............", "22............."}, 0,
         {CellAt(13, 0)}, false, false, 0, 200},
        {"advanced: cleared, no bonus", GameMode::Advanced, {"11............."}, 0, {floor}, true, false, 0, 2},
        {"computer: not behind, its points added", GameMode::Computer, {"11............."}, 2, {floor}, true,
         true, 2, 4},
        {"computer: behind, nothing added", GameMode::Computer, {"11............."}, 10, {floor}, true, false,
         0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameSession session = SessionWith(c.mode, c.rows);
        // Gives the computer a score without playing its moves. The player starts from 0, so
        // playerScore is made up of the listed moves and the bonus alone.
        session.SetScores(0, c.computerScore);
        MoveEnd end;
        for (std::int32_t cell : c.moves) {
            ASSERT_TRUE(session.Remove(cell).has_value());
            end = session.EndMove();
        }
        EXPECT_EQ(end.GameOver, c.over);
        EXPECT_EQ(session.State().GameOver, c.over);
        EXPECT_EQ(end.Won, c.won);
        EXPECT_EQ(end.Bonus, c.bonus);
        // Holds for the Computer cases too: when neither side has a block left the game ends
        // instead of passing the turn, and the player stays the side to move.
        EXPECT_FALSE(end.TurnPassed);
        EXPECT_EQ(session.State().PlayerScore, c.playerScore);
        EXPECT_TRUE(session.State().PlayerToMove);
    }
}

// A whole "Computer" game, move by move. Each side removes blocks of growing
// size until it has none left in its window; the window then grows with the
// number of turns and the other side moves.
TEST(ComputerTurns, TheTurnPassesWhenTheWindowIsEmptyAndTheComputerSearches) {
    // Each removal makes the next block. Taking the 1s drops the 2s side by side into row 13 and
    // the upper 3 to row 12; taking the 2s then drops that 3 onto the 3 on the floor.
    GameSession session = SessionWith(GameMode::Computer, {"3..............", "22.............",
                                                           "114............", "345............"});
    struct Step {
        const char* what;
        std::int32_t cell;  // the player's block, or -1 for the computer's choice
        std::vector<std::int32_t> chosen;
        bool passed, over, playerToMove;
        std::int32_t player, computer, maxNumDel;
    };
    // After a pair the window is 3 to 2, which is empty, so the turn passes. When it comes back to
    // the player the upper bound has grown to 3. The last pair brings the player from 2 to 4, and
    // the computer's 2 are added at the end, which gives 6.
    const Step steps[] = {
        {"player takes the 1s", CellAt(13, 0), {}, true, false, false, 2, 0, 2},
        {"computer takes the 2s", -1, {CellAt(13, 0), CellAt(13, 1)}, true, false, true, 2, 2, 3},
        {"player takes the 3s, nobody has a block", CellAt(14, 0), {}, false, true, true, 6, 2, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        std::int32_t cell = s.cell;
        if (cell < 0) {
            const std::vector<std::int32_t> chosen = session.ChooseBlock();
            // Compares the whole list, so the order of the cells counts as well as the choice of
            // block.
            EXPECT_EQ(chosen, s.chosen);
            ASSERT_FALSE(chosen.empty());
            // Any cell of the block would do for Remove; taking the last one shows that it need
            // not be the first.
            cell = chosen.back();
        }
        const std::optional<Removal> removal = session.Remove(cell);
        ASSERT_TRUE(removal.has_value());
        EXPECT_EQ(removal->ByPlayer, s.cell >= 0);
        const MoveEnd end = session.EndMove();
        EXPECT_EQ(end.TurnPassed, s.passed);
        EXPECT_EQ(end.GameOver, s.over);
        EXPECT_EQ(session.State().PlayerToMove, s.playerToMove);
        EXPECT_EQ(session.State().PlayerScore, s.player);
        EXPECT_EQ(session.State().ComputerScore, s.computer);
        EXPECT_EQ(session.State().Position.MaxNumDel, s.maxNumDel);
    }
    EXPECT_TRUE(session.ChooseBlock().empty());
    // Undo is refused in this mode.
    EXPECT_FALSE(session.Undo());
    // The moves are still recorded in Computer mode, and the refused undo leaves the list as it
    // was.
    EXPECT_EQ(session.History().size(), 3u);
}

// Undo and redo in the orders that matter. Each move removes the floor pair
// of stacked pairs, so every position is different.
TEST(History, UndoAndRedoAsOneListOfEntries) {
    // The position pos is the number of moves in effect, and entries also counts the undone moves
    // that are still stored. With five stacked pairs the floor shows colour pos + 1 and the score
    // is 200 * pos.
    struct Case {
        const char* name;
        std::string script;  // m move, u undo, r redo
        int floor;           // colour on the floor afterwards
        std::int32_t score;
        std::size_t entries, pos;
    };
    // An entry holds the position before its move, so the one after the last move is in no entry.
    // That is why "mmurr" stays at position 1 of 2, while "mmmuur" goes back to 1 and can redo to
    // 2. A move made after undos first drops the entries from pos onwards: "mmmuum" leaves 2
    // entries, not 4.
    const Case cases[] = {
        {"undo with an empty history does nothing", "u", 1, 0, 0, 0},
        {"one move, undo: the dealt board, score 0", "mu", 1, 0, 1, 0},
        {"undo at the dealt board stays there", "muu", 1, 0, 1, 0},
        {"undo twice, then a move discards both", "mmuum", 2, 200, 1, 1},
        {"...and an undo returns before that move", "mmuumu", 1, 0, 1, 0},
        {"undo, two moves, undo: before the second", "mummu", 2, 200, 2, 1},
        {"undo then redo", "mmmuur", 3, 400, 3, 2},
        {"redo stops one move short of the last", "mmurr", 2, 200, 2, 1},
        {"redo without undo does nothing", "mr", 2, 200, 1, 1},
        {"a move after undos leaves nothing to redo", "mmmuumr", 3, 400, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Five pairs are more than any script removes (three at most), so no game ends here and no
        // clear bonus enters the scores.
        GameSession session = SessionWith(GameMode::Simple, {"55.............", "44.............", "33.............",
                                                              "22.............", "11............."});
        for (char step : c.script) {
            if (step == 'm') {
                ASSERT_TRUE(session.Remove(CellAt(14, 0)).has_value());
                session.EndMove();
            }
            if (step == 'u') session.Undo();
            if (step == 'r') session.Redo();
            // Checked after every step, not only at the end: each move in effect accounts for two
            // of the ten pieces, whichever way the position was reached.
            EXPECT_EQ(PieceCount(session), 10 - 2 * static_cast<std::int32_t>(session.HistoryPos()));
        }
        EXPECT_EQ(session.State().Position.Board[CellAt(14, 0)], c.floor);
        EXPECT_EQ(session.State().PlayerScore, c.score);
        EXPECT_EQ(session.History().size(), c.entries);
        EXPECT_EQ(session.HistoryPos(), c.pos);
    }
}

// Undo has to take back everything the last move and its end changed: the flag, the bonus and the
// colour counts, not just the board.
TEST(History, UndoReopensAFinishedGame) {
    GameSession session = SessionWith(GameMode::Simple, {"33.............", "11............."});
    ASSERT_TRUE(session.Remove(CellAt(14, 0)).has_value());
    session.EndMove();
    ASSERT_TRUE(session.Remove(CellAt(14, 0)).has_value());
    ASSERT_TRUE(session.EndMove().GameOver);
    EXPECT_EQ(session.State().PlayerScore, 400 + ClearBonus(2));
    EXPECT_TRUE(session.Undo());
    EXPECT_FALSE(session.State().GameOver);
    // The entry was stored before the second move, so its score is 200, and both that move's 200
    // and the bonus go.
    EXPECT_EQ(session.State().PlayerScore, 200);
    EXPECT_EQ(session.MovesLeft(), 1);
    // Index 2 is colour 3, the pair that was removed last and is now back.
    EXPECT_EQ(session.State().ColourCounts[2], 2);
}

TEST(Deal, ASeedFixesTheBoardAndEachModeItsWindow) {
    struct Case {
        GameMode mode;
        std::int32_t maxNumDel;
    };
    // The bound of 100000 is far above the number of cells, so in Simple and Advanced mode it
    // never limits a block. Computer mode starts at 2, which allows only pairs on the first turn.
    const Case cases[] = {{GameMode::Simple, 100000}, {GameMode::Advanced, 100000}, {GameMode::Computer, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        GameSession first;
        first.NewGame(c.mode, 99);
        // The removal is there to get a history entry, whose position is the board as it was
        // dealt.
        ASSERT_TRUE(first.Remove(FirstRemovable(first)).has_value());
        ASSERT_FALSE(first.History().empty());
        // Has to be a copy: the NewGame below empties the history that this position comes from.
        const Node dealt = first.History().front().Position;
        // A new game forgets the history and deals on from the same source.
        first.NewGame(c.mode);
        EXPECT_TRUE(first.History().empty());
        EXPECT_FALSE(std::equal(std::begin(dealt.Board), std::end(dealt.Board),
                                std::begin(first.State().Position.Board)));
        GameSession second;
        second.NewGame(c.mode, 99);
        EXPECT_TRUE(std::equal(std::begin(dealt.Board), std::end(dealt.Board),
                               std::begin(second.State().Position.Board)));
        EXPECT_EQ(second.State().Mode, c.mode);
        EXPECT_EQ(second.State().Position.MaxNumDel, c.maxNumDel);
        EXPECT_EQ(second.State().PlayerScore, 0);
        // A deal leaves no cell empty.
        EXPECT_EQ(PieceCount(second), BoardCells);
    }
}

TEST(SetBoard, ValuesOutsideTheColoursBecomeEmptyCells) {
    // Each character is one cell, so "-1" in the second row is a dash followed by a 1 in column 2,
    // not a negative piece. The next line therefore writes the -1 into the array directly.
    Node node = BoardFromRows({"17.............", "0-1............"});
    node.Board[CellAt(14, 1)] = -1;
    GameSession session;
    session.NewGame(GameMode::Simple, 1);
    session.SetBoard(node.Board);
    // The 7, the 0 and the -1 all end up empty. The 1 in row 13 stays where it is although the
    // cell below it is empty: SetBoard does not let pieces fall.
    EXPECT_EQ(RowsOf(session.State().Position, 2),
              (std::vector<std::string>{"1..............", "..1............"}));
    EXPECT_EQ(session.State().ColourCounts[0], 2);
    EXPECT_EQ(PieceCount(session), 2);
}

TEST(PlayBoard, DealsTheNumberedBoardInTheModeAndRefusesNumbersOutOfRange) {
    GameSession session;
    session.NewGame(GameMode::Simple, 3);
    // Gives the session a score and a history entry, so that a refused call that reset either of
    // them would be noticed.
    ASSERT_TRUE(session.Remove(FirstRemovable(session)).has_value());
    const GameState before = session.State();
    // Zero, a number just past nine digits and the largest 32-bit value. A refusal must come
    // before anything is changed, the mode included, which is why Advanced is asked for while
    // Simple is expected to remain.
    for (const std::uint32_t bad : {0u, 1000000000u, 4294967295u}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(session.PlayBoard(GameMode::Advanced, bad));
        EXPECT_EQ(session.State().BoardNumber, before.BoardNumber);
        EXPECT_EQ(session.State().Mode, GameMode::Simple);
        EXPECT_EQ(session.State().PlayerScore, before.PlayerScore);
        EXPECT_EQ(session.History().size(), 1u);
    }
    ASSERT_TRUE(session.PlayBoard(GameMode::Advanced, 1234567));
    EXPECT_EQ(session.State().BoardNumber, 1234567u);
    EXPECT_EQ(session.State().Mode, GameMode::Advanced);
    EXPECT_EQ(session.State().PlayerScore, 0);
    EXPECT_TRUE(session.History().empty());
    // The numbered board itself (its pieces are the deal's tests' to know).
    const auto dealt = DealtBoard(1234567);
    EXPECT_TRUE(std::equal(dealt.begin(), dealt.end(), std::begin(session.State().Position.Board)));
    // A fresh deal draws its number from the seeded source.
    GameSession again;
    again.NewGame(GameMode::Simple, 3);
    // The number in before was read after a removal, so this also shows that playing on a board
    // does not change its number.
    EXPECT_EQ(again.State().BoardNumber, before.BoardNumber);
    EXPECT_NE(before.BoardNumber, 0u);
    // A board arranged by hand has no number.
    again.SetBoard(BoardFromRows({"11............."}).Board);
    // Zero can stand for "no number" because PlayBoard refuses it and the fresh deal above did not
    // draw it.
    EXPECT_EQ(again.State().BoardNumber, 0u);
}

TEST(GameCounting, OnlyTheFirstRemovalStartsAGameAndOnlyTheFirstEndEndsIt) {
    // Taking the 1s leaves only a 2 and a 3, so a single removal both starts and ends the game.
    GameSession session = SessionWith(GameMode::Simple, {"11.............", "23............."});
    std::optional<Removal> first = session.Remove(CellAt(13, 0));
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->FirstOfGame);
    MoveEnd end = session.EndMove();
    ASSERT_TRUE(end.GameOver);
    EXPECT_TRUE(end.FirstEnd);
    // An undo after the end lets the same game end again: not a new finish,
    // and the removal does not start a new game either.
    ASSERT_TRUE(session.Undo());
    std::optional<Removal> again = session.Remove(CellAt(13, 0));
    ASSERT_TRUE(again.has_value());
    EXPECT_FALSE(again->FirstOfGame);
    end = session.EndMove();
    ASSERT_TRUE(end.GameOver);
    EXPECT_FALSE(end.FirstEnd);
    // A new deal counts afresh.
    ASSERT_TRUE(session.PlayBoard(GameMode::Simple, 5));
    std::optional<Removal> next = session.Remove(FirstRemovable(session));
    ASSERT_TRUE(next.has_value());
    EXPECT_TRUE(next->FirstOfGame);
}

TEST(GameCounting, ComputerGamesEndWonOrDrawn) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        bool won;
        bool drawn;
    };
    // A draw is also reported as won: with 2 points each the player is not behind. Code that has
    // to tell the two apart must look at Drawn as well as Won.
    const Case cases[] = {
        // The player takes the pair; the computer has none.
        {"won", {"11.............", "23............."}, true, false},
        // A pair each: equal scores.
        {"drawn", {"11.............", "22............."}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameSession session = SessionWith(GameMode::Computer, c.rows);
        MoveEnd end;
        // The limit of ten moves turns a game that fails to end into a failed assertion below
        // instead of an endless loop.
        for (int moves = 0; moves < 10 && !end.GameOver; ++moves) {
            // ChooseBlock picks for whichever side is to move, so the same loop plays both the
            // player's and the computer's turns.
            const std::vector<std::int32_t> block = session.ChooseBlock();
            ASSERT_FALSE(block.empty());
            ASSERT_TRUE(session.Remove(block.front()).has_value());
            end = session.EndMove();
        }
        ASSERT_TRUE(end.GameOver);
        EXPECT_EQ(end.Won, c.won);
        EXPECT_EQ(end.Drawn, c.drawn);
        EXPECT_TRUE(end.FirstEnd);
    }
}

}  // namespace
}  // namespace brixel
