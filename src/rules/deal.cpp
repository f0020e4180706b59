#include "rules/deal.h"

namespace brixel {
namespace {

// The first row of a board as digits, for the compile-time checks below.
constexpr bool FirstRowIs(std::uint32_t number, const char (&digits)[BoardSide + 1]) {
    std::int8_t board[BoardCells] = {};
    DealBoard(number, board);
    for (std::int32_t i = 0; i < BoardSide; ++i)
        if (board[i] != digits[i] - '0') return false;
    return true;
}

// Known boards: a compiler or target that computed the generator differently
// (the 32-bit Windows build included, which is not run here) fails to build.
// tests/rules/deal_test.cpp holds the fuller table that runs.
static_assert(FirstRowIs(1, "345334532434333"));
static_assert(FirstRowIs(1234567, "213253323533422"));
static_assert(FirstRowIs(MaxBoardNumber, "225324153115345"));

}  // namespace

std::uint32_t DrawBoardNumber(RandomSource& random) {
    // Next is uniform below 2^31; drawing below the largest multiple of
    // the range's size keeps every number equally likely.
    constexpr std::uint32_t kSpan = MaxBoardNumber - MinBoardNumber + 1;
    constexpr std::uint32_t kLimit = (std::uint32_t{1} << 31) / kSpan * kSpan;
    std::uint32_t value = 0;
    do {
        value = static_cast<std::uint32_t>(random.Next());
    } while (value >= kLimit);
    return MinBoardNumber + value % kSpan;
}

}  // namespace brixel
