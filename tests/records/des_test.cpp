/*
 * Checks the single-block DES functions against published values, against nettle and against the
 * bit-at-a-time oracle. The two helpers build a key schedule, run one block through it and return
 * a new buffer, so the tests can compare whole vectors. Fixed vectors pin the exact results, while
 * the random trials compare the implementations with each other over many keys. One test bypasses
 * the helpers to reuse a schedule and let input and output share a buffer.
 */
#include "records/des.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "bitdes.h"
#include "reference.h"

namespace brixel {
namespace {

using test::Bytes;

// Writing i + 1 < size() keeps an empty string from wrapping around; an odd last digit is dropped.
Bytes FromHex(const std::string& hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The schedule is rebuilt on each call, so key setup is exercised with each block. The key and the
// block must hold 8 bytes each.
Bytes Encipher(const Bytes& key, const Bytes& block) {
    Bytes out(8);
    DesEncipherBlock(DesSetKey(key.data()), block.data(), out.data());
    return out;
}

Bytes Decipher(const Bytes& key, const Bytes& block) {
    Bytes out(8);
    DesDecipherBlock(DesSetKey(key.data()), block.data(), out.data());
    return out;
}

struct KnownAnswer {
    const char* Key;
    const char* Plain;
    const char* Cipher;
};

// Published known answers: the worked example of the standard, the
// variable-plaintext and variable-key tables, and classic test sets.
const KnownAnswer KnownAnswers[] = {
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271"},
};

// Both directions are checked. The keys of 01 bytes hold nothing but parity bits, so they act as
// an all-zero key.
TEST(DesCore, MatchesPublishedKnownAnswers) {
    for (const KnownAnswer& answer : KnownAnswers) {
        SCOPED_TRACE(std::string("key ") + answer.Key + " plain " + answer.Plain);
        const Bytes key = FromHex(answer.Key);
        const Bytes plain = FromHex(answer.Plain);
        const Bytes cipher = FromHex(answer.Cipher);
        EXPECT_EQ(Encipher(key, plain), cipher);
        EXPECT_EQ(Decipher(key, cipher), plain);
        // The oracle agrees on the published value too, so a wrong vector
        // here cannot pass unnoticed.
        EXPECT_EQ(test::NettleDesEncipher(key.data(), plain), cipher);
    }
}

TEST(DesCore, IgnoresTheParityBitOfEveryKeyByte) {
    const Bytes key = FromHex("133457799BBCDFF1");
    Bytes flipped = key;
    for (auto& b : flipped) {
        // Flips the lowest bit, 0x13 to 0x12 for the first byte, which the key schedule must leave
        // out.
        b ^= 1;
    }
    const Bytes plain = FromHex("0123456789ABCDEF");
    EXPECT_EQ(Encipher(flipped, plain), Encipher(key, plain));
}

TEST(DesCore, AgreesWithNettleOnRandomKeysAndBlocks) {
    // The fixed seed keeps a failing trial number repeatable with the same standard library.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int trial = 0; trial < 5000; ++trial) {
        Bytes key(8);
        Bytes block(8);
        for (auto& b : key) {
            b = static_cast<std::uint8_t>(byte(random));
        }
        for (auto& b : block) {
            b = static_cast<std::uint8_t>(byte(random));
        }
        SCOPED_TRACE("trial " + std::to_string(trial));
        const Bytes cipher = Encipher(key, block);
        // ASSERT ends the test at the first mismatch instead of reporting thousands of trials.
        ASSERT_EQ(cipher, test::NettleDesEncipher(key.data(), block));
        // Deciphers the random block itself, not a ciphertext, so deciphering is compared with
        // nettle independently of our enciphering.
        ASSERT_EQ(Decipher(key, block), test::NettleDesDecipher(key.data(), block));
        ASSERT_EQ(Decipher(key, cipher), block);
        // The bit-at-a-time oracle of the builds without nettle.
        ASSERT_EQ(test::BitDesEncipher(key.data(), block), cipher);
        ASSERT_EQ(test::BitDesDecipher(key.data(), cipher), block);
    }
}

TEST(DesCore, WorksInPlace) {
    const Bytes key = FromHex("133457799BBCDFF1");
    Bytes block = FromHex("0123456789ABCDEF");
    const DesKeySchedule schedule = DesSetKey(key.data());
    // Input and output are the same pointer, so the block must be read in full before its first
    // result byte is stored.
    DesEncipherBlock(schedule, block.data(), block.data());
    EXPECT_EQ(block, FromHex("85E813540F0AB405"));
    DesDecipherBlock(schedule, block.data(), block.data());
    EXPECT_EQ(block, FromHex("0123456789ABCDEF"));
}

}  // namespace
}  // namespace brixel
