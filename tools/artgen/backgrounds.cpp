#include "backgrounds.h"

#include <cmath>
#include <numbers>
#include <string>

#include "layout/gamescreen.h"
#include "palette.h"
#include "skins.h"

namespace brixel::artgen {
namespace {

constexpr double kPi = std::numbers::pi;
const Rgb kWhite{1, 1, 1};

// Game screen geometry (window units): the board and the panel's places.
constexpr int kCell = 35;
constexpr int kBoardX = 16;
constexpr int kBoardY = 15;
constexpr int kBoardCells = 15;
constexpr int kPanelX = 548;
constexpr double kPanelCentre = 670;

void Background(cairo_t* cr, int w, int h, Rgb top, Rgb bottom) {
    cairo_rectangle(cr, 0, 0, w, h);
    FillVertical(cr, 0, top, h, bottom);
    cairo_new_path(cr);
}

// A faint running-bond brick pattern in light lines.
void BrickPattern(cairo_t* cr, double x0, double y0, double x1, double y1, double alpha) {
    cairo_save(cr);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr);
    constexpr double bw = 44, bh = 22;
    int row = 0;
    for (double y = y0; y < y1; y += bh, ++row) {
        cairo_move_to(cr, x0, y + 0.5);
        cairo_line_to(cr, x1, y + 0.5);
        const double shift = (row % 2) ? bw / 2 : 0;
        for (double x = x0 + shift; x < x1; x += bw) {
            cairo_move_to(cr, std::floor(x) + 0.5, y);
            cairo_line_to(cr, std::floor(x) + 0.5, y + bh);
        }
    }
    SetColour(cr, kWhite, alpha);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void SoftShadow(cairo_t* cr, double x, double y, double w, double h, double r, double spread, double alpha) {
    for (int i = static_cast<int>(spread); i >= 1; --i) {
        RoundedRect(cr, x - i + 1, y - i + 3, w + 2 * i - 2, h + 2 * i - 2, r + i);
        SetColour(cr, Hex(0x10264A), alpha / spread);
        cairo_fill(cr);
    }
}

// Text with a gradient fill, a dark outline and a soft drop shadow.
void TitleText(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb top, Rgb bottom,
               Rgb outline) {
    UseFont(cr, Face::Display, size);
    const TextBox box = MeasureText(cr, text);
    for (int i = 3; i >= 1; --i) {
        cairo_new_path(cr);
        TextPathCentred(cr, text, cx + 1, cy + 1 + i);
        SetColour(cr, Hex(0x06122A), 0.18);
        cairo_set_line_width(cr, 2.0 * i);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    TextPathCentred(cr, text, cx, cy);
    SetColour(cr, outline);
    cairo_set_line_width(cr, size / 14);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    FillVertical(cr, cy - box.InkHeight / 2, top, cy + box.InkHeight / 2, bottom);
    cairo_new_path(cr);
}

void CentredText(cairo_t* cr, const std::string& text, double cx, double cy, Face face, double size, Rgb colour,
                 double alpha = 1.0) {
    UseFont(cr, face, size);
    cairo_new_path(cr);
    TextPathCentred(cr, text, cx, cy);
    SetColour(cr, colour, alpha);
    cairo_fill(cr);
}

// A heading band across the top of a dialog with its title.
void HeadingBand(cairo_t* cr, int w, double h, const std::string& title, double size) {
    cairo_rectangle(cr, 0, 0, w, h);
    FillVertical(cr, 0, Hex(0x3D7BCF), h, palette::Band);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, h - 1, w, 1);
    SetColour(cr, Hex(0x16345F));
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 0, w, 1);
    SetColour(cr, Hex(0x7FB0EE));
    cairo_fill(cr);
    TitleText(cr, title, w / 2.0, h / 2.0 + 1, size, kWhite, Hex(0xCFE8FF), Hex(0x163D74));
}

// Small pieces of the default skin in a row, one of each colour.
void PieceRow(cairo_t* cr, double x, double y, double size, double gap) {
    for (int k = 0; k < ColourCount; ++k) DrawPiece(cr, kDefaultSkin, k, false, x + k * (size + gap), y, size);
}

// A light card for reading, with a thin border and a soft shadow.
void CardPanel(cairo_t* cr, double x, double y, double w, double h, double r) {
    SoftShadow(cr, x, y, w, h, r, 4, 0.35);
    RoundedRect(cr, x, y, w, h, r);
    SetColour(cr, palette::Card);
    cairo_fill(cr);
    RoundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
    SetColour(cr, Hex(0x7FA6D6));
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

void Trophy(cairo_t* cr, double cx, double top, double scale) {
    cairo_save(cr);
    cairo_translate(cr, cx, top);
    cairo_scale(cr, scale, scale);
    const Rgb gold = Hex(0xF5B82E);
    // Handles.
    cairo_set_line_width(cr, 3);
    SetColour(cr, Darker(gold, 0.2));
    cairo_arc(cr, -11, 8, 6, kPi * 0.5, kPi * 1.5);
    cairo_stroke(cr);
    cairo_arc(cr, 11, 8, 6, -kPi * 0.5, kPi * 0.5);
    cairo_stroke(cr);
    // Cup.
    cairo_move_to(cr, -13, 0);
    cairo_line_to(cr, 13, 0);
    cairo_curve_to(cr, 13, 14, 8, 20, 0, 21);
    cairo_curve_to(cr, -8, 20, -13, 14, -13, 0);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(-13, 0, 13, 0);
    AddStop(p, 0, Lighter(gold, 0.5));
    AddStop(p, 0.45, gold);
    AddStop(p, 1, Darker(gold, 0.3));
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColour(cr, Darker(gold, 0.45));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Stem and foot.
    cairo_rectangle(cr, -2.5, 21, 5, 6);
    SetColour(cr, Darker(gold, 0.15));
    cairo_fill(cr);
    RoundedRect(cr, -10, 27, 20, 5, 2);
    SetColour(cr, Darker(gold, 0.25));
    cairo_fill(cr);
    Star(cr, 0, 9, 5, 2.2, 5);
    SetColour(cr, kWhite, 0.85);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace

Image MainBackground() {
    constexpr int W = 800, H = 600;
    Canvas c(W, H);
    cairo_t* cr = c.Cr();
    Background(cr, W, H, Lighter(palette::Sky, 0.14), Darker(palette::Sky, 0.05));
    BrickPattern(cr, 0, 0, kPanelX, H, 0.16);

    // The board well: a steel-blue frame around a dark, flat well with faint
    // sockets, so the pieces' edges (blended against the well colour) sit
    // cleanly and empty cells still show the grid.
    const double wellX = kBoardX - 1, wellY = kBoardY - 1, wellSize = kCell * kBoardCells + 2;
    SoftShadow(cr, wellX - 6, wellY - 6, wellSize + 12, wellSize + 12, 12, 5, 0.45);
    RoundedRect(cr, wellX - 6, wellY - 6, wellSize + 12, wellSize + 12, 12);
    FillVertical(cr, wellY - 6, Hex(0x6E95CC), wellY + wellSize + 6, Hex(0x2F4E80));
    cairo_new_path(cr);
    RoundedRect(cr, wellX - 5.5, wellY - 5.5, wellSize + 11, wellSize + 11, 11.5);
    SetColour(cr, Hex(0xB9D8FA), 0.7);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    RoundedRect(cr, wellX, wellY, wellSize, wellSize, 5);
    SetColour(cr, palette::Well);
    cairo_fill(cr);
    for (int row = 0; row < kBoardCells; ++row) {
        for (int col = 0; col < kBoardCells; ++col) {
            RoundedRect(cr, kBoardX + col * kCell + 4, kBoardY + row * kCell + 4, kCell - 9, kCell - 9, 5);
            SetColour(cr, Lighter(palette::Well, 0.045));
            cairo_fill(cr);
        }
    }
    // A light inner shadow along the top and left of the well.
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, wellY, 0, wellY + 5);
    AddStop(shade, 0, Rgb{}, 0.3);
    AddStop(shade, 1, Rgb{}, 0.0);
    cairo_rectangle(cr, wellX, wellY, wellSize, 5);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);

    // Below the board: the game's name. Right of it, right-aligned with the
    // board, two lines are left free for the game: the board's number and,
    // under it, how to play (which changes with the mode and the turn).
    TitleText(cr, "Brixel", 84, 576, 34, kWhite, Hex(0xBFE2FF), Hex(0x1C3F75));
    PieceRow(cr, layout::FooterSwatches.X, layout::FooterSwatches.Y, layout::FooterSwatchSize, layout::FooterSwatchGap);

    // The panel: flat in the button colour (buttons are blended against it),
    // separated from the board side by a soft edge.
    cairo_pattern_t* edge = cairo_pattern_create_linear(kPanelX - 8, 0, kPanelX, 0);
    AddStop(edge, 0, Hex(0x10264A), 0.0);
    AddStop(edge, 1, Hex(0x10264A), 0.22);
    cairo_rectangle(cr, kPanelX - 8, 0, 8, H);
    cairo_set_source(cr, edge);
    cairo_fill(cr);
    cairo_pattern_destroy(edge);
    cairo_rectangle(cr, kPanelX, 0, W - kPanelX, H);
    SetColour(cr, palette::ButtonMatte);
    cairo_fill(cr);
    cairo_rectangle(cr, kPanelX, 0, 1, H);
    SetColour(cr, kWhite, 0.8);
    cairo_fill(cr);

    // The panel doubles as the window's title bar: a small name top left.
    UseFont(cr, Face::Display, 17);
    cairo_move_to(cr, 560, 23);
    cairo_text_path(cr, "Brixel");
    SetColour(cr, palette::Ink);
    cairo_fill(cr);

    CentredText(cr, "Game mode", kPanelCentre, 256, Face::Display, 13, palette::Ink, 0.8);

    // The score display: flat dark glass for the labels (blended against it),
    // the green scores, the grey piece counts and the orange status line.
    const double dx = 560, dy = 323, dw = 220, dh = 271;
    RoundedRect(cr, dx - 1, dy - 1, dw + 2, dh + 3, 13);
    SetColour(cr, kWhite, 0.85);
    cairo_fill(cr);
    RoundedRect(cr, dx, dy, dw, dh, 12);
    SetColour(cr, palette::Display);
    cairo_fill(cr);
    RoundedRect(cr, dx + 0.5, dy + 0.5, dw - 1, dh - 1, 12);
    SetColour(cr, Hex(0x0A1426));
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    for (double y : {401.5, 483.5, 554.5}) {
        cairo_move_to(cr, dx + 14, y);
        cairo_line_to(cr, dx + dw - 14, y);
    }
    SetColour(cr, Lighter(palette::Display, 0.16));
    cairo_stroke(cr);
    // Swatches above the piece counts, one per colour.
    for (int k = 0; k < ColourCount; ++k) {
        DrawPiece(cr, kDefaultSkin, k, false, layout::CountX(k) - layout::SwatchSize / 2, layout::SwatchTop,
                  layout::SwatchSize);
    }

    return Flatten(c, palette::Sky, true);
}

Image IntroBackground() {
    constexpr int W = 400, H = 400;
    Canvas c(W, H);
    cairo_t* cr = c.Cr();
    cairo_pattern_t* glow = cairo_pattern_create_radial(200, 150, 10, 200, 190, 300);
    AddStop(glow, 0, Hex(0x3563A6));
    AddStop(glow, 0.55, Hex(0x152C55));
    AddStop(glow, 1, Hex(0x040A16));
    cairo_rectangle(cr, 0, 0, W, H);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    // Soft rays from behind the pieces.
    for (int i = 0; i < 16; ++i) {
        const double a = 2 * kPi * i / 16, da = kPi / 32;
        cairo_move_to(cr, 200, 120);
        cairo_line_to(cr, 200 + 400 * std::cos(a - da), 120 + 400 * std::sin(a - da));
        cairo_line_to(cr, 200 + 400 * std::cos(a + da), 120 + 400 * std::sin(a + da));
        cairo_close_path(cr);
    }
    cairo_pattern_t* rays = cairo_pattern_create_radial(200, 120, 0, 200, 120, 260);
    AddStop(rays, 0, kWhite, 0.10);
    AddStop(rays, 1, kWhite, 0.0);
    cairo_set_source(cr, rays);
    cairo_fill(cr);
    cairo_pattern_destroy(rays);

    // A few pieces drifting in the dark around the edges.
    struct Drift {
        double X, Y, Size, Angle, Alpha;
        int Colour;
    };
    const Drift drifts[] = {{48, 60, 26, -0.35, 0.55, 0}, {345, 48, 22, 0.3, 0.5, 2}, {30, 250, 18, 0.5, 0.4, 3},
                            {368, 226, 26, -0.2, 0.45, 4}, {72, 356, 20, 0.25, 0.35, 1}, {330, 360, 16, -0.5, 0.35, 0}};
    for (const Drift& d : drifts) {
        Canvas piece(static_cast<int>(d.Size), static_cast<int>(d.Size));
        DrawPiece(piece.Cr(), kDefaultSkin, d.Colour, false, 0, 0, d.Size);
        cairo_save(cr);
        cairo_translate(cr, d.X, d.Y);
        cairo_rotate(cr, d.Angle);
        cairo_set_source_surface(cr, piece.Surface(), -d.Size / 2, -d.Size / 2);
        cairo_paint_with_alpha(cr, d.Alpha);
        cairo_restore(cr);
    }

    // A pyramid of pieces: five, three, one, with a block of one colour on top.
    constexpr double size = 44, pitch = 46;
    const int rows[3][5] = {{2, 0, 3, 1, 4}, {3, 3, 1, -1, -1}, {1, -1, -1, -1, -1}};
    const int counts[3] = {5, 3, 1};
    for (int r = 0; r < 3; ++r) {
        const double y = 168 - r * pitch;
        const double x0 = 200 - counts[r] * pitch / 2 + (pitch - size) / 2;
        for (int i = 0; i < counts[r]; ++i) DrawPiece(cr, kDefaultSkin, rows[r][i], false, x0 + i * pitch, y, size);
    }
    // Their reflection on the floor.
    cairo_pattern_t* floor = cairo_pattern_create_radial(200, 222, 5, 200, 222, 140);
    AddStop(floor, 0, Hex(0x9FD0FF), 0.35);
    AddStop(floor, 1, Hex(0x9FD0FF), 0.0);
    cairo_save(cr);
    cairo_translate(cr, 200, 222);
    cairo_scale(cr, 1, 0.12);
    cairo_arc(cr, 0, 0, 140, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_set_source(cr, floor);
    cairo_fill(cr);
    cairo_pattern_destroy(floor);

    TitleText(cr, "Brixel", 200, 283, 86, kWhite, Hex(0x9CD2FF), Hex(0x0E2A57));
    CentredText(cr, "a puzzle of colourful blocks", 200, 343, Face::Display, 17, Hex(0xBFE0FF), 0.9);
    return Flatten(c, Rgb{}, true);
}

Image HelpBackground() {
    constexpr int W = 700, H = 500;
    Canvas c(W, H);
    cairo_t* cr = c.Cr();
    Background(cr, W, H, palette::ButtonMatte, palette::ButtonMatte);
    HeadingBand(cr, W, 52, "How to play", 28);
    PieceRow(cr, 22, 17, 18, 4);
    PieceRow(cr, W - 22 - ColourCount * 18 - (ColourCount - 1) * 4, 17, 18, 4);
    // The reading card: the rules are written in black from x = 30 to 680,
    // starting at y = 64.
    CardPanel(cr, 12, 58, W - 24, H - 66, 10);
    return Flatten(c, palette::Sky, true);
}

Image TopTenBackground() {
    constexpr int W = 450, H = 500;
    Canvas c(W, H);
    cairo_t* cr = c.Cr();
    Background(cr, W, H, palette::ButtonMatte, palette::ButtonMatte);
    // The title band: flat where the mode label is centred (225, 42).
    SoftShadow(cr, 10, 10, 430, 64, 14, 4, 0.35);
    RoundedRect(cr, 10, 10, 430, 64, 14);
    SetColour(cr, palette::Band);
    cairo_fill(cr);
    RoundedRect(cr, 10.5, 10.5, 429, 63, 13.5);
    SetColour(cr, Hex(0x6F9FDF));
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    for (double x : {34.0, 416.0}) {
        Star(cr, x, 43, 11, 4.6, 5);
        SetColour(cr, Hex(0xF5C23A));
        cairo_fill(cr);
    }

    // Ten rows: rank badges on the left, names centred on 170, scores on 318.
    CardPanel(cr, 14, 82, W - 28, 334, 10);
    for (int i = 0; i < 10; ++i) {
        const double y = 100 + 33 * i;
        if (i % 2 == 1) {
            cairo_rectangle(cr, 15, y - 16.5, W - 30, 33);
            SetColour(cr, Hex(0xE2EDF9));
            cairo_fill(cr);
        }
        const Rgb medal = i == 0 ? Hex(0xF5B82E) : i == 1 ? Hex(0xB8C4D0) : i == 2 ? Hex(0xD58A4E) : Hex(0x8FB6E3);
        cairo_arc(cr, 48, y, 12, 0, 2 * kPi);
        FillVertical(cr, y - 12, Lighter(medal, 0.35), y + 12, Darker(medal, 0.12));
        SetColour(cr, Darker(medal, 0.4));
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
        CentredText(cr, std::to_string(i + 1), 48, y, Face::SansBold, 12, i < 3 ? Hex(0x3B2A10) : kWhite);
    }
    // A faint rule between the name and score columns.
    cairo_move_to(cr, 262.5, 88);
    cairo_line_to(cr, 262.5, 410);
    SetColour(cr, Hex(0x9DBBE0), 0.6);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    return Flatten(c, palette::Sky, true);
}

Image GeneralBackground() {
    constexpr int W = 400, H = 350;
    Canvas c(W, H);
    cairo_t* cr = c.Cr();
    Background(cr, W, H, palette::ButtonMatte, palette::ButtonMatte);
    CardPanel(cr, 12, 12, W - 24, 264, 12);
    // A ribbon of the five piece colours along the card's top.
    cairo_save(cr);
    RoundedRect(cr, 12, 12, W - 24, 264, 12);
    cairo_clip(cr);
    const double seg = (W - 24) / static_cast<double>(ColourCount);
    for (int k = 0; k < ColourCount; ++k) {
        cairo_rectangle(cr, 12 + k * seg, 12, seg + 0.5, 6);
        SetColour(cr, palette::Pieces[static_cast<std::size_t>(k)]);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    return Flatten(c, palette::Sky, true);
}

// The statistics screen: a heading, a card for the figures (rows from
// y 112, 26 apart) and a card for the chart of the last scores (y 318 to
// 430).
Image StatisticsBackground() {
    constexpr int W = 450, H = 500;
    Canvas c(W, H);
    cairo_t* cr = c.Cr();
    Background(cr, W, H, palette::ButtonMatte, palette::ButtonMatte);
    HeadingBand(cr, W, 62, "Statistics", 28);
    Trophy(cr, 40, 14, 1.0);
    Trophy(cr, W - 40, 14, 1.0);
    CardPanel(cr, 20, 74, W - 40, 212, 10);
    CardPanel(cr, 20, 296, W - 40, 142, 10);
    return Flatten(c, palette::Sky, true);
}

Image OptionsBackground() {
    constexpr int W = 400, H = 500;
    Canvas c(W, H);
    cairo_t* cr = c.Cr();
    Background(cr, W, H, palette::ButtonMatte, palette::ButtonMatte);
    HeadingBand(cr, W, 62, "Options", 28);
    // Skin rows: check boxes at x = 55 on the card, five pieces from x = 90
    // on a strip of the board's well colour; the screen writes each skin's
    // name right of the strip, from x = 302.
    CardPanel(cr, 30, 126, W - 60, 300, 10);
    RoundedRect(cr, 84, 127, 210, 296, 6);
    SetColour(cr, palette::Well);
    cairo_fill(cr);
    return Flatten(c, palette::Sky, true);
}

void WriteBackgrounds(Output& out) {
    out.Bmp("CLP/FORMS/main.bmp", MainBackground());
    out.Bmp("CLP/FORMS/intro.bmp", IntroBackground());
    out.Bmp("CLP/FORMS/help.bmp", HelpBackground());
    out.Bmp("CLP/FORMS/top10.bmp", TopTenBackground());
    out.Bmp("CLP/FORMS/general.bmp", GeneralBackground());
    out.Bmp("CLP/FORMS/options.bmp", OptionsBackground());
    out.Bmp("CLP/FORMS/stats.bmp", StatisticsBackground());
}

}  // namespace brixel::artgen
