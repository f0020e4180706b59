// The solver's help on its own: its jobs, which answers it takes, and what
// they bring. Answers are fed directly (Accept) where the search itself
// does not matter.

#include "game/solverhelp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brixel {
namespace {

// Two columns: a pair of 1 under a pair of 2, and a single 3 beside them.
GameState SmallGame() {
    GameState state;
    state.Mode = GameMode::Advanced;
    state.Position.Board[13 * BoardSide] = 2;
    state.Position.Board[13 * BoardSide + 1] = 2;
    state.Position.Board[14 * BoardSide] = 1;
    state.Position.Board[14 * BoardSide + 1] = 1;
    state.Position.Board[14 * BoardSide + 2] = 3;
    return state;
}

SolverWorker::Answer AnswerFor(const SolverHelp& help, std::int32_t score, std::vector<std::int32_t> line = {}) {
    SolverWorker::Answer answer;
    answer.Ticket = help.Ticket();
    answer.Result.Score = score;
    answer.Result.Line = std::move(line);
    return answer;
}

// A review of `moves` moves from the small game's position.
GameReview ReviewOf(std::size_t moves) {
    PlayedMove move;
    move.Position = SmallGame().Position;
    move.Cell = 14 * BoardSide;
    return GameReview(std::vector<PlayedMove>(moves, move), GameMode::Advanced);
}

TEST(SolverHelp, AHintIsSearchedOnceAndCountedWhenShown) {
    SolverHelp help;
    help.RequestHint(SmallGame(), 0);
    EXPECT_EQ(help.InHand(), SolverHelp::Job::Hint);
    help.WaitIdle();
    const SolverHelp::Arrival arrival = help.Poll();
    ASSERT_EQ(arrival.Of, SolverHelp::Job::Hint);
    // A cell of one of the two pairs, not the single 3.
    EXPECT_TRUE(arrival.HintCell / BoardSide >= 13 && arrival.HintCell % BoardSide <= 1) << arrival.HintCell;
    EXPECT_EQ(help.InHand(), SolverHelp::Job::None);
    help.ShowHint({13 * BoardSide + 1, 13 * BoardSide});
    EXPECT_EQ(help.HintCells(), (std::vector<std::int32_t>{13 * BoardSide, 13 * BoardSide + 1}));
    EXPECT_EQ(help.HintsUsed(), 1);
    // While it shows, no other is asked for.
    help.RequestHint(SmallGame(), 0);
    EXPECT_EQ(help.InHand(), SolverHelp::Job::None);
    help.ForgetHint();
    EXPECT_TRUE(help.HintCells().empty());
    EXPECT_EQ(help.HintsUsed(), 1) << "a hint once shown stays counted";
    help.Reset();
    EXPECT_EQ(help.HintsUsed(), 0);
}

// An answer for a job given up since is dropped, and the job that
// replaced it is not disturbed.
TEST(SolverHelp, AnAnswerForAJobGivenUpIsDropped) {
    struct Case {
        const char* name;
        void (*start)(SolverHelp&);
        void (*giveUp)(SolverHelp&);
        SolverHelp::Job after;
        SolverHelp::Job polled;  // what the worker's answer then brings
    };
    const Case cases[] = {
        {"hint, forgotten", [](SolverHelp& h) { h.RequestHint(SmallGame(), 0); }, [](SolverHelp& h) { h.ForgetHint(); },
         SolverHelp::Job::None, SolverHelp::Job::None},
        {"hint, new game", [](SolverHelp& h) { h.RequestHint(SmallGame(), 0); }, [](SolverHelp& h) { h.Reset(); },
         SolverHelp::Job::None, SolverHelp::Job::None},
        {"par, new game", [](SolverHelp& h) { h.StartPar(SmallGame().Position, GameMode::Simple, 0); },
         [](SolverHelp& h) { h.Reset(); }, SolverHelp::Job::None, SolverHelp::Job::None},
        {"par, screen closed", [](SolverHelp& h) { h.StartPar(SmallGame().Position, GameMode::Simple, 0); },
         [](SolverHelp& h) { h.Cancel(); }, SolverHelp::Job::Par, SolverHelp::Job::None},
        {"review, ended", [](SolverHelp& h) { h.StartReview(ReviewOf(2)); }, [](SolverHelp& h) { h.EndReview(); },
         SolverHelp::Job::None, SolverHelp::Job::None},
        {"hint, replaced by the par",
         [](SolverHelp& h) { h.RequestHint(SmallGame(), 0); },
         // Five pieces: the par's search ends long before its time is up.
         [](SolverHelp& h) { h.StartPar(SmallGame().Position, GameMode::Simple, 0); }, SolverHelp::Job::Par,
         SolverHelp::Job::Par},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolverHelp help;
        c.start(help);
        const SolverWorker::Answer stale = AnswerFor(help, 50, {14 * BoardSide});
        c.giveUp(help);
        EXPECT_EQ(help.Accept(stale).Of, SolverHelp::Job::None);
        EXPECT_EQ(help.InHand(), c.after);
        EXPECT_EQ(help.Par(), -1);
        help.WaitIdle();
        EXPECT_EQ(help.Poll().Of, c.polled);
    }
}

TEST(SolverHelp, TheParShowsItsProgressByTheClockUntilItsAnswer) {
    SolverHelp help;
    help.StartPar(SmallGame().Position, GameMode::Simple, 4000000000u);
    help.Cancel();  // the test's answer below, not the search's
    ASSERT_TRUE(help.ParSearching());
    struct Tick {
        std::uint32_t after;
        std::uint32_t percent;
    };
    // The clock wraps during this search.
    for (const Tick t : {Tick{0, 0}, Tick{900, 50}, Tick{1782, 99}, Tick{1800, 99}, Tick{400000000, 99}})
        EXPECT_EQ(help.ParPercent(4000000000u + t.after), t.percent) << t.after;
    const SolverHelp::Arrival arrival = help.Accept(AnswerFor(help, 70));
    EXPECT_EQ(arrival.Of, SolverHelp::Job::Par);
    EXPECT_EQ(help.Par(), 70);
    EXPECT_FALSE(help.ParSearching());
    EXPECT_EQ(help.InHand(), SolverHelp::Job::None);
}

TEST(SolverHelp, TheReviewStepsOnlyOnceEveryPositionIsSearched) {
    SolverHelp help;
    help.StartReview(ReviewOf(3));
    help.Cancel();
    ASSERT_TRUE(help.Reviewing());
    EXPECT_TRUE(help.ReviewSearching());
    EXPECT_FALSE(help.StepReview(1));
    // An answer short of a result leaves the review waiting.
    SolverWorker::Answer partial = AnswerFor(help, 0);
    partial.Results.resize(2);
    for (SolveResult& result : partial.Results) result.Line = {14 * BoardSide};
    EXPECT_EQ(help.Accept(partial).Of, SolverHelp::Job::None);
    EXPECT_FALSE(help.Review()->Done());
    EXPECT_FALSE(help.ShowReviewMove(1));

    help.Review()->TakeAnswer(partial.Results.front());
    ASSERT_TRUE(help.Review()->Done());
    struct Step {
        int delta;
        std::size_t at;
    };
    help.ShowReviewMove(0);
    for (const Step s : {Step{1, 1}, Step{5, 2}, Step{-1, 1}, Step{-7, 0}}) {
        EXPECT_TRUE(help.StepReview(s.delta));
        EXPECT_EQ(help.ReviewAt(), s.at) << s.delta;
    }
    EXPECT_TRUE(help.ShowReviewMove(99));
    EXPECT_EQ(help.ReviewAt(), 2u);
    help.EndReview();
    EXPECT_FALSE(help.Reviewing());
    EXPECT_EQ(help.Review(), nullptr);
}

// Searched by the worker: the review's answer shows the move that gave away
// most.
TEST(SolverHelp, TheReviewsAnswerShowsTheMoveThatGaveAwayMost) {
    SolverHelp help;
    help.StartReview(ReviewOf(2));
    help.WaitIdle();
    const SolverHelp::Arrival arrival = help.Poll();
    ASSERT_EQ(arrival.Of, SolverHelp::Job::Review);
    ASSERT_TRUE(help.Review()->Done());
    EXPECT_EQ(help.ReviewAt(), help.Review()->MostGivenAway());
    EXPECT_EQ(help.ReviewSearched(), 2u);
}

}  // namespace
}  // namespace brixel
