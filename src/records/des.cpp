/*
 * Turns an 8-byte key into sixteen round keys and runs single 8-byte blocks through the sixteen
 * DES rounds in either direction. The key schedule is made first and only read afterwards, so one
 * schedule serves many blocks, and nothing carries over from one block to the next. A block is
 * loaded as a 64-bit number, permuted through byte tables, mixed round by round with lookups that
 * join S-box and permutation, permuted again and stored. Those lookup tables are the only shared
 * state: they are derived from the constant tables on first use and then stay unchanged.
 * Compile-time checks tie the constants and the shortcuts together.
 */
#include "records/des.h"

#include <cstddef>

namespace brixel {
namespace {

// The published tables. Entries are 1-based bit numbers of the input, most
// significant bit first; output bit i takes input bit Table[i - 1].

constexpr std::array<std::uint8_t, 64> InitialPermutation = {
    58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6,  64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};

constexpr std::array<std::uint8_t, 64> FinalPermutation = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};

// Read only by the compile-time check further down: the rounds get the same 48 bits from
// ExpansionGroup, which rotates instead of looking up. If the two disagree, the build stops.
constexpr std::array<std::uint8_t, 48> Expansion = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

// Applied while the combined S-box tables are built, so RoundFunction does no bit permutation of
// its own.
constexpr std::array<std::uint8_t, 32> Permutation = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

// The first 28 entries fill c and the last 28 fill d in DesSetKey. Multiples of 8 are absent,
// which is how the parity bits drop out.
constexpr std::array<std::uint8_t, 56> PermutedChoice1 = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr std::array<std::uint8_t, 48> PermutedChoice2 = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
    23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// Rotation of both key halves before each round key is taken. The shifts add up to 28, so after
// the last round the halves are back where they began. Each is 1 or 2, so both shifts in the
// 28-bit rotation stay in range.
constexpr std::array<std::uint8_t, 16> LeftShifts = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// S-boxes: row (0-3) by column (0-15).
using SBox = std::array<std::array<std::uint8_t, 16>, 4>;
constexpr std::array<SBox, 8> SBoxes = {{
    {{{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
      {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
      {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
      {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}}},
    {{{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
      {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
      {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
      {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}}},
    {{{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
      {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
      {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
      {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}}},
    {{{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
      {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
      {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
      {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}}},
    {{{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
      {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
      {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
      {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}}},
    {{{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
      {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
      {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
      {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}}},
    {{{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
      {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
      {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
      {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}}},
    {{{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
      {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
      {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
      {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}},
}};

// Bit `position` (1-based, most significant first) of a `width`-bit value.
constexpr std::uint64_t BitAt(std::uint64_t value, unsigned position, unsigned width) {
    // A position must lie in 1..width: for width 32, position 1 shifts by 31 and position 32 by 0.
    // Outside that range the shift could reach the word size, which is undefined.
    return (value >> (width - position)) & 1u;
}

// Pushes one bit at a time in from the right, so the first table entry ends up highest and the
// result fills the low OutBits bits. `inBits` is the width by which the table numbers its input,
// not the output width: with Expansion and 32, the value 1 is input bit 32 and sets output bits 1
// and 47.
template <std::size_t OutBits>
constexpr std::uint64_t Permute(std::uint64_t value, const std::array<std::uint8_t, OutBits>& table,
                                unsigned inBits) {
    std::uint64_t result = 0;
    for (std::size_t i = 0; i < OutBits; ++i) {
        result = (result << 1) | BitAt(value, table[i], inBits);
    }
    return result;
}

// Sanity of the tables, checked by the compiler: the final permutation undoes
// the initial one and every S-box row is a permutation of 0..15.
constexpr bool FinalUndoesInitial() {
    for (unsigned i = 0; i < 64; ++i) {
        // For i = 0 the final table reads bit 40, and entry 40 of the initial table is 1, so input
        // bit 1 returns to its place.
        if (InitialPermutation[FinalPermutation[i] - 1] != i + 1) {
            return false;
        }
    }
    return true;
}
static_assert(FinalUndoesInitial());

constexpr bool SBoxRowsArePermutations() {
    for (const SBox& box : SBoxes) {
        for (const auto& row : box) {
            // Sixteen entries fill all sixteen low bits only if none repeats, and a value from 16
            // to 31 would set a higher bit, so one comparison catches both.
            unsigned seen = 0;
            for (std::uint8_t v : row) {
                seen |= 1u << v;
            }
            if (seen != 0xFFFFu) {
                return false;
            }
        }
    }
    return true;
}
static_assert(SBoxRowsArePermutations());

// A 64-bit permutation as eight byte-indexed tables: the permuted block is the
// OR of one entry per input byte. The tables are built at run time, once per
// process (a function-local static, so the first use from any thread is
// safe): computed by the compiler they would exceed some compilers' limit on
// constant evaluation steps.
using ByteTables = std::array<std::array<std::uint64_t, 256>, 8>;

// Permutes each value of each byte position with the other seven bytes zero. Byte index 0 is the
// most significant byte: value 0x80 there is input bit 1, which the initial permutation sends to
// output bit 40, so that entry is 0x01000000.
ByteTables MakeByteTables(const std::array<std::uint8_t, 64>& table) {
    ByteTables result{};
    for (unsigned byteIndex = 0; byteIndex < 8; ++byteIndex) {
        for (unsigned value = 0; value < 256; ++value) {
            const std::uint64_t input = std::uint64_t{value} << (56 - 8 * byteIndex);
            result[byteIndex][value] = Permute(input, table, 64);
        }
    }
    return result;
}

const ByteTables& InitialTables() {
    static const ByteTables tables = MakeByteTables(InitialPermutation);
    return tables;
}

const ByteTables& FinalTables() {
    static const ByteTables tables = MakeByteTables(FinalPermutation);
    return tables;
}

// Gives the same result as Permute with the source table, in eight lookups instead of 64 steps. OR
// is enough because no two input bits share an output bit. The shifts must match those in
// MakeByteTables.
std::uint64_t PermuteBlock(const ByteTables& tables, std::uint64_t block) {
    std::uint64_t result = 0;
    for (unsigned byteIndex = 0; byteIndex < 8; ++byteIndex) {
        result |= tables[byteIndex][(block >> (56 - 8 * byteIndex)) & 0xFFu];
    }
    return result;
}

// Each S-box combined with the permutation P: the f output contributed by
// box j for a 6-bit input (bit 1 of the group as the most significant bit).
using SpTables = std::array<std::array<std::uint32_t, 64>, 8>;

SpTables MakeSpTables() {
    SpTables result{};
    for (unsigned box = 0; box < 8; ++box) {
        for (unsigned input = 0; input < 64; ++input) {
            // The two outer bits choose the row and the four inner bits the column. Input 27
            // (011011) gives row 1 and column 13, where the first box holds 5.
            const unsigned row = ((input >> 4) & 2u) | (input & 1u);
            const unsigned column = (input >> 1) & 0xFu;
            // Box 0 owns the top four bits and box 7 the lowest four, so that 5 becomes 0x50000000
            // before the permutation spreads its bits.
            const std::uint64_t sOutput = std::uint64_t{SBoxes[box][row][column]} << (28 - 4 * box);
            result[box][input] = static_cast<std::uint32_t>(Permute(sOutput, Permutation, 32));
        }
    }
    return result;
}

const SpTables& CombinedSp() {
    static const SpTables tables = MakeSpTables();
    return tables;
}

constexpr std::uint32_t RotateLeft(std::uint32_t value, unsigned count) {
    // ExpansionGroup passes counts up to 59, reduced here below 32. Zero is handled apart because
    // shifting a 32-bit value by 32 is undefined.
    count &= 31u;
    return count == 0 ? value : (value << count) | (value >> (32 - count));
}

// Group j of the expansion E(r) takes bits 4j .. 4j+5 of r (1-based, cyclic,
// bit 0 meaning bit 32): rotating r left by 4j - 1 brings them to the top.
constexpr unsigned ExpansionGroup(std::uint32_t r, unsigned group) {
    // Adding 31 equals subtracting 1 modulo 32 without going below zero for group 0. That group
    // rotates by 31 and yields bits 32 and 1 to 5; group 7 rotates by 59, which is 27, and yields
    // bits 28 to 32 and 1.
    return (RotateLeft(r, 4 * group + 31) >> 26) & 0x3Fu;
}

constexpr bool ExpansionGroupsMatchTable() {
    // Both ways only copy bits, so agreement on the 32 single-bit inputs proves agreement for
    // every value of r.
    for (unsigned bit = 1; bit <= 32; ++bit) {
        const std::uint32_t r = std::uint32_t{1} << (32 - bit);
        const std::uint64_t expanded = Permute(r, Expansion, 32);
        for (unsigned group = 0; group < 8; ++group) {
            if (ExpansionGroup(r, group) != ((expanded >> (42 - 6 * group)) & 0x3Fu)) {
                return false;
            }
        }
    }
    return true;
}
static_assert(ExpansionGroupsMatchTable());

// Each key group must be below 64, as DesSetKey makes it, since the XOR result indexes a table of
// 64 entries. The boxes contribute to separate output bits, so OR joins them without loss.
std::uint32_t RoundFunction(const SpTables& sp, std::uint32_t r, const std::array<std::uint8_t, 8>& roundKey) {
    std::uint32_t result = 0;
    for (unsigned group = 0; group < 8; ++group) {
        result |= sp[group][ExpansionGroup(r, group) ^ roundKey[group]];
    }
    return result;
}

// Byte 0 becomes the most significant byte, which makes the bit numbers in the tables fit.
// StoreBlock must use the same order.
std::uint64_t LoadBlock(const std::uint8_t bytes[8]) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

void StoreBlock(std::uint64_t value, std::uint8_t bytes[8]) {
    for (int i = 7; i >= 0; --i) {
        bytes[i] = static_cast<std::uint8_t>(value & 0xFFu);
        value >>= 8;
    }
}

// Both directions share these steps; deciphering only takes the round keys from last to first.
// `in` is read in full before `out` is written, which is why they may be the same array.
void RunRounds(const DesKeySchedule& schedule, bool decipher, const std::uint8_t in[8], std::uint8_t out[8]) {
    const SpTables& sp = CombinedSp();
    const std::uint64_t permuted = PermuteBlock(InitialTables(), LoadBlock(in));
    std::uint32_t left = static_cast<std::uint32_t>(permuted >> 32);
    std::uint32_t right = static_cast<std::uint32_t>(permuted);
    for (unsigned round = 0; round < 16; ++round) {
        const auto& roundKey = schedule.RoundKeys[decipher ? 15 - round : round];
        // Needs the old value of both halves, so it comes before they are overwritten.
        const std::uint32_t next = left ^ RoundFunction(sp, right, roundKey);
        left = right;
        right = next;
    }
    // The halves leave the last round swapped: R16 L16.
    const std::uint64_t preOutput = (std::uint64_t{right} << 32) | left;
    StoreBlock(PermuteBlock(FinalTables(), preOutput), out);
}

}  // namespace

DesKeySchedule DesSetKey(const std::uint8_t key[8]) {
    constexpr std::uint32_t Mask28 = 0x0FFFFFFFu;
    const std::uint64_t selected = Permute(LoadBlock(key), PermutedChoice1, 64);
    std::uint32_t c = static_cast<std::uint32_t>(selected >> 28) & Mask28;
    std::uint32_t d = static_cast<std::uint32_t>(selected) & Mask28;

    DesKeySchedule schedule;
    for (unsigned round = 0; round < 16; ++round) {
        const unsigned shift = LeftShifts[round];
        // Bits pushed past the 28th wrap round to the bottom and must be masked off at the top:
        // 0x8000001 shifted by 1 gives 0x10000003, then 0x0000003.
        c = ((c << shift) | (c >> (28 - shift))) & Mask28;
        d = ((d << shift) | (d >> (28 - shift))) & Mask28;
        // The halves stay rotated for the next round, so the rounds must run in ascending order.
        // Each key is then cut into six-bit groups, group 0 from the top with a shift of 42.
        const std::uint64_t roundKey = Permute((std::uint64_t{c} << 28) | d, PermutedChoice2, 56);
        for (unsigned group = 0; group < 8; ++group) {
            schedule.RoundKeys[round][group] = static_cast<std::uint8_t>((roundKey >> (42 - 6 * group)) & 0x3Fu);
        }
    }
    return schedule;
}

void DesEncipherBlock(const DesKeySchedule& schedule, const std::uint8_t in[8], std::uint8_t out[8]) {
    RunRounds(schedule, false, in, out);
}

void DesDecipherBlock(const DesKeySchedule& schedule, const std::uint8_t in[8], std::uint8_t out[8]) {
    RunRounds(schedule, true, in, out);
}

}  // namespace brixel
