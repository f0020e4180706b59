#pragma once
// Nested rollout policy adaptation (Rosin 2011) for this game, with a board
// of its own (it uses neither src/rules nor src/solver), so that it can be
// set beside the game's solver as the method of the research literature.
//
// A level-0 search is one playout: moves drawn with probability in
// proportion to exp(policy[code]) until no block is left, where the code of
// a move is a hash of its colour and its cells. A level-l search runs
// Iterations searches of level l - 1, each from a copy of its policy, keeps
// the best sequence (the later one of equal scores) and after each adapts
// the policy towards it: for every position of the sequence the move played
// gains Alpha and every legal move loses Alpha times its probability under
// the policy as it was before the adaptation. The search of Level restarts
// from an empty policy until the budget ends; the best line over every
// playout of every restart is the answer, so it exists after the first
// playout and only improves.
//
// Tabu colour (the usual refinement for scorings that reward a colour kept
// for one last large block): playouts and adaptations never consider a
// block of the colour most numerous in the position (the lowest of equals)
// while a block of another colour exists.
//
// Deterministic: the same position, scoring, settings and seed give the same
// line when the search is bounded by Playouts alone.

#include <cstdint>
#include <vector>

#include "scoring.h"

namespace research {

struct NrpaSettings {
    std::int32_t Level = 3;
    // Searches of the level below run by each search of a level.
    std::int32_t Iterations = 100;
    double Alpha = 1.0;
    // Tabu colour on or off; by default on in "Advanced" and standard, off
    // in "Simple".
    enum class Tabu { Default, On, Off } TabuColour = Tabu::Default;
    std::uint64_t Seed = 1;
    // Steady-clock milliseconds; 0 is no limit. The clock is read before
    // every playout and every few positions inside one, so the search stops
    // within a fraction of a millisecond of it.
    std::int64_t Milliseconds = 0;
    // Playouts at most; 0 is no limit. With neither limit the search stops
    // after one search of Level.
    std::int64_t Playouts = 0;
};

struct NrpaResult {
    // For each move any cell of the block, row * 15 + column, in the
    // position before the move.
    std::vector<std::int32_t> Line;
    std::int32_t Score = 0;
    std::int64_t Playouts = 0;
    // Searches of Level begun (the last may have been cut short).
    std::int64_t Restarts = 0;
};

NrpaResult SolveNrpa(const Position& position, Scoring scoring, const NrpaSettings& settings);

}  // namespace research
