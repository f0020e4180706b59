/*
 * Draws every look of the game's buttons, check boxes and edit field with cairo and packs them
 * into clip files. Each look is painted on its own fresh Canvas, so line caps, fonts and colours
 * set for one picture cannot leak into the next. The canvas is then flattened: soft edges blend
 * into the matte colour of the place where the control will sit, and what was left unpainted
 * becomes the clip key. StillClip turns the finished images into frames that do not run on, and
 * WriteButtons drives it all. The order in which it collects images fixes the frame numbers in
 * each file.
 */
#include "buttons.h"

#include <cmath>
#include <numbers>

#include "palette.h"

namespace brixel::artgen {
namespace {

constexpr double kPi = std::numbers::pi;
// Below this coverage (of 255) a pixel becomes the key; softer pixels would
// show as specks of the matte colour on other surroundings.
constexpr int kAlphaThreshold = 24;

const Rgb kBorder = Hex(0x2F5FA6);
const Rgb kWhite{1, 1, 1};

// The rounded face shared by all buttons: a soft shadow below, a gradient
// face, a crisp border and a light line along the top. Hover warms the face;
// pressed sinks it one pixel and darkens its top.
void DrawFace(cairo_t* cr, double x, double y, double w, double h, double r, Look look) {
    // The shadow reaches two pixels below the face and the pressed face moves down only one, so
    // two free rows under y + h are enough for every look.
    const double sink = look == Look::Pressed ? 1.0 : 0.0;
    if (look != Look::Pressed) {
        RoundedRect(cr, x, y + 2, w, h, r);
        // At 0.28 a fully covered shadow pixel has a coverage of about 71 of 255 and stays
        // visible. Only rim pixels covered by less than about a third fall under kAlphaThreshold
        // and turn into the key. A much fainter shadow would vanish altogether.
        SetColour(cr, Hex(0x1B3A6B), 0.28);
        cairo_fill(cr);
    }
    // Everything from here on is measured from y, so this one shift moves face, border and inner
    // shading together.
    y += sink;
    // The half-pixel inset keeps the one-pixel border inside the given rectangle: it covers x to x
    // + 1. FillVertical leaves the path in place, and the border stroke after the switch depends
    // on that.
    RoundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
    switch (look) {
        case Look::Normal:
            FillVertical(cr, y, Hex(0xFFFFFF), y + h, Hex(0xCFE5FB));
            break;
        case Look::Hover:
            FillVertical(cr, y, Hex(0xFFFEF4), y + h, Hex(0xFFE08A));
            break;
        case Look::Pressed:
            FillVertical(cr, y, Hex(0xB9D6F4), y + h, Hex(0xE6F2FE));
            break;
    }
    SetColour(cr, look == Look::Hover ? Hex(0xC77A12) : kBorder);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    if (look == Look::Pressed) {
        // A shadow along the inside of the top edge.
        RoundedRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, r - 1);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
        AddStop(p, 0, Hex(0x12305C), 0.35);
        // The shade is gone a quarter of the way down, which is 9 pixels on a face 36 high. Below
        // that the last stop carries on as fully transparent, so the same outline can be stroked
        // whole without darkening the sides or bottom.
        AddStop(p, 0.25, Hex(0x12305C), 0.0);
        cairo_set_source(cr, p);
        cairo_set_line_width(cr, 2.0);
        cairo_stroke(cr);
        cairo_pattern_destroy(p);
    } else {
        // Gloss on the upper half.
        RoundedRect(cr, x + 2.5, y + 1.8, w - 5, h * 0.45, r - 2);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, y + 1.5, 0, y + 1.5 + h * 0.45);
        AddStop(p, 0, kWhite, 0.9);
        AddStop(p, 1, kWhite, 0.0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
}

// For pictures that sit on the button colour. The check boxes and the edit field lie on a card, so
// they call FlattenKeyed themselves with that colour; the wrong matte would show as a rim around
// the rounded corners.
Image Keyed(const Canvas& c, Rgb matte) { return FlattenKeyed(c, matte, palette::ClipKey, kAlphaThreshold); }

// A curved arrow pointing left, the undo mark.
void UndoArrow(cairo_t* cr, double cx, double cy, Rgb colour) {
    cairo_set_line_width(cr, 2.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Cairo's angles grow clockwise on screen, so this runs from the left over the top and right
    // to just past the bottom. Its start, near cx - 4.9, cy + 1.1, lies inside the triangle drawn
    // below, which hides the join.
    cairo_arc(cr, cx + 1, cy + 2, 6, -kPi * 0.95, kPi * 0.55);
    SetColour(cr, colour);
    cairo_stroke(cr);
    cairo_move_to(cr, cx - 9.2, cy + 1.6);
    cairo_line_to(cr, cx - 4.2, cy - 4.6);
    cairo_line_to(cr, cx - 2.0, cy + 3.4);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// faceTop and faceBottom are rows on the canvas, not a height: 10 and 46 give a face 36 high. Rows
// above faceTop stay unpainted and end up as the key.
Image PushButton(int width, int height, double faceTop, double faceBottom, Look look, bool undoMark) {
    Canvas c(width, height);
    DrawFace(c.Cr(), 1.5, faceTop, width - 3, faceBottom - faceTop, 11, look);
    // The mark drops by the same pixel as the pressed face, otherwise it would seem to float.
    if (undoMark) UndoArrow(c.Cr(), 15, 24 + (look == Look::Pressed ? 1 : 0), Hex(0x2B5FAA));
    return Keyed(c, palette::ButtonMatte);
}

// Title buttons: small squares with a drawn mark; close turns red on hover.
Image TitleButton(char mark, Look look) {
    Canvas c(kTitleWidth, kTitleHeight);
    cairo_t* cr = c.Cr();
    // Two rows are held back for the shadow, which ends half a pixel above the canvas edge.
    const double w = kTitleWidth, h = kTitleHeight - 2;
    const double sink = look == Look::Pressed ? 1.0 : 0.0;
    if (mark == 'x' && look != Look::Normal) {
        if (look == Look::Hover) {
            RoundedRect(cr, 0.5, 2, w - 1, h - 0.5, 5);
            SetColour(cr, Hex(0x1B3A6B), 0.28);
            cairo_fill(cr);
        }
        RoundedRect(cr, 1, 0.5 + sink, w - 2, h - 1, 5);
        // The pressed gradient runs from dark to light, the reverse of hover, so the button looks
        // pushed in.
        FillVertical(cr, sink, look == Look::Hover ? Hex(0xFF7A6E) : Hex(0xB8261E), h,
                     look == Look::Hover ? Hex(0xD8322A) : Hex(0xE0463C));
        SetColour(cr, Hex(0x8E1A14));
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    } else {
        DrawFace(cr, 0.5, 0, w - 1, h - 0.5, 5, look);
    }
    const Rgb ink = (mark == 'x' && look != Look::Normal) ? kWhite : Hex(0x2B5FAA);
    const double cx = w / 2, cy = h / 2 + sink + 0.5;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColour(cr, ink);
    switch (mark) {
        case '?':
            UseFont(cr, Face::SansBold, 15);
            TextPathCentred(cr, "?", cx, cy);
            cairo_fill(cr);
            break;
        case '_':
            cairo_set_line_width(cr, 2.6);
            cairo_move_to(cr, cx - 5, cy + 4);
            cairo_line_to(cr, cx + 5, cy + 4);
            cairo_stroke(cr);
            break;
        // Any mark other than '?' and '_' gets the cross, but only 'x' turns red.
        default:
            cairo_set_line_width(cr, 2.4);
            cairo_move_to(cr, cx - 4.5, cy - 4.5);
            cairo_line_to(cr, cx + 4.5, cy + 4.5);
            cairo_move_to(cr, cx + 4.5, cy - 4.5);
            cairo_line_to(cr, cx - 4.5, cy + 4.5);
            cairo_stroke(cr);
            break;
    }
    return Keyed(c, palette::ButtonMatte);
}

// Frame i shows bitmap i, so the order of the images is the order a user of the clip must count
// in. The records get the same key colour that the flattening wrote, which is what makes the
// unpainted parts match.
ClipFileContent StillClip(const std::vector<Image>& frames) {
    ClipFileContent clip;
    // A button shows each look as a still picture: no stepping, and entering a
    // frame stops the clip.
    clip.FrameRate = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        clip.Bitmaps.push_back(MakeRecord(frames[i], palette::ClipKey));
        ClipFrameEntry entry;
        entry.Bitmap = static_cast<std::int16_t>(i);
        entry.Commands = {1};
        clip.Frames.push_back(entry);
    }
    return clip;
}

void WriteStates(Output& out, const std::string& path, const std::vector<Image>& frames, Rgb matte) {
    out.Clip(path, StillClip(frames), frames, matte);
}

// The plain fallbacks: grey bevelled boxes that work on any background. The
// button box leaves the top keyed like the real buttons, so captions placed
// at y = 29 sit in its middle.
Image PlainBox(int w, int h, double top, Look look, bool field) {
    Canvas c(w, h);
    cairo_t* cr = c.Cr();
    const double bh = h - top;
    cairo_rectangle(cr, 0, top, w, bh);
    // Pressed keeps the normal grey; only the swapped bevel colours below tell the two apart. A
    // field ignores the look and always has its dark edge at the top and left, so it appears
    // sunken.
    SetColour(cr, field ? Hex(0xFFFFFF) : (look == Look::Hover ? Hex(0xE4E8EE) : Hex(0xD4D8DE)));
    cairo_fill(cr);
    const Rgb light = look == Look::Pressed ? Hex(0x6C7480) : Hex(0xFFFFFF);
    const Rgb dark = look == Look::Pressed ? Hex(0xFFFFFF) : Hex(0x6C7480);
    cairo_set_line_width(cr, 1.0);
    cairo_move_to(cr, 0.5, h - 0.5);
    cairo_line_to(cr, 0.5, top + 0.5);
    cairo_line_to(cr, w - 0.5, top + 0.5);
    SetColour(cr, field ? Hex(0x6C7480) : light);
    cairo_stroke(cr);
    cairo_move_to(cr, w - 0.5, top + 0.5);
    cairo_line_to(cr, w - 0.5, h - 0.5);
    cairo_line_to(cr, 0.5, h - 0.5);
    SetColour(cr, field ? Hex(0xC8CCD2) : dark);
    cairo_stroke(cr);
    return FlattenKeyed(c, Hex(0xD4D8DE), palette::ClipKey, kAlphaThreshold);
}

Image PlainCheck(bool checked, Look look) {
    Canvas c(24, 24);
    cairo_t* cr = c.Cr();
    // The half-pixel position puts the one-pixel outline exactly on pixels 3 to 20, so it stays
    // sharp.
    cairo_rectangle(cr, 3.5, 3.5, 17, 17);
    SetColour(cr, look == Look::Pressed ? Hex(0xD4D8DE) : Hex(0xFFFFFF));
    cairo_fill_preserve(cr);
    SetColour(cr, look == Look::Hover ? Hex(0x2F5FA6) : Hex(0x6C7480));
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    if (checked) {
        cairo_move_to(cr, 7, 12);
        cairo_line_to(cr, 10.5, 16);
        cairo_line_to(cr, 17, 8);
        SetColour(cr, Hex(0x202830));
        cairo_set_line_width(cr, 2.4);
        cairo_stroke(cr);
    }
    return FlattenKeyed(c, Hex(0xE0E4EA), palette::ClipKey, kAlphaThreshold);
}

}  // namespace

Image ButtonFrame(const std::string& name, Look look) {
    if (name == "button.clp") return PushButton(kButtonWidth, kButtonHeight, 10, 46, look, false);
    if (name == "widebtn.clp") return PushButton(kWideWidth, kButtonHeight, 10, 46, look, false);
    if (name == "undo.clp") return PushButton(kUndoWidth, kUndoHeight, 5, 45, look, true);
    if (name == "small.clp") return PushButton(kUndoWidth, kSmallHeight, 4, 34, look, false);
    if (name == "help.clp") return TitleButton('?', look);
    if (name == "hide.clp") return TitleButton('_', look);
    // close.clp arrives here, as does any name not listed above, so a new button file needs its
    // own line before this one.
    return TitleButton('x', look);
}

Image CheckFrame(bool checked, Look look) {
    Canvas c(kCheckSize, kCheckSize);
    cairo_t* cr = c.Cr();
    const double sink = look == Look::Pressed ? 1.0 : 0.0;
    RoundedRect(cr, 3, 5, 22, 22, 6);
    // Pressed still draws the shadow, but at zero opacity, so it leaves no trace.
    SetColour(cr, Hex(0x1B3A6B), look == Look::Pressed ? 0.0 : 0.22);
    cairo_fill(cr);
    RoundedRect(cr, 3.5, 3.5 + sink, 21, 21, 5.5);
    switch (look) {
        case Look::Normal:
            FillVertical(cr, 3, Hex(0xE6F1FC), 25, Hex(0xFFFFFF));
            break;
        case Look::Hover:
            FillVertical(cr, 3, Hex(0xFFF6D8), 25, Hex(0xFFFFFF));
            break;
        case Look::Pressed:
            FillVertical(cr, 3, Hex(0xC3DBF3), 25, Hex(0xE8F2FD));
            break;
    }
    SetColour(cr, look == Look::Hover ? Hex(0xC77A12) : kBorder);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    if (checked) {
        // A bold tick that reaches past the box's top right corner.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, 8.5, 14.5 + sink);
        cairo_line_to(cr, 13, 19.5 + sink);
        cairo_line_to(cr, 24, 4.5 + sink);
        SetColour(cr, Hex(0xFFFFFF));
        cairo_set_line_width(cr, 6.0);
        // The path is kept and stroked again in green. The wider white stroke then shows 1.2
        // pixels on each side, which separates the tick from the border it crosses.
        cairo_stroke_preserve(cr);
        SetColour(cr, Hex(0x23A047));
        cairo_set_line_width(cr, 3.6);
        cairo_stroke(cr);
    }
    return FlattenKeyed(c, palette::Card, palette::ClipKey, kAlphaThreshold);
}

Image EditFrame() {
    Canvas c(kEditWidth, kEditHeight);
    cairo_t* cr = c.Cr();
    RoundedRect(cr, 1, 1, kEditWidth - 2, kEditHeight - 2, 9);
    SetColour(cr, Hex(0xFFFFFF));
    cairo_fill_preserve(cr);
    SetColour(cr, kBorder);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // An inner shadow along the top makes the field look sunk into the card.
    RoundedRect(cr, 2.5, 2.5, kEditWidth - 5, kEditHeight - 5, 7.5);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 2, 0, kEditHeight);
    AddStop(p, 0, Hex(0x1B3A6B), 0.28);
    AddStop(p, 0.3, Hex(0x1B3A6B), 0.0);
    cairo_set_source(cr, p);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    cairo_pattern_destroy(p);
    // A small pencil left of the text (which starts at x = 25).
    cairo_save(cr);
    cairo_translate(cr, 13, 17);
    // The pencil is drawn lying flat with its point to the left. This turn brings the point to
    // about (6.6, 23.4), lower left, and keeps the other end left of x = 19, clear of the text.
    cairo_rotate(cr, -kPi / 4);
    cairo_rectangle(cr, -5, -2.2, 9, 4.4);
    SetColour(cr, Hex(0xF2B33D));
    cairo_fill(cr);
    cairo_rectangle(cr, 4, -2.2, 2.2, 4.4);
    SetColour(cr, Hex(0xE2747A));
    cairo_fill(cr);
    cairo_move_to(cr, -5, -2.2);
    cairo_line_to(cr, -9, 0);
    cairo_line_to(cr, -5, 2.2);
    cairo_close_path(cr);
    SetColour(cr, Hex(0x6C5A46));
    cairo_fill(cr);
    cairo_restore(cr);
    return FlattenKeyed(c, palette::Card, palette::ClipKey, kAlphaThreshold);
}

void WriteButtons(Output& out) {
    // Frame numbers follow this order: 0 normal, 1 hover, 2 pressed.
    const Look looks[] = {Look::Normal, Look::Hover, Look::Pressed};
    for (const char* name : {"button.clp", "widebtn.clp", "undo.clp", "small.clp", "help.clp", "hide.clp", "close.clp"}) {
        std::vector<Image> frames;
        for (Look look : looks) frames.push_back(ButtonFrame(name, look));
        WriteStates(out, std::string("CLP/BUTTONS/") + name, frames, palette::ButtonMatte);
    }
    for (bool checked : {false, true}) {
        std::vector<Image> frames;
        for (Look look : looks) frames.push_back(CheckFrame(checked, look));
        WriteStates(out, checked ? "CLP/BUTTONS/check2.clp" : "CLP/BUTTONS/check1.clp", frames, palette::Card);
    }
    // The field has a single look, so its clip holds one frame.
    WriteStates(out, "CLP/EDIT/edit.clp", {EditFrame()}, palette::Card);

    std::vector<Image> plain;
    for (Look look : looks) plain.push_back(PlainBox(kButtonWidth, kButtonHeight, 10, look, false));
    WriteStates(out, "CLP/def_btn.clp", plain, palette::ButtonMatte);
    WriteStates(out, "CLP/def_edit.clp", {PlainBox(kEditWidth, kEditHeight, 0, Look::Normal, true)}, palette::Card);
    std::vector<Image> boxes;
    // Unlike the drawn check boxes, which have a file for each state, this one holds both: frames
    // 0 to 2 are unchecked and 3 to 5 checked. Checked with hover is 3 + 1 = 4. Swapping the loops
    // would mix the states up.
    for (bool checked : {false, true})
        for (Look look : looks) boxes.push_back(PlainCheck(checked, look));
    WriteStates(out, "CLP/def_cbox.clp", boxes, palette::Card);
}

}  // namespace brixel::artgen
