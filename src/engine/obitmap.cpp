#include "engine/obitmap.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <new>

#include "artformats/bmpfile.h"
#include "artformats/bytes.h"
#include "budget/loadbudget.h"
#include "engine/artfolder.h"
#include "engine/owindow.h"
#include "platform/platform.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define BRIXEL_SSE2 1
#endif

namespace brixel {
namespace {

constexpr std::uint32_t kExtraInfo = 1036;  // colour masks and a 256-entry palette

// Header of an in-memory bitmap: 40 bytes, then room for masks and palette.
std::vector<std::uint8_t> MakeInfo(std::int32_t width, std::int32_t height, int bits,
                                   std::uint32_t imageSize) {
    std::vector<std::uint8_t> info;
    info.reserve(InfoHeaderSize + kExtraInfo);
    PutInfoHeader(info, {.Width = width, .Height = height, .Bits = static_cast<std::uint16_t>(bits),
                         .ImageSize = imageSize, .PixelsPerMetre = 2816});
    info.resize(InfoHeaderSize + kExtraInfo, 0);
    return info;
}

// Width, height and bit count a loader accepts: anything else would overflow
// a size computation or ask for an absurd amount of memory.
bool SaneGeometry(std::int32_t width, std::int32_t height, std::int32_t bits) {
    if (width < 0 || width > MaxBitmapSide) return false;
    if (height < -MaxBitmapSide || height > MaxBitmapSide) return false;
    if (bits <= 0 || bits > 32) return false;
    return RowStride(width, bits) * std::abs(static_cast<std::int64_t>(height)) <= MaxBitmapBytes;
}

// Bytes a load holds at its peak for the pixels of a picture: the stored rows
// and, when they are not 24-bit, their converted copy (both with their 4
// spare bytes). Only for geometry that SaneGeometry accepts.
std::int64_t PixelPeakBytes(std::int32_t width, std::int32_t height, int storedBits) {
    const std::int64_t rows = std::abs(static_cast<std::int64_t>(height));
    const std::int64_t stored = RowStride(width, storedBits) * rows + 4;
    return storedBits == 24 ? stored : stored + RowStride(width, 24) * rows + 4;
}

// One colour channel of a 16- or 32-bit stored pixel: a run of bits.
struct Channel {
    int Shift = 0;
    int Bits = 0;  // 0: the channel is always 0
};

// The channel of `mask` within a pixel of `pixelBits` bits; false when the
// mask is not one unbroken run of bits inside the pixel.
bool MakeChannel(std::uint32_t mask, int pixelBits, Channel& channel) {
    channel = {};
    if (mask == 0) return true;
    if (pixelBits < 32 && (mask >> pixelBits) != 0) return false;
    const int shift = std::countr_zero(mask);
    const std::uint32_t run = mask >> shift;
    if ((run & (run + 1)) != 0) return false;
    channel.Shift = shift;
    channel.Bits = std::popcount(run);
    return true;
}

// A channel of a stored pixel as 8 bits: wider channels keep their top 8
// bits, narrower ones repeat their bits (5 bits v become v << 3 | v >> 2).
int Channel8(std::uint32_t pixel, const Channel& c) {
    if (c.Bits == 0) return 0;
    const std::uint32_t v = (pixel >> c.Shift) & (0xFFFFFFFFu >> (32 - c.Bits));
    if (c.Bits >= 8) return static_cast<int>(v >> (c.Bits - 8));
    std::uint32_t out = 0;
    int filled = 0;
    for (; filled < 8; filled += c.Bits) out = (out << c.Bits) | v;
    return static_cast<int>(out >> (filled - 8));
}

// How the stored rows of a bitmap are laid out before conversion.
struct StoredLayout {
    int Bits = 24;                          // bits per stored pixel: 1, 4, 8, 16, 24 or 32
    std::int64_t Stride = 0;                // bytes per stored row
    const std::uint8_t* Palette = nullptr;  // 1, 4, 8 bits: 256 entries of blue, green, red, unused
    Channel Red, Green, Blue;               // 16 and 32 bits

    void SetMasks555() {
        Red = {10, 5};
        Green = {5, 5};
        Blue = {0, 5};
    }
    void SetMasks565() {
        Red = {11, 5};
        Green = {5, 6};
        Blue = {0, 5};
    }
};

// The 24-bit colour (0x00RRGGBB) of a 16- or 32-bit stored pixel value.
std::uint32_t WordColour(const StoredLayout& f, std::uint32_t v) {
    return static_cast<std::uint32_t>(Channel8(v, f.Blue) | (Channel8(v, f.Green) << 8) |
                                      (Channel8(v, f.Red) << 16));
}

// The 24-bit colour of pixel x of a stored row; reads only inside the row.
std::uint32_t StoredColour(const StoredLayout& f, const std::uint8_t* row, std::int64_t x) {
    unsigned index = 0;
    switch (f.Bits) {
        case 1: index = (row[x >> 3] >> (7 - (x & 7))) & 1u; break;
        case 4: index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15u; break;
        case 8: index = row[x]; break;
        case 16: return WordColour(f, GetU16(row + 2 * x));
        case 32: return WordColour(f, GetU32(row + 4 * x));
        default: return GetU24(row + 3 * x);
    }
    const std::uint8_t* entry = f.Palette + 4 * index;
    return static_cast<std::uint32_t>(entry[0] | (entry[1] << 8) | (entry[2] << 16));
}

// The stored rows as 24-bit rows (blue, green, red; same row order), padded to
// 4 bytes, plus 4 spare bytes.
std::vector<std::uint8_t> ConvertRows(const StoredLayout& f, const std::uint8_t* stored,
                                      std::int32_t width, std::int64_t rows) {
    const std::int64_t stride = RowStride(width, 24);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(stride * rows) + 4, 0);
    for (std::int64_t y = 0; y < rows; ++y) {
        const std::uint8_t* from = stored + y * f.Stride;
        std::uint8_t* to = out.data() + y * stride;
        for (std::int64_t x = 0; x < width; ++x, to += 3) {
            const std::uint32_t c = StoredColour(f, from, x);
            to[0] = static_cast<std::uint8_t>(c);
            to[1] = static_cast<std::uint8_t>(c >> 8);
            to[2] = static_cast<std::uint8_t>(c >> 16);
        }
    }
    return out;
}

// Replaces the stored rows of `data` by their 24-bit form and makes the info
// header describe them.
void AdoptAs24(BitmapData& data, const StoredLayout& f, std::uint32_t headerSize) {
    data.Pixels = ConvertRows(f, data.Pixels.data(), data.Width,
                              std::abs(static_cast<std::int64_t>(data.Height)));
    const std::int64_t stride = RowStride(data.Width, 24);
    const std::int64_t rows = std::abs(static_cast<std::int64_t>(data.Height));
    data.BitCount = 24;
    data.Stride = static_cast<std::int32_t>(stride);
    std::uint8_t* info = data.Info.data();
    SetU16(info + 14, 24);
    SetU32(info + 16, BmpUncompressed);
    SetU32(info + 20, static_cast<std::uint32_t>(stride * rows));
    SetU32(info + 32, 0);  // colours used
    SetU32(info + 36, 0);  // colours important
    std::fill(data.Info.begin() + headerSize, data.Info.end(), std::uint8_t{0});
}

// Bytes left in a stream from its current position, or -1 when it cannot tell.
std::int64_t Remaining(std::istream& stream) {
    const std::istream::pos_type here = stream.tellg();
    if (here == std::istream::pos_type(-1)) return -1;
    stream.seekg(0, std::ios::end);
    const std::istream::pos_type end = stream.tellg();
    stream.seekg(here);
    if (end == std::istream::pos_type(-1) || !stream) {
        stream.clear();
        stream.seekg(here);
        return -1;
    }
    return static_cast<std::int64_t>(end - here);
}

// Reads up to n bytes; missing bytes stay as they are.
void ReadSome(std::istream& in, std::uint8_t* to, std::size_t n) {
    if (n == 0) return;
    in.read(reinterpret_cast<char*>(to), static_cast<std::streamsize>(n));
}

inline std::uint32_t Load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline int Mix(int s, int d, int t) { return s + ((t * (d - s)) >> 8); }

// 24- and 32-bit pixels in any combination: srcBytes and dstBytes are 3 or 4.
void Blend24(std::uint8_t* d, const std::uint8_t* s, int w, int n, int dstStride, int srcStride,
             int t, std::uint32_t key, int srcBytes, int dstBytes) {
    key &= 0xFFFFFF;
#ifdef BRIXEL_SSE2
    // The key's three bytes repeated over 48 bytes (16 pixels).
    alignas(16) std::uint8_t pattern[48];
    for (int i = 0; i < 48; ++i) pattern[i] = static_cast<std::uint8_t>(key >> (8 * (i % 3)));
    const __m128i keys[3] = {_mm_load_si128(reinterpret_cast<const __m128i*>(pattern)),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(pattern + 16)),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(pattern + 32))};
    const __m128i selector = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
#endif
    for (int row = 0; row < n; ++row, d += dstStride, s += srcStride) {
        if (t == 0 && srcBytes == 3 && dstBytes == 3) {
            // Four pixels (three words) at a time; a group without a keyed
            // pixel is copied whole.
            const std::uint8_t* sp = s;
            std::uint8_t* dp = d;
            int x = 0;
#ifdef BRIXEL_SSE2
            // Sixteen pixels (48 bytes) at a time: a byte compare against the
            // key repeated, then pixel j is keyed when bits 3j..3j+2 are set.
            for (; x + 16 <= w; x += 16, sp += 48, dp += 48) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp + 16));
                const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp + 32));
                const std::uint64_t m =
                    static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, keys[0]))) |
                    (static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, keys[1]))) << 16) |
                    (static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(c, keys[2]))) << 32);
                const std::uint64_t keyed = m & (m >> 1) & (m >> 2) & 0x249249249249ULL;
                if (keyed == 0) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), a);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + 16), b);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + 32), c);
                    continue;
                }
                // Mixed: keep the destination bytes of keyed pixels.
                const std::uint64_t keptBytes = keyed | (keyed << 1) | (keyed << 2);
                const __m128i src[3] = {a, b, c};
                for (int i = 0; i < 3; ++i) {
                    const std::uint64_t bits = (keptBytes >> (16 * i)) & 0xFFFF;
                    const __m128i spread = _mm_set_epi64x(
                        static_cast<long long>((bits >> 8) * 0x0101010101010101ULL),
                        static_cast<long long>((bits & 0xFF) * 0x0101010101010101ULL));
                    const __m128i keep = _mm_cmpeq_epi8(_mm_and_si128(spread, selector), selector);
                    __m128i* to = reinterpret_cast<__m128i*>(dp + 16 * i);
                    const __m128i old = _mm_loadu_si128(to);
                    _mm_storeu_si128(to, _mm_or_si128(_mm_andnot_si128(keep, src[i]),
                                                      _mm_and_si128(keep, old)));
                }
            }
#endif
            for (; x + 4 <= w; x += 4, sp += 12, dp += 12) {
                const std::uint32_t w0 = Load32(sp), w1 = Load32(sp + 4), w2 = Load32(sp + 8);
                const bool k0 = (w0 & 0xFFFFFF) == key;
                const bool k1 = (((w0 >> 24) | (w1 << 8)) & 0xFFFFFF) == key;
                const bool k2 = (((w1 >> 16) | (w2 << 16)) & 0xFFFFFF) == key;
                const bool k3 = (w2 >> 8) == key;
                if (!(k0 | k1 | k2 | k3)) {
                    std::memcpy(dp, sp, 12);
                    continue;
                }
                if (!k0) std::memcpy(dp, sp, 3);
                if (!k1) std::memcpy(dp + 3, sp + 3, 3);
                if (!k2) std::memcpy(dp + 6, sp + 6, 3);
                if (!k3) std::memcpy(dp + 9, sp + 9, 3);
            }
            for (; x < w; ++x, sp += 3, dp += 3)
                if (GetU24(sp) != key) std::memcpy(dp, sp, 3);
            continue;
        }
        const std::uint8_t* sp = s;
        std::uint8_t* dp = d;
        for (int x = 0; x < w; ++x, sp += srcBytes, dp += dstBytes) {
            if (GetU24(sp) == key) continue;
            if (t == 0) {
                dp[0] = sp[0];
                dp[1] = sp[1];
                dp[2] = sp[2];
            } else {
                dp[0] = static_cast<std::uint8_t>(Mix(sp[0], dp[0], t));
                dp[1] = static_cast<std::uint8_t>(Mix(sp[1], dp[1], t));
                dp[2] = static_cast<std::uint8_t>(Mix(sp[2], dp[2], t));
            }
        }
    }
}

void Blend16(std::uint8_t* d, const std::uint8_t* s, int w, int n, int dstStride, int srcStride,
             int t, std::uint32_t key, bool fifteen) {
    const int greenBits = fifteen ? 5 : 6;
    const int greenMask = (1 << greenBits) - 1;
    const int redShift = 5 + greenBits;
    for (int row = 0; row < n; ++row, d += dstStride, s += srcStride) {
        for (int x = 0; x < w; ++x) {
            const std::uint16_t sv = GetU16(s + 2 * x);
            if (sv == key) continue;
            if (t == 0) {
                d[2 * x] = s[2 * x];
                d[2 * x + 1] = s[2 * x + 1];
                continue;
            }
            const std::uint16_t dv = GetU16(d + 2 * x);
            const int b = Mix(sv & 31, dv & 31, t);
            const int g = Mix((sv >> 5) & greenMask, (dv >> 5) & greenMask, t);
            const int r = Mix((sv >> redShift) & 31, (dv >> redShift) & 31, t);
            SetU16(d + 2 * x, static_cast<std::uint16_t>(b | (g << 5) | (r << redShift)));
        }
    }
}

// A 5- or 6-bit channel widened to 8 bits by repeating its top bits, so that
// 0 stays 0 and the largest value becomes 255.
constexpr int Widen(int v, int bits) { return (v << (8 - bits)) | (v >> (2 * bits - 8)); }

struct Colour8 {
    int b, g, r;
};

template <int Bits>
constexpr int PixelBytes() {
    return Bits == 15 || Bits == 16 ? 2 : Bits == 24 ? 3 : 4;
}

template <int Bits>
inline bool IsKey(const std::uint8_t* p, std::uint32_t key) {
    if constexpr (Bits == 15 || Bits == 16)
        return GetU16(p) == key;
    else
        return GetU24(p) == (key & 0xFFFFFF);
}

template <int Bits>
inline Colour8 ReadColour(const std::uint8_t* p) {
    if constexpr (Bits == 15 || Bits == 16) {
        constexpr int greenBits = Bits == 15 ? 5 : 6;
        const int v = GetU16(p);
        return {Widen(v & 31, 5), Widen((v >> 5) & ((1 << greenBits) - 1), greenBits),
                Widen((v >> (5 + greenBits)) & 31, 5)};
    } else {
        return {p[0], p[1], p[2]};
    }
}

template <int Bits>
inline void WriteColour(std::uint8_t* p, Colour8 c) {
    if constexpr (Bits == 15) {
        SetU16(p, static_cast<std::uint16_t>((c.b >> 3) | ((c.g >> 3) << 5) | ((c.r >> 3) << 10)));
    } else if constexpr (Bits == 16) {
        SetU16(p, static_cast<std::uint16_t>((c.b >> 3) | ((c.g >> 2) << 5) | ((c.r >> 3) << 11)));
    } else {
        p[0] = static_cast<std::uint8_t>(c.b);
        p[1] = static_cast<std::uint8_t>(c.g);
        p[2] = static_cast<std::uint8_t>(c.r);
    }
}

// Formats that differ in their channel widths: channels are mixed at 8 bits.
template <int SrcBits, int DstBits>
void BlendMixed(std::uint8_t* d, const std::uint8_t* s, int w, int n, int dstStride,
                int srcStride, int t, std::uint32_t key) {
    constexpr int sb = PixelBytes<SrcBits>(), db = PixelBytes<DstBits>();
    for (int row = 0; row < n; ++row, d += dstStride, s += srcStride) {
        const std::uint8_t* sp = s;
        std::uint8_t* dp = d;
        for (int x = 0; x < w; ++x, sp += sb, dp += db) {
            if (IsKey<SrcBits>(sp, key)) continue;
            Colour8 c = ReadColour<SrcBits>(sp);
            if (t != 0) {
                const Colour8 under = ReadColour<DstBits>(dp);
                c = {Mix(c.b, under.b, t), Mix(c.g, under.g, t), Mix(c.r, under.r, t)};
            }
            WriteColour<DstBits>(dp, c);
        }
    }
}

template <int SrcBits>
void BlendMixedTo(int dstBits, std::uint8_t* d, const std::uint8_t* s, int w, int n,
                  int dstStride, int srcStride, int t, std::uint32_t key) {
    switch (dstBits) {
        case 15: BlendMixed<SrcBits, 15>(d, s, w, n, dstStride, srcStride, t, key); break;
        case 16: BlendMixed<SrcBits, 16>(d, s, w, n, dstStride, srcStride, t, key); break;
        case 24: BlendMixed<SrcBits, 24>(d, s, w, n, dstStride, srcStride, t, key); break;
        case 32: BlendMixed<SrcBits, 32>(d, s, w, n, dstStride, srcStride, t, key); break;
        default: break;
    }
}

// Bytes of one pixel in a format BlendPixels understands, 0 for others.
int BlendBytes(int bitsPerPixel) {
    switch (bitsPerPixel) {
        case 15:
        case 16: return 2;
        case 24: return 3;
        case 32: return 4;
        default: return 0;
    }
}

}  // namespace

std::string ResolveDataPath(const char* name) {
    if (!name || std::strlen(name) < 2) return {};
    std::string n(name);
    const char sep = platform::PathSeparator();
    std::string path;
    // A drive colon or a double backslash makes a name absolute; so does a
    // leading '/' where that is the separator (a POSIX absolute path). A
    // single leading backslash is dropped below.
    if (n.find("\\\\") != std::string::npos || n.find(':') != std::string::npos ||
        (sep == '/' && n.front() == '/')) {
        path = n;
    } else {
        if (n.front() == '\\') n.erase(0, 1);
        path = ArtFolder() + n;
    }
    for (char& c : path)
        if (c == '\\') c = sep;
    return path;
}

void BlendPixels(std::uint8_t* dst, const std::uint8_t* src, int dstX, int dstRow, int x0,
                 int row0, int x1, int row1, int dstStride, int srcStride, int transparency,
                 std::uint32_t key, int srcBitsPerPixel, int dstBitsPerPixel) {
    const int t = transparency < 0 ? 0 : transparency > 256 ? 256 : transparency;
    const int w = x1 - x0;
    const int n = row1 - row0;
    if (w < 1 || n < 1 || !dst || !src) return;
    const int srcBytes = BlendBytes(srcBitsPerPixel);
    const int dstBytes = BlendBytes(dstBitsPerPixel);
    if (srcBytes == 0 || dstBytes == 0) return;
    std::uint8_t* d = dst + static_cast<std::ptrdiff_t>(dstRow) * dstStride +
                      static_cast<std::ptrdiff_t>(dstX) * dstBytes;
    const std::uint8_t* s = src + static_cast<std::ptrdiff_t>(row0) * srcStride +
                            static_cast<std::ptrdiff_t>(x0) * srcBytes;
    if (srcBytes >= 3 && dstBytes >= 3) {
        Blend24(d, s, w, n, dstStride, srcStride, t, key, srcBytes, dstBytes);
    } else if (srcBitsPerPixel == dstBitsPerPixel) {
        Blend16(d, s, w, n, dstStride, srcStride, t, key, srcBitsPerPixel == 15);
    } else {
        const int db = dstBitsPerPixel;
        switch (srcBitsPerPixel) {
            case 15: BlendMixedTo<15>(db, d, s, w, n, dstStride, srcStride, t, key); break;
            case 16: BlendMixedTo<16>(db, d, s, w, n, dstStride, srcStride, t, key); break;
            case 24: BlendMixedTo<24>(db, d, s, w, n, dstStride, srcStride, t, key); break;
            case 32: BlendMixedTo<32>(db, d, s, w, n, dstStride, srcStride, t, key); break;
            default: break;
        }
    }
}

bool BlendableData(const BitmapData& data) {
    const int bytes = BlendBytes(data.BitCount);
    if (bytes == 0 || data.Width < 0 || data.Stride < 0) return false;
    const std::int64_t rowBytes = static_cast<std::int64_t>(bytes) * data.Width;
    if (data.Stride < rowBytes) return false;
    const std::int64_t rows = std::abs(static_cast<std::int64_t>(data.Height));
    if (rows == 0 || rowBytes == 0) return true;
    return (rows - 1) * data.Stride + rowBytes <= static_cast<std::int64_t>(data.Pixels.size());
}

OBitmap::OBitmap() = default;

OBitmap::~OBitmap() = default;

void OBitmap::Unload() {
    if (ShareCount > 0) return;
    const bool wasVisible = Visible;
    SetVisible(false);
    Size = {};
    PrevSize = {};
    if (IsLiveGraph(Source)) {
        OGraph* source = Source;
        Source = nullptr;
        source->ShareCount -= 1;
        source->Release();
    }
    Source = nullptr;
    Pixels.reset();
    InfoSize = 0;
    if (wasVisible) SetVisible(true);
}

OGraph* OBitmap::Clone() {
    auto* copy = new OBitmap();
    bool cloned = false;
    try {
        cloned = CloneInto(copy);
    } catch (const std::bad_alloc&) {
        // Not yet a share of its source: CloneInto allocates before it links.
    }
    if (!cloned) {
        copy->Release();
        return nullptr;
    }
    if (auto* source = dynamic_cast<OBitmap*>(copy->Source)) {
        copy->Pixels = source->Pixels;
        copy->InfoSize = source->InfoSize;
    }
    return copy;
}

template <typename Change>
bool OBitmap::MoveReported(const OPoint3& to, Change change) {
    if (Visible && PixelJump(Absolute, to)) {
        SetVisible(false);
        const bool result = change();
        SetVisible(true);
        return result;
    }
    return change();
}

bool OBitmap::SetPosition(double x, double y, double z) {
    const OPoint3 to{Absolute.x + (x - Relative.x), Absolute.y + (y - Relative.y),
                     Absolute.z + (z - Relative.z)};
    return MoveReported(to, [&] { return OGraph::SetPosition(x, y, z); });
}

bool OBitmap::ShiftBy(double dx, double dy, double dz) {
    const OPoint3 to{Absolute.x + dx, Absolute.y + dy, Absolute.z + dz};
    return MoveReported(to, [&] { return OGraph::ShiftBy(dx, dy, dz); });
}

bool OBitmap::SetSize(double w, double h, double d) {
    const bool wasVisible = Visible;
    SetVisible(false);
    const bool result = OGraph::SetSize(w, h, d);
    SetVisible(wasVisible);
    return result;
}

void OBitmap::RestoreGeometry() {
    const bool wasVisible = Visible;
    SetVisible(false);
    OGraph::RestoreGeometry();
    SetVisible(wasVisible);
}

// An allocation failure fails the load; the content is only adopted at the
// end, so a failed load leaves the bitmap empty.
bool OBitmap::LoadFile(const char* name) try {
    if (ShareCount > 0) return false;
    Unload();
    const std::string path = ResolveDataPath(name);
    if (path.empty()) return false;
    std::ifstream in(platform::FilePath(path), std::ios::binary);
    if (!in) return false;
    LoadBudget memory(Remaining(in));

    in.seekg(14, std::ios::beg);
    std::uint8_t sizeBytes[4] = {};
    ReadSome(in, sizeBytes, 4);
    const std::uint32_t headerSize = GetU32(sizeBytes);
    // Only the 40-byte header and its longer successors share the field
    // layout read below; anything else is not a bitmap this loader can read.
    if (!in || headerSize < 40 || headerSize > 124) return false;

    auto data = std::make_shared<BitmapData>();
    data->Info.assign(headerSize + kExtraInfo, 0);
    std::uint8_t* info = data->Info.data();
    SetU32(info, headerSize);
    ReadSome(in, info + 4, headerSize - 4);

    const std::int32_t width = GetI32(info + 4);
    const std::int32_t height = GetI32(info + 8);
    const std::int32_t bits = GetU16(info + 14);
    const std::uint32_t compression = GetU32(info + 16);

    // The stored layout, or a refusal: everything is drawn as 24 bits, so a
    // layout that cannot be converted is not loaded at all.
    StoredLayout layout;
    bool masks = false;  // BI_BITFIELDS: masks at offset 40 of the info block
    switch (bits) {
        case 1:
        case 4:
        case 8:
        case 24:
            if (compression != BmpUncompressed) return false;
            layout.Bits = bits;
            break;
        case 15:  // 5-5-5 in 16-bit words
            if (compression != BmpUncompressed) return false;
            layout.Bits = 16;
            layout.SetMasks555();
            break;
        case 16:
        case 32:
            layout.Bits = bits;
            if (compression == BmpBitFields) {
                // The masks follow a 40-byte header; longer headers hold them.
                if (headerSize > 40 && headerSize < 52) return false;
                masks = true;
            } else if (compression != BmpUncompressed) {
                return false;
            } else if (bits == 16) {
                layout.SetMasks555();
            } else {
                layout.Red = {16, 8};
                layout.Green = {8, 8};
                layout.Blue = {0, 8};
            }
            break;
        default: return false;
    }
    if (!SaneGeometry(width, height, layout.Bits) || !SaneGeometry(width, height, 24)) return false;
    // Short files are padded with blank rows, so the header alone decides the
    // size of the pixel block: it must fit the file's budget.
    if (!memory.Take(headerSize + kExtraInfo + PixelPeakBytes(width, height, layout.Bits)))
        return false;

    std::uint8_t* after = info + headerSize;
    if (masks && headerSize == 40) {
        ReadSome(in, after, 12);
        after += 12;
    }
    if (masks && (!MakeChannel(GetU32(info + 40), layout.Bits, layout.Red) ||
                  !MakeChannel(GetU32(info + 44), layout.Bits, layout.Green) ||
                  !MakeChannel(GetU32(info + 48), layout.Bits, layout.Blue)))
        return false;
    std::uint32_t colours = GetU32(info + 32);
    if (colours == 0 && (bits == 1 || bits == 4 || bits == 8)) colours = 1u << bits;
    if (colours > 256) return false;
    SetU32(info + 32, colours);
    ReadSome(in, after, colours * 4);
    // Indexes beyond the colours read find zeros (black) in the 256 entries.
    layout.Palette = after;

    const std::int64_t stride = RowStride(width, layout.Bits);
    layout.Stride = stride;
    const std::int64_t rows = std::abs(static_cast<std::int64_t>(height));
    const std::int64_t blockSize = stride * rows;
    std::uint32_t imageSize = GetU32(info + 20);
    if (imageSize == 0) {
        imageSize = static_cast<std::uint32_t>(blockSize);
        SetU32(info + 20, imageSize);
    }
    data->Pixels.assign(static_cast<std::size_t>(blockSize) + 4, 0);
    // A declared image size beyond the rows would overrun the pixel block.
    ReadSome(in, data->Pixels.data(),
             static_cast<std::size_t>(std::min<std::int64_t>(imageSize, blockSize)));

    data->Width = width;
    data->Height = height;
    data->BitCount = layout.Bits;
    data->Stride = static_cast<std::int32_t>(stride);
    if (bits != 24) AdoptAs24(*data, layout, headerSize);
    Pixels = std::move(data);
    InfoSize = headerSize + kExtraInfo;
    Size.x = width;
    Size.y = static_cast<double>(rows);
    PrevSize = Size;

    // The first stored pixel, as a 24-bit colour.
    ColourKey = GetU32(Pixels->Pixels.data()) & 0xFFFFFF;
    return true;
} catch (const std::bad_alloc&) {
    return false;
}

bool OBitmap::LoadStream(std::istream& stream, std::int64_t budget) {
    // The whole stream counts as the file.
    const std::istream::pos_type here = stream.tellg();
    const std::int64_t left = Remaining(stream);
    const std::int64_t streamBytes =
        here == std::istream::pos_type(-1) || left < 0 ? -1 : static_cast<std::int64_t>(here) + left;
    LoadBudget memory(streamBytes);
    return LoadStream(stream, budget, memory);
}

// As LoadFile: an allocation failure fails the load and leaves the bitmap empty.
bool OBitmap::LoadStream(std::istream& stream, std::int64_t budget, LoadBudget& memory) try {
    if (ShareCount > 0) return false;
    Unload();
    if (budget >= 0 && budget <= 16) return false;
    std::uint8_t header[16];
    stream.read(reinterpret_cast<char*>(header), 16);
    if (!stream) return false;
    const std::int32_t width = GetI32(header);
    const std::int32_t height = GetI32(header + 4);
    const std::uint32_t key = GetU32(header + 8);
    const std::int32_t bits = header[12] + header[13] + header[14];

    StoredLayout layout;
    switch (bits) {
        case 24: break;
        case 16: layout.SetMasks565(); break;
        case 15: layout.SetMasks555(); break;
        default: return false;
    }
    layout.Bits = bits == 24 ? 24 : 16;
    if (!SaneGeometry(width, height, bits) || !SaneGeometry(width, height, 24)) return false;

    // The record's rows are sized for its bit count; 15-bit pixels are 16-bit
    // words, which rows sized for 15 bits cannot hold once they are wide.
    const std::int64_t stride = RowStride(width, bits);
    if (bits == 15 && stride < 2 * static_cast<std::int64_t>(width)) return false;
    layout.Stride = stride;
    const std::int64_t imageSize = stride * std::abs(static_cast<std::int64_t>(height));
    // The rows must be in the stream; asking for more would only fail the
    // read after allocating the block.
    const std::int64_t left = Remaining(stream);
    if (left >= 0 && imageSize > left) return false;
    // Records are charged whole, even when several entries name one record:
    // each entry is a bitmap of its own.
    constexpr std::int64_t kDataBytes = sizeof(BitmapData) + 32;
    if (!memory.Take(kBitmapGraphBytes + kDataBytes + 40 + kExtraInfo +
                     PixelPeakBytes(width, height, bits == 24 ? 24 : 16)))
        return false;

    auto data = std::make_shared<BitmapData>();
    data->Info = MakeInfo(width, height, bits, static_cast<std::uint32_t>(imageSize));
    data->Width = width;
    data->Height = height;
    data->BitCount = bits;
    data->Stride = static_cast<std::int32_t>(stride);
    data->Pixels.assign(static_cast<std::size_t>(imageSize) + 4, 0);
    if (imageSize > 0) {
        stream.read(reinterpret_cast<char*>(data->Pixels.data()),
                    static_cast<std::streamsize>(imageSize));
        if (!stream) return false;
    }
    if (bits != 24) {
        AdoptAs24(*data, layout, 40);
        memory.Give(imageSize + 4);  // the stored rows are gone
    }
    Size.x = width;
    Size.y = std::abs(height);
    PrevSize = Size;
    Pixels = std::move(data);
    InfoSize = 40 + kExtraInfo;
    if (bits == 24)
        ColourKey = key;
    else
        ColourKey = key > 0xFFFF ? kUnmatchedKey : WordColour(layout, key);
    return true;
} catch (const std::bad_alloc&) {
    return false;
}

void OBitmap::CreateBlank(double width, double height) {
    if (ShareCount > 0) return;
    Unload();
    const double wt = std::trunc(width), ht = std::trunc(height);
    if (!(wt >= 0 && wt <= MaxBitmapSide && ht >= -MaxBitmapSide && ht <= MaxBitmapSide)) return;
    const auto w = static_cast<std::int32_t>(wt);
    const auto h = static_cast<std::int32_t>(ht);
    const std::int64_t stride = RowStride(w, 24);
    const std::int64_t imageSize = stride * std::abs(h);
    auto data = std::make_shared<BitmapData>();
    data->Info = MakeInfo(w, h, 24, static_cast<std::uint32_t>(imageSize));
    data->Width = w;
    data->Height = h;
    data->BitCount = 24;
    data->Stride = static_cast<std::int32_t>(stride);
    data->Pixels.assign(static_cast<std::size_t>(imageSize) + 4, 0);
    Pixels = std::move(data);
    InfoSize = 40 + kExtraInfo;
    Size.x = w;
    Size.y = std::abs(h);
    PrevSize = Size;
    ColourKey = 0;
}

void OBitmap::Draw(ORECT* clip) {
    if (!Visible || !Window || !Pixels || !ParentVisible()) return;
    if (clip) OGraph::Draw(clip);
    const double tw = std::trunc(Size.x), th = std::trunc(Size.y);
    const int left = RoundPixel(Absolute.x);
    const int top = RoundPixel(Absolute.y);
    int targetLeft = left, targetTop = top;
    int targetRight = RoundPixel(Absolute.x + tw), targetBottom = RoundPixel(Absolute.y + th);
    if (clip) {
        targetLeft = RoundPixel(clip->left);
        targetTop = RoundPixel(clip->top);
        targetRight = RoundPixel(clip->right);
        targetBottom = RoundPixel(clip->bottom);
    }
    long long cw = static_cast<long long>(targetRight) - targetLeft;
    long long ch = static_cast<long long>(targetBottom) - targetTop;
    if (cw <= 0 || ch <= 0) return;
    cw = std::min<long long>(cw, static_cast<long long>(tw));
    ch = std::min<long long>(ch, static_cast<long long>(th));
    Window->BlitBitmap(this, targetLeft, targetTop, static_cast<int>(cw), static_cast<int>(ch),
                       targetLeft - left, targetTop - top, static_cast<int>(cw),
                       static_cast<int>(ch));
}

void OBitmap::SetVisible(bool visible) {
    if (visible == Visible) return;
    Visible = visible;
    ORECT r{Absolute.x, Absolute.y, Absolute.x + std::trunc(Size.x),
            Absolute.y + std::trunc(Size.y)};
    ReportArea(this, !visible, &r);
}

void OBitmap::SetTransparency(int transparency) {
    Transparency = transparency;
    if (Visible) ReportArea(this, false, nullptr);
}

}  // namespace brixel
