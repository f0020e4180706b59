/*
 * Replays a line of moves on a copy of the starting board and works out its score, legality and
 * end state. Each move passes through the same steps: flood fill from the named cell, points by
 * block size, then removal with gravity and column closing. The next cell is read against the
 * settled board, so the order of moves matters. The first illegal move stops the replay, and the
 * closing figures describe the board as it then stands.
 */
#include "replay.h"

#include <algorithm>

namespace research {
namespace {

// The cells of the block holding `start` (empty for an empty cell), found
// breadth first over the four neighbours of each cell.
std::vector<int> BlockOf(const Position& board, int start) {
    std::vector<int> block;
    const std::int8_t colour = board[static_cast<std::size_t>(start)];
    if (colour == 0) return block;
    std::array<bool, Cells> seen{};
    block.push_back(start);
    seen[static_cast<std::size_t>(start)] = true;
    // The block is its own queue: cells appended below are visited later by this loop, so the size
    // must be read afresh each time.
    for (std::size_t next = 0; next < block.size(); ++next) {
        const int row = block[next] / Side;
        const int col = block[next] % Side;
        const int around[4][2] = {{row - 1, col}, {row + 1, col}, {row, col - 1}, {row, col + 1}};
        for (const auto& rc : around) {
            if (rc[0] < 0 || rc[0] >= Side || rc[1] < 0 || rc[1] >= Side) continue;
            const int cell = rc[0] * Side + rc[1];
            if (seen[static_cast<std::size_t>(cell)] || board[static_cast<std::size_t>(cell)] != colour) continue;
            // Marked when queued, not when visited; otherwise a cell with two neighbours in the
            // block could enter twice and inflate the score.
            seen[static_cast<std::size_t>(cell)] = true;
            block.push_back(cell);
        }
    }
    return block;
}

// Empties `block`, lets every column's pieces fall to row 14 in their order
// and moves the columns that still hold pieces to the left, in their order.
void Remove(Position& board, const std::vector<int>& block) {
    for (const int cell : block) board[static_cast<std::size_t>(cell)] = 0;
    Position settled{};
    int target = 0;
    for (int col = 0; col < Side; ++col) {
        int row = Side - 1;
        for (int from = Side - 1; from >= 0; --from) {
            const std::int8_t piece = board[static_cast<std::size_t>(from * Side + col)];
            if (piece != 0) settled[static_cast<std::size_t>(row-- * Side + target)] = piece;
        }
        // A column without pieces leaves row at 14, so target stays and the next column takes its
        // place.
        if (row < Side - 1) ++target;
    }
    board = settled;
}

// Looking right and down is enough, as a pair is met from its left or upper cell.
bool AnyMove(const Position& board) {
    for (int cell = 0; cell < Cells; ++cell) {
        const std::int8_t colour = board[static_cast<std::size_t>(cell)];
        if (colour == 0) continue;
        const int col = cell % Side;
        if (col + 1 < Side && board[static_cast<std::size_t>(cell + 1)] == colour) return true;
        if (cell + Side < Cells && board[static_cast<std::size_t>(cell + Side)] == colour) return true;
    }
    return false;
}

// A block of 5 gives 500, 41 (125 / 3 truncated) or 9.
std::int32_t BlockPoints(std::int32_t n, Scoring scoring) {
    switch (scoring) {
        case Scoring::Simple: return n * 100;
        case Scoring::Advanced: return n * n * n / 3;
        case Scoring::Standard: return (n - 2) * (n - 2);
    }
    return 0;
}

}  // namespace

ReplayResult ReplayLine(const Position& position, Scoring scoring, const std::vector<std::int32_t>& line) {
    ReplayResult result;
    Position board = position;
    std::int32_t moves = 0;
    for (const std::int32_t cell : line) {
        // Must precede BlockOf, which indexes the board unchecked.
        if (cell < 0 || cell >= Cells) {
            result.Legal = false;
            result.Error = "move " + std::to_string(moves + 1) + ": cell " + std::to_string(cell) + " is off the board";
            break;
        }
        const std::vector<int> block = BlockOf(board, cell);
        if (block.size() < 2) {
            result.Legal = false;
            result.Error = "move " + std::to_string(moves + 1) + ": cell " + std::to_string(cell) +
                           (block.empty() ? " is empty" : " is a lone piece");
            break;
        }
        result.Score += BlockPoints(static_cast<std::int32_t>(block.size()), scoring);
        Remove(board, block);
        ++moves;
    }
    result.PiecesLeft = static_cast<std::int32_t>(std::count_if(board.begin(), board.end(), [](std::int8_t v) { return v != 0; }));
    result.Ended = !AnyMove(board);
    if (result.PiecesLeft == 0) {
        // Clearing in 30 moves adds 50000 - 15000 = 35000.
        if (scoring == Scoring::Simple) result.Score += 50000 - 500 * moves;
        if (scoring == Scoring::Standard) result.Score += 1000;
    }
    return result;
}

}  // namespace research
