#pragma once
// Drawing helpers shared by every asset of the generator: colours, a Cairo
// canvas with pinned text settings, and the conversions from a drawn canvas to
// the 24-bit pixels the game reads (opaque, or colour-keyed against the colour
// the picture will stand on).

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "artformats/bmpfile.h"
#include "artformats/clipfile.h"

namespace brixel::artgen {

// A colour with channels from 0 to 1.
struct Rgb {
    double R = 0;
    double G = 0;
    double B = 0;
};

// From a 0xRRGGBB literal (the order people write colours in, not the
// engine's 0x00BBGGRR).
Rgb Hex(std::uint32_t rrggbb);
Rgb Mix(Rgb a, Rgb b, double t);
inline Rgb Lighter(Rgb c, double t) { return Mix(c, Rgb{1, 1, 1}, t); }
inline Rgb Darker(Rgb c, double t) { return Mix(c, Rgb{0, 0, 0}, t); }

void SetColour(cairo_t* cr, Rgb c, double alpha = 1.0);
void AddStop(cairo_pattern_t* p, double offset, Rgb c, double alpha = 1.0);

// Paths.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void RegularPolygon(cairo_t* cr, double cx, double cy, double r, int sides, double rotation);
void Star(cairo_t* cr, double cx, double cy, double outer, double inner, int points);

// Fills the current path with a vertical gradient from top to bottom colour
// between y0 and y1, keeping the path.
void FillVertical(cairo_t* cr, double y0, Rgb top, double y1, Rgb bottom, double alpha = 1.0);

// Text faces. The generator asks for them by family name through Cairo's
// fontconfig lookup; scripts/deps.sh installs the packages that provide them.
enum class Face { Display, Sans, SansBold };

// Selects a face and pixel size (the em size) with antialiasing and hinting
// pinned, so the output does not depend on the user's font configuration.
void UseFont(cairo_t* cr, Face face, double size);

// The family a face asks for, and the family fontconfig actually supplied
// (empty when it cannot be told). They differ when the font is not installed.
const char* WantedFamily(Face face);
std::string SuppliedFamily(Face face);

struct TextBox {
    double Width = 0;    // advance width
    double InkLeft = 0;  // ink bounds relative to the pen origin
    double InkTop = 0;
    double InkWidth = 0;
    double InkHeight = 0;
};
TextBox MeasureText(cairo_t* cr, const std::string& text);

// Adds the outline of a text to the path with its ink centred on (cx, cy).
void TextPathCentred(cairo_t* cr, const std::string& text, double cx, double cy);
// Adds the outline with the pen's baseline at y and the advance centred on cx.
void TextPathBaseline(cairo_t* cr, const std::string& text, double cx, double baseline);

// An ARGB image surface with a context, cleared to transparent.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* Cr() const { return cr_; }
    cairo_surface_t* Surface() const { return surface_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Draws another canvas at (x, y).
    void Paint(const Canvas& other, double x, double y, double alpha = 1.0);

private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// 24-bit pixels, top-down, three bytes red, green, blue per pixel.
struct Image {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgb;

    const std::uint8_t* At(int x, int y) const { return &Rgb[3 * (static_cast<std::size_t>(y) * Width + x)]; }
    std::uint8_t* At(int x, int y) { return &Rgb[3 * (static_cast<std::size_t>(y) * Width + x)]; }
};

struct Rgb8 {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    bool operator==(const Rgb8&) const = default;
};
Rgb8 ToRgb8(Rgb c);

// The engine compares a colour key with a 24-bit pixel read as a
// little-endian word of its blue, green and red bytes.
std::uint32_t KeyWord(Rgb8 c);

// The canvas composited over an opaque matte. With avoidBlack, pure black
// pixels become (1, 1, 1): screens draw with black as their key.
Image Flatten(const Canvas& canvas, Rgb matte, bool avoidBlack);

// Pixels whose coverage is below alphaThreshold (0..255) become the key
// colour; the others are composited over the matte, the colour the picture
// will stand on, so antialiased edges blend into their real surroundings. A
// drawn pixel that happens to equal the key is nudged by one step.
Image FlattenKeyed(const Canvas& canvas, Rgb matte, Rgb8 key, int alphaThreshold);

// Rows as stored in BMP files and clip records: bottom-up, blue-green-red,
// padded to four bytes.
std::vector<std::uint8_t> BottomUpRows(const Image& image);

ClipBitmapRecord MakeRecord(const Image& image, Rgb8 key);

// Writes an image as PNG (for the preview sheets).
bool WritePng(const Image& image, const std::string& path);

}  // namespace brixel::artgen
