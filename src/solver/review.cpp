/*
 * Values a finished game in two passes. TakeAnswer runs once per position in playing order,
 * keeping the best line known there and handing the rest of a line that starts with the player's
 * move to the next call. After the last answer, Finish walks the moves backwards, because each
 * value builds on the one after it.
 */
#include "solver/review.h"

#include <algorithm>
#include <utility>

namespace brixel {

bool SameBlock(const Node& position, std::int32_t a, std::int32_t b, BlockScan& scan) {
    if (a < 0 || b < 0 || a >= BoardCells || b >= BoardCells || position.Board[a] == 0) return false;
    if (a == b) return true;
    Node scratch;
    std::copy(std::begin(position.Board), std::end(position.Board), std::begin(scratch.Board));
    scan.Clear();
    FloodBlock(scratch, a, position.Board[a], scan);
    const bool same = std::find(scratch.Cells.begin(), scratch.Cells.end(), b) != scratch.Cells.end();
    scan.Clear();
    return same;
}

GameReview::GameReview(std::vector<PlayedMove> moves, GameMode mode, std::vector<GameReply> replies)
    : moves_(std::move(moves)), mode_(mode), replies_(std::move(replies)) {
    best_.reserve(moves_.size());
    // Without moves TakeAnswer returns at once, so nothing else would call Finish.
    if (moves_.empty()) Finish();
}

SolveRequest GameReview::RequestFor(std::size_t k) const {
    SolveRequest request;
    if (k >= moves_.size()) return request;
    const PlayedMove& move = moves_[k];
    request.Position = move.Position;
    request.Mode = mode_;
    request.MovesMade = move.MovesMade;
    // Without this flag Solve would play out only the current turn of a "Computer" game.
    request.ToTheEnd = mode_ == GameMode::Computer;
    request.PlayerScore = move.PlayerScore;
    request.ComputerScore = move.ComputerScore;
    if (request.ToTheEnd) request.Replies = replies_;
    return request;
}

void GameReview::TakeAnswer(const SolveResult& result) {
    if (Done()) return;
    const PlayedMove& move = moves_[searched_];
    KnownLine found{result.Line, result.Line.empty() ? 0 : result.Score};
    // The lines known from here: the search's and the rest of one known a
    // move back that began with the player's move.
    const KnownLine* lines[] = {&found, &carried_};
    KnownLine best;
    const KnownLine* followed = nullptr;  // the best that begins with the player's move
    for (const KnownLine* line : lines) {
        if (line->Line.empty()) continue;
        // The empty check lets a first line scoring 0 or less be taken; on equal scores the
        // search's line stays.
        if (line->Score > best.Score || best.Line.empty()) best = *line;
        if (SameBlock(move.Position, line->Line.front(), move.Cell, scan_) &&
            (!followed || line->Score > followed->Score))
            followed = line;
    }
    KnownLine rest;
    // A line worth 50 whose first move earned 12 leaves a rest worth 38; a line of one move leaves
    // nothing to carry.
    if (followed && followed->Line.size() > 1)
        rest = {std::vector<std::int32_t>(followed->Line.begin() + 1, followed->Line.end()),
                followed->Score - move.Points};
    // `followed` may point at carried_ itself, so the rest is built apart before this overwrites
    // it.
    carried_ = std::move(rest);
    best_.push_back({best.Line.empty() ? -1 : best.Line.front(), best.Score});
    if (++searched_ == moves_.size()) Finish();
}

void GameReview::Finish() {
    values_.assign(moves_.size(), MoveValue{});
    std::int32_t next = 0;  // V(k + 1): nothing comes after the last move
    for (std::size_t k = moves_.size(); k-- > 0;) {
        MoveValue& value = values_[k];
        value.AfterYourMove = moves_[k].Points + next;
        // With 10 points earned and `next` 30, a best line of 45 gives away 5; one of 35 is raised
        // to 40 and gives away 0.
        value.BestFromHere = std::max(best_[k].Score, value.AfterYourMove);
        value.GivenAway = value.BestFromHere - value.AfterYourMove;
        value.BestCell = value.GivenAway > 0 ? best_[k].Cell : moves_[k].Cell;
        next = value.BestFromHere;
    }
    best_.clear();
    best_.shrink_to_fit();
    carried_ = {};
}

std::size_t GameReview::MostGivenAway() const {
    std::size_t worst = 0;
    // Starting from move 0, the strict comparison keeps the earliest of equals; without values the
    // result is also 0.
    for (std::size_t k = 1; k < values_.size(); ++k)
        if (values_[k].GivenAway > values_[worst].GivenAway) worst = k;
    return worst;
}

}  // namespace brixel
