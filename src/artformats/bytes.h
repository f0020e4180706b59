#pragma once
// Little-endian byte order, the order of every stored format the game reads
// and writes: values read from bytes (Get), written at a place (Set) and
// appended to a buffer (Put), the same on any machine.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace brixel {

// The bits of a value as another type of the same size (std::bit_cast, which
// the web build's standard library lacks).
template <typename To, typename From>
inline To BitsAs(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

inline std::uint16_t GetU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Three bytes: the low 24 bits of a 24- or 32-bit pixel, read without
// touching a fourth byte (the last pixel of a row may have none).
inline std::uint32_t GetU24(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
}
inline std::uint32_t GetU32(const std::uint8_t* p) { return GetU24(p) | (static_cast<std::uint32_t>(p[3]) << 24); }
inline std::int32_t GetI32(const std::uint8_t* p) { return static_cast<std::int32_t>(GetU32(p)); }
inline float GetF32(const std::uint8_t* p) { return BitsAs<float>(GetU32(p)); }
inline double GetF64(const std::uint8_t* p) {
    return BitsAs<double>(GetU32(p) | (static_cast<std::uint64_t>(GetU32(p + 4)) << 32));
}

inline void SetU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void SetU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutI32(std::vector<std::uint8_t>& out, std::int32_t v) { PutU32(out, static_cast<std::uint32_t>(v)); }
inline void PutF32(std::vector<std::uint8_t>& out, float v) { PutU32(out, BitsAs<std::uint32_t>(v)); }
inline void PutF64(std::vector<std::uint8_t>& out, double v) {
    const auto bits = BitsAs<std::uint64_t>(v);
    PutU32(out, static_cast<std::uint32_t>(bits));
    PutU32(out, static_cast<std::uint32_t>(bits >> 32));
}
// The four characters of a chunk tag ("RIFF", "fmt ").
inline void PutTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// Writes bytes to a file, replacing it. False when the file cannot be written
// whole.
bool WriteBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace brixel
