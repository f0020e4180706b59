#include "engine/obitmap.h"

#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/owindow.h"
#include "platform/platform.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define BRIXEL_SSE2 1
#endif

namespace brixel {
namespace {

constexpr std::uint32_t kExtraInfo = 1036;  // colour masks and a 256-entry palette

std::uint32_t GetU32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::int32_t GetI32(const std::uint8_t* p) { return static_cast<std::int32_t>(GetU32(p)); }
std::uint16_t GetU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

std::int64_t Stride(std::int64_t width, std::int64_t bits) { return ((bits * width + 31) & ~31LL) / 8; }

// Header of an in-memory bitmap: 40 bytes, then room for masks and palette.
std::vector<std::uint8_t> MakeInfo(std::int32_t width, std::int32_t height, int bits,
                                   std::uint32_t imageSize) {
    std::vector<std::uint8_t> info(40 + kExtraInfo, 0);
    PutU32(&info[0], 40);
    PutU32(&info[4], static_cast<std::uint32_t>(width));
    PutU32(&info[8], static_cast<std::uint32_t>(height));
    PutU16(&info[12], 1);
    PutU16(&info[14], static_cast<std::uint16_t>(bits));
    PutU32(&info[20], imageSize);
    PutU32(&info[24], 2816);
    PutU32(&info[28], 2816);
    return info;
}

// Width, height and bit count a loader accepts: anything else would overflow
// a size computation or ask for an absurd amount of memory.
bool SaneGeometry(std::int32_t width, std::int32_t height, std::int32_t bits) {
    if (width < 0 || width > MaxBitmapSide) return false;
    if (height < -MaxBitmapSide || height > MaxBitmapSide) return false;
    if (bits <= 0 || bits > 32) return false;
    return Stride(width, bits) * std::abs(static_cast<std::int64_t>(height)) <= MaxBitmapBytes;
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

void Blend24(std::uint8_t* d, const std::uint8_t* s, int w, int n, int dstStride, int srcStride,
             int t, std::uint32_t key, int bytes) {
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
        if (t == 0 && bytes == 3) {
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
                if ((Load32(sp) & 0xFFFFFF) != key) std::memcpy(dp, sp, 3);
            continue;
        }
        const std::uint8_t* sp = s;
        std::uint8_t* dp = d;
        for (int x = 0; x < w; ++x, sp += bytes, dp += bytes) {
            if ((Load32(sp) & 0xFFFFFF) == key) continue;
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
            PutU16(d + 2 * x, static_cast<std::uint16_t>(b | (g << 5) | (r << redShift)));
        }
    }
}

}  // namespace

std::string ResolveDataPath(const char* name) {
    if (!name || std::strlen(name) < 2) return {};
    std::string n(name);
    const char sep = platform::PathSeparator();
    std::string path;
    if (n.find("\\\\") != std::string::npos || n.find(':') != std::string::npos ||
        n.front() == sep) {
        path = n;
    } else {
        if (n.front() == '\\') n.erase(0, 1);
        path = platform::ExecutableDirectory() + n;
    }
    for (char& c : path)
        if (c == '\\') c = sep;
    return path;
}

void BlendPixels(std::uint8_t* dst, const std::uint8_t* src, int dstX, int dstRow, int x0,
                 int row0, int x1, int row1, int dstStride, int srcStride, int transparency,
                 std::uint32_t key, int bitsPerPixel) {
    const int t = transparency < 0 ? 0 : transparency > 256 ? 256 : transparency;
    const int w = x1 - x0;
    const int n = row1 - row0;
    if (w < 1 || n < 1 || !dst || !src) return;
    int bytes;
    switch (bitsPerPixel) {
        case 15:
        case 16: bytes = 2; break;
        case 24: bytes = 3; break;
        case 32: bytes = 4; break;
        default: return;
    }
    std::uint8_t* d = dst + static_cast<std::ptrdiff_t>(dstRow) * dstStride +
                      static_cast<std::ptrdiff_t>(dstX) * bytes;
    const std::uint8_t* s = src + static_cast<std::ptrdiff_t>(row0) * srcStride +
                            static_cast<std::ptrdiff_t>(x0) * bytes;
    if (bytes == 2)
        Blend16(d, s, w, n, dstStride, srcStride, t, key, bitsPerPixel == 15);
    else
        Blend24(d, s, w, n, dstStride, srcStride, t, key, bytes);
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
    if (!CloneInto(copy)) {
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

bool OBitmap::LoadFile(const char* name) {
    if (ShareCount > 0) return false;
    Unload();
    const std::string path = ResolveDataPath(name);
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;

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
    PutU32(info, headerSize);
    ReadSome(in, info + 4, headerSize - 4);

    const std::int32_t width = GetI32(info + 4);
    const std::int32_t height = GetI32(info + 8);
    const std::int32_t bits = GetU16(info + 14);
    const std::uint32_t compression = GetU32(info + 16);
    if (!SaneGeometry(width, height, bits)) return false;

    std::uint8_t* after = info + headerSize;
    if (headerSize == 40 && (bits == 16 || bits == 32) && compression == 3) {
        ReadSome(in, after, 12);
        after += 12;
    }
    std::uint32_t colours = GetU32(info + 32);
    if (colours == 0 && (bits == 1 || bits == 4 || bits == 8)) colours = 1u << bits;
    if (colours > 256) return false;
    PutU32(info + 32, colours);
    ReadSome(in, after, colours * 4);

    const std::int64_t stride = Stride(width, bits);
    const std::int64_t rows = std::abs(static_cast<std::int64_t>(height));
    const std::int64_t blockSize = stride * rows;
    std::uint32_t imageSize = GetU32(info + 20);
    if (imageSize == 0) {
        imageSize = static_cast<std::uint32_t>(blockSize);
        PutU32(info + 20, imageSize);
    }
    data->Pixels.assign(static_cast<std::size_t>(blockSize) + 4, 0);
    // A declared image size beyond the rows would overrun the pixel block.
    ReadSome(in, data->Pixels.data(),
             static_cast<std::size_t>(std::min<std::int64_t>(imageSize, blockSize)));

    data->Width = width;
    data->Height = height;
    data->BitCount = bits;
    data->Stride = static_cast<std::int32_t>(stride);
    Pixels = std::move(data);
    InfoSize = headerSize + kExtraInfo;
    Size.x = width;
    Size.y = static_cast<double>(rows);
    PrevSize = Size;

    const std::uint8_t* first = Pixels->Pixels.data();
    switch (bits) {
        case 8: ColourKey = first[0]; break;
        case 16: ColourKey = GetU16(first); break;
        case 24: ColourKey = GetU32(first) & 0xFFFFFF; break;
        case 32: ColourKey = GetU32(first); break;
        default: break;
    }
    return true;
}

bool OBitmap::LoadStream(std::istream& stream, std::int64_t budget) {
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
    if (!SaneGeometry(width, height, bits)) return false;

    const std::int64_t stride = Stride(width, bits);
    const std::int64_t imageSize = stride * std::abs(static_cast<std::int64_t>(height));
    // The rows must be in the stream; asking for more would only fail the
    // read after allocating the block.
    const std::int64_t left = Remaining(stream);
    if (left >= 0 && imageSize > left) return false;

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
    Size.x = width;
    Size.y = std::abs(height);
    PrevSize = Size;
    Pixels = std::move(data);
    InfoSize = 40 + kExtraInfo;
    ColourKey = key;
    return true;
}

void OBitmap::CreateBlank(double width, double height) {
    if (ShareCount > 0) return;
    Unload();
    const double wt = std::trunc(width), ht = std::trunc(height);
    if (!(wt >= 0 && wt <= MaxBitmapSide && ht >= -MaxBitmapSide && ht <= MaxBitmapSide)) return;
    const auto w = static_cast<std::int32_t>(wt);
    const auto h = static_cast<std::int32_t>(ht);
    const std::int64_t stride = Stride(w, 24);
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
