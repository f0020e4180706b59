// The review of a finished game: every position before one of the player's
// moves is searched on the solver's thread, then the board steps through
// them showing the player's block and the solver's choice, and what each
// line reached from there.

#include <algorithm>
#include <string>

#include "engine/ocontrol.h"
#include "engine/otext.h"
#include "game/game.h"

namespace brixel {
namespace {

// Each position's share of the search; a game of 60 moves takes 3 s.
constexpr std::int64_t kReviewMilliseconds = 50;

// The cell of the block whose removal turns `before` into `after`; -1 if none does.
std::int32_t MoveBetween(const Node& before, const Node& after, std::int32_t& size) {
    Node scratch = before;
    ClearVisitMarks();
    for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
        scratch.Cells.clear();
        if (before.Board[cell] == 0) continue;
        const std::int32_t n = FloodBlock(scratch, cell, before.Board[cell]);
        if (n < 2) continue;
        Node removed = before;
        removed.Cells = scratch.Cells;
        RemoveCells(removed);
        if (std::equal(std::begin(removed.Board), std::end(removed.Board), std::begin(after.Board))) {
            size = n;
            return cell;
        }
    }
    ClearVisitMarks();
    return -1;
}

}  // namespace

void OAssemblerWindow::StartReview() {
    const GameState& state = Session.State();
    if (!state.GameOver || state.Mode == GameMode::Computer || Session.History().empty() || Animating()) return;
    // The par's search still running keeps the solver: the review waits for it.
    if (Reviewing || Job == SolverJob::Par) return;
    ClearHint();
    Review.clear();
    const std::vector<HistoryEntry>& history = Session.History();
    for (std::size_t i = 0; i < history.size(); ++i) {
        ReviewMove move;
        move.Position = history[i].Position;
        move.ScoreBefore = history[i].PlayerScore;
        const Node& after = i + 1 < history.size() ? history[i + 1].Position : state.Position;
        std::int32_t size = 0;
        move.Cell = MoveBetween(move.Position, after, size);
        move.Points = ScoreForBlock(size, state.Mode);
        Review.push_back(std::move(move));
    }
    Reviewing = true;
    ShowButtonStates();
    ReviewAt = 0;
    ReviewSearched = 0;
    Block.clear();
    if (IsLiveGraph(HintButton)) HintButton->SetVisible(false);
    SearchNextReviewPosition();
}

void OAssemblerWindow::SearchNextReviewPosition() {
    if (ReviewSearched >= Review.size()) {
        // The move that gave away most comes first.
        std::size_t worst = 0;
        std::int32_t most = -1;
        for (std::size_t i = 0; i < Review.size(); ++i) {
            const std::int32_t after = i + 1 < Review.size() ? Review[i + 1].Best : 0;
            const std::int32_t lost = Review[i].Best - Review[i].Points - after;
            if (lost > most) {
                most = lost;
                worst = i;
            }
        }
        ReviewAt = worst;
        ShowReviewStep();
        return;
    }
    const ReviewMove& move = Review[ReviewSearched];
    SolveRequest request;
    request.Position = move.Position;
    request.Mode = Session.State().Mode;
    request.MovesMade = static_cast<std::int32_t>(ReviewSearched);
    request.Budget.Milliseconds = kReviewMilliseconds;
    // The default: every processor but one, left to the tick thread.
    request.Threads = 0;
    Job = SolverJob::Review;
    Solver.Start(std::move(request), ++SolverTicket);
    SetString(SolverText, "Looking at your game: move " + std::to_string(ReviewSearched + 1) + " of " +
                              std::to_string(Review.size()) + "...");
    SetString(ReviewText, "");
    if (IsLiveGraph(SolverBar)) SolverBar->SetVisible(true);
}

void OAssemblerWindow::ReviewAnswer(const SolveResult& result) {
    if (!Reviewing || ReviewSearched >= Review.size()) return;
    ReviewMove& move = Review[ReviewSearched];
    // The player's own line is a line too: from here it reached the final
    // score, whatever the search found.
    const std::int32_t played = Session.State().PlayerScore - move.ScoreBefore;
    move.Best = std::max(result.Score, played);
    move.SolverCell = result.Score >= played && !result.Line.empty() ? result.Line.front() : move.Cell;
    ++ReviewSearched;
    SearchNextReviewPosition();
}

void OAssemblerWindow::StepReview(int delta) {
    if (!Reviewing || ReviewSearched < Review.size()) return;
    const auto last = static_cast<std::int32_t>(Review.size()) - 1;
    ReviewAt = static_cast<std::size_t>(std::clamp(static_cast<std::int32_t>(ReviewAt) + delta, 0, last));
    ShowReviewStep();
}

void OAssemblerWindow::ShowReviewStep() {
    for (OGraph* mark : ReviewMarks) {
        if (IsLiveGraph(mark)) mark->Release();
    }
    ReviewMarks.clear();
    const ReviewMove& move = Review[ReviewAt];
    SpritesFromBoard(&move.Position);
    const auto blockOf = [&move](std::int32_t cell) {
        Node scratch = move.Position;
        ClearVisitMarks();
        if (cell >= 0) FloodBlock(scratch, cell, move.Position.Board[cell]);
        ClearVisitMarks();
        return scratch.Cells;
    };
    const std::vector<std::int32_t> mine = blockOf(move.Cell);
    const std::vector<std::int32_t> best = blockOf(move.SolverCell);
    const bool same = std::find(best.begin(), best.end(), move.Cell) != best.end();
    OutlineBlock(mine, false, ReviewMarks);
    if (!same) OutlineBlock(best, true, ReviewMarks);

    const std::int32_t after = ReviewAt + 1 < Review.size() ? Review[ReviewAt + 1].Best : 0;
    const std::int32_t lost = std::max(0, move.Best - move.Points - after);
    const std::int32_t yours = Session.State().PlayerScore;
    const std::int32_t solvers = move.ScoreBefore + move.Best;
    std::string line = "Move " + std::to_string(ReviewAt + 1) + " of " + std::to_string(Review.size()) + ": ";
    if (lost == 0) {
        line += same ? "the solver's move too" : "as good as the solver's";
    } else {
        line += "gave away " + std::to_string(lost) + " points";
    }
    SetString(SolverText, line);
    SetString(ReviewText, "Yours (white): " + std::to_string(yours) + " - solver's (gold): " + std::to_string(solvers));
    SetString(StatusText, "Left/Right: moves; Esc: back");
    if (IsLiveGraph(SolverBar)) SolverBar->SetVisible(true);
}

void OAssemblerWindow::EndReview() {
    if (!Reviewing) return;
    Reviewing = false;
    if (Job == SolverJob::Review) {
        Solver.Cancel();
        ++SolverTicket;
        Job = SolverJob::None;
    }
    for (OGraph* mark : ReviewMarks) {
        if (IsLiveGraph(mark)) mark->Release();
    }
    ReviewMarks.clear();
    Review.clear();
    SetString(ReviewText, "");
    if (IsLiveGraph(HintButton)) HintButton->SetVisible(true);
    RebuildSprites();
    UpdateStatus();
    SetString(StatusText, "Game Over!");
    ShowSolverText();
}

}  // namespace brixel
