/*
 * Lays out the rules and the list of keys as wrapped text over a picture, with one button that
 * closes the screen. OnCreate places the button before the text, because the right margin of the
 * last paragraph is taken from the button's position. One writer serves all three paragraphs, its
 * font and colour changed between writes and a small gap added to its Y.
 */
#include "screens/wndhelp.h"

#include "engine/obitmap.h"
#include "engine/ocontrol.h"
#include "engine/olongtext.h"
#include "engine/otext.h"
#include "uikit/wndlayout.h"

namespace brixel {

// The pieces join into one string without line breaks, so each piece but the last must end in a
// space or two words would run together. The lines are broken only when the writer fits the text
// between its margins.
const char* const HelpRulesText =
    "The rules are as simple as it gets. When you click on the block of square pieces of one "
    "color, they will disappear and the rest will drop down and shift left to fill the gap. "
    "Your aim is to remove as many of them as you can, better still - to clear them all. To "
    "make the life easy the removable blocks are highlighted when you move the mouse over "
    "them. When only single squares, with no matching neighbours are left on the field, the "
    "game is over. That's not all yet. There are a couple of different modes of play, try "
    "which one is best for you. The SIMPLE mode is the simplest of all them, as you might "
    "well expect. Here, you will get as many points as many squares you have removed from the "
    "board. The next one, ADVANCED mode is a bit more complicated if you want to gain highest "
    "score. The points are awarded for each block that you take off, and the number of points "
    "grows very fast with the size of the block. It is thus much better to take out ten "
    "squares at once, than in two bunches of five. In fact, just one carefully assembled huge "
    "block could bring you an enormous number of points. And the third mode, the play against "
    "the COMPUTER - try it when you are in a competitive mood. Here, the rules a bit changed "
    "too. You make moves in turn with your opponent, and there is one important restriction - "
    "the size of blocks that you delete during each move must grow; that is, you cannot "
    "remove, say, four squares after you have already removed five. With every move, the size "
    "of the biggest chunk you can delete is increased by one square. Again, allowed blocks "
    "will blink at you under the mouse. At the end, the winner gets the sum of points of both "
    "the players, and this is fair to get a higher score for defeating a stronger opponent.";

const char* const HelpKeysText =
    "Keys: arrows, Space, Backspace (undo), F2 (redo), Enter, Escape, Ctrl+G (play a board by "
    "its number), Ctrl+C (copy the board's number).";

OWndHelp::OWndHelp(OWindow* parent) : OWindow(parent) {}

OWndHelp::~OWndHelp() = default;

bool OWndHelp::OnCreate() {
    EngineGuard guard(EngineLock());
    wndlayout::AddBackground(*this, "CLP\\FORMS\\help.bmp");

    PlayButton = wndlayout::MakeButton("Play");
    // Measured back from the window's far edges by the button's own size, so its right side stays
    // 60 and its bottom 19 from them whatever size its picture has.
    PlayButton->SetPosition(LogicalWidth - PlayButton->Size.x - 60,
                            LogicalHeight - PlayButton->Size.y - 19, PlayButton->Relative.z);
    AddGraph(PlayButton);
    wndlayout::StyleButtonCaptions(*this);

    OLongText writer;
    writer.Init(this);
    // Both margins are x positions, not widths: the text runs from 30 to 20 short of the right
    // edge.
    writer.SetMargins(30, static_cast<std::int32_t>(LogicalWidth) - 20);
    writer.Y += 64;
    writer.Height = 18;
    writer.Weight = 500;
    writer.Colour = 0x000000;
    writer.Alignment = OLongText::JustifyLeft;
    writer.Write(HelpRulesText);
    writer.Y += 3;
    writer.Weight = 800;
    writer.Colour = 0xC80000;
    writer.Write("Have lots of fun!");
    // The keys' line ends left of the Play button, in a smaller face so
    // that it keeps to two lines above the card's lower edge with wider
    // fonts too (GDI's).
    writer.Y += 3;
    writer.Height = 16;
    writer.Weight = 500;
    writer.Colour = 0x000000;
    // The right margin moves in for this paragraph only, to 10 left of the button; the button's
    // final position must be set by now.
    writer.SetMargins(30, static_cast<std::int32_t>(PlayButton->Relative.x) - 10);
    writer.Write(HelpKeysText);

    // The screen has a single answer, so Enter and Escape both press Play.
    EnterButton = PlayButton;
    EscapeButton = PlayButton;
    TickRate = 12;
    return OWindow::OnCreate();
}

bool OWndHelp::OnClose() {
    // With the pointer cleared, OnCommand ignores any later notification, since no sender can
    // match it.
    PlayButton = nullptr;
    return OWindow::OnClose();
}

void OWndHelp::OnCommand(OControl* sender, std::uint16_t code) {
    // The null test comes first because PlayButton is itself null before OnCreate and after
    // OnClose, and a null sender would then match it.
    if (!sender || sender != PlayButton) return;
    if (code == OControl::NotifyEnter) {
        wndlayout::PlayHoverSound();
    } else if (code == OControl::NotifyClick) {
        Stopped = true;
        Close();
    }
}

}  // namespace brixel
