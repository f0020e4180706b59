#pragma once
// OBitmap: a graph that owns pixels (BMP files, clip bitmap records, blank
// canvases) and draws them into its window's back buffer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ograph.h"
#include "engine/pixels.h"

namespace brixel {

class LoadBudget;
struct DecodedBitmap;

// LoadFile decodes a BMP file (DecodeBmp), LoadStream a clip bitmap record
// (DecodeBitmapRecord); bmpdecode.h says which formats each reads. Every
// load hands out 24-bit pixels: other formats are converted once, at load
// time, keeping the row order (top-down stays top-down), or refused.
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
    // Takes decoded content as the bitmap's own: pixels, size and key.
    void Adopt(DecodedBitmap decoded);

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
