#pragma once
// Button, title button, check box and edit field clips, and the plain
// fallback clips the controls use when their own art is missing.

#include "output.h"

namespace brixel::artgen {

// The look of a control state; the button clips hold them in this order.
enum class Look { Normal, Hover, Pressed };

// Sizes of the main button clips (the game screen's layout is built around them).
inline constexpr int kButtonWidth = 110;
inline constexpr int kButtonHeight = 48;
inline constexpr int kWideWidth = 180;
inline constexpr int kUndoWidth = 100;
inline constexpr int kUndoHeight = 50;
// The hint button's height: it fits between the options and undo buttons.
inline constexpr int kSmallHeight = 38;
inline constexpr int kTitleWidth = 24;
inline constexpr int kTitleHeight = 22;
inline constexpr int kCheckSize = 28;
inline constexpr int kEditWidth = 270;
inline constexpr int kEditHeight = 34;

// The keyed picture of one state of a clip, by file name (e.g. "button.clp").
Image ButtonFrame(const std::string& name, Look look);
Image CheckFrame(bool checked, Look look);
Image EditFrame();

// Writes CLP/BUTTONS/*.clp, CLP/EDIT/edit.clp and the CLP/def_*.clp fallbacks.
void WriteButtons(Output& out);

}  // namespace brixel::artgen
