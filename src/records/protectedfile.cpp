/*
 * Turns a text into an enciphered, checksummed file image and back. A write takes the CRC of the
 * plain text, enciphers the text in chained blocks, appends the CRC and leaves the replacement of
 * the old file to fsio. A read undoes these steps and grades what it found, and the write uses
 * that same read to decide whether the old file must be kept as a damaged copy. Writing takes no
 * lock between processes itself, so a read, change and write sequence belongs inside
 * UpdateUnderLock. The filler generator is the only changing state kept between calls.
 */
#include "records/protectedfile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <vector>

#include "fsio/fileio.h"
#include "records/des.h"

namespace brixel {
namespace {

constexpr std::size_t BlockSize = 8;

using Block = std::array<std::uint8_t, BlockSize>;

constexpr std::array<std::uint8_t, 256> MakeBitPairTable() {
    std::array<std::uint8_t, 256> table{};
    for (unsigned v = 0; v < 256; ++v) {
        // Each term moves one bit pair to its mirrored place: 0x1B is 00 01 10 11 and becomes 11
        // 10 01 00, which is 0xE4.
        table[v] = static_cast<std::uint8_t>(((v >> 6) & 0x03u) | ((v >> 2) & 0x0Cu) | ((v << 2) & 0x30u) |
                                             ((v << 6) & 0xC0u));
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> BitPairTable = MakeBitPairTable();
static_assert(BitPairTable[0x1B] == 0xE4 && BitPairTable[0x80] == 0x02);

void ApplyBitPairs(Block& block) {
    for (std::uint8_t& b : block) {
        b = BitPairTable[b];
    }
}

// E and D: the standard cipher wrapped in G on both sides.
void EncipherBlock(const DesKeySchedule& schedule, Block& block) {
    ApplyBitPairs(block);
    DesEncipherBlock(schedule, block.data(), block.data());
    ApplyBitPairs(block);
}

// Undoes EncipherBlock with the same outer steps, because G is its own inverse: the first G
// cancels the last one applied there, and the last cancels the first.
void DecipherBlock(const DesKeySchedule& schedule, Block& block) {
    ApplyBitPairs(block);
    DesDecipherBlock(schedule, block.data(), block.data());
    ApplyBitPairs(block);
}

void XorInto(Block& block, const Block& other) {
    for (std::size_t i = 0; i < BlockSize; ++i) {
        block[i] ^= other[i];
    }
}

// Filler for the extra block. Readers ignore it, so any source will do; the
// lock keeps concurrent writers from racing on the generator.
void DrawFiller(std::uint8_t* bytes, std::size_t count) {
    static std::mutex mutex;
    // Seeded once per process, on the first call. The language makes this initialisation
    // thread-safe, so only the draws below need the lock.
    static std::mt19937 generator{std::random_device{}()};
    const std::lock_guard<std::mutex> lock(mutex);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(generator() & 0xFFu);
    }
}

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t index = 0; index < 256; ++index) {
        // The index starts in the top byte because bits leave the register from the top. For index
        // 1, seven shifts bring its bit to the top and the eighth drops it and applies the
        // polynomial, giving 0x04C11DB7.
        std::uint32_t reg = index << 24;
        for (int bit = 0; bit < 8; ++bit) {
            reg = (reg & 0x80000000u) != 0 ? (reg << 1) ^ 0x04C11DB7u : reg << 1;
        }
        table[index] = reg;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> CrcTable = MakeCrcTable();

}  // namespace

std::uint8_t ReverseBitPairs(std::uint8_t value) {
    return BitPairTable[value];
}

std::size_t EncipherBlocks(const std::uint8_t* src, std::size_t n, std::uint8_t* dst, std::size_t capacity,
                           const std::uint8_t key[8]) {
    // Rounds up to whole blocks, with one more when n is already a multiple of 8, so the last
    // block always has room for the count: 13 bytes give 16, and 16 give 24.
    const std::size_t length = BlockSize * (n / BlockSize + 1);
    if (capacity < length) {
        return length;
    }
    const DesKeySchedule schedule = DesSetKey(key);
    // `chain` is the previous ciphertext block (the zero vector at first). A
    // partial last block keeps its bytes past the text, so after the XOR they
    // enter the cipher as zeros.
    Block chain{};
    std::size_t offset = 0;
    // With n at 0 the body never runs, so a null `src` is not touched.
    for (; offset < n; offset += BlockSize) {
        const std::size_t count = std::min(BlockSize, n - offset);
        Block work = chain;
        std::memcpy(work.data(), src + offset, count);
        if (count < BlockSize) {
            // The count must go in before the XOR, so that it is chained like text and deciphering
            // gives it back as plain byte 7.
            work[7] = static_cast<std::uint8_t>(count);
        }
        XorInto(work, chain);
        EncipherBlock(schedule, work);
        chain = work;
        std::memcpy(dst + offset, work.data(), BlockSize);
    }
    // Here `offset` equals n, just past the last text block. The zero count tells the reader that
    // nothing in this block is text.
    if (n % BlockSize == 0) {
        Block work{};
        DrawFiller(work.data(), 7);
        work[7] = 0;
        XorInto(work, chain);
        EncipherBlock(schedule, work);
        std::memcpy(dst + offset, work.data(), BlockSize);
    }
    return length;
}

std::int64_t DecipherBlocks(const std::uint8_t* src, std::size_t n, std::uint8_t* dst, std::size_t capacity,
                            const std::uint8_t key[8]) {
    const std::size_t whole = BlockSize * (n / BlockSize);
    if (whole < BlockSize) {
        return 0;
    }
    if (capacity < whole) {
        return static_cast<std::int64_t>(whole);
    }
    const DesKeySchedule schedule = DesSetKey(key);
    Block chain{};
    for (std::size_t offset = 0; offset < whole; offset += BlockSize) {
        // The ciphertext is kept apart from `work`, which is deciphered in place, because the next
        // block is chained to the ciphertext and not to the plain bytes.
        Block cipher;
        std::memcpy(cipher.data(), src + offset, BlockSize);
        Block work = cipher;
        DecipherBlock(schedule, work);
        XorInto(work, chain);
        chain = cipher;
        std::memcpy(dst + offset, work.data(), BlockSize);
    }
    // Signed, so a byte of 0xFF counts as -1. For a 13-byte text the last byte is 5 and the result
    // is 16 - 8 + 5 = 13.
    const auto count = static_cast<std::int8_t>(dst[whole - 1]);
    return static_cast<std::int64_t>(whole) - static_cast<std::int64_t>(BlockSize) + count;
}

std::uint32_t BufferCrc(const std::uint8_t* bytes, std::size_t n) {
    std::uint32_t reg = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        // The register's top byte, mixed with the next input byte, picks the entry that stands for
        // eight single-bit steps; the other 24 bits move up.
        reg = CrcTable[((reg >> 24) ^ bytes[i]) & 0xFFu] ^ (reg << 8);
    }
    return reg ^ 0xFFFFFFFFu;
}

std::string DamagedCopyName(const std::string& fileName) {
    return fileName + ".damaged";
}

SaveOutcome WriteProtectedFile(const std::string& fileName, const std::string& text, const FileKeyBytes& key,
                               std::size_t maxFileBytes, TextCheck isWhole) {
    const auto* plain = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::uint32_t crc = BufferCrc(plain, text.size());

    // Room for the longest ciphertext, n + 8, and the four CRC bytes. A 13-byte text starts with
    // 25 bytes and is cut to 16 + 4 = 20 below.
    std::vector<std::uint8_t> bytes(text.size() + BlockSize + 4);
    const std::size_t cipherLength = EncipherBlocks(plain, text.size(), bytes.data(), bytes.size(), key.data());
    bytes.resize(cipherLength + 4);
    for (int i = 0; i < 4; ++i) {
        bytes[cipherLength + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    }

    // The old file is read again as its reader would take it (its checksum
    // line was written when it was loaded, so none goes out now).
    std::ostringstream unreported;
    const ProtectedText old = ReadProtectedText(fileName, key, unreported, maxFileBytes);
    // A missing file or a folder is not damaged, so neither gets a copy name. `isWhole` is asked
    // only about a text whose checksum matched.
    const bool damaged = old.Health == FileHealth::Damaged ||
                         (old.Health == FileHealth::Whole && isWhole != nullptr && !isWhole(old.Text));
    SaveOutcome outcome;
    if (damaged) outcome.DamagedCopy = DamagedCopyName(fileName);
    fsio::RemoveStaleTempNames(fileName);
    bool oldMoved = false;
    outcome.Error =
        fsio::AtomicReplace(fileName, fsio::ProcessTempName(fileName), bytes, outcome.DamagedCopy, &oldMoved);
    // The outcome names a copy only if the old file really was moved, whether or not the new file
    // then arrived.
    if (!oldMoved) outcome.DamagedCopy.clear();
    return outcome;
}

SaveOutcome UpdateUnderLock(const std::string& fileName, const std::function<SaveOutcome()>& update) {
    const fsio::FileLock lock(fileName + ".lock");
    // Only Busy stops the update; any other lock error falls through and runs it. `lock` stays in
    // scope until `update` has returned.
    if (lock.Error() == fsio::FileError::Busy) {
        SaveOutcome busy;
        busy.Error = fsio::FileError::Busy;
        return busy;
    }
    return update();
}

// The try block spans the whole function, so running out of memory at any step, reading included,
// ends in the handler at the bottom.
ProtectedText ReadProtectedText(const std::string& fileName, const FileKeyBytes& key, std::ostream& report,
                                std::size_t maxFileBytes) try {
    ProtectedText result;
    const fsio::ReadResult file = fsio::ReadWholeFile(fileName, maxFileBytes);
    switch (file.Error) {
        case fsio::FileError::None: break;
        case fsio::FileError::Missing: return result;
        case fsio::FileError::Folder: result.Health = FileHealth::Folder; return result;
        default: result.Health = FileHealth::Damaged; return result;
    }
    // From here on the file counts as damaged until its checksum has matched, so every early
    // return below reports that.
    result.Health = FileHealth::Damaged;
    const std::vector<std::uint8_t>& bytes = file.Bytes;
    // Without this check the unsigned subtraction below would wrap round to a huge length.
    if (bytes.size() < 4) {
        return result;
    }
    const std::size_t cipherBytes = bytes.size() - 4;
    // Larger than the ciphertext, so DecipherBlocks never stops for lack of capacity and its
    // result is a text length.
    std::vector<std::uint8_t> plain(bytes.size() + BlockSize);
    const std::int64_t textLength = DecipherBlocks(bytes.data(), cipherBytes, plain.data(), plain.size(), key.data());
    const auto deciphered = static_cast<std::int64_t>(BlockSize * (cipherBytes / BlockSize));
    // The count byte of a damaged file can be anything from -128 to 127. With 16 deciphered bytes,
    // a count of 9 gives 17 and one of -9 gives -1; both would reach outside the deciphered bytes.
    if (textLength < 0 || textLength > deciphered) {
        return result;
    }

    const std::uint8_t* tail = bytes.data() + cipherBytes;
    const std::uint32_t stored = std::uint32_t{tail[0]} | (std::uint32_t{tail[1]} << 8) |
                                 (std::uint32_t{tail[2]} << 16) | (std::uint32_t{tail[3]} << 24);
    // Filled before the checksum is compared, so a mismatch still returns the text, with Health
    // left at Damaged.
    result.Text.assign(reinterpret_cast<const char*>(plain.data()), static_cast<std::size_t>(textLength));
    const std::uint32_t computed = BufferCrc(plain.data(), static_cast<std::size_t>(textLength));
    if (stored != computed) {
        report << "CRC error! " << static_cast<std::int32_t>(stored) << " != " << static_cast<std::int32_t>(computed)
               << "\n";
        report.flush();
    } else if (cipherBytes >= BlockSize) {
        result.Health = FileHealth::Whole;
    }
    return result;
} catch (const std::bad_alloc&) {
    // `result` is out of scope in the handler, so a new value is built, with an empty text.
    ProtectedText damaged;
    damaged.Health = FileHealth::Damaged;
    return damaged;
}

// Holds at most four times the file (its bytes in a buffer grown by
// doubling, the deciphered blocks and the text) plus one read chunk, well
// within LoadMemoryBound; an allocation failure reads as a damaged file.
std::string ReadProtectedFile(const std::string& fileName, const FileKeyBytes& key, std::ostream& report,
                              std::size_t maxFileBytes) {
    return ReadProtectedText(fileName, key, report, maxFileBytes).Text;
}

}  // namespace brixel
