// The text functions of platform.h on the text service, for the backends
// whose text is the service's alone (sdl, win32).

#include "platform/platform.h"
#include "platform/text/textservice.h"

namespace brixel::platform {

bool MeasureText(std::string_view text, const FontSpec& font, TextExtent& extent) {
    extent = SharedFontCache().Measure(text, font);
    // The service reports a zero cell height only when no font could be made;
    // an empty text in a real font still has its cell height.
    if (extent.Height > 0) return true;
    extent = {};
    return false;
}

void DrawTextRun(Surface& surface, std::string_view text, const FontSpec& font, int x, int y,
                 const IntRect& clip, bool opaque, std::uint32_t background,
                 std::uint32_t foreground) {
    SharedFontCache().DrawRun(surface, text, font, x, y, clip, opaque, background, foreground);
}

}  // namespace brixel::platform
