#include "icons.h"

#include "skins.h"

#include <string>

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

void PutU16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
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

// An icon file holding one 32-bit image with its AND mask.
std::vector<std::uint8_t> EncodeIco(const Canvas& c) {
    const int w = c.Width(), h = c.Height();
    const std::vector<std::uint8_t> pixels = BgraBottomUp(c);
    const int maskStride = ((w + 31) / 32) * 4;
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(maskStride) * h, 0);
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x)
            if (pixels[4 * (static_cast<std::size_t>(row) * w + x) + 3] < 128)
                mask[static_cast<std::size_t>(row) * maskStride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));

    const std::uint32_t imageBytes = static_cast<std::uint32_t>(40 + pixels.size() + mask.size());
    std::vector<std::uint8_t> out;
    PutU16(out, 0);
    PutU16(out, 1);  // icon
    PutU16(out, 1);  // one image
    out.push_back(static_cast<std::uint8_t>(w));
    out.push_back(static_cast<std::uint8_t>(h));
    out.push_back(0);  // no palette
    out.push_back(0);
    PutU16(out, 1);   // planes
    PutU16(out, 32);  // bits per pixel
    PutU32(out, imageBytes);
    PutU32(out, 22);  // the image follows the directory
    PutU32(out, 40);
    PutU32(out, static_cast<std::uint32_t>(w));
    PutU32(out, static_cast<std::uint32_t>(2 * h));  // colour rows and mask rows
    PutU16(out, 1);
    PutU16(out, 32);
    PutU32(out, 0);
    PutU32(out, static_cast<std::uint32_t>(pixels.size() + mask.size()));
    for (int i = 0; i < 4; ++i) PutU32(out, 0);
    out.insert(out.end(), pixels.begin(), pixels.end());
    out.insert(out.end(), mask.begin(), mask.end());
    return out;
}

// A 32-bit BMP with a version 4 header and an explicit alpha mask, which SDL
// loads with its transparency.
std::vector<std::uint8_t> EncodeBmp32(const Canvas& c) {
    const std::vector<std::uint8_t> pixels = BgraBottomUp(c);
    constexpr std::uint32_t kHeader = 108;
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    PutU32(out, static_cast<std::uint32_t>(14 + kHeader + pixels.size()));
    PutU32(out, 0);
    PutU32(out, 14 + kHeader);
    PutU32(out, kHeader);
    PutU32(out, static_cast<std::uint32_t>(c.Width()));
    PutU32(out, static_cast<std::uint32_t>(c.Height()));
    PutU16(out, 1);
    PutU16(out, 32);
    PutU32(out, 3);  // bit fields
    PutU32(out, static_cast<std::uint32_t>(pixels.size()));
    PutU32(out, 2835);
    PutU32(out, 2835);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0x00FF0000);  // red
    PutU32(out, 0x0000FF00);  // green
    PutU32(out, 0x000000FF);  // blue
    PutU32(out, 0xFF000000);  // alpha
    PutU32(out, 0x73524742);  // colour space "sRGB"
    for (int i = 0; i < 12; ++i) PutU32(out, 0);  // end points and gamma, unused for sRGB
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

}  // namespace

void WriteIcons(Output& out) {
    Canvas large(32, 32);
    DrawIcon(large);
    Canvas small(16, 16);
    DrawIcon(small);
    out.Raw("icons/large.ico", EncodeIco(large));
    out.Raw("icons/small.ico", EncodeIco(small));
    out.Raw("icons/icon32.bmp", EncodeBmp32(large));
    // The desktop's application icons, at the sizes of the hicolor theme.
    for (int size : kDesktopIconSizes) {
        Canvas icon(size, size);
        DrawIcon(icon);
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        out.Png("icons/hicolor/" + folder + "/apps/brixel.png", icon);
    }
    if (out.Previewing()) {
        out.Preview("icons_large", Flatten(large, Hex(0xA7D7FF), false));
        out.Preview("icons_small", Flatten(small, Hex(0xA7D7FF), false));
    }
}

}  // namespace brixel::artgen
