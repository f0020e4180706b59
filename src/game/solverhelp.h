#pragma once
// SolverHelp: what the solver does for the game screen, without drawing any
// of it. The hint (the block the solver recommends during a game), the par
// (after a "Simple" or "Advanced" game, the best score the solver finds for
// the dealt board) and the review (every position before one of the
// player's moves, searched at once, then stepped through). One job is in
// hand at a time, searched on the worker's thread (solverworker.h); the
// screen's tick takes its answer through Poll, and an answer for a job given
// up since is dropped.
//
// Used under the engine lock only; the worker never takes it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "game/solverworker.h"
#include "rules/cubes.h"
#include "solver/review.h"

namespace brixel {

class SolverHelp {
public:
    enum class Job { None, Hint, Par, Review };

    // onAnswer runs on the worker's thread when an answer is left for Poll.
    explicit SolverHelp(std::function<void()> onAnswer = {}) : worker_(std::move(onAnswer)) {}

    // The job whose answer is awaited.
    Job InHand() const { return job_; }

    // The hint. Asks for the best block of `state`'s position, `movesMade`
    // moves into the game; nothing while a hint shows or one is searched.
    void RequestHint(const GameState& state, std::int32_t movesMade);
    // The hinted block once shown (ShowHint), sorted ascending; else empty.
    const std::vector<std::int32_t>& HintCells() const { return hintCells_; }
    // Shows `cells` as the hint and counts it.
    void ShowHint(std::vector<std::int32_t> cells);
    // Hints shown in the game in progress; a game with hints enters no top ten.
    std::int32_t HintsUsed() const { return hintsUsed_; }
    // Forgets the hint shown and gives up one being searched: the position
    // it was asked for is gone.
    void ForgetHint();

    // The par: unknown (-1) until the search of the dealt board answers.
    std::int32_t Par() const { return par_; }
    void ForgetPar() { par_ = -1; }
    // Searches the par of `dealt`, the position before the first move, from
    // `now` (milliseconds of the platform clock).
    void StartPar(const Node& dealt, GameMode mode, std::uint32_t now);
    // True while the par is searched; its progress by the clock then, 0 to
    // 99 %, the search ending when its time is up.
    bool ParSearching() const { return job_ == Job::Par && par_ < 0; }
    std::uint32_t ParPercent(std::uint32_t now) const;

    // The review. Searches every position of `review` at once.
    void StartReview(GameReview review);
    bool Reviewing() const { return review_.has_value(); }
    // True while the review's positions are searched.
    bool ReviewSearching() const { return job_ == Job::Review && review_; }
    // How many of its positions have been searched.
    std::size_t ReviewSearched() const { return worker_.Searched(); }
    // The review in progress, or nullptr.
    GameReview* Review() { return review_ ? &*review_ : nullptr; }
    const GameReview* Review() const { return review_ ? &*review_ : nullptr; }
    // The move shown, once every position has been searched.
    std::size_t ReviewAt() const { return reviewAt_; }
    // Shows move `at` (clamped to the moves), or the one `delta` moves from
    // the one shown; false, and nothing changes, before every position has
    // been searched.
    bool ShowReviewMove(std::size_t at);
    bool StepReview(int delta);
    void EndReview();

    // A new game: every search given up, no hint, no par, no hints used.
    void Reset();
    // Gives up the search in hand and drops an answer not yet taken; the
    // job stays in hand until another starts.
    void Cancel();

    // What an answer brought: nothing (no answer, one given up, or a review
    // not yet complete); the par (Par); the review's values, with the move
    // that gave away most shown (ReviewAt); or the hint's first cell, which
    // the screen shows (ShowHint) if its block may still be removed.
    struct Arrival {
        Job Of = Job::None;
        std::int32_t HintCell = -1;
    };
    // Takes the worker's answer, if one has come.
    Arrival Poll();
    // Takes `answer` as if the worker had left it: dropped unless its ticket
    // is that of the job in hand (Ticket).
    Arrival Accept(const SolverWorker::Answer& answer);
    std::uint64_t Ticket() const { return ticket_; }

    // Blocks until the worker is idle (tests and shutdown).
    void WaitIdle() { worker_.WaitIdle(); }

private:
    void GiveUp(Job job);

    SolverWorker worker_;
    Job job_ = Job::None;
    std::uint64_t ticket_ = 0;
    std::vector<std::int32_t> hintCells_;
    std::int32_t hintsUsed_ = 0;
    std::int32_t par_ = -1;
    std::uint32_t parStarted_ = 0;
    std::optional<GameReview> review_;
    std::size_t reviewAt_ = 0;
};

}  // namespace brixel
