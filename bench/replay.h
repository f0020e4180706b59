#pragma once
// An independent replay of a line of play: its own flood fill, gravity,
// column closing and scorings, sharing no code with the game's rules or with
// either solver, to check that a line is legal and what it scores.

#include <cstdint>
#include <string>
#include <vector>

#include "scoring.h"

namespace research {

struct ReplayResult {
    // False at the first move that is not a block of two or more pieces;
    // Error then says which move and why.
    bool Legal = true;
    std::string Error;
    // The points of the blocks and, for a cleared board, the bonus of the
    // scoring (of the legal moves alone when the line is not legal).
    std::int32_t Score = 0;
    // True when no block of two or more is left after the line.
    bool Ended = false;
    std::int32_t PiecesLeft = 0;
};

// Plays `line` (for each move any cell of the block, row * 15 + column, in
// the position before that move) from `position`.
ReplayResult ReplayLine(const Position& position, Scoring scoring, const std::vector<std::int32_t>& line);

}  // namespace research
