/*
 * Opens one outline face with FreeType, sizes it so its text cell matches the Windows one, and
 * hands out whole-pixel advances and greyscale glyph images per Windows-1252 byte. The constructor
 * stores the face only once every metric is known, so an early return leaves the object invalid.
 * Measuring and drawing both go through LoadGlyph, which keeps their advances in agreement, and
 * results are cached per byte. Each load overwrites the face's single glyph slot, and no lock is
 * taken here, so callers must serialise use of one font.
 */
#include "platform/text/sizedfont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace brixel::fonts {

namespace {

// Cell height used for a FontSpec height of 0.
constexpr int kDefaultCellHeight = 16;
// Sizes beyond this many pixels are refused: a glyph cache of such fonts would
// need gigabytes, and no screen is that large.
constexpr std::int64_t kMaxPixelSize = 4096;

constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

char32_t Cp1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) {
        // Byte 0x93, for example, reads entry 19, which is 0x201C.
        return kCp1252High[byte - 0x80];
    }
    return byte;
}

SizedFont::SizedFont(FT_LibraryRec_* library, const FaceFile& file, int height, int width)
    : embolden_(file.Embolden), oblique_(file.Oblique) {
    // -1 marks an advance not yet measured, since 0 is a valid result.
    advances_.fill(-1);
    const std::int64_t requestedHeight = height == 0 ? kDefaultCellHeight : height;
    const std::int64_t requestedWidth = width;
    if (library == nullptr || requestedHeight > kMaxPixelSize || requestedHeight < -kMaxPixelSize ||
        requestedWidth > kMaxPixelSize || requestedWidth < -kMaxPixelSize) {
        return;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.Path.c_str(), file.Index, &face) != 0) {
        return;
    }
    // Bitmap-only faces have no outline to scale, and the em size is a divisor below. The
    // destructor releases only face_, so failures from here on must close the local face
    // themselves.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);

    // The cell is the Windows one: usWinAscent + usWinDescent of the OS/2 table,
    // falling back to the horizontal header and then the bounding box.
    const double unitsPerEm = face->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    double winAscent = 0;
    double winDescent = 0;
    if (os2 != nullptr && os2->version != 0xFFFF) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
    }
    if (winAscent + winDescent <= 0) {
        winAscent = face->ascender;
        // The descender is negative below the baseline, while winDescent is a positive depth.
        winDescent = -face->descender;
    }
    if (winAscent + winDescent <= 0) {
        winAscent = face->bbox.yMax;
        winDescent = -face->bbox.yMin;
    }
    if (winAscent + winDescent <= 0) {
        // This last resort keeps the sum used as a divisor below above zero.
        winAscent = unitsPerEm * 0.8;
        winDescent = unitsPerEm * 0.2;
    }

    double emPixels = 0;
    // With 1000 units per em, ascent 900 and descent 300, height 24 gives a 20-pixel em and ascent
    // 18. Height -20 gives the same em, and the cell becomes 18 + 6 = 24.
    if (requestedHeight > 0) {
        cellHeight_ = static_cast<int>(requestedHeight);
        emPixels = requestedHeight * unitsPerEm / (winAscent + winDescent);
        ascent_ = static_cast<int>(std::lround(winAscent * requestedHeight / (winAscent + winDescent)));
    } else {
        emPixels = static_cast<double>(-requestedHeight);
        ascent_ = static_cast<int>(std::lround(winAscent * emPixels / unitsPerEm));
        cellHeight_ = ascent_ + static_cast<int>(std::lround(winDescent * emPixels / unitsPerEm));
    }
    cellHeight_ = std::max(cellHeight_, 1);
    ascent_ = std::clamp(ascent_, 0, cellHeight_);

    double emWidthPixels = emPixels;
    if (requestedWidth != 0 && os2 != nullptr && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) {
        // Only the horizontal em changes: width 10 with an average of 500 units in a 1000-unit em
        // gives 20 pixels. The sign of the width is ignored.
        emWidthPixels = static_cast<double>(std::llabs(requestedWidth)) * unitsPerEm / os2->xAvgCharWidth;
    }
    const auto to26Dot6 = [](double pixels) {
        // 26.6 fixed point has 64 steps per pixel, so 20 pixels become 1280. The minimum of 1
        // matters because FreeType reads 0 as "same as the other dimension".
        return static_cast<FT_F26Dot6>(std::clamp(std::lround(pixels * 64), 1L, 16L * kMaxPixelSize * 64));
    };
    // At 72 dpi one point is one pixel.
    if (FT_Set_Char_Size(face, to26Dot6(emWidthPixels), to26Dot6(emPixels), 72, 72) != 0) {
        FT_Done_Face(face);
        return;
    }

    // FreeType gives the centre of the underline stroke, in font units above the baseline.
    const double scale = emPixels / unitsPerEm;
    underlineThickness_ = std::clamp(static_cast<int>(std::lround(face->underline_thickness * scale)), 1,
                                     cellHeight_);
    // Converts to rows down from the cell's top: ascent 18, a centre 2 pixels below the baseline
    // and thickness 1 give row 20.
    underlineTop_ = ascent_ - static_cast<int>(std::lround(face->underline_position * scale)) -
                    underlineThickness_ / 2;
    underlineTop_ = std::clamp(underlineTop_, 0, cellHeight_ - underlineThickness_);
    face_ = face;
}

SizedFont::~SizedFont() {
    if (face_ != nullptr) {
        FT_Done_Face(face_);
    }
}

// A character the face lacks gets index 0, the missing-glyph shape, rather than failing. The
// styles are applied before any caller reads the advance, because emboldening widens it.
bool SizedFont::LoadGlyph(unsigned char byte) {
    if (face_ == nullptr) {
        return false;
    }
    const FT_UInt index = FT_Get_Char_Index(face_, Cp1252ToUnicode(byte));
    if (FT_Load_Glyph(face_, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) {
        return false;
    }
    if (face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return false;
    }
    if (oblique_) {
        FT_GlyphSlot_Oblique(face_->glyph);
    }
    if (embolden_) {
        FT_GlyphSlot_Embolden(face_->glyph);
    }
    return true;
}

int SizedFont::LoadAdvance(unsigned char byte) {
    int advance = 0;
    if (LoadGlyph(byte)) {
        // Adding 32, half a pixel, rounds to nearest: 672 (10.5 pixels) gives 11. Negative
        // advances become 0 so they cannot be mistaken for the unmeasured mark.
        advance = static_cast<int>(std::max<FT_Pos>(0, (face_->glyph->advance.x + 32) >> 6));
    }
    advances_[byte] = advance;
    return advance;
}

const GlyphImage& SizedFont::Glyph(unsigned char byte) {
    std::unique_ptr<GlyphImage>& slot = glyphs_[byte];
    if (slot != nullptr) {
        return *slot;
    }
    // The empty image is cached before loading, so a failed character is not tried again. It is
    // never replaced, so the returned reference lasts as long as the font.
    slot = std::make_unique<GlyphImage>();
    if (!LoadGlyph(byte)) {
        advances_[byte] = 0;
        return *slot;
    }
    if (advances_[byte] < 0) {
        advances_[byte] = static_cast<int>(std::max<FT_Pos>(0, (face_->glyph->advance.x + 32) >> 6));
    }
    if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        return *slot;
    }
    const FT_Bitmap& bitmap = face_->glyph->bitmap;
    // A blank such as the space ends here with an empty image but keeps its advance.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr || bitmap.width == 0 ||
        bitmap.rows == 0) {
        return *slot;
    }
    GlyphImage& image = *slot;
    image.Left = face_->glyph->bitmap_left;
    image.Top = face_->glyph->bitmap_top;
    image.Width = static_cast<int>(bitmap.width);
    image.Rows = static_cast<int>(bitmap.rows);
    image.Coverage.resize(static_cast<std::size_t>(image.Width) * image.Rows);
    // A negative pitch means the rows are stored bottom-up.
    const int pitch = bitmap.pitch;
    for (int row = 0; row < image.Rows; ++row) {
        const int sourceRow = pitch >= 0 ? row : image.Rows - 1 - row;
        // Rows are copied singly because FreeType may pad them, while Coverage is packed at
        // exactly Width bytes per row.
        std::memcpy(&image.Coverage[static_cast<std::size_t>(row) * image.Width],
                    bitmap.buffer + static_cast<std::ptrdiff_t>(sourceRow) * std::abs(pitch), image.Width);
    }
    return image;
}

}  // namespace brixel::fonts
