#pragma once
// Decoding of stored pictures into 24-bit bitmap content: BMP files and the
// bitmap records of clip files. Every decoder charges what it holds to the
// load's LoadBudget and refuses (an empty result) what it cannot read or
// what would need more; an allocation failure is thrown to the caller.

#include <cstdint>
#include <istream>
#include <memory>

#include "engine/pixels.h"

namespace brixel {

class LoadBudget;

// What a decoder hands out: 24-bit content (other formats are converted
// once, keeping the row order) and the 24-bit colour key.
struct DecodedBitmap {
    std::shared_ptr<BitmapData> Data;  // nullptr: refused
    std::uint32_t InfoSize = 0;        // the info header's size plus BitmapInfoRoom
    std::uint32_t ColourKey = 0;
};

// Bytes left in a stream from its current position, or -1 when it cannot tell.
std::int64_t BytesLeft(std::istream& stream);
// The whole size of a stream, wherever it stands (a load's file size for its
// LoadBudget), or -1 when it cannot tell.
std::int64_t StreamSize(std::istream& stream);

// A BMP file read from the start of `in`. Reads 1, 4 or 8 bits (through the
// palette), 15 or 16 bits (5-5-5 words, or the BI_BITFIELDS masks for 16), 24
// bits and 32 bits (fourth byte dropped, or the BI_BITFIELDS masks); a 15-bit
// file is read like a 16-bit 5-5-5 one. Refuses compressed files, other bit
// counts, bit fields with other bit counts, masks that are not one run of
// bits inside the pixel, and masks neither after a 40-byte header nor inside
// a header of 52 bytes or more. A short file reads as blank rows; the key is
// the first stored pixel, converted like the rest.
DecodedBitmap DecodeBmp(std::istream& in, LoadBudget& memory);

// A clip bitmap record at the stream's position, `budget` its size from its
// resource entry (negative: unknown; 16 or less refuses it). Its channel
// bits add up to 24 (as stored), 16 (5-6-5 words) or 15 (5-5-5 words; refused
// when the rows, sized for 15 bits a pixel, cannot hold the 16-bit words);
// any other sum is refused. The record also pays for the bitmap graph that
// holds it (kBitmapGraphBytes). A 15- or 16-bit key is converted through the
// record's format, and one above 0xFFFF becomes OBitmap::kUnmatchedKey.
DecodedBitmap DecodeBitmapRecord(std::istream& stream, std::int64_t budget, LoadBudget& memory);

}  // namespace brixel
