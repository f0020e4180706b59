#pragma once
// Where the game screen's parts sit and what they are drawn with, written
// once: the game screen, the art generator (the background's swatches, the
// mock-ups) and the tests read them here. Logical pixels of the 800 x 600
// screen, measured from its top-left corner. Text colours are 0x00BBGGRR,
// as the engine's texts take them; the outlines' colours are 0xRRGGBB.

#include <cstdint>

#include "rules/cubes.h"

namespace brixel::layout {

struct Place {
    double X = 0;
    double Y = 0;
};

// The board: 15 x 15 cells of CellPitch, cell (c, r) with its top-left
// corner at (c * CellPitch + BoardLeft, r * CellPitch + BoardTop).
inline constexpr int CellPitch = 35;
inline constexpr int BoardLeft = 16;
inline constexpr int BoardTop = 15;

// The panel right of the board, which drags the window.
inline constexpr int PanelLeft = 548;

// The panel's buttons: their top-left corners and art.
inline constexpr const char* ButtonArt = "CLP\\BUTTONS\\button.clp";
inline constexpr const char* WideButtonArt = "CLP\\BUTTONS\\widebtn.clp";
inline constexpr const char* UndoButtonArt = "CLP\\BUTTONS\\undo.clp";
inline constexpr const char* SmallButtonArt = "CLP\\BUTTONS\\small.clp";
inline constexpr Place ModeButton{580, 269};
inline constexpr Place NewButton{556, 32};
inline constexpr Place OptionsButton{618, 80};
inline constexpr Place ScoresButton{664, 128};
inline constexpr Place GamesButton{682, 179};
inline constexpr Place UndoButton{550, 169};
inline constexpr Place HintButton{552, 130};
// The title-bar buttons: packed right to left from the screen's right edge,
// this far apart and from the edge, at this height.
inline constexpr double TitleButtonGap = 6;
inline constexpr double TitleButtonTop = 6;

// The score display: labels and figures centred on their places.
inline constexpr Place ScoreLabel{670, 343};   // "score.bmp", or "y_score.bmp" in "Computer"
inline constexpr Place PointsLabel{670, 424};  // "points.bmp", or "c_score.bmp" in "Computer"
inline constexpr Place ScoreFigure{670, 378};
inline constexpr Place PointsFigure{670, 458};
inline constexpr int FigureHeight = 24;
inline constexpr std::uint32_t FigureColour = 0x32FF00;

// The colour counts, centred at (CountX(k), CountTop) for colour k + 1, each
// under a swatch of SwatchSize at SwatchTop: a row centred on the score
// display, CountPitch apart, as many as there are colours in CountRow.
inline constexpr double CountRowMiddle = 672;
inline constexpr double CountRow = 190;
inline constexpr double CountPitch = CountRow / ColourCount;
inline constexpr double CountTop = 534;
inline constexpr std::uint32_t CountColour = 0x9B9B9B;
inline constexpr double SwatchTop = 492;
inline constexpr double SwatchSize = 20;
constexpr double CountX(int k) { return CountRowMiddle + CountPitch * (k - (ColourCount - 1) / 2.0); }

// Under the board, right of the game's name, a row of small pieces drawn
// into the background, one of each colour: the first's top-left corner,
// their size and the gap between them, and where the row ends. The lines
// under the board are written right of it.
inline constexpr Place FooterSwatches{150, 564};
inline constexpr double FooterSwatchSize = 14;
inline constexpr double FooterSwatchGap = 3;
inline constexpr double FooterSwatchesRight =
    FooterSwatches.X + ColourCount * (FooterSwatchSize + FooterSwatchGap) - FooterSwatchGap;

// The status line ("Possible moves: 27"), its left end.
inline constexpr Place StatusLine{580, 564};
inline constexpr int StatusHeight = 18;
inline constexpr std::uint32_t StatusColour = 0x0064FF;

// The outlines drawn round a block: the solver's in gold, the player's (in
// the review) in white, each with a dark edge.
inline constexpr std::uint32_t SolverOutline = 0xFFC810;
inline constexpr std::uint32_t PlayerOutline = 0xFFFFFF;
inline constexpr std::uint32_t OutlineEdge = 0x202020;
// The bar under the board that the solver's lines are written on.
inline constexpr std::uint32_t SolverBar = 0xA0CDF3;
inline constexpr std::uint32_t SolverBarEdge = 0x6D93BC;

// The bytes of a 0xRRGGBB colour in a 24-bit picture's pixel (blue first).
constexpr std::uint8_t Blue(std::uint32_t rgb) { return static_cast<std::uint8_t>(rgb & 0xFF); }
constexpr std::uint8_t Green(std::uint32_t rgb) { return static_cast<std::uint8_t>((rgb >> 8) & 0xFF); }
constexpr std::uint8_t Red(std::uint32_t rgb) { return static_cast<std::uint8_t>((rgb >> 16) & 0xFF); }

}  // namespace brixel::layout
