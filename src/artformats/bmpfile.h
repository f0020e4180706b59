#pragma once
// Device-independent bitmaps as stored: the row layout, the info header, and
// the writers of BMP files (24-bit, and 32-bit with alpha) and of icon files.
// Pixel rows are bottom-up blue-green-red(-alpha) bytes.

#include <cstdint>
#include <vector>

namespace brixel {

// The 14-byte file header ("BM", file size, two reserved words, offset of
// the pixels) comes first; the info header's size field follows it.
inline constexpr std::uint32_t BmpFileHeaderSize = 14;
// The 40-byte info header (BITMAPINFOHEADER); longer versions keep its
// fields at the same places.
inline constexpr std::uint32_t InfoHeaderSize = 40;
// Compression values of the info header.
inline constexpr std::uint32_t BmpUncompressed = 0;  // BI_RGB
inline constexpr std::uint32_t BmpBitFields = 3;     // BI_BITFIELDS

// Bytes per stored row of `width` pixels of `bitsPerPixel` bits, padded to a
// multiple of 4 (the rows of BMP files and clip records). 64-bit, so that
// any 32-bit width and bit count fit.
constexpr std::int64_t RowStride(std::int64_t width, std::int64_t bitsPerPixel) {
    return ((bitsPerPixel * width + 31) & ~std::int64_t{31}) / 8;
}

// The fields of a 40-byte info header that the writers set; the colour
// counts are written as 0.
struct InfoHeader {
    std::uint32_t Size = InfoHeaderSize;  // the header's own size (longer versions follow it)
    std::int32_t Width = 0;
    std::int32_t Height = 0;  // positive: bottom-up rows
    std::uint16_t Bits = 24;
    std::uint32_t Compression = BmpUncompressed;
    std::uint32_t ImageSize = 0;
    std::int32_t PixelsPerMetre = 2835;  // 72 dpi, both directions
};

// Appends the 40 bytes of the header.
void PutInfoHeader(std::vector<std::uint8_t>& out, const InfoHeader& header);

// A 24-bit BMP file (file header, 40-byte info header, bottom-up rows) from
// bottom-up rows of blue-green-red pixels with the padded stride.
std::vector<std::uint8_t> EncodeBmp24(std::int32_t width, std::int32_t height,
                                      const std::vector<std::uint8_t>& bottomUpRows);

// A 32-bit BMP file with a version 4 header whose bit fields name an alpha
// channel, from width x height straight blue-green-red-alpha pixels in
// bottom-up rows.
std::vector<std::uint8_t> EncodeBmp32(std::int32_t width, std::int32_t height,
                                      const std::vector<std::uint8_t>& bgraBottomUp);

// An icon file holding one 32-bit image (width and height up to 255) with its
// AND mask (pixels of alpha below 128 masked), from the same pixels.
std::vector<std::uint8_t> EncodeIco(std::int32_t width, std::int32_t height,
                                    const std::vector<std::uint8_t>& bgraBottomUp);

}  // namespace brixel
