// The game screen's solver thread: a batch is searched in turn and answered
// once, with each request's result in order; a new request drops the batch
// running.

#include "game/solverworker.h"

#include <gtest/gtest.h>

#include <vector>

#include "session/session.h"

namespace brixel {
namespace {

// Plays up to `moves` further moves on the caller's session, each time taking the first removable
// block in cell order, and asks for a search of the position reached. The session keeps its moves
// between calls; once no block is removable, the remaining rounds change nothing.
SolveRequest RequestAfter(GameSession& session, std::int32_t moves) {
    for (std::int32_t m = 0; m < moves; ++m) {
        for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
            if (!session.BlockAt(cell).Removable) continue;
            session.Remove(cell);
            session.EndMove();
            break;
        }
    }
    SolveRequest request;
    request.Position = session.State().Position;
    request.Mode = session.State().Mode;
    request.MovesMade = static_cast<std::int32_t>(session.History().size());
    // One thread and a limit in nodes rather than time let a second search of the same request
    // give the same line and score.
    request.Threads = 1;
    request.Budget.Nodes = 3000;
    return request;
}

TEST(SolverWorker, ABatchIsAnsweredOnceWithEveryResultInOrder) {
    GameSession session;
    session.NewGame(GameMode::Advanced, 3);
    std::vector<SolveRequest> requests;
    // The counts add up on the one session: 0, 5 and 5 ask for the positions after 0, 5 and 10
    // moves, if the game lasts that long, so results out of order would show.
    for (const std::int32_t moves : {0, 5, 5}) requests.push_back(RequestAfter(session, moves));

    SolverWorker worker;
    worker.StartBatch(requests, 7);
    worker.WaitIdle();
    EXPECT_EQ(worker.Searched(), 3u);
    const auto answer = worker.Take();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->Ticket, 7u);
    ASSERT_EQ(answer->Results.size(), 3u);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const SolveResult alone = Solve(requests[i]);
        EXPECT_EQ(answer->Results[i].Line, alone.Line) << i;
        EXPECT_EQ(answer->Results[i].Score, alone.Score) << i;
    }
    // For a batch, the single Result repeats the last request's.
    EXPECT_EQ(answer->Result.Line, answer->Results.back().Line);
    EXPECT_FALSE(worker.Take().has_value()) << "an answer is handed out once";
}

TEST(SolverWorker, ANewRequestDropsTheBatchRunning) {
    GameSession session;
    session.NewGame(GameMode::Advanced, 4);
    SolveRequest slow = RequestAfter(session, 0);
    slow.Budget.Nodes = 0;
    // Up to a minute for each of three searches, so the batch is still running when the next
    // request comes.
    slow.Budget.Milliseconds = 60000;
    SolverWorker worker;
    worker.StartBatch({slow, slow, slow}, 1);
    const SolveRequest quick = RequestAfter(session, 2);
    worker.Start(quick, 2);
    worker.WaitIdle();
    const auto answer = worker.Take();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->Ticket, 2u);
    // A request given to Start comes back as a batch of one.
    ASSERT_EQ(answer->Results.size(), 1u);
    EXPECT_EQ(answer->Results.front().Line, Solve(quick).Line);
}

}  // namespace
}  // namespace brixel
