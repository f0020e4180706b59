/*
 * Converts text between UTF-8 and Windows-1252, using one 32-entry table for bytes 0x80 to 0x9F;
 * other bytes equal their code points. One direction decodes a sequence at a time and looks up its
 * byte, the other widens each byte and encodes it. The two are not exact inverses: a line feed or
 * tab survives the way to UTF-8 but is dropped on the way back.
 */
#include "platform/sdl/charset.h"

#include <cstdint>

namespace brixel::sdl {
namespace {

// Code points of the bytes 0x80 to 0x9F; 0 where the byte is undefined.
constexpr char32_t kHighBlock[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The byte for a code point, or -1.
int ByteFor(char32_t c) {
    if (c < 0x20 || c == 0x7F) return -1;
    if (c < 0x80) return static_cast<int>(c);
    // Starts at 0xA0 so that U+0080 to U+009F fall through to the table, which holds none of them,
    // and end as -1.
    if (c >= 0xA0 && c <= 0xFF) return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kHighBlock[i] != 0 && kHighBlock[i] == c) return 0x80 + i;
    return -1;
}

// Three bytes suffice because the largest code point passed in is 0x2122, from the table; one
// above 0xFFFF would be encoded wrongly. 0x20AC gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string Utf8ToWindows1252(std::string_view utf8) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<std::uint8_t>(utf8[i]);
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                     : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0) {  // a stray continuation byte or an invalid lead byte
            ++i;
            continue;
        }
        char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F)
                                                                                    : (lead & 0x07);
        int k = 1;
        for (; k < length; ++k) {
            if (i + k >= utf8.size()) break;
            const auto next = static_cast<std::uint8_t>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) break;
            c = (c << 6) | (next & 0x3F);
        }
        // k is at least 1, so the loop always advances. In E2 41 only E2 is skipped and the 'A' is
        // kept.
        if (k < length) {  // cut short: resume at the byte that broke the sequence
            i += k;
            continue;
        }
        // Overlong forms are malformed; they could smuggle control characters.
        static constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        // C1 81 decodes to 0x41, below the two-byte minimum 0x80, so no 'A' comes out.
        if (c >= kMinimum[length]) {
            const int byte = ByteFor(c);
            if (byte >= 0) out += static_cast<char>(byte);
        }
        i += length;
    }
    return out;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        // Where char is signed, widening 0xE9 directly would give a huge code point.
        const auto b = static_cast<std::uint8_t>(ch);
        char32_t c = b;
        if (b >= 0x80 && b < 0xA0 && kHighBlock[b - 0x80] != 0) c = kHighBlock[b - 0x80];
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace brixel::sdl
