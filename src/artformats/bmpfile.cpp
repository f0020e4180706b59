/*
 * Builds BMP and icon files in memory, appending front to back, so sizes and offsets are worked
 * out before the pixels go in. The encoders share PutInfoHeader; the two BMP encoders put the file
 * header before it, while the icon has a directory there instead. Pixel rows are copied as given,
 * without flipping or conversion.
 */
#include "artformats/bmpfile.h"

#include <cassert>

#include "artformats/bytes.h"

namespace brixel {
namespace {

// Must come first in the buffer, as the size and the pixel offset count from the file's start: a
// 40-byte header and 16 pixel bytes give size 70 and offset 54.
void PutFileHeader(std::vector<std::uint8_t>& out, std::uint32_t headerBytes, std::size_t pixelBytes) {
    out.push_back('B');
    out.push_back('M');
    PutU32(out, static_cast<std::uint32_t>(BmpFileHeaderSize + headerBytes + pixelBytes));
    PutU32(out, 0);
    PutU32(out, BmpFileHeaderSize + headerBytes);
}

}  // namespace

// The size field may name more than the 40 bytes written here; the caller then appends the rest
// directly afterwards, as EncodeBmp32 does.
void PutInfoHeader(std::vector<std::uint8_t>& out, const InfoHeader& h) {
    PutU32(out, h.Size);
    PutI32(out, h.Width);
    PutI32(out, h.Height);
    PutU16(out, 1);  // planes
    PutU16(out, h.Bits);
    PutU32(out, h.Compression);
    PutU32(out, h.ImageSize);
    PutI32(out, h.PixelsPerMetre);
    PutI32(out, h.PixelsPerMetre);
    PutU32(out, 0);  // colours used
    PutU32(out, 0);  // colours important
}

std::vector<std::uint8_t> EncodeBmp24(std::int32_t width, std::int32_t height,
                                      const std::vector<std::uint8_t>& bottomUpRows) {
    // A 2 x 2 image has 6 pixel bytes per row, padded to 8, so 16 in all. The buffer must hold at
    // least that many; extra bytes are not copied.
    const auto imageSize = static_cast<std::uint32_t>(RowStride(width, 24) * height);
    assert(bottomUpRows.size() >= imageSize && "BMP needs its full pixel rows");
    std::vector<std::uint8_t> out;
    out.reserve(BmpFileHeaderSize + InfoHeaderSize + imageSize);
    PutFileHeader(out, InfoHeaderSize, imageSize);
    PutInfoHeader(out, {.Width = width, .Height = height, .ImageSize = imageSize});
    out.insert(out.end(), bottomUpRows.begin(), bottomUpRows.begin() + imageSize);
    return out;
}

std::vector<std::uint8_t> EncodeBmp32(std::int32_t width, std::int32_t height,
                                      const std::vector<std::uint8_t>& bgraBottomUp) {
    constexpr std::uint32_t kHeader = 108;  // version 4
    // Rows of 32-bit pixels need no padding, so the buffer must be exactly width x height x 4
    // bytes.
    const auto imageSize = static_cast<std::uint32_t>(bgraBottomUp.size());
    std::vector<std::uint8_t> out;
    PutFileHeader(out, kHeader, imageSize);
    PutInfoHeader(out, {.Size = kHeader, .Width = width, .Height = height, .Bits = 32,
                        .Compression = BmpBitFields, .ImageSize = imageSize});
    PutU32(out, 0x00FF0000);  // red
    PutU32(out, 0x0000FF00);  // green
    PutU32(out, 0x000000FF);  // blue
    PutU32(out, 0xFF000000);  // alpha
    PutU32(out, 0x73524742);  // colour space "sRGB"
    // These 48 bytes complete the 108: 40 of common fields, 16 of masks and 4 of colour space
    // precede them.
    for (int i = 0; i < 12; ++i) PutU32(out, 0);  // end points and gamma, unused for sRGB
    out.insert(out.end(), bgraBottomUp.begin(), bgraBottomUp.end());
    return out;
}

std::vector<std::uint8_t> EncodeIco(std::int32_t width, std::int32_t height,
                                    const std::vector<std::uint8_t>& bgraBottomUp) {
    assert(width > 0 && width < 256 && height > 0 && height < 256 && "an icon directory holds sizes up to 255");
    // One bit per pixel, padded to 4 bytes: width 16 takes 4 bytes, width 33 takes 8.
    const auto maskStride = static_cast<std::size_t>(RowStride(width, 1));
    std::vector<std::uint8_t> mask(maskStride * static_cast<std::size_t>(height), 0);
    // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1 of its row. Mask rows keep
    // the order of the colour rows.
    for (std::int32_t row = 0; row < height; ++row)
        for (std::int32_t x = 0; x < width; ++x)
            if (bgraBottomUp[4 * (static_cast<std::size_t>(row) * width + x) + 3] < 128)
                mask[row * maskStride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));

    constexpr std::uint32_t kDirectoryBytes = 22;  // the directory and its one entry
    const auto imageBytes = static_cast<std::uint32_t>(InfoHeaderSize + bgraBottomUp.size() + mask.size());
    std::vector<std::uint8_t> out;
    PutU16(out, 0);
    PutU16(out, 1);  // icon
    PutU16(out, 1);  // one image
    out.push_back(static_cast<std::uint8_t>(width));
    out.push_back(static_cast<std::uint8_t>(height));
    out.push_back(0);  // no palette
    out.push_back(0);
    PutU16(out, 1);   // planes
    PutU16(out, 32);  // bits per pixel
    PutU32(out, imageBytes);
    PutU32(out, kDirectoryBytes);
    // The image's height counts its colour rows and its mask rows.
    PutInfoHeader(out, {.Width = width, .Height = 2 * height, .Bits = 32,
                        .ImageSize = static_cast<std::uint32_t>(bgraBottomUp.size() + mask.size()),
                        .PixelsPerMetre = 0});
    out.insert(out.end(), bgraBottomUp.begin(), bgraBottomUp.end());
    out.insert(out.end(), mask.begin(), mask.end());
    return out;
}

}  // namespace brixel
