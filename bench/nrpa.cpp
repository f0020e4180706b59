#include "nrpa.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace research {
namespace {

using Clock = std::chrono::steady_clock;

// Columns bottom up: Piece[col][0] rests on the floor, Height[col] pieces a
// column, the first Columns columns holding pieces.
struct Board {
    std::int8_t Piece[Side][Side] = {};
    std::int8_t Height[Side] = {};
    std::int32_t Columns = 0;
    std::int32_t Pieces = 0;
};

Board FromPosition(const Position& position) {
    Board board;
    for (int col = 0; col < Side; ++col) {
        int height = 0;
        for (int row = Side - 1; row >= 0; --row) {
            const std::int8_t piece = position[static_cast<std::size_t>(row * Side + col)];
            if (piece != 0) board.Piece[board.Columns][height++] = piece;
        }
        board.Height[board.Columns] = static_cast<std::int8_t>(height);
        board.Pieces += height;
        if (height > 0) ++board.Columns;
    }
    return board;
}

// The cell of the position (row * 15 + column) of a piece of the board.
std::int32_t CellOf(int col, int height) { return (Side - 1 - height) * Side + col; }

std::uint64_t SplitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The code of a move is the exclusive or of one key per (colour, cell) of
// its block: the same block of the same colour in any position has the same
// code.
struct Keys {
    std::uint64_t Key[6][Side][Side];
    Keys() {
        std::uint64_t state = 0x5EED0F0C0DE5ULL;
        for (auto& colour : Key)
            for (auto& col : colour)
                for (auto& key : col) key = SplitMix(state);
    }
};
const Keys kKeys;

constexpr std::uint8_t kLone = 255;
constexpr std::uint8_t kUnseen = 254;
// At most 112 blocks of two or more fit in 225 cells.
constexpr int kMostBlocks = 113;

struct Block {
    std::uint64_t Code;
    std::int16_t Size;
    std::int8_t Colour;
    // A cell of the block, and the columns it spans.
    std::uint8_t Col;
    std::uint8_t Height;
    std::uint8_t MinCol;
    std::uint8_t MaxCol;
};

// The blocks of two or more of a board, each cell labelled with its
// block's index (kLone for a lone piece).
struct Blocks {
    Block List[kMostBlocks];
    std::int32_t Count = 0;
    std::uint8_t Label[Side][Side];

    void Find(const Board& board) {
        Count = 0;
        Update(board, 0);
    }

    // After a removal that changed the columns from `changed` on: a piece
    // of a column left of changed - 1 has the neighbours it had, so the
    // blocks and lone pieces that lie wholly there stay as they were; the
    // others are found again.
    void Update(const Board& board, int changed) {
        const int keep = changed - 1;
        std::uint8_t index[kMostBlocks];
        int kept = 0;
        for (int i = 0; i < Count; ++i) {
            if (List[i].MaxCol < keep) {
                index[i] = static_cast<std::uint8_t>(kept);
                List[kept++] = List[i];
            } else {
                index[i] = kUnseen;
            }
        }
        Count = kept;
        for (int col = 0; col < board.Columns; ++col) {
            for (int h = 0; h < board.Height[col]; ++h) {
                std::uint8_t& label = Label[col][h];
                if (col >= keep) {
                    label = kUnseen;
                } else if (label != kLone) {
                    label = index[label];
                }
            }
        }
        for (int col = 0; col < board.Columns; ++col) {
            for (int h = 0; h < board.Height[col]; ++h) {
                if (Label[col][h] != kUnseen) continue;
                // Most pieces seen here are lone: no neighbour of their colour.
                const std::int8_t colour = board.Piece[col][h];
                const bool up = h + 1 < board.Height[col] && board.Piece[col][h + 1] == colour;
                const bool down = h > 0 && board.Piece[col][h - 1] == colour;
                const bool right = col + 1 < board.Columns && h < board.Height[col + 1] && board.Piece[col + 1][h] == colour;
                const bool left = col > 0 && h < board.Height[col - 1] && board.Piece[col - 1][h] == colour;
                if (up || down || right || left) {
                    Flood(board, col, h);
                } else {
                    Label[col][h] = kLone;
                }
            }
        }
    }

    // Labels the block of the unseen piece at (col, h) and lists it when it
    // holds two pieces or more.
    void Flood(const Board& board, int col, int h) {
        std::uint8_t stack[Cells][2];
        const std::int8_t colour = board.Piece[col][h];
        const auto id = static_cast<std::uint8_t>(Count);
        int top = 0;
        int size = 0;
        int low = col;
        int high = col;
        std::uint64_t code = 0;
        const auto visit = [&](int c, int r) {
            if (Label[c][r] != kUnseen || board.Piece[c][r] != colour) return;
            Label[c][r] = id;
            stack[top][0] = static_cast<std::uint8_t>(c);
            stack[top][1] = static_cast<std::uint8_t>(r);
            ++top;
        };
        visit(col, h);
        while (top > 0) {
            --top;
            const int c = stack[top][0];
            const int r = stack[top][1];
            ++size;
            low = c < low ? c : low;
            high = c > high ? c : high;
            code ^= kKeys.Key[colour][c][r];
            if (r + 1 < board.Height[c]) visit(c, r + 1);
            if (r > 0) visit(c, r - 1);
            if (c + 1 < board.Columns && r < board.Height[c + 1]) visit(c + 1, r);
            if (c > 0 && r < board.Height[c - 1]) visit(c - 1, r);
        }
        if (size < 2) {
            Label[col][h] = kLone;
            return;
        }
        List[Count++] = {code | 1U,
                         static_cast<std::int16_t>(size),
                         colour,
                         static_cast<std::uint8_t>(col),
                         static_cast<std::uint8_t>(h),
                         static_cast<std::uint8_t>(low),
                         static_cast<std::uint8_t>(high)};
    }
};

// Takes block `id` off the board: the pieces above fall, empty columns close
// to the left. Then finds the blocks again.
void Remove(Board& board, Blocks& blocks, int id) {
    const Block& block = blocks.List[id];
    const int first = block.MinCol;
    int to = first;
    for (int col = first; col < board.Columns; ++col) {
        int height = 0;
        for (int h = 0; h < board.Height[col]; ++h) {
            if (blocks.Label[col][h] != id) {
                board.Piece[to][height] = board.Piece[col][h];
                blocks.Label[to][height] = blocks.Label[col][h];
                ++height;
            }
        }
        board.Height[to] = static_cast<std::int8_t>(height);
        if (height > 0) ++to;
    }
    for (int col = to; col < board.Columns; ++col) board.Height[col] = 0;
    board.Pieces -= block.Size;
    board.Columns = to;
    blocks.Update(board, first);
}

std::int32_t Points(int n, Scoring scoring) {
    switch (scoring) {
        case Scoring::Simple: return n * 100;
        case Scoring::Advanced: return n * n * n / 3;
        case Scoring::Standard: return (n - 2) * (n - 2);
    }
    return 0;
}

std::int32_t ClearPoints(int moves, Scoring scoring) {
    if (scoring == Scoring::Simple) return 50000 - 500 * moves;
    return scoring == Scoring::Standard ? 1000 : 0;
}

// policy[code] for every code adapted so far (0 for the others), with
// exp(policy[code]) kept beside it for the playouts. Open addressing; code 0
// marks a free entry (codes are odd).
class Policy {
public:
    Policy() : entries_(1024) {}

    double Weight(std::uint64_t code) const {
        for (std::size_t i = Slot(code);; i = (i + 1) & Mask()) {
            const Entry& e = entries_[i];
            if (e.Code == code) return e.Exp;
            if (e.Code == 0) return 1.0;
        }
    }

    void Add(std::uint64_t code, double delta) {
        if (2 * (used_ + 1) > entries_.size()) Grow();
        Entry& e = Find(code);
        if (e.Code == 0) {
            e.Code = code;
            ++used_;
        }
        e.Value += delta;
        e.Exp = std::exp(e.Value);
    }

private:
    struct Entry {
        std::uint64_t Code = 0;
        double Value = 0;
        double Exp = 1;
    };
    std::size_t Mask() const { return entries_.size() - 1; }
    // Codes are odd: the slot comes from the bits above the lowest.
    std::size_t Slot(std::uint64_t code) const { return static_cast<std::size_t>(code >> 1) & Mask(); }
    Entry& Find(std::uint64_t code) {
        std::size_t i = Slot(code);
        while (entries_[i].Code != code && entries_[i].Code != 0) i = (i + 1) & Mask();
        return entries_[i];
    }
    void Grow() {
        std::vector<Entry> old(entries_.size() * 2);
        old.swap(entries_);
        for (const Entry& e : old) {
            if (e.Code != 0) Find(e.Code) = e;
        }
    }
    std::vector<Entry> entries_;
    std::size_t used_ = 0;
};

struct Move {
    std::uint64_t Code;
    std::uint8_t Col;
    std::uint8_t Height;
};

// A playout's moves, and for each position of it the codes of the moves it
// chose from (Choices[Starts[k]] to Choices[Starts[k + 1]]), which are what
// an adaptation needs: no board is replayed to adapt a policy.
struct Sequence {
    std::int32_t Score = std::numeric_limits<std::int32_t>::min();
    std::vector<Move> Moves;
    std::vector<std::uint64_t> Choices;
    std::vector<std::uint32_t> Starts;
};

class Search {
public:
    Search(const Position& position, Scoring scoring, const NrpaSettings& settings)
        : root_(FromPosition(position)), scoring_(scoring), settings_(settings), random_(settings.Seed) {
        const bool tabu = settings.TabuColour == NrpaSettings::Tabu::Default ? scoring != Scoring::Simple
                                                                              : settings.TabuColour == NrpaSettings::Tabu::On;
        if (tabu) {
            int counts[6] = {};
            for (int col = 0; col < root_.Columns; ++col)
                for (int h = 0; h < root_.Height[col]; ++h) ++counts[root_.Piece[col][h]];
            for (int colour = 1; colour <= 5; ++colour)
                if (counts[colour] > counts[tabu_]) tabu_ = colour;
        }
        rootBlocks_.Find(root_);
        if (settings.Milliseconds > 0) deadline_ = Clock::now() + std::chrono::milliseconds(settings.Milliseconds);
    }

    NrpaResult Run() {
        const bool bounded = settings_.Milliseconds > 0 || settings_.Playouts > 0;
        do {
            ++result_.Restarts;
            Policy policy;
            Sequence best;
            Level(settings_.Level, policy, best);
        } while (bounded && !stopped_);
        if (result_.Playouts == 0) result_.Score = 0;
        return result_;
    }

private:
    // The blocks a playout may choose from: all, or those not of the tabu
    // colour when there are any. Their indices go to `choices`.
    int Choices(const Blocks& blocks, std::uint8_t* choices) const {
        int n = 0;
        for (int i = 0; i < blocks.Count; ++i)
            if (blocks.List[i].Colour != tabu_) choices[n++] = static_cast<std::uint8_t>(i);
        if (n > 0 || tabu_ == 0) return n;
        for (int i = 0; i < blocks.Count; ++i) choices[n++] = static_cast<std::uint8_t>(i);
        return n;
    }

    bool Stop() {
        if (stopped_) return true;
        if (settings_.Playouts > 0 && result_.Playouts >= settings_.Playouts) stopped_ = true;
        if (settings_.Milliseconds > 0 && Clock::now() >= deadline_) stopped_ = true;
        return stopped_;
    }

    double Uniform() { return static_cast<double>(SplitMix(random_) >> 11) * 0x1.0p-53; }

    void Playout(const Policy& policy, Sequence& out) {
        Board board = root_;
        out.Moves.clear();
        out.Choices.clear();
        out.Starts.assign(1, 0);
        out.Score = 0;
        std::uint8_t choices[kMostBlocks];
        double weights[kMostBlocks];
        blocks_ = rootBlocks_;
        while (true) {
            const int n = Choices(blocks_, choices);
            if (n == 0) break;
            double sum = 0;
            for (int i = 0; i < n; ++i) {
                const std::uint64_t code = blocks_.List[choices[i]].Code;
                out.Choices.push_back(code);
                sum += weights[i] = policy.Weight(code);
            }
            out.Starts.push_back(static_cast<std::uint32_t>(out.Choices.size()));
            double draw = Uniform() * sum;
            int pick = n - 1;
            for (int i = 0; i < n - 1; ++i) {
                draw -= weights[i];
                if (draw < 0) {
                    pick = i;
                    break;
                }
            }
            const Block& block = blocks_.List[choices[pick]];
            out.Moves.push_back({block.Code, block.Col, block.Height});
            out.Score += Points(block.Size, scoring_);
            Remove(board, blocks_, choices[pick]);
        }
        if (board.Pieces == 0) out.Score += ClearPoints(static_cast<int>(out.Moves.size()), scoring_);
        ++result_.Playouts;
        if (result_.Playouts == 1 || out.Score > result_.Score) Keep(out);
    }

    // The best line so far, as cells of the position before each move.
    void Keep(const Sequence& sequence) {
        result_.Score = sequence.Score;
        result_.Line.clear();
        for (const Move& move : sequence.Moves) result_.Line.push_back(CellOf(move.Col, move.Height));
    }

    // The policy moved towards `sequence`: the gradient of its log
    // probability under `policy` as it stands before the change.
    void Adapt(Policy& policy, const Sequence& sequence) {
        changes_.clear();
        for (std::size_t k = 0; k < sequence.Moves.size(); ++k) {
            const std::uint32_t first = sequence.Starts[k];
            const std::uint32_t end = sequence.Starts[k + 1];
            double sum = 0;
            for (std::uint32_t i = first; i < end; ++i) sum += weights_[i - first] = policy.Weight(sequence.Choices[i]);
            for (std::uint32_t i = first; i < end; ++i)
                changes_.emplace_back(sequence.Choices[i], -settings_.Alpha * weights_[i - first] / sum);
            changes_.emplace_back(sequence.Moves[k].Code, settings_.Alpha);
        }
        for (const auto& [code, delta] : changes_) policy.Add(code, delta);
    }

    // The best sequence of a search of `level` from `policy` (which it
    // adapts) into `best`; cut short when the budget ends.
    void Level(int level, Policy& policy, Sequence& best) {
        best.Score = std::numeric_limits<std::int32_t>::min();
        best.Moves.clear();
        if (level <= 0) {
            if (!Stop()) Playout(policy, best);
            return;
        }
        Sequence found;
        for (int i = 0; i < settings_.Iterations; ++i) {
            if (Stop()) return;
            if (level == 1) {
                Playout(policy, found);
            } else {
                Policy copy = policy;
                Level(level - 1, copy, found);
            }
            if (found.Score >= best.Score) best = found;
            Adapt(policy, best);
        }
    }

    const Board root_;
    const Scoring scoring_;
    const NrpaSettings settings_;
    std::uint64_t random_;
    int tabu_ = 0;
    Clock::time_point deadline_{};
    bool stopped_ = false;
    NrpaResult result_;
    Blocks rootBlocks_;
    Blocks blocks_;
    double weights_[kMostBlocks];
    std::vector<std::pair<std::uint64_t, double>> changes_;
};

}  // namespace

NrpaResult SolveNrpa(const Position& position, Scoring scoring, const NrpaSettings& settings) {
    return Search(position, scoring, settings).Run();
}

}  // namespace research
