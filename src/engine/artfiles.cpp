/*
 * Builds clip files and 24-bit BMP files as byte vectors in memory, low byte first whatever the
 * host's byte order, and writes such vectors to disk. The Put helpers append, so the order of
 * their calls is the file layout; SetU32 overwrites bytes that are already there. Both encoders
 * size their rows with RowStride, and callers must supply full pixel rows.
 */
#include "engine/artfiles.h"

#include <cassert>
#include <cstring>
#include <fstream>

namespace brixel {
namespace {

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutI32(std::vector<std::uint8_t>& out, std::int32_t v) { PutU32(out, static_cast<std::uint32_t>(v)); }

// Copies the bits with memcpy, since reading a double through an integer pointer is undefined, and
// puts the low half first to keep all eight bytes low byte first.
void PutF64(std::vector<std::uint8_t>& out, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutU32(out, static_cast<std::uint32_t>(bits));
    PutU32(out, static_cast<std::uint32_t>(bits >> 32));
}

void SetU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Works from the header fields, not from Pixels.size(). A negative height only marks top-down
// rows, so its sign is dropped: width 2, height -2 at 8/8/8 gives 8 * 2 = 16 bytes.
std::int32_t ImageSize(const ClipBitmapRecord& b) {
    const std::int32_t bits = b.ChannelBits[0] + b.ChannelBits[1] + b.ChannelBits[2];
    const std::int32_t rows = b.Height < 0 ? -b.Height : b.Height;
    return RowStride(b.Width, bits) * rows;
}

}  // namespace

// Adding 31 and clearing the low five bits rounds up to whole 32-bit words: 3 pixels at 24 bits
// are 72 bits, then 103, masked to 96, so 12 bytes.
std::int32_t RowStride(std::int32_t width, std::int32_t bitsPerPixel) {
    return ((bitsPerPixel * width + 31) & ~31) / 8;
}

std::vector<std::uint8_t> EncodeClipFile(const ClipFileContent& clip) {
    constexpr std::uint32_t kMagic = 0x89;
    [[maybe_unused]] constexpr std::size_t kHeaderSize = 32;
    constexpr std::size_t kResourceEntrySize = 12;
    constexpr std::size_t kFrameEntrySize = 32;

    // The header stores this size ahead of the block, so it is summed first. One bitmap and one
    // frame with two command words give 12 + 32 + 8 = 52, which puts the first record at byte 84.
    std::size_t dataSize = clip.Bitmaps.size() * kResourceEntrySize;
    for (const ClipFrameEntry& f : clip.Frames) dataSize += kFrameEntrySize + 4 * f.Commands.size();

    std::vector<std::uint8_t> out;
    out.reserve(kHeaderSize + dataSize);
    PutU32(out, kMagic);
    PutU32(out, 0);
    PutU32(out, static_cast<std::uint32_t>(dataSize));
    PutU32(out, 0);
    PutU32(out, 0);
    std::uint32_t rateBits;
    std::memcpy(&rateBits, &clip.FrameRate, sizeof rateBits);
    PutU32(out, rateBits);
    PutI32(out, static_cast<std::int32_t>(clip.Bitmaps.size()));
    PutI32(out, static_cast<std::int32_t>(clip.Frames.size()));
    assert(out.size() == kHeaderSize);

    // Resource entries; their offsets are filled in once the records are placed.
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
    assert(out.size() == kHeaderSize + dataSize);

    for (std::size_t i = 0; i < clip.Bitmaps.size(); ++i) {
        const ClipBitmapRecord& b = clip.Bitmaps[i];
        const std::int32_t imageSize = ImageSize(b);
        assert(b.Pixels.size() >= static_cast<std::size_t>(imageSize) && "bitmap record needs its full pixel rows");
        // The vector's size before the record is appended is the record's offset from the file
        // start. The size field counts the 16 header bytes too.
        SetU32(out, entriesAt + i * kResourceEntrySize, static_cast<std::uint32_t>(out.size()));
        SetU32(out, entriesAt + i * kResourceEntrySize + 4, static_cast<std::uint32_t>(16 + imageSize));
        PutI32(out, b.Width);
        PutI32(out, b.Height);
        PutU32(out, b.ColourKey);
        out.push_back(b.ChannelBits[0]);
        out.push_back(b.ChannelBits[1]);
        out.push_back(b.ChannelBits[2]);
        out.push_back(0);
        out.insert(out.end(), b.Pixels.begin(), b.Pixels.begin() + imageSize);
    }
    return out;
}

std::vector<std::uint8_t> EncodeBmp24(std::int32_t width, std::int32_t height,
                                      const std::vector<std::uint8_t>& bottomUpRows) {
    const std::int32_t stride = RowStride(width, 24);
    const std::uint32_t imageSize = static_cast<std::uint32_t>(stride) * static_cast<std::uint32_t>(height);
    assert(bottomUpRows.size() >= imageSize && "BMP needs its full pixel rows");
    std::vector<std::uint8_t> out;
    out.reserve(54 + imageSize);
    out.push_back('B');
    out.push_back('M');
    // The rows start after 14 + 40 header bytes; a 2 x 2 picture has 16 bytes of rows and makes a
    // 70-byte file.
    PutU32(out, 54 + imageSize);
    PutU32(out, 0);
    PutU32(out, 54);
    PutU32(out, 40);
    PutI32(out, width);
    PutI32(out, height);
    PutU16(out, 1);
    PutU16(out, 24);
    PutU32(out, 0);
    PutU32(out, imageSize);
    PutI32(out, 2835);
    PutI32(out, 2835);
    PutU32(out, 0);
    PutU32(out, 0);
    out.insert(out.end(), bottomUpRows.begin(), bottomUpRows.begin() + imageSize);
    return out;
}

bool WriteBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes may be flushed only on close, so the state is checked afterwards to catch a
    // failed flush.
    file.close();
    return !file.fail();
}

}  // namespace brixel
