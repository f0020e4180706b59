#pragma once
// Building blocks shared by the game screen and the other screens: their
// background, their buttons and labels, the two control fonts, the captions'
// style and the sounds. Positions are in window units.

#include <cstdint>
#include <string>

#include "platform/fontdescription.h"

namespace brixel {

// Button captions: Arial 20, weight 600, colour 0xF61A1A (0x00BBGGRR).
const FontSpec& ButtonFont();
// Edit field text: Arial 20, weight 400, colour 0xFF3434.
const FontSpec& EditFont();

// Plays a wave file asynchronously. The path is relative to the working
// directory, with backslashes as separators ("WAV\\del.wav"); when it is not
// there, the same path in the art folder (beside the executable, or the
// installed game's data directory) is tried. A request while a
// sound plays is dropped, a missing file is silent, and nothing is reported.
// Callers check shared::SoundOn first.
void PlaySoundFile(const std::string& path);

class OBitmap;
class OButton;
class OEdit;
class OGraph;
class OWindow;

namespace wndlayout {

inline constexpr const char* ButtonArt = "CLP\\BUTTONS\\button.clp";
inline constexpr const char* DefaultButtonArt = "CLP\\def_btn.clp";
inline constexpr const char* HoverSound = "WAV\\over.wav";

// Reads a background picture and adds it at (0, 0) with depth 1000 behind
// everything; a picture that cannot be read is not added.
void AddBackground(OWindow& window, const char* file);

// A focusable button with its normal, hover and pressed looks from frames 0,
// 1 and 2 of `art`, falling back to the default button art.
OButton* MakeButton(const char* caption, const char* art = ButtonArt);

// Centres the graph on (x, y) and keeps it centred when its size changes.
void AnchorAt(OGraph* graph, double x, double y);

// A label picture centred on (x, y), added to the window whether or not the
// file could be read (an unread label is empty and draws nothing).
OBitmap* AddLabel(OWindow& window, const char* file, double x, double y);

// The usual pair of buttons at the bottom of a dialog: `left` ends 10 units
// left of the middle, `right` starts 10 units right of it, both 14 units above
// the bottom edge. Only places them.
void PlaceButtonPair(OWindow& window, OButton* left, OButton* right);

// Gives every button caption among the window's controls the shared button
// font, centred 29 units below the button's top; `skip` (an edit field,
// styled by its screen) is left alone.
void StyleButtonCaptions(OWindow& window, const OGraph* skip = nullptr);

// The screens' one-line text field holding `text`, centred on x, its top at
// `top`. Add it to the window, then call StyleEditCaption.
OEdit* MakeEditField(const std::string& text, double x, double top);
// The edit font on the field's caption, which sits 25 units from the left
// edge and is cut at 225 units. Run after the field has been added.
void StyleEditCaption(OEdit* field);

// The hover sound of the screens' own buttons, heard only while sound is on.
void PlayHoverSound();

}  // namespace wndlayout
}  // namespace brixel
