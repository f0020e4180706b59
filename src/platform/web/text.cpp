// Text drawn by the browser: platform.h's MeasureText and DrawTextRun with
// the faces the page ships (Liberation Sans regular and bold, metric
// compatible with "Arial"; every face name maps to them).
//
// The rules are those of the desktop text service (platform/text): a
// positive height is the cell height (the face's Windows ascent + descent),
// weights of 600 and more are bold, a non-zero width stretches the face to
// that average character width, no kerning, and a text's width is the sum of
// its characters' whole-pixel advances. The page measures a font's 256
// advances once; a run is drawn white on black into the page's scratch
// canvas, character by character at those advances, and its grey levels
// blend the foreground into the surface.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/web/backend.h"

namespace brixel::web {
namespace {

// Liberation Sans 1.07 (fonts-liberation), in font units.
constexpr double kUnitsPerEm = 2048;
constexpr double kWinAscent = 1854;
constexpr double kWinDescent = 434;
struct FaceMetrics {
    double AverageWidth;
    double UnderlinePosition;  // centre of the stroke above the baseline
    double UnderlineThickness;
};
constexpr FaceMetrics kRegular{1208, -67 - 150 / 2, 150};
constexpr FaceMetrics kBold{1255, -2 - 215 / 2, 215};

constexpr int kDefaultCellHeight = 16;
// Larger fonts are refused, as on the desktop.
constexpr int kMaxPixelSize = 4096;

struct SizedFont {
    std::string Css;  // the canvas font
    double ScaleX = 1;
    int Cell = 0;
    int Ascent = 0;
    int UnderlineTop = 0;
    int UnderlineThickness = 1;
    std::array<int, 256> Advances{};
};

using Key = std::tuple<int, int, bool, bool>;  // height, width, bold, italic

struct Cache {
    std::mutex Lock;
    std::map<Key, std::unique_ptr<SizedFont>> Fonts;
    std::vector<std::uint8_t> Coverage;
};

Cache& C() {
    static auto& cache = *new Cache;
    return cache;
}

// The font for a described one, made on first use; nullptr when it cannot be had.
// Cache lock held.
const SizedFont* Font(const FontSpec& wanted) {
    const int height = wanted.Height == 0 ? kDefaultCellHeight : wanted.Height;
    if (height > kMaxPixelSize || height < -kMaxPixelSize || wanted.Width > kMaxPixelSize ||
        wanted.Width < -kMaxPixelSize)
        return nullptr;
    const bool bold = wanted.Weight >= 600;
    const Key key{height, wanted.Width, bold, wanted.Italic != 0};
    auto& slot = C().Fonts[key];
    if (slot) return slot.get();
    auto font = std::make_unique<SizedFont>();
    const FaceMetrics& face = bold ? kBold : kRegular;
    double em = 0;
    if (height > 0) {
        font->Cell = height;
        em = height * kUnitsPerEm / (kWinAscent + kWinDescent);
        font->Ascent = static_cast<int>(std::lround(kWinAscent * height / (kWinAscent + kWinDescent)));
    } else {
        em = -height;
        font->Ascent = static_cast<int>(std::lround(kWinAscent * em / kUnitsPerEm));
        font->Cell = font->Ascent + static_cast<int>(std::lround(kWinDescent * em / kUnitsPerEm));
    }
    font->Cell = std::max(font->Cell, 1);
    font->Ascent = std::clamp(font->Ascent, 0, font->Cell);
    if (wanted.Width != 0) font->ScaleX = std::abs(wanted.Width) * kUnitsPerEm / face.AverageWidth / em;
    const double scale = em / kUnitsPerEm;
    font->UnderlineThickness =
        std::clamp(static_cast<int>(std::lround(face.UnderlineThickness * scale)), 1, font->Cell);
    font->UnderlineTop = std::clamp(
        font->Ascent - static_cast<int>(std::lround(face.UnderlinePosition * scale)) -
            font->UnderlineThickness / 2,
        0, font->Cell - font->UnderlineThickness);
    char css[96];
    std::snprintf(css, sizeof css, "%s%s%.4fpx BrixelSans", wanted.Italic ? "italic " : "",
                  bold ? "bold " : "", em);
    font->Css = css;
    std::array<float, 256> advances{};
    brixel_web_advances(font->Css.c_str(), font->ScaleX, advances.data());
    for (int i = 0; i < 256; ++i)
        font->Advances[i] = std::max(0, static_cast<int>(std::lround(advances[i])));
    slot = std::move(font);
    return slot.get();
}

int Width(const SizedFont& font, std::string_view text) {
    int width = 0;
    for (const char c : text) width += font.Advances[static_cast<std::uint8_t>(c)];
    return width;
}

void Fill(platform::Surface& s, const platform::IntRect& r, std::uint32_t colour) {
    for (int y = r.Top; y < r.Bottom; ++y) {
        std::uint8_t* p = s.Bits + static_cast<std::size_t>(s.Height - 1 - y) * s.Stride +
                          static_cast<std::size_t>(3) * r.Left;
        for (int x = r.Left; x < r.Right; ++x, p += 3) {
            p[0] = static_cast<std::uint8_t>(colour >> 16);
            p[1] = static_cast<std::uint8_t>(colour >> 8);
            p[2] = static_cast<std::uint8_t>(colour);
        }
    }
}

platform::IntRect Intersect(const platform::IntRect& a, const platform::IntRect& b) {
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
}

}  // namespace
}  // namespace brixel::web

namespace brixel::platform {

bool MeasureText(std::string_view text, const FontSpec& font, TextExtent& extent) {
    std::lock_guard lock(web::C().Lock);
    const web::SizedFont* f = web::Font(font);
    if (!f) {
        extent = {};
        return false;
    }
    extent = {web::Width(*f, text), f->Cell};
    return true;
}

void DrawTextRun(Surface& surface, std::string_view text, const FontSpec& font, int x, int y,
                 const IntRect& clip, bool opaque, std::uint32_t background,
                 std::uint32_t foreground) {
    if (text.empty() || !surface.Bits || surface.Width <= 0 || surface.Height <= 0) return;
    std::lock_guard lock(web::C().Lock);
    const web::SizedFont* f = web::Font(font);
    if (!f) return;
    const IntRect visible = web::Intersect(clip, {0, 0, surface.Width, surface.Height});
    if (visible.Left >= visible.Right || visible.Top >= visible.Bottom) return;
    const int width = web::Width(*f, text);
    if (opaque) {
        const IntRect cell = web::Intersect(visible, {x, y, x + width, y + f->Cell});
        if (cell.Left < cell.Right && cell.Top < cell.Bottom) web::Fill(surface, cell, background);
    }
    // Glyphs may reach past their advances and their cell (italics, accents).
    const int pad = f->Cell / 2 + 2;
    const IntRect area =
        web::Intersect(visible, {x - pad, y - pad, x + width + pad, y + f->Cell + pad});
    if (area.Left >= area.Right || area.Top >= area.Bottom) return;

    std::vector<std::int32_t> xs(text.size());
    int pen = x - area.Left;
    for (std::size_t i = 0; i < text.size(); ++i) {
        xs[i] = pen;
        pen += f->Advances[static_cast<std::uint8_t>(text[i])];
    }
    std::vector<std::uint8_t>& coverage = web::C().Coverage;
    coverage.assign(static_cast<std::size_t>(area.Width()) * area.Height(), 0);
    brixel_web_text(f->Css.c_str(), f->ScaleX, reinterpret_cast<const std::uint8_t*>(text.data()),
                    xs.data(), static_cast<std::int32_t>(text.size()), y + f->Ascent - area.Top,
                    area.Width(), area.Height(), coverage.data());
    if (font.Underline) {
        const IntRect line = web::Intersect(
            area, {x, y + f->UnderlineTop, x + width, y + f->UnderlineTop + f->UnderlineThickness});
        for (int ly = line.Top; ly < line.Bottom; ++ly)
            for (int lx = line.Left; lx < line.Right; ++lx)
                coverage[static_cast<std::size_t>(ly - area.Top) * area.Width() + (lx - area.Left)] = 255;
    }
    const std::uint8_t fg[3] = {static_cast<std::uint8_t>(foreground >> 16),
                                static_cast<std::uint8_t>(foreground >> 8),
                                static_cast<std::uint8_t>(foreground)};
    for (int py = area.Top; py < area.Bottom; ++py) {
        const std::uint8_t* cover = coverage.data() + static_cast<std::size_t>(py - area.Top) * area.Width();
        std::uint8_t* p = surface.Bits + static_cast<std::size_t>(surface.Height - 1 - py) * surface.Stride +
                          static_cast<std::size_t>(3) * area.Left;
        for (int px = area.Left; px < area.Right; ++px, ++cover, p += 3) {
            const unsigned a = *cover;
            if (a == 0) continue;
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<std::uint8_t>((fg[k] * a + p[k] * (255 - a) + 127) / 255);
        }
    }
}

}  // namespace brixel::platform
