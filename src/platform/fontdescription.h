#pragma once
// The font description that text graphics hold and that the platform's text
// service turns into a real font.

#include <cstdint>

namespace brixel {

struct FontSpec {
    // Face name, at most 19 characters and a terminating zero.
    char Face[20] = "Arial";
    // Positive: the character cell height (ascent + descent) in pixels.
    std::int32_t Height = 24;
    // 400 regular; 600 and more select the bold face.
    std::int32_t Weight = 400;
    // Text colour as 0x00BBGGRR.
    std::uint32_t Colour = 0;
    // Average character width; 0 lets the face choose.
    std::int32_t Width = 0;
    std::int32_t Escapement = 0;
    std::int32_t Orientation = 0;
    std::uint8_t Italic = 0;
    std::uint8_t Underline = 0;
};

}  // namespace brixel
