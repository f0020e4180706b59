#pragma once
// Board numbers: every deal comes from a number through one fixed generator,
// so a number names the same 225 pieces on every platform, compiler and
// build. The generator is SplitMix64 in 64-bit unsigned arithmetic (no
// standard-library distribution, whose output differs between libraries):
//   state = number; for each cell in index order:
//     state += 0x9E3779B97F4A7C15
//     z = state
//     z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9
//     z = (z ^ (z >> 27)) * 0x94D049BB133111EB
//     z = z ^ (z >> 31)
//     colour = 1 + ((z >> 32) * 5 >> 32)          (1 to 5)
// Changing any of this changes every numbered board players have shared.

#include <array>
#include <cstdint>

#include "rules/cubes.h"

namespace brixel {

inline constexpr std::uint32_t MinBoardNumber = 1;
inline constexpr std::uint32_t MaxBoardNumber = 999'999'999;

constexpr bool ValidBoardNumber(std::uint32_t number) {
    return number >= MinBoardNumber && number <= MaxBoardNumber;
}

// The generator above, one 64-bit output per call.
class BoardNumberSource {
public:
    constexpr explicit BoardNumberSource(std::uint64_t seed) : state_(seed) {}

    constexpr std::uint64_t Next() {
        state_ += 0x9E3779B97F4A7C15u;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_;
};

// Fills `board` with the pieces of board `number` (any value is dealt; only
// valid numbers are offered to players). Constant-evaluable, so that every
// build, cross builds that cannot run here included, checks known boards at
// compile time (deal.cpp).
constexpr void DealBoard(std::uint32_t number, std::int8_t (&board)[BoardCells]) {
    BoardNumberSource source(number);
    for (std::int8_t& cell : board) {
        // The high 32 bits scaled to 0..4: a multiply-high, the same on
        // 32-bit and 64-bit targets.
        const std::uint64_t high = source.Next() >> 32;
        cell = static_cast<std::int8_t>(1 + ((high * ColourCount) >> 32));
    }
}

// The pieces of board `number` as a value, for tools and benchmarks.
inline std::array<std::int8_t, BoardCells> DealtBoard(std::uint32_t number) {
    std::int8_t cells[BoardCells]{};
    DealBoard(number, cells);
    std::array<std::int8_t, BoardCells> board{};
    for (std::int32_t cell = 0; cell < BoardCells; ++cell) board[cell] = cells[cell];
    return board;
}

// A board number drawn uniformly from MinBoardNumber to MaxBoardNumber out
// of a seedable random source (by default the shared one), for a fresh deal.
std::uint32_t DrawBoardNumber(RandomSource& random = RandomSource::Shared());

}  // namespace brixel
