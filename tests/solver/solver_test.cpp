// The solver against the rules: every line it reports is replayed through a
// game session and must be legal and score what the solver says; on small
// boards it must find the best score that an exhaustive search finds.

#include "solver/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "rules/board_fixture.h"
#include "session/session.h"

namespace brixel {
namespace {

using testing::BoardFromRows;

// Replays `line` in `session` from its position and returns the points of
// its blocks and, outside "Computer" mode, the bonus at the end; fails the test on an illegal move, on a game
// (or "Computer" turn) that ends before the line does or goes on after it.
std::int32_t Replay(GameSession& session, const std::vector<std::int32_t>& line) {
    std::int32_t points = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "move " << i << " cell " << line[i]);
        EXPECT_TRUE(session.State().PlayerToMove);
        EXPECT_FALSE(session.State().GameOver);
        const std::optional<Removal> removal = session.Remove(line[i]);
        if (!removal) {
            ADD_FAILURE() << "illegal move";
            return -1;
        }
        points += removal->Points;
        const MoveEnd end = session.EndMove();
        if (session.State().Mode != GameMode::Computer) points += end.Bonus;
        const bool last = i + 1 == line.size();
        const bool lineEnds = end.GameOver || end.TurnPassed;
        EXPECT_EQ(lineEnds, last) << "the line and the game (or turn) end together";
    }
    return points;
}

SolveRequest RequestFor(const GameSession& session, std::int64_t nodes, std::uint32_t seed = 1) {
    SolveRequest request;
    request.Position = session.State().Position;
    request.Mode = session.State().Mode;
    request.MovesMade = static_cast<std::int32_t>(session.History().size());
    request.Seed = seed;
    request.Budget.Nodes = nodes;
    return request;
}

// Plays `moves` random legal moves of the player from the current position.
void PlayRandomly(GameSession& session, std::int32_t moves, std::mt19937& random) {
    for (std::int32_t m = 0; m < moves && !session.State().GameOver; ++m) {
        std::vector<std::int32_t> cells;
        for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
            if (session.BlockAt(cell).Removable) cells.push_back(cell);
        }
        if (cells.empty()) return;
        session.Remove(cells[random() % cells.size()]);
        session.EndMove();
    }
}

TEST(Solve, LinesAreLegalAndScoreWhatTheySayFromManyPositions) {
    std::mt19937 random(5);
    for (const GameMode mode : {GameMode::Simple, GameMode::Advanced}) {
        for (std::uint32_t seed = 1; seed <= 24; ++seed) {
            SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(mode) << " seed " << seed);
            GameSession session;
            session.NewGame(mode, seed);
            // From the deal, part-way and near the end of a random game.
            PlayRandomly(session, static_cast<std::int32_t>(seed % 3) * 20, random);
            if (session.State().GameOver) continue;
            // Every line offered on the way is checked, not only the last:
            // each comes from a beam or from a repair of its end.
            const std::int64_t nodes = mode == GameMode::Simple ? 40000 : 4000;
            SolveRequest request = RequestFor(session, nodes, seed);
            std::vector<SolveResult> offered;
            request.OnBetter = [&offered](const SolveResult& better) { offered.push_back(better); };
            const SolveResult result = Solve(request);
            ASSERT_FALSE(result.Line.empty());
            EXPECT_LE(result.Nodes, nodes);
            ASSERT_FALSE(offered.empty());
            EXPECT_EQ(offered.back().Line, result.Line);
            for (const SolveResult& line : offered) {
                GameSession replay = session;
                EXPECT_EQ(Replay(replay, line.Line), line.Score);
            }
        }
    }
}

TEST(Solve, ComputerTurnsAreTheOpponentsBestAndLegal) {
    // The player's turns of "Computer" games, each solved and replayed; the
    // computer plays its own turns between them.
    std::int32_t turns = 0;
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        GameSession session;
        session.NewGame(GameMode::Computer, seed);
        while (!session.State().GameOver) {
            if (session.MovesLeft() == 0) {
                session.EndMove();
                continue;
            }
            if (!session.State().PlayerToMove) {
                session.Remove(session.ChooseBlock().front());
                session.EndMove();
                continue;
            }
            const Node& position = session.State().Position;
            const std::int32_t best =
                RankFirstBlocks(position, position.MaxNumDel - position.MinNumDel + 1).Best;
            const SolveResult result = Solve(RequestFor(session, 1000));
            EXPECT_TRUE(result.Exhaustive);
            EXPECT_EQ(result.Score, best);
            EXPECT_EQ(Replay(session, result.Line), result.Score);
            ++turns;
        }
    }
    EXPECT_GT(turns, 50);
}

// The best score from `position` by trying every line.
std::int32_t BestByExhaustion(const Node& position, GameMode mode, std::int32_t movesMade) {
    Node scratch = position;
    ClearVisitMarks();
    std::vector<std::vector<std::int32_t>> blocks;
    for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
        scratch.Cells.clear();
        if (position.Board[cell] != 0 && FloodBlock(scratch, cell, position.Board[cell]) >= 2) {
            blocks.push_back(scratch.Cells);
        }
    }
    if (blocks.empty()) {
        const bool cleared = std::all_of(std::begin(position.Board), std::end(position.Board),
                                         [](std::int8_t v) { return v == 0; });
        return mode == GameMode::Simple && cleared ? ClearBonus(movesMade) : 0;
    }
    std::int32_t best = -1000000000;
    for (const std::vector<std::int32_t>& cells : blocks) {
        Node child = position;
        child.Cells = cells;
        RemoveCells(child);
        const auto size = static_cast<std::int32_t>(cells.size());
        best = std::max(best, ScoreForBlock(size, mode) + BestByExhaustion(child, mode, movesMade + 1));
    }
    return best;
}

TEST(Solve, FindsTheBestScoreOnSmallBoards) {
    // Random 4 x 4 boards of three colours in the bottom-left corner.
    std::mt19937 random(11);
    for (std::int32_t i = 0; i < 40; ++i) {
        std::vector<std::string> rows(4, std::string(BoardSide, '.'));
        for (std::string& row : rows) {
            for (std::int32_t c = 0; c < 4; ++c) row[c] = static_cast<char>('1' + random() % 3);
        }
        const Node position = BoardFromRows(rows);
        for (const GameMode mode : {GameMode::Simple, GameMode::Advanced}) {
            SCOPED_TRACE(::testing::Message() << rows[0] << "/" << rows[1] << "/" << rows[2] << "/" << rows[3]
                                              << " mode " << static_cast<int>(mode));
            SolveRequest request;
            request.Position = position;
            request.Mode = mode;
            request.MovesMade = 3;
            request.Budget.Nodes = 1000000;
            const SolveResult result = Solve(request);
            EXPECT_EQ(result.Score, BestByExhaustion(position, mode, 3));
            EXPECT_TRUE(result.Exhaustive);
        }
    }
}

TEST(Solve, SameSeedAndNodeBudgetSameLineAndEveryImprovementReported) {
    GameSession session;
    session.NewGame(GameMode::Advanced, 3);
    std::vector<std::int32_t> reported;
    SolveRequest request = RequestFor(session, 20000, 9);
    request.OnBetter = [&reported](const SolveResult& better) { reported.push_back(better.Score); };
    const SolveResult first = Solve(request);
    request.OnBetter = nullptr;
    const SolveResult second = Solve(request);
    EXPECT_EQ(first.Line, second.Line);
    EXPECT_EQ(first.Score, second.Score);
    ASSERT_FALSE(reported.empty());
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()) &&
                std::adjacent_find(reported.begin(), reported.end()) == reported.end())
        << "each report beats the one before";
    EXPECT_EQ(reported.back(), first.Score);
}

TEST(Solve, BudgetsBeyondTheClockOrNearTheLargestCountLimitNothing) {
    constexpr std::int64_t Largest = std::numeric_limits<std::int64_t>::max();
    for (const GameMode mode : {GameMode::Simple, GameMode::Advanced}) {
        SCOPED_TRACE(static_cast<int>(mode));
        GameSession session;
        session.NewGame(mode, 7);
        // A time limit longer than the clock counts (from 9 223 372 036 855
        // milliseconds) leaves the positions alone to end the search.
        const SolveResult untimed = Solve(RequestFor(session, 20000));
        for (const std::int64_t ms : {std::int64_t{9223372036855}, Largest}) {
            SCOPED_TRACE(ms);
            SolveRequest timed = RequestFor(session, 20000);
            timed.Budget.Milliseconds = ms;
            const SolveResult result = Solve(timed);
            EXPECT_EQ(result.Line, untimed.Line);
            EXPECT_EQ(result.Score, untimed.Score);
            EXPECT_EQ(result.Nodes, untimed.Nodes);
        }
        // A budget of positions near the largest count paces as a merely
        // huge one (each search cancelled after its third better line).
        SolveResult results[2];
        const std::int64_t budgets[2] = {Largest, Largest / 2};
        for (int i = 0; i < 2; ++i) {
            std::atomic<bool> cancelled{false};
            std::int32_t better = 0;
            SolveRequest request = RequestFor(session, budgets[i]);
            request.Budget.Cancel = &cancelled;
            request.OnBetter = [&](const SolveResult&) {
                if (++better == 3) cancelled = true;
            };
            results[i] = Solve(request);
            EXPECT_EQ(better, 3);
        }
        EXPECT_EQ(results[0].Line, results[1].Line);
        EXPECT_EQ(results[0].Nodes, results[1].Nodes);
        EXPECT_EQ(Replay(session, results[0].Line), results[0].Score);
    }
}

TEST(Solve, AdvancedKeepsAnotherColourWhereTheMostNumerousNeverJoins) {
    // On numbered board 55 the pieces of the most numerous colour stay apart:
    // a search that keeps it for the last block ends below 5 000 points; one
    // that keeps the next colour ends above 25 000.
    GameSession session;
    ASSERT_TRUE(session.PlayBoard(GameMode::Advanced, 55));
    std::int32_t pieces[ColourCount + 1] = {};
    for (const std::int8_t piece : session.State().Position.Board) pieces[piece] += 1;
    const auto most = static_cast<std::int32_t>(std::max_element(pieces + 1, pieces + ColourCount + 1) - pieces);
    const SolveResult result = Solve(RequestFor(session, 100000));
    EXPECT_GT(result.Score, 20000);
    // The colour of the block that scored most.
    std::int32_t largestColour = 0;
    std::int32_t largestPoints = 0;
    for (const std::int32_t cell : result.Line) {
        const std::int32_t colour = session.State().Position.Board[cell];
        const std::optional<Removal> removal = session.Remove(cell);
        ASSERT_TRUE(removal);
        session.EndMove();
        if (removal->Points > largestPoints) {
            largestPoints = removal->Points;
            largestColour = colour;
        }
    }
    EXPECT_NE(largestColour, most);
}

TEST(Solve, AdvancedSearchesAgainFromFurtherAlongItsBestLine) {
    // On numbered board 14 the beams from the deal, at this budget, end with
    // 14 065 points; beams from further along their best line join more of
    // the kept colour (30 070).
    GameSession session;
    ASSERT_TRUE(session.PlayBoard(GameMode::Advanced, 14));
    const SolveResult result = Solve(RequestFor(session, 200000));
    EXPECT_GT(result.Score, 25000);
    // With a time limit as well, which these positions reach long before,
    // the shares of the budget follow the positions alone: the same line.
    // (The pace learns the speed from the positions counted; before the
    // first run it knows none and must not take the time as spent.)
    SolveRequest timed = RequestFor(session, 200000);
    timed.Budget.Milliseconds = 600000;
    const SolveResult withTime = Solve(timed);
    EXPECT_EQ(withTime.Line, result.Line);
    EXPECT_EQ(withTime.Score, result.Score);
    EXPECT_EQ(Replay(session, result.Line), result.Score);
}

TEST(Solve, AdvancedSearchesEachFirstMoveOfItsOwn) {
    // On numbered board 71, at this budget, searches from the deal alone end
    // with 20 982 points; a search of its own for each first move, and the
    // best of them again, find a line of 44 827 (29 212 without the jitter
    // that makes the searches differ).
    GameSession session;
    ASSERT_TRUE(session.PlayBoard(GameMode::Advanced, 71));
    SolveRequest request = RequestFor(session, 1000000);
    // Each line offered, from whichever first move's search, is legal and
    // scores what it says.
    std::vector<SolveResult> offered;
    request.OnBetter = [&offered](const SolveResult& better) { offered.push_back(better); };
    const SolveResult result = Solve(request);
    EXPECT_GT(result.Score, 40000);
    EXPECT_LE(result.Nodes, 1000000);
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.back().Line, result.Line);
    for (const SolveResult& line : offered) {
        GameSession replay = session;
        EXPECT_EQ(Replay(replay, line.Line), line.Score);
    }
}

TEST(Solve, StopsAtOnceWhenCancelledAndAnswersWithoutMoves) {
    GameSession session;
    session.NewGame(GameMode::Simple, 4);
    const std::atomic<bool> cancelled{true};
    SolveRequest request = RequestFor(session, 0);
    request.Budget.Cancel = &cancelled;
    const SolveResult stopped = Solve(request);
    EXPECT_LE(stopped.Nodes, 1);

    struct Case {
        const char* name;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"empty board", {}},
        {"no pair left", {"123............", "312............"}},
        {"not settled", {"11.............", "..............."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolveRequest none;
        none.Position = BoardFromRows(c.rows);
        none.Budget.Nodes = 1000;
        const SolveResult result = Solve(none);
        EXPECT_TRUE(result.Line.empty());
        EXPECT_EQ(result.Score, 0);
    }
}

}  // namespace
}  // namespace brixel
