#pragma once
// Where the options screen's parts sit, written once for the screen and the
// art generator's mock-up. Logical pixels of the 400 x 500 screen, measured
// from its top-left corner; the text colour is 0x00BBGGRR.

#include <cstdint>

#include "rules/cubes.h"

namespace brixel::layout {

// The sound button's top (the button is centred).
inline constexpr double SoundButtonTop = 75;

// The rows of skin samples: skin k's row has its top at
// SkinTop + SkinRowPitch * k, its pieces from SkinLeft on, SkinPiecePitch
// apart, its check box from SkinBoxLeft and its name from SkinNameLeft on,
// all on the picture's card (x 30 to 370, y 126 to 426).
inline constexpr double SkinTop = 130;
inline constexpr double SkinLeft = 90;
// A sample piece; the gap after it in a row, and under a row.
inline constexpr double SkinPieceSize = 35;
inline constexpr double SkinPieceGap = 6;
inline constexpr double SkinRowGap = 7;
inline constexpr double SkinRowPitch = SkinPieceSize + SkinRowGap;
// The pieces of a row take at most this width, so that the longest name
// still ends on the card; with more colours than fit SkinPieceGap apart the
// pieces stand closer, whole units apart (a piece never stands between two
// pixels).
inline constexpr double SkinPieceRowWidth = 213;
inline constexpr double SkinPiecePitch =
    static_cast<int>(SkinPieceRowWidth / ColourCount) < SkinPieceSize + SkinPieceGap
        ? static_cast<int>(SkinPieceRowWidth / ColourCount)
        : SkinPieceSize + SkinPieceGap;
static_assert(SkinPiecePitch >= SkinPieceSize, "the pieces of a row do not overlap");
inline constexpr double SkinBoxLeft = SkinLeft - SkinPieceSize;
// A row gap after the last piece's pitch.
inline constexpr double SkinNameLeft = SkinLeft + ColourCount * SkinPiecePitch + SkinRowGap;
inline constexpr int SkinNameHeight = 14;
inline constexpr std::uint32_t SkinNameColour = 0x63351B;

}  // namespace brixel::layout
