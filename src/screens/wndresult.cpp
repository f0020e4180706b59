/*
 * Shows the outcome of a finished game, offers to share it and, if no hint was used, takes a name
 * and stores a record. The score, mode, hints and outcome must be filled in before OnCreate, which
 * builds one of two layouts from them: with a name field and Cancel, or with the reason nothing is
 * stored and Ok alone. Clicks arrive in OnCommand: Ok stores the record where one is due and
 * closes, Cancel just closes, and Share leaves the screen open. The name is kept in
 * LastPlayerName, outside the window, so the next result suggests it again.
 */
#include "screens/wndresult.h"

#include <string>

#include "engine/obitmap.h"
#include "engine/ocontrol.h"
#include "engine/oedit.h"
#include "engine/otext.h"
#include "platform/platform.h"
#include "records/scorestable.h"
#include "rules/kinds.h"
#include "screens/resultshare.h"
#include "uikit/store.h"
#include "uikit/wndlayout.h"

namespace brixel {
namespace {

// The Share button sits in the card's foot, under the name field, with the
// line that confirms it to its right.
constexpr double kShareLeft = 40;
constexpr double kShareTop = 222;
constexpr double kSharedGap = 15;
constexpr std::uint32_t kSharedColour = 0x0064FF;  // the screen's lines, 0x00BBGGRR
constexpr std::uint32_t kShareFailedColour = 0x0000FF;

}  // namespace

// Empty until a result screen fills it, from the records, the default or what the player typed.
std::string LastPlayerName;

// Month and day are written without a leading zero, so March is 3 and not 03.
std::string TodayText() {
    const platform::LocalDate today = platform::TodayLocalDate();
    return std::to_string(today.Year) + "-" + std::to_string(today.Month) + "-" + std::to_string(today.Day);
}

OWndResult::OWndResult(GameLink& game) : OWindow(game.Window()), Game(game), Store(game.Files()) {}

bool OWndResult::OnCreate() {
    EngineGuard guard(EngineLock());
    const double w = LogicalWidth;
    wndlayout::AddBackground(*this, "CLP\\FORMS\\general.bmp");
    // Nothing is stored after a game with hints: no name to ask for.
    const bool stored = HintsUsed == 0;

    OkButton = wndlayout::MakeButton("Ok");
    if (stored) {
        CancelButton = wndlayout::MakeButton("Cancel");
        wndlayout::PlaceButtonPair(*this, OkButton, CancelButton);
    } else {
        // A lone Ok is centred, with its lower edge 14 above the window's.
        OkButton->SetPosition((w - OkButton->Size.x) / 2, LogicalHeight - OkButton->Size.y - 14,
                              OkButton->Relative.z);
    }

    FontSpec scoreFont;
    scoreFont.Height = 24;
    scoreFont.Weight = 800;
    scoreFont.Colour = 0x1919FF;
    // The congratulation is for a game that can be recorded and was not lost to the computer; a
    // draw and a game without an opponent get it too.
    if (stored && Outcome != ComputerOutcome::ComputerWon) {
        wndlayout::AddLabel(*this, "CLP\\LABELS\\congrat.bmp", 200, 50);
    } else {
        HeadingText = AddCentredLine("Game over", scoreFont, 50);
    }

    ScoreText = new OText(std::to_string(Score));
    ScoreText->SetFontSpec(scoreFont);
    AddGraph(ScoreText);

    // The result label and the score form one row centred on y 110.
    auto* resultLabel = new OBitmap();
    resultLabel->LoadFile("CLP\\LABELS\\result.bmp");
    AddGraph(resultLabel);
    // Label, a gap of 5 and score are centred as one piece. In a window 400 wide, a label of 100
    // and a score of 45 make 150: the label starts at 125 and the score at 230, leaving 125 free
    // on the right.
    const double total = resultLabel->Size.x + ScoreText->Size.x + 5;
    const double labelX = (w - total) / 2;
    resultLabel->SetPosition(labelX, 110 - resultLabel->Size.y / 2, resultLabel->Relative.z);
    ScoreText->SetPosition(labelX + resultLabel->Size.x + 5, 110 - ScoreText->Size.y / 2 + 1,
                           ScoreText->Relative.z);

    FontSpec lineFont;
    lineFont.Height = 16;
    lineFont.Weight = 700;
    lineFont.Colour = 0x0064FF;
    if (Outcome != ComputerOutcome::None) {
        const std::string player = std::to_string(PlayerPoints);
        const std::string computer = std::to_string(ComputerPoints);
        // Appended piece by piece: GCC 12 at -O3 takes a chain of "text" +
        // string for an overlapping copy and stops the build.
        std::string line = ComputerOutcomeWords(Outcome);
        if (Outcome == ComputerOutcome::Draw) {
            line.append(" at ").append(player).append(" each");
        } else {
            // The winner's points come first whoever won: with 30 for the player and 45 for the
            // computer, the line ends in "45 to 30".
            const bool playerWon = Outcome == ComputerOutcome::PlayerWon;
            line.append(" ").append(playerWon ? player : computer).append(" to ").append(playerWon ? computer : player);
        }
        OutcomeText = AddCentredLine(line, lineFont, 135);
    }

    // This layout is finished here and returns early. NameField and CancelButton are not created,
    // so Enter and Escape both press Ok, and code that runs after a game with hints must not use
    // the name field.
    if (!stored) {
        std::string line = "Not entered in the records: ";
        if (HintsUsed == 1) {
            line.append("a hint was used");
        } else {
            line.append(std::to_string(HintsUsed)).append(" hints were used");
        }
        HintsText = AddCentredLine(line, lineFont, 175);
        AddGraph(OkButton);
        AddShareButton();
        TickRate = 12;
        wndlayout::StyleButtonCaptions(*this);
        EnterButton = OkButton;
        EscapeButton = OkButton;
        return OWindow::OnCreate();
    }

    OBitmap* nameLabel = wndlayout::AddLabel(*this, "CLP\\LABELS\\yourname.bmp", 200, 160);

    // The suggestion is looked for in order: the name from an earlier result, then one from the
    // records of this mode, then the default.
    PrefillName();
    if (LastPlayerName.empty()) LastPlayerName = DefaultPlayerName;
    NameField = wndlayout::MakeEditField(LastPlayerName, 200, nameLabel->Relative.y + nameLabel->Size.y + 5);

    // The order of adding is the keyboard focus order.
    AddGraph(NameField);
    AddGraph(OkButton);
    AddGraph(CancelButton);
    AddShareButton();

    TickRate = 12;
    wndlayout::StyleEditCaption(NameField);
    wndlayout::StyleButtonCaptions(*this, NameField);
    EnterButton = OkButton;
    EscapeButton = CancelButton;
    // The name field takes the first letters typed; they replace the
    // suggested name.
    SetFocusControl(NameField);
    NameField->SelectAll();
    return OWindow::OnCreate();
}

// Here y is the middle of the line, not its top, so lines of different heights can be spaced by
// their centres.
OText* OWndResult::AddCentredLine(const std::string& text, const FontSpec& font, double y) {
    auto* line = new OText(text);
    line->SetFontSpec(font);
    // Measured once it belongs to the window.
    AddGraph(line);
    line->SetPosition((LogicalWidth - line->Size.x) / 2, y - line->Size.y / 2, line->Relative.z);
    return line;
}

// Used by both layouts, after their other buttons, so Share comes last in the focus order. The
// confirming line starts out empty and is tied to an anchor right of the button, at half its
// height, so whatever ShareResult writes later needs no new placing.
void OWndResult::AddShareButton() {
    ShareButton = wndlayout::MakeButton("Share");
    ShareButton->SetPosition(kShareLeft, kShareTop, ShareButton->Relative.z);
    AddGraph(ShareButton);
    SharedText = new OText("");
    SharedText->SetFont(kSharedColour, 16, 700, "Arial");
    SharedText->Alignment = OGraph::AlignLeft | OGraph::AlignTop | OGraph::AlignBottom;
    SharedText->AnchorMode = true;
    SharedText->AnchorX = kShareLeft + ShareButton->Size.x + kSharedGap;
    SharedText->AnchorY = kShareTop + ShareButton->Size.y / 2;
    AddGraph(SharedText);
}

// Passes the result on as text and then reports beside the button how that went. It can be clicked
// repeatedly, and each click builds the text afresh.
void OWndResult::ShareResult() {
    // The figures this screen shows; the par is asked for now, not when the
    // screen opened, since the solver may have found it in the meantime.
    FinishedGame shown;
    shown.Score = Score;
    // A number that stands for no mode is shared as the Simple mode.
    shown.Mode = GameModeNumbered(Mode).value_or(GameMode::Simple);
    shown.HintsUsed = HintsUsed;
    shown.Outcome = Outcome;
    shown.PlayerPoints = PlayerPoints;
    shown.ComputerPoints = ComputerPoints;
    shown.Par = Game.Finished().Par;
    const PassedOn how = PassOnText(ResultShareText(shown, Game.BoardNumber()));
    // The text has been passed on by this point, so without a live line only the report is
    // dropped.
    if (!IsLiveGraph(SharedText)) return;
    FontSpec font = SharedText->Font;
    font.Colour = how == PassedOn::Failed ? kShareFailedColour : kSharedColour;
    // The font is set again only when the colour differs, as when a failure follows a success or
    // the other way round.
    if (font.Colour != SharedText->Font.Colour) SharedText->SetFontSpec(font);
    SharedText->SetText(PassedOnWords(how));
}

bool OWndResult::OnClose() { return OWindow::OnClose(); }

void OWndResult::OnCommand(OControl* sender, std::uint16_t code) {
    // The null test matters after a game with hints, where CancelButton is null and would match a
    // null sender.
    if (!sender || (sender != OkButton && sender != CancelButton && sender != ShareButton)) return;
    if (code == OControl::NotifyEnter) {
        wndlayout::PlayHoverSound();
        return;
    }
    if (code != OControl::NotifyClick) return;
    if (sender == ShareButton) {
        ShareResult();
        return;
    }
    // The record is stored before closing, while the name field can still be read. The test of
    // HintsUsed also keeps StoreRecord away from the field in the layout that has none.
    if (sender == OkButton && HintsUsed == 0) StoreRecord();
    Close();
}

// Takes the name from the first record of this mode in the table's descending order. A name
// already known is kept without reading the records; if no record matches, the name stays empty
// and OnCreate puts in the default.
void OWndResult::PrefillName() {
    if (!LastPlayerName.empty()) return;
    const TScoresTable table = Store.LoadRecords();
    // Records hold the mode as text, so the number is converted once for the comparison.
    const std::string mode = std::to_string(Mode);
    for (const auto& [score, rec] : table.Descending()) {
        if (rec.mode == mode) {
            LastPlayerName = rec.name;
            return;
        }
    }
}

void OWndResult::StoreRecord() {
    // Remembered as typed. If the field was left empty, the next result screen searches the
    // records again.
    LastPlayerName = NameField->GetCaption();
    // One record is four fields parted by tabs, in this order: date, name, mode number, score.
    Store.AddRecord(TodayText() + "\t" + LastPlayerName + "\t" + std::to_string(Mode) + "\t" + std::to_string(Score));
}

}  // namespace brixel
