#pragma once
// The board, blocks, removal with gravity, scoring per mode, turns, and the
// search that picks the computer's next block. Pure game state: no drawing,
// no clock, no threads. The flood marks and the random source are the
// program's own ones (VisitMarks, SeedRandom) unless a caller passes its own
// (BlockScan, RandomSource): callers of the shared ones serialise access (the
// engine lock); callers with their own may run on threads side by side.

#include <cstdint>
#include <random>
#include <vector>

namespace brixel {

constexpr std::int32_t BoardSide = 15;
constexpr std::int32_t BoardCells = BoardSide * BoardSide;
constexpr std::int32_t ColourCount = 5;

// The game's three modes, and the standard scoring that solvers of this game
// are compared by (for the solver and its tools alone: never a game's mode,
// and the settings read back only the game's three).
enum class GameMode : std::int32_t { Advanced = 1, Simple = 2, Computer = 3, Standard = 4 };

// A position, and a node of the computer's search tree. Copies are deep.
struct Node {
    std::vector<Node> Children;
    // Cell index = row * 15 + column; row 0 is the top, row 14 the floor.
    // 0 is empty, 1 to 5 a piece of that colour.
    std::int8_t Board[BoardCells] = {};
    // Points earned from the search root down to this node; 0 in a game position.
    std::int32_t Value = 0;
    // Removals from the search root down to this node.
    std::int32_t Depth = 0;
    // The block window: sizes that may be removed next.
    std::int32_t MinNumDel = 2;
    std::int32_t MaxNumDel = 2;
    // The cells of one block (the block under the pointer, or the block whose
    // removal produced this search node).
    std::vector<std::int32_t> Cells;
};

// The one game record of the game screen.
struct GameState {
    GameMode Mode = GameMode::Simple;
    Node Position;
    std::int32_t ColourCounts[ColourCount] = {};
    std::int32_t PlayerScore = 0;
    std::int32_t ComputerScore = 0;
    bool PlayerToMove = true;
    std::uint32_t TurnCount = 0;
    bool GameOver = false;
    // The number the board was dealt from (rules/deal.h); 0 for a board set
    // up otherwise.
    std::uint32_t BoardNumber = 0;
};

// Nonzero bytes mark cells already visited by FloodBlock. One array for the
// whole program; every scan that floods clears it first.
extern std::uint8_t VisitMarks[BoardCells];
void ClearVisitMarks();

// The scratch state of finding blocks: the marks of one scan. Shared() is
// VisitMarks, which the game screen's callers serialise (the engine lock);
// a session or a search that may run beside others owns one, and passes it
// where the functions below take a scan. A copy has marks of its own.
class BlockScan {
public:
    BlockScan() = default;
    static BlockScan& Shared();
    std::uint8_t* Marks() { return shared_ ? VisitMarks : own_; }
    void Clear();

private:
    struct SharedMarks {};
    explicit BlockScan(SharedMarks) : shared_(true) {}
    bool shared_ = false;
    std::uint8_t own_[BoardCells] = {};
};

// A seedable source of non-negative pseudo-random integers below 2^31.
// Shared() is the program's one source (deals and the computer's
// tie-break), seeded by SeedRandom; a session that may run beside others
// owns one.
class RandomSource {
public:
    explicit RandomSource(std::uint32_t seed = 1u) : engine_(seed) {}
    static RandomSource& Shared();
    void Seed(std::uint32_t seed) { engine_.seed(seed); }
    std::int32_t Next() { return static_cast<std::int32_t>(engine_() >> 1); }

private:
    std::mt19937 engine_;
};

// The shared source: seeds it, and draws from it.
void SeedRandom(std::uint32_t seed);
std::int32_t NextRandom();

// Points for removing n pieces at once: n * n * n / 3 (truncated) in
// "Advanced" and "Computer", n * 100 in "Simple", (n - 2)^2 in the standard
// scoring (0 below two pieces).
std::int32_t ScoreForBlock(std::int32_t n, GameMode mode);

// Collects the block of `colour` containing `cell`: marks its cells in
// VisitMarks, appends them to node.Cells in visiting order and returns their
// number; 0 when the cell does not hold that colour or is marked already.
std::int32_t FloodBlock(Node& node, std::int32_t cell, std::int32_t colour, BlockScan& scan = BlockScan::Shared());

// Number of blocks whose size lies in the node's block window. Leaves Cells empty.
std::int32_t CountMoves(Node& node, BlockScan& scan = BlockScan::Shared());

// Removes the pieces listed in node.Cells, lets the pieces above fall and
// closes empty columns to the left. Leaves Cells sorted ascending.
void RemoveCells(Node& node);

// Deals board `boardNumber` (rules/deal.h) and resets the rule state.
void NewGame(GameState& state, GameMode mode, std::uint32_t boardNumber);
// The same with a number drawn from the random source (DrawBoardNumber).
void NewGame(GameState& state, GameMode mode, RandomSource& random = RandomSource::Shared());

// Books and carries out a removal of the n pieces in Position.Cells by the
// side to move. n must lie in the block window.
void CreditMove(GameState& state, std::int32_t n, BlockScan& scan = BlockScan::Shared());

// After a removal has been shown: the same side moves again, the turn passes,
// or the game is over. movesMade is the number of moves made in the game
// (the clear bonus in "Simple" mode shrinks by 500 per move).
void ResolveTurn(GameState& state, std::int32_t movesMade, BlockScan& scan = BlockScan::Shared());

// The clear bonus of "Simple" mode for a cleared board after m moves;
// negative past 100 moves.
std::int32_t ClearBonus(std::int32_t movesMade);
// The standard scoring's bonus for a cleared board, whatever the moves.
constexpr std::int32_t StandardClearBonus = 1000;
// What a game of `mode` adds when it ends with `piecesLeft` pieces after
// `movesMade` moves: the clear bonus of "Simple" or of the standard scoring
// for a cleared board, else nothing (no mode charges for pieces left).
std::int32_t EndBonus(GameMode mode, std::int32_t piecesLeft, std::int32_t movesMade);

// Appends one child per removable block of the node, in row-major order of
// each block's first cell, and returns the number of children.
std::int32_t ExpandNode(Node& node, BlockScan& scan = BlockScan::Shared());

// The best Value reachable from the node by building the tree below it.
std::int32_t EvaluateNode(Node& node, std::int32_t depthLimit, BlockScan& scan = BlockScan::Shared());

// The removable first blocks of a position that open the richest rest of the
// turn, each as its cells sorted ascending, in row-major order of the cell
// each block was first reached from.
struct FirstBlockRanking {
    std::int32_t Best = 0;
    std::vector<std::vector<std::int32_t>> Candidates;
    // Positions the search looked at; its memory does not grow with it.
    std::int64_t NodesVisited = 0;
};
// Runs on the packed board core (rules/packedboard.h) with a bound that skips
// lines that cannot reach the best value found so far; thread-safe.
FirstBlockRanking RankFirstBlocks(const Node& root, std::int32_t depthLimit);
// The same ranking by the plain exhaustive search: the whole tree built with
// ExpandNode and valued with EvaluateNode. The reference the fast ranking is
// checked and measured against; NodesVisited stays 0.
FirstBlockRanking RankFirstBlocksPlain(const Node& root, std::int32_t depthLimit,
                                       BlockScan& scan = BlockScan::Shared());

// Picks the computer's next block: puts its cells into root.Cells and returns
// the best value of the rest of the turn; 0 with Cells empty when the root has
// no removable block. Ties are broken uniformly at random.
std::int32_t ChooseMove(Node& root, std::int32_t depthLimit, RandomSource& random = RandomSource::Shared());

}  // namespace brixel
