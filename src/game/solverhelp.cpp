#include "game/solverhelp.h"

#include <algorithm>

namespace brixel {
namespace {

// A hint is shown on the first tick after its search ends: this budget plus
// at most one tick period (83 ms) keeps it within 150 ms of the request.
constexpr std::int64_t kHintMilliseconds = 30;
// The par shows on the first tick after its search: within 2 s of the end.
constexpr std::int64_t kParMilliseconds = 1800;
// Each position's share of the review, all searched in one go: a game of
// 60 moves is ready in under 3 s.
constexpr std::int64_t kReviewMilliseconds = 45;

}  // namespace

void SolverHelp::GiveUp(Job job) {
    if (job_ != job) return;
    worker_.Cancel();
    ++ticket_;
    job_ = Job::None;
}

void SolverHelp::RequestHint(const GameState& state, std::int32_t movesMade) {
    if (!hintCells_.empty() || (job_ == Job::Hint && worker_.Busy())) return;
    SolveRequest request;
    request.Position = state.Position;
    request.Position.Children.clear();
    request.Position.Cells.clear();
    request.Mode = state.Mode;
    request.MovesMade = movesMade;
    request.Budget.Milliseconds = kHintMilliseconds;
    // One thread: a search this short shares little, and starting the
    // others would add to the hint's wait (bench/hint_bench.cpp).
    request.Threads = 1;
    job_ = Job::Hint;
    worker_.Start(std::move(request), ++ticket_);
}

void SolverHelp::ShowHint(std::vector<std::int32_t> cells) {
    hintCells_ = std::move(cells);
    std::sort(hintCells_.begin(), hintCells_.end());
    hintsUsed_ += 1;
}

void SolverHelp::ForgetHint() {
    hintCells_.clear();
    GiveUp(Job::Hint);
}

void SolverHelp::StartPar(const Node& dealt, GameMode mode, std::uint32_t now) {
    par_ = -1;
    SolveRequest request;
    request.Position = dealt;
    request.Mode = mode;
    request.Budget.Milliseconds = kParMilliseconds;
    // The default: every processor but one, left to the tick thread.
    request.Threads = 0;
    job_ = Job::Par;
    parStarted_ = now;
    worker_.Start(std::move(request), ++ticket_);
}

std::uint32_t SolverHelp::ParPercent(std::uint32_t now) const {
    return std::min<std::uint32_t>(99, (now - parStarted_) * 100 / kParMilliseconds);
}

void SolverHelp::StartReview(GameReview review) {
    review_.emplace(std::move(review));
    reviewAt_ = 0;
    std::vector<SolveRequest> requests;
    for (std::size_t k = 0; k < review_->Size(); ++k) {
        SolveRequest request = review_->RequestFor(k);
        request.Budget.Milliseconds = kReviewMilliseconds;
        // The solver's own threads: every processor but one.
        request.Threads = 0;
        requests.push_back(std::move(request));
    }
    job_ = Job::Review;
    worker_.StartBatch(std::move(requests), ++ticket_);
}

bool SolverHelp::ShowReviewMove(std::size_t at) {
    if (!review_ || !review_->Done()) return false;
    reviewAt_ = std::min(at, review_->Size() - 1);
    return true;
}

bool SolverHelp::StepReview(int delta) {
    if (!review_ || !review_->Done()) return false;
    const auto last = static_cast<std::int32_t>(review_->Size()) - 1;
    return ShowReviewMove(
        static_cast<std::size_t>(std::clamp(static_cast<std::int32_t>(reviewAt_) + delta, 0, last)));
}

void SolverHelp::EndReview() {
    GiveUp(Job::Review);
    review_.reset();
}

void SolverHelp::Reset() {
    worker_.Cancel();
    ++ticket_;
    job_ = Job::None;
    hintCells_.clear();
    hintsUsed_ = 0;
    par_ = -1;
}

void SolverHelp::Cancel() {
    worker_.Cancel();
    ++ticket_;
}

SolverHelp::Arrival SolverHelp::Poll() {
    std::optional<SolverWorker::Answer> answer = worker_.Take();
    if (!answer) return {};
    return Accept(*answer);
}

SolverHelp::Arrival SolverHelp::Accept(const SolverWorker::Answer& answer) {
    if (answer.Ticket != ticket_) return {};
    const Job job = job_;
    job_ = Job::None;
    switch (job) {
        case Job::Review:
            if (!review_ || review_->Done()) return {};
            for (const SolveResult& result : answer.Results) review_->TakeAnswer(result);
            if (!review_->Done()) return {};
            reviewAt_ = review_->MostGivenAway();
            return {Job::Review};
        case Job::Par:
            par_ = answer.Result.Score;
            return {Job::Par};
        case Job::Hint:
            if (answer.Result.Line.empty()) return {};
            return {Job::Hint, answer.Result.Line.front()};
        case Job::None: break;
    }
    return {};
}

}  // namespace brixel
