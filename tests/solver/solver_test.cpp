// The solver against the rules: every line it reports is replayed through a
// game session and must be legal and score what the solver says; on small
// boards it must find the best score that an exhaustive search finds.

#include "solver/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "rules/board_fixture.h"
#include "session/session.h"
#include "solver/recorded_boards.h"

namespace brixel {
namespace {

using testing::BoardFromRows;
using testing::RecordedBoardNode;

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

// A search on one thread, unless `threads` says otherwise: the lines of
// the default depend on the machine's processors.
SolveRequest RequestFor(const GameSession& session, std::int64_t nodes, std::uint32_t seed = 1,
                        std::int32_t threads = 1) {
    SolveRequest request;
    request.Position = session.State().Position;
    request.Mode = session.State().Mode;
    request.MovesMade = static_cast<std::int32_t>(session.History().size());
    request.Seed = seed;
    request.Budget.Nodes = nodes;
    request.Threads = threads;
    return request;
}

// A session of `mode` on `board`, as if dealt.
GameSession SessionOn(GameMode mode, const Node& board) {
    GameSession session;
    session.NewGame(mode, 1);
    session.SetBoard(board.Board);
    return session;
}

// FNV-1a over a line's cells.
std::uint64_t LineHash(const std::vector<std::int32_t>& line) {
    std::uint64_t hash = 1469598103934665603ULL;
    for (const std::int32_t cell : line) {
        hash ^= static_cast<std::uint64_t>(cell);
        hash *= 1099511628211ULL;
    }
    return hash;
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
        return EndBonus(mode, cleared ? 0 : 1, movesMade);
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
        for (const GameMode mode : {GameMode::Simple, GameMode::Advanced, GameMode::Standard}) {
            for (const std::int32_t threads : {1, 3}) {
                SCOPED_TRACE(::testing::Message() << rows[0] << "/" << rows[1] << "/" << rows[2] << "/" << rows[3]
                                                  << " mode " << static_cast<int>(mode) << " threads " << threads);
                SolveRequest request;
                request.Position = position;
                request.Mode = mode;
                request.MovesMade = 3;
                request.Budget.Nodes = 1000000;
                request.Threads = threads;
                const SolveResult result = Solve(request);
                EXPECT_EQ(result.Score, BestByExhaustion(position, mode, 3));
                EXPECT_TRUE(result.Exhaustive);
            }
        }
    }
}

TEST(Solve, TheStandardScoringPaysTheSquareOfABlockLessTwoAndAThousandForAClearedBoard) {
    const std::string full(BoardSide, '1');
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::int32_t best;
    };
    const Case cases[] = {
        {"one colour: one block, the board cleared", std::vector<std::string>(BoardSide, full), 223 * 223 + 1000},
        {"a pair: no points, the board cleared", {"11............."}, 1000},
        {"two blocks of three", {"111222........."}, 1 + 1 + 1000},
        {"the block between first: the lone piece joins the rest", {"1222111........"}, 1 + 4 + 1000},
        {"no block", {"12............."}, 0},
        {"a lone piece stays", {"111223........."}, 1 + 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameSession session = SessionOn(GameMode::Standard, BoardFromRows(c.rows));
        const SolveResult result = Solve(RequestFor(session, 100000));
        EXPECT_EQ(result.Score, c.best);
        EXPECT_TRUE(result.Exhaustive);
        EXPECT_EQ(Replay(session, result.Line), c.best) << "the game's rules score the line alike";
    }
}

TEST(Solve, OneThreadFindsTheLinesItFoundBeforeTheSearchHadThreads) {
    // Lines of numbered boards (recorded_boards.h), recorded from the search
    // as it was before it could share its work: score, moves and LineHash.
    struct Case {
        GameMode mode;
        std::uint32_t board;
        std::uint32_t seed;
        std::int64_t nodes;
        std::int32_t score;
        std::size_t moves;
        std::uint64_t hash;
    };
    const Case cases[] = {
        {GameMode::Simple, 5, 1, 200000, 22300, 55, 0xdb5d8cd6c97f32b3ULL},
        {GameMode::Simple, 17, 7, 600000, 21900, 47, 0xcfb3491526bbaf93ULL},
        // Cleared: the end repair's line.
        {GameMode::Simple, 2, 1, 600000, 47500, 50, 0x6e4156862146a2d0ULL},
        {GameMode::Advanced, 3, 1, 200000, 45249, 56, 0x7d03b4f3a39d4d64ULL},
        // Each first move searched on its own, and the best four again.
        {GameMode::Advanced, 71, 1, 1000000, 44827, 61, 0xf2842c2d7af362acULL},
        {GameMode::Advanced, 12, 5, 1500000, 31272, 58, 0x7430d4527d950d50ULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "board " << c.board << " mode " << static_cast<int>(c.mode));
        GameSession session = SessionOn(c.mode, RecordedBoardNode(c.board));
        const SolveResult result = Solve(RequestFor(session, c.nodes, c.seed));
        EXPECT_EQ(result.Score, c.score);
        EXPECT_EQ(result.Line.size(), c.moves);
        EXPECT_EQ(LineHash(result.Line), c.hash);
    }
}

TEST(Solve, ThreadsGiveTheSameLineEachTimeAtANodeBudget) {
    struct Case {
        GameMode mode;
        std::uint32_t board;
        std::int64_t nodes;
    };
    const Case cases[] = {
        {GameMode::Simple, 17, 600000},
        // Each first move searched on its own: side by side.
        {GameMode::Advanced, 71, 1000000},
        {GameMode::Standard, 9, 1000000},
    };
    for (const Case& c : cases) {
        GameSession session;
        ASSERT_TRUE(session.PlayBoard(c.mode, c.board));
        std::vector<SolveResult> offeredAlone;
        SolveRequest one = RequestFor(session, c.nodes);
        one.OnBetter = [&offeredAlone](const SolveResult& better) { offeredAlone.push_back(better); };
        const SolveResult alone = Solve(one);
        for (const std::int32_t threads : {2, 5}) {
            SCOPED_TRACE(::testing::Message() << "board " << c.board << " mode " << static_cast<int>(c.mode)
                                              << " threads " << threads);
            std::vector<SolveResult> offered;
            SolveRequest request = RequestFor(session, c.nodes, 1, threads);
            request.OnBetter = [&offered](const SolveResult& better) { offered.push_back(better); };
            const SolveResult first = Solve(request);
            request.OnBetter = nullptr;
            const SolveResult second = Solve(request);
            EXPECT_EQ(first.Line, second.Line);
            EXPECT_EQ(first.Score, second.Score);
            EXPECT_EQ(first.Nodes, second.Nodes);
            EXPECT_LE(first.Nodes, c.nodes);
            ASSERT_FALSE(offered.empty());
            EXPECT_EQ(offered.back().Line, first.Line);
            for (const SolveResult& line : offered) {
                GameSession replay = session;
                EXPECT_EQ(Replay(replay, line.Line), line.Score);
            }
            // Sharing out a beam's positions changes nothing: where the
            // search has no first moves to search side by side, its line
            // is the one thread's.
            if (c.mode == GameMode::Simple) {
                EXPECT_EQ(first.Line, alone.Line);
                EXPECT_EQ(first.Nodes, alone.Nodes);
                ASSERT_EQ(offered.size(), offeredAlone.size());
                for (std::size_t i = 0; i < offered.size(); ++i) {
                    EXPECT_EQ(offered[i].Line, offeredAlone[i].Line) << "line " << i << " offered";
                    EXPECT_EQ(offered[i].Nodes, offeredAlone[i].Nodes) << "line " << i << " offered";
                }
            }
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
    GameSession session = SessionOn(GameMode::Advanced, RecordedBoardNode(55));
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
    GameSession session = SessionOn(GameMode::Advanced, RecordedBoardNode(14));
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
    GameSession session = SessionOn(GameMode::Advanced, RecordedBoardNode(71));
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
    for (const GameMode mode : {GameMode::Simple, GameMode::Advanced}) {
        for (const std::int32_t threads : {1, 4}) {
            SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(mode) << " threads " << threads);
            GameSession session;
            session.NewGame(mode, 4);
            const std::atomic<bool> cancelled{true};
            SolveRequest request = RequestFor(session, 0, 1, threads);
            request.Budget.Cancel = &cancelled;
            const SolveResult stopped = Solve(request);
            EXPECT_LE(stopped.Nodes, 1);

            // Cancelled from another thread while every thread searches (a
            // search without a budget would go on for minutes): its best
            // line so far is legal.
            std::atomic<bool> later{false};
            SolveRequest unbounded = RequestFor(session, 0, 1, threads);
            unbounded.Budget.Cancel = &later;
            std::thread canceller([&later] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                later = true;
            });
            const SolveResult result = Solve(unbounded);
            canceller.join();
            EXPECT_FALSE(result.Line.empty());
            EXPECT_EQ(Replay(session, result.Line), result.Score);
        }
    }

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
