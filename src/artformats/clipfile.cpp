/*
 * Lays out a clip as one byte vector: header, resource entries, frame entries with their command
 * words, then the bitmap records. The resource entries precede the records they point to, so they
 * are written with zero offset and size and patched as each record is placed. ImageSize gives both
 * the size stored in an entry and the number of pixel bytes copied.
 */
#include "artformats/clipfile.h"

#include <cassert>
#include <cstdlib>

#include "artformats/bmpfile.h"
#include "artformats/bytes.h"

namespace brixel {
namespace {

// Width 3 with channels of 5, 6 and 5 bits gives 16 bits per pixel and rows of 8 bytes. The height
// may be negative; it is widened first so that even the lowest 32-bit value can be negated.
std::int64_t ImageSize(const ClipBitmapRecord& b) {
    const int bits = b.ChannelBits[0] + b.ChannelBits[1] + b.ChannelBits[2];
    return RowStride(b.Width, bits) * std::abs(static_cast<std::int64_t>(b.Height));
}

}  // namespace

std::vector<std::uint8_t> EncodeClipFile(const ClipFileContent& clip) {
    // Counts the resource and frame entries, not the bitmap records.
    std::size_t dataSize = clip.Bitmaps.size() * ClipResourceEntrySize;
    for (const ClipFrameEntry& f : clip.Frames) dataSize += ClipFrameEntrySize + 4 * f.Commands.size();

    std::vector<std::uint8_t> out;
    out.reserve(ClipHeaderSize + dataSize);
    PutU32(out, ClipMagic);
    PutU32(out, 0);
    PutU32(out, static_cast<std::uint32_t>(dataSize));
    PutU32(out, 0);
    PutU32(out, 0);
    PutF32(out, clip.FrameRate);
    PutI32(out, static_cast<std::int32_t>(clip.Bitmaps.size()));
    PutI32(out, static_cast<std::int32_t>(clip.Frames.size()));
    assert(out.size() == ClipHeaderSize);

    // Resource entries; their offsets and sizes are filled in once the
    // records are placed.
    const std::size_t entriesAt = out.size();
    for (std::size_t i = 0; i < clip.Bitmaps.size(); ++i) {
        PutU32(out, 0);
        PutU32(out, 0);
        PutU16(out, 1);
        PutU16(out, 0);
    }
    for (const ClipFrameEntry& f : clip.Frames) {
        PutF64(out, f.X);
        PutF64(out, f.Y);
        PutF64(out, f.Z);
        PutU16(out, static_cast<std::uint16_t>(f.Bitmap));
        PutU16(out, static_cast<std::uint16_t>(f.Commands.size()));
        PutU32(out, 0);
        for (std::int32_t word : f.Commands) PutI32(out, word);
    }
    assert(out.size() == ClipHeaderSize + dataSize);

    for (std::size_t i = 0; i < clip.Bitmaps.size(); ++i) {
        const ClipBitmapRecord& b = clip.Bitmaps[i];
        const auto imageSize = static_cast<std::size_t>(ImageSize(b));
        assert(b.Pixels.size() >= imageSize && "bitmap record needs its full pixel rows");
        // Worked out anew for each bitmap, because appending a record may move the buffer: the
        // space reserved above does not include the records.
        std::uint8_t* entry = out.data() + entriesAt + i * ClipResourceEntrySize;
        SetU32(entry, static_cast<std::uint32_t>(out.size()));
        SetU32(entry + 4, static_cast<std::uint32_t>(ClipRecordHeaderSize + imageSize));
        PutI32(out, b.Width);
        PutI32(out, b.Height);
        PutU32(out, b.ColourKey);
        for (std::uint8_t bits : b.ChannelBits) out.push_back(bits);
        out.push_back(0);
        out.insert(out.end(), b.Pixels.begin(), b.Pixels.begin() + static_cast<std::ptrdiff_t>(imageSize));
    }
    return out;
}

}  // namespace brixel
