/*
 * Checks how FontCache measures text and draws it into 24-bit bottom-up surfaces, by comparing
 * extents and pixels with rules instead of stored images. A test builds a FontSpec with Font,
 * measures with it, then draws into a Canvas, which can tell afterwards which pixels and
 * surrounding bytes were touched. The measured width and the font's height give the cell that the
 * drawn pixels are held against, so measuring and drawing check each other. Each test has a
 * FontCache of its own, shared by all the calls within that test.
 */
#include "platform/text/textservice.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace brixel {
namespace {

// At most one byte less than the array is copied, and strncpy fills the rest of that range with
// zeros. The last byte keeps whatever FontSpec starts with.
FontSpec Font(const char* face, int height, int weight = 400) {
    FontSpec font;
    std::strncpy(font.Face, face, sizeof font.Face - 1);
    font.Height = height;
    font.Weight = weight;
    return font;
}

// A pixel buffer with guard bytes around it and padding at the end of every
// row, all of which must stay as they were.
class Canvas {
public:
    // The three bytes differ from one another, so swapped channels would show. A pixel drawn in
    // exactly this colour would pass as untouched, so tests draw in other colours.
    static constexpr std::uint32_t kPaper = 0x00654321;
    static constexpr std::uint8_t kGuard = 0x5A;
    static constexpr int kGuardBytes = 64;

    // Rows are rounded up to four bytes and then get four more, so there is padding to watch at
    // any width: 30 pixels take 90 bytes, rounded to 92, for a stride of 96.
    Canvas(int width, int height)
        : width_(width), height_(height), stride_((width * 3 + 3) / 4 * 4 + 4),
          bytes_(kGuardBytes * 2 + static_cast<std::size_t>(stride_) * height, kGuard) {
        // The buffer starts out filled with the guard value, and only real pixels are painted
        // over, which leaves the guards and the row padding marked.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                Set(x, y, kPaper);
            }
        }
    }

    // Bottom-up, as the engine's surfaces are.
    platform::Surface Surface() { return {bytes_.data() + kGuardBytes, width_, height_, stride_}; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Colour as 0x00BBGGRR of the pixel at (x, y), y counted from the top.
    std::uint32_t At(int x, int y) const {
        const std::uint8_t* p = Pixel(x, y);
        // Bytes lie in memory as blue, green, red, so the first one lands in the highest of the
        // three colour bytes.
        return p[0] << 16 | p[1] << 8 | p[2];
    }

    // The first loop checks both ends of the buffer at once, the second the padding after the last
    // pixel of each row.
    bool GuardsIntact() const {
        for (int i = 0; i < kGuardBytes; ++i) {
            if (bytes_[i] != kGuard || bytes_[bytes_.size() - 1 - i] != kGuard) {
                return false;
            }
        }
        for (int row = 0; row < height_; ++row) {
            for (int i = width_ * 3; i < stride_; ++i) {
                if (bytes_[kGuardBytes + static_cast<std::size_t>(row) * stride_ + i] != kGuard) {
                    return false;
                }
            }
        }
        return true;
    }

    // Counts blended edge pixels as well as full colours, since anything that differs from the
    // paper is a change.
    int CountChanged() const {
        int changed = 0;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                changed += At(x, y) != kPaper;
            }
        }
        return changed;
    }

private:
    const std::uint8_t* Pixel(int x, int y) const {
        // The top image row is the last one in memory: with a height of 30, y = 0 is memory row
        // 29.
        const int row = height_ - 1 - y;
        return bytes_.data() + kGuardBytes + static_cast<std::size_t>(row) * stride_ + x * 3;
    }
    void Set(int x, int y, std::uint32_t colour) {
        // Casting const away is allowed because bytes_ itself is not const; it lets Set share the
        // address calculation with At.
        auto* p = const_cast<std::uint8_t*>(Pixel(x, y));
        p[0] = static_cast<std::uint8_t>(colour >> 16);
        p[1] = static_cast<std::uint8_t>(colour >> 8);
        p[2] = static_cast<std::uint8_t>(colour);
    }

    // These must stay declared before bytes_: members are initialised in declaration order, and
    // the buffer size is computed from stride_.
    int width_, height_, stride_;
    std::vector<std::uint8_t> bytes_;
};

constexpr std::uint32_t kRed = 0x000000FF;
constexpr std::uint32_t kGreen = 0x0000FF00;

class FontCacheTest : public ::testing::Test {
protected:
    int Width(std::string_view text, const FontSpec& font) { return cache.Measure(text, font).Width; }

    // The default clip is open to the right and below, so only the surface's own edges limit the
    // run. The background is always green and the text red, which lets tests tell them apart by
    // exact colour.
    void Draw(Canvas& canvas, std::string_view text, const FontSpec& font, int x, int y, bool opaque = false,
              int clipLeft = 0, int clipTop = 0, int clipRight = INT_MAX, int clipBottom = INT_MAX) {
        platform::Surface surface = canvas.Surface();
        cache.DrawRun(surface, text, font, x, y, {clipLeft, clipTop, clipRight, clipBottom}, opaque, kGreen,
                      kRed);
    }

    FontCache cache;
};

// Positive heights allow exactly one result. The negative and zero heights get a range, because
// the cell then depends on the metrics of the face that was matched.
TEST_F(FontCacheTest, CellHeightFollowsTheHeightConvention) {
    struct Case {
        const char* face;
        int height;
        int weight;
        int minCell, maxCell;
    } cases[] = {
        {"Arial", 20, 400, 20, 20},       // positive: the cell height itself
        {"Arial", 20, 600, 20, 20},       // the shared button font
        {"Arial", 18, 500, 18, 18},
        {"Arial", 24, 0, 24, 24},
        {"NoSuchFace", 20, 400, 20, 20},  // unknown faces still give a real font
        {"", 20, 400, 20, 20},
        {"Arial", -20, 400, 21, 24},      // negative: the em size, the cell is taller
        {"Arial", 0, 400, 10, 24},        // a default size
        {"Arial", 1, 400, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " height " + std::to_string(c.height));
        const TextExtent extent = cache.Measure("Hello", Font(c.face, c.height, c.weight));
        EXPECT_GE(extent.Height, c.minCell);
        EXPECT_LE(extent.Height, c.maxCell);
        // At a height of one pixel the advances may round to nothing, so no width is demanded.
        if (c.height != 1) {
            EXPECT_GT(extent.Width, 0);
        }
    }
}

// Only the order of the two widths is checked, so the cases hold without naming exact advances for
// the installed font.
TEST_F(FontCacheTest, WidthsOrderAsTheFontsAndTextsDo) {
    const FontSpec regular = Font("Arial", 20);
    FontSpec stretched = regular;
    stretched.Width = 20;
    struct Case {
        const char* what;
        std::string narrowText;
        FontSpec narrowFont;
        std::string wideText;
        FontSpec wideFont;
    } cases[] = {
        {"capital W against i", "i", regular, "W", regular},
        {"a longer text", "Hello", regular, "Hello, world", regular},
        {"bold", "Brixel", regular, "Brixel", Font("Arial", 20, 600)},
        {"taller cell", "Brixel", regular, "Brixel", Font("Arial", 28)},
        {"em height", "Brixel", regular, "Brixel", Font("Arial", -20)},
        {"average width 20", "Brixel", regular, "Brixel", stretched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_LT(Width(c.narrowText, c.narrowFont), Width(c.wideText, c.wideFont));
    }
}

// Without kerning a text is as wide as its parts; the edit field's caret and
// the highlight runs rely on it.
TEST_F(FontCacheTest, WidthsAddUpWithoutKerning) {
    for (const FontSpec& font : {Font("Arial", 20), Font("Arial", 20, 700), Font("Arial", 27)}) {
        // Pairs such as AV and To are ones that fonts usually kern, so with kerning the whole
        // would come out narrower than the sum of its letters.
        for (std::string text : {"AV", "To", "Ty", "LT", "Yo", "The quick brown fox, 1234567890!"}) {
            SCOPED_TRACE(text);
            int sum = 0;
            for (char c : text) {
                sum += Width(std::string(1, c), font);
            }
            EXPECT_EQ(Width(text, font), sum);
        }
    }
}

TEST_F(FontCacheTest, ArialHasArialAdvancesForWindowsCharacters) {
    const FontSpec font = Font("Arial", 40);
    // Accented capitals and small letters share their base letter's advance, and
    // the euro sign (0x80 in Windows-1252) is as wide as a figure, in Arial's metrics.
    EXPECT_EQ(Width("\xE9", font), Width("e", font));
    // C4 and D6 are A and O with diaeresis in Windows-1252.
    EXPECT_EQ(Width("\xC4\xD6", font), Width("AO", font));
    EXPECT_EQ(Width("\x80", font), Width("0", font));
    EXPECT_NE(Width("\x80", font), Width("\x81", font));  // an unassigned byte
}

TEST_F(FontCacheTest, FaceNamesAreReadUpToNineteenBytes) {
    // 19 bytes of "Arial" and blanks (which face matching ignores), then a
    // 20th byte where the terminator belongs.
    FontSpec padded;
    // Filling the whole array leaves no terminator, so the reader has to stop by count. Were the X
    // in the last byte read too, the name would no longer match Arial.
    std::memset(padded.Face, ' ', sizeof padded.Face);
    std::memcpy(padded.Face, "Arial", 5);
    padded.Face[19] = 'X';
    padded.Height = 20;
    EXPECT_EQ(Width("Brixel", padded), Width("Brixel", Font("Arial", 20)));

    FontSpec overlong;
    // Here the name runs through the whole array without a terminator, and as an unknown face it
    // must still give a usable font of the requested height.
    std::memcpy(overlong.Face, "AVeryLongFaceNameOfTwentyFiveCh", sizeof overlong.Face);
    overlong.Height = 20;
    const TextExtent extent = cache.Measure("Brixel", overlong);
    EXPECT_GT(extent.Width, 0);
    EXPECT_EQ(extent.Height, 20);
}

TEST_F(FontCacheTest, ImpossibleSizesFailWithoutDrawing) {
    // INT_MIN has no positive counterpart in an int, so turning a negative height into an em size
    // by plain negation would overflow.
    for (int height : {INT_MIN, INT_MAX, 100000, -100000}) {
        SCOPED_TRACE(height);
        const TextExtent extent = cache.Measure("Hello", Font("Arial", height));
        EXPECT_EQ(extent.Width, 0);
        EXPECT_EQ(extent.Height, 0);
        Canvas canvas(20, 20);
        // Drawn opaque, so that a background fill without any glyphs would be noticed too.
        Draw(canvas, "Hello", Font("Arial", height), 0, 0, true);
        EXPECT_EQ(canvas.CountChanged(), 0);
    }
    FontSpec wide = Font("Arial", 20);
    wide.Width = INT_MIN;
    EXPECT_EQ(cache.Measure("Hello", wide).Width, 0);
}

// The extent keeps the font's cell height although the width is zero. The cell therefore has no
// area, and even an opaque run has nothing to fill.
TEST_F(FontCacheTest, EmptyTextHasNoWidthAndDrawsNothing) {
    const TextExtent extent = cache.Measure("", Font("Arial", 20));
    EXPECT_EQ(extent.Width, 0);
    EXPECT_EQ(extent.Height, 20);
    Canvas canvas(20, 30);
    Draw(canvas, "", Font("Arial", 20), 0, 0, true);
    EXPECT_EQ(canvas.CountChanged(), 0);
}

TEST_F(FontCacheTest, GlyphsStayInsideTheirCell) {
    const FontSpec font = Font("Arial", 20);
    const int width = Width("Wg", font);
    Canvas canvas(60, 50);
    Draw(canvas, "Wg", font, 7, 11);
    bool sawForeground = false;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            if (canvas.At(x, y) == Canvas::kPaper) {
                continue;
            }
            // The cell starts at the drawing position: with y = 11 and a height of 20 it covers
            // rows 11 to 30.
            EXPECT_TRUE(x >= 7 && x < 7 + width && y >= 11 && y < 31) << x << "," << y;
            // Edge pixels may be blends with the paper, so exact red shows up only where a glyph
            // covers the pixel fully.
            sawForeground |= canvas.At(x, y) == kRed;
        }
    }
    EXPECT_TRUE(sawForeground) << "glyph cores are drawn in the foreground colour";
}

TEST_F(FontCacheTest, DrawingChangesOnlyPixelsInsideTheClip) {
    const FontSpec font = Font("Arial", 24, 700);
    for (const bool opaque : {false, true}) {
        SCOPED_TRACE(opaque ? "opaque" : "transparent");
        Canvas canvas(48, 36);
        // The run starts three pixels left of the surface, and its cell covers rows 2 to 25 while
        // the clip keeps 5 to 19, so glyphs are cut at the top and bottom as well.
        Draw(canvas, "WMW", font, -3, 2, opaque, 6, 5, 30, 20);
        int inside = 0;
        for (int y = 0; y < canvas.Height(); ++y) {
            for (int x = 0; x < canvas.Width(); ++x) {
                const bool inClip = x >= 6 && x < 30 && y >= 5 && y < 20;
                if (!inClip) {
                    EXPECT_EQ(canvas.At(x, y), Canvas::kPaper) << x << "," << y;
                } else if (canvas.At(x, y) == kRed) {
                    ++inside;
                }
            }
        }
        // Without this the test would also pass if nothing were drawn at all.
        EXPECT_GT(inside, 10);
        EXPECT_TRUE(canvas.GuardsIntact());
    }
}

TEST_F(FontCacheTest, DegenerateClipsAndSurfacesAreHarmless) {
    const FontSpec font = Font("Arial", 20);
    struct Case {
        const char* what;
        int x, y, left, top, right, bottom;
    } cases[] = {
        {"empty clip", 0, 0, 5, 5, 5, 20},
        {"inverted clip", 0, 0, 20, 20, 5, 5},
        {"clip beside the surface", 0, 0, 40, 0, 80, 30},
        {"clip above the surface", 0, 0, 0, -40, 30, -1},
        {"text far to the left", INT_MIN, 0, INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {"text far to the right", INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {"text far above", 0, INT_MIN + 5, INT_MIN, INT_MIN, INT_MAX, INT_MAX},
    };
    // The far positions sit at the ends of the int range, where adding a width or height can
    // overflow: INT_MAX plus any positive advance no longer fits. The run must come out as
    // invisible, not wrap round onto the surface.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas(30, 30);
        Draw(canvas, "Hello", font, c.x, c.y, true, c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(canvas.CountChanged(), 0);
        EXPECT_TRUE(canvas.GuardsIntact());
    }

    Canvas canvas(30, 30);
    platform::Surface narrowStride = canvas.Surface();
    // Thirty pixels need 90 bytes, so a stride of 89 would make neighbouring rows overlap. Such a
    // surface must be left alone, like one without bits.
    narrowStride.Stride = 30 * 3 - 1;
    platform::Surface noBits = canvas.Surface();
    noBits.Bits = nullptr;
    for (platform::Surface* surface : {&narrowStride, &noBits}) {
        cache.DrawRun(*surface, "Hello", font, 0, 0, {0, 0, 30, 30}, true, kGreen, kRed);
    }
    EXPECT_EQ(canvas.CountChanged(), 0);
}

// The surface's first memory row is its lowest image row: an opaque run at
// the top of the image fills the last rows in memory.
TEST_F(FontCacheTest, ImageRowsAreStoredBottomUp) {
    const FontSpec font = Font("Arial", 10);
    constexpr int kWidth = 40, kHeight = 30;
    // Forty pixels take 120 bytes, already a multiple of four, so this surface has no padding.
    const int stride = (kWidth * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stride) * kHeight, 0);
    platform::Surface surface{bytes.data(), kWidth, kHeight, stride};
    cache.DrawRun(surface, "Qg", font, 0, 0, {0, 0, kWidth, kHeight}, true, 0x00FFFFFF, kRed);
    // Looking at the first pixel is enough because the opaque cell starts at column 0. White and
    // red both have a full red byte, so any blend of them differs from the zeroed buffer.
    const auto rowTouched = [&](int memoryRow) {
        const std::uint8_t* row = bytes.data() + static_cast<std::size_t>(memoryRow) * stride;
        return row[0] != 0 || row[1] != 0 || row[2] != 0;
    };
    for (int row = 0; row < kHeight; ++row) {
        SCOPED_TRACE(row);
        // A cell 10 rows high at the top of a 30-row image occupies memory rows 20 to 29.
        EXPECT_EQ(rowTouched(row), row >= kHeight - 10);
    }
}

TEST_F(FontCacheTest, OpaqueRunFillsItsCell) {
    const FontSpec font = Font("Arial", 20);
    const int width = Width("iH", font);
    Canvas canvas(40, 40);
    Draw(canvas, "iH", font, 3, 4, true);
    int background = 0;
    int foreground = 0;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            const bool inCell = x >= 3 && x < 3 + width && y >= 4 && y < 24;
            // The comparison works both ways: each pixel inside the cell must have changed, and
            // none outside it may have.
            EXPECT_EQ(canvas.At(x, y) != Canvas::kPaper, inCell) << x << "," << y;
            background += canvas.At(x, y) == kGreen;
            foreground += canvas.At(x, y) == kRed;
        }
    }
    EXPECT_GT(background, 0);
    EXPECT_GT(foreground, 0);
}

TEST_F(FontCacheTest, ItalicLeansTheStemsToTheRight) {
    // Mean column of the inked pixels in a row of a drawn "l".
    const auto meanColumn = [](const Canvas& canvas, int y) {
        int sum = 0;
        int count = 0;
        for (int x = 0; x < canvas.Width(); ++x) {
            // Each changed pixel counts once, however faint, so this is the middle of the touched
            // columns and not a weighted centre.
            if (canvas.At(x, y) != Canvas::kPaper) {
                sum += x;
                ++count;
            }
        }
        // A row without ink gives -1, which no real column can, and the ASSERT_GE checks below
        // then stop the test.
        return count == 0 ? -1.0 : static_cast<double>(sum) / count;
    };
    FontSpec font = Font("Arial", 40);
    for (bool italic : {false, true}) {
        SCOPED_TRACE(italic ? "italic" : "upright");
        font.Italic = italic;
        Canvas canvas(40, 40);
        Draw(canvas, "l", font, 10, 0);
        // Rows 10 and 30 lie inside the stem: below the ascender top, above the baseline.
        const double top = meanColumn(canvas, 10);
        const double bottom = meanColumn(canvas, 30);
        ASSERT_GE(top, 0);
        ASSERT_GE(bottom, 0);
        if (italic) {
            // The two rows are 20 apart, so a lean of more than two columns is well beyond
            // rounding, while an upright stem may differ by half a column at most.
            EXPECT_GT(top - bottom, 2.0);
        } else {
            EXPECT_NEAR(top, bottom, 0.5);
        }
    }
}

TEST_F(FontCacheTest, UnderlineSpansTheRunBelowTheBaseline) {
    FontSpec font = Font("Arial", 20);
    // Blanks have a width but no ink, so whatever appears once Underline is set must be the line
    // itself.
    const int width = Width("   ", font);
    Canvas plain(40, 30);
    Draw(plain, "   ", font, 4, 2);
    EXPECT_EQ(plain.CountChanged(), 0);

    font.Underline = 1;
    Canvas underlined(40, 30);
    Draw(underlined, "   ", font, 4, 2);
    int fullRows = 0;
    for (int y = 0; y < underlined.Height(); ++y) {
        int inRow = 0;
        for (int x = 0; x < underlined.Width(); ++x) {
            if (underlined.At(x, y) != Canvas::kPaper) {
                EXPECT_EQ(underlined.At(x, y), kRed);
                // The cell covers rows 2 to 21, and the line must lie in its lowest six, 16 to 21.
                // It must be pure red, without blended edges.
                EXPECT_TRUE(x >= 4 && x < 4 + width && y >= 2 + 14 && y < 2 + 20) << x << "," << y;
                ++inRow;
            }
        }
        // A row counts only if the line reaches from the first to the last column of the run, gaps
        // excluded.
        fullRows += inRow == width;
    }
    EXPECT_GE(fullRows, 1);
}

// The engine draws a highlighted text as consecutive runs, each starting
// where the measured width of the previous one ends.
TEST_F(FontCacheTest, ConsecutiveRunsDrawLikeOneRun) {
    const FontSpec font = Font("Arial", 20);
    Canvas whole(80, 24);
    Draw(whole, "AVery", font, 1, 1);
    Canvas pieces(80, 24);
    Draw(pieces, "AV", font, 1, 1);
    // The second run starts at the measured end of the first. A width off by one pixel, or kerning
    // across the joint, would shift "ery" against the whole text.
    Draw(pieces, "ery", font, 1 + Width("AV", font), 1);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 80; ++x) {
            ASSERT_EQ(whole.At(x, y), pieces.At(x, y)) << x << "," << y;
        }
    }
}

TEST_F(FontCacheTest, ManyFontsKeepMeasuringTheSame) {
    std::vector<TextExtent> first;
    for (int height = 8; height < 108; ++height) {
        first.push_back(cache.Measure("Brixel", Font("Arial", height)));
    }
    // The second pass begins after 100 different sizes have been requested, so a font must measure
    // the same whether it was kept or had to be made again. Index height - 8 pairs each size with
    // its first result.
    for (int height = 8; height < 108; ++height) {
        SCOPED_TRACE(height);
        const TextExtent again = cache.Measure("Brixel", Font("Arial", height));
        EXPECT_EQ(again.Width, first[height - 8].Width);
        EXPECT_EQ(again.Height, first[height - 8].Height);
    }
}

// Measuring runs on the UI thread while the tick thread draws.
TEST_F(FontCacheTest, MeasuringAndDrawingMayOverlap) {
    const FontSpec regular = Font("Arial", 20);
    const FontSpec bold = Font("Arial", 20, 700);
    // Taken before the thread starts, so the reference value comes from undisturbed use of the
    // cache.
    const int expected = Width("Brixel", regular);
    Canvas canvas(100, 30);
    // Only this thread touches the canvas, so the cache is the one object both threads use at the
    // same time.
    std::thread drawer([&] {
        for (int i = 0; i < 200; ++i) {
            // Odd rounds draw in bold and even ones at changing heights from 10 to 38, so new
            // sizes are requested while the other thread measures.
            Draw(canvas, "Brixel \xE0\xE1\xE2", i % 2 ? bold : Font("Arial", 10 + i % 30), 0, 0);
        }
    });
    int mismatches = 0;
    for (int i = 0; i < 200; ++i) {
        mismatches += Width("Brixel", regular) != expected;
        cache.Measure("Brixel", Font("Arial", 10 + i % 40));
    }
    // The thread must be joined before the canvas goes out of scope, and destroying a thread that
    // is still joinable would end the program.
    drawer.join();
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace brixel
