#pragma once
// The seven piece skins: clips of ten frames, frame 2k the normal look of
// colour k and frame 2k + 1 its highlighted look.

#include <cairo.h>

#include "canvas.h"
#include "output.h"
#include "rules/kinds.h"

namespace brixel::artgen {

inline constexpr int kPieceSize = 34;
inline constexpr int kSkinCount = SkinCount;
inline constexpr int kDefaultSkin = 6;

// Draws one piece into the square (x, y, size, size) of a context.
void DrawPiece(cairo_t* cr, int skin, int colour, bool highlighted, double x, double y, double size);

// A short name for each skin, shown beside its row on the options screen.
inline const char* SkinName(int skin) { return SkinNames[skin]; }

// The picture of one frame as the clip stores it (keyed against the well).
Image PieceFrame(int skin, int frame);

// Writes CLP/SKINS/0.clp to 6.clp.
void WriteSkins(Output& out);

}  // namespace brixel::artgen
