#pragma once
// The standard DES block cipher (FIPS 46-3), one 8-byte block at a time.
// Blocks and keys are byte arrays with byte 0 holding bits 1-8 of the
// standard's numbering (bit 1 is the most significant bit of byte 0). The key
// schedule ignores the lowest bit of every key byte (the parity bit), as the
// standard does; no parity or weak-key check is made.

#include <array>
#include <cstdint>

namespace brixel {

// The sixteen 48-bit round keys, each kept as eight 6-bit groups (group 0 is
// bits 1-6 of the round key) in the low bits of a byte.
struct DesKeySchedule {
    std::array<std::array<std::uint8_t, 8>, 16> RoundKeys{};
};

DesKeySchedule DesSetKey(const std::uint8_t key[8]);

// `in` and `out` may be the same array.
void DesEncipherBlock(const DesKeySchedule& schedule, const std::uint8_t in[8], std::uint8_t out[8]);
void DesDecipherBlock(const DesKeySchedule& schedule, const std::uint8_t in[8], std::uint8_t out[8]);

}  // namespace brixel
