#pragma once
// The platform text service shared by the desktop and headless backends:
// measures single-line texts and draws them into a 24-bit blue-green-red
// surface (platform.h's Surface: bottom-up rows). On Linux and macOS with
// FreeType glyphs, faces matched by fontconfig (freetypetext.cpp); on Windows
// with GDI (gditext.cpp).
//
// Conventions (those of the Windows text calls the engine was written for):
// - Text bytes are Windows-1252 characters (Latin-1 plus the 0x80-0x9F
//   punctuation block); one byte is one character.
// - A positive FontSpec height is the cell height (ascent + descent) in pixels;
//   a negative height is the em size, so the cell comes out taller than |height|;
//   height 0 asks for the default cell height of 16 pixels.
// - Weights of 600 and more select the bold face; italic selects the italic
//   face. A face without such a variant is emboldened or slanted synthetically.
// - A non-zero width is the average character width; the face is stretched
//   horizontally to reach it. FreeType ignores escapement and orientation
//   (text is always horizontal); GDI applies them as Windows does. The game
//   uses 0 for both.
// - No kerning: the width of a text is the sum of the whole-pixel advances of
//   its characters, so the width of a text is the sum of the widths of its parts.
// - Unknown faces fall back to the default sans-serif face. A face name is read
//   up to its terminating zero and at most 19 bytes.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/platform.h"

namespace brixel {

using platform::IntRect;
using platform::Surface;
using platform::TextExtent;

// Fonts, glyph advances and rendered glyphs are created on first use and kept,
// so measuring already-seen characters never calls FreeType. Every operation
// takes an internal lock: measuring may run on one thread while another draws.
class FontCache {
public:
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // Width of the text and the cell height of the font, in pixels; {0, 0}
    // when no font can be made. An empty text has width 0 and the cell height.
    TextExtent Measure(std::string_view text, const FontSpec& font);

    // Draws the text with the top left of its cell at (x, y) image pixels
    // (y grows downwards; the surface's rows are bottom-up in memory). Only
    // pixels inside `clip` and inside the surface change. Transparent (opaque
    // false): glyphs in `foreground` blended by their antialiased coverage.
    // Opaque: the run's cell (measured width x cell height) is first filled
    // with `background`. Colours are 0x00BBGGRR; the FontSpec's own colour is
    // not used. An empty text draws nothing.
    void DrawRun(Surface& surface, std::string_view text, const FontSpec& font, int x, int y,
                 const IntRect& clip, bool opaque, std::uint32_t background,
                 std::uint32_t foreground);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The one cache of the process, created on first use.
FontCache& SharedFontCache();

}  // namespace brixel
