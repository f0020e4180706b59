/*
 * Converts stored bitmaps to 24-bit pixels and blends pixel rectangles into a buffer with a colour
 * key and a transparency. For conversion, MakeChannel turns colour masks into shifts and widths,
 * and AdoptAs24 rewrites a bitmap's rows and header using them. For drawing, BlendableData tells
 * whether a bitmap's rows fit its pixel block, and BlendPixels picks a loop by the two pixel
 * formats. BlendPixels does not know the size of either block, so callers must clip first. The
 * functions share no state and work only on what they are passed.
 */
#include "engine/pixels.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "artformats/bmpfile.h"
#include "artformats/bytes.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
// Every 64-bit x86 processor has SSE2, so _M_X64 is enough. Without the macro the plain loops in
// Blend24 do all the work.
#define BRIXEL_SSE2 1
#endif

namespace brixel {
namespace {

// A channel of a stored pixel as 8 bits: wider channels keep their top 8
// bits, narrower ones repeat their bits (5 bits v become v << 3 | v >> 2).
int Channel8(std::uint32_t pixel, const Channel& c) {
    if (c.Bits == 0) return 0;
    const std::uint32_t v = (pixel >> c.Shift) & (0xFFFFFFFFu >> (32 - c.Bits));
    if (c.Bits >= 8) return static_cast<int>(v >> (c.Bits - 8));
    std::uint32_t out = 0;
    int filled = 0;
    // Appends whole copies of v until at least 8 bits are filled, then drops the surplus. For 5
    // bits, 22 gives the ten bits 1011010110 and, without the last two, 181. For 1 bit the result
    // is 0 or 255.
    for (; filled < 8; filled += c.Bits) out = (out << c.Bits) | v;
    return static_cast<int>(out >> (filled - 8));
}

// The 24-bit colour of pixel x of a stored row; reads only inside the row.
std::uint32_t StoredColour(const StoredLayout& f, const std::uint8_t* row, std::int64_t x) {
    unsigned index = 0;
    switch (f.Bits) {
        // The leftmost pixel sits in the highest bits of a byte: at 1 bit, pixel 10 is bit 5 of
        // byte 1; at 4 bits, even pixels use the upper half.
        case 1: index = (row[x >> 3] >> (7 - (x & 7))) & 1u; break;
        case 4: index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15u; break;
        case 8: index = row[x]; break;
        case 16: return WordColour(f, GetU16(row + 2 * x));
        case 32: return WordColour(f, GetU32(row + 4 * x));
        default: return GetU24(row + 3 * x);
    }
    // Palette entries take four bytes, of which the fourth is ignored. The index is not checked,
    // so the palette needs an entry for every value the pixels can hold.
    const std::uint8_t* entry = f.Palette + 4 * index;
    return static_cast<std::uint32_t>(entry[0] | (entry[1] << 8) | (entry[2] << 16));
}

// The stored rows as 24-bit rows (blue, green, red; same row order), padded to
// 4 bytes, plus 4 spare bytes.
std::vector<std::uint8_t> ConvertRows(const StoredLayout& f, const std::uint8_t* stored,
                                      std::int32_t width, std::int64_t rows) {
    // Five pixels need 15 bytes and take a stride of 16. The vector starts zeroed, so padding and
    // spare bytes are 0.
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

// memcpy allows any address, aligned or not. The group compare in Blend24 expects the first byte
// in the lowest bits, as on little-endian machines.
inline std::uint32_t Load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Moves s towards d by t/256: 0 gives s, 256 gives d. With s 200, d 100 and t 64, -6400 >> 8 is
// -25 and the result 175. For t from 0 to 256 the result stays between s and d, so callers need no
// clamp.
inline int Mix(int s, int d, int t) { return s + ((t * (d - s)) >> 8); }

// 24- and 32-bit pixels in any combination: srcBytes and dstBytes are 3 or 4.
void Blend24(std::uint8_t* d, const std::uint8_t* s, int w, int n, int dstStride, int srcStride,
             int t, std::uint32_t key, int srcBytes, int dstBytes) {
    key &= 0xFFFFFF;
#ifdef BRIXEL_SSE2
    // The key's three bytes repeated over 48 bytes (16 pixels).
    alignas(16) std::uint8_t pattern[48];
    for (int i = 0; i < 48; ++i) pattern[i] = static_cast<std::uint8_t>(key >> (8 * (i % 3)));
    // 16 is not a multiple of 3, so each register starts at a different byte of the key and needs
    // its own part of the pattern.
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
                // The constant keeps bits 0, 3, 6 and so on, where pixels start. Without it, a
                // match of pixel 0's last two bytes and pixel 1's first would count as a keyed
                // pixel at bit 1.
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
                    // Turns 16 bits into 16 byte masks. The multiplication copies 8 bits into each
                    // of 8 bytes, and selector then tests a different bit in each byte. For bits
                    // 0x0007 the first three bytes of keep become 0xFF and the others 0.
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
                // Four pixels lie across three words: the second takes the top byte of w0 and the
                // low two of w1, the third the top two of w1 and the lowest of w2.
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
        // For 32-bit pixels the fourth source byte is ignored, and the fourth destination byte is
        // left as it was.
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

// Both sides share one layout, 5-5-5 or 5-6-5, so channels are mixed at their own width. The key
// is compared with the whole stored word, not with a 24-bit colour, and a key above 0xFFFF matches
// nothing.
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

// The key is given in the source's own format: a raw word for 15 and 16 bits, a 24-bit colour
// otherwise.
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

// Narrow formats keep the top bits of each channel, which undoes Widen exactly: 5-bit 22 widens to
// 181, and 181 >> 3 is 22 again. Channels must lie within 0 to 255, as nothing is masked here.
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

// Turns the destination depth known at run time into a template argument, so that the pixel loop
// itself has no format switch.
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

std::vector<std::uint8_t> MakeInfo(std::int32_t width, std::int32_t height, int bits,
                                   std::uint32_t imageSize) {
    std::vector<std::uint8_t> info;
    info.reserve(InfoHeaderSize + BitmapInfoRoom);
    PutInfoHeader(info, {.Width = width, .Height = height, .Bits = static_cast<std::uint16_t>(bits),
                         .ImageSize = imageSize, .PixelsPerMetre = 2816});
    // The room after the header is zeroed, so a palette or mask area starts out empty.
    info.resize(InfoHeaderSize + BitmapInfoRoom, 0);
    return info;
}

// A zero mask is accepted and gives a channel of 0 bits, which Channel8 reads as 0. The test
// against 32 avoids a shift by the full word width, which is undefined.
bool MakeChannel(std::uint32_t mask, int pixelBits, Channel& channel) {
    channel = {};
    if (mask == 0) return true;
    if (pixelBits < 32 && (mask >> pixelBits) != 0) return false;
    const int shift = std::countr_zero(mask);
    const std::uint32_t run = mask >> shift;
    // Only an unbroken run of ones passes: 0xF800 becomes 0x1F, and 0x1F & 0x20 is 0, so shift 11
    // and 5 bits. Mask 5 fails, since 5 & 6 is 4.
    if ((run & (run + 1)) != 0) return false;
    channel.Shift = shift;
    channel.Bits = std::popcount(run);
    return true;
}

std::uint32_t WordColour(const StoredLayout& f, std::uint32_t v) {
    return static_cast<std::uint32_t>(Channel8(v, f.Blue) | (Channel8(v, f.Green) << 8) |
                                      (Channel8(v, f.Red) << 16));
}

// Replaces the pixels first and edits the header afterwards, since the conversion still needs the
// old layout and f.Palette may point into Info. Height keeps its sign because the row order does
// not change.
void AdoptAs24(BitmapData& data, const StoredLayout& f, std::uint32_t headerSize) {
    data.Pixels = ConvertRows(f, data.Pixels.data(), data.Width,
                              std::abs(static_cast<std::int64_t>(data.Height)));
    const std::int64_t stride = RowStride(data.Width, 24);
    // Widened before abs, because the lowest 32-bit value has no positive counterpart in 32 bits.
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

// Rows count in memory order, and x1 and row1 are exclusive. A negative srcStride is allowed and
// walks the source backwards, as BlitBitmap does for top-down bitmaps. The two blocks must not
// overlap, since pixels are copied with memcpy.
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
    // 24 and 32 bits share their first three bytes and one loop. Equal 15- or 16-bit formats need
    // no widening, while the remaining pairs, such as 16 to 24, go through 8-bit channels.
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

// The last row needs only its pixels, not its padding: 24 bits, width 5, stride 16 and three rows
// need 2 * 16 + 15 = 47 bytes. A negative height is allowed, and an image without pixels passes.
bool BlendableData(const BitmapData& data) {
    const int bytes = BlendBytes(data.BitCount);
    if (bytes == 0 || data.Width < 0 || data.Stride < 0) return false;
    const std::int64_t rowBytes = static_cast<std::int64_t>(bytes) * data.Width;
    if (data.Stride < rowBytes) return false;
    const std::int64_t rows = std::abs(static_cast<std::int64_t>(data.Height));
    if (rows == 0 || rowBytes == 0) return true;
    return (rows - 1) * data.Stride + rowBytes <= static_cast<std::int64_t>(data.Pixels.size());
}

}  // namespace brixel
