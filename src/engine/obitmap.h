#pragma once
// OBitmap: a graph that owns pixels (BMP files, clip bitmap records, blank
// canvases), and the pixel routine that blends them into a back buffer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ograph.h"

namespace brixel {

class LoadBudget;

// Pixel content of a bitmap, shared between a source and its clones.
struct BitmapData {
    // Device-independent header (BITMAPINFOHEADER layout) followed by room for
    // 12 bytes of colour masks and 256 palette entries.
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

// Largest width or height a loader accepts, and the largest pixel block
// whatever the file's size; below these, the memory a load may take is
// bounded by the size of its file (LoadMemoryBound).
inline constexpr std::int32_t MaxBitmapSide = 16384;
inline constexpr std::int64_t MaxBitmapBytes = 256 << 20;

// Resolves an art file name: names with a double backslash or a colon, or
// starting with the platform's separator, are used as they are; others are
// relative to the art folder (ArtFolder: the executable's directory unless
// the program chose another; a leading backslash is dropped).
// Backslashes become the platform's separator. Empty when the name is
// missing or shorter than 2 characters.
std::string ResolveDataPath(const char* name);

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

// Every loader hands out 24-bit pixels: other formats are converted once, at
// load time, keeping the row order (top-down stays top-down), or refused.
//
// LoadFile reads BMP files of 1, 4 or 8 bits (through the palette), 15 or 16
// bits (5-5-5 words, or the BI_BITFIELDS masks for 16), 24 bits (as stored)
// and 32 bits (fourth byte dropped, or the BI_BITFIELDS masks). A 15-bit file
// is read like a 16-bit 5-5-5 one (rows of 16-bit words). Channels narrower
// than 8 bits are widened by repeating their bits (5 bits v: v << 3 | v >> 2),
// wider ones keep their top 8 bits. Run-length encoded and other compressed
// files, other bit counts, bit fields with other bit counts, masks that are
// not one run of bits inside the pixel, and masks neither after a 40-byte
// header nor inside a header of 52 bytes or more are refused (false).
//
// LoadStream reads a clip bitmap record whose channel bits add up to 24
// (as stored), 16 (5-6-5 words) or 15 (5-5-5 words; refused when the record's
// rows, sized for 15 bits a pixel, are too short to hold the 16-bit words);
// any other sum is refused.
//
// Memory: a load holds at most LoadMemoryBound(size of the file or stream)
// bytes; a file or record whose pixels (stored and converted) would need
// more is refused, and so is one whose allocation fails.
//
// Colour key: BlendPixels compares the key with the 24-bit value of each
// pixel (its low 24 bits), so after loading the key is always a 24-bit colour.
// A BMP file's key is its first stored pixel, converted like the rest. A 15-
// or 16-bit record's key is converted through the record's format (the unused
// top bit of a 15-bit word takes no part); a key that no 16-bit value equals
// (above 0xFFFF) becomes kUnmatchedKey, which no converted 15/16-bit pixel
// has, so that it still keys nothing. 24-bit content keeps its key exactly as
// stored. A key set after loading is a 24-bit colour (0 keys black).
class OBitmap : public OGraph {
public:
    // The key given to converted 15/16-bit content whose stored key matches
    // no pixel: blue 1 cannot come out of widening 5 bits to 8.
    static constexpr std::uint32_t kUnmatchedKey = 0x000001;

    OBitmap();
    ~OBitmap() override;

    void Unload() override;
    OGraph* Clone() override;
    void RestoreGeometry() override;
    bool SetPosition(double x, double y, double z) override;
    bool SetSize(double w, double h, double d) override;
    bool ShiftBy(double dx, double dy, double dz) override;
    bool LoadFile(const char* name) override;
    bool LoadStream(std::istream& stream, std::int64_t budget) override;
    // LoadStream as one part of a larger load (a clip file): the graph, its
    // info block and its pixels are charged to `memory`, the budget of the
    // whole load, and stay charged while the bitmap holds them.
    bool LoadStream(std::istream& stream, std::int64_t budget, LoadBudget& memory);
    void Draw(ORECT* clip) override;
    void SetVisible(bool visible) override;
    void SetTransparency(int transparency) override;

    // An empty 24-bit canvas of the truncated size (height keeps its sign).
    void CreateBlank(double width, double height);

    // The pixel content, or nullptr when empty.
    const BitmapData* Data() const { return Pixels.get(); }
    BitmapData* MutableData() { return ShareCount > 0 ? nullptr : Pixels.get(); }

    std::uint32_t InfoSize = 0;

protected:
    // Hides, runs `change`, shows again when the rounded absolute position
    // moves by a pixel or more on any axis; otherwise just runs it.
    template <typename Change>
    bool MoveReported(const OPoint3& newAbsolute, Change change);

    std::shared_ptr<BitmapData> Pixels;
};

// What one more bitmap graph costs a load before its pixels: the object, its
// entry in the live-graph registry and the allocator's bookkeeping.
inline constexpr std::int64_t kBitmapGraphBytes = sizeof(OBitmap) + 64;

}  // namespace brixel
