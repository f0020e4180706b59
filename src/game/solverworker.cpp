/*
 * Passes batches of solver requests to one background thread and leaves at most one finished
 * answer for the caller. A batch goes from the queue slot into Loop, through Solve, and out to the
 * answer slot under the ticket it came with. One mutex guards both slots and the running flag; the
 * search runs without it and hears of a cancel through an atomic flag.
 */
#include "game/solverworker.h"

#include <utility>

#include "platform/platform.h"

namespace brixel {

SolverWorker::~SolverWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so Loop cannot test its wait condition just before this and then
        // sleep through the notify.
        quit_ = true;
        queued_.reset();
        cancel_.store(true);
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void SolverWorker::Start(SolveRequest request, std::uint64_t ticket) {
    std::vector<SolveRequest> one;
    one.push_back(std::move(request));
    StartBatch(std::move(one), ticket);
}

void SolverWorker::StartBatch(std::vector<SolveRequest> requests, std::uint64_t ticket) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_ = std::move(requests);
        queuedTicket_ = ticket;
        answer_.reset();
        // The search running, if any, is out of date.
        if (running_) cancel_.store(true);
        if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    }
    wake_.notify_all();
}

void SolverWorker::Cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.reset();
    answer_.reset();
    if (running_) cancel_.store(true);
    if (!running_) idle_.notify_all();
}

std::optional<SolverWorker::Answer> SolverWorker::Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<Answer> answer = std::move(answer_);
    // Moving from an optional leaves it engaged, so without the reset the next call would return a
    // moved-from answer.
    answer_.reset();
    return answer;
}

bool SolverWorker::Busy() {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_ || queued_.has_value();
}

void SolverWorker::WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return !running_ && !queued_.has_value(); });
}

void SolverWorker::Loop() {
    platform::ThreadStarted();
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return quit_ || queued_.has_value(); });
        if (quit_) break;
        std::vector<SolveRequest> requests = std::move(*queued_);
        queued_.reset();
        const std::uint64_t ticket = queuedTicket_;
        running_ = true;
        // Cleared in the same locked step that sets running_, so a cancel arriving after the
        // unlock is not wiped.
        cancel_.store(false);
        searched_.store(0);
        lock.unlock();
        std::vector<SolveResult> results;
        results.reserve(requests.size());
        for (SolveRequest& request : requests) {
            if (cancel_.load()) break;
            request.Budget.Cancel = &cancel_;
            // The search's own threads sleep whole on the web, as this one does.
            request.OnThreadStart = [] { platform::ThreadStarted(); };
            results.push_back(Solve(request));
            searched_.fetch_add(1);
        }
        lock.lock();
        running_ = false;
        // A cancelled search's answer is for a position no longer wanted.
        if (!cancel_.load() && !queued_.has_value() && results.size() == requests.size()) {
            // Braced initialisers are evaluated left to right, so back() is copied before results
            // is moved away. An empty batch also gets here, with 0 results for 0 requests, and
            // yields a default Result.
            Answer answer{ticket, results.empty() ? SolveResult{} : results.back(), std::move(results)};
            answer_ = std::move(answer);
            if (onAnswer_) {
                // Unlocked because the callback may call Take or Start, which lock mutex_
                // themselves. A batch it starts is seen by the check below, which then leaves
                // WaitIdle waiting.
                lock.unlock();
                onAnswer_();
                lock.lock();
            }
        }
        if (!queued_.has_value()) idle_.notify_all();
    }
    running_ = false;
    idle_.notify_all();
}

}  // namespace brixel
