// The text functions of platform.h on top of the FreeType text service. Every
// backend that draws text itself (sdl, headless) links this one adapter.

#include "platform/fonts/textservice.h"
#include "platform/platform.h"

namespace brixel::platform {

bool MeasureText(std::string_view text, const FontSpec& font, TextExtent& extent) {
    const brixel::TextExtent measured = SharedFontCache().Measure(text, font);
    // The service reports a zero cell height only when no font could be made;
    // an empty text in a real font still has its cell height.
    if (measured.Height <= 0) {
        extent = {};
        return false;
    }
    extent.Width = measured.Width;
    extent.Height = measured.Height;
    return true;
}

void DrawTextRun(Surface& surface, std::string_view text, const FontSpec& font, int x, int y,
                 const IntRect& clip, bool opaque, std::uint32_t background,
                 std::uint32_t foreground) {
    if (!surface.Bits) return;
    TextSurface target{surface.Bits, surface.Width, surface.Height, surface.Stride, true};
    SharedFontCache().DrawRun(target, text, font, x, y, clip.Left, clip.Top, clip.Right,
                              clip.Bottom, opaque, background, foreground);
}

}  // namespace brixel::platform
