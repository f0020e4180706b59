// Sessions and searches that own their scratch state run on threads side by
// side: under ThreadSanitizer (the threads suite) any shared state they
// still touched would be reported; here each thread's results must also be
// those it makes alone.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "session/session.h"
#include "solver/review.h"
#include "solver/solver.h"

namespace brixel {
namespace {

// A game played to its end: the first removable block each time, the
// computer's blocks as its search picks them (ties at random), an undo and
// a redo along the way where the mode allows; the final score.
std::int32_t PlayAGame(GameMode mode, std::uint32_t seed) {
    GameSession session;
    session.NewGame(mode, seed);
    for (int move = 0; !session.State().GameOver; ++move) {
        std::int32_t cell = -1;
        if (session.State().PlayerToMove) {
            for (std::int32_t c = 0; c < BoardCells && cell < 0; ++c)
                if (session.BlockAt(c).Removable) cell = c;
        } else {
            cell = session.ChooseBlock().front();
        }
        if (!session.Remove(cell)) return -1;
        session.EndMove();
        if (move == 3 && session.Undo()) session.Redo();
    }
    return session.State().PlayerScore;
}

std::int32_t SearchAndReview(GameMode mode, std::uint32_t board) {
    GameSession session;
    session.PlayBoard(mode, board);
    SolveRequest request;
    request.Position = session.State().Position;
    request.Mode = mode;
    request.Threads = 2;
    request.Budget.Nodes = 20000;
    const SolveResult result = Solve(request);
    // The review's block test, with marks of its own.
    BlockScan scan;
    const std::vector<std::int32_t> block = session.BlockAt(result.Line.front()).Cells;
    return SameBlock(request.Position, block.back(), block.front(), scan) ? result.Score : -1;
}

TEST(SideBySide, TwoSessionsAndTwoSearchesRunAtOnce) {
    struct Work {
        bool search;
        GameMode mode;
        std::uint32_t number;  // the seed or the board
    };
    const Work work[] = {
        {false, GameMode::Computer, 3},
        {false, GameMode::Advanced, 4},
        {true, GameMode::Simple, 5},
        {true, GameMode::Advanced, 6},
    };
    const auto run = [](const Work& w) { return w.search ? SearchAndReview(w.mode, w.number) : PlayAGame(w.mode, w.number); };
    std::vector<std::int32_t> alone;
    for (const Work& w : work) alone.push_back(run(w));
    for (int round = 0; round < 3; ++round) {
        std::vector<std::int32_t> together(std::size(work));
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < std::size(work); ++i)
            threads.emplace_back([&, i] { together[i] = run(work[i]); });
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(together, alone) << "round " << round;
    }
    for (const std::int32_t score : alone) EXPECT_GT(score, 0);
}

}  // namespace
}  // namespace brixel
