#pragma once
// SolverWorker: runs the solver on a thread of its own for the game screen,
// one request (or one batch of requests, searched in turn) at a time. The
// screen hands it a request with a ticket number and later, on its tick,
// takes the answer for the ticket it still wants; a new request cancels the
// one running. The worker never touches the
// engine or takes its lock: it only fills a slot that Take empties, so
// ticks and input never wait for a search, and the destructor (cancel and
// join) may run under the engine lock.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "solver/solver.h"

namespace brixel {

class SolverWorker {
public:
    // onAnswer, if any, runs on the worker's thread each time an answer is
    // left for Take (without the worker's lock): the screen's tick is woken
    // to take it at once.
    explicit SolverWorker(std::function<void()> onAnswer = {}) : onAnswer_(std::move(onAnswer)) {}
    SolverWorker(const SolverWorker&) = delete;
    SolverWorker& operator=(const SolverWorker&) = delete;
    // Cancels the running search and joins the thread.
    ~SolverWorker();

    // Starts `request` under `ticket` (any number the caller chooses),
    // cancelling the search in progress and dropping an answer not yet
    // taken. Its OnBetter, if any, runs on the worker thread.
    void Start(SolveRequest request, std::uint64_t ticket);
    // The same for several requests, searched one after the other without
    // waiting for a tick between them; one answer holds all their results.
    void StartBatch(std::vector<SolveRequest> requests, std::uint64_t ticket);
    // Cancels the search in progress and drops any answer not yet taken.
    void Cancel();

    struct Answer {
        std::uint64_t Ticket = 0;
        SolveResult Result;                // the (last) request's
        std::vector<SolveResult> Results;  // each request's, in order
    };
    // The finished answer, if there is one; it is handed out once.
    std::optional<Answer> Take();
    // True while a request is queued or running.
    bool Busy();
    // How many requests of the batch running (or last run) have been searched.
    std::size_t Searched() const { return searched_.load(); }
    // Blocks until no request is queued or running (tests and shutdown).
    void WaitIdle();

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::thread thread_;
    std::optional<std::vector<SolveRequest>> queued_;
    std::uint64_t queuedTicket_ = 0;
    bool running_ = false;
    bool quit_ = false;
    std::atomic<bool> cancel_{false};
    std::atomic<std::size_t> searched_{0};
    std::optional<Answer> answer_;
    const std::function<void()> onAnswer_;
};

}  // namespace brixel
