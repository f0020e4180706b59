#pragma once
// OLongText: the paragraph writer of the help and clear-records screens.

#include <cstdint>
#include <string_view>

#include "engine/otext.h"

namespace brixel {

class OWindow;

// A small paragraph writer: breaks a text into words, makes one OText per
// word (the word with one trailing space), places the words line by line
// between two margins of a window and aligns each line. The words are
// ordinary graphs of the window; the writer keeps no reference to them.
struct OLongText {
    std::int32_t X = 0;  // pen: where the next word goes
    std::int32_t Y = 0;
    std::int32_t Left = 0;  // margins in window logical pixels
    std::int32_t Right = 0;
    char Face[20] = "Arial";
    std::uint32_t Colour = 0;  // 0x00BBGGRR
    std::int32_t Height = 18;
    std::int32_t Width = 0;
    std::int32_t Escapement = 0;
    std::int32_t Orientation = 0;
    std::int32_t Weight = 0;
    std::uint8_t Italic = 0;
    std::uint8_t Underline = 0;
    // Line alignment: JustifyLeft, JustifyCentre, and any other value right.
    static constexpr std::int32_t JustifyLeft = 1;
    static constexpr std::int32_t JustifyRight = 2;
    static constexpr std::int32_t JustifyCentre = 3;
    std::int32_t Alignment = JustifyLeft;
    OWindow* Window = nullptr;

    // Defaults, with the right margin at the window's logical width.
    void Init(OWindow* window);
    // Sets both margins and moves the pen to the left one.
    void SetMargins(std::int32_t left, std::int32_t right);
    // Places the words of the text; afterwards the pen stands at the start
    // of a new line. White space of any kind separates words.
    void Write(std::string_view text);
    // Copies the writer's font into a text graph.
    void ApplyFont(OText* text) const;
};

}  // namespace brixel
