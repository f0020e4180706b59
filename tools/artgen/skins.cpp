/*
 * Paints the game pieces with cairo vector paths and packs them, one clip per skin, into the
 * output folder. WriteSkins asks PieceFrame for each frame; that splits the frame number into
 * colour and highlight, calls DrawPiece on a fresh canvas and flattens the result to a keyed
 * image. DrawPiece picks the skin's routine from a table and scales its 34-unit drawing to the
 * wanted size. The drawing routines share the cairo context's current path, so each shape must
 * start with an empty path, which a plain fill, stroke or clip leaves behind but the preserving
 * calls do not.
 */
#include "skins.h"

#include <cmath>
#include <numbers>
#include <string>

#include "palette.h"

namespace brixel::artgen {
namespace {

constexpr double kPi = std::numbers::pi;
// Frames come in pairs per colour: frame 7 is 7 / 2 = colour 3 with remainder 1, the highlighted
// look.
constexpr int kFramesPerColour = 2;
constexpr int kColours = ColourCount;

// Every drawing below works in a 34-unit square; DrawPiece scales it.
constexpr double S = kPieceSize;

// The colour is used as an index without a check, so it must lie in 0 to ColourCount - 1.
// Highlighting lightens the base itself, so the shades derived from it shift along.
Rgb BaseColour(int colour, bool highlighted) {
    const Rgb c = palette::Pieces[static_cast<std::size_t>(colour)];
    return highlighted ? Lighter(c, 0.28) : c;
}

// A white ring just inside the outline: the common mark of a highlighted piece.
// Adds an ellipse centred on (cx, cy) with radii rx and ry, turned by
// `rotation` radians, to the path.
void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry, double rotation = 0) {
    // The unit circle is turned into an ellipse by the matrix. Restoring before the caller fills
    // or strokes keeps the path, which cairo does not save with the state, and keeps a later line
    // width from being stretched. The arc would be joined by a line to any current point, so the
    // path must be empty here.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    if (rotation != 0) cairo_rotate(cr, rotation);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

// Fills the path with white whose opacity fades from a0 at y0 to a1 at y1.
void FillGloss(cairo_t* cr, double y0, double a0, double y1, double a1) {
    // Beyond y0 and y1 the gradient continues with its end opacity. The context holds its own
    // reference to the pattern, so it can be released after the fill.
    cairo_pattern_t* gloss = cairo_pattern_create_linear(0, y0, 0, y1);
    AddStop(gloss, 0, Rgb{1, 1, 1}, a0);
    AddStop(gloss, 1, Rgb{1, 1, 1}, a1);
    cairo_set_source(cr, gloss);
    cairo_fill(cr);
    cairo_pattern_destroy(gloss);
}

// Adds the closed four-cornered path through the four points.
void QuadPath(cairo_t* cr, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
              double y4) {
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_line_to(cr, x3, y3);
    cairo_line_to(cr, x4, y4);
    cairo_close_path(cr);
}

// The 2-unit line is centred on the inset rectangle: an inset of 2.5 covers 1.5 to 3.5 units from
// the edge of the square.
void HighlightRing(cairo_t* cr, double inset, double radius) {
    RoundedRect(cr, inset, inset, S - 2 * inset, S - 2 * inset, radius);
    SetColour(cr, Rgb{1, 1, 1}, 0.95);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
}

// A four-pointed star. Both control points of each side sit at 0.12 r from the centre, which pulls
// the sides inwards: with r = 5 the middle of a side is only about 1.1 units away from the centre
// in x and in y.
void Sparkle(cairo_t* cr, double cx, double cy, double r, double alpha) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy - r);
    cairo_curve_to(cr, cx + r * 0.12, cy - r * 0.12, cx + r * 0.12, cy - r * 0.12, cx + r, cy);
    cairo_curve_to(cr, cx + r * 0.12, cy + r * 0.12, cx + r * 0.12, cy + r * 0.12, cx, cy + r);
    cairo_curve_to(cr, cx - r * 0.12, cy + r * 0.12, cx - r * 0.12, cy + r * 0.12, cx - r, cy);
    cairo_curve_to(cr, cx - r * 0.12, cy - r * 0.12, cx - r * 0.12, cy - r * 0.12, cx, cy - r);
    cairo_close_path(cr);
    SetColour(cr, Rgb{1, 1, 1}, alpha);
    cairo_fill(cr);
}

// Skin 0: flat tiles with a darker lip at the bottom.
void DrawFlat(cairo_t* cr, int colour, bool hi) {
    const Rgb base = BaseColour(colour, hi);
    RoundedRect(cr, 1, 1, 32, 32, 5);
    SetColour(cr, Darker(base, 0.3));
    cairo_fill(cr);
    // The face ends at y = 30 while the dark tile beneath reaches 33, which leaves the 3-unit lip.
    RoundedRect(cr, 1, 1, 32, 29, 5);
    SetColour(cr, base);
    cairo_fill(cr);
    RoundedRect(cr, 7, 6, 20, 18, 3);
    SetColour(cr, Lighter(base, 0.12));
    cairo_fill(cr);
    if (hi) {
        // HighlightRing is not used because its square would run across the lip; this ring ends at
        // 29.5, within the face.
        RoundedRect(cr, 2.5, 2.5, 29, 26, 4);
        SetColour(cr, Rgb{1, 1, 1}, 0.95);
        cairo_set_line_width(cr, 2.0);
        cairo_stroke(cr);
    }
}

// Skin 1: classic square tiles with a four-sided bevel.
void DrawBevel(cairo_t* cr, int colour, bool hi) {
    const Rgb base = BaseColour(colour, hi);
    // The tile spans 1 to 33 and the bevel is 4.5 wide, so the centre face spans 5.5 to 28.5.
    const double a = 1, b = 33, w = 4.5;
    auto quad = [&](double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, Rgb c) {
        QuadPath(cr, x1, y1, x2, y2, x3, y3, x4, y4);
        SetColour(cr, c);
        cairo_fill(cr);
    };
    quad(a, a, b, a, b - w, a + w, a + w, a + w, Lighter(base, 0.5));
    quad(a, a, a + w, a + w, a + w, b - w, a, b, Lighter(base, 0.25));
    quad(a, b, a + w, b - w, b - w, b - w, b, b, Darker(base, 0.42));
    quad(b, a, b, b, b - w, b - w, b - w, a + w, Darker(base, 0.25));
    cairo_rectangle(cr, a + w, a + w, b - a - 2 * w, b - a - 2 * w);
    FillVertical(cr, a + w, Lighter(base, 0.08), b - w, Darker(base, 0.08));
    // Clears the centre's path so that the rim stroke below cannot outline it as well.
    cairo_new_path(cr);
    // Half a unit inwards, the 1-unit line covers exactly 1 to 2, so it falls on whole pixels at
    // the native size.
    cairo_rectangle(cr, a + 0.5, a + 0.5, b - a - 1, b - a - 1);
    SetColour(cr, Darker(base, 0.6));
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    if (hi) {
        // The ring covers 5.5 to 7.5 and so leaves the bevel untouched.
        cairo_rectangle(cr, a + w + 1, a + w + 1, b - a - 2 * w - 2, b - a - 2 * w - 2);
        SetColour(cr, Rgb{1, 1, 1}, 0.9);
        cairo_set_line_width(cr, 2.0);
        cairo_stroke(cr);
    }
}

// Skin 2: glossy marbles.
void DrawMarble(cairo_t* cr, int colour, bool hi) {
    const Rgb base = BaseColour(colour, hi);
    // The small inner circle lies up and left of the ball's centre, which moves the bright spot
    // there and makes the ball look round.
    cairo_pattern_t* p = cairo_pattern_create_radial(12, 11, 1, 17, 17, 17);
    AddStop(p, 0, Lighter(base, 0.75));
    AddStop(p, 0.4, base);
    AddStop(p, 1, Darker(base, 0.5));
    cairo_arc(cr, 17, 17, 15.6, 0, 2 * kPi);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColour(cr, Darker(base, 0.55), 0.8);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // Light thrown back from below.
    cairo_arc(cr, 17, 17, 12.5, 0.2 * kPi, 0.8 * kPi);
    // Angles run clockwise on screen because y grows downwards, so 0.2 to 0.8 pi is the lower part
    // of the circle.
    SetColour(cr, Lighter(base, 0.5), 0.45);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    EllipsePath(cr, 12, 9.5, 5.2, 3.4);
    SetColour(cr, Rgb{1, 1, 1}, 0.85);
    cairo_fill(cr);
    if (hi) {
        // Radius 14.6 with a 2-unit line reaches out to 15.6, the radius of the ball itself.
        cairo_arc(cr, 17, 17, 14.6, 0, 2 * kPi);
        SetColour(cr, Rgb{1, 1, 1}, 0.95);
        cairo_set_line_width(cr, 2.0);
        cairo_stroke(cr);
    }
}

// The symbol of each colour on the shape-coded skin: circle, star, triangle,
// diamond, cross.
void SymbolPath(cairo_t* cr, int colour) {
    // Only adds the path, so the caller can use the same symbol for shadow, face and outline.
    // Colour 4 and any value without a case get the cross.
    switch (colour) {
        case 0:
            cairo_new_sub_path(cr);
            cairo_arc(cr, 17, 17, 8, 0, 2 * kPi);
            break;
        case 1:
            Star(cr, 17, 17.8, 10.5, 4.4, 5);
            break;
        case 2:
            // The centre is lowered because the tip is twice as far from it as the base: with
            // radius 10.5 the triangle runs from 8.5 to 24.25, roughly the middle of the tile.
            RegularPolygon(cr, 17, 19, 10.5, 3, -kPi / 2);
            break;
        case 3:
            RegularPolygon(cr, 17, 17, 10, 4, 0);
            break;
        default: {
            // Half the length and half the thickness of the arms: the cross is 18 units across and
            // its arms are 6.4 thick. The corners follow clockwise from the top left of the upper
            // arm.
            const double l = 9, t = 3.2;
            cairo_move_to(cr, 17 - t, 17 - l);
            cairo_line_to(cr, 17 + t, 17 - l);
            cairo_line_to(cr, 17 + t, 17 - t);
            cairo_line_to(cr, 17 + l, 17 - t);
            cairo_line_to(cr, 17 + l, 17 + t);
            cairo_line_to(cr, 17 + t, 17 + t);
            cairo_line_to(cr, 17 + t, 17 + l);
            cairo_line_to(cr, 17 - t, 17 + l);
            cairo_line_to(cr, 17 - t, 17 + t);
            cairo_line_to(cr, 17 - l, 17 + t);
            cairo_line_to(cr, 17 - l, 17 - t);
            cairo_line_to(cr, 17 - t, 17 - t);
            cairo_close_path(cr);
            break;
        }
    }
}

// Skin 3: shape-coded tiles for players who cannot rely on colour.
void DrawSymbols(cairo_t* cr, int colour, bool hi) {
    const Rgb base = BaseColour(colour, hi);
    RoundedRect(cr, 1, 1, 32, 32, 6);
    FillVertical(cr, 1, Lighter(base, 0.15), 33, Darker(base, 0.18));
    SetColour(cr, Darker(base, 0.5));
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // The symbol's shadow: the path is built while shifted and keeps that place after the restore,
    // since the path is not part of the saved state.
    cairo_save(cr);
    cairo_translate(cr, 0.6, 0.9);
    SymbolPath(cr, colour);
    cairo_restore(cr);
    SetColour(cr, Darker(base, 0.6), 0.45);
    cairo_fill(cr);
    // The shadow's fill used up the path, so it is built again, this time without the shift.
    SymbolPath(cr, colour);
    SetColour(cr, Rgb{1, 1, 1});
    cairo_fill_preserve(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Taken from the plain palette colour, not from base, so the outline is equally dark in both
    // looks.
    SetColour(cr, Darker(palette::Pieces[static_cast<std::size_t>(colour)], 0.55));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    if (hi) HighlightRing(cr, 2.5, 5);
}

// Skin 4: soft jelly sweets.
void DrawCandy(cairo_t* cr, int colour, bool hi) {
    const Rgb base = BaseColour(colour, hi);
    cairo_pattern_t* p = cairo_pattern_create_radial(17, 21, 2, 17, 19, 20);
    AddStop(p, 0, Lighter(base, 0.4));
    AddStop(p, 0.65, base);
    AddStop(p, 1, Darker(base, 0.35));
    RoundedRect(cr, 1.5, 1.5, 31, 31, 11);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColour(cr, Darker(base, 0.5), 0.85);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // The ellipse spans y 4.5 to 14.5, the same range over which the gloss fades.
    EllipsePath(cr, 17, 9.5, 10.5, 5.0);
    FillGloss(cr, 4.5, 0.75, 14.5, 0.05);
    SetColour(cr, Rgb{1, 1, 1}, 0.55);
    cairo_arc(cr, 25, 24, 1.7, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_arc(cr, 21.5, 27, 1.0, 0, 2 * kPi);
    cairo_fill(cr);
    if (hi) HighlightRing(cr, 2.5, 10);
}

// Skin 5: cut gems lit from the top left.
void DrawGem(cairo_t* cr, int colour, bool hi) {
    const Rgb base = BaseColour(colour, hi);
    constexpr int kSides = 8;
    // Turning by half a step puts flat sides at the top, bottom, left and right. They lie 17.2 *
    // cos(22.5°), about 15.9, from the centre, so the gem fits the 34-unit square although its
    // radius exceeds 17.
    const double outer = 17.2, inner = 8.6, rot = kPi / kSides;
    // Index kSides comes round to corner 0 again, so the last facet closes the ring without a
    // special case.
    auto corner = [&](double r, int i) {
        const double a = rot + 2 * kPi * i / kSides;
        return std::pair{17 + r * std::cos(a), 17 + r * std::sin(a)};
    };
    for (int i = 0; i < kSides; ++i) {
        const auto [x1, y1] = corner(outer, i);
        const auto [x2, y2] = corner(outer, i + 1);
        const auto [x3, y3] = corner(inner, i + 1);
        const auto [x4, y4] = corner(inner, i);
        const double mid = rot + 2 * kPi * (i + 0.5) / kSides;
        // Light comes from the upper left: facets facing it are lighter.
        const double light = std::cos(mid - 1.25 * kPi);
        // The light value is the cosine between the facet's direction and the upper left, 225
        // degrees on screen. Facet 4 faces it, giving 1 and the full 0.45 lightening; facet 0 at
        // 45 degrees gives -1 and the full 0.42 darkening; facet 2 at 135 degrees gives about 0
        // and keeps the base colour.
        const Rgb c = light >= 0 ? Lighter(base, 0.45 * light) : Darker(base, -0.42 * light);
        QuadPath(cr, x1, y1, x2, y2, x3, y3, x4, y4);
        SetColour(cr, c);
        cairo_fill_preserve(cr);
        // A thin line in the facet's own colour covers the faint seams that antialiasing leaves
        // between neighbouring facets.
        cairo_set_line_width(cr, 0.6);
        cairo_stroke(cr);
    }
    RegularPolygon(cr, 17, 17, inner, kSides, rot);
    FillVertical(cr, 9, Lighter(base, 0.35), 25, base);
    cairo_new_path(cr);
    RegularPolygon(cr, 17, 17, outer, kSides, rot);
    SetColour(cr, Darker(base, 0.6));
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    Sparkle(cr, 13, 12.5, 3.5, 0.8);
    if (hi) {
        RegularPolygon(cr, 17, 17, outer - 1.6, kSides, rot);
        SetColour(cr, Rgb{1, 1, 1}, 0.95);
        cairo_set_line_width(cr, 2.0);
        cairo_stroke(cr);
        Sparkle(cr, 24, 22, 5, 0.95);
    }
}

// Skin 6, the default: glossy rounded tiles with an inner bevel.
void DrawGlossy(cairo_t* cr, int colour, bool hi) {
    const Rgb base = BaseColour(colour, hi);
    RoundedRect(cr, 1, 1, 32, 32, 7);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 1, 0, 33);
    AddStop(body, 0, Lighter(base, 0.22));
    AddStop(body, 0.55, base);
    AddStop(body, 1, Darker(base, 0.25));
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    SetColour(cr, Darker(base, 0.5));
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // Inner bevel: light along the top, shade along the bottom.
    RoundedRect(cr, 2.6, 2.6, 28.8, 28.8, 5.6);
    // Used as the source of a stroke, so only the thin rim is tinted. Between the middle stops, y
    // 15.5 to 20, it is fully transparent and the sides stay plain.
    cairo_pattern_t* bevel = cairo_pattern_create_linear(0, 2, 0, 32);
    AddStop(bevel, 0, Rgb{1, 1, 1}, 0.6);
    AddStop(bevel, 0.45, Rgb{1, 1, 1}, 0.0);
    AddStop(bevel, 0.6, Rgb{0, 0, 0}, 0.0);
    AddStop(bevel, 1, Rgb{0, 0, 0}, 0.28);
    cairo_set_source(cr, bevel);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
    cairo_pattern_destroy(bevel);
    // Light thrown back up from below, then a glassy gloss over the top whose
    // lower edge bows downwards.
    cairo_save(cr);
    // The clip keeps glow and gloss inside the tile. A clip can only be narrowed, so the save
    // before it and the restore after the gloss are what lift it again.
    RoundedRect(cr, 2, 2, 30, 30, 6);
    cairo_clip(cr);
    // The glow fades to nothing 16 units from a point on the bottom edge, so painting the whole
    // clip changes nothing above y = 18.
    cairo_pattern_t* glow = cairo_pattern_create_radial(17, 34, 2, 17, 34, 16);
    AddStop(glow, 0, Lighter(base, 0.55), 0.55);
    AddStop(glow, 1, Lighter(base, 0.55), 0.0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    // Only the bottom of this large ellipse shows: it reaches y = 15 in the middle but about 9 at
    // x = 2.
    EllipsePath(cr, 17, -5, 21, 20);
    FillGloss(cr, 2, 0.62, 15, 0.10);
    cairo_restore(cr);
    EllipsePath(cr, 9.5, 7, 2.6, 1.5, -0.35);
    SetColour(cr, Rgb{1, 1, 1}, 0.85);
    cairo_fill(cr);
    if (hi) {
        HighlightRing(cr, 2.2, 5.8);
        Sparkle(cr, 25.5, 24.5, 4.5, 0.9);
    }
}

using DrawFn = void (*)(cairo_t*, int, bool);
// Indexed by skin number, so the order is fixed by the clip names. An entry left out would compile
// and leave a null pointer to be called.
constexpr DrawFn kDrawers[kSkinCount] = {DrawFlat, DrawBevel, DrawMarble, DrawSymbols, DrawCandy, DrawGem, DrawGlossy};

}  // namespace

// Skin and colour must be in range; neither is checked. The scale also applies to line widths, so
// size 68 doubles the outlines too. Colour, line width and join are restored for the caller, but a
// path it had begun is lost: it is cleared first so that it cannot join the drawing.
void DrawPiece(cairo_t* cr, int skin, int colour, bool highlighted, double x, double y, double size) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, size / S, size / S);
    cairo_new_path(cr);
    kDrawers[skin](cr, colour, highlighted);
    cairo_new_path(cr);
    cairo_restore(cr);
}

// The canvas has the drawing's own size, so one unit is one pixel. The frame must be below
// kColours * kFramesPerColour, as its half becomes the colour index.
Image PieceFrame(int skin, int frame) {
    Canvas canvas(kPieceSize, kPieceSize);
    DrawPiece(canvas.Cr(), skin, frame / kFramesPerColour, frame % kFramesPerColour == 1, 0, 0, kPieceSize);
    return FlattenKeyed(canvas, palette::Well, palette::ClipKey, 24);
}

// Frame n shows bitmap record n, so both lists must grow in step. The pictures are also kept for
// the preview strip. A failed write does not end the loop; the caller learns of it from
// Output::Ok().
void WriteSkins(Output& out) {
    for (int skin = 0; skin < kSkinCount; ++skin) {
        ClipFileContent clip;
        // Sprites choose their frame themselves and never animate: a rate of 0
        // never steps, and every frame stops the clip when it is entered.
        clip.FrameRate = 0;
        std::vector<Image> frames;
        for (int frame = 0; frame < kColours * kFramesPerColour; ++frame) {
            frames.push_back(PieceFrame(skin, frame));
            clip.Bitmaps.push_back(MakeRecord(frames.back(), palette::ClipKey));
            ClipFrameEntry entry;
            entry.Bitmap = static_cast<std::int16_t>(frame);
            entry.Commands = {1};
            clip.Frames.push_back(entry);
        }
        out.Clip("CLP/SKINS/" + std::to_string(skin) + ".clp", clip, frames, palette::Well);
    }
}

}  // namespace brixel::artgen
