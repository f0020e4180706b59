#pragma once
// SolverWorker: runs the solver on a thread of its own for the game screen,
// one request at a time. The screen hands it a request with a ticket number
// and later, on its tick, takes the answer for the ticket it still wants;
// a new request cancels the one running. The worker never touches the
// engine or takes its lock: it only fills a slot that Take empties, so
// ticks and input never wait for a search, and the destructor (cancel and
// join) may run under the engine lock.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "solver/solver.h"

namespace brixel {

class SolverWorker {
public:
    SolverWorker() = default;
    SolverWorker(const SolverWorker&) = delete;
    SolverWorker& operator=(const SolverWorker&) = delete;
    // Cancels the running search and joins the thread.
    ~SolverWorker();

    // Starts `request` under `ticket` (any number the caller chooses),
    // cancelling the search in progress and dropping an answer not yet
    // taken. Its OnBetter, if any, runs on the worker thread.
    void Start(SolveRequest request, std::uint64_t ticket);
    // Cancels the search in progress and drops any answer not yet taken.
    void Cancel();

    struct Answer {
        std::uint64_t Ticket = 0;
        SolveResult Result;
    };
    // The finished answer, if there is one; it is handed out once.
    std::optional<Answer> Take();
    // True while a request is queued or running.
    bool Busy();
    // Blocks until no request is queued or running (tests and shutdown).
    void WaitIdle();

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::thread thread_;
    std::optional<SolveRequest> queued_;
    std::uint64_t queuedTicket_ = 0;
    bool running_ = false;
    bool quit_ = false;
    std::atomic<bool> cancel_{false};
    std::optional<Answer> answer_;
};

}  // namespace brixel
