/*
 * Draws the text labels of the screens from one table that gives each file its words, look and
 * size. Render measures a label on a scratch canvas, sizes a second canvas to fit, paints the
 * letters in the colours of their style and flattens them onto the style's matte. WriteLabels does
 * this for the whole table and LabelImage for one entry found by file name, so both give the same
 * picture.
 */
#include "labels.h"

#include <cmath>

#include "palette.h"
#include "rules/kinds.h"

namespace brixel::artgen {
namespace {

enum class Style {
    Display,   // light letters on the game screen's dark score display
    Title,     // the top-ten titles on the blue band: "Top 10" in gold, the mode in white
    Festive,   // warm gradient, for the congratulation
    Plain,     // dark blue ink on the dialog card
};

struct LabelSpec {
    const char* File;
    const char* Text;
    Style LabelStyle;
    double Size;
};

constexpr LabelSpec kLabels[] = {
    {"score.bmp", "Score", Style::Display, 21},
    {"points.bmp", "Points", Style::Display, 21},
    {"y_score.bmp", "Your score", Style::Display, 21},
    {"c_score.bmp", ModeName(GameMode::Computer), Style::Display, 21},
    {"top10_c.bmp", ModeName(GameMode::Advanced), Style::Title, 30},
    {"top10_r.bmp", ModeName(GameMode::Simple), Style::Title, 30},
    {"top10_t.bmp", ModeName(GameMode::Computer), Style::Title, 30},
    {"congrat.bmp", "Congratulations!", Style::Festive, 34},
    {"result.bmp", "Your score:", Style::Plain, 23},
    {"yourname.bmp", "Your name:", Style::Plain, 23},
    {"quit.bmp", "Do you really want to quit?", Style::Plain, 24},
};

constexpr double kPad = 4;

// Festive and Plain share the default branch, since both stand on the card.
Rgb MatteOf(Style style) {
    switch (style) {
        case Style::Display:
            return palette::Display;
        case Style::Title:
            return palette::Band;
        default:
            return palette::Card;
    }
}

Image Render(const LabelSpec& label) {
    const Rgb matte = MatteOf(label.LabelStyle);
    const std::string prefix = label.LabelStyle == Style::Title ? "Top 10 " : "";
    const std::string text = label.Text;

    // Measure on a scratch canvas first.
    Canvas scratch(1, 1);
    // The font belongs to the Cairo context, so it is selected here and again on the real canvas;
    // a different size in one of them would make the measurements wrong.
    UseFont(scratch.Cr(), Face::Display, label.Size);
    cairo_font_extents_t fe;
    cairo_font_extents(scratch.Cr(), &fe);
    const TextBox pre = MeasureText(scratch.Cr(), prefix);
    const TextBox all = MeasureText(scratch.Cr(), prefix + text);
    const double inkRight = all.InkLeft + all.InkWidth;
    // Ink left of the pen origin widens the picture and moves x0 right by the same amount. With
    // InkLeft -1 and InkWidth 100, inkRight is 99, the width is 99 + 1 + 8 + 2 = 110 and x0 is 5,
    // so the ink covers 4 to 104 and the shadow, one pixel further right, still fits.
    const int width = static_cast<int>(std::ceil(inkRight - std::min(0.0, all.InkLeft) + 2 * kPad + 2));
    const int height = static_cast<int>(std::ceil(fe.ascent + fe.descent + 2 * kPad));
    const double x0 = kPad - std::min(0.0, all.InkLeft);
    const double baseline = kPad + fe.ascent;

    Canvas c(width, height);
    cairo_t* cr = c.Cr();
    UseFont(cr, Face::Display, label.Size);
    // Starts a new path each time, because FillVertical keeps the old one and the next fill would
    // paint it again.
    auto path = [&](const std::string& s, double x, double dy) {
        cairo_new_path(cr);
        cairo_move_to(cr, x, baseline + dy);
        cairo_text_path(cr, s.c_str());
    };
    switch (label.LabelStyle) {
        case Style::Display:
            path(text, x0, 0);
            FillVertical(cr, baseline - fe.ascent * 0.75, Hex(0xFFFFFF), baseline, Hex(0x9DD2FF));
            break;
        case Style::Title:
            path(prefix + text, x0 + 1, 2);
            SetColour(cr, Hex(0x0B1F3F), 0.55);
            cairo_fill(cr);
            path(prefix, x0, 0);
            FillVertical(cr, baseline - fe.ascent * 0.75, Hex(0xFFF0A0), baseline, Hex(0xF5B21B));
            // The mode name starts at the prefix's advance width, which counts the trailing space;
            // the ink width would leave that out and pull the two parts together.
            path(text, x0 + pre.Width, 0);
            SetColour(cr, Hex(0xFFFFFF));
            cairo_fill(cr);
            break;
        case Style::Festive:
            path(text, x0 + 1, 2);
            SetColour(cr, Hex(0x7A2A10), 0.25);
            cairo_fill(cr);
            path(text, x0, 0);
            FillVertical(cr, baseline - fe.ascent * 0.75, Hex(0xFFB02E), baseline, Hex(0xE0402A));
            // The stroke outlines the letters using the path that FillVertical kept.
            SetColour(cr, Hex(0x9A2A12), 0.9);
            cairo_set_line_width(cr, 0.8);
            cairo_stroke(cr);
            break;
        case Style::Plain:
            path(text, x0, 0);
            SetColour(cr, palette::Ink);
            cairo_fill(cr);
            break;
    }
    // No pure black: screens key on it. The corner pixel stays the matte.
    return Flatten(c, matte, true);
}

const LabelSpec* Find(const std::string& name) {
    for (const LabelSpec& label : kLabels)
        if (name == label.File) return &label;
    return nullptr;
}

}  // namespace

// An unknown name gives an empty 0 x 0 image.
Image LabelImage(const std::string& name) {
    const LabelSpec* label = Find(name);
    return label ? Render(*label) : Image{};
}

void WriteLabels(Output& out) {
    for (const LabelSpec& label : kLabels) out.Bmp(std::string("CLP/LABELS/") + label.File, Render(label));
}

}  // namespace brixel::artgen
