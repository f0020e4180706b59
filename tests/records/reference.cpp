/*
 * Works out what a protected file should yield. ReferenceRead splits off the last four bytes as
 * the checksum, has ReferenceDecipher turn the rest into plain bytes through ReferenceD, cuts the
 * text to its length and compares ReferenceCrc of it with the stored value. The DES step inside
 * comes from nettle or from the BitDes functions, chosen at build time. Raw file access and a
 * scratch folder let the tests build, damage and discard files on disk.
 */
#include "reference.h"

#include <gtest/gtest.h>
#ifdef BRIXEL_HAVE_NETTLE
#include <nettle/des.h>
#else
#include "bitdes.h"
#endif

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace brixel::test {
namespace {

// Reverses the order of the four 2-bit groups but keeps the bits inside each: 0x1B (00 01 10 11)
// becomes 0xE4 (11 10 01 00). Applying it twice gives the input back.
std::uint8_t Pairs(std::uint8_t v) {
    std::uint8_t out = 0;
    for (int group = 0; group < 4; ++group) {
        out = static_cast<std::uint8_t>(out | (((v >> (2 * group)) & 3) << (6 - 2 * group)));
    }
    return out;
}

Bytes PairsOf(Bytes block) {
    for (auto& b : block) {
        b = Pairs(b);
    }
    return block;
}

}  // namespace

Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

std::string ToText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// With nettle, exactly 8 bytes are read from `block`, so it must hold at least that many.
Bytes NettleDesEncipher(const std::uint8_t key[8], const Bytes& block) {
#ifndef BRIXEL_HAVE_NETTLE
    return BitDesEncipher(key, block);
#else
    des_ctx ctx;
    des_set_key(&ctx, key);
    Bytes out(8);
    des_encrypt(&ctx, 8, out.data(), block.data());
    return out;
#endif
}

Bytes NettleDesDecipher(const std::uint8_t key[8], const Bytes& block) {
#ifndef BRIXEL_HAVE_NETTLE
    return BitDesDecipher(key, block);
#else
    des_ctx ctx;
    des_set_key(&ctx, key);
    Bytes out(8);
    des_decrypt(&ctx, 8, out.data(), block.data());
    return out;
#endif
}

Bytes ReferenceE(const std::uint8_t key[8], Bytes block) {
    return PairsOf(NettleDesEncipher(key, PairsOf(std::move(block))));
}

Bytes ReferenceD(const std::uint8_t key[8], Bytes block) {
    // Pairs is its own inverse, so the same wrapping around the decipher step undoes ReferenceE.
    return PairsOf(NettleDesDecipher(key, PairsOf(std::move(block))));
}

Bytes ReferenceDecipher(const std::uint8_t key[8], const Bytes& cipher) {
    Bytes plain;
    Bytes previous(8, 0);
    // A tail shorter than 8 bytes is left out: 20 bytes of cipher give 16 of plain.
    for (std::size_t offset = 0; offset + 8 <= cipher.size(); offset += 8) {
        const Bytes block(cipher.begin() + static_cast<std::ptrdiff_t>(offset),
                          cipher.begin() + static_cast<std::ptrdiff_t>(offset + 8));
        Bytes p = ReferenceD(key, block);
        for (int i = 0; i < 8; ++i) {
            plain.push_back(static_cast<std::uint8_t>(p[i] ^ previous[i]));
        }
        // The chain runs on the cipher block, not on the plain one; the first block is combined
        // with zeros.
        previous = block;
    }
    return plain;
}

std::uint32_t ReferenceCrc(const Bytes& bytes) {
    if (bytes.empty()) {
        return 0;
    }
    std::uint32_t reg = 0xFFFFFFFFu;
    for (std::uint8_t byte : bytes) {
        for (int bit = 7; bit >= 0; --bit) {
            // The top bit must be compared with the message bit before the shift pushes it out of
            // the register.
            const bool top = ((reg >> 31) & 1u) != ((byte >> bit) & 1u);
            reg <<= 1;
            if (top) {
                reg ^= 0x04C11DB7u;
            }
        }
    }
    return ~reg;
}

ReadOutcome ReferenceRead(const Bytes& file, const FileKeyBytes& key) {
    if (file.size() < 4) {
        return {};
    }
    const Bytes cipher(file.begin(), file.end() - 4);
    const Bytes plain = ReferenceDecipher(key.data(), cipher);
    long long length = 0;
    if (!plain.empty()) {
        // The last plain byte is a signed correction to size - 8: with 16 plain bytes and a last
        // byte of 3, the text is 11 bytes long.
        length = static_cast<long long>(plain.size()) - 8 + static_cast<std::int8_t>(plain.back());
    }
    // Eight plain bytes ending in 0xFF give -1, and ending in 9 give 9; both fall outside the
    // buffer and yield an empty outcome with no report.
    if (length < 0 || length > static_cast<long long>(plain.size())) {
        return {};
    }
    const Bytes text(plain.begin(), plain.begin() + length);
    // The checksum is stored with its lowest byte first.
    const std::uint32_t stored = std::uint32_t{file[file.size() - 4]} | (std::uint32_t{file[file.size() - 3]} << 8) |
                                 (std::uint32_t{file[file.size() - 2]} << 16) |
                                 (std::uint32_t{file[file.size() - 1]} << 24);
    const std::uint32_t computed = ReferenceCrc(text);
    ReadOutcome outcome{ToText(text), ""};
    // A mismatch adds a report but keeps the text. Both values print as signed numbers, so
    // 0xFFFFFFFF appears as -1.
    if (stored != computed) {
        std::ostringstream line;
        line << "CRC error! " << static_cast<std::int32_t>(stored) << " != " << static_cast<std::int32_t>(computed)
             << "\n";
        outcome.Report = line.str();
    }
    return outcome;
}

void PrintTo(const ReadOutcome& outcome, std::ostream* out) {
    *out << "{text " << ::testing::PrintToString(outcome.Text) << ", report "
         << ::testing::PrintToString(outcome.Report) << "}";
}

Bytes ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

ScratchDir::ScratchDir() {
    std::random_device device;
    const auto base = std::filesystem::temp_directory_path();
    // create_directory returns false when the folder already exists, so another number is drawn;
    // other failures throw.
    do {
        Path = base / ("brixel-records-" + std::to_string(device()));
    } while (!std::filesystem::create_directory(Path));
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, which matters in a
    // destructor.
    std::filesystem::remove_all(Path, ignored);
}

}  // namespace brixel::test
