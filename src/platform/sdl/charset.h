#pragma once
// Conversions between UTF-8 (SDL's text) and the Windows-1252 bytes the
// engine uses for every text: one byte is one character.

#include <string>
#include <string_view>

namespace brixel::sdl {

// Characters without a Windows-1252 byte, C0 and C1 control characters and
// malformed UTF-8 sequences are dropped.
std::string Utf8ToWindows1252(std::string_view utf8);

// Every byte becomes one character; the five bytes that Windows-1252 leaves
// undefined keep their Latin-1 code points.
std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace brixel::sdl
