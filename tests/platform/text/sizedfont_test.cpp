#include "platform/text/sizedfont.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace brixel::fonts {
namespace {

struct Look {
    long Ink = 0;      // sum of coverage
    double Lean = 0;   // mean inked column of the top quarter minus that of the bottom quarter
    int Advance = 0;
};

Look LookOf(const GlyphImage& glyph, int advance) {
    Look look;
    look.Advance = advance;
    const auto meanColumn = [&glyph](int firstRow, int endRow) {
        double sum = 0;
        double weight = 0;
        for (int row = firstRow; row < endRow; ++row) {
            for (int column = 0; column < glyph.Width; ++column) {
                const int coverage = glyph.Coverage[static_cast<std::size_t>(row) * glyph.Width + column];
                sum += coverage * column;
                weight += coverage;
            }
        }
        return weight > 0 ? sum / weight : 0.0;
    };
    for (std::uint8_t coverage : glyph.Coverage) {
        look.Ink += coverage;
    }
    look.Lean = meanColumn(0, glyph.Rows / 4) - meanColumn(glyph.Rows - glyph.Rows / 4, glyph.Rows);
    return look;
}

// Faces without a bold or italic variant are styled by FreeType; an upright
// regular file stands in for such a face here.
TEST(SizedFontTest, SyntheticStylesThickenAndLean) {
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FaceMatcher matcher;
    FaceFile regular;
    ASSERT_TRUE(matcher.Match("Liberation Sans", false, false, regular));

    const auto lookWith = [&](bool embolden, bool oblique) {
        FaceFile file = regular;
        file.Embolden = embolden;
        file.Oblique = oblique;
        SizedFont font(library, file, 40, 0);
        EXPECT_TRUE(font.Valid());
        return LookOf(font.Glyph('l'), font.Advance('l'));
    };
    const Look plain = lookWith(false, false);
    const Look bold = lookWith(true, false);
    const Look slanted = lookWith(false, true);
    FT_Done_FreeType(library);

    ASSERT_GT(plain.Ink, 0);
    EXPECT_GT(bold.Ink, plain.Ink * 5 / 4);
    EXPECT_GT(bold.Advance, plain.Advance);
    EXPECT_NEAR(plain.Lean, 0, 0.5);
    EXPECT_GT(slanted.Lean, 3);
    EXPECT_EQ(slanted.Advance, plain.Advance);
}

}  // namespace
}  // namespace brixel::fonts
