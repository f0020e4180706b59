#pragma once
// Clip files (".clp"): a 32-byte header, a data block (resource entries, then
// frame entries with their command words), then the bitmap records. The
// engine's clip loader reads exactly what EncodeClipFile writes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brixel {

// The layout: the header holds the magic number (offset 0), the data block's
// size (8), the frame rate as a 32-bit float (20), and the counts of
// resource entries (24) and frame entries (28).
inline constexpr std::uint32_t ClipMagic = 0x89;
inline constexpr std::size_t ClipHeaderSize = 32;
// A resource entry: the record's file offset, its size, its kind (1: a
// bitmap record) and a reserved word.
inline constexpr std::size_t ClipResourceEntrySize = 12;
// A frame entry: x, y, z as 64-bit floats, the bitmap's index (16 bits), the
// number of command words (16 bits), a reserved word; the command words follow.
inline constexpr std::size_t ClipFrameEntrySize = 32;
// A bitmap record: width, height, colour key, three channel bit counts and a
// reserved byte, then the rows.
inline constexpr std::size_t ClipRecordHeaderSize = 16;

// One bitmap record of a clip file. Pixels are rows as stored: bottom-up when
// Height > 0, top-down when Height < 0, each row padded to a multiple of four
// bytes. The channel bits select the pixel format: 8/8/8 is 24-bit
// blue-green-red, 5/6/5 is 16-bit, 5/5/5 is 15-bit.
struct ClipBitmapRecord {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::uint32_t ColourKey = 0;
    std::uint8_t ChannelBits[3] = {8, 8, 8};
    std::vector<std::uint8_t> Pixels;
};

// One frame entry: where the frame sits inside the clip, which bitmap record
// it shows (an index among the bitmap records, in order) and its command words.
struct ClipFrameEntry {
    double X = 0;
    double Y = 0;
    double Z = 0;
    std::int16_t Bitmap = 0;
    std::vector<std::int32_t> Commands;
};

struct ClipFileContent {
    float FrameRate = 0;
    std::vector<ClipBitmapRecord> Bitmaps;
    std::vector<ClipFrameEntry> Frames;
};

// The whole clip file. Each record's Pixels must hold its full rows.
std::vector<std::uint8_t> EncodeClipFile(const ClipFileContent& clip);

}  // namespace brixel
