// Bitmaps of every stored depth: converted to 24 bits when loaded, drawn into
// the back buffer pixel for pixel (clipped at the window's edges), refused
// when their format cannot be read; and the blend routine with source and
// destination formats of their own, on buffers without a spare byte (run
// under the asan preset to see any access outside them).

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

#include "enginetest.h"

namespace brixel::test {
namespace {

// ---------------------------------------------------------------------------
// Expected colours.

// A channel of `bits` bits widened to 8 by repeating its bits from the top
// (5 bits v: v << 3 | v >> 2); wider channels keep their top 8 bits.
int Widen(std::uint32_t v, int bits) {
    if (bits == 0) return 0;
    if (bits >= 8) return static_cast<int>(v >> (bits - 8));
    std::uint32_t out = 0;
    int filled = 0;
    for (; filled < 8; filled += bits) out = (out << bits) | v;
    return static_cast<int>(out >> (filled - 8));
}

// The 24-bit colour (0x00RRGGBB) of a stored value under three masks.
std::uint32_t MaskedColour(std::uint32_t value, const std::uint32_t masks[3]) {
    std::uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {  // red, green, blue
        const std::uint32_t m = masks[c];
        int shift = 0, bits = 0;
        if (m != 0) {
            while (!((m >> shift) & 1)) ++shift;
            while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
        }
        const std::uint32_t v = bits == 0 ? 0 : (value & m) >> shift;
        out |= static_cast<std::uint32_t>(Widen(v, bits)) << (16 - 8 * c);
    }
    return out;
}

constexpr std::uint32_t kMasks555[3] = {0x7C00, 0x03E0, 0x001F};
constexpr std::uint32_t kMasks565[3] = {0xF800, 0x07E0, 0x001F};
constexpr std::uint32_t kMasks888[3] = {0xFF0000, 0x00FF00, 0x0000FF};

TEST(BitmapDepth, WideningRule) {
    EXPECT_EQ(Widen(0, 5), 0);
    EXPECT_EQ(Widen(31, 5), 255);
    EXPECT_EQ(Widen(1, 5), 8);
    EXPECT_EQ(Widen(16, 5), 132);
    EXPECT_EQ(Widen(63, 6), 255);
    EXPECT_EQ(Widen(32, 6), 130);
    EXPECT_EQ(Widen(15, 4), 255);
    EXPECT_EQ(Widen(1, 1), 255);
    EXPECT_EQ(Widen(0x3FF, 10), 255);
    EXPECT_EQ(Widen(0x200, 10), 128);
    EXPECT_EQ(MaskedColour(0x7FFF, kMasks555), 0xFFFFFFu);
    EXPECT_EQ(MaskedColour(0x1234, kMasks565), 0x1045A5u);
    EXPECT_EQ(MaskedColour(0x1234, kMasks555), 0x218CA5u);
}

// ---------------------------------------------------------------------------
// A BMP writer for every depth.

struct BmpFormat {
    const char* Name;
    int Bits;                       // biBitCount as written
    std::uint32_t Compression = 0;  // 0 none, 3 bit fields, others refused
    std::uint32_t HeaderSize = 40;  // 40, or a longer header holding the masks
    int PaletteSize = 0;            // 1/4/8 bits: entries written
    bool ZeroColourCount = false;   // write 0 for a full palette
    std::uint32_t Masks[3] = {};    // red, green, blue (bit fields)
};

// Bits per stored pixel: 15-bit pixels are 16-bit words.
int StoredBits(int bits) { return bits == 15 ? 16 : bits; }

std::uint32_t PaletteColour(int i) {
    return (static_cast<std::uint32_t>(i * 37 + 11) & 0xFF) << 16 |
           (static_cast<std::uint32_t>(i * 101 + 7) & 0xFF) << 8 |
           (static_cast<std::uint32_t>(255 - i) & 0xFF);
}

// Rows as the file stores them, from values in picture order (top row first):
// palette indexes for 1/4/8 bits, words for 15/16/32 bits, 0x00RRGGBB for 24.
// Row padding is filled with 0xEE.
std::vector<std::uint8_t> StoreRows(int bits, int width, int height,
                                    const std::vector<std::uint32_t>& values) {
    const int stride = RowStride(width, StoredBits(bits));
    const int rows = std::abs(height);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(stride) * rows, 0xEE);
    for (int r = 0; r < rows; ++r) {
        const int y = height > 0 ? rows - 1 - r : r;  // picture row of stored row r
        std::uint8_t* row = &out[static_cast<std::size_t>(r) * stride];
        if (bits < 8) std::fill(row, row + (width * bits + 7) / 8, std::uint8_t{0});
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = values[static_cast<std::size_t>(y) * width + x];
            switch (StoredBits(bits)) {
                case 1: row[x / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - x % 8)); break;
                case 4: row[x / 2] |= static_cast<std::uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
                case 8: row[x] = static_cast<std::uint8_t>(v); break;
                case 16:
                    row[2 * x] = static_cast<std::uint8_t>(v);
                    row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                    break;
                case 24:
                    for (int i = 0; i < 3; ++i)
                        row[3 * x + i] = static_cast<std::uint8_t>(v >> (8 * i));
                    break;
                default:
                    for (int i = 0; i < 4; ++i)
                        row[4 * x + i] = static_cast<std::uint8_t>(v >> (8 * i));
            }
        }
    }
    return out;
}

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::vector<std::uint8_t> EncodeBmp(const BmpFormat& f, int width, int height,
                                    const std::vector<std::uint8_t>& rows) {
    const bool fields = f.Compression == 3 || f.Compression == 6;
    const std::uint32_t maskBytes = fields && f.HeaderSize == 40 ? 12 : 0;
    const std::uint32_t offset = 14 + f.HeaderSize + maskBytes + 4 * f.PaletteSize;
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, offset + static_cast<std::uint32_t>(rows.size()));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, f.HeaderSize);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(f.Bits));
    Put32(out, f.Compression);
    Put32(out, static_cast<std::uint32_t>(rows.size()));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, f.ZeroColourCount ? 0 : static_cast<std::uint32_t>(f.PaletteSize));
    Put32(out, 0);
    if (f.HeaderSize >= 52) {
        for (std::uint32_t m : f.Masks) Put32(out, m);
        out.resize(14 + f.HeaderSize, 0);  // alpha mask, colour space: zeros
    } else if (f.HeaderSize > 40) {
        out.resize(14 + f.HeaderSize, 0);  // too short to hold the masks
    } else if (maskBytes) {
        for (std::uint32_t m : f.Masks) Put32(out, m);
    }
    for (int i = 0; i < f.PaletteSize; ++i) {
        const std::uint32_t c = PaletteColour(i);
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
        out.push_back(static_cast<std::uint8_t>(c >> 16));
        out.push_back(0x99);  // the unused fourth byte
    }
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

// The colour a stored value of format f stands for.
std::uint32_t ExpectedColour(const BmpFormat& f, std::uint32_t v) {
    switch (f.Bits) {
        case 1:
        case 4:
        case 8: return static_cast<int>(v) < f.PaletteSize ? PaletteColour(static_cast<int>(v)) : 0;
        case 24: return v & 0xFFFFFF;
        case 15: return MaskedColour(v, kMasks555);
        case 16: return MaskedColour(v, f.Compression == 3 ? f.Masks : kMasks555);
        default: return MaskedColour(v, f.Compression == 3 ? f.Masks : kMasks888);
    }
}

// Deterministic stored values valid for the format.
std::vector<std::uint32_t> MakeValues(const BmpFormat& f, int width, int height,
                                      std::uint32_t seed) {
    std::vector<std::uint32_t> v(static_cast<std::size_t>(width) * std::abs(height));
    for (auto& x : v) {
        seed = seed * 1103515245u + 12345u;
        const std::uint32_t r = (seed >> 8) ^ (seed << 13);
        switch (f.Bits) {
            case 1: x = r & 1; break;
            case 4: x = r & 15; break;
            case 8: x = f.PaletteSize >= 256 ? r & 255 : r % (f.PaletteSize + 4); break;
            case 15:
            case 16: x = r & 0xFFFF; break;
            case 24: x = r & 0xFFFFFF; break;
            default: x = r; break;
        }
    }
    return v;
}

// clang-format off
const BmpFormat kFormats[] = {
    {"1 bit", 1, 0, 40, 2, true},
    {"4 bits", 4, 0, 40, 16, false},
    {"8 bits", 8, 0, 40, 256, true},
    {"8 bits, short palette", 8, 0, 40, 20, false},
    {"15 bits", 15},
    {"16 bits 5-5-5", 16},
    {"16 bits, fields 5-6-5", 16, 3, 40, 0, false, {0xF800, 0x07E0, 0x001F}},
    {"16 bits, fields 4-4-4 in a V3 header", 16, 3, 56, 0, false, {0x0F00, 0x00F0, 0x000F}},
    {"24 bits", 24},
    {"32 bits", 32},
    {"32 bits, fields 8-8-8", 32, 3, 40, 0, false, {0x00FF0000, 0x0000FF00, 0x000000FF}},
    {"32 bits, fields 10-10-10", 32, 3, 40, 0, false, {0x3FF00000, 0x000FFC00, 0x000003FF}},
    {"32 bits, fields R-G-B in a V5 header", 32, 3, 124, 0, false,
     {0x000000FF, 0x0000FF00, 0x00FF0000}},
    {"32 bits, fields 8-8-8 high in a V4 header", 32, 3, 108, 0, false,
     {0xFF000000, 0x00FF0000, 0x0000FF00}},
};
// clang-format on

struct Size2 {
    int W, H;
};
const Size2 kSizes[] = {{1, 1}, {3, 5}, {7, 2}, {33, 17}};

// ---------------------------------------------------------------------------

class BitmapDepthTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir_ = TestFolder("brixel_depth_");
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove_all(dir_);
    }

    std::string Write(const std::vector<std::uint8_t>& bytes) {
        const std::string path = (dir_ / "art.bmp").string();
        EXPECT_TRUE(WriteBinaryFile(path, bytes));
        return path;
    }

    // Window area the blit may paint: the logical size plus the extra row.
    static constexpr int kW = 100, kH = 81;

    // Checks the window against a picture drawn at (px, py): every pixel of
    // the picture inside the window has its colour (the background where the
    // key hides it), a one-pixel ring around it keeps the background.
    void ExpectDrawn(OWindow* w, int px, int py, int width, int height,
                     const std::vector<std::uint32_t>& colours, std::uint32_t key) {
        int wrong = 0;
        for (int y = -1; y <= height; ++y)
            for (int x = -1; x <= width; ++x) {
                const int wx = px + x, wy = py + y;
                if (wx < 0 || wy < 0 || wx >= kW || wy >= kH) continue;
                std::uint32_t want = kBackground;
                if (x >= 0 && y >= 0 && x < width && y < height) {
                    const std::uint32_t c = colours[static_cast<std::size_t>(y) * width + x];
                    if (c != key) want = c;
                }
                const std::uint32_t got = w->PixelAt(wx, wy);
                if (got != want && ++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") at (" << wx << ", " << wy
                                  << "): got " << std::hex << got << ", want " << want;
            }
        EXPECT_EQ(wrong, 0);
    }

    // A colour that no pixel of `colours` has.
    static std::uint32_t UnusedColour(const std::vector<std::uint32_t>& colours) {
        const std::set<std::uint32_t> used(colours.begin(), colours.end());
        std::uint32_t c = 0x000001;
        while (used.count(c)) c += 0x010203;
        return c & 0xFFFFFF;
    }

    // Loads `file`, checks the 24-bit content and draws it: whole, keyed,
    // partly outside the top-left and the bottom-right corner.
    void LoadAndDraw(OWindow* w, const std::vector<std::uint8_t>& file, int width, int height,
                     const std::vector<std::uint32_t>& colours) {
        auto* b = new OBitmap();
        ASSERT_TRUE(b->LoadFile(Write(file).c_str()));
        const BitmapData* d = b->Data();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->BitCount, 24);
        EXPECT_EQ(d->Width, width);
        EXPECT_EQ(d->Height, height);  // the row order is kept
        EXPECT_EQ(d->Stride, RowStride(width, 24));
        EXPECT_GE(d->Pixels.size(), static_cast<std::size_t>(d->Stride) * std::abs(height));
        EXPECT_EQ(b->Size.x, width);
        EXPECT_EQ(b->Size.y, std::abs(height));
        // The key is the first stored pixel, as a 24-bit colour.
        const int firstRow = height > 0 ? std::abs(height) - 1 : 0;
        EXPECT_EQ(b->ColourKey, colours[static_cast<std::size_t>(firstRow) * width]);
        DrawChecks(w, b, std::abs(height), colours);
    }

    void DrawChecks(OWindow* w, OBitmap* b, int rows, const std::vector<std::uint32_t>& colours) {
        const int width = static_cast<int>(b->Size.x);
        const std::uint32_t none = UnusedColour(colours);
        b->ColourKey = none;
        b->SetPosition(40, 30, 0);
        w->AddGraph(b);
        w->Redraw();
        {
            SCOPED_TRACE("whole");
            ExpectDrawn(w, 40, 30, width, rows, colours, none);
        }
        // A key present in the picture hides exactly its pixels.
        const std::uint32_t key = colours[colours.size() / 2];
        b->ColourKey = key;
        b->SetTransparency(0);  // repaints
        w->Redraw();
        {
            SCOPED_TRACE("keyed");
            ExpectDrawn(w, 40, 30, width, rows, colours, key);
        }
        b->ColourKey = none;
        const int corners[][2] = {{-width / 2 - 1, -rows / 2 - 1},
                                  {kW - (width + 1) / 2, kH - (rows + 1) / 2}};
        for (const auto& at : corners) {
            SCOPED_TRACE(::testing::Message() << "clipped at " << at[0] << ", " << at[1]);
            b->SetPosition(at[0], at[1], 0);
            w->Redraw();
            ExpectDrawn(w, at[0], at[1], width, rows, colours, none);
        }
        b->Release();
        w->Redraw();
    }

    std::filesystem::path dir_;
};

TEST_F(BitmapDepthTest, EveryDepthDrawsPixelForPixel) {
    OWindow* w = NewWindow();
    std::uint32_t seed = 7;
    for (const BmpFormat& f : kFormats)
        for (const Size2& s : kSizes)
            for (int order : {1, -1}) {
                SCOPED_TRACE(::testing::Message() << f.Name << ", " << s.W << " x " << s.H
                                                  << (order > 0 ? " bottom-up" : " top-down"));
                const int height = order * s.H;
                const std::vector<std::uint32_t> values = MakeValues(f, s.W, height, ++seed);
                std::vector<std::uint32_t> colours(values.size());
                std::transform(values.begin(), values.end(), colours.begin(),
                               [&f](std::uint32_t v) { return ExpectedColour(f, v); });
                const std::vector<std::uint8_t> file =
                    EncodeBmp(f, s.W, height, StoreRows(f.Bits, s.W, height, values));
                LoadAndDraw(w, file, s.W, height, colours);
                if (HasFatalFailure()) return;
            }
}

TEST_F(BitmapDepthTest, TwentyFourBitArtKeepsItsBytes) {
    // 24-bit content is kept as stored, row padding included.
    const BmpFormat f{"24 bits", 24};
    const std::vector<std::uint32_t> values = MakeValues(f, 7, 3, 99);
    const std::vector<std::uint8_t> rows = StoreRows(24, 7, 3, values);
    OBitmap b;
    ASSERT_TRUE(b.LoadFile(Write(EncodeBmp(f, 7, 3, rows)).c_str()));
    ASSERT_NE(b.Data(), nullptr);
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), b.Data()->Pixels.begin()));
    b.Unload();
}

TEST_F(BitmapDepthTest, ReportedThirtyTwoBitArt) {
    // A plain 64 x 48 32-bit BMP, and an 800 x 600 32-bit background filling
    // a window of its size.
    const BmpFormat f{"32 bits", 32};
    {
        OWindow* w = NewWindow();
        const std::vector<std::uint32_t> values = MakeValues(f, 64, 48, 5);
        std::vector<std::uint32_t> colours(values.size());
        std::transform(values.begin(), values.end(), colours.begin(),
                       [](std::uint32_t v) { return v & 0xFFFFFF; });
        LoadAndDraw(w, EncodeBmp(f, 64, 48, StoreRows(32, 64, 48, values)), 64, 48, colours);
    }
    WindowWidth = 800;
    WindowHeight = 600;
    OWindow* big = NewWindow();
    std::vector<std::uint32_t> values(800 * 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            values[static_cast<std::size_t>(y) * 800 + x] =
                0xAB000000u | static_cast<std::uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x42);
    auto* b = new OBitmap();
    ASSERT_TRUE(
        b->LoadFile(Write(EncodeBmp(f, 800, 600, StoreRows(32, 800, 600, values))).c_str()));
    EXPECT_EQ(b->Data()->BitCount, 24);
    b->ColourKey = 0;  // as the screens do
    big->AddGraph(b);
    big->Redraw();
    int wrong = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            wrong +=
                big->PixelAt(x, y) != (values[static_cast<std::size_t>(y) * 800 + x] & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);
}

TEST_F(BitmapDepthTest, ConvertedArtBlendsWithTheBackground) {
    // A 16-bit 5-5-5 pixel of full red at transparency 128 over the background.
    OWindow* w = NewWindow();
    const BmpFormat f{"16 bits", 16};
    const std::vector<std::uint32_t> values = {0x7C00, 0x7C00};
    auto* b = new OBitmap();
    ASSERT_TRUE(b->LoadFile(Write(EncodeBmp(f, 2, 1, StoreRows(16, 2, 1, values))).c_str()));
    b->ColourKey = 0;
    b->SetTransparency(128);
    b->SetPosition(5, 5, 0);
    w->AddGraph(b);
    w->Redraw();
    // Each channel: s + floor(128 * (d - s) / 256), the background 0x102030.
    const auto mix = [](int s, int d) { return s + ((128 * (d - s)) >> 8); };
    const std::uint32_t want =
        Rgb(static_cast<std::uint8_t>(mix(255, 0x10)), static_cast<std::uint8_t>(mix(0, 0x20)),
            static_cast<std::uint8_t>(mix(0, 0x30)));
    EXPECT_EQ(w->PixelAt(5, 5), want);
    EXPECT_EQ(w->PixelAt(6, 5), want);
    EXPECT_EQ(w->PixelAt(7, 5), kBackground);
}

TEST_F(BitmapDepthTest, UnreadableFormatsAreRefused) {
    const struct {
        BmpFormat Format;
        std::vector<std::uint8_t> Rows;  // empty: rows of the format's size
    } cases[] = {
        {{"RLE8", 8, 1, 40, 256}, {0x02, 0x05, 0x00, 0x01}},
        {{"RLE4", 4, 2, 40, 16}, {0x02, 0x12, 0x00, 0x01}},
        {{"JPEG", 24, 4}, {0xFF, 0xD8, 0xFF, 0xD9}},
        {{"PNG", 24, 5}, {0x89, 'P', 'N', 'G'}},
        {{"alpha bit fields", 32, 6, 40, 0, false, {0xFF0000, 0xFF00, 0xFF}}, {}},
        {{"2 bits", 2, 0, 40, 4}, {}},
        {{"12 bits", 12}, {}},
        {{"0 bits", 0}, {}},
        {{"24 bits with bit fields", 24, 3, 40, 0, false, {0xFF0000, 0xFF00, 0xFF}}, {}},
        {{"8 bits with bit fields", 8, 3, 40, 256, false, {0xE0, 0x1C, 0x03}}, {}},
        {{"15 bits with bit fields", 15, 3, 40, 0, false, {0x7C00, 0x03E0, 0x001F}}, {}},
        {{"broken mask", 16, 3, 40, 0, false, {0xF00F, 0x07E0, 0x0010}}, {}},
        {{"mask beyond 16 bits", 16, 3, 40, 0, false, {0x1F0000, 0x07E0, 0x001F}}, {}},
        {{"bit fields, 44-byte header", 32, 3, 44, 0, false, {0xFF0000, 0xFF00, 0xFF}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Format.Name);
        std::vector<std::uint8_t> rows = c.Rows;
        if (rows.empty() && c.Format.Bits > 0)
            rows.assign(static_cast<std::size_t>(RowStride(3, StoredBits(c.Format.Bits))) * 2,
                        0x11);
        OBitmap b;
        EXPECT_FALSE(b.LoadFile(Write(EncodeBmp(c.Format, 3, 2, rows)).c_str()));
        EXPECT_EQ(b.Data(), nullptr);
        EXPECT_EQ(b.Size.x, 0);
    }
}

// ---------------------------------------------------------------------------
// Clip bitmap records.

ClipBitmapRecord WordRecord(int bits, int width, int height,
                            const std::vector<std::uint32_t>& words, std::uint32_t key) {
    ClipBitmapRecord r;
    r.Width = width;
    r.Height = height;
    r.ColourKey = key;
    r.ChannelBits[0] = 5;
    r.ChannelBits[1] = bits == 16 ? 6 : 5;
    r.ChannelBits[2] = 5;
    const int stride = RowStride(width, bits);
    const int rows = std::abs(height);
    r.Pixels.assign(static_cast<std::size_t>(stride) * rows, 0xEE);
    for (int s = 0; s < rows; ++s) {
        const int y = height > 0 ? rows - 1 - s : s;
        for (int x = 0; x < width && 2 * x + 2 <= stride; ++x) {
            const std::uint32_t v = words[static_cast<std::size_t>(y) * width + x];
            r.Pixels[static_cast<std::size_t>(s) * stride + 2 * x] = static_cast<std::uint8_t>(v);
            r.Pixels[static_cast<std::size_t>(s) * stride + 2 * x + 1] =
                static_cast<std::uint8_t>(v >> 8);
        }
    }
    return r;
}

TEST_F(BitmapDepthTest, SixteenAndFifteenBitClipRecordsDrawPixelForPixel) {
    OWindow* w = NewWindow();
    std::uint32_t seed = 3;
    for (int bits : {16, 15})
        for (const Size2& s : kSizes)
            for (int order : {1, -1}) {
                SCOPED_TRACE(::testing::Message() << bits << " bits, " << s.W << " x " << s.H
                                                  << (order > 0 ? " bottom-up" : " top-down"));
                const int height = order * s.H;
                const BmpFormat f{"words", 16};
                std::vector<std::uint32_t> words = MakeValues(f, s.W, height, ++seed);
                std::vector<std::uint32_t> colours(words.size());
                const std::uint32_t* masks = bits == 16 ? kMasks565 : kMasks555;
                std::transform(words.begin(), words.end(), colours.begin(),
                               [masks](std::uint32_t v) { return MaskedColour(v, masks); });
                const ClipBitmapRecord r = WordRecord(bits, s.W, height, words, words[0]);
                auto* b = new OBitmap();
                std::istringstream in(RecordBytes(r));
                // 15-bit rows are sized for 15 bits a pixel; once they are too
                // short for the 16-bit words the record is refused.
                const bool fits = bits == 16 || RowStride(s.W, 15) >= 2 * s.W;
                ASSERT_EQ(b->LoadStream(in, 1 << 30), fits);
                if (!fits) {
                    EXPECT_EQ(b->Data(), nullptr);
                    b->Release();
                    continue;
                }
                const BitmapData* d = b->Data();
                ASSERT_NE(d, nullptr);
                EXPECT_EQ(d->BitCount, 24);
                EXPECT_EQ(d->Height, height);
                EXPECT_EQ(d->Stride, RowStride(s.W, 24));
                EXPECT_EQ(b->ColourKey, MaskedColour(words[0], masks));  // converted
                DrawChecks(w, b, s.H, colours);
                if (HasFatalFailure()) return;
            }
}

TEST_F(BitmapDepthTest, ClipRecordKeys) {
    // A stored key that no 16-bit word equals keys nothing after conversion,
    // black included; a matching key hides exactly its pixels.
    OWindow* w = NewWindow();
    const std::vector<std::uint32_t> words = {0x0000, 0xF800, 0x07E0, 0x001F};
    for (std::uint32_t key : {0x10000u, 0xFFFFFFFFu, 0xF800u}) {
        SCOPED_TRACE(key);
        auto* b = new OBitmap();
        std::istringstream in(RecordBytes(WordRecord(16, 4, 1, words, key)));
        ASSERT_TRUE(b->LoadStream(in, 1 << 30));
        b->SetPosition(10, 10, 0);
        w->AddGraph(b);
        w->Redraw();
        EXPECT_EQ(w->PixelAt(10, 10), 0u);
        EXPECT_EQ(w->PixelAt(11, 10), key == 0xF800u ? kBackground : 0xFF0000u);
        EXPECT_EQ(w->PixelAt(12, 10), 0x00FF00u);
        EXPECT_EQ(w->PixelAt(13, 10), 0x0000FFu);
        b->Release();
        w->Redraw();
    }
}

TEST_F(BitmapDepthTest, ClipRecordsOfOtherDepthsAreRefused) {
    const std::uint8_t channels[][3] = {{8, 8, 16}, {8, 0, 0}, {4, 4, 4}, {1, 0, 0}, {0, 0, 0}};
    for (const auto& c : channels) {
        SCOPED_TRACE(c[0] + c[1] + c[2]);
        ClipBitmapRecord r;
        r.Width = 3;
        r.Height = 2;
        std::copy(c, c + 3, r.ChannelBits);
        r.Pixels.assign(static_cast<std::size_t>(RowStride(3, 32)) * 2, 0x11);
        OBitmap b;
        std::istringstream in(RecordBytes(r));
        EXPECT_FALSE(b.LoadStream(in, 1 << 30));
        EXPECT_EQ(b.Data(), nullptr);
    }
}

TEST_F(BitmapDepthTest, ClipFilesConvertTheirRecords) {
    ClipFileContent content;
    content.FrameRate = 0;
    // Top-down: red, green, blue over white, black, grey.
    content.Bitmaps.push_back(
        WordRecord(16, 3, -2, {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x8410}, 0x10000));
    content.Frames.push_back({0, 0, 0, 0, {}});
    OWindow* w = NewWindow();
    OClip* clip = MakeClip(content);
    ASSERT_EQ(clip->Frames.size(), 1u);
    auto* frame = dynamic_cast<OBitmap*>(clip->Frames[0]);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->Data(), nullptr);
    EXPECT_EQ(frame->Data()->BitCount, 24);
    clip->SetPosition(20, 20, 0);
    w->AddGraph(clip);
    w->Redraw();
    EXPECT_EQ(w->PixelAt(20, 20), 0xFF0000u);
    EXPECT_EQ(w->PixelAt(21, 20), 0x00FF00u);
    EXPECT_EQ(w->PixelAt(22, 20), 0x0000FFu);
    EXPECT_EQ(w->PixelAt(20, 21), 0xFFFFFFu);
    EXPECT_EQ(w->PixelAt(21, 21), 0u);
    EXPECT_EQ(w->PixelAt(22, 21), 0x848284u);  // 16, 32, 16 widened
    EXPECT_EQ(w->PixelAt(23, 20), kBackground);

    // A 15-bit record too wide for its rows fails the whole clip.
    ClipFileContent wide;
    wide.Bitmaps.push_back(WordRecord(15, 33, 1, std::vector<std::uint32_t>(33, 0x7FFF), 0));
    wide.Frames.push_back({0, 0, 0, 0, {}});
    const std::vector<std::uint8_t> bytes = EncodeClipFile(wide);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    OClip refused;
    EXPECT_FALSE(refused.LoadStream(in, -1));
    refused.Unload();
}

// ---------------------------------------------------------------------------
// The window's blit and the blend routine.

TEST_F(BitmapDepthTest, InconsistentPixelContentDrawsNothing) {
    // Content changed by hand so that its header no longer matches its block.
    OWindow* w = NewWindow();
    const std::function<void(BitmapData&)> breakages[] = {
        [](BitmapData& d) { d.BitCount = 32; },  // rows too short for 32-bit pixels
        [](BitmapData& d) { d.BitCount = 8; },   // not a format the blend reads
        [](BitmapData& d) { d.Pixels.resize(d.Pixels.size() / 2); },
        [](BitmapData& d) { d.Stride = 3; },
        [](BitmapData& d) { d.Height = -40; },
    };
    for (const auto& breakage : breakages) {
        OBitmap* b = SolidBitmap(9, 9, 0xFFFFFF, 2, 2);
        ASSERT_NE(b->MutableData(), nullptr);
        breakage(*b->MutableData());
        w->AddGraph(b);
        w->Redraw();
        EXPECT_EQ(w->PixelAt(2, 2), kBackground);
        EXPECT_EQ(w->PixelAt(10, 10), kBackground);
        b->Release();
        w->Redraw();
    }
}

// Bytes of one pixel of a blend format.
int PixelBytes(int bits) { return bits == 24 ? 3 : bits == 32 ? 4 : 2; }

// A pixel of a blend format as 0x00RRGGBB (channels widened to 8 bits).
std::uint32_t ReadPixel(const std::uint8_t* p, int bits) {
    if (bits == 15) return MaskedColour(p[0] | (p[1] << 8), kMasks555);
    if (bits == 16) return MaskedColour(p[0] | (p[1] << 8), kMasks565);
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

// A colour as it reads back after being narrowed to a blend format.
std::uint32_t Narrowed(std::uint32_t rgb, int bits) {
    if (bits != 15 && bits != 16) return rgb;
    const std::uint32_t r = (rgb >> 16) >> 3, b = (rgb & 0xFF) >> 3;
    const std::uint32_t g = ((rgb >> 8) & 0xFF) >> (bits == 15 ? 3 : 2);
    const std::uint32_t v = b | (g << 5) | (r << (bits == 15 ? 10 : 11));
    const std::uint8_t word[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    return ReadPixel(word, bits);
}

TEST(BlendPixels, FormatPairsTouchOnlyTheirRectangle) {
    // Buffers exactly as large as their rectangle's rows (no padding, no
    // spare bytes), walked forwards and backwards: any access outside them
    // is an asan report. t = 0 writes the source colour in the destination's
    // format; the same 15/16-bit format is copied word for word.
    constexpr int kRows = 3;
    const int formats[] = {15, 16, 24, 32};
    for (int sb : formats)
        for (int db : formats)
            for (int w : {1, 2, 3, 7, 16, 17, 33})
                for (int step : {1, -1}) {
                    SCOPED_TRACE(::testing::Message() << sb << " -> " << db << ", width " << w
                                                      << (step < 0 ? ", backwards" : ""));
                    const int srcRow = PixelBytes(sb) * w, dstRow = PixelBytes(db) * w;
                    std::vector<std::uint8_t> src(static_cast<std::size_t>(srcRow) * kRows);
                    std::vector<std::uint8_t> dst(static_cast<std::size_t>(dstRow) * kRows, 0x5A);
                    // No zero byte: the key 0x1000000 (0 in its low 24 bits)
                    // matches no pixel of any format.
                    for (std::size_t i = 0; i < src.size(); ++i)
                        src[i] = static_cast<std::uint8_t>((i * 29 + 3) % 255 + 1);
                    // Backwards: start at the last row with a negative stride.
                    const std::uint8_t* first = src.data() + (step > 0 ? 0 : srcRow * (kRows - 1));
                    BlendPixels(dst.data(), first, 0, 0, 0, 0, w, kRows, dstRow, step * srcRow, 0,
                                0x1000000, sb, db);
                    for (int y = 0; y < kRows; ++y)
                        for (int x = 0; x < w; ++x) {
                            SCOPED_TRACE(::testing::Message() << "pixel " << x << ", " << y);
                            const int sy = step > 0 ? y : kRows - 1 - y;
                            const std::uint8_t* sp = &src[sy * srcRow + PixelBytes(sb) * x];
                            const std::uint8_t* dp = &dst[y * dstRow + PixelBytes(db) * x];
                            if (sb == db && PixelBytes(sb) == 2) {
                                ASSERT_EQ(dp[0], sp[0]);
                                ASSERT_EQ(dp[1], sp[1]);
                            } else {
                                ASSERT_EQ(ReadPixel(dp, db), Narrowed(ReadPixel(sp, sb), db));
                            }
                            if (db == 32) {
                                ASSERT_EQ(dp[3], 0x5A);  // fourth byte never written
                            }
                        }
                }
}

TEST(BlendPixels, MixedFormats) {
    const struct {
        int srcBits, dstBits;
        std::uint32_t source, dest;  // little-endian words
        int t;
        std::uint32_t key;
        std::uint32_t expected;
    } cases[] = {
        {32, 24, 0x11123456, 0x00ABCDEF, 0, 0x1000000, 0x123456},
        {32, 24, 0x11123456, 0x00ABCDEF, 0, 0x99123456, 0xABCDEF},  // low 24 bits keyed
        {32, 24, 0x11FFFFFF, 0x00000000, 128, 0x1000000, 0x7F7F7F},
        {24, 32, 0x00123456, 0x99ABCDEF, 0, 0x1000000, 0x99123456},
        {16, 24, 0xFFFF, 0x000000, 128, 0x10000, 0x7F7F7F},
        {16, 24, 0xF800, 0x000000, 0, 0x10000, 0xFF0000},
        {16, 24, 0xF800, 0x000000, 0, 0xF800, 0x000000},  // the 16-bit value keyed
        {15, 24, 0x03E0, 0x000000, 0, 0x10000, 0x00FF00},
        {24, 16, 0xFFFFFF, 0x0000, 0, 0x1000000, 0xFFFF},
        {24, 15, 0x00FF00, 0x0000, 0, 0x1000000, 0x03E0},
        {16, 15, 0xF800, 0x0000, 0, 0x10000, 0x7C00},
        {15, 16, 0x7FFF, 0x0000, 256, 0x10000, 0x0000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.srcBits << " -> " << c.dstBits << ": " << std::hex << c.source);
        std::uint8_t src[4], dst[4];
        for (int i = 0; i < 4; ++i) {
            src[i] = static_cast<std::uint8_t>(c.source >> (8 * i));
            dst[i] = static_cast<std::uint8_t>(c.dest >> (8 * i));
        }
        BlendPixels(dst, src, 0, 0, 0, 0, 1, 1, 4, 4, c.t, c.key, c.srcBits, c.dstBits);
        const int bytes = PixelBytes(c.dstBits);
        std::uint32_t got = 0;
        for (int i = 0; i < bytes; ++i) got |= static_cast<std::uint32_t>(dst[i]) << (8 * i);
        EXPECT_EQ(got, c.expected);
    }
    // Either format unknown: nothing is written.
    std::uint8_t src[4] = {1, 2, 3, 4}, dst[4] = {};
    BlendPixels(dst, src, 0, 0, 0, 0, 1, 1, 4, 4, 0, 0x1000000, 24, 8);
    BlendPixels(dst, src, 0, 0, 0, 0, 1, 1, 4, 4, 0, 0x1000000, 8, 24);
    for (std::uint8_t b : dst) EXPECT_EQ(b, 0);
}

}  // namespace
}  // namespace brixel::test
