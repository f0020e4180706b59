#pragma once
// One face at one size with its per-character advances and rendered glyphs.
// Internal to the text service.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/text/facematch.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace brixel::fonts {

// An antialiased glyph image: one coverage byte (0 to 255) per pixel, rows
// top-down. Left and Top place its top-left pixel relative to the pen on the
// baseline (Top counts upwards, as in FreeType).
struct GlyphImage {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Rows = 0;
    std::vector<std::uint8_t> Coverage;
};

// Windows-1252 byte to Unicode code point; the five unassigned bytes map to
// the C1 control points of the same value, as Windows does.
char32_t Cp1252ToUnicode(unsigned char byte);

class SizedFont {
public:
    // Opens the face file and sizes it. A positive height is the cell height,
    // a negative one the em size; width 0 keeps the face's proportions, any
    // other value is the average character width. Check Valid() afterwards.
    SizedFont(FT_LibraryRec_* library, const FaceFile& file, int height, int width);
    ~SizedFont();
    SizedFont(const SizedFont&) = delete;
    SizedFont& operator=(const SizedFont&) = delete;

    bool Valid() const { return face_ != nullptr; }
    int Ascent() const { return ascent_; }
    int CellHeight() const { return cellHeight_; }
    int UnderlineTop() const { return underlineTop_; }
    int UnderlineThickness() const { return underlineThickness_; }

    // Advance of one character in whole pixels.
    int Advance(unsigned char byte) {
        int advance = advances_[byte];
        return advance >= 0 ? advance : LoadAdvance(byte);
    }

    // Sum of the advances, without kerning.
    std::int64_t TextWidth(std::string_view text) {
        std::int64_t width = 0;
        for (unsigned char c : text) {
            width += Advance(c);
        }
        return width;
    }

    const GlyphImage& Glyph(unsigned char byte);

private:
    // Loads the character's outline into the face's glyph slot with the
    // synthetic styles applied; false if FreeType refuses.
    bool LoadGlyph(unsigned char byte);
    int LoadAdvance(unsigned char byte);

    FT_FaceRec_* face_ = nullptr;
    bool embolden_ = false;
    bool oblique_ = false;
    int ascent_ = 0;
    int cellHeight_ = 0;
    int underlineTop_ = 0;
    int underlineThickness_ = 1;
    std::array<int, 256> advances_;
    std::array<std::unique_ptr<GlyphImage>, 256> glyphs_;
};

}  // namespace brixel::fonts
