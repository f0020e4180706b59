/*
 * Draws through Cairo on premultiplied ARGB surfaces and turns the result into plain RGB bytes.
 * The path helpers only add outlines, which the caller then fills or strokes. A finished Canvas
 * goes through Flatten or FlattenKeyed, which each hand Convert a rule for one pixel, and the
 * resulting Image can go on to BottomUpRows, MakeRecord or WritePng. Measuring and text paths use
 * whatever font the context holds, so UseFont has to come before them on the same context.
 */
#include "canvas.h"

#include <cairo-ft.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace brixel::artgen {
namespace {

// Clamping comes before rounding, so the cast cannot wrap; 0.5 becomes 127.5 and rounds to 128.
std::uint8_t ToByte(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

// One ARGB32 pixel as premultiplied channels 0..255.
struct Premultiplied {
    // Cairo has already multiplied the colours by alpha: white at half coverage is about 128 in
    // all four fields.
    int A, R, G, B;
};

// Cairo keeps an ARGB32 pixel as one native-endian word, so shifts find the channels on any byte
// order. The stride counts bytes, not pixels.
Premultiplied PixelAt(const unsigned char* data, int stride, int x, int y) {
    const auto word = *reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride + 4 * x);
    return {static_cast<int>(word >> 24), static_cast<int>((word >> 16) & 0xFF), static_cast<int>((word >> 8) & 0xFF),
            static_cast<int>(word & 0xFF)};
}

// The colour already carries its alpha, so only the matte is scaled, and 127 rounds the division.
// Black at alpha 128 over matte 200 gives (127 * 200 + 127) / 255 = 100.
std::uint8_t Over(int premultiplied, int alpha, std::uint8_t matte) {
    return static_cast<std::uint8_t>(std::min(255, premultiplied + ((255 - alpha) * matte + 127) / 255));
}

// Calls fn once for each pixel, row by row from the top, and stores the Rgb8 it returns.
template <typename PixelFn>
Image Convert(const Canvas& canvas, PixelFn fn) {
    // Cairo may hold back drawing; the flush must come before the pixel memory is read directly.
    cairo_surface_flush(canvas.Surface());
    const unsigned char* data = cairo_image_surface_get_data(canvas.Surface());
    const int stride = cairo_image_surface_get_stride(canvas.Surface());
    Image out;
    out.Width = canvas.Width();
    out.Height = canvas.Height();
    out.Rgb.resize(3 * static_cast<std::size_t>(out.Width) * out.Height);
    for (int y = 0; y < out.Height; ++y) {
        for (int x = 0; x < out.Width; ++x) {
            const Rgb8 c = fn(PixelAt(data, stride, x, y));
            std::uint8_t* p = out.At(x, y);
            p[0] = c.R;
            p[1] = c.G;
            p[2] = c.B;
        }
    }
    return out;
}

}  // namespace

// Bits above the low 24 are ignored.
Rgb Hex(std::uint32_t rrggbb) {
    return {((rrggbb >> 16) & 0xFF) / 255.0, ((rrggbb >> 8) & 0xFF) / 255.0, (rrggbb & 0xFF) / 255.0};
}

// t = 0 gives a and t = 1 gives b. Values of t outside that range extrapolate; ToByte clamps the
// channels later.
Rgb Mix(Rgb a, Rgb b, double t) { return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t}; }

void SetColour(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.R, c.G, c.B, alpha); }

void AddStop(cairo_pattern_t* p, double offset, Rgb c, double alpha) {
    cairo_pattern_add_color_stop_rgba(p, offset, c.R, c.G, c.B, alpha);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius above half the shorter side would make the corners overlap. For 110 x 48 and r = 30
    // it drops to 24, which gives fully round ends.
    r = std::min({r, w / 2, h / 2});
    constexpr double kPi = std::numbers::pi;
    // Without a new sub-path, the first arc would be joined by a line to any current point.
    cairo_new_sub_path(cr);
    // With y pointing down, growing angles run clockwise. Cairo links each arc to the one before
    // it with a straight line, and those lines form the sides.
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// The first corner lies at angle rotation, where 0 points right. After the new sub-path the first
// line_to acts as a move_to.
void RegularPolygon(cairo_t* cr, double cx, double cy, double r, int sides, double rotation) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < sides; ++i) {
        const double a = rotation + 2 * std::numbers::pi * i / sides;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void Star(cairo_t* cr, double cx, double cy, double outer, double inner, int points) {
    cairo_new_sub_path(cr);
    // Corners alternate between the outer and inner radius, starting with an outer one straight
    // up. Five points make ten corners, 36 degrees apart.
    for (int i = 0; i < 2 * points; ++i) {
        const double a = -std::numbers::pi / 2 + std::numbers::pi * i / points;
        const double r = (i % 2 == 0) ? outer : inner;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void FillVertical(cairo_t* cr, double y0, Rgb top, double y1, Rgb bottom, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    AddStop(p, 0, top, alpha);
    AddStop(p, 1, bottom, alpha);
    cairo_set_source(cr, p);
    // Keeping the path lets the caller stroke or refill the same outline, but it also means the
    // caller must clear it before starting another shape.
    cairo_fill_preserve(cr);
    // This drops only the local reference; the context holds its own while the pattern is its
    // source.
    cairo_pattern_destroy(p);
}

const char* WantedFamily(Face face) { return face == Face::Display ? "URW Gothic" : "DejaVu Sans"; }

// Selects the face on a throwaway canvas and asks the FreeType font behind it for its name, since
// Cairo itself does not report a substitution.
std::string SuppliedFamily(Face face) {
    Canvas c(1, 1);
    UseFont(c.Cr(), face, 12);
    cairo_scaled_font_t* font = cairo_get_scaled_font(c.Cr());
    if (cairo_scaled_font_get_type(font) != CAIRO_FONT_TYPE_FT) return {};
    FT_Face ft = cairo_ft_scaled_font_lock_face(font);
    // The name belongs to the locked face, so it is copied before the unlock.
    std::string family = ft && ft->family_name ? ft->family_name : "";
    cairo_ft_scaled_font_unlock_face(font);
    return family;
}

void UseFont(cairo_t* cr, Face face, double size) {
    const cairo_font_weight_t weight = face == Face::Sans ? CAIRO_FONT_WEIGHT_NORMAL : CAIRO_FONT_WEIGHT_BOLD;
    cairo_select_font_face(cr, WantedFamily(face), CAIRO_FONT_SLANT_NORMAL, weight);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    // Unhinted metrics keep fractional advances instead of rounding them to whole pixels.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_RGB);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

TextBox MeasureText(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return {e.x_advance, e.x_bearing, e.y_bearing, e.width, e.height};
}

void TextPathCentred(cairo_t* cr, const std::string& text, double cx, double cy) {
    const TextBox box = MeasureText(cr, text);
    // The ink box starts at InkLeft and InkTop from the pen, so both are subtracted. With InkLeft
    // 2, InkWidth 40 and cx 100 the pen goes to 78 and the ink covers 80 to 120.
    cairo_move_to(cr, cx - box.InkLeft - box.InkWidth / 2, cy - box.InkTop - box.InkHeight / 2);
    cairo_text_path(cr, text.c_str());
}

void TextPathBaseline(cairo_t* cr, const std::string& text, double cx, double baseline) {
    const TextBox box = MeasureText(cr, text);
    cairo_move_to(cr, cx - box.Width / 2, baseline);
    cairo_text_path(cr, text.c_str());
}

// The context is created from the surface, so surface_ must stay declared before cr_ in the class.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    // Cairo reports a failed creation through the status, not through a null pointer.
    assert(cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS && "canvas allocation failed");
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::Paint(const Canvas& other, double x, double y, double alpha) {
    // Save and restore keep the new source from leaking into the next drawing on this context.
    cairo_save(cr_);
    cairo_set_source_surface(cr_, other.surface_, x, y);
    cairo_paint_with_alpha(cr_, alpha);
    cairo_restore(cr_);
}

Rgb8 ToRgb8(Rgb c) { return {ToByte(c.R), ToByte(c.G), ToByte(c.B)}; }

// Red 0xF5, green 0xB2, blue 0x1B give 0x00F5B21B.
std::uint32_t KeyWord(Rgb8 c) {
    return static_cast<std::uint32_t>(c.B) | (static_cast<std::uint32_t>(c.G) << 8) |
           (static_cast<std::uint32_t>(c.R) << 16);
}

Image Flatten(const Canvas& canvas, Rgb matte, bool avoidBlack) {
    const Rgb8 m = ToRgb8(matte);
    return Convert(canvas, [&](Premultiplied p) {
        Rgb8 c{Over(p.R, p.A, m.R), Over(p.G, p.A, m.G), Over(p.B, p.A, m.B)};
        if (avoidBlack && c == Rgb8{}) c = {1, 1, 1};
        return c;
    });
}

Image FlattenKeyed(const Canvas& canvas, Rgb matte, Rgb8 key, int alphaThreshold) {
    const Rgb8 m = ToRgb8(matte);
    return Convert(canvas, [&](Premultiplied p) {
        // Decided on coverage alone, before compositing, so a threshold of 0 leaves no pixel as
        // key.
        if (p.A < alphaThreshold) return key;
        Rgb8 c{Over(p.R, p.A, m.R), Over(p.G, p.A, m.G), Over(p.B, p.A, m.B)};
        // Tested after compositing, because blending with the matte can itself produce the key.
        // Green at 255 steps down, as adding one would wrap to 0.
        if (c == key) c.G = static_cast<std::uint8_t>(c.G == 255 ? 254 : c.G + 1);
        return c;
    });
}

std::vector<std::uint8_t> BottomUpRows(const Image& image) {
    const std::int32_t stride = RowStride(image.Width, 24);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride) * image.Height, 0);
    for (int y = 0; y < image.Height; ++y) {
        // The top picture row lands last in the buffer. Padding bytes keep the zeros from the
        // constructor.
        std::uint8_t* row = &rows[static_cast<std::size_t>(image.Height - 1 - y) * stride];
        for (int x = 0; x < image.Width; ++x) {
            const std::uint8_t* p = image.At(x, y);
            row[3 * x + 0] = p[2];
            row[3 * x + 1] = p[1];
            row[3 * x + 2] = p[0];
        }
    }
    return rows;
}

// The key must be the one the image was flattened with, or its background will not match the
// record.
ClipBitmapRecord MakeRecord(const Image& image, Rgb8 key) {
    ClipBitmapRecord record;
    record.Width = image.Width;
    record.Height = image.Height;
    record.ColourKey = KeyWord(key);
    record.Pixels = BottomUpRows(image);
    return record;
}

bool WritePng(const Image& image, const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.Width, image.Height);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.Height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < image.Width; ++x) {
            const std::uint8_t* p = image.At(x, y);
            row[x] = (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
        }
    }
    // Tells Cairo that the pixels were changed directly, so it does not rely on older state when
    // writing.
    cairo_surface_mark_dirty(s);
    const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

}  // namespace brixel::artgen
