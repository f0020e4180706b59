/*
 * Tests enciphered text files from the single-byte helper up to saves made through a score table.
 * Helper functions build a file image in memory, place it in a scratch folder and read it back as
 * a pair of text and report. Many tests compare that pair with a reference implementation run on
 * the same bytes, so a mistake shared by the writer and the reader still shows. The later tests
 * cover what a save does to the file already there: it survives a failed write, is set aside when
 * damaged and is replaced when whole. Tests that need pipes, child processes or a file size limit
 * are built on Linux only.
 */
#include "records/protectedfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "records/scorestable.h"
#include "reference.h"

#ifdef __linux__
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#endif

namespace brixel {
namespace {

using test::Bytes;
using test::ReadOutcome;

const FileKeyBytes TestKey = test::KeyOf("testkey");
const FileKeyBytes OtherKey = test::KeyOf("otherky");

// The generator is taken by reference, so successive calls continue one sequence instead of
// repeating it. Callers seed it with fixed numbers, which lets a failing buffer be produced again.
Bytes RandomBytes(std::mt19937& random, std::size_t n) {
    Bytes bytes(n);
    // The distribution works on int because the standard does not define it for 8-bit types; the
    // range keeps the cast below free of loss.
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(byte(random));
    }
    return bytes;
}

// Eight spare bytes are always enough: n text bytes become 8 * (n / 8 + 1) cipher bytes, so 16
// become 24 (n + 8) and 14 become 16. The buffer is then cut to the length the call returns.
Bytes Encipher(const Bytes& plain, const FileKeyBytes& key = TestKey) {
    Bytes cipher(plain.size() + 8);
    cipher.resize(EncipherBlocks(plain.data(), plain.size(), cipher.data(), cipher.size(), key.data()));
    return cipher;
}

// A protected file image built by the code under test.
Bytes FileImage(const std::string& text, const FileKeyBytes& key = TestKey) {
    // The image is the cipher blocks followed by four checksum bytes. A text of 21 bytes gives 24
    // cipher bytes and a 28-byte file.
    Bytes file = Encipher(test::ToBytes(text), key);
    // The checksum covers the plain text, not the cipher, so a reader can check it only after
    // deciphering.
    const std::uint32_t crc = BufferCrc(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first: shifts of 0, 8, 16 and 24 bits, so the file's last byte holds the
        // checksum's top bits.
        file.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    }
    return file;
}

// Goes through a real file, so the reader's file handling is tested along with the deciphering.
// Text and report are returned together because a damaged file can give the right text with a
// report, or no text without one.
ReadOutcome ReadImage(const Bytes& file, const FileKeyBytes& key = TestKey) {
    test::ScratchDir dir;
    test::WriteFileBytes(dir.File("data.dat"), file);
    std::ostringstream report;
    ReadOutcome outcome;
    outcome.Text = ReadProtectedFile(dir.File("data.dat"), key, report);
    outcome.Report = report.str();
    return outcome;
}

// Ciphertext of chosen plain blocks, built with the reference cipher, so a
// test can set the length byte to anything.
Bytes ChainWithReference(const Bytes& plain) {
    Bytes cipher;
    // Holds the cipher block before the current one. The chain starts from eight zero bytes, so
    // the first block enters the cipher unchanged.
    Bytes previous(8, 0);
    for (std::size_t offset = 0; offset < plain.size(); offset += 8) {
        // The size of the plain bytes must be a multiple of 8, as this range would otherwise run
        // past the end. No length byte is added here; the caller puts it in the last byte itself.
        Bytes block(plain.begin() + static_cast<std::ptrdiff_t>(offset),
                    plain.begin() + static_cast<std::ptrdiff_t>(offset + 8));
        for (int i = 0; i < 8; ++i) {
            block[i] ^= previous[i];
        }
        previous = test::ReferenceE(TestKey.data(), block);
        cipher.insert(cipher.end(), previous.begin(), previous.end());
    }
    return cipher;
}

// The pairs are swapped end for end while the two bits inside a pair keep their order: 0x1B is 00
// 01 10 11 and becomes 11 10 01 00, which is 0xE4. A full bit reversal would give 0xD8 instead.
TEST(ReverseBitPairs, ReversesTheFourTwoBitGroupsAndIsItsOwnInverse) {
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {
        {0x1B, 0xE4}, {0x80, 0x02}, {0x00, 0x00}, {0xFF, 0xFF}, {0x01, 0x40}, {0x06, 0x90}, {0xC0, 0x03},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(ReverseBitPairs(in), out) << "input " << int{in};
    }
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(ReverseBitPairs(ReverseBitPairs(static_cast<std::uint8_t>(v))), v);
    }
}

TEST(BufferCrc, GivesTheCheckValueAndZeroForNoBytes) {
    const std::string check = "123456789";
    EXPECT_EQ(BufferCrc(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0xFC891918u);
    // A null pointer is allowed when the size is 0. The result 0 matters to the readers tested
    // below: a file with no usable text and a zero checksum raises no report.
    EXPECT_EQ(BufferCrc(nullptr, 0), 0u);
}

TEST(BufferCrc, AgreesWithABitAtATimeCrcOnRandomBuffers) {
    std::mt19937 random(7);
    for (std::size_t n : {1u, 2u, 3u, 8u, 255u, 256u, 1000u}) {
        const Bytes bytes = RandomBytes(random, n);
        EXPECT_EQ(BufferCrc(bytes.data(), n), test::ReferenceCrc(bytes)) << n << " bytes";
    }
}

TEST(EncipherBlocks, ReturnsTheCipherLengthAndWritesNothingWhenTheCapacityIsShort) {
    std::mt19937 random(1);
    for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 100u}) {
        SCOPED_TRACE(std::to_string(n) + " text bytes");
        // A text always gets one block more than its whole blocks, to hold the length byte: 7
        // bytes give 8, 8 give 16, and an empty text gives 8.
        const std::size_t length = 8 * (n / 8 + 1);
        const Bytes plain = RandomBytes(random, n);
        // The fill value 0xAA makes a stray write visible. The size n + 8 is never below the
        // cipher length and equals it when n is a multiple of 8.
        Bytes dst(n + 8, 0xAA);
        // One byte too few must still return the full length, so a caller learns the size it needs
        // from the same call that refused to write.
        EXPECT_EQ(EncipherBlocks(plain.data(), n, dst.data(), length - 1, TestKey.data()), length);
        EXPECT_EQ(dst, Bytes(n + 8, 0xAA));
        EXPECT_EQ(EncipherBlocks(plain.data(), n, dst.data(), dst.size(), TestKey.data()), length);
    }
}

// The reference cipher reads our blocks: the text comes first, byte 7 of the
// last block counts the text bytes in it, and the unused bytes of a partial
// last block enter the cipher as zeros.
TEST(EncipherBlocks, LaysOutTextLengthByteAndFillerAsTheReferenceReadsThem) {
    std::mt19937 random(2);
    for (std::size_t n = 0; n <= 40; ++n) {
        SCOPED_TRACE(std::to_string(n) + " text bytes");
        const Bytes plain = RandomBytes(random, n);
        const Bytes cipher = Encipher(plain);
        ASSERT_EQ(cipher.size(), 8 * (n / 8 + 1));
        const Bytes deciphered = test::ReferenceDecipher(TestKey.data(), cipher);
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), deciphered.begin()));
        const std::size_t inLast = n % 8;
        // This is n % 8, so a text of whole blocks ends in an extra block whose count is 0.
        EXPECT_EQ(deciphered.back(), inLast);
        // Deciphering the last block alone, without undoing the chain, shows what entered the
        // cipher. Filler is zero at that point, so it is not mixed with the previous cipher block.
        // Texts under 8 bytes are left out because their chain value is zero anyway and could not
        // show the difference; n = 8 has no partial block.
        if (inLast != 0 && n > 8) {
            const Bytes last(cipher.end() - 8, cipher.end());
            const Bytes beforeChain = test::ReferenceD(TestKey.data(), last);
            // Stops before byte 7, which is the length byte and not filler.
            for (std::size_t i = inLast; i < 7; ++i) {
                EXPECT_EQ(beforeChain[i], 0) << "filler byte " << i;
            }
        }
    }
}

// When the text fills its blocks, the last block carries no text and its filler is random, so two
// runs differ there and nowhere else. For n = 0 that is the only block, and the comparison of the
// earlier ones covers an empty range. Partial blocks have fixed filler, so their cipher repeats
// exactly.
TEST(EncipherBlocks, OnlyTheExtraBlockOfWholeBlockTextsIsRandom) {
    for (std::size_t n : {0u, 8u, 16u}) {
        const Bytes plain(n, 'x');
        const Bytes first = Encipher(plain);
        const Bytes second = Encipher(plain);
        EXPECT_TRUE(std::equal(first.begin(), first.end() - 8, second.begin())) << n;
        EXPECT_NE(first, second) << n;
    }
    for (std::size_t n : {1u, 9u, 15u}) {
        const Bytes plain(n, 'x');
        EXPECT_EQ(Encipher(plain), Encipher(plain)) << n;
    }
}

// Lengths 0 to 40 take in each remainder modulo 8 several times. The output buffer has the
// cipher's size, not the text's, because whole blocks are written, including filler and the length
// byte.
TEST(DecipherBlocks, RoundTripsEveryLengthWithAnyBytes) {
    std::mt19937 random(3);
    for (std::size_t n = 0; n <= 40; ++n) {
        SCOPED_TRACE(std::to_string(n) + " text bytes");
        const Bytes plain = RandomBytes(random, n);
        const Bytes cipher = Encipher(plain);
        Bytes out(cipher.size());
        ASSERT_EQ(DecipherBlocks(cipher.data(), cipher.size(), out.data(), out.size(), TestKey.data()),
                  static_cast<std::int64_t>(n));
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), out.begin()));
    }
}

TEST(DecipherBlocks, RejectsShortInputAndShortCapacityWithoutWriting) {
    const Bytes cipher = Encipher(test::ToBytes("twenty-three text bytes"));  // 3 blocks
    struct Case {
        std::size_t N;
        std::size_t Capacity;
        std::int64_t Result;
    };
    // Input without a whole block gives 0. Otherwise a short capacity gives the bytes needed, not
    // a text length: 23 input bytes hold two whole blocks, so capacity 8 returns 16.
    const Case cases[] = {
        {0, 64, 0}, {1, 64, 0}, {7, 64, 0},     // no whole block
        {24, 23, 24}, {24, 0, 24}, {23, 8, 16},  // capacity below the whole blocks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("n " + std::to_string(c.N) + " capacity " + std::to_string(c.Capacity));
        Bytes out(64, 0xAA);
        EXPECT_EQ(DecipherBlocks(cipher.data(), c.N, out.data(), c.Capacity, TestKey.data()), c.Result);
        EXPECT_EQ(out, Bytes(64, 0xAA));
    }
}

TEST(DecipherBlocks, IgnoresBytesPastTheLastWholeBlock) {
    const Bytes cipher = Encipher(test::ToBytes("hello, records"));
    for (std::size_t extra = 1; extra <= 7; ++extra) {
        Bytes longer = cipher;
        // At most 7 bytes are added, because 8 would form another block and its last byte would
        // then be taken as the length byte.
        longer.insert(longer.end(), extra, 0x5C);
        Bytes out(longer.size());
        EXPECT_EQ(DecipherBlocks(longer.data(), longer.size(), out.data(), out.size(), TestKey.data()), 14);
        EXPECT_EQ(std::string(out.begin(), out.begin() + 14), "hello, records");
    }
}

TEST(DecipherBlocks, ReadsTheLengthByteAsSigned) {
    // The result is the 8 bytes of the block before the last plus the signed length byte: 0x7F
    // gives 8 + 127 = 135, 0x80 gives 8 - 128 = -120 and 0xFF gives 7. No range check happens at
    // this level, so a caller must reject a result that is negative or larger than the blocks
    // before using it as a size.
    const std::pair<std::uint8_t, std::int64_t> cases[] = {
        {0, 8}, {1, 9}, {7, 15}, {8, 16}, {9, 17}, {0x7F, 135}, {0x80, -120}, {0xFF, 7}, {0xF0, -8},
    };
    for (const auto& [marker, length] : cases) {
        SCOPED_TRACE("length byte " + std::to_string(marker));
        Bytes plain(16, 'a');
        plain[15] = marker;
        const Bytes cipher = ChainWithReference(plain);
        Bytes out(16);
        EXPECT_EQ(DecipherBlocks(cipher.data(), cipher.size(), out.data(), out.size(), TestKey.data()), length);
        // The whole 16 bytes are written whatever length is returned, the length byte among them.
        EXPECT_EQ(out, plain);
    }
}

TEST(ProtectedFile, RoundTripsTextsWithTheDocumentedLayout) {
    // Sizes on both sides of a block boundary, zero bytes that would end a C string, and line ends
    // and 0x1A, which a stream opened in text mode may change on some platforms.
    const std::string texts[] = {
        "", "a", "1234567", "12345678", "123456789", std::string("\0\0\0", 3), "\r\n\n\r\x1a\xff line\n",
        std::string(1000, '\n'),
    };
    test::ScratchDir dir;
    for (const std::string& text : texts) {
        SCOPED_TRACE("text of " + std::to_string(text.size()) + " bytes");
        const std::string name = dir.File("table.dat");
        ASSERT_TRUE(WriteProtectedFile(name, text, TestKey).Saved());
        const Bytes file = test::ReadFileBytes(name);
        // The 1000-byte text, for example, gives 8 * 126 + 4 = 1012 bytes.
        ASSERT_EQ(file.size(), 8 * (text.size() / 8 + 1) + 4);
        const Bytes tail(file.end() - 4, file.end());
        // The top byte is widened to unsigned first, since shifting a value of 0x80 or more by 24
        // bits as an int would reach the sign bit.
        EXPECT_EQ(tail[0] | (tail[1] << 8) | (tail[2] << 16) | (std::uint32_t{tail[3]} << 24),
                  test::ReferenceCrc(test::ToBytes(text)));
        std::ostringstream report;
        EXPECT_EQ(ReadProtectedFile(name, TestKey, report), text);
        EXPECT_EQ(report.str(), "");
        EXPECT_FALSE(std::filesystem::exists(fsio::ProcessTempName(name)));
    }
}

// File names are UTF-8 on every platform. In folders named outside any one
// code page the file is written (through its temporary file and the rename
// over an existing file) and read back under its own name.
TEST(ProtectedFile, WritesAndReadsInFoldersNamedInAnyScript) {
    const std::u8string folders[] = {u8"Παιχνίδια", u8"游戏", u8"été"};
    test::ScratchDir dir;
    for (const std::u8string& folder : folders) {
        const std::filesystem::path where = dir.Path / folder;
        ASSERT_TRUE(std::filesystem::create_directory(where));
        const std::u8string utf8 = (where / u8"state.dat").u8string();
        // Copies the UTF-8 bytes one by one into a plain string. Calling string() on the path
        // could convert them to the local code page instead.
        const std::string name(utf8.begin(), utf8.end());
        SCOPED_TRACE(name);
        // The second pass writes over the file left by the first, so both creating and replacing
        // are tried in each folder.
        for (const std::string text : {"first", "second, over the first"}) {
            ASSERT_TRUE(WriteProtectedFile(name, text, TestKey).Saved());
            std::ostringstream report;
            EXPECT_EQ(ReadProtectedFile(name, TestKey, report), text);
            EXPECT_EQ(report.str(), "");
        }
        std::vector<std::filesystem::path> entries;
        for (const auto& entry : std::filesystem::directory_iterator(where)) entries.push_back(entry.path().filename());
        // Exactly one entry may remain. This catches a misspelled name as well as a leftover
        // temporary file or damaged copy.
        EXPECT_EQ(entries, std::vector<std::filesystem::path>{u8"state.dat"});
    }
}

TEST(ProtectedFile, MissingFileReadsAsEmptyWithoutReport) {
    test::ScratchDir dir;
    std::ostringstream report;
    EXPECT_EQ(ReadProtectedFile(dir.File("absent.dat"), TestKey, report), "");
    EXPECT_EQ(report.str(), "");
    // A folder in place of the file is treated like a missing file: empty text and no report.
    EXPECT_EQ(ReadProtectedFile(dir.Path.string(), TestKey, report), "");
    EXPECT_EQ(report.str(), "");
}

// Every row of the failure table, with the exact outcome spelled out.
TEST(ProtectedFile, DamagedFilesGiveWhatTheFailureRulesSay) {
    const Bytes good = FileImage("2001-10-5\tAnna\t1\t420\n");
    Bytes tamperedTail = good;
    // Flips the top bit of the stored checksum and leaves the cipher alone, so the text still
    // reads in full.
    tamperedTail.back() ^= 0x80;
    // A single block whose length byte says 9 while only 8 bytes exist. The text is rejected as a
    // whole, and the zero checksum added next matches that of no bytes, so nothing is reported.
    // With 0xFF the length is -1 and the outcome is the same.
    Bytes badLength = ChainWithReference(Bytes{'a', 'b', 'c', 'd', 'e', 'f', 'g', 9});
    badLength.insert(badLength.end(), {0, 0, 0, 0});
    Bytes negativeLength = ChainWithReference(Bytes{'a', 'b', 'c', 'd', 'e', 'f', 'g', 0xFF});
    negativeLength.insert(negativeLength.end(), {0, 0, 0, 0});
    const auto crcOf = [](const std::string& t) {
        // Reports print both checksums as signed 32-bit numbers, so a stored FF FF FF FF appears
        // as -1.
        return std::to_string(static_cast<std::int32_t>(test::ReferenceCrc(test::ToBytes(t))));
    };

    struct Case {
        const char* What;
        Bytes File;
        ReadOutcome Expected;
    };
    // The report names the stored checksum first and the computed one second. Files under four
    // bytes have no checksum to compare. In the eleven-byte rows the last four are the checksum
    // and the seven before them make no whole block, so the text is empty and its checksum 0.
    const Case cases[] = {
        {"empty file", {}, {"", ""}},
        {"three bytes", {1, 2, 3}, {"", ""}},
        {"four zero bytes", {0, 0, 0, 0}, {"", ""}},
        {"four bytes, nonzero", {1, 0, 0, 0}, {"", "CRC error! 1 != 0\n"}},
        {"eleven bytes", {1, 2, 3, 4, 5, 6, 7, 0xFF, 0xFF, 0xFF, 0xFF}, {"", "CRC error! -1 != 0\n"}},
        {"eleven bytes, zero tail", {1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0}, {"", ""}},
        {"length byte beyond the blocks", badLength, {"", ""}},
        {"length byte negative", negativeLength, {"", ""}},
        {"stored checksum changed",
         tamperedTail,
         {"2001-10-5\tAnna\t1\t420\n",
          "CRC error! " + std::to_string(static_cast<std::int32_t>(
                              tamperedTail[good.size() - 4] | (tamperedTail[good.size() - 3] << 8) |
                              (tamperedTail[good.size() - 2] << 16) | (std::uint32_t{tamperedTail.back()} << 24))) +
              " != " + crcOf("2001-10-5\tAnna\t1\t420\n") + "\n"}},
        {"three bytes appended", [&] {
             // The 28-byte image grows to 31, which leaves 27 bytes before the checksum: three
             // whole blocks, still readable, and three bytes that are ignored.
             Bytes b = good;
             b.insert(b.end(), {0, 0, 0});
             return b;
         }(),
         // The last four bytes are now the old last byte and the three zeros.
         {"2001-10-5\tAnna\t1\t420\n",
          "CRC error! " + std::to_string(good.back()) + " != " + crcOf("2001-10-5\tAnna\t1\t420\n") + "\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(ReadImage(c.File), c.Expected);
        // The reference is held to the same literal outcomes, because other tests rely on it as
        // their only expectation.
        EXPECT_EQ(test::ReferenceRead(c.File, TestKey), c.Expected);
    }
}

// The text ends inside a block: a damaged random extra block would go
// unnoticed whenever its length byte still deciphers to 0, since readers
// ignore its filler.
TEST(ProtectedFile, EveryChangedCipherByteIsNoticed) {
    const std::string text = "2001-10-5\tAnna\t1\t420\n2001-10-6\tBob\t3\t170\n";
    // Guards the sample: its 41 bytes leave one in the last block. An edit that made the length a
    // multiple of 8 would stop the test here.
    ASSERT_NE(text.size() % 8, 0u);
    const Bytes good = FileImage(text);
    // Covers the cipher bytes only and leaves out the four checksum bytes. Adding 4 to i avoids
    // subtracting from an unsigned size.
    for (std::size_t i = 0; i + 4 < good.size(); ++i) {
        SCOPED_TRACE("byte " + std::to_string(i));
        Bytes damaged = good;
        damaged[i] ^= 0x01;
        const ReadOutcome outcome = ReadImage(damaged);
        EXPECT_EQ(outcome, test::ReferenceRead(damaged, TestKey));
        EXPECT_NE(outcome.Text, text);
        // Either the length check rejected it, or the checksum caught it.
        EXPECT_TRUE(outcome.Text.empty() || outcome.Report.rfind("CRC error! ", 0) == 0) << outcome.Report;
    }
}

TEST(ProtectedFile, AppendedBytesLeaveTheBlocksReadable) {
    const std::string text = "2001-10-5\tAnna\t1\t420\n";
    const Bytes good = FileImage(text);
    // Up to 7 extra bytes leave the same three whole blocks: with 7, the file has 35 bytes and 31
    // come before the checksum. The checksum is then read from a shifted place, which is why a
    // report is expected.
    for (std::size_t extra = 1; extra <= 7; ++extra) {
        SCOPED_TRACE(std::to_string(extra) + " bytes appended");
        Bytes longer = good;
        longer.insert(longer.end(), extra, 0x11);
        const ReadOutcome outcome = ReadImage(longer);
        EXPECT_EQ(outcome.Text, text);
        EXPECT_EQ(outcome, test::ReferenceRead(longer, TestKey));
        EXPECT_NE(outcome.Report, "");
    }
}

TEST(ProtectedFile, AFileUnderAnotherKeyDoesNotReadBack) {
    for (const std::string text : {"", "2001-10-5\tAnna\t1\t420\n", "1\t6\t1\t"}) {
        SCOPED_TRACE("text of " + std::to_string(text.size()) + " bytes");
        const Bytes foreign = FileImage(text, OtherKey);
        const ReadOutcome outcome = ReadImage(foreign, TestKey);
        EXPECT_EQ(outcome, test::ReferenceRead(foreign, TestKey));
        // The exact outcome is not fixed, since the empty text is enciphered with random filler.
        // Under the wrong key the length byte is arbitrary: it may be rejected, giving empty text,
        // or accepted, giving wrong text that the checksum must report.
        EXPECT_TRUE(outcome.Report != "" || outcome.Text.empty());
    }
}

TEST(ProtectedFile, RandomBytesReadExactlyAsTheRulesSay) {
    std::mt19937 random(4);
    for (std::size_t n = 0; n < 200; ++n) {
        SCOPED_TRACE(std::to_string(n) + " random bytes");
        const Bytes noise = RandomBytes(random, n);
        EXPECT_EQ(ReadImage(noise), test::ReferenceRead(noise, TestKey));
    }
}

TEST(ProtectedFile, AMegabyteOfNoiseReadsExactlyAsTheRulesSay) {
    std::mt19937 random(5);
    // Without the four checksum bytes the two sizes leave 4 and 7 bytes beyond the last whole
    // block, so neither input ends on a block boundary.
    for (std::size_t n : {std::size_t{1} << 20, (std::size_t{1} << 20) + 3}) {
        const Bytes noise = RandomBytes(random, n);
        EXPECT_EQ(ReadImage(noise), test::ReferenceRead(noise, TestKey)) << n;
    }
}

// Small files kept in the repository: they pin the format (a valid file
// written by an earlier build must still read) and the damaged cases.
TEST(ProtectedFile, FixtureFilesReadAsExpected) {
    const std::string valid = "2001-10-5\tAnna\t1\t420\n2001-10-6\tBob\t2\t-5\n2001-10-7\tCleo\t3\t0\n";
    struct Case {
        const char* File;
        const char* Text;  // null: not the valid text
        bool Reported;
    };
    // The pointers from valid.c_str() hold only while that string lives unchanged, so it is
    // declared before the table. Stored files have fixed bytes, so the foreign key's outcome can
    // be pinned here.
    const Case cases[] = {
        {"valid.dat", valid.c_str(), false},      {"appended.dat", valid.c_str(), true},
        {"tampered.dat", nullptr, true},          {"foreign-key.dat", "", false},
        {"short.dat", "", true},                  {"bad-length.dat", "", false},
        {"empty.dat", "", false},
    };
    const std::filesystem::path folder = std::filesystem::path(BRIXEL_FIXTURES) / "records";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        const Bytes file = test::ReadFileBytes(folder / c.File);
        std::ostringstream report;
        const std::string text = ReadProtectedFile((folder / c.File).string(), TestKey, report);
        // The extra parentheses are needed: the preprocessor would take the comma inside the
        // braces as separating macro arguments.
        EXPECT_EQ((ReadOutcome{text, report.str()}), test::ReferenceRead(file, TestKey));
        if (c.Text != nullptr) {
            EXPECT_EQ(text, c.Text);
        } else {
            EXPECT_NE(text, valid);
        }
        EXPECT_EQ(report.str() != "", c.Reported) << report.str();
    }
}

// Zero blocks put before a good file leave its blocks readable (the chain
// starts from a zero block as from the zero vector), so such a file reads as
// some deciphered zeros, the text, and a checksum report.
Bytes AfterZeroBlocks(std::size_t blocks, const Bytes& good) {
    // Adds 8 * blocks bytes in front: four blocks before a 28-byte image make 60 bytes. Whole
    // blocks keep the image's own blocks aligned.
    Bytes file(8 * blocks, 0);
    file.insert(file.end(), good.begin(), good.end());
    return file;
}

// A file over the bound is damaged: it reads as empty, without a report,
// whatever its content. Up to the bound the same bytes read as usual.
TEST(ProtectedFile, AFileOverTheBoundReadsAsEmpty) {
    const std::string text = "2001-10-5\tAnna\t1\t420\n";
    const Bytes good = FileImage(text);
    Bytes appended = good;
    appended.insert(appended.end(), {0x33, 0x33, 0x33});
    const Bytes zeroBlocks = AfterZeroBlocks(4, good);
    struct Case {
        const char* What;
        // A reference, so the byte vectors above must outlive the table of cases.
        const Bytes& File;
        std::size_t Bound;
        bool Read;
    };
    // The bound is inclusive: the 28-byte image reads with bound 28 and gives nothing with 27.
    const Case cases[] = {
        {"good file, bound its size", good, good.size(), true},
        {"good file, bound a byte less", good, good.size() - 1, false},
        {"good file, bound 0", good, 0, false},
        {"appended bytes, bound its size", appended, appended.size(), true},
        {"appended bytes, bound a byte less", appended, appended.size() - 1, false},
        {"zero blocks first, bound its size", zeroBlocks, zeroBlocks.size(), true},
        {"zero blocks first, bound a byte less", zeroBlocks, zeroBlocks.size() - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        test::ScratchDir dir;
        test::WriteFileBytes(dir.File("data.dat"), c.File);
        std::ostringstream report;
        const std::string read = ReadProtectedFile(dir.File("data.dat"), TestKey, report, c.Bound);
        if (c.Read) {
            EXPECT_EQ((ReadOutcome{read, report.str()}), test::ReferenceRead(c.File, TestKey));
            // Stops the test before the subtraction below could wrap around on a shorter text.
            ASSERT_GE(read.size(), text.size());
            // Only the end is compared, because the zero blocks decipher to bytes that come before
            // the text: four blocks give 32 + 21 = 53 bytes.
            EXPECT_EQ(read.substr(read.size() - text.size()), text);
        } else {
            EXPECT_EQ(read, "");
            EXPECT_EQ(report.str(), "");
        }
    }
}

// The default bound is the table's: a table file that would load its record
// (see above) loads nothing and reports nothing once it is past the bound.
TEST(ProtectedFile, ATableFileOverTheDefaultBoundLoadsNothing) {
    test::ScratchDir dir;
    const std::string name = dir.File("table.dat");
    // The division may drop up to 7 bytes, but the 28-byte image added behind the blocks takes the
    // file past the bound in any case.
    const Bytes file = AfterZeroBlocks(MaxProtectedFileBytes / 8, FileImage("2001-10-5\tAnna\t1\t420\n"));
    ASSERT_GT(file.size(), MaxProtectedFileBytes);
    test::WriteFileBytes(name, file);

    TScoresTable table(TestKey);
    const std::string output = test::LoadCapturingOutput(table, name);
    EXPECT_TRUE(table.AllRecords().empty());
    EXPECT_EQ(output, "");
}

TEST(ProtectedFile, TheTableReportsAChecksumMismatchOnStandardOutput) {
    test::ScratchDir dir;
    Bytes file = FileImage("1\t6\t1\t");
    // Replaces the stored checksum by 5, lowest byte first, and leaves the cipher intact, so the
    // text must still come back along with the report.
    file.back() = 0;
    file[file.size() - 2] = 0;
    file[file.size() - 3] = 0;
    file[file.size() - 4] = 5;
    test::WriteFileBytes(dir.File("state.dat"), file);

    std::string text, output;
    {
        // The inner block ends the capture before the expectations run, so their own messages do
        // not fall into it.
        test::CapturedOutput captured;
        text = TScoresTable(TestKey).ReadProtected(dir.File("state.dat"));
        output = captured.Text();
    }

    EXPECT_EQ(text, "1\t6\t1\t");
    EXPECT_EQ(output, "CRC error! 5 != " +
                                  std::to_string(static_cast<std::int32_t>(test::ReferenceCrc(test::ToBytes(text)))) +
                                  "\n");
}

TEST(ProtectedFile, TheTableWritesUnderItsOwnKey) {
    test::ScratchDir dir;
    TScoresTable table(TestKey);
    table.WriteProtected(dir.File("state.dat"), "2\t6\t1\t");
    std::ostringstream report;
    EXPECT_EQ(ReadProtectedFile(dir.File("state.dat"), TestKey, report), "2\t6\t1\t");
    EXPECT_EQ(report.str(), "");

    // A table built without a key must write what FileKey() opens.
    TScoresTable defaultKeyTable;
    defaultKeyTable.WriteProtected(dir.File("table.dat"), "x");
    EXPECT_EQ(ReadProtectedFile(dir.File("table.dat"), FileKey(), report), "x");
}

// A write that cannot complete says why and must leave the previous file
// exactly as it was, no damaged copy and no temporary file behind.
TEST(ProtectedFile, AFailedWriteLeavesTheOldFileUntouched) {
    struct Case {
        const char* What;
        // Run twice per case, so it must work again after a failed write. Creating the folder
        // again is harmless, but creating a symbolic link over an existing one throws, so that
        // case also relies on the first write having removed the link.
        std::function<void(const std::string& name)> Obstruct;
        std::function<void()> Undo;
        fsio::FileError Error;
    };
#ifdef __linux__
    rlimit savedLimit{};
    getrlimit(RLIMIT_FSIZE, &savedLimit);
#endif
    const Case cases[] = {
        {"temporary file cannot be created",
         [](const std::string& name) { std::filesystem::create_directory(fsio::ProcessTempName(name)); }, [] {},
         fsio::FileError::Other},
#ifdef __linux__
        // The file size limit makes writes fail part-way, as a full disk does.
        {"disk full during the write",
         [&](const std::string&) {
             // Without this, passing the limit would end the test process by signal; ignored, the
             // write returns an error instead.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit small = savedLimit;
             // Only the soft limit is lowered, so the process may raise it again afterwards.
             // Sixteen bytes are fewer than either write below needs: 200 characters alone give 8
             // * 26 + 4 = 212 bytes.
             small.rlim_cur = 16;
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [&] {
             setrlimit(RLIMIT_FSIZE, &savedLimit);
             std::signal(SIGXFSZ, SIG_DFL);
         },
         fsio::FileError::DiskFull},
        // The temporary file leads to a device that is always full.
        {"the disk full",
         [](const std::string& name) { std::filesystem::create_symlink("/dev/full", fsio::ProcessTempName(name)); },
         [] {}, fsio::FileError::DiskFull},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        test::ScratchDir dir;
        const std::string name = dir.File("table.dat");
        // Written before the obstruction is set, so a failure here returns from the test with no
        // limit left in force.
        ASSERT_TRUE(WriteProtectedFile(name, "2001-10-5\tAnna\t1\t420\n", TestKey).Saved());
        const Bytes before = test::ReadFileBytes(name);

        c.Obstruct(name);
        const SaveOutcome outcome = WriteProtectedFile(name, std::string(200, 'z'), TestKey);
        // A failed write removes its temporary file, which may have been the
        // obstruction: it is set again for the table's write.
        c.Obstruct(name);
        TScoresTable table(TestKey);
        table.AddRecordLine("2001-10-6\tBob\t2\t99");
        table.Save(name);
        // Must run before the next case, whose files would otherwise meet the same size limit. No
        // assertion that returns early stands between the obstruction and this call.
        c.Undo();

        EXPECT_EQ(outcome.Error, c.Error);
        EXPECT_EQ(outcome.DamagedCopy, "");
        EXPECT_FALSE(std::filesystem::exists(DamagedCopyName(name)));
        EXPECT_EQ(test::ReadFileBytes(name), before);
        std::ostringstream report;
        EXPECT_EQ(ReadProtectedFile(name, TestKey, report), "2001-10-5\tAnna\t1\t420\n");
        // Asks for a regular file rather than for existence, because the obstruction set for the
        // second write may still be there as a folder or a link to a device.
        EXPECT_FALSE(std::filesystem::is_regular_file(fsio::ProcessTempName(name)));
    }
}

TEST(ProtectedFile, AWriteOverADirectoryFailsAndCleansUp) {
    test::ScratchDir dir;
    const std::string name = dir.File("table.dat");
    std::filesystem::create_directory(name);
    const SaveOutcome outcome = WriteProtectedFile(name, "text", TestKey);
    // The folder is neither replaced nor moved aside as a damaged file, unlike the pipe in the
    // next test.
    EXPECT_EQ(outcome.Error, fsio::FileError::Folder);
    EXPECT_EQ(outcome.DamagedCopy, "");
    EXPECT_TRUE(std::filesystem::is_directory(name));
    EXPECT_FALSE(std::filesystem::exists(fsio::ProcessTempName(name)));
}

// A file that could not be read whole is never lost to the next save: it is
// moved to its damaged name (the newest one kept), and the new file holds
// what the save wrote.
TEST(ProtectedFile, ASaveKeepsADamagedFileAside) {
    const Bytes whole = FileImage("2001-10-5\tAnna\t1\t420\n2001-10-5\tBert\t1\t410\n");
    Bytes flipped = whole;
    flipped[3] ^= 0x40;
    Bytes marked = whole;
    marked.back() ^= 1;
    struct Case {
        const char* What;
        std::function<void(const std::string& name)> Damage;
    };
    // An empty file counts as damaged here although reading it gives no report, so a save must
    // judge by the file's health and not by the report. Cutting the 52-byte image in half leaves
    // 26 bytes, whose last four are cipher bytes taken as a checksum.
    const Case cases[] = {
        {"cut to half", [&](const std::string& name) { test::WriteFileBytes(name, Bytes(whole.begin(), whole.begin() + whole.size() / 2)); }},
        {"random bytes",
         [](const std::string& name) {
             std::mt19937 random(5);
             test::WriteFileBytes(name, RandomBytes(random, 300));
         }},
        {"a byte changed", [&](const std::string& name) { test::WriteFileBytes(name, flipped); }},
        {"checksum changed", [&](const std::string& name) { test::WriteFileBytes(name, marked); }},
        {"empty", [](const std::string& name) { test::WriteFileBytes(name, {}); }},
        {"too large", [](const std::string& name) { test::WriteFileBytes(name, Bytes(MaxProtectedFileBytes + 1, 7)); }},
#ifdef __linux__
        {"a pipe", [](const std::string& name) { ASSERT_EQ(mkfifo(name.c_str(), 0600), 0); }},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        test::ScratchDir dir;
        const std::string name = dir.File("table.dat");
        const std::string copy = DamagedCopyName(name);
        // An older copy already holds the damaged name, so the save has to replace it rather than
        // fail or keep it.
        test::WriteFileBytes(copy, FileImage("an older damaged copy"));
        c.Damage(name);
        // A pipe is never read for its content, since opening one that has no writer would wait.
        // It is checked by file type instead.
        const bool pipe = !std::filesystem::is_regular_file(name);
        const Bytes before = pipe ? Bytes{} : test::ReadFileBytes(name);

        const SaveOutcome outcome = WriteProtectedFile(name, "new", TestKey);
        EXPECT_TRUE(outcome.Saved());
        EXPECT_EQ(outcome.DamagedCopy, copy);
        if (pipe) {
            EXPECT_EQ(std::filesystem::status(copy).type(), std::filesystem::file_type::fifo);
        } else {
            EXPECT_EQ(test::ReadFileBytes(copy), before);
        }
        std::ostringstream report;
        // The health is checked as well as the text, because the next save decides by it whether
        // to move the file aside.
        EXPECT_EQ(ReadProtectedText(name, TestKey, report).Health, FileHealth::Whole);
        EXPECT_EQ(ReadProtectedFile(name, TestKey, report), "new");

        // The file is whole now: the next save replaces it, and the copy stays.
        const Bytes kept = pipe ? Bytes{} : test::ReadFileBytes(copy);
        const SaveOutcome next = WriteProtectedFile(name, "newer", TestKey);
        EXPECT_TRUE(next.Saved());
        EXPECT_EQ(next.DamagedCopy, "");
        if (!pipe) {
            EXPECT_EQ(test::ReadFileBytes(copy), kept);
        }
        EXPECT_FALSE(std::filesystem::exists(fsio::ProcessTempName(name)));
    }
}

#ifdef __linux__
// A pipe or device where a data file should be is never opened to wait on:
// the read answers at once.
TEST(ProtectedFile, APipeReadsAsDamagedWithoutWaiting) {
    test::ScratchDir dir;
    const std::string name = dir.File("state.dat");
    ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
    std::ostringstream report;
    const ProtectedText read = ReadProtectedText(name, TestKey, report);
    EXPECT_EQ(read.Health, FileHealth::Damaged);
    EXPECT_EQ(read.Text, "");
    EXPECT_EQ(fsio::ReadWholeFile(name, 100).Error, fsio::FileError::NotAFile);
    // An empty name gives the scratch folder itself, which has an error of its own, apart from
    // that of a pipe.
    EXPECT_EQ(fsio::ReadWholeFile(dir.File(""), 100).Error, fsio::FileError::Folder);
}

// A save removes the temporary names its file's writers left when they
// ended without moving them in; those of running processes (this one's,
// its parent's) and files of other names stay.
TEST(ProtectedFile, ASaveRemovesTheTemporaryFilesOfEndedProcesses) {
    test::ScratchDir dir;
    const std::string name = dir.File("table.dat");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit leaves without running exit handlers or flushing output buffers copied from the
    // parent, which could print test output twice.
    if (child == 0) _exit(0);
    // Until it is waited for, an ended child still occupies its process number. Only after this
    // call does the number stand for an ended process.
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const auto temp = [&name](const std::string& owner) { return name + "." + owner + ".tmp"; };
    const std::string ended = temp(std::to_string(child));
    // Names that must stay: one owned by the running parent, two whose owner part is not a number
    // ("x12" and an empty one), and one with the ended process's number but for another file.
    const std::vector<std::string> kept = {temp(std::to_string(getppid())), temp("x12"), temp(""),
                                           dir.File("stats.dat." + std::to_string(child) + ".tmp")};
    for (const std::string& file : kept) std::ofstream(file) << "left";
    std::ofstream(ended) << "left";
    EXPECT_EQ(WriteProtectedFile(name, "text", TestKey).Error, fsio::FileError::None);
    EXPECT_FALSE(std::filesystem::exists(ended));
    for (const std::string& file : kept) EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_FALSE(std::filesystem::exists(fsio::ProcessTempName(name)));
}

// Another process holding a file's lock keeps an update waiting, and the
// update runs once the lock is free.
TEST(ProtectedFile, AnUpdateWaitsForTheLockOfAnotherProcess) {
    test::ScratchDir dir;
    const std::string name = dir.File("table.dat");
    // Two pipes order the processes without guessing at timing: the child reports on the first
    // that it has the lock, then keeps it until a byte arrives on the second.
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const fsio::FileLock lock(name + ".lock");
        char byte = lock.Held() ? 'y' : 'n';
        if (write(ready[1], &byte, 1) != 1) _exit(1);
        if (read(release[0], &byte, 1) != 1) _exit(1);
        // No destructor runs here, so the lock becomes free through the end of the process, as it
        // would after a crash.
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, 'y');
    // Shows that the child's lock really blocks this process: an attempt with a limit of 50 gives
    // up as busy. Without this check the update below could pass although nothing was held.
    EXPECT_EQ(fsio::FileLock(name + ".lock", 50).Error(), fsio::FileError::Busy);
    bool ran = false;
    // The release comes from a thread started beforehand, because this thread is then blocked
    // inside the update. The pause gives the update time to start waiting.
    std::thread freeing([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const char byte = 'g';
        EXPECT_EQ(write(release[1], &byte, 1), 1);
    });
    // The outcome of the inner write is handed back, and the flag shows separately that the
    // function was run.
    const SaveOutcome outcome = UpdateUnderLock(name, [&] {
        ran = true;
        return WriteProtectedFile(name, "after", TestKey);
    });
    // The thread uses the release pipe and local variables by reference, so it must finish before
    // the descriptors are closed and the test returns.
    freeing.join();
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(outcome.Saved());
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}
#endif

}  // namespace
}  // namespace brixel
