#pragma once
// The solver: the best line of play it can find from a position, for a hint,
// the par of a board and the review of a game, and (for its tools) in the
// standard scoring by which solvers of this game are compared. It knows the
// rules (rules/cubes.h) and nothing above them: no engine or platform.
// Whoever wants it off the calling thread runs it on a thread of its own and
// stops it through SolveBudget::Cancel.
//
// Threads: a search runs on SolveRequest::Threads threads, the calling one
// among them; the others are started when work is first shared out and
// joined before Solve returns, so none outlives a search. Each move of a
// beam with 64 positions or more has the valuing of its positions' children
// shared out in pieces of 16 positions, taken in as one thread would have
// made them: the same candidates in the same order, the same positions
// counted. With threads to share, the first moves of "Advanced" (and the
// standard scoring) are searched side by side (see below), each a search of
// its own on one thread with an equal part of the positions and of the time
// left, as many at once as there are threads; their lines are offered in
// the order of the moves.
//
// "Simple", "Advanced" and standard positions are searched to the end of
// the game by beam searches of doubling width (1, 2, 4 ...), each over the
// whole game: an answer exists after the first and improves as long as the
// budget lasts.
// Once the rest of a bounded budget holds little more than the next
// doubling, one last run takes as wide a beam as the rest is expected to
// hold (at most 8192 lines kept per move, then again with other tie-breaks),
// and narrows it for its last moves if it would not end in time.
// In "Advanced" mode and the standard scoring, which keep a colour for a
// last large block, with a budget, the search from the position takes the
// first fifth; then, where the rest holds enough, each first move is searched
// on its own with an equal share, and the four that found most are searched
// again with the rest; positions nearly equal in value are told apart by a
// small offset drawn from the board and the seed, so that these searches
// differ.
// In "Simple" mode a best line that leaves pieces has its last moves searched
// again exhaustively, for a line that clears the board (at most 250 000
// positions, 10 MB, once the beam's memory is freed).
// The player's side of a "Computer" turn is searched exhaustively (the
// opponent's search): the rest of the turn, growing blocks only. With
// SolveRequest::ToTheEnd a "Computer" position is searched to the game's
// end instead: the player's moves chosen by nested rollouts (each removable
// block tried, the game played out, the best line kept and followed), the
// computer's turns played between as its own search plays them: as it did
// in the game where a line reaches a position of the game
// (SolveRequest::Replies), elsewhere the first of its equally good blocks
// (the game takes any of them).
//
// Deterministic: the same position, mode, seed, node budget and thread
// count give the same line; in "Simple" mode (which has no first moves
// searched side by side) the line is the same on any number of threads.
// With a time budget
// the widths follow the speed measured, so lines may differ from one search
// to the next.
// Its memory is bounded by the widest beam, whatever the budget, the
// position and the threads: at most 49 MB (the candidates of one move, the
// lines' records, two generations of states), each list reserved at its
// bound. Searches side by side share that bound: each beam is at most
// 8192 / k lines wide when k run at once. Each thread adds a few kilobytes
// of its own for valuing positions, and its stack.

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "rules/cubes.h"

namespace brixel {

struct SolveBudget {
    // Positions to value at most; 0 is no limit.
    std::int64_t Nodes = 0;
    // Steady-clock milliseconds at most; 0 is no limit, and so is in effect
    // a budget longer than the clock counts (about 292 years). The search
    // stops within about a millisecond of it.
    std::int64_t Milliseconds = 0;
    // Set from another thread to stop the search; read between positions (by
    // every thread of the search) and every fraction of a millisecond while a
    // wide beam's candidates are ordered and advanced, so the search returns
    // within a millisecond of it once its threads run.
    const std::atomic<bool>* Cancel = nullptr;
};

struct SolveResult {
    // The cell clicked for each move: any cell of the block, in the position
    // before that move (cell = row * 15 + column).
    std::vector<std::int32_t> Line;
    // What the line scores from the position: the points of its blocks in the
    // mode, plus the clear bonus of "Simple" mode or of the standard scoring
    // if it clears the board.
    std::int32_t Score = 0;
    // Positions valued so far.
    std::int64_t Nodes = 0;
    // True when the search covered every line ("Computer" turns, positions
    // without a move): no budget would find a better one.
    bool Exhaustive = false;
};

// A move the computer made in a "Computer" game: its position (the board
// and the block window) and a cell of the block it removed.
struct GameReply {
    std::int8_t Board[BoardCells] = {};
    std::int32_t MinNumDel = 2;
    std::int32_t MaxNumDel = 2;
    std::int32_t Cell = -1;
};

struct SolveRequest {
    // The board and, for a "Computer" turn, its block window (MinNumDel,
    // MaxNumDel). Boards that have not settled (rules/packedboard.h) have
    // no line.
    Node Position;
    GameMode Mode = GameMode::Simple;
    // Moves made in the game before this position: the clear bonus of
    // "Simple" mode shrinks with every move.
    std::int32_t MovesMade = 0;
    std::uint32_t Seed = 1;
    SolveBudget Budget;
    // Threads the search may run on, the calling one among them; 0 is
    // DefaultSolveThreads(), and more than MostSolveThreads are that many.
    // With a budget of positions the line depends on it only as "Deterministic"
    // above says.
    std::int32_t Threads = 0;
    // "Computer" mode: false, the rest of the turn (the hint's question);
    // true, the rest of the game, the player's moves alone in the Line and
    // the computer's turns played between them (see above). The Score is
    // then what the player's score gains to the end: their blocks, and the
    // computer's score added at the end when the player is not behind. The
    // game's end bonus needs the scores so far: PlayerScore, ComputerScore.
    // The position must have the player to move: its MaxNumDel says the
    // round (the rules' MaxNumDel = TurnCount / 2 + 2).
    bool ToTheEnd = false;
    std::int32_t PlayerScore = 0;
    std::int32_t ComputerScore = 0;
    // With ToTheEnd: the computer's moves of the game being reviewed. A line
    // that reaches one of these positions has the computer move as it did
    // there, so that a line from a later position of the game, after the
    // computer's actual replies, is a line from an earlier one too.
    std::vector<GameReply> Replies;
    // Called on the solving thread each time a better line is found.
    std::function<void(const SolveResult&)> OnBetter;
    // Called first on each thread the search starts, if set (a program
    // prepares its threads so: platform::ThreadStarted in the game).
    std::function<void()> OnThreadStart;
};

SolveResult Solve(const SolveRequest& request);

// A "Computer" game to its end from the request's position (as ToTheEnd
// searches it): the player's moves of `line` in turn, the computer's turns
// between them as the search plays them (its Replies included), and, where the line stops before
// the game ends, the player's moves the search's rollouts make. The Line
// is the player's moves played, the Score what they gain (as ToTheEnd
// says); an empty Line when a move of `line` is no removable block where
// it comes. Thread-safe: it uses no shared marks.
SolveResult PlayComputerLine(const SolveRequest& request, const std::vector<std::int32_t>& line);

// The processors the machine has (as the standard library counts them; in
// a browser, those the page offers) less one, which is left to the program's
// other threads, and at least 1.
std::int32_t DefaultSolveThreads();
constexpr std::int32_t MostSolveThreads = 256;

}  // namespace brixel
