// The text service of textservice.h on GDI, for Windows builds.
//
// A FontSpec follows LOGFONT's rules, so it becomes a GDI font directly
// (CreateFontW: a positive height is the cell height, weights are GDI
// weights). Text is Windows-1252 and is converted to UTF-16 for the wide
// calls. Widths come from GetTextExtentPoint32W, the cell height from the
// font's metrics (for a positive height, the height asked for).
//
// GDI cannot draw into memory the caller owns, so a run is drawn white on
// black into a private 32-bit DIB section with an antialiased (greyscale, not
// ClearType) font; each pixel's grey level is then the glyph coverage, and the
// foreground colour is blended into the caller's surface by it. Fonts are
// created once per description and kept; one lock guards the drawing context,
// the scratch section and the font table, so any thread may measure or draw.

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/text/textservice.h"

namespace brixel {
namespace {

// Larger heights and widths (either sign) make no font: GDI would make one,
// but its runs would be absurdly large.
constexpr std::int32_t kMaxPixelSize = 4096;
// Past this many fonts the table starts again, so that a caller cycling
// through sizes cannot exhaust GDI's objects.
constexpr std::size_t kMaxFonts = 64;

// The FontSpec fields that make a distinct GDI font (not the colour).
using FontKey = std::tuple<std::string, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                           std::int32_t, std::uint8_t, std::uint8_t>;

FontKey KeyOf(const FontSpec& font) {
    const std::size_t faceLength = strnlen(font.Face, sizeof font.Face - 1);
    return {std::string(font.Face, faceLength), font.Height, font.Weight, font.Width,
            font.Escapement, font.Orientation, font.Italic, font.Underline};
}

std::wstring Widen(std::string_view text) {
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(1252, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    if (length > 0)
        MultiByteToWideChar(1252, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            length);
    return wide;
}

}  // namespace

struct FontCache::Impl {
    std::mutex Lock;
    HDC Dc = nullptr;
    std::map<FontKey, HFONT> Fonts;  // nullptr remembers a font that could not be made
    std::map<HFONT, int> CellHeights;
    // The scratch section: top-down 32-bit pixels, ScratchWidth x ScratchHeight.
    HBITMAP Scratch = nullptr;
    HGDIOBJ OriginalBitmap = nullptr;
    std::uint32_t* ScratchBits = nullptr;
    int ScratchWidth = 0;
    int ScratchHeight = 0;

    Impl() {
        Dc = CreateCompatibleDC(nullptr);
        if (Dc) {
            SetBkMode(Dc, TRANSPARENT);
            SetTextAlign(Dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
            SetTextColor(Dc, RGB(255, 255, 255));
        }
    }

    ~Impl() {
        if (Dc) {
            if (OriginalBitmap) SelectObject(Dc, OriginalBitmap);
            SelectObject(Dc, GetStockObject(SYSTEM_FONT));
            DeleteDC(Dc);
        }
        if (Scratch) DeleteObject(Scratch);
        for (auto& [key, font] : Fonts)
            if (font) DeleteObject(font);
    }


    // The font of a description, selected into the context; nullptr when GDI
    // cannot make it. Lock held.
    HFONT Select(const FontSpec& wanted) {
        if (!Dc) return nullptr;
        if (wanted.Height > kMaxPixelSize || wanted.Height < -kMaxPixelSize ||
            wanted.Width > kMaxPixelSize || wanted.Width < -kMaxPixelSize)
            return nullptr;
        const FontKey key = KeyOf(wanted);
        auto found = Fonts.find(key);
        if (found == Fonts.end()) {
            if (Fonts.size() >= kMaxFonts) ForgetFonts();
            const std::wstring face = Widen(std::get<0>(key));
            HFONT font = CreateFontW(wanted.Height, wanted.Width, wanted.Escapement, wanted.Orientation,
                                     wanted.Weight, wanted.Italic, wanted.Underline, FALSE,
                                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                     ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                     face.c_str());
            found = Fonts.emplace(key, font).first;
            if (font) {
                SelectObject(Dc, font);
                // A positive height asks for that cell height; the font's
                // own metrics may round it a pixel away (wine's do), and
                // layouts must not depend on the rasteriser, so it is taken
                // as asked. Other heights get the font's real cell height.
                TEXTMETRICW metrics{};
                CellHeights[font] = wanted.Height > 0                      ? wanted.Height
                                    : GetTextMetricsW(Dc, &metrics) ? metrics.tmHeight
                                                                    : 0;
            }
        }
        if (found->second) SelectObject(Dc, found->second);
        return found->second;
    }

    // Deletes every font; lock held.
    void ForgetFonts() {
        SelectObject(Dc, GetStockObject(SYSTEM_FONT));
        for (auto& [key, font] : Fonts)
            if (font) DeleteObject(font);
        Fonts.clear();
        CellHeights.clear();
    }

    // Width of the text in the selected font; lock held.
    int WidthOf(const std::wstring& text) {
        if (text.empty()) return 0;
        SIZE size{};
        if (!GetTextExtentPoint32W(Dc, text.c_str(), static_cast<int>(text.size()), &size))
            return 0;
        return size.cx;
    }

    // Makes the scratch section at least width x height; lock held.
    bool EnsureScratch(int width, int height) {
        if (Scratch && width <= ScratchWidth && height <= ScratchHeight) return true;
        const int w = std::max(width, ScratchWidth);
        const int h = std::max(height, ScratchHeight);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(Dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!section || !bits) {
            if (section) DeleteObject(section);
            return false;
        }
        HGDIOBJ previous = SelectObject(Dc, section);
        if (!OriginalBitmap) OriginalBitmap = previous;
        if (Scratch) DeleteObject(Scratch);
        Scratch = section;
        ScratchBits = static_cast<std::uint32_t*>(bits);
        ScratchWidth = w;
        ScratchHeight = h;
        return true;
    }
};

FontCache::FontCache() : impl_(std::make_unique<Impl>()) {}
FontCache::~FontCache() = default;

TextExtent FontCache::Measure(std::string_view text, const FontSpec& font) {
    std::lock_guard lock(impl_->Lock);
    HFONT selected = impl_->Select(font);
    if (!selected) return {};
    return {impl_->WidthOf(Widen(text)), impl_->CellHeights[selected]};
}

void FontCache::DrawRun(Surface& surface, std::string_view text, const FontSpec& font, int x,
                        int y, const IntRect& clip, bool opaque, std::uint32_t background,
                        std::uint32_t foreground) {
    if (text.empty() || !surface.Bits || surface.Width <= 0 || surface.Height <= 0) return;
    std::lock_guard lock(impl_->Lock);
    Impl& s = *impl_;
    HFONT selected = s.Select(font);
    if (!selected) return;
    const std::wstring wide = Widen(text);
    const int width = s.WidthOf(wide);
    const int height = s.CellHeights[selected];
    if (width <= 0 || height <= 0) return;

    // The part of the run's cell that may change, in surface pixels. Glyphs
    // that overhang their cell (italics) are cut at the cell's edge. In 64
    // bits: the cell's far edges may lie beyond the range of int.
    if (surface.Stride < 3 * surface.Width) return;
    const std::int64_t left = std::max<std::int64_t>({x, clip.Left, 0});
    const std::int64_t top = std::max<std::int64_t>({y, clip.Top, 0});
    const std::int64_t right =
        std::min<std::int64_t>({std::int64_t{x} + width, clip.Right, surface.Width});
    const std::int64_t bottom =
        std::min<std::int64_t>({std::int64_t{y} + height, clip.Bottom, surface.Height});
    if (left >= right || top >= bottom) return;

    const auto row = [&](std::int64_t imageY) {
        const std::int64_t memoryRow = surface.Height - 1 - imageY;
        return surface.Bits + static_cast<std::size_t>(memoryRow) * surface.Stride;
    };
    const std::uint8_t fg[3] = {static_cast<std::uint8_t>(foreground >> 16),
                                static_cast<std::uint8_t>(foreground >> 8),
                                static_cast<std::uint8_t>(foreground)};
    if (opaque) {
        const std::uint8_t bg[3] = {static_cast<std::uint8_t>(background >> 16),
                                    static_cast<std::uint8_t>(background >> 8),
                                    static_cast<std::uint8_t>(background)};
        for (std::int64_t py = top; py < bottom; ++py) {
            std::uint8_t* p = row(py) + 3 * left;
            for (std::int64_t px = left; px < right; ++px, p += 3) std::memcpy(p, bg, 3);
        }
    }

    // The glyphs as coverage: white on black in the scratch section, whose
    // origin stands for the cell's top-left corner.
    if (!s.EnsureScratch(width, height)) return;
    for (int py = 0; py < height; ++py)
        std::fill_n(s.ScratchBits + static_cast<std::size_t>(py) * s.ScratchWidth, width, 0u);
    const RECT cell{0, 0, width, height};
    ExtTextOutW(s.Dc, 0, 0, ETO_CLIPPED, &cell, wide.c_str(), static_cast<UINT>(wide.size()),
                nullptr);
    GdiFlush();  // the section's pixels are read directly next

    for (std::int64_t py = top; py < bottom; ++py) {
        const std::uint32_t* coverage =
            s.ScratchBits + static_cast<std::size_t>(py - y) * s.ScratchWidth + (left - x);
        std::uint8_t* p = row(py) + 3 * left;
        for (std::int64_t px = left; px < right; ++px, ++coverage, p += 3) {
            // Grey levels: the mean of the channels, in case the system
            // rendered sub-pixel coverage anyway.
            const std::uint32_t c = *coverage;
            const unsigned a = ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)) / 3;
            if (a == 0) continue;
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<std::uint8_t>((p[k] * (255 - a) + fg[k] * a + 127) / 255);
        }
    }
}

FontCache& SharedFontCache() {
    // Never destroyed: threads may still draw while static objects are torn down.
    static auto& cache = *new FontCache;
    return cache;
}

}  // namespace brixel
