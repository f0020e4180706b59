#pragma once
// The compact board that searches run on: the pieces stored column by column
// from the floor up and as a bit mask of each colour, so that a removal only
// rewrites the columns it touches, and a one-pass labelling of every block.
// It holds the same positions as Node::Board for every board that has settled
// (no empty cell below a piece, no empty column left of a piece); removal
// follows the same rules.
//
// Everything here works on values the caller owns: no shared marks, no
// random source, so searches may run on any thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "rules/cubes.h"

namespace brixel {

struct PackedBoard {
    // Pieces[c][h]: colour 1 to 5 of the piece of column c at height h above
    // the floor (0 is the floor row); 0 at and above the column's height.
    std::uint8_t Pieces[BoardSide][16] = {};
    std::uint8_t Height[BoardSide] = {};
    // Columns holding pieces: always 0 to Width - 1.
    std::int32_t Width = 0;
    std::int32_t PieceCount = 0;
    // Pieces of colour k + 1.
    std::int32_t ColourPieces[ColourCount] = {};
    // The same pieces as bits: Bits[k][c / 4] holds colour k + 1's pieces of
    // column c at bits 16 * (c % 4) + h; bit 15 of each column stays clear.
    std::uint64_t Bits[ColourCount][BoardSide / 4 + 1] = {};
};

// The cell index of Node::Board for column c, height h.
constexpr std::int32_t PackedCell(std::int32_t column, std::int32_t height) {
    return (BoardSide - 1 - height) * BoardSide + column;
}

// True when the board has settled: no empty cell below a piece and no empty
// column left of a piece, and every value is 0 to 5.
bool IsSettled(const std::int8_t (&board)[BoardCells]);

// The packed form of a settled board.
PackedBoard PackBoard(const std::int8_t (&board)[BoardCells]);
void UnpackBoard(const PackedBoard& packed, std::int8_t (&board)[BoardCells]);

// Every block of a packed board, labelled in one pass.
struct BlockMap {
    struct Block {
        std::uint8_t Colour = 0;
        std::uint8_t Size = 0;
        // The smallest Node::Board index of its cells: the top row's leftmost
        // cell, where a row-major scan first reaches the block.
        std::uint8_t FirstCell = 0;
        std::uint8_t LeftColumn = 0;
        std::uint8_t RightColumn = 0;
    };
    // Label[c][h]: the block holding column c, height h; undefined elsewhere.
    std::uint8_t Label[BoardSide][16];
    std::int32_t Count = 0;
    // Blocks of one piece (never removable).
    std::int32_t Singles = 0;
    // The largest block of colour k + 1.
    std::int32_t Largest[ColourCount] = {};
    Block Blocks[BoardCells];
};

void FindBlocks(const PackedBoard& board, BlockMap& map);

// What valuing a position needs, from PackedBoard::Bits without labelling
// blocks: a few dozen word operations a colour, several times faster than
// FindBlocks.
struct BoardFigures {
    // Pieces of each colour with no neighbour of their colour, and in all.
    std::int32_t ColourSingles[ColourCount] = {};
    std::int32_t Singles = 0;
    // Two neighbouring pieces of one colour somewhere: a move exists.
    bool HasMove = false;
    // Of colour k + 1: pieces - neighbouring pairs + filled 2 x 2 squares,
    // the number of its blocks less the holes they enclose (its Euler
    // number); holes are rare enough for a valuation to ignore.
    std::int32_t Regions[ColourCount] = {};
};

// Uses the processor's bit-count instruction where there is one.
void CountFigures(const PackedBoard& board, BoardFigures& figures);
// The same figures without that instruction, as every processor computes
// them.
void CountFiguresPortable(const PackedBoard& board, BoardFigures& figures);

// A board's colour bits and counts alone: what valuing a position needs.
struct BoardBits {
    // As PackedBoard::Bits.
    std::uint64_t Colours[ColourCount][BoardSide / 4 + 1] = {};
    std::int32_t ColourPieces[ColourCount] = {};
    std::int32_t PieceCount = 0;
};

void CountFigures(const BoardBits& board, BoardFigures& figures);
// The same with the regions of colour `regionsOf` + 1 alone, the others'
// left 0: about half the work.
void CountFigures(const BoardBits& board, std::int32_t regionsOf, BoardFigures& figures);

// One colour's pieces as bits (as PackedBoard::Bits[k]): the sum over its
// blocks of n * n * n / 3, n the pieces of each, unrounded: about the points
// "Advanced" gives for removing them as they stand.
double CubesOfBlocks(const std::uint64_t (&pieces)[BoardSide / 4 + 1]);
// The same without the bit-count instruction (see CountFiguresPortable).
double CubesOfBlocksPortable(const std::uint64_t (&pieces)[BoardSide / 4 + 1]);
// The same sum of the standard scoring's points, (n - 2)^2 a block.
double StandardOfBlocks(const std::uint64_t (&pieces)[BoardSide / 4 + 1]);

// `to` becomes `from` without block `block` of `map` (the labelling of
// `from`), the pieces above fallen and empty columns closed to the left.
// `to` may not be `from`.
void RemoveBlock(const PackedBoard& from, const BlockMap& map, std::int32_t block, PackedBoard& to);

// The same for the block holding column `column`, height `height` of `from`
// without labelling the board: returns the block's size.
std::int32_t RemoveBlockAt(const PackedBoard& from, std::int32_t column, std::int32_t height, PackedBoard& to);

// The bits and counts of the board RemoveBlock makes, at a fraction of its
// cost: a search values many more boards than it keeps.
void RemoveBlockBits(const PackedBoard& from, const BlockMap& map, std::int32_t block, BoardBits& to);

// The cells of block `block`, as Node::Board indices sorted ascending.
std::int32_t BlockCells(const PackedBoard& board, const BlockMap& map, std::int32_t block,
                        std::int32_t (&cells)[BoardCells]);

// The search for the rest of a "Computer" turn, on packed boards: the best
// total of strictly growing blocks, each at most `maxSize`, from a board
// whose next block needs at least `minSize` pieces. One object per thread;
// its buffers are reused from call to call.
class TurnSearch {
public:
    // Best value below `board` (reached after `depth` removals) of chains
    // cut after `limit` removals from the root. Exact when the answer is at
    // least `need`; otherwise some value below `need` that is no more than
    // the answer. need <= 0 asks for the exact answer.
    std::int32_t Gain(const PackedBoard& board, std::int32_t depth, std::int32_t minSize, std::int32_t need);

    void Start(std::int32_t maxSize, std::int32_t limit) {
        maxSize_ = maxSize;
        limit_ = limit;
        NodesVisited = 0;
    }

    std::int64_t NodesVisited = 0;

private:
    struct Level {
        PackedBoard Child;
        BlockMap Map;
        std::uint8_t Order[BoardCells];
    };
    Level& LevelAt(std::int32_t depth);

    std::int32_t maxSize_ = 0;
    std::int32_t limit_ = 0;
    // One level per depth, each on the heap so that growing the list leaves
    // the levels of the callers up the recursion in place.
    std::vector<std::unique_ptr<Level>> levels_;
};

// An upper bound on the points of a run of distinct block sizes from
// `minSize` to `maxSize` ("Computer" scoring) that together take at most
// `pieces` pieces, no block larger than `largestColour`.
std::int32_t TurnBound(std::int32_t minSize, std::int32_t maxSize, std::int32_t pieces, std::int32_t largestColour);

}  // namespace brixel
