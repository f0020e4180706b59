// The review of a finished game: every position before one of the player's
// moves is searched on the solver's thread (solver/review.h makes the values
// agree), then the board steps through them showing the player's block, the
// solver's choice where the move gave points away, and the values.

#include <algorithm>
#include <string>

#include "engine/ocontrol.h"
#include "engine/otext.h"
#include "game/game.h"

namespace brixel {
namespace {

// The cell of the block whose removal turns `before` into `after`; -1 if none does.
std::int32_t MoveBetween(const Node& before, const Node& after, std::int32_t& size) {
    // Tries the block at each filled cell: floods it, removes it from a copy and compares the
    // whole board with `after`. The first match is returned, so the answer is the lowest-numbered
    // cell that works, not necessarily the one the player picked.
    Node scratch = before;
    ClearVisitMarks();
    for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
        scratch.Cells.clear();
        if (before.Board[cell] == 0) continue;
        const std::int32_t n = FloodBlock(scratch, cell, before.Board[cell]);
        // A lone cell is not a move. `size` is written only on a match, so the caller's value
        // stands when -1 is returned.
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
    const GameState& state = session_.State();
    if (!state.GameOver || session_.History().empty() || Animating()) return;
    // The par's search still running keeps the solver: the review waits for it.
    if (solver_.Reviewing() || solver_.InHand() == SolverHelp::Job::Par) return;
    ClearHint();
    const std::vector<HistoryEntry>& history = session_.History();
    // The player's moves ("Computer": the computer's are played between them).
    std::vector<PlayedMove> moves;
    std::vector<GameReply> replies;
    for (std::size_t i = 0; i < history.size(); ++i) {
        const Node& before = history[i].Position;
        const Node& after = i + 1 < history.size() ? history[i + 1].Position : state.Position;
        std::int32_t size = 0;
        const std::int32_t cell = MoveBetween(before, after, size);
        if (!history[i].ByPlayer) {
            GameReply reply;
            std::copy(std::begin(before.Board), std::end(before.Board), std::begin(reply.Board));
            reply.MinNumDel = before.MinNumDel;
            reply.MaxNumDel = before.MaxNumDel;
            reply.Cell = cell;
            replies.push_back(reply);
            continue;
        }
        PlayedMove move;
        move.Position = before;
        move.Cell = cell;
        move.MovesMade = static_cast<std::int32_t>(i);
        move.PlayerScore = history[i].PlayerScore;
        move.ComputerScore = history[i].ComputerScore;
        moves.push_back(std::move(move));
    }
    if (moves.empty()) return;
    // What each move earned up to the player's next: the block's points, the
    // end's bonus with the last.
    for (std::size_t k = 0; k < moves.size(); ++k) {
        const std::int32_t next = k + 1 < moves.size() ? moves[k + 1].PlayerScore : state.PlayerScore;
        moves[k].Points = next - moves[k].PlayerScore;
    }
    solver_.StartReview(GameReview(std::move(moves), state.Mode, std::move(replies)));
    ShowButtonStates();
    block_.clear();
    if (IsLiveGraph(hintButton_)) hintButton_->SetVisible(false);
    ShowReviewProgress(0);
}

void OAssemblerWindow::ShowReviewProgress(std::size_t searched) {
    const std::size_t moves = solver_.Review()->Size();
    SetString(solverText_, "Looking at your game: move " + std::to_string(std::min(searched + 1, moves)) + " of " +
                              std::to_string(moves) + "...");
    SetString(reviewText_, "");
    ShowSolverBar(true);
}

void OAssemblerWindow::StepReview(int delta) {
    if (solver_.StepReview(delta)) ShowReviewStep();
}

void OAssemblerWindow::ShowReviewStep() {
    for (OGraph* mark : reviewMarks_) {
        if (IsLiveGraph(mark)) mark->Release();
    }
    reviewMarks_.clear();
    const GameReview& review = *solver_.Review();
    const std::size_t at = solver_.ReviewAt();
    const PlayedMove& move = review.Moves()[at];
    const MoveValue& value = review.Values()[at];
    Sprites.Rebuild(move.Position.Board, SkinTemplate);
    const auto blockOf = [&move](std::int32_t cell) {
        Node scratch = move.Position;
        ClearVisitMarks();
        if (cell >= 0) FloodBlock(scratch, cell, move.Position.Board[cell]);
        ClearVisitMarks();
        return scratch.Cells;
    };
    OutlineBlock(blockOf(move.Cell), false, reviewMarks_);
    if (value.GivenAway > 0) OutlineBlock(blockOf(value.BestCell), true, reviewMarks_);

    // The panel shows the position: its score, the move's points (in
    // "Computer" the computer's score), its pieces.
    SetNumber(ScoreText, move.PlayerScore);
    SetNumber(PointsText, session_.State().Mode == GameMode::Computer ? move.ComputerScore : move.Points);
    std::int32_t counts[ColourCount] = {};
    for (const std::int8_t piece : move.Position.Board)
        if (piece > 0) ++counts[piece - 1];
    for (int k = 0; k < ColourCount; ++k) SetNumber(ColourCountTexts[k], counts[k]);

    // The first line stays left of the board number: what the gold outline
    // is goes to the end of the second.
    std::string line = "Move " + std::to_string(at + 1) + " of " + std::to_string(review.Size()) + ": ";
    std::string figures = "Best from here ";
    figures.append(std::to_string(value.BestFromHere)).append(" - after your move at best ");
    figures.append(std::to_string(value.AfterYourMove));
    if (value.GivenAway == 0) {
        line += "as good as the solver's";
    } else {
        line += "given away " + std::to_string(value.GivenAway);
        figures += " (the solver's move in gold)";
    }
    SetString(solverText_, line);
    SetString(reviewText_, figures);
    // As short as the status line's room on the display.
    SetString(StatusText, "Left/Right; Esc: back");
    ShowSolverBar(true);
}

void OAssemblerWindow::EndReview() {
    if (!solver_.Reviewing()) return;
    solver_.EndReview();
    for (OGraph* mark : reviewMarks_) {
        if (IsLiveGraph(mark)) mark->Release();
    }
    reviewMarks_.clear();
    SetString(reviewText_, "");
    if (IsLiveGraph(hintButton_)) hintButton_->SetVisible(true);
    RebuildSprites();
    UpdateStatus();
    SetString(StatusText, "Game Over!");
    ShowSolverText();
}

}  // namespace brixel
