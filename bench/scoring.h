#pragma once
// What the comparison of solvers shares between its parts: a position and
// the three scorings. Nothing here knows the game's rules (src/rules): the
// line replay and the rollout search each implement them on their own, so
// that one checks the other and both check the game's solver.

#include <array>
#include <cstdint>

namespace research {

constexpr int Side = 15;
constexpr int Cells = Side * Side;

// Cell = row * 15 + column; row 0 is the top, pieces fall towards row 14 and
// empty columns close towards column 0. 0 is empty, 1 to 5 a colour.
using Position = std::array<std::int8_t, Cells>;

// "Simple": a block of n scores n * 100, a cleared board 50000 - 500 * moves.
// "Advanced": n * n * n / 3 (truncated), no bonus.
// Standard: (n - 2)^2, a cleared board 1000; nothing charged for pieces left.
enum class Scoring { Simple, Advanced, Standard };

}  // namespace research
