// Pixel blending and the bitmap loaders.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/artfolder.h"
#include "enginetest.h"

namespace brixel::test {
namespace {

// Gives a test its own folder holding CLP/FORMS and registers it as the executable directory, so
// that a relative art name such as CLP\FORMS\main.bmp resolves inside it. The BlendPixels tests
// work on plain buffers and need none of this, hence they use TEST and not TEST_F.
class BitmapTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir_ = TestFolder("brixel_bitmap_");
        std::filesystem::create_directories(dir_ / "CLP" / "FORMS");
        headless::SetExecutableDirectory(dir_.string());
    }
    // The base class tears down while the folder still exists; the folder and whatever a test
    // wrote into it go last.
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

// Builds the pixel from single bytes, so the result depends neither on the host's byte order nor
// on alignment: the bytes 0x34, 0x12 give 0x1234.
std::uint16_t Px16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// A case blends one pixel. A channel becomes source + floor((dest - source) * t / 256), so t is
// the share of the destination that stays. Rounding goes down, not towards zero: 255 over 0 at t =
// 128 gives 255 - 128 = 127, which is 0x7F.
TEST(BlendPixels, TwentyFourAndThirtyTwoBits) {
    const struct {
        int bits;
        std::uint32_t source;  // as a little-endian word
        std::uint32_t dest;
        int t;
        // Source pixels equal to this are skipped. The cases with key 0 have a source other than
        // 0, so there the key plays no part.
        std::uint32_t key;
        std::uint32_t expected;
    } cases[] = {
        {24, 0xAA123456, 0x00000000, 0, 0x123456, 0x00000000},    // key ignores the 4th byte
        {24, 0x00123456, 0x00FFFFFF, 0, 0, 0x00123456},           // t = 0 copies
        {24, 0x00123456, 0x00ABCDEF, 256, 0, 0x00ABCDEF},         // t = 256 keeps
        {24, 0x00123456, 0x00ABCDEF, 300, 0, 0x00ABCDEF},         // clamped to 256
        {24, 0x00FFFFFF, 0x00000000, 128, 0, 0x007F7F7F},         // 255 + floor(-127.5)
        {32, 0x11123456, 0x99000000, 0, 0, 0x99123456},           // 4th byte never written
        {32, 0x11FFFFFF, 0x99000000, 128, 0, 0x997F7F7F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        std::uint8_t src[8] = {};
        std::uint8_t dst[8] = {};
        // Lays the words out low byte first, so 0x00123456 becomes 56 34 12 00 and the same
        // notation serves 24 and 32 bits.
        for (int i = 0; i < 4; ++i) {
            src[i] = static_cast<std::uint8_t>(c.source >> (8 * i));
            dst[i] = static_cast<std::uint8_t>(c.dest >> (8 * i));
        }
        // The order is destination x and y, then the source rectangle as left, top, right and
        // bottom, then the destination and source strides. The strides of 8 match the buffers.
        BlendPixels(dst, src, 0, 0, 0, 0, 1, 1, 8, 8, c.t, c.key, c.bits);
        std::uint32_t got = 0;
        for (int i = 0; i < 4; ++i) got |= static_cast<std::uint32_t>(dst[i]) << (8 * i);
        // At 24 bits the fourth byte lies outside the pixel and is left out of the comparison. At
        // 32 bits it counts, and must still be the destination's 0x99.
        const std::uint32_t mask = c.bits == 24 ? 0x00FFFFFF : 0xFFFFFFFF;
        EXPECT_EQ(got & mask, c.expected & mask);
    }
}

// The channels are blended separately at their own width, with the same downward rounding: a 5-bit
// 31 becomes 31 - 16 = 15, and the 6-bit green 63 becomes 63 - 32 = 31, stored as 0x03E0. A blend
// of the whole word would let one channel borrow from its neighbour.
TEST(BlendPixels, SixteenAndFifteenBits) {
    const struct {
        int bits;
        std::uint16_t source, dest;
        int t;
        std::uint16_t expected;
    } cases[] = {
        {16, 0x001F, 0x0000, 128, 0x000F},
        {16, 0xF800, 0x0000, 128, 0x7800},
        {16, 0x07E0, 0x0000, 128, 0x03E0},
        {15, 0x7C00, 0x0000, 128, 0x3C00},
        {16, 0x1234, 0xFFFF, 0, 0x1234},
        {16, 0x1234, 0xFFFF, 256, 0xFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        std::uint8_t src[4] = {static_cast<std::uint8_t>(c.source), static_cast<std::uint8_t>(c.source >> 8)};
        std::uint8_t dst[4] = {static_cast<std::uint8_t>(c.dest), static_cast<std::uint8_t>(c.dest >> 8)};
        // The key 0x10000 needs 17 bits, so no 15- or 16-bit pixel can equal it and nothing is
        // keyed out.
        BlendPixels(dst, src, 0, 0, 0, 0, 1, 1, 4, 4, c.t, 0x10000, c.bits);
        EXPECT_EQ(Px16(dst), c.expected);
    }
}

TEST(BlendPixels, RectanglesKeysAndUnknownFormats) {
    // A 3-pixel 16-bit source row whose middle pixel is keyed, drawn at x = 1
    // of a 5-pixel row; a one-pixel row writes exactly one pixel.
    std::uint8_t src[8] = {0x11, 0x11, 0x22, 0x22, 0x33, 0x33};
    std::uint8_t dst[12] = {};
    // Source pixel 0 lands at byte 2 of the row, the keyed 0x2222 leaves bytes 4 and 5 alone, and
    // 0x3333 lands at byte 6. The first and last pixels must stay 0, which shows that the blend
    // keeps to its rectangle.
    BlendPixels(dst, src, 1, 0, 0, 0, 3, 1, 12, 8, 0, 0x2222, 16);
    EXPECT_EQ(Px16(dst + 0), 0);
    EXPECT_EQ(Px16(dst + 2), 0x1111);
    EXPECT_EQ(Px16(dst + 4), 0);
    EXPECT_EQ(Px16(dst + 6), 0x3333);
    EXPECT_EQ(Px16(dst + 8), 0);

    std::uint8_t one[12] = {};
    // The 3 is the right edge of the source rectangle and not a width: from left 2 to right 3 is
    // one pixel, so only 0x3333 is copied.
    BlendPixels(one, src, 0, 0, 2, 0, 3, 1, 12, 8, 0, 0x10000, 16);
    EXPECT_EQ(Px16(one), 0x3333);
    EXPECT_EQ(Px16(one + 2), 0);

    std::uint8_t untouched[12] = {};
    // Two calls that must write nothing share one buffer: the first asks for 8 bits per pixel,
    // which is not handled, and the second has left = right = 2, an empty rectangle.
    BlendPixels(untouched, src, 0, 0, 0, 0, 3, 1, 12, 8, 0, 0x10000, 8);
    BlendPixels(untouched, src, 0, 0, 2, 0, 2, 1, 12, 8, 0, 0x10000, 16);
    for (std::uint8_t b : untouched) EXPECT_EQ(b, 0);
}

TEST(BlendPixels, WideKeyedRowsMatchThePixelRule) {
    // Rows long enough for the wide copy paths, with keyed pixels scattered
    // among keyed-looking bytes, checked against the per-pixel rule.
    constexpr int kWidth = 53, kRows = 3, kStride = ((24 * kWidth + 31) & ~31) / 8;
    // The key's three bytes differ from one another, so a comparison that mixes up the byte order
    // cannot pass by luck.
    const std::uint32_t key = 0x00A1B2C3;
    // A row has 53 * 3 = 159 pixel bytes and is padded to 160. The four spare bytes after the last
    // row take part in the final comparison too.
    std::vector<std::uint8_t> src(kStride * kRows + 4), dst(kStride * kRows + 4);
    std::uint32_t seed = 12345;
    // A linear congruential generator on unsigned 32-bit arithmetic, where overflow wraps by
    // definition. The fixed seed gives the same pixels on each run, so a failure can be repeated.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (std::size_t i = 0; i < dst.size(); ++i) dst[i] = static_cast<std::uint8_t>(next() >> 16);
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &src[y * kStride + 3 * x];
            const std::uint32_t r = next() >> 8;
            std::uint32_t v = r & 0xFFFFFF;
            // About a fifth of the pixels carry the key itself. The near misses below differ from
            // it in one bit of the third byte, so a test of two bytes alone would wrongly skip
            // them.
            if (r % 5 == 0) v = key;                  // keyed
            else if (r % 7 == 0) v = key ^ 0x010000;  // two key bytes only
            p[0] = v & 0xFF;
            p[1] = (v >> 8) & 0xFF;
            p[2] = (v >> 16) & 0xFF;
        }
    // Starting at column 0, 1 or 5 moves the first source byte by 0, 3 or 15 and leaves 53, 52 or
    // 48 pixels a row, which varies both the alignment and the leftover tail of a wide copy.
    for (int x0 : {0, 1, 5}) {
        SCOPED_TRACE(x0);
        std::vector<std::uint8_t> got = dst, want = dst;
        BlendPixels(got.data(), src.data(), 0, 0, x0, 0, kWidth, kRows, kStride, kStride, 0, key, 24);
        for (int y = 0; y < kRows; ++y)
            for (int x = x0; x < kWidth; ++x) {
                const std::uint8_t* s = &src[y * kStride + 3 * x];
                // The rule restated pixel by pixel: a keyed pixel leaves the destination as it
                // was, another is copied whole, since t is 0.
                if ((s[0] | (s[1] << 8) | (s[2] << 16)) == static_cast<int>(key)) continue;
                std::copy(s, s + 3, &want[y * kStride + 3 * (x - x0)]);
            }
        // Compares the whole buffers, including row padding, the columns right of the copied area
        // and the spare tail, so a wide write that runs too far fails here.
        EXPECT_EQ(got, want);
    }
}

TEST_F(BitmapTest, BmpFileLoadsWithItsFirstPixelAsKey) {
    // 3 x 2 bottom-up: the first stored pixel (bottom-left) is white.
    const int stride = RowStride(3, 24);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride) * 2, 0x40);
    // Just the first stored pixel differs from the 0x40 filler, so the white key expected below
    // can have come from no other pixel.
    rows[0] = rows[1] = rows[2] = 0xFF;
    ASSERT_TRUE(WriteBinaryFile((dir_ / "CLP" / "FORMS" / "main.bmp").string(), EncodeBmp24(3, 2, rows)));

    OBitmap b;
    ASSERT_TRUE(b.LoadFile("CLP\\FORMS\\main.bmp"));
    EXPECT_EQ(b.Size.x, 3);
    EXPECT_EQ(b.Size.y, 2);
    EXPECT_EQ(b.ColourKey, 0xFFFFFFu);
    EXPECT_EQ(b.Data()->BitCount, 24);
    EXPECT_EQ(b.Data()->Stride, stride);
    EXPECT_TRUE(b.LoadFile("\\CLP\\FORMS\\main.bmp"));  // a leading backslash is dropped
    // A missing file, a one-letter name and a null name are reported by the return value. They are
    // tried on a bitmap that is already loaded.
    EXPECT_FALSE(b.LoadFile("CLP\\FORMS\\missing.bmp"));
    EXPECT_FALSE(b.LoadFile("x"));
    EXPECT_FALSE(b.LoadFile(nullptr));
    b.Unload();
}

// Paths are UTF-8: an art folder named outside any one code page holds the
// pictures the engine reads.
TEST_F(BitmapTest, AnArtFolderNamedInAnyScriptIsRead) {
    const std::vector<std::uint8_t> rows(static_cast<std::size_t>(RowStride(1, 24)), 0x40);
    const std::vector<std::uint8_t> file = EncodeBmp24(1, 1, rows);
    for (const std::u8string name : {u8"Παιχνίδια", u8"游戏", u8"été"}) {
        const std::filesystem::path folder = dir_ / name / "CLP";
        SCOPED_TRACE(platform::Utf8Path(folder));
        std::filesystem::create_directories(folder);
        // The file is opened through the path object, so writing it does not depend on a
        // narrow-string conversion. The temporary stream is closed at the end of the statement,
        // before LoadFile reads the file.
        std::ofstream(folder / "a.bmp", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        SetArtFolder(platform::Utf8Path(dir_ / name));
        OBitmap b;
        EXPECT_TRUE(b.LoadFile("CLP\\a.bmp"));
        EXPECT_EQ(b.Size.x, 1);
        b.Unload();
    }
    SetArtFolder("");
}

TEST_F(BitmapTest, ClipRecordChannelBitsChooseTheFormat) {
    // The channel bits give the stored format; what is kept is 24-bit, the
    // key converted like the pixels (16 bits: 5-6-5, 15 bits: 5-5-5).
    const struct {
        std::uint8_t channels[3];
        int bits;
        std::uint32_t key;
    } cases[] = {{{8, 8, 8}, 24, 0x1234}, {{5, 6, 5}, 16, 0x1045A5}, {{5, 5, 5}, 15, 0x218CA5}};
    // The key 0x1234 splits into 2, 17, 20 as 5-6-5 and 4, 17, 20 as 5-5-5. Widening repeats the
    // top bits below: the 6-bit 17 becomes 0x45, the 5-bit 17 becomes 0x8C and 20 becomes 0xA5,
    // giving 0x1045A5 and 0x218CA5. At 24 bits the key stays as it is.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        ClipBitmapRecord r;
        r.Width = 3;
        r.Height = -2;
        r.ColourKey = 0x1234;
        std::copy(c.channels, c.channels + 3, r.ChannelBits);
        // The pixel buffer is sized for the stored format, with two rows because the height of -2
        // counts by its magnitude.
        r.Pixels.assign(static_cast<std::size_t>(RowStride(3, c.bits)) * 2, 0);
        OBitmap* b = MakeBitmap(r);
        ASSERT_NE(b->Data(), nullptr);
        EXPECT_EQ(b->Data()->BitCount, 24);
        EXPECT_EQ(b->Data()->Stride, ((24 * 3 + 31) & ~31) / 8);
        // The sign stays in the pixel data, where it tells the row order, while Size holds the
        // plain extent of 2.
        EXPECT_EQ(b->Data()->Height, -2);
        EXPECT_EQ(b->Size.y, 2);
        EXPECT_EQ(b->ColourKey, c.key);
        b->Release();
    }
    OBitmap b;
    std::istringstream tiny(RecordBytes(SolidRecord(1, 1, 0)));
    EXPECT_FALSE(b.LoadStream(tiny, 16));  // the budget must exceed the header
}

TEST_F(BitmapTest, TopDownRecordsDrawRightSideUp) {
    OWindow* w = NewWindow();
    ClipBitmapRecord r = SolidRecord(1, 2, 0);
    r.Height = -2;  // top-down: the first stored row is the top one
    r.Pixels[0] = 0x11;
    // One row stride on is the second stored row. The rest of both pixels stays 0, so they read
    // back as 0x11 and 0x22.
    r.Pixels[RowStride(1, 24)] = 0x22;
    OBitmap* b = MakeBitmap(r);
    b->SetPosition(3, 3, 0);
    w->AddGraph(b);
    // Same bytes, and only the sign of the height changes, so any difference on screen comes from
    // the row order. The two bitmaps stand in separate columns, 3 and 5.
    ClipBitmapRecord u = r;
    u.Height = 2;  // bottom-up: the first stored row is the bottom one
    OBitmap* c = MakeBitmap(u);
    c->SetPosition(5, 3, 0);
    w->AddGraph(c);
    w->Redraw();
    EXPECT_EQ(w->PixelAt(3, 3), 0x11u);
    EXPECT_EQ(w->PixelAt(3, 4), 0x22u);
    EXPECT_EQ(w->PixelAt(5, 3), 0x22u);
    EXPECT_EQ(w->PixelAt(5, 4), 0x11u);
}

TEST_F(BitmapTest, BlankCanvas) {
    OBitmap b;
    // Fractions are cut towards zero: 5.9 gives 5 and -3.2 gives -3, where rounding down would
    // give -4.
    b.CreateBlank(5.9, -3.2);
    ASSERT_NE(b.Data(), nullptr);
    EXPECT_EQ(b.Data()->Width, 5);
    EXPECT_EQ(b.Data()->Height, -3);
    EXPECT_EQ(b.Size.y, 3);
    EXPECT_EQ(b.Data()->BitCount, 24);
    b.Unload();
    EXPECT_EQ(b.Data(), nullptr);
    EXPECT_EQ(b.Size.x, 0);
}

}  // namespace
}  // namespace brixel::test
