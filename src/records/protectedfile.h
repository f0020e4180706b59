#pragma once
// The protected data file: a text enciphered in 8-byte blocks with a
// block-chained DES variant, followed by a CRC-32 of the text.
//
// File layout for a text of n bytes, m = n / 8 + 1 blocks:
//   bytes 0 .. 8m-1   m ciphertext blocks
//   bytes 8m .. 8m+3  BufferCrc of the n text bytes, least significant byte first
// The last plain block carries the count of text bytes in it (0..7) in byte 7;
// a text whose length is a multiple of 8 (zero included) gets an extra block of
// seven random filler bytes and a zero count.
//
// Each block goes through E = G o DES o G, where G reverses the order of the
// four 2-bit groups of every byte, with cipher block chaining from an all-zero
// initial vector.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "fsio/fileio.h"
#include "records/filekey.h"

namespace brixel {

// The byte transform G: bits 7-6, 5-4, 3-2, 1-0 become bits 1-0, 3-2, 5-4,
// 7-6. G is its own inverse.
std::uint8_t ReverseBitPairs(std::uint8_t value);

// Enciphers n text bytes and returns the ciphertext length 8 * (n / 8 + 1).
// If `capacity` is below that length nothing is written; a capacity of n + 8
// always suffices. `src` may be null when n is 0.
std::size_t EncipherBlocks(const std::uint8_t* src, std::size_t n, std::uint8_t* dst, std::size_t capacity,
                           const std::uint8_t key[8]);

// Deciphers the w = 8 * (n / 8) leading bytes of `src` (trailing bytes beyond
// the last whole block are ignored). Returns 0 when w < 8, and w without
// writing anything when `capacity` is below w. Otherwise writes the w plain
// bytes and returns the text length w - 8 + v, where v is the last plain byte
// read as a signed 8-bit count; the result can be negative or exceed w for a
// damaged or foreign ciphertext, and the caller must check it.
std::int64_t DecipherBlocks(const std::uint8_t* src, std::size_t n, std::uint8_t* dst, std::size_t capacity,
                            const std::uint8_t key[8]);

// CRC-32 with the BZIP2 parameters: polynomial 0x04C11DB7 processed most
// significant bit first, initial register 0xFFFFFFFF, result complemented.
// Gives 0xFC891918 for "123456789" and 0 for no bytes.
std::uint32_t BufferCrc(const std::uint8_t* bytes, std::size_t n);

// The largest protected file a reader takes in unless the caller gives a
// bound of its own: 4 MiB. The biggest file the game writes is "table.dat",
// which keeps at most ten records per name and mode but any number of names;
// a record line is some 30 to 60 bytes (date, name, mode, score, three TABs
// and a LF), so the bound holds about a hundred thousand records. A larger
// file was not written by the game: it is taken as damaged without being
// read, so a huge file cannot stall the program or exhaust its memory.
inline constexpr std::size_t MaxProtectedFileBytes = std::size_t{4} << 20;

// What a read found at a data file's name.
enum class FileHealth : std::uint8_t {
    Missing,  // no file: a fresh start
    Whole,    // read whole, its checksum matching
    Damaged,  // a file that could not be read whole: unreadable, too large,
              // cut short, its length count out of range or its checksum wrong
    Folder,   // a folder of that name: nothing to read, and no file can replace it
};

// The name a damaged file is kept under when a save replaces it: the name
// with ".damaged" after it. Only the newest damaged file is kept.
std::string DamagedCopyName(const std::string& fileName);

// What became of a protected write.
struct SaveOutcome {
    fsio::FileError Error = fsio::FileError::None;  // None when the new file is stored
    // Set when the old file could not be read whole: it was moved to this
    // name before the new file took its place (set even when the new file
    // then failed to arrive: the old one is safe there all the same).
    std::string DamagedCopy;

    bool Saved() const { return Error == fsio::FileError::None; }
};

// A further check of a stored text, for files whose text has a form of its
// own: false when the text, though deciphered with a matching checksum, is
// not one the reader can take in, so that the file counts as damaged.
using TextCheck = bool (*)(const std::string& text);

// Stores `text` as a protected file. The file is written whole beside the old
// one (under a temporary name of this process's own), flushed to the disk and
// then moved over it, so the file on disk is always either the old one or the
// new one; on POSIX systems the folder is synced after the move as well, so
// that the move itself survives a crash (a failure of that last sync is not
// reported: the new file is in place). An old file that reads as damaged
// (with `maxFileBytes` and `isWhole` as its reader uses them) is not lost:
// it is moved to DamagedCopyName first. When the new file cannot be written
// in full the old one stays untouched (unless it went to its damaged copy)
// and the outcome says why.
SaveOutcome WriteProtectedFile(const std::string& fileName, const std::string& text, const FileKeyBytes& key,
                               std::size_t maxFileBytes = MaxProtectedFileBytes, TextCheck isWhole = nullptr);

// Runs `update`, a read, change and write of `fileName`, while holding the
// file's lock between processes ("<name>.lock" beside it), so that two games
// working in one folder never lose each other's changes. When another game
// holds the lock past the wait, nothing runs and the outcome is Busy; when
// the lock file cannot be made (a read-only folder), `update` runs unlocked,
// since its write would fail in that folder anyway.
SaveOutcome UpdateUnderLock(const std::string& fileName, const std::function<SaveOutcome()>& update);

// Reads a protected file. A missing or unreadable file, one under 4 bytes,
// one over `maxFileBytes` (checked before reading) or one whose length count
// is out of range gives an empty text. When the
// checksum does not match, the line "CRC error! <stored> != <computed>\n"
// (both as signed 32-bit decimals) goes to `report` and the deciphered text
// is returned all the same.
std::string ReadProtectedFile(const std::string& fileName, const FileKeyBytes& key, std::ostream& report,
                              std::size_t maxFileBytes = MaxProtectedFileBytes);

// The same text, with what the read found at the name.
struct ProtectedText {
    std::string Text;
    FileHealth Health = FileHealth::Missing;
};
ProtectedText ReadProtectedText(const std::string& fileName, const FileKeyBytes& key, std::ostream& report,
                                std::size_t maxFileBytes = MaxProtectedFileBytes);

}  // namespace brixel
