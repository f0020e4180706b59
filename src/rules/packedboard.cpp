#include "rules/packedboard.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <iterator>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace brixel {
namespace {

// Packed cells are numbered column * 16 + height: a union-find parent fits a byte.
constexpr std::int32_t Lane = 16;

// Rewrites column c's bits from its pieces (0 at and above its height).
void SetColumnBits(PackedBoard& board, std::int32_t c) {
    const std::int32_t word = c / 4;
    const std::int32_t shift = 16 * (c % 4);
#ifdef __SSE2__
    // One comparison of the column's 16 bytes a colour gives its lane.
    const __m128i column = _mm_loadu_si128(reinterpret_cast<const __m128i*>(board.Pieces[c]));
    for (std::int32_t k = 0; k < ColourCount; ++k) {
        const auto lane = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(column, _mm_set1_epi8(static_cast<char>(k + 1)))));
        std::uint64_t& bits = board.Bits[k][word];
        bits = (bits & ~(std::uint64_t{0xFFFF} << shift)) | (std::uint64_t{lane} << shift);
    }
#else
    for (std::int32_t k = 0; k < ColourCount; ++k) board.Bits[k][word] &= ~(std::uint64_t{0xFFFF} << shift);
    for (std::int32_t h = 0; h < board.Height[c]; ++h) {
        board.Bits[board.Pieces[c][h] - 1][word] |= std::uint64_t{1} << (shift + h);
    }
#endif
}

// A whole board, as 16-byte moves where the processor has them: a compiler
// may otherwise copy its 448 bytes with a string instruction whose start-up
// costs more than the copy.
void CopyBoard(const PackedBoard& from, PackedBoard& to) {
#ifdef __SSE2__
    static_assert(sizeof(PackedBoard) % 16 == 0);
    const auto* source = reinterpret_cast<const __m128i*>(&from);
    auto* target = reinterpret_cast<__m128i*>(&to);
    for (std::size_t i = 0; i < sizeof(PackedBoard) / 16; ++i) _mm_storeu_si128(target + i, _mm_loadu_si128(source + i));
#else
    to = from;
#endif
}

}  // namespace

bool IsSettled(const std::int8_t (&board)[BoardCells]) {
    bool emptyColumnSeen = false;
    for (std::int32_t c = 0; c < BoardSide; ++c) {
        bool gapSeen = false;
        for (std::int32_t h = 0; h < BoardSide; ++h) {
            const std::int8_t v = board[PackedCell(c, h)];
            if (v < 0 || v > ColourCount) return false;
            if (v == 0) {
                gapSeen = true;
            } else if (gapSeen || emptyColumnSeen) {
                return false;
            }
        }
        if (board[PackedCell(c, 0)] == 0) emptyColumnSeen = true;
    }
    return true;
}

PackedBoard PackBoard(const std::int8_t (&board)[BoardCells]) {
    assert(IsSettled(board) && "only a settled board packs");
    PackedBoard packed;
    for (std::int32_t c = 0; c < BoardSide; ++c) {
        std::int32_t h = 0;
        for (; h < BoardSide && board[PackedCell(c, h)] != 0; ++h) {
            const std::int8_t v = board[PackedCell(c, h)];
            packed.Pieces[c][h] = static_cast<std::uint8_t>(v);
            packed.ColourPieces[v - 1] += 1;
        }
        packed.Height[c] = static_cast<std::uint8_t>(h);
        SetColumnBits(packed, c);
        packed.PieceCount += h;
        if (h > 0) packed.Width = c + 1;
    }
    return packed;
}

void UnpackBoard(const PackedBoard& packed, std::int8_t (&board)[BoardCells]) {
    for (std::int32_t c = 0; c < BoardSide; ++c) {
        for (std::int32_t h = 0; h < BoardSide; ++h) {
            board[PackedCell(c, h)] = static_cast<std::int8_t>(packed.Pieces[c][h]);
        }
    }
}

namespace {

// Links every piece to the block it belongs to: parent[k] leads, through
// Find, to the block's root, its first cell in column order (every link goes
// from a larger packed index to a smaller one).
class BlockLinks {
public:
    explicit BlockLinks(const PackedBoard& board) {
        for (std::int32_t c = 0; c < board.Width; ++c) {
            const std::uint8_t* column = board.Pieces[c];
            const std::uint8_t* left = c > 0 ? board.Pieces[c - 1] : nullptr;
            for (std::int32_t h = 0; h < board.Height[c]; ++h) {
                const std::int32_t k = c * Lane + h;
                parent_[k] = static_cast<std::uint8_t>(h > 0 && column[h - 1] == column[h] ? k - 1 : k);
                if (left && left[h] == column[h]) {
                    const std::int32_t a = Find(k);
                    const std::int32_t b = Find(k - Lane);
                    if (a != b) parent_[std::max(a, b)] = static_cast<std::uint8_t>(std::min(a, b));
                }
            }
        }
    }

    std::int32_t Find(std::int32_t k) {
        while (parent_[k] != k) {
            parent_[k] = parent_[parent_[k]];
            k = parent_[k];
        }
        return k;
    }

private:
    std::uint8_t parent_[BoardSide * Lane];
};

}  // namespace

void FindBlocks(const PackedBoard& board, BlockMap& map) {
    BlockLinks links(board);
    map.Count = 0;
    map.Singles = 0;
    std::fill(std::begin(map.Largest), std::end(map.Largest), 0);
    for (std::int32_t c = 0; c < board.Width; ++c) {
        for (std::int32_t h = 0; h < board.Height[c]; ++h) {
            const std::int32_t k = c * Lane + h;
            const std::int32_t root = links.Find(k);
            std::int32_t label;
            if (root == k) {
                label = map.Count++;
                BlockMap::Block& block = map.Blocks[label];
                block.Colour = board.Pieces[c][h];
                block.Size = 0;
                block.FirstCell = static_cast<std::uint8_t>(PackedCell(c, h));
                block.LeftColumn = block.RightColumn = static_cast<std::uint8_t>(c);
            } else {
                label = map.Label[root / Lane][root % Lane];
            }
            map.Label[c][h] = static_cast<std::uint8_t>(label);
            BlockMap::Block& block = map.Blocks[label];
            block.Size += 1;
            block.FirstCell = std::min<std::uint8_t>(block.FirstCell, static_cast<std::uint8_t>(PackedCell(c, h)));
            block.RightColumn = static_cast<std::uint8_t>(c);
        }
    }
    for (std::int32_t i = 0; i < map.Count; ++i) {
        const BlockMap::Block& block = map.Blocks[i];
        if (block.Size == 1) map.Singles += 1;
        std::int32_t& largest = map.Largest[block.Colour - 1];
        largest = std::max<std::int32_t>(largest, block.Size);
    }
}

namespace {

constexpr std::uint64_t LowBits = 0x0101010101010101ULL;

// Sums bit counts without a bit-count instruction: per byte, a few shifts
// and masks (each byte's sum must stay within 255), added up at the end.
class ByteCounter {
public:
    [[gnu::always_inline]] void Add(std::uint64_t x) {
        x -= (x >> 1) & (0x55 * LowBits);
        x = (x & (0x33 * LowBits)) + ((x >> 2) & (0x33 * LowBits));
        sums_ += (x + (x >> 4)) & (0x0F * LowBits);
    }
    [[gnu::always_inline]] std::int32_t Total() const { return static_cast<std::int32_t>((sums_ * LowBits) >> 56); }

private:
    std::uint64_t sums_ = 0;
};

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define BRIXEL_BIT_COUNT_INSTRUCTION 1
// The same with the processor's bit-count instruction, in a function built
// for it (see CountFigures).
class BitCounter {
public:
    [[gnu::always_inline]] void Add(std::uint64_t x) { sum_ += __builtin_popcountll(x); }
    [[gnu::always_inline]] std::int32_t Total() const { return sum_; }

private:
    std::int32_t sum_ = 0;
};
#endif

using ColourBits = std::uint64_t[ColourCount][BoardSide / 4 + 1];
using ColourCounts = std::int32_t[ColourCount];

// The regions of every colour (regionsOf < 0) or of colour regionsOf + 1
// alone.
template <typename Counter>
[[gnu::always_inline]] inline void CountFiguresWith(const ColourBits& colours, const ColourCounts& colourPieces,
                                                    std::int32_t regionsOf, BoardFigures& figures) {
    // Every column's bit 15 is clear, so shifting a word by one moves no
    // piece into the next column except at bit 15 of the column below it,
    // which the masks below clear.
    constexpr std::uint64_t Below15 = 0x7FFF7FFF7FFF7FFFULL;
    constexpr std::int32_t Words = BoardSide / 4 + 1;
    figures = BoardFigures{};
    std::uint64_t anyPair = 0;
    for (std::int32_t k = 0; k < ColourCount; ++k) {
        const std::uint64_t* bits = colours[k];
        if (regionsOf >= 0 && regionsOf != k) {
            // Lone pieces and pairs alone: a third of the work.
            Counter singles;
            for (std::int32_t w = 0; w < Words; ++w) {
                const std::uint64_t here = bits[w];
                const std::uint64_t right = (here >> 16) | (w + 1 < Words ? bits[w + 1] << 48 : 0);
                const std::uint64_t left = (here << 16) | (w > 0 ? bits[w - 1] >> 48 : 0);
                anyPair |= (here & (here >> 1) & Below15) | (here & right);
                singles.Add(here & ~((here << 1) | ((here >> 1) & Below15) | left | right));
            }
            figures.ColourSingles[k] = singles.Total();
            figures.Singles += figures.ColourSingles[k];
            continue;
        }
        // Each count stays within 255 (see ByteCounter): at most 210 pairs a
        // direction and 196 squares on a full board of one colour.
        Counter upwardPairs;
        Counter sidewaysPairs;
        Counter squares;
        Counter singles;
        for (std::int32_t w = 0; w < Words; ++w) {
            const std::uint64_t here = bits[w];
            const std::uint64_t right = (here >> 16) | (w + 1 < Words ? bits[w + 1] << 48 : 0);
            const std::uint64_t left = (here << 16) | (w > 0 ? bits[w - 1] >> 48 : 0);
            const std::uint64_t upward = here & (here >> 1) & Below15;
            const std::uint64_t sideways = here & right;
            anyPair |= upward | sideways;
            upwardPairs.Add(upward);
            sidewaysPairs.Add(sideways);
            squares.Add(upward & right & (right >> 1));
            singles.Add(here & ~((here << 1) | ((here >> 1) & Below15) | left | right));
        }
        const std::int32_t lone = singles.Total();
        figures.ColourSingles[k] = lone;
        figures.Singles += lone;
        figures.Regions[k] = colourPieces[k] - upwardPairs.Total() - sidewaysPairs.Total() + squares.Total();
    }
    figures.HasMove = anyPair != 0;
}

void CountFiguresPortableOf(const ColourBits& colours, const ColourCounts& colourPieces, std::int32_t regionsOf,
                            BoardFigures& figures) {
    CountFiguresWith<ByteCounter>(colours, colourPieces, regionsOf, figures);
}

#ifdef BRIXEL_BIT_COUNT_INSTRUCTION
[[gnu::target("popcnt")]] void CountFiguresWithInstruction(const ColourBits& colours,
                                                           const ColourCounts& colourPieces, std::int32_t regionsOf,
                                                           BoardFigures& figures) {
    CountFiguresWith<BitCounter>(colours, colourPieces, regionsOf, figures);
}

// x86 processors from about 2008 on have the instruction, and it makes the
// counting about twice as fast.
using CountFiguresFunction = void (*)(const ColourBits&, const ColourCounts&, std::int32_t, BoardFigures&);
CountFiguresFunction ChooseCountFigures() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") ? &CountFiguresWithInstruction : &CountFiguresPortableOf;
}
#endif

void CountFiguresOf(const ColourBits& colours, const ColourCounts& colourPieces, std::int32_t regionsOf,
                    BoardFigures& figures) {
#ifdef BRIXEL_BIT_COUNT_INSTRUCTION
    // Chosen at the first call (thread-safe), whenever that is.
    static const CountFiguresFunction chosen = ChooseCountFigures();
    chosen(colours, colourPieces, regionsOf, figures);
#else
    CountFiguresPortableOf(colours, colourPieces, regionsOf, figures);
#endif
}

}  // namespace

void CountFiguresPortable(const PackedBoard& board, BoardFigures& figures) {
    CountFiguresPortableOf(board.Bits, board.ColourPieces, -1, figures);
}

void CountFigures(const PackedBoard& board, BoardFigures& figures) {
    CountFiguresOf(board.Bits, board.ColourPieces, -1, figures);
}

void CountFigures(const BoardBits& board, BoardFigures& figures) {
    CountFiguresOf(board.Colours, board.ColourPieces, -1, figures);
}

void CountFigures(const BoardBits& board, std::int32_t regionsOf, BoardFigures& figures) {
    CountFiguresOf(board.Colours, board.ColourPieces, regionsOf, figures);
}

namespace {

// The sum over the blocks of n * n * n / 3, or with `Standard` of the
// standard scoring's (n - 2)^2 for blocks of two pieces or more.
template <typename Counter, bool Standard = false>
[[gnu::always_inline]] inline double CubesOfBlocksWith(const std::uint64_t (&pieces)[BoardSide / 4 + 1]) {
    // Each column's pieces fall into vertical runs; runs of neighbouring
    // columns that share a height belong to one block. The runs are linked
    // in column order from the floor up, each block to its first run, so the
    // blocks are summed in the order of their first pieces, column by column.
    // A run ends below an empty cell or a piece of another colour: at most
    // one starts in two heights of a column.
    constexpr std::int32_t MostRuns = BoardSide * ((BoardSide + 1) / 2);
    std::uint16_t lanes[MostRuns];
    std::uint8_t parent[MostRuns];
    std::int32_t sizes[MostRuns];
    std::int32_t runs = 0;
    std::int32_t previousFirst = 0;
    for (std::int32_t c = 0; c < BoardSide; ++c) {
        const std::uint32_t lane = static_cast<std::uint32_t>(pieces[c / 4] >> (16 * (c % 4))) & 0xFFFF;
        const std::int32_t first = runs;
        std::uint32_t starts = lane & ~(lane << 1);
        while (starts != 0) {
            const std::uint32_t bottom = starts & (~starts + 1);
            starts &= starts - 1;
            // The carry runs up through the run and stops above it.
            const auto run = static_cast<std::uint16_t>(((lane + bottom) ^ lane) & lane);
            std::int32_t root = runs;
            parent[runs] = static_cast<std::uint8_t>(runs);
            Counter size;
            size.Add(run);
            sizes[runs] = size.Total();
            lanes[runs] = run;
            for (std::int32_t q = previousFirst; q < first; ++q) {
                if ((lanes[q] & run) == 0) continue;
                std::int32_t other = q;
                while (parent[other] != other) other = parent[other];
                if (other == root) continue;
                // The earlier run leads, so a root is always a block's first run.
                const std::int32_t lead = std::min(root, other);
                const std::int32_t led = std::max(root, other);
                parent[led] = static_cast<std::uint8_t>(lead);
                sizes[lead] += sizes[led];
                root = lead;
            }
            ++runs;
        }
        previousFirst = first;
    }
    double sum = 0;
    for (std::int32_t r = 0; r < runs; ++r) {
        if (parent[r] != r) continue;
        const auto n = static_cast<double>(sizes[r]);
        if constexpr (Standard) {
            if (n >= 2) sum += (n - 2) * (n - 2);
        } else {
            sum += n * n * n / 3;
        }
    }
    return sum;
}

#ifdef BRIXEL_BIT_COUNT_INSTRUCTION
[[gnu::target("popcnt")]] double CubesOfBlocksWithInstruction(const std::uint64_t (&pieces)[BoardSide / 4 + 1]) {
    return CubesOfBlocksWith<BitCounter>(pieces);
}
[[gnu::target("popcnt")]] double StandardOfBlocksWithInstruction(const std::uint64_t (&pieces)[BoardSide / 4 + 1]) {
    return CubesOfBlocksWith<BitCounter, true>(pieces);
}
#endif

}  // namespace

double CubesOfBlocksPortable(const std::uint64_t (&pieces)[BoardSide / 4 + 1]) {
    return CubesOfBlocksWith<ByteCounter>(pieces);
}

namespace {

double StandardOfBlocksPortable(const std::uint64_t (&pieces)[BoardSide / 4 + 1]) {
    return CubesOfBlocksWith<ByteCounter, true>(pieces);
}

}  // namespace

double CubesOfBlocks(const std::uint64_t (&pieces)[BoardSide / 4 + 1]) {
#ifdef BRIXEL_BIT_COUNT_INSTRUCTION
    static const auto chosen = ChooseCountFigures() == &CountFiguresWithInstruction ? &CubesOfBlocksWithInstruction
                                                                                     : &CubesOfBlocksPortable;
    return chosen(pieces);
#else
    return CubesOfBlocksPortable(pieces);
#endif
}

double StandardOfBlocks(const std::uint64_t (&pieces)[BoardSide / 4 + 1]) {
#ifdef BRIXEL_BIT_COUNT_INSTRUCTION
    static const auto chosen = ChooseCountFigures() == &CountFiguresWithInstruction
                                   ? &StandardOfBlocksWithInstruction
                                   : &StandardOfBlocksPortable;
    return chosen(pieces);
#else
    return StandardOfBlocksPortable(pieces);
#endif
}

namespace {

// The cells of one block, as bits of each column from the floor up.
struct BlockLanes {
    std::uint16_t Gone[BoardSide] = {};
    std::int32_t LeftColumn = 0;
    std::int32_t RightColumn = 0;
    std::int32_t Colour = 0;
    std::int32_t Size = 0;
};

// `to` becomes `from` without the cells of `removed`, the pieces above fallen
// and empty columns closed to the left.
void RemoveLanes(const PackedBoard& from, const BlockLanes& removed, PackedBoard& to) {
    CopyBoard(from, to);
    bool emptied = false;
    for (std::int32_t c = removed.LeftColumn; c <= removed.RightColumn; ++c) {
        const std::uint32_t gone = removed.Gone[c];
        if (gone == 0) continue;
        std::int32_t kept = 0;
        for (std::int32_t h = 0; h < from.Height[c]; ++h) {
            if (((gone >> h) & 1) == 0) to.Pieces[c][kept++] = from.Pieces[c][h];
        }
        for (std::int32_t h = kept; h < from.Height[c]; ++h) to.Pieces[c][h] = 0;
        to.Height[c] = static_cast<std::uint8_t>(kept);
        emptied = emptied || kept == 0;
    }
    if (emptied) {
        std::int32_t target = removed.LeftColumn;
        for (std::int32_t c = removed.LeftColumn; c < from.Width; ++c) {
            if (to.Height[c] == 0) continue;
            if (target != c) {
                std::copy(std::begin(to.Pieces[c]), std::end(to.Pieces[c]), std::begin(to.Pieces[target]));
                to.Height[target] = to.Height[c];
            }
            ++target;
        }
        for (std::int32_t c = target; c < from.Width; ++c) {
            std::fill(std::begin(to.Pieces[c]), std::end(to.Pieces[c]), std::uint8_t{0});
            to.Height[c] = 0;
        }
        to.Width = target;
        for (std::int32_t c = removed.LeftColumn; c < from.Width; ++c) SetColumnBits(to, c);
    } else {
        for (std::int32_t c = removed.LeftColumn; c <= removed.RightColumn; ++c) SetColumnBits(to, c);
    }
    to.PieceCount -= removed.Size;
    to.ColourPieces[removed.Colour - 1] -= removed.Size;
}

// The cells of column c that block `block` of `map` holds, as bits from the
// floor up.
std::uint32_t BlockLane(const PackedBoard& board, const BlockMap& map, std::int32_t block, std::int32_t c) {
    const std::uint32_t below = (std::uint32_t{1} << board.Height[c]) - 1;
#ifdef __SSE2__
    const __m128i labels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(map.Label[c]));
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(block));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(labels, wanted))) & below;
#else
    std::uint32_t lane = 0;
    for (std::int32_t h = 0; h < board.Height[c]; ++h) {
        if (map.Label[c][h] == block) lane |= std::uint32_t{1} << h;
    }
    return lane & below;
#endif
}

}  // namespace

void RemoveBlock(const PackedBoard& from, const BlockMap& map, std::int32_t block, PackedBoard& to) {
    assert(&from != &to && "removal needs a separate target");
    const BlockMap::Block& b = map.Blocks[block];
    BlockLanes removed;
    removed.LeftColumn = b.LeftColumn;
    removed.RightColumn = b.RightColumn;
    removed.Colour = b.Colour;
    removed.Size = b.Size;
    for (std::int32_t c = b.LeftColumn; c <= b.RightColumn; ++c) {
        removed.Gone[c] = static_cast<std::uint16_t>(BlockLane(from, map, block, c));
    }
    RemoveLanes(from, removed, to);
}

std::int32_t RemoveBlockAt(const PackedBoard& from, std::int32_t column, std::int32_t height, PackedBoard& to) {
    assert(&from != &to && "removal needs a separate target");
    assert(column >= 0 && column < from.Width && height >= 0 && height < from.Height[column] && "no piece there");
    const std::uint8_t colour = from.Pieces[column][height];
    BlockLanes removed;
    removed.LeftColumn = removed.RightColumn = column;
    removed.Colour = colour;
    // Cells found and not yet looked around, as column * 16 + height.
    std::uint8_t pending[BoardCells];
    std::int32_t count = 0;
    const auto reach = [&](std::int32_t c, std::int32_t h) {
        if (c < 0 || c >= from.Width || h < 0 || h >= from.Height[c] || from.Pieces[c][h] != colour) return;
        if ((removed.Gone[c] >> h) & 1) return;
        removed.Gone[c] = static_cast<std::uint16_t>(removed.Gone[c] | (1U << h));
        removed.LeftColumn = std::min(removed.LeftColumn, c);
        removed.RightColumn = std::max(removed.RightColumn, c);
        removed.Size += 1;
        pending[count++] = static_cast<std::uint8_t>(c * Lane + h);
    };
    reach(column, height);
    while (count > 0) {
        const std::int32_t k = pending[--count];
        const std::int32_t c = k / Lane;
        const std::int32_t h = k % Lane;
        reach(c, h + 1);
        reach(c, h - 1);
        reach(c + 1, h);
        reach(c - 1, h);
    }
    RemoveLanes(from, removed, to);
    return removed.Size;
}

namespace {

std::uint32_t LaneOf(const std::uint64_t* words, std::int32_t c) {
    return static_cast<std::uint32_t>(words[c / 4] >> (16 * (c % 4))) & 0xFFFF;
}

void SetLane(std::uint64_t* words, std::int32_t c, std::uint32_t lane) {
    const std::int32_t shift = 16 * (c % 4);
    words[c / 4] = (words[c / 4] & ~(std::uint64_t{0xFFFF} << shift)) | (std::uint64_t{lane} << shift);
}

}  // namespace

void RemoveBlockBits(const PackedBoard& from, const BlockMap& map, std::int32_t block, BoardBits& to) {
    const BlockMap::Block& removed = map.Blocks[block];
    std::copy(&from.Bits[0][0], &from.Bits[0][0] + sizeof(from.Bits) / sizeof(std::uint64_t), &to.Colours[0][0]);
    std::copy(std::begin(from.ColourPieces), std::end(from.ColourPieces), std::begin(to.ColourPieces));
    to.ColourPieces[removed.Colour - 1] -= removed.Size;
    to.PieceCount = from.PieceCount - removed.Size;
    // Columns the removal empties, as bits.
    std::uint32_t emptied = 0;
    for (std::int32_t c = removed.LeftColumn; c <= removed.RightColumn; ++c) {
        std::uint32_t gone = BlockLane(from, map, block, c);
        std::uint32_t lanes[ColourCount];
        for (std::int32_t k = 0; k < ColourCount; ++k) lanes[k] = LaneOf(to.Colours[k], c);
        // Each run of removed cells, the lowest first: what is above it falls
        // by its length, and so do the runs above it.
        while (gone != 0) {
            const auto low = std::countr_zero(gone);
            const auto length = std::countr_zero(~(gone >> low));
            const std::uint32_t stays = (std::uint32_t{1} << low) - 1;
            for (std::uint32_t& lane : lanes) lane = (lane & stays) | ((lane >> length) & ~stays);
            gone = (gone >> length) & ~stays;
        }
        std::uint32_t left = 0;
        for (std::int32_t k = 0; k < ColourCount; ++k) {
            SetLane(to.Colours[k], c, lanes[k]);
            left |= lanes[k];
        }
        if (left == 0) emptied |= std::uint32_t{1} << c;
    }
    if (emptied == 0) return;
    // Emptied columns close to the left: every column right of one moves.
    for (std::int32_t k = 0; k < ColourCount; ++k) {
        std::uint64_t* words = to.Colours[k];
        std::int32_t target = removed.LeftColumn;
        for (std::int32_t c = removed.LeftColumn; c < from.Width; ++c) {
            if ((emptied >> c) & 1) continue;
            if (target != c) SetLane(words, target, LaneOf(words, c));
            ++target;
        }
        for (std::int32_t c = target; c < from.Width; ++c) SetLane(words, c, 0);
    }
}

std::int32_t BlockCells(const PackedBoard& board, const BlockMap& map, std::int32_t block,
                        std::int32_t (&cells)[BoardCells]) {
    const BlockMap::Block& b = map.Blocks[block];
    std::int32_t count = 0;
    for (std::int32_t c = b.LeftColumn; c <= b.RightColumn; ++c) {
        for (std::int32_t h = 0; h < board.Height[c]; ++h) {
            if (map.Label[c][h] == block) cells[count++] = PackedCell(c, h);
        }
    }
    std::sort(cells, cells + count);
    return count;
}

std::int32_t TurnBound(std::int32_t minSize, std::int32_t maxSize, std::int32_t pieces, std::int32_t largestColour) {
    // The points of a block of s pieces grow faster than s, so the richest
    // use of the pieces takes the largest sizes first; the size that no
    // longer fits counts in part, at its rate per piece (s * s / 3).
    const std::int32_t top = std::min({maxSize, largestColour, pieces});
    std::int32_t left = pieces;
    std::int32_t total = 0;
    for (std::int32_t s = top; s >= minSize; --s) {
        if (s <= left) {
            total += ScoreForBlock(s, GameMode::Computer);
            left -= s;
        } else {
            total += (left * s * s + 2) / 3;
            break;
        }
    }
    return total;
}

TurnSearch::Level& TurnSearch::LevelAt(std::int32_t depth) {
    const auto index = static_cast<std::size_t>(depth);
    while (levels_.size() <= index) levels_.push_back(std::make_unique<Level>());
    return *levels_[index];
}

std::int32_t TurnSearch::Gain(const PackedBoard& board, std::int32_t depth, std::int32_t minSize, std::int32_t need) {
    if (depth > limit_ || minSize > maxSize_) return 0;
    const std::int32_t largest = *std::max_element(std::begin(board.ColourPieces), std::end(board.ColourPieces));
    if (need > 0 && TurnBound(minSize, maxSize_, board.PieceCount, largest) < need) return 0;
    ++NodesVisited;
    Level& level = LevelAt(depth);
    FindBlocks(board, level.Map);
    // Larger blocks first: they tend to give the best value early, which
    // raises the bar the others must clear.
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < level.Map.Count; ++i) {
        const std::int32_t size = level.Map.Blocks[i].Size;
        if (size < minSize || size > maxSize_) continue;
        std::int32_t j = count++;
        for (; j > 0 && level.Map.Blocks[level.Order[j - 1]].Size < size; --j) level.Order[j] = level.Order[j - 1];
        level.Order[j] = static_cast<std::uint8_t>(i);
    }
    std::int32_t best = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const BlockMap::Block& block = level.Map.Blocks[level.Order[i]];
        const std::int32_t size = block.Size;
        const std::int32_t points = ScoreForBlock(size, GameMode::Computer);
        std::int32_t value = points;
        if (size < maxSize_ && depth < limit_) {
            const std::int32_t required = std::max(need, best + 1) - points;
            if (required > 0) {
                std::int32_t childLargest = 0;
                for (std::int32_t k = 0; k < ColourCount; ++k) {
                    const std::int32_t n = board.ColourPieces[k] - (k == block.Colour - 1 ? size : 0);
                    childLargest = std::max(childLargest, n);
                }
                if (TurnBound(size + 1, maxSize_, board.PieceCount - size, childLargest) < required) continue;
            }
            RemoveBlock(board, level.Map, level.Order[i], level.Child);
            value += Gain(level.Child, depth + 1, size + 1, required);
        }
        best = std::max(best, value);
    }
    return best;
}

}  // namespace brixel
