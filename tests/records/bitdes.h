#pragma once
// The standard DES of one 8-byte block, bit at a time from the standard's
// tables: the records tests' oracle where nettle is not available.

#include <cstdint>
#include <vector>

namespace brixel::test {

using Bytes = std::vector<std::uint8_t>;

Bytes BitDesEncipher(const std::uint8_t key[8], const Bytes& block);
Bytes BitDesDecipher(const std::uint8_t key[8], const Bytes& block);

}  // namespace brixel::test
