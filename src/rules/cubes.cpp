#include "rules/cubes.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <deque>
#include <random>

#include "rules/deal.h"

namespace brixel {

std::uint8_t VisitMarks[BoardCells];

namespace {

std::mt19937& RandomSource() {
    static std::mt19937 source(1u);
    return source;
}

constexpr std::int32_t Row(std::int32_t cell) { return cell / BoardSide; }
constexpr std::int32_t Column(std::int32_t cell) { return cell % BoardSide; }
constexpr std::int32_t FloorCell(std::int32_t column) { return (BoardSide - 1) * BoardSide + column; }

// Removal on a bare board; `cells` must be sorted ascending. Each removed
// cell pulls the unbroken run of pieces above it one row down (top rows are
// handled first), then empty columns are closed from the right.
void RemoveSortedCells(std::int8_t* board, const std::int32_t* cells, std::size_t count) {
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

void SortCells(std::int32_t* cells, std::int32_t count) {
    // Blocks are small; insertion sort beats a general sort here.
    for (std::int32_t i = 1; i < count; ++i) {
        const std::int32_t v = cells[i];
        std::int32_t j = i;
        for (; j > 0 && cells[j - 1] > v; --j) cells[j] = cells[j - 1];
        cells[j] = v;
    }
}

// The allocation-free search behind RankFirstBlocks. It computes exactly what
// EvaluateNode computes over the tree below each first block, without building
// the tree: one board, one marks array and one cell buffer per depth, reused
// across calls. A node whose block window is empty (MinNumDel > MaxNumDel) is
// a leaf without scanning its board.
class TurnSearch {
public:
    std::int64_t NodesVisited = 0;

    // Best value gained below a position at `depth` whose next block must have
    // at least `minSize` pieces; the board is levels_[depth].Board.
    std::int32_t Gain(std::int32_t depth, std::int32_t minSize) {
        if (depth > limit_ || minSize > maxSize_) return 0;
        ++NodesVisited;
        Level& level = LevelAt(depth);
        Level& next = LevelAt(depth + 1);
        std::memset(level.Marks, 0, sizeof level.Marks);
        std::int32_t best = 0;
        for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
            const std::int8_t colour = level.Board[cell];
            if (colour == 0 || level.Marks[cell] != 0) continue;
            const std::int32_t size = Flood(level, cell, colour);
            if (size < minSize || size > maxSize_) continue;
            std::memcpy(next.Board, level.Board, sizeof next.Board);
            SortCells(level.Cells, size);
            RemoveSortedCells(next.Board, level.Cells, static_cast<std::size_t>(size));
            const std::int32_t value = ScoreForBlock(size, GameMode::Computer) + Gain(depth + 1, size + 1);
            best = std::max(best, value);
        }
        return best;
    }

    void Start(std::int32_t maxSize, std::int32_t limit) {
        maxSize_ = maxSize;
        limit_ = limit;
        NodesVisited = 0;
    }

    std::int8_t* BoardAt(std::int32_t depth) { return LevelAt(depth).Board; }

private:
    struct Level {
        std::int8_t Board[BoardCells];
        std::uint8_t Marks[BoardCells];
        std::int32_t Cells[BoardCells];
        std::int32_t Stack[BoardCells];
    };

    Level& LevelAt(std::int32_t depth) {
        // Strictly growing blocks of at most 225 pieces make chains of at most
        // 19 removals, so this grows a few times at most over a program's life.
        // A deque keeps the levels of the callers up the recursion in place.
        const auto index = static_cast<std::size_t>(depth);
        if (index >= levels_.size()) levels_.resize(index + 1);
        return levels_[index];
    }

    // Iterative four-neighbour flood; the block's cells land in level.Cells.
    static std::int32_t Flood(Level& level, std::int32_t start, std::int8_t colour) {
        std::int32_t count = 0;
        std::int32_t top = 0;
        level.Marks[start] = 1;
        level.Stack[top++] = start;
        while (top > 0) {
            const std::int32_t c = level.Stack[--top];
            level.Cells[count++] = c;
            const std::int32_t column = Column(c);
            const auto visit = [&](std::int32_t n) {
                if (level.Board[n] == colour && level.Marks[n] == 0) {
                    level.Marks[n] = 1;
                    level.Stack[top++] = n;
                }
            };
            if (column < BoardSide - 1) visit(c + 1);
            if (column > 0) visit(c - 1);
            if (c + BoardSide < BoardCells) visit(c + BoardSide);
            if (c >= BoardSide) visit(c - BoardSide);
        }
        return count;
    }

    std::int32_t maxSize_ = 0;
    std::int32_t limit_ = 0;
    std::deque<Level> levels_;
};

TurnSearch& SharedSearch() {
    static TurnSearch search;
    return search;
}

}  // namespace

void ClearVisitMarks() { std::memset(VisitMarks, 0, sizeof VisitMarks); }

void SeedRandom(std::uint32_t seed) { RandomSource().seed(seed); }

std::int32_t NextRandom() { return static_cast<std::int32_t>(RandomSource()() >> 1); }

std::int32_t ScoreForBlock(std::int32_t n, GameMode mode) {
    assert(n >= 0 && n <= BoardCells && "block size outside the board");
    if (mode == GameMode::Simple) return n * 100;
    return n * n * n / 3;
}

std::int32_t FloodBlock(Node& node, std::int32_t cell, std::int32_t colour) {
    assert(cell >= 0 && cell < BoardCells && "cell outside the board");
    if (node.Board[cell] != colour || VisitMarks[cell] != 0) return 0;
    VisitMarks[cell] = 1;
    node.Cells.push_back(cell);
    std::int32_t count = 1;
    const std::int32_t column = Column(cell);
    const std::int32_t row = Row(cell);
    if (column < BoardSide - 1) count += FloodBlock(node, cell + 1, colour);
    if (column > 0) count += FloodBlock(node, cell - 1, colour);
    if (row < BoardSide - 1) count += FloodBlock(node, cell + BoardSide, colour);
    if (row > 0) count += FloodBlock(node, cell - BoardSide, colour);
    return count;
}

std::int32_t CountMoves(Node& node) {
    node.Cells.clear();
    ClearVisitMarks();
    std::int32_t count = 0;
    for (std::int32_t cell = BoardCells - 1; cell >= 0; --cell) {
        const std::int32_t colour = node.Board[cell];
        if (colour == 0) continue;
        const std::int32_t size = FloodBlock(node, cell, colour);
        if (size >= node.MinNumDel && size <= node.MaxNumDel) ++count;
    }
    node.Cells.clear();
    return count;
}

void RemoveCells(Node& node) {
    std::sort(node.Cells.begin(), node.Cells.end());
    RemoveSortedCells(node.Board, node.Cells.data(), node.Cells.size());
}

void NewGame(GameState& state, GameMode mode) { NewGame(state, mode, DrawBoardNumber()); }

void NewGame(GameState& state, GameMode mode, std::uint32_t boardNumber) {
    state.Mode = mode;
    state.BoardNumber = boardNumber;
    DealBoard(boardNumber, state.Position.Board);
    std::fill(std::begin(state.ColourCounts), std::end(state.ColourCounts), 0);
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

void CreditMove(GameState& state, std::int32_t n) {
    Node& position = state.Position;
    assert(n >= position.MinNumDel && n <= position.MaxNumDel && "block size outside the block window");
    const std::int32_t points = ScoreForBlock(n, state.Mode);
    if (state.PlayerToMove) {
        state.PlayerScore += points;
    } else {
        state.ComputerScore += points;
    }
    if (state.Mode == GameMode::Computer) position.MinNumDel = n + 1;
    RemoveCells(position);
    ClearVisitMarks();
}

std::int32_t ClearBonus(std::int32_t movesMade) { return 50000 - 500 * movesMade; }

void ResolveTurn(GameState& state, std::int32_t movesMade) {
    Node& position = state.Position;
    std::int32_t moves = CountMoves(position);
    if (state.Mode != GameMode::Computer) {
        if (moves > 0) return;
        if (state.Mode == GameMode::Simple &&
            std::all_of(std::begin(state.ColourCounts), std::end(state.ColourCounts),
                        [](std::int32_t count) { return count == 0; })) {
            state.PlayerScore += ClearBonus(movesMade);
        }
        state.GameOver = true;
        return;
    }
    if (moves > 0) return;
    state.TurnCount += 1;
    position.MinNumDel = 2;
    position.MaxNumDel = static_cast<std::int32_t>(state.TurnCount / 2 + 2);
    state.PlayerToMove = !state.PlayerToMove;
    moves = CountMoves(position);
    if (moves > 0) return;
    if (state.ComputerScore <= state.PlayerScore) state.PlayerScore += state.ComputerScore;
    state.PlayerToMove = true;
    state.GameOver = true;
}

std::int32_t ExpandNode(Node& node) {
    Node scratch;
    std::memcpy(scratch.Board, node.Board, sizeof scratch.Board);
    ClearVisitMarks();
    for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
        const std::int32_t colour = node.Board[cell];
        if (colour == 0) continue;
        scratch.Cells.clear();
        const std::int32_t size = FloodBlock(scratch, cell, colour);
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

std::int32_t EvaluateNode(Node& node, std::int32_t depthLimit) {
    if (node.Depth > depthLimit) return node.Value;
    if (ExpandNode(node) == 0) return node.Value;
    std::int32_t best = 0;
    for (Node& child : node.Children) best = std::max(best, EvaluateNode(child, depthLimit));
    return best;
}

FirstBlockRanking RankFirstBlocks(const Node& root, std::int32_t depthLimit) {
    FirstBlockRanking ranking;
    TurnSearch& search = SharedSearch();
    search.Start(root.MaxNumDel, depthLimit);
    // The first blocks are found with FloodBlock in ExpandNode's scan order;
    // each candidate's cells are sorted ascending, as a child's are once
    // RemoveCells has run on it.
    Node scratch;
    std::memcpy(scratch.Board, root.Board, sizeof scratch.Board);
    ClearVisitMarks();
    ranking.Best = -1000000000;
    bool any = false;
    for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
        const std::int32_t colour = root.Board[cell];
        if (colour == 0) continue;
        scratch.Cells.clear();
        const std::int32_t size = FloodBlock(scratch, cell, colour);
        if (size < root.MinNumDel || size > root.MaxNumDel) continue;
        any = true;
        std::int8_t* board = search.BoardAt(1);
        std::memcpy(board, root.Board, BoardCells);
        std::vector<std::int32_t> sorted = scratch.Cells;
        std::sort(sorted.begin(), sorted.end());
        RemoveSortedCells(board, sorted.data(), sorted.size());
        const std::int32_t value = ScoreForBlock(size, GameMode::Computer) + search.Gain(1, size + 1);
        if (value < ranking.Best) continue;
        if (value > ranking.Best) {
            ranking.Candidates.clear();
            ranking.Best = value;
        }
        ranking.Candidates.push_back(std::move(sorted));
    }
    ClearVisitMarks();
    ranking.NodesVisited = search.NodesVisited;
    if (!any) ranking.Best = 0;
    return ranking;
}

std::int32_t ChooseMove(Node& root, std::int32_t depthLimit) {
    root.Value = 0;
    root.Depth = 0;
    root.Children.clear();
    root.Cells.clear();
    FirstBlockRanking ranking = RankFirstBlocks(root, depthLimit);
    if (ranking.Candidates.empty()) return 0;
    const auto pick = static_cast<std::size_t>(NextRandom()) % ranking.Candidates.size();
    root.Cells = std::move(ranking.Candidates[pick]);
    return ranking.Best;
}

}  // namespace brixel
