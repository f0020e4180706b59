#include "icons.h"

#include <string>

#include "artformats/bmpfile.h"
#include "skins.h"

namespace brixel::artgen {
namespace {

// Straight (not premultiplied) blue-green-red-alpha pixels, bottom-up rows.
std::vector<std::uint8_t> BgraBottomUp(const Canvas& c) {
    cairo_surface_flush(c.Surface());
    const unsigned char* data = cairo_image_surface_get_data(c.Surface());
    const int stride = cairo_image_surface_get_stride(c.Surface());
    std::vector<std::uint8_t> out;
    for (int y = c.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < c.Width(); ++x) {
            const auto w = *reinterpret_cast<const std::uint32_t*>(data + y * stride + 4 * x);
            const unsigned a = w >> 24;
            auto unpremultiply = [a](unsigned v) {
                return static_cast<std::uint8_t>(a == 0 ? 0 : (v * 255 + a / 2) / a);
            };
            out.push_back(unpremultiply(w & 0xFF));
            out.push_back(unpremultiply((w >> 8) & 0xFF));
            out.push_back(unpremultiply((w >> 16) & 0xFF));
            out.push_back(static_cast<std::uint8_t>(a));
        }
    }
    return out;
}

// Four pieces in a square: red, gold / green, blue. The small icon uses the
// flat skin, which stays crisp at 7 pixels a piece.
void DrawIcon(Canvas& c) {
    const double size = c.Width();
    const double gap = size >= 32 ? 2 : 1;
    const double piece = (size - gap) / 2;
    const int skin = size >= 32 ? kDefaultSkin : 0;
    const int colours[4] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i)
        DrawPiece(c.Cr(), skin, colours[i], false, (i % 2) * (piece + gap), (i / 2) * (piece + gap), piece);
}

// The launcher icon of the installed web site: the four pieces on the page's
// background, in the middle 60 % of the square: launchers that cut the icon
// to a circle or a rounded square keep them whole.
void DrawWebIcon(Canvas& c) {
    const double size = c.Width();
    cairo_t* cr = c.Cr();
    cairo_set_source_rgb(cr, 0x1c / 255.0, 0x24 / 255.0, 0x30 / 255.0);
    cairo_paint(cr);
    const double inner = size * 0.6;
    const double gap = size / 48;
    const double piece = (inner - gap) / 2;
    const double at = (size - inner) / 2;
    const int colours[4] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i)
        DrawPiece(cr, kDefaultSkin, colours[i], false, at + (i % 2) * (piece + gap), at + (i / 2) * (piece + gap),
                  piece);
}

}  // namespace

void WriteIcons(Output& out) {
    Canvas large(32, 32);
    DrawIcon(large);
    Canvas small(16, 16);
    DrawIcon(small);
    out.Raw("icons/large.ico", EncodeIco(large.Width(), large.Height(), BgraBottomUp(large)));
    out.Raw("icons/small.ico", EncodeIco(small.Width(), small.Height(), BgraBottomUp(small)));
    // 32 bits with alpha, which SDL loads with its transparency.
    out.Raw("icons/icon32.bmp", EncodeBmp32(large.Width(), large.Height(), BgraBottomUp(large)));
    // The desktop's application icons, at the sizes of the hicolor theme.
    for (int size : kDesktopIconSizes) {
        Canvas icon(size, size);
        DrawIcon(icon);
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        out.Png("icons/hicolor/" + folder + "/apps/brixel.png", icon);
    }
    for (int size : kWebIconSizes) {
        Canvas icon(size, size);
        DrawWebIcon(icon);
        out.Png("icons/web/brixel-" + std::to_string(size) + ".png", icon);
    }
    if (out.Previewing()) {
        out.Preview("icons_large", Flatten(large, Hex(0xA7D7FF), false));
        out.Preview("icons_small", Flatten(small, Hex(0xA7D7FF), false));
    }
}

}  // namespace brixel::artgen
