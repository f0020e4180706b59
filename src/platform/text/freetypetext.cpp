/*
 * Measures and draws single runs of text with FreeType into bottom-up surfaces of three bytes a
 * pixel. A FontSpec is reduced to a key, and the key leads to a cached sized font or to a new one
 * opened from the file fontconfig names. DrawRun cuts the clip to the surface, then paints
 * background, glyphs and underline in that order, later ones over earlier ones. Measuring and
 * drawing share one lock, because both may change the caches.
 */
#include "platform/text/textservice.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include "platform/text/facematch.h"
#include "platform/text/sizedfont.h"

namespace brixel {

namespace {

using fonts::FaceFile;
using fonts::GlyphImage;
using fonts::SizedFont;

// Longest face name a FontSpec holds; the 20th byte is its terminator even when
// a caller filled it.
constexpr std::size_t kMaxFaceLength = 19;
// Sized fonts kept at once; the cache starts over when a program uses more.
constexpr std::size_t kMaxSizedFonts = 64;

// What makes two FontSpecs render alike: the colour, escapement and orientation
// do not count, and weights only count as bold or not.
struct FontKey {
    // Zero-filled, since comparison and hash cover the whole array, including the bytes after the
    // name.
    std::array<char, kMaxFaceLength + 1> Face{};
    std::int32_t Height = 0;
    std::int32_t Width = 0;
    bool Bold = false;
    bool Italic = false;

    bool operator==(const FontKey&) const = default;
};

// Mixes in each field that operator== compares, so equal keys hash alike; a field added to FontKey
// belongs here too if the hash is to tell it apart.
struct FontKeyHash {
    std::size_t operator()(const FontKey& key) const {
        std::size_t hash = 1469598103934665603ull;
        const auto mix = [&hash](std::uint64_t value) { hash = (hash ^ value) * 1099511628211ull; };
        for (char c : key.Face) {
            mix(static_cast<unsigned char>(c));
        }
        mix(static_cast<std::uint32_t>(key.Height));
        mix(static_cast<std::uint32_t>(key.Width));
        mix(key.Bold ? 1 : 0);
        mix(key.Italic ? 1 : 0);
        return hash;
    }
};

FontKey MakeKey(const FontSpec& font) {
    FontKey key;
    // Copies at most 19 bytes, so the last byte stays zero and Open can read the name as a C
    // string.
    std::memcpy(key.Face.data(), font.Face, strnlen(font.Face, kMaxFaceLength));
    key.Height = font.Height;
    key.Width = font.Width;
    // Weights 600 and 700 share one cached font, as do 400 and 500.
    key.Bold = font.Weight >= 600;
    key.Italic = font.Italic != 0;
    return key;
}

struct Rgb {
    std::uint8_t Blue, Green, Red;
};

// Colours are 0x00BBGGRR: 0x00FF8000 gives blue 255, green 128, red 0.
Rgb Unpack(std::uint32_t colour) {
    return {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
            static_cast<std::uint8_t>(colour)};
}

// The visible part of a surface: the clip rectangle cut to the surface bounds.
struct Target {
    Surface& Image;
    std::int64_t Left, Top, Right, Bottom;

    // Rows are stored bottom first: in a surface 10 high, y = 0 is stored row 9. Nothing is
    // checked here, so callers clip before they touch the pixel.
    std::uint8_t* Pixel(std::int64_t x, std::int64_t y) const {
        const std::int64_t row = Image.Height - 1 - y;
        return Image.Bits + row * Image.Stride + x * 3;
    }

    // Right and bottom are exclusive. A rectangle wholly outside the target leaves an empty range,
    // and nothing is written.
    void Fill(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, Rgb colour) const {
        left = std::max(left, Left);
        top = std::max(top, Top);
        right = std::min(right, Right);
        bottom = std::min(bottom, Bottom);
        for (std::int64_t y = top; y < bottom; ++y) {
            std::uint8_t* pixel = Pixel(left, y);
            for (std::int64_t x = left; x < right; ++x, pixel += 3) {
                pixel[0] = colour.Blue;
                pixel[1] = colour.Green;
                pixel[2] = colour.Red;
            }
        }
    }

    // Blends the glyph's coverage with its top-left pixel at (left, top).
    void Blend(const GlyphImage& glyph, std::int64_t left, std::int64_t top, Rgb colour) const {
        // Cuts the glyph to the target in glyph coordinates: with Top 0 and the glyph placed at
        // top = -3, drawing starts at its row 3.
        const std::int64_t firstRow = std::max<std::int64_t>(0, Top - top);
        const std::int64_t endRow = std::min<std::int64_t>(glyph.Rows, Bottom - top);
        const std::int64_t firstColumn = std::max<std::int64_t>(0, Left - left);
        const std::int64_t endColumn = std::min<std::int64_t>(glyph.Width, Right - left);
        for (std::int64_t row = firstRow; row < endRow; ++row) {
            const std::uint8_t* coverage = glyph.Coverage.data() + row * glyph.Width;
            std::uint8_t* pixel = Pixel(left + firstColumn, top + row);
            for (std::int64_t column = firstColumn; column < endColumn; ++column, pixel += 3) {
                const unsigned alpha = coverage[column];
                // The shortcuts for 0 and 255 give the same result as the formula below, without
                // the divisions.
                if (alpha == 0) {
                    continue;
                }
                if (alpha == 255) {
                    pixel[0] = colour.Blue;
                    pixel[1] = colour.Green;
                    pixel[2] = colour.Red;
                    continue;
                }
                const auto mix = [alpha](unsigned under, unsigned over) {
                    // Adding 127 rounds to the nearest value: black over 200 at alpha 128 is 25400
                    // / 255 = 99.6, stored as 100.
                    return static_cast<std::uint8_t>((under * (255 - alpha) + over * alpha + 127) / 255);
                };
                pixel[0] = mix(pixel[0], colour.Blue);
                pixel[1] = mix(pixel[1], colour.Green);
                pixel[2] = mix(pixel[2], colour.Red);
            }
        }
    }
};

}  // namespace

// None of these methods locks. The caller holds Mutex from before Find until it has finished with
// the returned font, because another Find may empty the cache and destroy that font.
struct FontCache::Impl {
    std::mutex Mutex;
    FT_Library Library = nullptr;
    fonts::FaceMatcher Matcher;
    // Face files by (name, bold, italic); nullopt when fontconfig found nothing.
    std::map<std::tuple<std::string, bool, bool>, std::optional<FaceFile>> Faces;
    // Null entries remember fonts that cannot be made.
    std::unordered_map<FontKey, std::unique_ptr<SizedFont>, FontKeyHash> Fonts;
    // The last font found, so that repeated calls with one font skip the hash lookup. LastFont
    // points into Fonts and does not own.
    FontKey LastKey;
    SizedFont* LastFont = nullptr;

    Impl() {
        if (FT_Init_FreeType(&Library) != 0) {
            Library = nullptr;
            return;
        }
        // The classic TrueType interpreter hints stems horizontally too, which
        // gives crisp whole-pixel stems and hinted advances, as the Windows
        // renderer does for antialiased text.
        FT_UInt interpreter = TT_INTERPRETER_VERSION_35;
        // The result is ignored: a FreeType build without this interpreter keeps its default.
        FT_Property_Set(Library, "truetype", "interpreter-version", &interpreter);
    }

    ~Impl() {
        // The fonts were made with Library and must go before it. Left to themselves, the members
        // would be destroyed only after this body, when the library is already gone.
        Fonts.clear();
        if (Library != nullptr) {
            FT_Done_FreeType(Library);
        }
    }

    // A new entry starts as nullopt and stays so when the match fails, so fontconfig is asked once
    // for each name and style. The returned pointer stays good as the map grows, since std::map
    // does not move its entries.
    const FaceFile* Resolve(const std::string& name, bool bold, bool italic) {
        auto [it, inserted] = Faces.try_emplace({name, bold, italic});
        if (inserted) {
            FaceFile file;
            if (Matcher.Match(name, bold, italic, file)) {
                it->second = std::move(file);
            }
        }
        return it->second ? &*it->second : nullptr;
    }

    std::unique_ptr<SizedFont> Open(const FontKey& key) {
        const std::string name(key.Face.data());
        std::unique_ptr<SizedFont> font;
        if (const FaceFile* file = Resolve(name, key.Bold, key.Italic)) {
            font = std::make_unique<SizedFont>(Library, *file, key.Height, key.Width);
        }
        // A matched file FreeType cannot use still leaves the default face.
        if ((font == nullptr || !font->Valid()) && !name.empty()) {
            // The empty name stands for the default face; when the name was empty from the start,
            // this second try would only repeat the first.
            if (const FaceFile* file = Resolve(std::string(), key.Bold, key.Italic)) {
                font = std::make_unique<SizedFont>(Library, *file, key.Height, key.Width);
            }
        }
        // An unusable font becomes null, so callers need to test only for null.
        if (font != nullptr && !font->Valid()) {
            font.reset();
        }
        return font;
    }

    SizedFont* Find(const FontSpec& font) {
        const FontKey key = MakeKey(font);
        if (LastFont != nullptr && key == LastKey) {
            return LastFont;
        }
        auto it = Fonts.find(key);
        if (it == Fonts.end()) {
            if (Fonts.size() >= kMaxSizedFonts) {
                // The 65th distinct key empties the cache, and LastFont dangles until it is set
                // again below. Faces is kept, so reopening a font does not ask fontconfig again.
                Fonts.clear();
            }
            // A null result is stored too, and counts towards the limit.
            it = Fonts.emplace(key, Open(key)).first;
        }
        LastKey = key;
        LastFont = it->second.get();
        return LastFont;
    }
};

FontCache::FontCache() : impl_(std::make_unique<Impl>()) {}

// Defined here, where Impl is complete, as unique_ptr needs for deleting it.
FontCache::~FontCache() = default;

TextExtent FontCache::Measure(std::string_view text, const FontSpec& font) {
    std::lock_guard lock(impl_->Mutex);
    SizedFont* sized = impl_->Find(font);
    if (sized == nullptr) {
        return {};
    }
    const std::int64_t width = sized->TextWidth(text);
    // The width is summed in 64 bits and capped at INT_MAX; the height is the font's cell height,
    // whatever the text.
    return {static_cast<int>(std::min<std::int64_t>(width, INT_MAX)), sized->CellHeight()};
}

void FontCache::DrawRun(Surface& surface, std::string_view text, const FontSpec& font, int x, int y,
                        const IntRect& clip, bool opaque, std::uint32_t background,
                        std::uint32_t foreground) {
    if (text.empty() || surface.Bits == nullptr || surface.Width <= 0 || surface.Height <= 0 ||
        surface.Stride < static_cast<std::int64_t>(surface.Width) * 3) {
        return;
    }
    // Target's pixel access relies on this cut: a clip reaching past the surface must not lead to
    // writes outside it.
    const Target target{surface, std::max(clip.Left, 0), std::max(clip.Top, 0),
                        std::min(clip.Right, surface.Width), std::min(clip.Bottom, surface.Height)};
    if (target.Left >= target.Right || target.Top >= target.Bottom) {
        return;
    }

    std::lock_guard lock(impl_->Mutex);
    SizedFont* sized = impl_->Find(font);
    if (sized == nullptr) {
        return;
    }
    const std::int64_t width = sized->TextWidth(text);
    const Rgb colour = Unpack(foreground);
    if (opaque) {
        // Covers the advance width by the cell height, before the glyphs. Parts of glyphs that
        // reach beyond this box are still drawn, but over the old pixels.
        target.Fill(x, y, x + width, static_cast<std::int64_t>(y) + sized->CellHeight(), Unpack(background));
    }
    const std::int64_t baseline = static_cast<std::int64_t>(y) + sized->Ascent();
    std::int64_t pen = x;
    for (unsigned char c : text) {
        // Glyphs may reach left of their pen, but never by a whole cell.
        if (pen - sized->CellHeight() >= target.Right) {
            // Ends only the glyph loop; the underline below still gets its full width.
            break;
        }
        const GlyphImage& glyph = sized->Glyph(c);
        if (!glyph.Coverage.empty()) {
            // Top counts upwards from the baseline: with the baseline at y = 20 and Top = 12, the
            // first glyph row lands on y = 8.
            target.Blend(glyph, pen + glyph.Left, baseline - glyph.Top, colour);
        }
        // Also moves past characters without coverage, which draw nothing but take up room.
        pen += sized->Advance(c);
    }
    if (font.Underline != 0) {
        const std::int64_t top = static_cast<std::int64_t>(y) + sized->UnderlineTop();
        target.Fill(x, top, x + width, top + sized->UnderlineThickness(), colour);
    }
}

// Built on the first call, which C++ makes safe between threads; users of this instance share its
// fonts and its lock.
FontCache& SharedFontCache() {
    static FontCache cache;
    return cache;
}

}  // namespace brixel
