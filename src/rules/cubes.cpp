/*
 * Implements the board rules and the computer's move search. The board is a row-major array with
 * row 0 at the top and 0 for an empty cell. FloodBlock collects a block of one colour into a
 * node's Cells, and RemoveCells takes those cells out and settles the board. In a running game,
 * CreditMove scores and removes the collected block, then ResolveTurn decides whether the turn
 * goes on, passes or ends the game. ChooseMove ranks the possible first blocks by the points their
 * follow-ups can bring and leaves its choice in Cells.
 */
#include "rules/cubes.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <random>

#include "rules/deal.h"
#include "rules/packedboard.h"

namespace brixel {

std::uint8_t VisitMarks[BoardCells];

namespace {

constexpr std::int32_t Row(std::int32_t cell) { return cell / BoardSide; }
constexpr std::int32_t Column(std::int32_t cell) { return cell % BoardSide; }
constexpr std::int32_t FloorCell(std::int32_t column) { return (BoardSide - 1) * BoardSide + column; }

// Removal on a bare board; `cells` must be sorted ascending. Each removed
// cell pulls the unbroken run of pieces above it one row down (top rows are
// handled first), then empty columns are closed from the right.
void RemoveSortedCells(std::int8_t* board, const std::int32_t* cells, std::size_t count) {
    // Ascending order is essential. With two removed cells stacked in a column, clearing the lower
    // one first would drop the upper one into its place, and the upper index would then hold a
    // piece that should stay.
    for (std::size_t i = 0; i < count; ++i) {
        std::int32_t c = cells[i];
        assert(c >= 0 && c < BoardCells && "removed cell outside the board");
        board[c] = 0;
        while (c >= BoardSide && board[c - BoardSide] != 0) {
            board[c] = board[c - BoardSide];
            board[c - BoardSide] = 0;
            c -= BoardSide;
        }
    }
    // Relies on settled columns: an empty floor cell means an empty column. Going leftwards, the
    // columns right of `i` are already free of gaps, so shifting each one step left is enough.
    // With pieces in columns 0 and 3 only, column 3 moves to 2 at i = 2 and to 1 at i = 1.
    for (std::int32_t i = BoardSide - 2; i >= 0; --i) {
        if (board[FloorCell(i)] != 0) continue;
        for (std::int32_t j = i + 1; j < BoardSide && board[FloorCell(j)] != 0; ++j) {
            for (std::int32_t c = FloorCell(j); c >= 0 && board[c] != 0; c -= BoardSide) {
                board[c - 1] = board[c];
                board[c] = 0;
            }
        }
    }
}

}  // namespace

BlockScan& BlockScan::Shared() {
    static BlockScan shared(SharedMarks{});
    return shared;
}

void BlockScan::Clear() { std::memset(Marks(), 0, BoardCells); }

void ClearVisitMarks() { BlockScan::Shared().Clear(); }

RandomSource& RandomSource::Shared() {
    static RandomSource source;
    return source;
}

void SeedRandom(std::uint32_t seed) { RandomSource::Shared().Seed(seed); }

std::int32_t NextRandom() { return RandomSource::Shared().Next(); }

// The last formula serves the Computer mode and rounds down: 2 pieces give 8 / 3 = 2 and 4 give 64
// / 3 = 21.
std::int32_t ScoreForBlock(std::int32_t n, GameMode mode) {
    assert(n >= 0 && n <= BoardCells && "block size outside the board");
    if (mode == GameMode::Simple) return n * 100;
    if (mode == GameMode::Standard) return n >= 2 ? (n - 2) * (n - 2) : 0;
    return n * n * n / 3;
}

// Returns 0 for a cell of another colour or one already marked. Marks are not reset here, so
// callers clear the scan before a new pass. Cells are appended in visiting order, which is why
// RemoveCells sorts them.
std::int32_t FloodBlock(Node& node, std::int32_t cell, std::int32_t colour, BlockScan& scan) {
    assert(cell >= 0 && cell < BoardCells && "cell outside the board");
    std::uint8_t* const marks = scan.Marks();
    if (node.Board[cell] != colour || marks[cell] != 0) return 0;
    marks[cell] = 1;
    node.Cells.push_back(cell);
    std::int32_t count = 1;
    // Without the column tests, cell + 1 at the right edge would run on into the next row.
    const std::int32_t column = Column(cell);
    const std::int32_t row = Row(cell);
    if (column < BoardSide - 1) count += FloodBlock(node, cell + 1, colour, scan);
    if (column > 0) count += FloodBlock(node, cell - 1, colour, scan);
    if (row < BoardSide - 1) count += FloodBlock(node, cell + BoardSide, colour, scan);
    if (row > 0) count += FloodBlock(node, cell - BoardSide, colour, scan);
    return count;
}

// Counts blocks, not cells, whose size lies in the node's window. Blocks outside it are flooded
// too, so their marks keep them from being visited again. Cells ends up empty, so a block
// collected earlier is lost.
std::int32_t CountMoves(Node& node, BlockScan& scan) {
    node.Cells.clear();
    scan.Clear();
    std::int32_t count = 0;
    for (std::int32_t cell = BoardCells - 1; cell >= 0; --cell) {
        const std::int32_t colour = node.Board[cell];
        if (colour == 0) continue;
        const std::int32_t size = FloodBlock(node, cell, colour, scan);
        if (size >= node.MinNumDel && size <= node.MaxNumDel) ++count;
    }
    node.Cells.clear();
    return count;
}

void RemoveCells(Node& node) {
    std::sort(node.Cells.begin(), node.Cells.end());
    RemoveSortedCells(node.Board, node.Cells.data(), node.Cells.size());
}

void NewGame(GameState& state, GameMode mode, RandomSource& random) { NewGame(state, mode, DrawBoardNumber(random)); }

void NewGame(GameState& state, GameMode mode, std::uint32_t boardNumber) {
    state.Mode = mode;
    state.BoardNumber = boardNumber;
    DealBoard(boardNumber, state.Position.Board);
    std::fill(std::begin(state.ColourCounts), std::end(state.ColourCounts), 0);
    // Relies on the deal leaving no cell empty: colour 0 would index before the array.
    for (const std::int8_t colour : state.Position.Board) ++state.ColourCounts[colour - 1];
    state.Position.MinNumDel = 2;
    state.Position.MaxNumDel = mode == GameMode::Computer ? 2 : 100000;
    state.Position.Depth = 0;
    state.Position.Value = 0;
    state.TurnCount = 0;
    state.PlayerToMove = true;
    state.PlayerScore = 0;
    state.ComputerScore = 0;
    state.GameOver = false;
}

// Expects the block's `n` cells in Position.Cells. ColourCounts is not changed here, although
// ResolveTurn adds it up to find the pieces left.
void CreditMove(GameState& state, std::int32_t n, BlockScan& scan) {
    Node& position = state.Position;
    assert(n >= position.MinNumDel && n <= position.MaxNumDel && "block size outside the block window");
    const std::int32_t points = ScoreForBlock(n, state.Mode);
    if (state.PlayerToMove) {
        state.PlayerScore += points;
    } else {
        state.ComputerScore += points;
    }
    // Within a turn each block must be larger than the one before: after 3 the minimum is 4.
    if (state.Mode == GameMode::Computer) position.MinNumDel = n + 1;
    RemoveCells(position);
    scan.Clear();
}

std::int32_t ClearBonus(std::int32_t movesMade) { return 50000 - 500 * movesMade; }

std::int32_t EndBonus(GameMode mode, std::int32_t piecesLeft, std::int32_t movesMade) {
    if (piecesLeft != 0) return 0;
    if (mode == GameMode::Simple) return ClearBonus(movesMade);
    return mode == GameMode::Standard ? StandardClearBonus : 0;
}

// Call after the move has been removed. `movesMade` matters only for the bonus in Simple mode.
void ResolveTurn(GameState& state, std::int32_t movesMade, BlockScan& scan) {
    Node& position = state.Position;
    std::int32_t moves = CountMoves(position, scan);
    if (state.Mode != GameMode::Computer) {
        if (moves > 0) return;
        std::int32_t piecesLeft = 0;
        for (const std::int32_t count : state.ColourCounts) piecesLeft += count;
        state.PlayerScore += EndBonus(state.Mode, piecesLeft, movesMade);
        state.GameOver = true;
        return;
    }
    if (moves > 0) return;
    state.TurnCount += 1;
    position.MinNumDel = 2;
    // The limit grows every second turn, so both sides get the same one: turn counts 0 and 1 allow
    // 2, 2 and 3 allow 3.
    position.MaxNumDel = static_cast<std::int32_t>(state.TurnCount / 2 + 2);
    state.PlayerToMove = !state.PlayerToMove;
    moves = CountMoves(position, scan);
    // The new window must be set before this count. If the other side has no block inside it
    // either, the game ends, even when larger blocks remain.
    if (moves > 0) return;
    if (state.ComputerScore <= state.PlayerScore) state.PlayerScore += state.ComputerScore;
    state.PlayerToMove = true;
    state.GameOver = true;
}

// Appends one child per removable block, in order of the block's first cell. Flooding works on a
// scratch node, so the node's own Cells stay intact. A child's Cells hold positions on the
// parent's board, and its minimum is one above the size just removed. Children should be empty
// beforehand, as the result is the list's full length.
std::int32_t ExpandNode(Node& node, BlockScan& scan) {
    Node scratch;
    std::memcpy(scratch.Board, node.Board, sizeof scratch.Board);
    scan.Clear();
    for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
        const std::int32_t colour = node.Board[cell];
        if (colour == 0) continue;
        scratch.Cells.clear();
        const std::int32_t size = FloodBlock(scratch, cell, colour, scan);
        if (size < node.MinNumDel || size > node.MaxNumDel) continue;
        Node child;
        std::memcpy(child.Board, node.Board, sizeof child.Board);
        child.Value = node.Value + ScoreForBlock(size, GameMode::Computer);
        child.Depth = node.Depth + 1;
        child.Cells = scratch.Cells;
        child.MaxNumDel = node.MaxNumDel;
        RemoveCells(child);
        child.MinNumDel = size + 1;
        node.Children.push_back(std::move(child));
    }
    return static_cast<std::int32_t>(node.Children.size());
}

// Values add up along the path, so the result is the best total, not a gain. Starting at 0 is
// enough because scores are not negative. With limit 0 the root is expanded but its children are
// not.
std::int32_t EvaluateNode(Node& node, std::int32_t depthLimit, BlockScan& scan) {
    if (node.Depth > depthLimit) return node.Value;
    if (ExpandNode(node, scan) == 0) return node.Value;
    std::int32_t best = 0;
    for (Node& child : node.Children) best = std::max(best, EvaluateNode(child, depthLimit, scan));
    return best;
}

FirstBlockRanking RankFirstBlocksPlain(const Node& position, std::int32_t depthLimit, BlockScan& scan) {
    Node root = position;
    root.Value = 0;
    root.Depth = 0;
    root.Children.clear();
    root.Cells.clear();
    FirstBlockRanking ranking;
    if (ExpandNode(root, scan) == 0) return ranking;
    ranking.Best = -1000000000;
    for (Node& child : root.Children) {
        const std::int32_t v = EvaluateNode(child, depthLimit, scan);
        // Ties are kept: values 2, 9, 9 leave the second and third blocks as candidates.
        if (v < ranking.Best) continue;
        if (v > ranking.Best) {
            ranking.Candidates.clear();
            ranking.Best = v;
        }
        ranking.Candidates.push_back(child.Cells);
    }
    return ranking;
}

FirstBlockRanking RankFirstBlocks(const Node& root, std::int32_t depthLimit) {
    // The packed search assumes a settled board, which every game position
    // is; a board arranged otherwise is ranked by the plain search.
    if (!IsSettled(root.Board)) {
        BlockScan scan;
        return RankFirstBlocksPlain(root, depthLimit, scan);
    }
    thread_local TurnSearch search;
    search.Start(root.MaxNumDel, depthLimit);
    const PackedBoard board = PackBoard(root.Board);
    auto map = std::make_unique<BlockMap>();
    FindBlocks(board, *map);
    // The first blocks in row-major order of their first cell, as a scan
    // from the top-left cell reaches them.
    std::vector<std::uint8_t> order;
    for (std::int32_t i = 0; i < map->Count; ++i) {
        const std::int32_t size = map->Blocks[i].Size;
        if (size >= root.MinNumDel && size <= root.MaxNumDel) order.push_back(static_cast<std::uint8_t>(i));
    }
    // ChooseMove picks by index, so this order decides which block a given random number selects.
    std::sort(order.begin(), order.end(),
              [&map](std::uint8_t a, std::uint8_t b) { return map->Blocks[a].FirstCell < map->Blocks[b].FirstCell; });
    FirstBlockRanking ranking;
    if (order.empty()) return ranking;
    ranking.Best = -1000000000;
    PackedBoard child;
    for (const std::uint8_t id : order) {
        const std::int32_t size = map->Blocks[id].Size;
        const std::int32_t points = ScoreForBlock(size, GameMode::Computer);
        std::int32_t value = points;
        // A block of the maximum size ends the turn, as the next would have to be larger.
        // Otherwise, with 21 as best and 9 points here, the follow-ups must gain at least 12 to
        // matter.
        if (size < root.MaxNumDel && depthLimit >= 1) {
            RemoveBlock(board, *map, id, child);
            // Only a value at least as good as the best so far matters, and
            // then it is exact: ties are seen as ties.
            value += search.Gain(child, 1, size + 1, ranking.Best - points);
        }
        if (value < ranking.Best) continue;
        if (value > ranking.Best) {
            ranking.Candidates.clear();
            ranking.Best = value;
        }
        std::int32_t cells[BoardCells];
        const std::int32_t count = BlockCells(board, *map, id, cells);
        ranking.Candidates.emplace_back(cells, cells + count);
    }
    ranking.NodesVisited = search.NodesVisited;
    return ranking;
}

// Leaves the chosen block in root.Cells without removing it. The result is the best total found by
// the search, not this block's points or size; with no move it is 0, Cells is empty and no random
// number is drawn.
std::int32_t ChooseMove(Node& root, std::int32_t depthLimit, RandomSource& random) {
    root.Value = 0;
    root.Depth = 0;
    root.Children.clear();
    root.Cells.clear();
    FirstBlockRanking ranking = RankFirstBlocks(root, depthLimit);
    if (ranking.Candidates.empty()) return 0;
    const auto pick = static_cast<std::size_t>(random.Next()) % ranking.Candidates.size();
    root.Cells = std::move(ranking.Candidates[pick]);
    return ranking.Best;
}

}  // namespace brixel
