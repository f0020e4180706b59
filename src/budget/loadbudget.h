#pragma once
// The memory rule of every loader (BMP files, clip files, the protected data
// file and what is read from it): a load of a file of n bytes holds at most
// LoadMemoryBound(n) bytes at any moment, and an allocation failure during a
// load fails that load instead of ending the program.
//
// Loaders whose allocations grow with the bytes they read and nothing else
// (the protected data file: the file, its deciphered blocks and the text, at
// most three times the file plus one read chunk) stay inside the bound by
// construction. Loaders whose allocations a few bytes can multiply charge
// them to a LoadBudget before allocating and refuse the file when the charge
// does not fit: a BMP header declares its image size, a blank-padded short
// file included; a clip's resource entries may all name one bitmap record,
// and every entry decodes its own copy; 1-, 4-, 8-, 15- and 16-bit pixels
// grow when converted to 24 bits; a score-table line of four bytes becomes a
// record of some hundred bytes.
//
// Standard library only, so that every library may use it.

#include <cstdint>

namespace brixel {

// The fixed part: twice the largest picture the game ships (the 800 x 600
// main screen at 24 bits, 1.44 MB of pixels), so that a short file declaring
// a picture of that size in any format loads with its missing rows blank
// (the dearest format, 32 bits, holds 1.92 MB of stored rows and 1.44 MB of
// converted ones at once).
inline constexpr std::int64_t kLoadAllowanceBytes = std::int64_t{4} << 20;

// The part per byte of the file: a 1-bit picture converted to 24 bits needs
// 24 bytes for each stored byte while the stored byte is still held; the
// rest covers headers, graph objects and containers.
inline constexpr std::int64_t kLoadBytesPerFileByte = 32;

// Bytes a load of a file of `fileBytes` bytes may hold at once. A size that
// cannot be told (negative) counts as an empty file: only the allowance.
constexpr std::int64_t LoadMemoryBound(std::int64_t fileBytes) {
    constexpr std::int64_t kLargestFile = (INT64_MAX - kLoadAllowanceBytes) / kLoadBytesPerFileByte;
    if (fileBytes < 0) fileBytes = 0;
    if (fileBytes > kLargestFile) fileBytes = kLargestFile;
    return kLoadAllowanceBytes + kLoadBytesPerFileByte * fileBytes;
}

// What a load holds without charging it, whatever the file: the open file's
// buffer, the resolved path, the objects that receive the result and the
// allocator's bookkeeping of a few blocks.
inline constexpr std::int64_t kLoadUnchargedBytes = std::int64_t{64} << 10;

// The bytes one load has left under LoadMemoryBound, less the uncharged
// part. A loader takes its charge before it allocates (each block it may
// hold at once, container growth included) and gives back what it frees
// before the load ends; a charge that does not fit fails the load.
class LoadBudget {
public:
    explicit constexpr LoadBudget(std::int64_t fileBytes)
        : limitBytes(LoadMemoryBound(fileBytes) - kLoadUnchargedBytes) {}

    // Charges `bytes` (negative counts as more than any budget); false, and
    // nothing charged, when they do not fit in what is left.
    constexpr bool Take(std::int64_t bytes) {
        if (bytes < 0 || bytes > limitBytes - usedBytes) return false;
        usedBytes += bytes;
        return true;
    }
    // Returns bytes taken earlier.
    constexpr void Give(std::int64_t bytes) { usedBytes = bytes > usedBytes ? 0 : usedBytes - bytes; }

    constexpr std::int64_t Limit() const { return limitBytes; }
    constexpr std::int64_t Used() const { return usedBytes; }

private:
    std::int64_t limitBytes;
    std::int64_t usedBytes = 0;
};

}  // namespace brixel
