#include "engine/bmpdecode.h"

#include <algorithm>
#include <cstdlib>

#include "artformats/bmpfile.h"
#include "artformats/bytes.h"
#include "artformats/clipfile.h"
#include "budget/loadbudget.h"
#include "engine/obitmap.h"

namespace brixel {
namespace {

// Width, height and bit count a loader accepts: anything else would overflow
// a size computation or ask for an absurd amount of memory.
bool SaneGeometry(std::int32_t width, std::int32_t height, std::int32_t bits) {
    if (width < 0 || width > MaxBitmapSide) return false;
    if (height < -MaxBitmapSide || height > MaxBitmapSide) return false;
    if (bits <= 0 || bits > 32) return false;
    return RowStride(width, bits) * std::abs(static_cast<std::int64_t>(height)) <= MaxBitmapBytes;
}

// Bytes a load holds at its peak for the pixels of a picture: the stored rows
// and, when they are not 24-bit, their converted copy (both with their 4
// spare bytes). Only for geometry that SaneGeometry accepts.
std::int64_t PixelPeakBytes(std::int32_t width, std::int32_t height, int storedBits) {
    const std::int64_t rows = std::abs(static_cast<std::int64_t>(height));
    const std::int64_t stored = RowStride(width, storedBits) * rows + 4;
    return storedBits == 24 ? stored : stored + RowStride(width, 24) * rows + 4;
}

// Reads up to n bytes; missing bytes stay as they are.
void ReadSome(std::istream& in, std::uint8_t* to, std::size_t n) {
    if (n == 0) return;
    in.read(reinterpret_cast<char*>(to), static_cast<std::streamsize>(n));
}

// Reads the info header that follows the file header into a fresh info block
// (the header, then BitmapInfoRoom zero bytes). 0 when the header is not one
// whose fields this decoder knows: the 40-byte header and its longer
// successors share the field layout, anything else is not a bitmap it reads.
std::uint32_t ReadInfoHeader(std::istream& in, BitmapData& data) {
    in.seekg(BmpFileHeaderSize, std::ios::beg);
    std::uint8_t sizeBytes[4] = {};
    ReadSome(in, sizeBytes, 4);
    const std::uint32_t headerSize = GetU32(sizeBytes);
    if (!in || headerSize < InfoHeaderSize || headerSize > 124) return 0;
    data.Info.assign(headerSize + BitmapInfoRoom, 0);
    SetU32(data.Info.data(), headerSize);
    ReadSome(in, data.Info.data() + 4, headerSize - 4);
    return headerSize;
}

// The stored layout of a bit count and compression, or false: everything is
// drawn as 24 bits, so a layout that cannot be converted is not loaded at
// all. `masks` tells that the channels come from BI_BITFIELDS masks.
bool ChooseLayout(std::int32_t bits, std::uint32_t compression, std::uint32_t headerSize,
                  StoredLayout& layout, bool& masks) {
    masks = false;
    switch (bits) {
        case 1:
        case 4:
        case 8:
        case 24:
            layout.Bits = bits;
            return compression == BmpUncompressed;
        case 15:  // 5-5-5 in 16-bit words
            layout.Bits = 16;
            layout.SetMasks555();
            return compression == BmpUncompressed;
        case 16:
        case 32:
            layout.Bits = bits;
            if (compression == BmpBitFields) {
                // The masks follow a 40-byte header; longer headers hold them.
                masks = true;
                return headerSize == InfoHeaderSize || headerSize >= 52;
            }
            if (compression != BmpUncompressed) return false;
            if (bits == 16)
                layout.SetMasks555();
            else
                layout.SetMasks888();
            return true;
        default: return false;
    }
}

// Reads the colour masks (when `masks`) and the palette after the header,
// and points the layout at the palette. False when a mask is not one run of
// bits or the palette claims more than 256 colours.
bool ReadMasksAndPalette(std::istream& in, BitmapData& data, std::uint32_t headerSize, bool masks,
                         std::int32_t bits, StoredLayout& layout) {
    std::uint8_t* info = data.Info.data();
    std::uint8_t* after = info + headerSize;
    if (masks && headerSize == InfoHeaderSize) {
        ReadSome(in, after, 12);
        after += 12;
    }
    if (masks && (!MakeChannel(GetU32(info + 40), layout.Bits, layout.Red) ||
                  !MakeChannel(GetU32(info + 44), layout.Bits, layout.Green) ||
                  !MakeChannel(GetU32(info + 48), layout.Bits, layout.Blue)))
        return false;
    std::uint32_t colours = GetU32(info + 32);
    if (colours == 0 && (bits == 1 || bits == 4 || bits == 8)) colours = 1u << bits;
    if (colours > 256) return false;
    SetU32(info + 32, colours);
    ReadSome(in, after, colours * 4);
    // Indexes beyond the colours read find zeros (black) in the 256 entries.
    layout.Palette = after;
    return true;
}

// Reads the stored rows into a block of the size the header gives; rows the
// file lacks stay blank.
void ReadRows(std::istream& in, BitmapData& data, std::int64_t stride) {
    std::uint8_t* info = data.Info.data();
    const std::int64_t blockSize = stride * std::abs(static_cast<std::int64_t>(data.Height));
    std::uint32_t imageSize = GetU32(info + 20);
    if (imageSize == 0) {
        imageSize = static_cast<std::uint32_t>(blockSize);
        SetU32(info + 20, imageSize);
    }
    data.Pixels.assign(static_cast<std::size_t>(blockSize) + 4, 0);
    // A declared image size beyond the rows would overrun the pixel block.
    ReadSome(in, data.Pixels.data(), static_cast<std::size_t>(std::min<std::int64_t>(imageSize, blockSize)));
}

}  // namespace

std::int64_t BytesLeft(std::istream& stream) {
    const std::istream::pos_type here = stream.tellg();
    if (here == std::istream::pos_type(-1)) return -1;
    stream.seekg(0, std::ios::end);
    const std::istream::pos_type end = stream.tellg();
    stream.seekg(here);
    if (end == std::istream::pos_type(-1) || !stream) {
        stream.clear();
        stream.seekg(here);
        return -1;
    }
    return static_cast<std::int64_t>(end - here);
}

std::int64_t StreamSize(std::istream& stream) {
    const std::istream::pos_type here = stream.tellg();
    const std::int64_t left = BytesLeft(stream);
    return here == std::istream::pos_type(-1) || left < 0 ? -1 : static_cast<std::int64_t>(here) + left;
}

DecodedBitmap DecodeBmp(std::istream& in, LoadBudget& memory) {
    auto data = std::make_shared<BitmapData>();
    const std::uint32_t headerSize = ReadInfoHeader(in, *data);
    if (headerSize == 0) return {};
    const std::uint8_t* info = data->Info.data();
    const std::int32_t width = GetI32(info + 4);
    const std::int32_t height = GetI32(info + 8);
    const std::int32_t bits = GetU16(info + 14);

    StoredLayout layout;
    bool masks = false;
    if (!ChooseLayout(bits, GetU32(info + 16), headerSize, layout, masks)) return {};
    if (!SaneGeometry(width, height, layout.Bits) || !SaneGeometry(width, height, 24)) return {};
    // Short files are padded with blank rows, so the header alone decides the
    // size of the pixel block: it must fit the file's budget.
    if (!memory.Take(headerSize + BitmapInfoRoom + PixelPeakBytes(width, height, layout.Bits))) return {};
    if (!ReadMasksAndPalette(in, *data, headerSize, masks, bits, layout)) return {};

    layout.Stride = RowStride(width, layout.Bits);
    data->Width = width;
    data->Height = height;
    ReadRows(in, *data, layout.Stride);
    data->BitCount = layout.Bits;
    data->Stride = static_cast<std::int32_t>(layout.Stride);
    if (bits != 24) AdoptAs24(*data, layout, headerSize);
    const std::uint32_t key = GetU24(data->Pixels.data());
    return {std::move(data), headerSize + BitmapInfoRoom, key};
}

DecodedBitmap DecodeBitmapRecord(std::istream& stream, std::int64_t budget, LoadBudget& memory) {
    if (budget >= 0 && budget <= static_cast<std::int64_t>(ClipRecordHeaderSize)) return {};
    std::uint8_t header[ClipRecordHeaderSize];
    stream.read(reinterpret_cast<char*>(header), ClipRecordHeaderSize);
    if (!stream) return {};
    const std::int32_t width = GetI32(header);
    const std::int32_t height = GetI32(header + 4);
    const std::uint32_t key = GetU32(header + 8);
    const std::int32_t bits = header[12] + header[13] + header[14];

    StoredLayout layout;
    switch (bits) {
        case 24: break;
        case 16: layout.SetMasks565(); break;
        case 15: layout.SetMasks555(); break;
        default: return {};
    }
    layout.Bits = bits == 24 ? 24 : 16;
    if (!SaneGeometry(width, height, bits) || !SaneGeometry(width, height, 24)) return {};

    // The record's rows are sized for its bit count; 15-bit pixels are 16-bit
    // words, which rows sized for 15 bits cannot hold once they are wide.
    const std::int64_t stride = RowStride(width, bits);
    if (bits == 15 && stride < 2 * static_cast<std::int64_t>(width)) return {};
    layout.Stride = stride;
    const std::int64_t imageSize = stride * std::abs(static_cast<std::int64_t>(height));
    // The rows must be in the stream; asking for more would only fail the
    // read after allocating the block.
    const std::int64_t left = BytesLeft(stream);
    if (left >= 0 && imageSize > left) return {};
    // Records are charged whole, even when several entries name one record:
    // each entry is a bitmap of its own.
    constexpr std::int64_t kDataBytes = sizeof(BitmapData) + 32;
    if (!memory.Take(kBitmapGraphBytes + kDataBytes + InfoHeaderSize + BitmapInfoRoom +
                     PixelPeakBytes(width, height, layout.Bits)))
        return {};

    auto data = std::make_shared<BitmapData>();
    data->Info = MakeInfo(width, height, bits, static_cast<std::uint32_t>(imageSize));
    data->Width = width;
    data->Height = height;
    data->BitCount = bits;
    data->Stride = static_cast<std::int32_t>(stride);
    data->Pixels.assign(static_cast<std::size_t>(imageSize) + 4, 0);
    if (imageSize > 0) {
        stream.read(reinterpret_cast<char*>(data->Pixels.data()), static_cast<std::streamsize>(imageSize));
        if (!stream) return {};
    }
    if (bits == 24) return {std::move(data), InfoHeaderSize + BitmapInfoRoom, key};
    AdoptAs24(*data, layout, InfoHeaderSize);
    memory.Give(imageSize + 4);  // the stored rows are gone
    return {std::move(data), InfoHeaderSize + BitmapInfoRoom,
            key > 0xFFFF ? OBitmap::kUnmatchedKey : WordColour(layout, key)};
}

}  // namespace brixel
