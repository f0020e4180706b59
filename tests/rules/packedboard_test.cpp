#include "rules/packedboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "rules/board_fixture.h"

namespace brixel {
namespace {

using testing::BoardFromRows;
using testing::RemoveFirstBlock;

// Every block of the packed board against FloodBlock and RemoveCells on the
// same board: the same blocks, sizes, first cells and cells, and the same
// board after removing each of them.
void ExpectSameAsRules(const Node& position) {
    ASSERT_TRUE(IsSettled(position.Board));
    const PackedBoard packed = PackBoard(position.Board);
    Node unpacked;
    UnpackBoard(packed, unpacked.Board);
    ASSERT_TRUE(std::equal(std::begin(unpacked.Board), std::end(unpacked.Board), std::begin(position.Board)));

    BlockMap map;
    FindBlocks(packed, map);
    std::int32_t pieces = 0;
    for (std::int8_t v : position.Board) pieces += v != 0;
    ASSERT_EQ(packed.PieceCount, pieces);

    Node scratch = position;
    ClearVisitMarks();
    std::int32_t blocks = 0;
    std::int32_t singles = 0;
    for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
        const std::int32_t colour = position.Board[cell];
        if (colour == 0) continue;
        scratch.Cells.clear();
        const std::int32_t size = FloodBlock(scratch, cell, colour);
        if (size == 0) continue;
        ++blocks;
        singles += size == 1;
        SCOPED_TRACE(cell);
        // The packed block that holds this cell.
        std::int32_t id = -1;
        for (std::int32_t i = 0; i < map.Count; ++i) {
            if (map.Blocks[i].FirstCell == cell) id = i;
        }
        ASSERT_GE(id, 0) << "no packed block starts at the cell a scan first reaches";
        EXPECT_EQ(map.Blocks[id].Size, size);
        EXPECT_EQ(map.Blocks[id].Colour, colour);
        std::int32_t cells[BoardCells];
        const std::int32_t count = BlockCells(packed, map, id, cells);
        std::vector<std::int32_t> expected = scratch.Cells;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(std::vector<std::int32_t>(cells, cells + count), expected);

        Node removed = position;
        removed.Cells = scratch.Cells;
        RemoveCells(removed);
        PackedBoard child;
        RemoveBlock(packed, map, id, child);
        Node childBoard;
        UnpackBoard(child, childBoard.Board);
        EXPECT_TRUE(std::equal(std::begin(childBoard.Board), std::end(childBoard.Board), std::begin(removed.Board)));
        // The same removal found from another of the block's cells.
        PackedBoard found;
        const std::int32_t last = scratch.Cells.back();
        EXPECT_EQ(RemoveBlockAt(packed, last % BoardSide, BoardSide - 1 - last / BoardSide, found), size);
        EXPECT_EQ(std::memcmp(found.Pieces, child.Pieces, sizeof child.Pieces), 0) << "from cell " << last;
        EXPECT_EQ(std::memcmp(found.Height, child.Height, sizeof child.Height), 0) << "from cell " << last;
        EXPECT_EQ(std::memcmp(found.Bits, child.Bits, sizeof child.Bits), 0) << "from cell " << last;
        EXPECT_EQ(std::memcmp(found.ColourPieces, child.ColourPieces, sizeof child.ColourPieces), 0);
        EXPECT_EQ(found.Width, child.Width);
        EXPECT_EQ(found.PieceCount, child.PieceCount);
        // The bits kept up to date by the removal are those of the new board.
        const PackedBoard repacked = PackBoard(removed.Board);
        for (std::int32_t k = 0; k < ColourCount; ++k) {
            EXPECT_TRUE(std::equal(std::begin(child.Bits[k]), std::end(child.Bits[k]), std::begin(repacked.Bits[k])))
                << "colour " << k + 1;
        }
        // The bits and counts alone, as a search values a board.
        BoardBits bits;
        RemoveBlockBits(packed, map, id, bits);
        for (std::int32_t k = 0; k < ColourCount; ++k) {
            EXPECT_TRUE(std::equal(std::begin(bits.Colours[k]), std::end(bits.Colours[k]), std::begin(child.Bits[k])))
                << "colour " << k + 1;
            EXPECT_EQ(bits.ColourPieces[k], child.ColourPieces[k]) << "colour " << k + 1;
        }
        EXPECT_EQ(bits.PieceCount, child.PieceCount);
        // Counting one colour's regions alone changes none of the rest.
        BoardFigures all;
        CountFigures(bits, all);
        for (std::int32_t k = 0; k < ColourCount; ++k) {
            BoardFigures one;
            CountFigures(bits, k, one);
            EXPECT_EQ(one.Regions[k], all.Regions[k]) << "colour " << k + 1;
            EXPECT_EQ(one.Singles, all.Singles);
            EXPECT_EQ(one.HasMove, all.HasMove);
            EXPECT_TRUE(std::equal(std::begin(one.ColourSingles), std::end(one.ColourSingles),
                                   std::begin(all.ColourSingles)));
        }
        EXPECT_EQ(child.PieceCount, pieces - size);
        EXPECT_EQ(child.ColourPieces[colour - 1], packed.ColourPieces[colour - 1] - size);
    }
    EXPECT_EQ(map.Count, blocks);
    EXPECT_EQ(map.Singles, singles);

    // The figures alone agree with the map; none of these boards has a
    // block around a hole, so each colour's regions are its blocks.
    BoardFigures figures;
    CountFigures(packed, figures);
    EXPECT_EQ(figures.Singles, map.Singles);
    EXPECT_EQ(figures.HasMove, map.Count > map.Singles);
    for (std::int32_t k = 0; k < ColourCount; ++k) {
        std::int32_t blocksOfColour = 0;
        std::int32_t singlesOfColour = 0;
        for (std::int32_t i = 0; i < map.Count; ++i) {
            blocksOfColour += map.Blocks[i].Colour == k + 1;
            singlesOfColour += map.Blocks[i].Colour == k + 1 && map.Blocks[i].Size == 1;
        }
        EXPECT_EQ(figures.Regions[k], blocksOfColour) << "colour " << k + 1;
        EXPECT_EQ(figures.ColourSingles[k], singlesOfColour) << "colour " << k + 1;
    }
    // Each colour's blocks found from its bits have the map's sizes.
    for (std::int32_t k = 0; k < ColourCount; ++k) {
        double cubes = 0;
        double squares = 0;
        for (std::int32_t i = 0; i < map.Count; ++i) {
            const double n = map.Blocks[i].Size;
            if (map.Blocks[i].Colour != k + 1) continue;
            cubes += n * n * n / 3;
            if (n >= 2) squares += (n - 2) * (n - 2);
        }
        EXPECT_NEAR(CubesOfBlocks(packed.Bits[k]), cubes, 1e-6) << "colour " << k + 1;
        EXPECT_NEAR(CubesOfBlocksPortable(packed.Bits[k]), cubes, 1e-6) << "colour " << k + 1;
        EXPECT_NEAR(StandardOfBlocks(packed.Bits[k]), squares, 1e-6) << "colour " << k + 1;
    }
    // Processors without a bit-count instruction (and the browser) count
    // the same figures another way.
    BoardFigures portable;
    CountFiguresPortable(packed, portable);
    EXPECT_EQ(portable.Singles, figures.Singles);
    EXPECT_EQ(portable.HasMove, figures.HasMove);
    for (std::int32_t k = 0; k < ColourCount; ++k) {
        EXPECT_EQ(portable.Regions[k], figures.Regions[k]) << "colour " << k + 1;
        EXPECT_EQ(portable.ColourSingles[k], figures.ColourSingles[k]) << "colour " << k + 1;
    }
}

TEST(PackedBoard, AgreesWithTheRulesOnDrawnBoards) {
    const std::vector<std::vector<std::string>> boards = {
        // A removal that empties two neighbouring columns in the middle.
        {"1.3............", "12344..........", "12344.........."},
        // A U-shaped block whose arms are joined only through the floor row.
        {"1.1.1..........", "12121..........", "11111.........."},
        // The whole width, the block reaching the last column.
        {"123451234512345", "555555555555555"},
        // One column alone.
        {"2..............", "2..............", "3.............."},
        // Empty board.
        {},
    };
    for (std::size_t i = 0; i < boards.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectSameAsRules(BoardFromRows(boards[i]));
    }
}

TEST(PackedBoard, AgreesWithTheRulesAlongPlayedGames) {
    // Dealt boards played down by always removing the first removable block,
    // so that every stage from full to nearly empty is seen.
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        GameState state;
        NewGame(state, GameMode::Simple);
        for (std::int32_t move = 0; CountMoves(state.Position) > 0; ++move) {
            if (move % 5 == 0) ExpectSameAsRules(state.Position);
            RemoveFirstBlock(state);
        }
        ExpectSameAsRules(state.Position);
    }
}

TEST(PackedBoard, RegionsAreBlocksLessTheHolesTheyEnclose) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::int32_t regionsOfColourOne;
    };
    const Case cases[] = {
        {"a ring around one piece", {"111............", "121............", "111............"}, 0},
        {"a ring around two holes", {"11111..........", "12131..........", "11111.........."}, -1},
        {"a ring open at the top", {"1.1............", "121............", "111............"}, 1},
        {"pieces touching at corners only", {"12.............", "21............."}, 2},
        {"a full board of one colour", std::vector<std::string>(BoardSide, std::string(BoardSide, '1')), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PackedBoard packed = PackBoard(BoardFromRows(c.rows).Board);
        BoardFigures figures;
        CountFigures(packed, figures);
        EXPECT_EQ(figures.Regions[0], c.regionsOfColourOne);
        CountFiguresPortable(packed, figures);
        EXPECT_EQ(figures.Regions[0], c.regionsOfColourOne);
    }
}

TEST(PackedBoard, SettledBoardsOnly) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        bool settled;
    };
    const Case cases[] = {
        {"packed to the floor and the left", {"1..............", "12............."}, true},
        {"a piece above a hole", {"1..............", "..............."}, false},
        {"an empty column left of a piece", {".1............."}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSettled(BoardFromRows(c.rows).Board), c.settled);
    }
    Node bad;
    bad.Board[BoardCells - 1] = 6;
    EXPECT_FALSE(IsSettled(bad.Board));
}

TEST(TurnBound, NeverBelowTheBestRunOfSizes) {
    // Every set of distinct sizes in the window that fits the pieces is
    // counted against the bound (sizes 2 to 9, all subsets).
    for (std::int32_t minSize = 2; minSize <= 9; ++minSize) {
        for (std::int32_t maxSize = minSize; maxSize <= 9; ++maxSize) {
            for (std::int32_t pieces = 0; pieces <= 45; ++pieces) {
                const std::int32_t bound = TurnBound(minSize, maxSize, pieces, 9);
                for (std::uint32_t subset = 0; subset < (1u << (maxSize - minSize + 1)); ++subset) {
                    std::int32_t used = 0;
                    std::int32_t points = 0;
                    for (std::int32_t s = minSize; s <= maxSize; ++s) {
                        if (subset & (1u << (s - minSize))) {
                            used += s;
                            points += ScoreForBlock(s, GameMode::Computer);
                        }
                    }
                    if (used > pieces) continue;
                    ASSERT_GE(bound, points) << minSize << ".." << maxSize << " " << pieces;
                }
            }
        }
    }
}

}  // namespace
}  // namespace brixel
