#pragma once
// The review of a finished game: what the best line found from each position
// before one of the player's moves was worth, and what each move gave away.
//
// For the position before the player's k-th move, V(k) is the best score of
// a line from there to the end that is known: the points still to come,
// the clear bonus included. The values are made to agree with each other:
//   - a line from the next position, after the player's move, is a line from
//     this one too, so V(k) >= p(k) + V(k + 1), where p(k) is what the move
//     earned (the last move with the game's end bonus);
//   - when the player's move is the first move of a line known here (the
//     search's, or one carried from a move back), the rest of that line is a
//     line from the next position, so the next position's value is at least
//     that rest; a move that is the first of the best line gives away 0.
// The points given away at move k are V(k) - p(k) - V(k + 1), never below 0.
//
// In "Computer" games the moves are the player's alone and a line runs to
// the game's end with the computer's turns played between (solver.h,
// SolveRequest::ToTheEnd), the computer moving as it did in the game
// wherever a line reaches a position of the game (the replies given to the
// review). So the player's move leads to the next position the review has,
// after the computer's actual reply, and both rules above hold as they do
// in the other modes.
//
// The searches themselves are the caller's (one Solve per position, in
// order, on whatever thread it likes): the review asks for each position in
// turn and takes the answers.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rules/cubes.h"
#include "solver/solver.h"

namespace brixel {

// One of the player's moves in a finished game.
struct PlayedMove {
    Node Position;              // before the move (its block window as played)
    std::int32_t Cell = -1;     // a cell of the block the player removed
    std::int32_t Points = 0;    // what the move earned, the end bonus on the last
    std::int32_t MovesMade = 0; // moves made in the game before this one
    // "Computer" games: the scores before the move (the end's bonus hangs on
    // them).
    std::int32_t PlayerScore = 0;
    std::int32_t ComputerScore = 0;
};

// The review's figures for one move, all in points.
struct MoveValue {
    std::int32_t BestFromHere = 0;     // V(k)
    std::int32_t AfterYourMove = 0;    // p(k) + V(k + 1): the best after the player's move
    std::int32_t GivenAway = 0;        // BestFromHere - AfterYourMove
    // The first move of the best line: a cell of the player's block when the
    // move gave nothing away.
    std::int32_t BestCell = -1;
};

class GameReview {
public:
    // `replies`: in "Computer" games, the computer's moves of the game.
    GameReview(std::vector<PlayedMove> moves, GameMode mode, std::vector<GameReply> replies = {});

    // The moves searched so far, and all of them.
    std::size_t Searched() const { return searched_; }
    std::size_t Size() const { return moves_.size(); }
    bool Done() const { return searched_ == moves_.size(); }

    // The request for the position before move k (Position, Mode,
    // MovesMade; the budget, seed, threads and callback are the caller's).
    // Each depends on the move alone, so all may be searched before any
    // answer is taken.
    SolveRequest RequestFor(std::size_t k) const;
    // The request for the next position to search; only while not Done.
    SolveRequest NextRequest() const { return RequestFor(searched_); }
    // The search's answer for the position NextRequest named.
    void TakeAnswer(const SolveResult& result);

    // Once Done: one value per move, and the first move that gave away most.
    const std::vector<MoveValue>& Values() const { return values_; }
    std::size_t MostGivenAway() const;
    const std::vector<PlayedMove>& Moves() const { return moves_; }

private:
    struct KnownLine {
        std::vector<std::int32_t> Line;
        std::int32_t Score = 0;
    };
    void Finish();

    std::vector<PlayedMove> moves_;
    GameMode mode_;
    std::vector<GameReply> replies_;
    BlockScan scan_;  // a review's own: it may run on any thread
    std::size_t searched_ = 0;
    struct BestKnown {
        std::int32_t Cell = -1;  // its first move
        std::int32_t Score = 0;
    };
    // The best line known from each position searched so far.
    std::vector<BestKnown> best_;
    // The rest of the best line known from the last position searched that
    // began with the player's move there: a line from the next position.
    KnownLine carried_;
    std::vector<MoveValue> values_;
};

// Whether `a` and `b` are cells of the same block of `position`, found with
// `scan` (by default the rules' shared marks, whose callers are serialised:
// rules/cubes.h).
bool SameBlock(const Node& position, std::int32_t a, std::int32_t b, BlockScan& scan = BlockScan::Shared());

}  // namespace brixel
