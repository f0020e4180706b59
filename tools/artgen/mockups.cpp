/*
 * Builds pictures of whole game screens in memory, so the generated art can be judged in place
 * without running the game. Each mock-up starts from its screen's background, then copies button,
 * piece and label pictures onto it with Blit, which skips the key colour, and blends text over it
 * with GameText. Later drawing covers earlier drawing, so the order of calls matters. Places come
 * partly from the layout headers and partly from numbers written here. WriteMockups hands the
 * finished images to the output, and does so only when previews were asked for.
 */
#include "mockups.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "backgrounds.h"
#include "buttons.h"
#include "layout/gamescreen.h"
#include "layout/optionsscreen.h"
#include "labels.h"
#include "palette.h"
#include "skins.h"

namespace brixel::artgen {
namespace {

// Copies an image onto another, skipping key pixels.
void Blit(Image& dst, const Image& src, int x0, int y0, Rgb8 key) {
    // Pixels that fall outside the destination are skipped one by one, so a picture may hang over
    // any edge. The key comparison is exact: a pixel one step away from the key is copied.
    for (int y = 0; y < src.Height; ++y) {
        for (int x = 0; x < src.Width; ++x) {
            const int dx = x0 + x, dy = y0 + y;
            if (dx < 0 || dy < 0 || dx >= dst.Width || dy >= dst.Height) continue;
            const std::uint8_t* s = src.At(x, y);
            if (Rgb8{s[0], s[1], s[2]} == key) continue;
            std::uint8_t* d = dst.At(dx, dy);
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
}

// A label stands centred on its anchor; its key is its bottom-left pixel.
void BlitLabel(Image& dst, const std::string& name, double cx, double cy) {
    // The name must be one that LabelImage knows, because an empty image has no corner pixel to
    // read the key from.
    const Image label = LabelImage(name);
    const std::uint8_t* k = label.At(0, label.Height - 1);
    // Halves round away from zero: a label 101 wide centred on 200 gives 149.5 and starts at 150.
    Blit(dst, label, static_cast<int>(std::lround(cx - label.Width / 2.0)),
         static_cast<int>(std::lround(cy - label.Height / 2.0)), Rgb8{k[0], k[1], k[2]});
}

// Text the way the game draws it: "Arial" (a metric twin), the height being
// the cell height, colour given as 0x00BBGGRR.
void GameText(Image& dst, const std::string& text, double x, double y, double height, bool bold,
              std::uint32_t bbggrr, bool centred) {
    // The canvas is as large as the destination, so text uses the same coordinates and is cut off
    // at the same edges.
    Canvas c(dst.Width, dst.Height);
    cairo_t* cr = c.Cr();
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // Cairo takes the em size, not the cell height: a height of 20 asks for about 17.4.
    cairo_set_font_size(cr, height / 1.149);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    cairo_text_extents_t te;
    cairo_text_extents(cr, text.c_str(), &te);
    // Centring works on both axes: x becomes the middle of the advance width and y the middle of
    // the cell. Otherwise x is the pen's start and y the top of the cell.
    const double left = centred ? x - te.x_advance / 2 : x;
    const double top = centred ? y - height / 2 : y;
    cairo_move_to(cr, left, top + fe.ascent);
    // Red sits in the lowest byte, so 0x0000FF is red and 0xC80000 a dark blue.
    cairo_set_source_rgb(cr, (bbggrr & 0xFF) / 255.0, ((bbggrr >> 8) & 0xFF) / 255.0, ((bbggrr >> 16) & 0xFF) / 255.0);
    cairo_show_text(cr, text.c_str());
    // Composite over the destination.
    cairo_surface_flush(c.Surface());
    const unsigned char* data = cairo_image_surface_get_data(c.Surface());
    const int stride = cairo_image_surface_get_stride(c.Surface());
    for (int py = 0; py < dst.Height; ++py) {
        for (int px = 0; px < dst.Width; ++px) {
            const auto w = *reinterpret_cast<const std::uint32_t*>(data + py * stride + 4 * px);
            const int a = static_cast<int>(w >> 24);
            if (a == 0) continue;
            std::uint8_t* d = dst.At(px, py);
            // Cairo's colours are already multiplied by alpha, so only the destination is scaled.
            // White at alpha 128 over 100 gives 128 + 100 * 127 / 255 = 177. A channel never
            // exceeds its alpha, so the sum stays within 255.
            d[0] = static_cast<std::uint8_t>(((w >> 16) & 0xFF) + d[0] * (255 - a) / 255);
            d[1] = static_cast<std::uint8_t>(((w >> 8) & 0xFF) + d[1] * (255 - a) / 255);
            d[2] = static_cast<std::uint8_t>((w & 0xFF) + d[2] * (255 - a) / 255);
        }
    }
}

constexpr std::uint32_t kButtonFontColour = 0xF61A1A;

// Draws one state of a button clip at (x, y) and centres the caption across its width. captionY is
// the middle of the caption, measured down from the top of the clip; an empty caption draws no
// text.
void Button(Image& dst, const std::string& clip, const std::string& caption, int x, int y, Look look,
            double captionY = 29) {
    const Image frame = ButtonFrame(clip, look);
    Blit(dst, frame, x, y, palette::ClipKey);
    if (!caption.empty())
        GameText(dst, caption, x + frame.Width / 2.0, y + captionY, 20, true, kButtonFontColour, true);
}

// The score display: its two labels and their figures.
void ScoreDisplay(Image& dst, const char* scoreLabel, const char* pointsLabel, const char* score, const char* points) {
    // The figures are centred on their anchors as the labels are, so a longer score grows evenly
    // to both sides.
    BlitLabel(dst, scoreLabel, layout::ScoreLabel.X, layout::ScoreLabel.Y);
    BlitLabel(dst, pointsLabel, layout::PointsLabel.X, layout::PointsLabel.Y);
    GameText(dst, score, layout::ScoreFigure.X, layout::ScoreFigure.Y, layout::FigureHeight, false,
             layout::FigureColour, true);
    GameText(dst, points, layout::PointsFigure.X, layout::PointsFigure.Y, layout::FigureHeight, false,
             layout::FigureColour, true);
}

void StatusText(Image& dst, const char* text) {
    GameText(dst, text, layout::StatusLine.X, layout::StatusLine.Y, layout::StatusHeight, true, layout::StatusColour,
             false);
}

// A small generator with its state in s: unsigned arithmetic wraps at 32 bits and the upper 16
// bits are returned. Seed 7 becomes 1025555898 and returns 15648, which modulo 5 makes the first
// cell colour 3.
std::uint32_t Lcg(std::uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return s >> 16;
}

Image MainMockup(int skin) {
    Image img = MainBackground();
    // The fixed seed gives the same board on every run and for every skin, so the skin previews
    // can be compared piece by piece. Adding or removing a draw changes everything after it; the
    // loop that empties the top rows draws again before each cell, and clears at most four cells
    // in a column.
    std::uint32_t seed = 7;
    // Indexed by column, then row, with row 0 at the top; -1 marks an empty cell.
    int board[15][15];
    for (auto& col : board)
        for (int& v : col) v = static_cast<int>(Lcg(seed) % 5);
    // Leave the top rows partly empty, as in a game under way.
    for (int c = 0; c < 15; ++c)
        for (int r = 0; r < static_cast<int>(Lcg(seed) % 5); ++r) board[c][r] = -1;
    // The last three columns are emptied completely, like columns already cleared in play.
    for (int c = 12; c < 15; ++c)
        for (int r = 0; r < 15; ++r) board[c][r] = -1;
    // Highlight the block under a pretend pointer (a flood of one colour).
    bool block[15][15] = {};
    // The starting cell always holds a piece: column 4 is left of the emptied columns and row 11
    // is below the four rows that can be cleared. The flood therefore never spreads over empty
    // cells.
    const int colour = board[4][11];
    std::vector<std::pair<int, int>> todo = {{4, 11}};
    while (!todo.empty()) {
        // The pair is copied before pop_back destroys the element it came from.
        const auto [c, r] = todo.back();
        todo.pop_back();
        // The range checks must come first, as they guard both array reads. The check of block
        // stops the flood from returning to cells it has taken, so the loop ends.
        if (c < 0 || r < 0 || c > 14 || r > 14 || block[c][r] || board[c][r] != colour) continue;
        block[c][r] = true;
        todo.insert(todo.end(), {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}});
    }
    for (int c = 0; c < 15; ++c) {
        for (int r = 0; r < 15; ++r) {
            if (board[c][r] < 0) continue;
            const bool hi = block[c][r];
            // Each colour has two neighbouring frames, plain and then highlighted: colour 3 uses
            // frame 6, or 7 inside the block.
            Blit(img, PieceFrame(skin, 2 * board[c][r] + (hi ? 1 : 0)), c * layout::CellPitch + layout::BoardLeft,
                 r * layout::CellPitch + layout::BoardTop, palette::ClipKey);
        }
    }
    // Title buttons are placed from the right edge with gaps of 6, at x = 770, 740 and 710.
    Button(img, "close.clp", "", 800 - kTitleWidth - 6, 6, Look::Normal);
    Button(img, "hide.clp", "", 800 - 2 * kTitleWidth - 12, 6, Look::Hover);
    Button(img, "help.clp", "", 800 - 3 * kTitleWidth - 18, 6, Look::Normal);
    const auto button = [&img](const char* file, const char* caption, layout::Place at, Look look,
                               double captionY = 29) {
        Button(img, file, caption, static_cast<int>(at.X), static_cast<int>(at.Y), look, captionY);
    };
    button("widebtn.clp", ModeName(GameMode::Advanced), layout::ModeButton, Look::Normal);
    button("button.clp", "New", layout::NewButton, Look::Normal);
    button("button.clp", "Options", layout::OptionsButton, Look::Hover);
    button("button.clp", "Scores", layout::ScoresButton, Look::Pressed);
    button("button.clp", "Games", layout::GamesButton, Look::Normal);
    // The undo and hint clips differ in height from the plain button, so they pass their own
    // caption middles, 25 and 19, half of kUndoHeight and kSmallHeight.
    button("undo.clp", "Undo", layout::UndoButton, Look::Normal, 25);
    button("small.clp", "Hint", layout::HintButton, Look::Normal, 19);
    ScoreDisplay(img, "score.bmp", "points.bmp", "23457", "243");
    // Five values are given, so a smaller ColourCount would not compile and a larger one would
    // show 0 for the added colours.
    const int counts[ColourCount] = {38, 41, 29, 44, 35};
    for (int i = 0; i < ColourCount; ++i) {
        GameText(img, std::to_string(counts[i]), layout::CountX(i), layout::CountTop, layout::FigureHeight, false,
                 layout::CountColour, true);
    }
    StatusText(img, "Possible moves: 27");
    return img;
}

// Draws the computer mode's labels on a full main screen, then cuts out the 252 x 600 panel
// starting at PanelLeft. Drawing first lets the layout's screen coordinates be used unchanged. At
// does not check its range, so the panel must lie inside the background.
Image ComputerModeLabels() {
    Image img = MainBackground();
    ScoreDisplay(img, "y_score.bmp", "c_score.bmp", "1840", "2210");
    StatusText(img, "Computer's turn");
    Image crop;
    crop.Width = 252;
    crop.Height = 600;
    crop.Rgb.resize(3 * 252 * 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 252; ++x)
            for (int ch = 0; ch < 3; ++ch) crop.At(x, y)[ch] = img.At(layout::PanelLeft + x, y)[ch];
    return crop;
}

Image OptionsMockup() {
    Image img = OptionsBackground();
    Button(img, "widebtn.clp", "Sound On", (400 - kWideWidth) / 2, static_cast<int>(layout::SoundButtonTop),
           Look::Normal);
    constexpr int kPiece = static_cast<int>(layout::SkinPieceSize);
    for (int k = 0; k < kSkinCount; ++k) {
        // Each skin gets one row: its plain pieces (the even frames), a check box and its name.
        const int y = static_cast<int>(layout::SkinTop + layout::SkinRowPitch * k);
        for (int i = 0; i < ColourCount; ++i)
            Blit(img, PieceFrame(k, 2 * i), static_cast<int>(layout::SkinLeft + layout::SkinPiecePitch * i), y,
                 palette::ClipKey);
        // The box is centred on the height of the pieces. The default skin is shown checked, and
        // row 2 shows the hover look.
        Blit(img, CheckFrame(k == kDefaultSkin, k == 2 ? Look::Hover : Look::Normal),
             static_cast<int>(layout::SkinBoxLeft), y + (kPiece - kCheckSize) / 2, palette::ClipKey);
        GameText(img, SkinName(k), layout::SkinNameLeft, y + (kPiece - layout::SkinNameHeight) / 2.0,
                 layout::SkinNameHeight, true, layout::SkinNameColour, false);
    }
    // The two buttons leave 20 pixels between them around the middle of the 400 wide dialog: the
    // left one covers 80 to 190 and the right one starts at 210.
    Button(img, "button.clp", "Ok", 200 - kButtonWidth - 10, 500 - kButtonHeight - 14, Look::Normal);
    Button(img, "button.clp", "Cancel", 210, 500 - kButtonHeight - 14, Look::Normal);
    return img;
}

Image ResultMockup() {
    Image img = GeneralBackground();
    BlitLabel(img, "congrat.bmp", 200, 50);
    const Image result = LabelImage("result.bmp");
    const double scoreWidth = 60;
    // The label, a gap of 5 and 60 pixels kept for the score are centred as one group. A label 115
    // wide makes a total of 180, so it starts at 110 and the score at 230.
    const double total = result.Width + scoreWidth + 5;
    const double lx = (400 - total) / 2;
    const std::uint8_t* k = result.At(0, result.Height - 1);
    Blit(img, result, static_cast<int>(lx), static_cast<int>(110 - result.Height / 2), Rgb8{k[0], k[1], k[2]});
    GameText(img, "12345", lx + result.Width + 5, 110 - 24 / 2 + 1, 24, true, 0x1919FF, false);
    // Needed only for its height, which places the edit field 5 pixels below the label. A height
    // of 35 gives 160 - 17.5 + 35 + 5 = 182.5, cut to 182.
    const Image name = LabelImage("yourname.bmp");
    BlitLabel(img, "yourname.bmp", 200, 160);
    const int editTop = static_cast<int>(160 - name.Height / 2.0 + name.Height + 5);
    Blit(img, EditFrame(), 200 - kEditWidth / 2, editTop, palette::ClipKey);
    GameText(img, "Your Name", 200 - kEditWidth / 2 + 25, editTop + kEditHeight / 2.0 - 11, 20, false, 0xFF3434,
             false);
    Button(img, "button.clp", "Ok", 200 - kButtonWidth - 10, 350 - kButtonHeight - 14, Look::Hover);
    Button(img, "button.clp", "Cancel", 210, 350 - kButtonHeight - 14, Look::Normal);
    return img;
}

Image ExitMockup() {
    Image img = GeneralBackground();
    BlitLabel(img, "quit.bmp", 200, 150);
    Button(img, "button.clp", "Yes", 200 - kButtonWidth - 10, 350 - kButtonHeight - 14, Look::Normal);
    Button(img, "button.clp", "No", 210, 350 - kButtonHeight - 14, Look::Normal);
    return img;
}

Image ClearMockup() {
    Image img = GeneralBackground();
    // The centred form takes the middle of the line, hence the + 14, half of the height 28: the
    // lines have their tops at 120 and 152.
    GameText(img, "All records will be deleted!", 200, 120 + 14, 28, false, 0x0000FF, true);
    GameText(img, "Are you sure?", 200, 152 + 14, 28, false, 0x0000FF, true);
    Button(img, "button.clp", "Ok", 200 - kButtonWidth - 10, 350 - kButtonHeight - 14, Look::Normal);
    Button(img, "button.clp", "Cancel", 210, 350 - kButtonHeight - 14, Look::Normal);
    return img;
}

// The label chooses which mode's table is shown; the names and scores are the same for each.
Image TopTenMockup(const std::string& label) {
    Image img = TopTenBackground();
    BlitLabel(img, label, 225, 42);
    const char* names[] = {"Alexandra", "Bob", "Chris", "Dana Whitfield-Moore", "Eve", "Frank", "Gina", "Hal"};
    for (int i = 0; i < 8; ++i) {
        GameText(img, names[i], 170, 100 + 33 * i, 24, false, 0xC80000, true);
        GameText(img, std::to_string(25000 - 2311 * i), 318, 100 + 33 * i, 24, false, 0xC80000, true);
    }
    // m is where a button in the middle of the 450 wide screen would start, 170. Close and Clear
    // stand a button's width and 10 pixels to either side, at 50 and 290, so both margins are 50.
    const int b = kButtonWidth, m = (450 - b) / 2;
    Button(img, "button.clp", "Close", m - b - 10, 500 - kButtonHeight - 14, Look::Normal);
    Button(img, "button.clp", "Clear", m + b + 10, 500 - kButtonHeight - 14, Look::Normal);
    return img;
}

Image HelpMockup() {
    Image img = HelpBackground();
    const std::string words =
        "The rules are as simple as it gets. When you click on the block of square pieces of one color, they will "
        "disappear and the rest will drop down and shift left to fill the gap. Your aim is to remove as many of them "
        "as you can, better still - to clear them all. To make the life easy the removable blocks are highlighted "
        "when you move the mouse over them. When only single squares, with no matching neighbours are left on the "
        "field, the game is over. That's not all yet. There are a couple of different modes of play, try which one "
        "is best for you. The SIMPLE mode is the simplest of all them, as you might well expect. Here, you will get "
        "as many points as many squares you have removed from the board. The next one, ADVANCED mode is a bit more "
        "complicated if you want to gain highest score. The points are awarded for each block that you take off, and "
        "the number of points grows very fast with the size of the block. It is thus much better to take out ten "
        "squares at once, than in two bunches of five. In fact, just one carefully assembled huge block could bring "
        "you an enormous number of points. And the third mode, the play against the COMPUTER - try it when you are "
        "in a competitive mood. Here, the rules a bit changed too. You make moves in turn with your opponent, and "
        "there is one important restriction - the size of blocks that you delete during each move must grow; that "
        "is, you cannot remove, say, four squares after you have already removed five. With every move, the size of "
        "the biggest chunk you can delete is increased by one square. Again, allowed blocks will blink at you under "
        "the mouse. At the end, the winner gets the sum of points of both the players, and this is fair to get a "
        "higher score for defeating a stronger opponent.";
    // Greedy wrapping at spaces between x = 30 and 680, lines of height 18.
    Canvas measure(1, 1);
    // Must match the face, weight and size that GameText uses for height 18, or lines would break
    // at widths other than those drawn.
    cairo_select_font_face(measure.Cr(), "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(measure.Cr(), 18 / 1.149);
    double y = 64;
    std::string line;
    std::size_t pos = 0;
    while (pos <= words.size()) {
        const std::size_t next = words.find(' ', pos);
        const std::string word = words.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        const std::string trial = line.empty() ? word : line + " " + word;
        // A line is drawn only when the next word would push it past 650. The check for an empty
        // line lets a word wider than that stand alone instead of first drawing an empty line.
        if (MeasureText(measure.Cr(), trial).Width > 650 && !line.empty()) {
            GameText(img, line, 30, y, 18, false, 0, false);
            y += 18;
            line = word;
        } else {
            line = trial;
        }
        // The last word has no space after it; the loop ends here with that word still in line.
        if (next == std::string::npos) break;
        pos = next + 1;
    }
    // Draws the words left over from the loop, which never draws the final line itself.
    GameText(img, line, 30, y, 18, false, 0, false);
    y += 21;
    GameText(img, "Have lots of fun!", 30, y, 18, true, 0xC8, false);
    Button(img, "button.clp", "Play", 700 - kButtonWidth - 60, 500 - kButtonHeight - 19, Look::Normal);
    return img;
}

}  // namespace

void WriteMockups(Output& out) {
    if (!out.Previewing()) return;
    out.Preview("mock_main", MainMockup(kDefaultSkin));
    // The loop leaves out the last skin index; the default skin has its own picture, mock_main.
    for (int skin = 0; skin < kSkinCount - 1; ++skin) out.Preview("mock_main_skin" + std::to_string(skin), MainMockup(skin));
    out.Preview("mock_main_computer_panel", ComputerModeLabels());
    out.Preview("mock_options", OptionsMockup());
    out.Preview("mock_result", ResultMockup());
    out.Preview("mock_exit", ExitMockup());
    out.Preview("mock_clear", ClearMockup());
    out.Preview("mock_top10_simple", TopTenMockup("top10_r.bmp"));
    out.Preview("mock_top10_computer", TopTenMockup("top10_t.bmp"));
    out.Preview("mock_help", HelpMockup());
}

}  // namespace brixel::artgen
