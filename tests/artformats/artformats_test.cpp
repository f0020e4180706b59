// The stored formats byte for byte: the byte order of every field, row
// padding, where a clip's entries point, and the icon's transparency mask.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "artformats/bmpfile.h"
#include "artformats/bytes.h"
#include "artformats/clipfile.h"
#include "artformats/wavfile.h"

namespace brixel {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Bytes, FieldsAreStoredLeastSignificantByteFirstAndReadBack) {
    // The fields lie end to end with no alignment gaps, so they start at 0, 2, 6, 10 and 14, the
    // offsets read back below.
    Bytes out;
    PutU16(out, 0xA1B2);
    PutU32(out, 0x12345678);
    PutI32(out, -2);
    PutF32(out, 1.5f);        // 0x3FC00000
    // -0.15625 is -1.25 times 2 to the power -3: the sign bit is set, the exponent is 1023 - 3 =
    // 0x3FC, and the fraction 0.25 is 0x4 in its top four bits.
    PutF64(out, -0.15625);    // 0xBFC4000000000000
    PutTag(out, "RIFF");
    const Bytes expected = {0xB2, 0xA1, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF,
                            0x00, 0x00, 0xC0, 0x3F, 0, 0, 0, 0, 0, 0, 0xC4, 0xBF, 'R', 'I', 'F', 'F'};
    ASSERT_EQ(out, expected);
    EXPECT_EQ(GetU16(&out[0]), 0xA1B2);
    EXPECT_EQ(GetU32(&out[2]), 0x12345678u);
    EXPECT_EQ(GetI32(&out[6]), -2);
    EXPECT_EQ(GetF32(&out[10]), 1.5f);
    EXPECT_EQ(GetF64(&out[14]), -0.15625);

    // Set writes in place what Put appends; the top bit of every byte survives.
    Bytes at(6, 0);
    // Bytes of 0x80 and above would show a sign extension on the way through a signed char: 0x80
    // widened as a negative value would spill ones into the higher bytes.
    SetU16(at.data(), 0x80FF);
    SetU32(at.data() + 2, 0xFF808080);
    EXPECT_EQ(at, (Bytes{0xFF, 0x80, 0x80, 0x80, 0x80, 0xFF}));
    EXPECT_EQ(GetU32(at.data() + 2), 0xFF808080u);
    EXPECT_EQ(GetI32(at.data() + 2), static_cast<std::int32_t>(0xFF808080u));
}

TEST(Bytes, A24BitValueIsReadFromExactlyThreeBytes) {
    // Alone in its own allocation: a fourth byte read would be out of bounds
    // (the sanitizer builds stop on it).
    const Bytes three = {0x01, 0x80, 0xFF};
    EXPECT_EQ(GetU24(three.data()), 0xFF8001u);
}

TEST(RowStride, RowsArePaddedToWholeWords) {
    struct Case {
        std::int64_t width, bits, stride;
    };
    // A row takes width times bits, rounded up to a multiple of 32 bits: 5 x 24 = 120 bits become
    // 128, or 16 bytes, and 33 x 1 bits become 64, or 8 bytes.
    const Case cases[] = {
        {0, 24, 0}, {1, 24, 4}, {2, 24, 8}, {3, 24, 12}, {4, 24, 12}, {5, 24, 16}, {1, 1, 4},
        {32, 1, 4}, {33, 1, 8}, {7, 4, 4}, {9, 4, 8}, {3, 15, 8}, {3, 16, 8}, {1, 32, 4},
        // The largest 32-bit width: no overflow.
        {std::numeric_limits<std::int32_t>::max(), 32, 4 * std::int64_t{std::numeric_limits<std::int32_t>::max()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.bits << " bits");
        EXPECT_EQ(RowStride(c.width, c.bits), c.stride);
    }
}

TEST(Bmp24, HeadersDescribeThePaddedRows) {
    // Widths 1 to 4 need 1, 2, 3 and 0 bytes of padding, and 5 starts the cycle again.
    for (std::int32_t width : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(width);
        const std::int32_t height = 2;
        const auto stride = static_cast<std::uint32_t>(RowStride(width, 24));
        Bytes rows(stride * height);
        // No byte is zero, padding included, so an encoder that cleared the padding or packed the
        // rows would fail the comparison at the end.
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>(i + 1);
        const Bytes file = EncodeBmp24(width, height, rows);
        ASSERT_EQ(file.size(), 54 + rows.size());
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(GetU32(&file[2]), file.size());
        EXPECT_EQ(GetU32(&file[10]), 54u) << "pixel offset";
        EXPECT_EQ(GetU32(&file[14]), 40u) << "info header size";
        EXPECT_EQ(GetI32(&file[18]), width);
        EXPECT_EQ(GetI32(&file[22]), height);
        EXPECT_EQ(GetU16(&file[26]), 1) << "planes";
        EXPECT_EQ(GetU16(&file[28]), 24);
        EXPECT_EQ(GetU32(&file[30]), BmpUncompressed);
        EXPECT_EQ(GetU32(&file[34]), rows.size()) << "image size";
        EXPECT_EQ(Bytes(file.begin() + 54, file.end()), rows);
    }
}

TEST(Bmp32, TheVersion4HeaderNamesAnAlphaChannel) {
    const Bytes pixels(2 * 3 * 4, 0x7F);
    const Bytes file = EncodeBmp32(2, 3, pixels);
    ASSERT_EQ(file.size(), 14 + 108 + pixels.size());
    EXPECT_EQ(GetU32(&file[10]), 14u + 108u);
    EXPECT_EQ(GetU32(&file[14]), 108u);
    EXPECT_EQ(GetU16(&file[28]), 32);
    EXPECT_EQ(GetU32(&file[30]), BmpBitFields);
    // The channel masks follow the first 40 bytes of the info header, at 14 + 40 = 54. Read as
    // little-endian words, they put blue in a pixel's first byte and alpha in its fourth.
    EXPECT_EQ(GetU32(&file[54]), 0x00FF0000u) << "red";
    EXPECT_EQ(GetU32(&file[58]), 0x0000FF00u) << "green";
    EXPECT_EQ(GetU32(&file[62]), 0x000000FFu) << "blue";
    EXPECT_EQ(GetU32(&file[66]), 0xFF000000u) << "alpha";
    EXPECT_EQ(Bytes(file.begin() + 14 + 108, file.end()), pixels);
}

TEST(Ico, PixelsBelowHalfAlphaAreMasked) {
    // 9 x 2: the mask rows take two bytes of bits, padded to four.
    constexpr std::int32_t kW = 9, kH = 2;
    Bytes pixels(4 * kW * kH, 0xFF);
    auto alpha = [&](int x, int row) -> std::uint8_t& { return pixels[4 * (row * kW + x) + 3]; };
    alpha(0, 0) = 0;
    alpha(8, 0) = 127;
    alpha(3, 1) = 128;  // opaque enough: not masked
    alpha(7, 1) = 1;
    const Bytes file = EncodeIco(kW, kH, pixels);
    // The image starts after the 6-byte icon header and one 16-byte directory entry, so its offset
    // is 22.
    const std::size_t image = GetU32(&file[18]);
    ASSERT_EQ(image, 22u);
    ASSERT_EQ(file.size(), image + 40 + pixels.size() + 2 * 4);
    EXPECT_EQ(GetU32(&file[14]), file.size() - image) << "the image's bytes";
    EXPECT_EQ(GetI32(&file[image + 8]), 2 * kH) << "colour rows and mask rows";
    const Bytes mask(file.end() - 8, file.end());
    // The leftmost pixel is a byte's top bit. In row 0, x 0 gives 0x80 in the first byte and x 8
    // gives 0x80 in the second; in row 1, x 7 gives 0x01. Mask rows keep the order of the pixel
    // rows.
    EXPECT_EQ(mask, (Bytes{0x80, 0x80, 0, 0, 0x01, 0, 0, 0}));
}

TEST(ClipFile, EntriesPointAtTheirRecordsAndFramesKeepTheirFields) {
    ClipFileContent clip;
    clip.FrameRate = 12.5f;
    ClipBitmapRecord wide;
    wide.Width = 3;
    wide.Height = -2;  // top-down: the size counts the rows all the same
    wide.ColourKey = 0x00ABCDEF;
    wide.Pixels.assign(RowStride(3, 24) * 2, 0x5A);
    ClipBitmapRecord sixteen;
    sixteen.Width = 3;
    sixteen.Height = 1;
    sixteen.ChannelBits[1] = 6;
    sixteen.ChannelBits[0] = sixteen.ChannelBits[2] = 5;
    sixteen.Pixels.assign(RowStride(3, 16), 0xA5);
    // The records differ in size, 24 and 8 bytes of pixels, so the second entry's offset can be
    // right only if the first record's own length was added.
    clip.Bitmaps = {wide, sixteen};
    clip.Frames.push_back({-1.5, 2.25, 100, 1, {7, -1}});
    clip.Frames.push_back({0, 0, 0, 0, {}});

    const Bytes file = EncodeClipFile(clip);
    EXPECT_EQ(GetU32(&file[0]), ClipMagic);
    EXPECT_EQ(GetF32(&file[20]), 12.5f);
    EXPECT_EQ(GetI32(&file[24]), 2);
    EXPECT_EQ(GetI32(&file[28]), 2);
    const std::size_t dataSize = GetU32(&file[8]);
    // The data size covers both entry tables and the first frame's two 4-byte command words, but
    // not the bitmap records, which start where it ends.
    EXPECT_EQ(dataSize, 2 * ClipResourceEntrySize + 2 * ClipFrameEntrySize + 2 * 4);

    std::size_t expectedAt = ClipHeaderSize + dataSize;
    for (std::size_t i = 0; i < clip.Bitmaps.size(); ++i) {
        SCOPED_TRACE(i);
        const ClipBitmapRecord& b = clip.Bitmaps[i];
        const std::uint8_t* entry = &file[ClipHeaderSize + i * ClipResourceEntrySize];
        const std::size_t at = GetU32(entry);
        EXPECT_EQ(at, expectedAt);
        EXPECT_EQ(GetU32(entry + 4), ClipRecordHeaderSize + b.Pixels.size());
        EXPECT_EQ(GetU16(entry + 8), 1) << "a bitmap record";
        ASSERT_LE(at + ClipRecordHeaderSize + b.Pixels.size(), file.size());
        EXPECT_EQ(GetI32(&file[at]), b.Width);
        EXPECT_EQ(GetI32(&file[at + 4]), b.Height);
        EXPECT_EQ(GetU32(&file[at + 8]), b.ColourKey);
        EXPECT_EQ(Bytes(&file[at + 12], &file[at + 15]), Bytes(b.ChannelBits, b.ChannelBits + 3));
        // The end is a pointer sum because the last record's pixels end with the file, and
        // indexing one past the last element is not allowed.
        EXPECT_EQ(Bytes(&file[at + 16], &file[at + 16] + b.Pixels.size()), b.Pixels);
        expectedAt = at + ClipRecordHeaderSize + b.Pixels.size();
    }
    EXPECT_EQ(expectedAt, file.size());

    const std::uint8_t* frame = &file[ClipHeaderSize + 2 * ClipResourceEntrySize];
    EXPECT_EQ(GetF64(frame), -1.5);
    EXPECT_EQ(GetF64(frame + 8), 2.25);
    EXPECT_EQ(GetF64(frame + 16), 100);
    EXPECT_EQ(GetU16(frame + 24), 1) << "bitmap index";
    EXPECT_EQ(GetU16(frame + 26), 2) << "command words";
    EXPECT_EQ(GetI32(frame + ClipFrameEntrySize), 7);
    EXPECT_EQ(GetI32(frame + ClipFrameEntrySize + 4), -1);
    // A frame's command words follow its fixed part, so the next frame starts 2 * 4 = 8 bytes
    // later than the fixed size alone would put it.
    const std::uint8_t* second = frame + ClipFrameEntrySize + 8;
    EXPECT_EQ(GetU16(second + 24), 0);
    EXPECT_EQ(GetU16(second + 26), 0);
}

TEST(Wav, AMonoPcmFileHoldsEverySample) {
    const std::vector<std::int16_t> samples = {0, -1, 32767, -32768};
    const Bytes file = EncodeWav(samples, 22050);
    ASSERT_EQ(file.size(), 44u + 8u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{'R', 'I', 'F', 'F'}));
    // The RIFF size leaves out its own tag and size field: 52 - 8 = 44.
    EXPECT_EQ(GetU32(&file[4]), file.size() - 8) << "the RIFF chunk's size";
    EXPECT_EQ(Bytes(file.begin() + 8, file.begin() + 16), (Bytes{'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}));
    EXPECT_EQ(GetU32(&file[16]), 16u);
    EXPECT_EQ(GetU16(&file[20]), 1) << "PCM";
    EXPECT_EQ(GetU16(&file[22]), 1) << "mono";
    EXPECT_EQ(GetU32(&file[24]), 22050u);
    // 22050 samples a second times 2 bytes for the one channel.
    EXPECT_EQ(GetU32(&file[28]), 44100u) << "bytes a second";
    EXPECT_EQ(GetU16(&file[32]), 2);
    EXPECT_EQ(GetU16(&file[34]), 16);
    EXPECT_EQ(Bytes(file.begin() + 36, file.begin() + 40), (Bytes{'d', 'a', 't', 'a'}));
    EXPECT_EQ(GetU32(&file[40]), 8u);
    // Samples are stored as two's complement, low byte first: 32767 is 0x7FFF and gives FF 7F, and
    // -32768 is 0x8000 and gives 00 80.
    EXPECT_EQ(Bytes(file.begin() + 44, file.end()), (Bytes{0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80}));
}

}  // namespace
}  // namespace brixel
