#pragma once
// Writers of the engine's two art formats: clip files (".clp") and 24-bit BMP
// files. The loaders in the engine read exactly what these write; the art
// generator and the tests build their files with them.

#include <cstdint>
#include <string>
#include <vector>

namespace brixel {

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

// Bytes per stored row for a width and a pixel size in bits, padded to 4 bytes.
std::int32_t RowStride(std::int32_t width, std::int32_t bitsPerPixel);

// The whole clip file: 32-byte header, data block (resource entries, then
// frame entries with their command words), then the bitmap records.
std::vector<std::uint8_t> EncodeClipFile(const ClipFileContent& clip);

// A 24-bit BMP file (14-byte file header, 40-byte info header, bottom-up rows)
// from bottom-up rows of blue-green-red pixels with the padded stride.
std::vector<std::uint8_t> EncodeBmp24(std::int32_t width, std::int32_t height,
                                      const std::vector<std::uint8_t>& bottomUpRows);

// Writes bytes to a file, replacing it. Returns false when the file cannot be
// written whole.
bool WriteBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace brixel
