// How soon the review of a finished game is ready: the game screen's way of
// asking (every position before one of the player's moves in one batch on
// its SolverWorker thread, the searches on the solver's default threads,
// the answer taken on a 12 Hz tick), over random games ("Advanced", or
// "Computer" with the computer's own moves between the player's).
//   review_bench [--games N] [--mode advanced|computer]
// One line a game: moves=M ready_s=S; the last line
//   games=N max_moves=M max_ready_s=S max_s_per_60_moves=S
// where the last figure is the slowest game's time scaled to 60 moves.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "game/solverworker.h"
#include "session/session.h"
#include "solver/review.h"

int main(int argc, char** argv) {
    using namespace brixel;
    using Clock = std::chrono::steady_clock;
    // The game screen's tick, and its review budget a position.
    constexpr auto kTick = std::chrono::microseconds(1000000 / 12);
    constexpr std::int64_t kReviewMilliseconds = 45;
    long games = 5;
    GameMode mode = GameMode::Advanced;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--games") == 0) {
            games = std::strtol(argv[i + 1], nullptr, 10);
        } else if (std::strcmp(argv[i], "--mode") == 0 && std::strcmp(argv[i + 1], "advanced") == 0) {
            mode = GameMode::Advanced;
        } else if (std::strcmp(argv[i], "--mode") == 0 && std::strcmp(argv[i + 1], "computer") == 0) {
            mode = GameMode::Computer;
        } else {
            std::fprintf(stderr, "usage: review_bench [--games N] [--mode advanced|computer]\n");
            return 2;
        }
    }
    std::mt19937 random(1);
    double slowest = 0, slowestPer60 = 0;
    std::size_t longest = 0;
    for (long g = 1; g <= games; ++g) {
        GameSession session;
        session.NewGame(mode, static_cast<std::uint32_t>(g));
        std::vector<PlayedMove> moves;
        std::vector<GameReply> replies;
        while (!session.State().GameOver) {
            const GameState& state = session.State();
            if (!state.PlayerToMove) {
                GameReply reply;
                std::copy(std::begin(state.Position.Board), std::end(state.Position.Board), std::begin(reply.Board));
                reply.MinNumDel = state.Position.MinNumDel;
                reply.MaxNumDel = state.Position.MaxNumDel;
                reply.Cell = session.ChooseBlock().front();
                session.Remove(reply.Cell);
                session.EndMove();
                replies.push_back(reply);
                continue;
            }
            std::vector<std::int32_t> cells;
            for (std::int32_t cell = 0; cell < BoardCells; ++cell)
                if (session.BlockAt(cell).Removable) cells.push_back(cell);
            PlayedMove move;
            move.Position = state.Position;
            move.MovesMade = static_cast<std::int32_t>(session.History().size());
            move.PlayerScore = state.PlayerScore;
            move.ComputerScore = state.ComputerScore;
            move.Cell = cells[random() % cells.size()];
            session.Remove(move.Cell);
            session.EndMove();
            moves.push_back(std::move(move));
        }
        // What each move earned up to the player's next, the end's bonus with the last.
        for (std::size_t k = 0; k < moves.size(); ++k) {
            const std::int32_t next = k + 1 < moves.size() ? moves[k + 1].PlayerScore : session.State().PlayerScore;
            moves[k].Points = next - moves[k].PlayerScore;
        }
        GameReview review(moves, mode, replies);
        std::vector<SolveRequest> requests;
        for (std::size_t k = 0; k < review.Size(); ++k) {
            SolveRequest request = review.RequestFor(k);
            request.Budget.Milliseconds = kReviewMilliseconds;
            requests.push_back(std::move(request));
        }
        SolverWorker worker;
        const Clock::time_point start = Clock::now();
        worker.StartBatch(std::move(requests), 1);
        std::optional<SolverWorker::Answer> answer;
        for (Clock::time_point tick = start; !answer; answer = worker.Take()) {
            tick += kTick;
            std::this_thread::sleep_until(tick);
        }
        for (const SolveResult& result : answer->Results) review.TakeAnswer(result);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("moves=%zu ready_s=%.2f\n", moves.size(), seconds);
        slowest = std::max(slowest, seconds);
        slowestPer60 = std::max(slowestPer60, seconds * 60 / static_cast<double>(moves.size()));
        longest = std::max(longest, moves.size());
    }
    std::printf("games=%ld max_moves=%zu max_ready_s=%.2f max_s_per_60_moves=%.2f\n", games, longest, slowest,
                slowestPer60);
    return 0;
}
