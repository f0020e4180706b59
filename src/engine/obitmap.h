#pragma once
// OBitmap: a graph that owns pixels (BMP files, clip bitmap records, blank
// canvases), and the pixel routine that blends them into a back buffer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ograph.h"

namespace brixel {

// Pixel content of a bitmap, shared between a source and its clones.
struct BitmapData {
    // Device-independent header (BITMAPINFOHEADER layout) followed by room for
    // 12 bytes of colour masks and 256 palette entries.
    std::vector<std::uint8_t> Info;
    // Rows padded to 4 bytes, plus 4 spare bytes: 24-bit pixels are read as
    // 32-bit words.
    std::vector<std::uint8_t> Pixels;
    std::int32_t Width = 0;     // header width
    std::int32_t Height = 0;    // header height: positive bottom-up, negative top-down
    std::int32_t BitCount = 0;
    std::int32_t Stride = 0;    // bytes per row
};

// Largest width or height a loader accepts, and the largest pixel block.
inline constexpr std::int32_t MaxBitmapSide = 16384;
inline constexpr std::int64_t MaxBitmapBytes = 256 << 20;

// Resolves an art file name: names with a double backslash or a colon, or
// starting with the platform's separator, are used as they are; others are
// relative to the executable's directory (a leading backslash is dropped).
// Backslashes become the platform's separator. Empty when the name is
// missing or shorter than 2 characters.
std::string ResolveDataPath(const char* name);

// Copies or blends the source rectangle (x0, row0)-(x1, row1) to the
// destination at (dstX, dstRow). Rows are memory rows. Both images have the
// pixel format `bitsPerPixel` (15, 16, 24 or 32; others draw nothing).
// Source pixels equal to `key` are skipped (15/16 bits: the 16-bit value;
// 24/32 bits: the low 24 bits). With transparency t (clamped to 0..256) each
// channel becomes s + floor(t * (d - s) / 256). A 32-bit destination's fourth
// byte is never written. Allocates nothing.
void BlendPixels(std::uint8_t* dst, const std::uint8_t* src, int dstX, int dstRow, int x0,
                 int row0, int x1, int row1, int dstStride, int srcStride, int transparency,
                 std::uint32_t key, int bitsPerPixel);

class OBitmap : public OGraph {
public:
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

}  // namespace brixel
