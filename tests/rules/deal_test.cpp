// Board numbers: known boards guard the generator on every platform the
// tests run on (Linux, and Windows under wine); the 32-bit Windows build
// checks a few of them at compile time (rules/deal.cpp).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "rules/cubes.h"
#include "rules/deal.h"

namespace brixel {
namespace {

std::string Digits(const std::int8_t* cells, std::int32_t count) {
    std::string out;
    for (std::int32_t i = 0; i < count; ++i) out += static_cast<char>('0' + cells[i]);
    return out;
}

TEST(DealBoard, KnownNumbersGiveTheirKnownBoards) {
    // Computed with an independent implementation of the generator written
    // in its definition's terms (deal.h): first row, last row, pieces of
    // each colour.
    struct Known {
        std::uint32_t number;
        const char* firstRow;
        const char* lastRow;
        std::array<int, ColourCount> counts;
    };
    const Known known[] = {
        {1, "345334532434333", "244145151421435", {50, 40, 49, 41, 45}},
        {2, "343422442423325", "344234123434424", {37, 60, 42, 45, 41}},
        {7, "215332321315555", "351224334411212", {36, 56, 42, 43, 48}},
        {42, "412215252423334", "344311411345531", {46, 39, 40, 56, 44}},
        {1234567, "213253323533422", "444135154223322", {40, 42, 52, 43, 48}},
        {20261215, "433542341344354", "524421245444532", {45, 29, 53, 54, 44}},
        {999999998, "145513143354441", "435543211453511", {43, 38, 55, 48, 41}},
        {MaxBoardNumber, "225324153115345", "354515335411253", {41, 40, 49, 46, 49}},
    };
    for (const Known& k : known) {
        SCOPED_TRACE(k.number);
        std::int8_t board[BoardCells] = {};
        DealBoard(k.number, board);
        EXPECT_EQ(Digits(board, BoardSide), k.firstRow);
        EXPECT_EQ(Digits(board + BoardCells - BoardSide, BoardSide), k.lastRow);
        for (int colour = 1; colour <= ColourCount; ++colour)
            EXPECT_EQ(std::count(std::begin(board), std::end(board), colour), k.counts[colour - 1]);
    }
}

TEST(DealBoard, NewGameDealsTheNumberedBoardAndKeepsItsNumber) {
    GameState state;
    NewGame(state, GameMode::Computer, 1234567);
    EXPECT_EQ(state.BoardNumber, 1234567u);
    std::int8_t board[BoardCells] = {};
    DealBoard(1234567, board);
    EXPECT_TRUE(std::equal(std::begin(board), std::end(board), std::begin(state.Position.Board)));
    EXPECT_EQ(state.ColourCounts[0], 40);
    EXPECT_EQ(state.ColourCounts[4], 48);
}

TEST(DrawBoardNumber, StaysInRangeFollowsTheSeedAndSpreads) {
    SeedRandom(5);
    std::set<std::uint32_t> drawn;
    std::uint32_t low = MaxBoardNumber, high = MinBoardNumber;
    for (int i = 0; i < 2000; ++i) {
        const std::uint32_t n = DrawBoardNumber();
        ASSERT_TRUE(ValidBoardNumber(n)) << n;
        drawn.insert(n);
        low = std::min(low, n);
        high = std::max(high, n);
    }
    EXPECT_EQ(drawn.size(), 2000u);
    // 2000 uniform draws reach into the lowest and the highest tenth.
    EXPECT_LT(low, MaxBoardNumber / 10);
    EXPECT_GT(high, MaxBoardNumber / 10 * 9);

    SeedRandom(5);
    const std::uint32_t again = DrawBoardNumber();
    SeedRandom(5);
    EXPECT_EQ(DrawBoardNumber(), again);
    GameState state;
    SeedRandom(5);
    NewGame(state, GameMode::Simple);
    EXPECT_EQ(state.BoardNumber, again);
}

TEST(ValidBoardNumber, AcceptsExactlyTheRange) {
    const std::pair<std::uint32_t, bool> cases[] = {
        {0, false}, {1, true}, {999999999, true}, {1000000000, false}, {4294967295u, false}};
    for (const auto& [number, valid] : cases) EXPECT_EQ(ValidBoardNumber(number), valid) << number;
}

}  // namespace
}  // namespace brixel
