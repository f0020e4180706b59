#pragma once
// GameSession: the game in progress as a plain object. It holds the position,
// the mode, the scores and whose turn it is, resolves the turns of "Computer"
// mode, keeps the history for undo and redo and decides when the game is
// over. It draws nothing and knows no clock or thread.
//
// A move has two steps, because the game screen shows a removal over several
// ticks: Remove books and carries out the removal at once, so the position is
// the one after the move from then on; EndMove, called once the removal has
// been shown, decides whether the same side moves again, the turn passes or
// the game is over.
//
// Sessions share the rules' flood marks and random source (rules/cubes.h):
// callers serialise every use of every session.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "rules/cubes.h"

namespace brixel {

// The state before one move: what an undo returns to.
struct HistoryEntry {
    Node Position;  // without search children or listed cells
    std::int32_t PlayerScore = 0;
    std::int32_t ComputerScore = 0;
    bool ByPlayer = true;  // the move made from here was the player's
};

// The block holding a cell.
struct BlockInfo {
    std::vector<std::int32_t> Cells;  // in flood order; empty for an empty cell
    bool Removable = false;           // its size lies in the block window
    std::int32_t Points = 0;          // what removing it scores in the mode
};

// What a removal changed.
struct Removal {
    std::vector<std::int32_t> Cells;  // sorted ascending, so the topmost row comes first
    std::int32_t Colour = 0;          // 1 to 5
    std::int32_t Points = 0;          // booked for the side that moved
    bool ByPlayer = true;
    // The first removal of the deal: from now on the game counts as played.
    bool FirstOfGame = false;
};

// How a move ended, once it has been shown.
struct MoveEnd {
    // "Computer" mode: the side that moved has no block left in its window,
    // so the other side moves now with a new window.
    bool TurnPassed = false;
    bool GameOver = false;
    // The game ended well: the board cleared in "Simple" mode, or the player
    // not behind the computer in "Computer" mode.
    bool Won = false;
    // Points the end of the game added to the player's score: the clear
    // bonus in "Simple" mode (negative past 100 moves), the computer's points
    // in "Computer" mode when the player is not behind; else 0.
    std::int32_t Bonus = 0;
    // "Computer" mode: the game ended with both sides on the same score.
    bool Drawn = false;
    // The first end of this deal. An undo after the end lets the game end
    // again; only the first end counts as a finished game.
    bool FirstEnd = false;
};

class GameSession {
public:
    // Where the session finds blocks and draws its deals and the computer's
    // tie-breaks: with scratch state and a random source of its own (so that
    // sessions may run on threads side by side), or with the program's
    // shared ones (rules/cubes.h: VisitMarks and the source SeedRandom
    // seeds), as the game screen's session does under the engine lock.
    enum class Scratch { Own, Shared };
    explicit GameSession(Scratch scratch = Scratch::Own) : shared_(scratch == Scratch::Shared) {}

    // Seeds the session's random source, which deals and breaks the
    // computer's ties, so that the games that follow are fixed.
    void SeedDeals(std::uint32_t seed);
    // Deals a new board, its number drawn from that source, and forgets the
    // history; the second form seeds the source first.
    void NewGame(GameMode mode);
    void NewGame(GameMode mode, std::uint32_t seed);
    // Deals board `boardNumber` (rules/deal.h) as a new game; false, and
    // nothing changed, for a number outside the range.
    bool PlayBoard(GameMode mode, std::uint32_t boardNumber);

    // Replaces the pieces of the position (as a test or a restored game
    // arranges them); block window, scores, turn and history stay. Values
    // outside 1 to 5 become empty cells; the colour counts follow the board.
    // The board has no number afterwards (State().BoardNumber is 0).
    void SetBoard(const std::int8_t (&board)[BoardCells]);
    void SetScores(std::int32_t player, std::int32_t computer);

    // The block holding `cell`.
    BlockInfo BlockAt(std::int32_t cell) const;
    // The number of blocks the side to move may remove.
    std::int32_t MovesLeft() const;

    // Removes the block holding `cell` for the side to move: stores the
    // position and scores before it (cutting off what an undo left behind),
    // books its points and lets the pieces fall and the columns close.
    // Nothing happens (nullopt) when the block is not removable.
    std::optional<Removal> Remove(std::int32_t cell);
    // After a removal has been shown: the same side moves again, the turn
    // passes ("Computer" mode) or the game is over.
    MoveEnd EndMove();
    // The block the computer's search picks for the side to move (ties
    // broken at random), cells sorted ascending; empty when it has none.
    // Nothing is removed: pass one of its cells to Remove.
    std::vector<std::int32_t> ChooseBlock();

    // Back to the position and scores before the last move shown; refused
    // (false) in "Computer" mode and before the first move. At the dealt
    // board it restores the dealt scores only. The history is kept until the
    // next move.
    bool Undo();
    // Forward again to the position before the next stored move; false when
    // there is none. The position after the last move is not stored, so a
    // redo stops one move short of it.
    bool Redo();

    const GameState& State() const { return state_; }
    const std::vector<HistoryEntry>& History() const { return history_; }
    // Index of the entry of the position shown; equals the number of entries
    // unless moves have been undone.
    std::size_t HistoryPos() const { return historyPos_; }

private:
    BlockScan& Scan() const { return shared_ ? BlockScan::Shared() : scan_; }
    RandomSource& Random() { return shared_ ? RandomSource::Shared() : random_; }
    void Restore(const HistoryEntry& entry, bool position);
    void Recount();
    void ForgetGame();

    bool shared_ = false;
    mutable BlockScan scan_;
    RandomSource random_;
    GameState state_;
    std::vector<HistoryEntry> history_;
    std::size_t historyPos_ = 0;
    // This deal has had its first removal, and its first end.
    bool started_ = false;
    bool ended_ = false;
};

}  // namespace brixel
