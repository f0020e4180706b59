#pragma once
// Pixel content of bitmaps: the stored formats the loaders convert from, the
// 24-bit form every bitmap is kept in, and the routine that blends pixels of
// one image into another.

#include <cstdint>
#include <vector>

namespace brixel {

// Pixel content of a bitmap, shared between a source and its clones.
struct BitmapData {
    // Device-independent header (BITMAPINFOHEADER layout) followed by room for
    // 12 bytes of colour masks and 256 palette entries (BitmapInfoRoom).
    std::vector<std::uint8_t> Info;
    // Rows padded to 4 bytes, plus 4 spare bytes.
    std::vector<std::uint8_t> Pixels;
    std::int32_t Width = 0;     // header width
    std::int32_t Height = 0;    // header height: positive bottom-up, negative top-down
    // 24 for everything the loaders and CreateBlank produce (blue, green, red
    // bytes, the back buffer's format); other values only when set by hand.
    std::int32_t BitCount = 0;
    std::int32_t Stride = 0;    // bytes per row
};

// The room after the info header: colour masks and a 256-entry palette.
inline constexpr std::uint32_t BitmapInfoRoom = 12 + 256 * 4;

// Largest width or height a loader accepts, and the largest pixel block
// whatever the file's size; below these, the memory a load may take is
// bounded by the size of its file (LoadMemoryBound).
inline constexpr std::int32_t MaxBitmapSide = 16384;
inline constexpr std::int64_t MaxBitmapBytes = 256 << 20;

// The info block of an in-memory bitmap: a 40-byte header of the given
// geometry and bit count, then BitmapInfoRoom zero bytes.
std::vector<std::uint8_t> MakeInfo(std::int32_t width, std::int32_t height, int bits,
                                   std::uint32_t imageSize);

// One colour channel of a 16- or 32-bit stored pixel: a run of bits.
struct Channel {
    int Shift = 0;
    int Bits = 0;  // 0: the channel is always 0
};

// The channel of `mask` within a pixel of `pixelBits` bits; false when the
// mask is not one unbroken run of bits inside the pixel.
bool MakeChannel(std::uint32_t mask, int pixelBits, Channel& channel);

// How the stored rows of a bitmap are laid out before conversion.
struct StoredLayout {
    int Bits = 24;                          // bits per stored pixel: 1, 4, 8, 16, 24 or 32
    std::int64_t Stride = 0;                // bytes per stored row
    const std::uint8_t* Palette = nullptr;  // 1, 4, 8 bits: 256 entries of blue, green, red, unused
    Channel Red, Green, Blue;               // 16 and 32 bits

    void SetMasks555() {
        Red = {10, 5};
        Green = {5, 5};
        Blue = {0, 5};
    }
    void SetMasks565() {
        Red = {11, 5};
        Green = {5, 6};
        Blue = {0, 5};
    }
    void SetMasks888() {
        Red = {16, 8};
        Green = {8, 8};
        Blue = {0, 8};
    }
};

// The 24-bit colour (0x00RRGGBB) of a 16- or 32-bit stored pixel value:
// channels narrower than 8 bits are widened by repeating their bits (5 bits
// v: v << 3 | v >> 2), wider ones keep their top 8 bits.
std::uint32_t WordColour(const StoredLayout& layout, std::uint32_t value);

// Replaces the stored rows of `data` (laid out as `layout` says) by their
// 24-bit form in the same row order, and makes the info header, which is
// `headerSize` bytes long, describe them; the room after it is cleared.
void AdoptAs24(BitmapData& data, const StoredLayout& layout, std::uint32_t headerSize);

// Copies or blends the source rectangle (x0, row0)-(x1, row1) to the
// destination at (dstX, dstRow). Rows are memory rows; a stride may be
// negative to walk the rows backwards. Each image has its own pixel format
// (15, 16, 24 or 32 bits; any other value on either side draws nothing):
//   15: a 16-bit word, blue bits 0-4, green 5-9, red 10-14;
//   16: a 16-bit word, blue bits 0-4, green 5-10, red 11-15;
//   24: bytes blue, green, red;   32: as 24, fourth byte ignored.
// Source pixels equal to `key` are skipped (15/16-bit sources: the 16-bit
// value; 24/32-bit sources: the low 24 bits). With transparency t (clamped to
// 0..256) each channel becomes s + floor(t * (d - s) / 256); when the formats
// differ the channels are widened to 8 bits (bit replication), mixed there and
// narrowed to the destination's format. A 32-bit destination's fourth byte is
// never written. The routine touches exactly the pixels of the rectangle:
// the caller guarantees that it lies inside both images (row strides
// included), no spare bytes are needed. Allocates nothing.
void BlendPixels(std::uint8_t* dst, const std::uint8_t* src, int dstX, int dstRow, int x0,
                 int row0, int x1, int row1, int dstStride, int srcStride, int transparency,
                 std::uint32_t key, int srcBitsPerPixel, int dstBitsPerPixel);

// The same for two images that share one pixel format.
inline void BlendPixels(std::uint8_t* dst, const std::uint8_t* src, int dstX, int dstRow, int x0,
                        int row0, int x1, int row1, int dstStride, int srcStride,
                        int transparency, std::uint32_t key, int bitsPerPixel) {
    BlendPixels(dst, src, dstX, dstRow, x0, row0, x1, row1, dstStride, srcStride, transparency,
                key, bitsPerPixel, bitsPerPixel);
}

// True when `data` can be handed to BlendPixels as a source: its bit count is
// one BlendPixels understands, each row of Stride bytes holds Width pixels and
// the pixel block holds all |Height| rows.
bool BlendableData(const BitmapData& data);

}  // namespace brixel
