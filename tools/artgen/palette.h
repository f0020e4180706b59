#pragma once
// The generator's shared colours. Everything that stands on something else is
// antialiased against the colour listed here for that place, so these values
// tie the backgrounds, labels, buttons and pieces together.

#include <array>

#include "canvas.h"
#include "rules/cubes.h"

namespace brixel::artgen::palette {

// The game screen's window colour.
inline const Rgb Sky = Hex(0xA7D7FF);
// The board well behind the pieces (and the strips behind the skin rows of the
// options screen): every skin's edges are blended against it.
inline const Rgb Well = Hex(0x1A2640);
// The score display on the game screen's panel, behind its labels and texts.
inline const Rgb Display = Hex(0x13203A);
// The calm reading card of the dialogs and the help and top-ten screens.
inline const Rgb Card = Hex(0xF2F7FD);
// What buttons, title buttons and check boxes stand on (light blue surfaces).
inline const Rgb ButtonMatte = Hex(0xC6E3FA);
// The title band of the top-ten screen behind its mode label.
inline const Rgb Band = Hex(0x24508F);
// Dark blue ink for texts drawn into backgrounds and labels.
inline const Rgb Ink = Hex(0x1B3563);

// The piece colours, colour index 0 to ColourCount - 1 (cell values 1 to
// ColourCount).
inline const std::array<Rgb, ColourCount> Pieces = {
    Hex(0xE53946),  // red
    Hex(0xFFC21A),  // gold
    Hex(0x35BE5C),  // green
    Hex(0x2E86F0),  // blue
    Hex(0xA55BE0),  // violet
};

// The colour key of every clip: no drawn pixel keeps this exact value.
inline const Rgb8 ClipKey{255, 0, 255};

}  // namespace brixel::artgen::palette
