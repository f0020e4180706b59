/*
 * Builds and places the screens' shared pieces with engine graphs. The builders return raw
 * pointers to new objects; only the background and labels are put into the window here, so buttons
 * and edit fields are left for the caller to add. Styling is a separate later pass over captions
 * that already exist, using two fonts shared by every caller.
 */
#include "uikit/wndlayout.h"

#include <cstring>

#include "engine/artfolder.h"
#include "engine/obitmap.h"
#include "engine/ocontrol.h"
#include "engine/oedit.h"
#include "engine/otext.h"
#include "engine/owindow.h"
#include "uikit/settings.h"

namespace brixel {
namespace {

FontSpec MakeFont(std::int32_t weight, std::uint32_t colour) {
    FontSpec font;
    std::strncpy(font.Face, "Arial", sizeof font.Face - 1);
    font.Height = 20;
    font.Weight = weight;
    font.Colour = colour;
    return font;
}

}  // namespace

const FontSpec& ButtonFont() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const FontSpec font = MakeFont(600, 0xF61A1A);
    return font;
}

const FontSpec& EditFont() {
    static const FontSpec font = MakeFont(400, 0xFF3434);
    return font;
}

void PlaySoundFile(const std::string& path) { PlayWaveFromDataFolders(path); }

namespace wndlayout {

void AddBackground(OWindow& window, const char* file) {
    auto* background = new OBitmap();
    if (!background->LoadFile(file)) {
        // The window has not been given the bitmap yet, so it is released here before leaving.
        background->Release();
        return;
    }
    background->ColourKey = 0;
    background->SetPosition(0, 0, 1000);
    window.AddGraph(background);
}

OButton* MakeButton(const char* caption, const char* art) {
    return new OButton(caption, art, 0, 1, 2, true, DefaultButtonArt);
}

void AnchorAt(OGraph* graph, double x, double y) {
    graph->Alignment = OGraph::AlignCentre;
    graph->AnchorMode = true;
    graph->AnchorX = x;
    graph->AnchorY = y;
    graph->Realign();
}

OBitmap* AddLabel(OWindow& window, const char* file, double x, double y) {
    auto* label = new OBitmap();
    label->LoadFile(file);
    AnchorAt(label, x, y);
    window.AddGraph(label);
    return label;
}

void PlaceButtonPair(OWindow& window, OButton* left, OButton* right) {
    const double w = window.LogicalWidth;
    const double h = window.LogicalHeight;
    // Uses the buttons' current sizes, so call this again if either changes. In a window 640 wide,
    // a left button 100 wide gets x = 320 - 100 - 10 = 210 and ends at 310; the right one starts
    // at 330.
    left->SetPosition(w / 2 - left->Size.x - 10, h - left->Size.y - 14, left->Relative.z);
    right->SetPosition(w / 2 + 10, h - right->Size.y - 14, right->Relative.z);
}

void StyleButtonCaptions(OWindow& window, const OGraph* skip) {
    for (OControl* control : window.Controls) {
        auto* button = dynamic_cast<OButton*>(control);
        // The caption is checked before it is dereferenced below; controls that are not buttons
        // fail the cast.
        if (!button || button == skip || !IsLiveGraph(button->Caption)) continue;
        button->Caption->SetFontSpec(ButtonFont());
        button->Caption->AnchorY = 29;
        button->Caption->Realign();
    }
}

OEdit* MakeEditField(const std::string& text, double x, double top) {
    auto* field = new OEdit("", "CLP\\EDIT\\edit.clp", 0, 0, 0, true, "CLP\\def_edit.clp");
    field->SetCaption(text);
    field->Alignment = OGraph::AlignLeft | OGraph::AlignRight;
    field->AnchorMode = true;
    field->AnchorX = x;
    field->Realign();
    // Comes after Realign so that the x read back is the aligned one; only y is replaced.
    field->SetPosition(field->Relative.x, top, field->Relative.z);
    return field;
}

void StyleEditCaption(OEdit* field) {
    OText* text = field->Caption;
    if (!IsLiveGraph(text)) return;
    text->SetFontSpec(EditFont());
    text->AnchorX = 25;
    text->AutoSize = false;
    // The height is read after the edit font is set, with 2 units added.
    text->SetSize(225, text->MeasuredHeight + 2, text->Size.z);
    text->Realign();
}

void PlayHoverSound() {
    if (shared::SoundOn) PlaySoundFile(HoverSound);
}

}  // namespace wndlayout
}  // namespace brixel
