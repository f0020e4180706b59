/*
 * Asks the player for a board number and starts that board, and also reads the number a start
 * request names. Typed digits and requests go through the same parser, which returns either a
 * number or the sentence saying why there is none. Ok and Today both end in one routine that
 * closes the window and then deals; a refusal keeps the window open and shows its reason below the
 * field.
 */
#include "screens/wndboardnumber.h"

#include <cstdlib>

#include "engine/ocontrol.h"
#include "engine/oedit.h"
#include "engine/olongtext.h"
#include "engine/otext.h"
#include "platform/platform.h"
#include "rules/daily.h"
#include "rules/deal.h"
#include "uikit/wndlayout.h"

namespace brixel {
namespace {

constexpr std::uint32_t kProblemColour = 0x0000FF;  // red, 0x00BBGGRR
constexpr double kFieldTop = 125;
// Below the field, above the line that says why a number was refused.
constexpr double kTodayTop = 172;
constexpr double kProblemY = 245;
constexpr const char* kNoDate = "This device does not tell today's date.";

}  // namespace

// Takes plain digits only: a sign, a space or a grouped number is refused with the range sentence.
// Leading zeros do no harm: "0042" runs through 0, 0, 4 and 42. `why` is emptied on success, so a
// caller may show it as it stands.
std::optional<std::uint32_t> ReadBoardNumber(const std::string& digits, std::string& why) {
    const std::string range = "Board numbers run from " + GroupedFigure(MinBoardNumber) +
                              " to " + GroupedFigure(MaxBoardNumber) + ".";
    if (digits.empty()) {
        why = "Type a board number.";
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            why = range;
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Tested after every digit, so an overlong string is refused as soon as it passes the
        // maximum instead of growing until the value wraps.
        if (value > MaxBoardNumber) {
            why = range;
            return std::nullopt;
        }
    }
    // The loop guards only the upper end; a value that is too low, such as one made of zeros
    // alone, is caught here.
    if (!ValidBoardNumber(static_cast<std::uint32_t>(value))) {
        why = range;
        return std::nullopt;
    }
    why.clear();
    return static_cast<std::uint32_t>(value);
}

// 0 stands for a date the platform could not give or that is not valid; callers must test for it
// before playing the number.
std::uint32_t TodaysBoardNumber() {
    const platform::LocalDate today = platform::TodayLocalDate();
    const CivilDate date{today.Year, today.Month, today.Day};
    return ValidCivilDate(date) ? DailyBoardNumber(date) : 0;
}

// Only the exact lower-case word "today" asks for the daily board; anything else must parse as a
// number. On failure `why` is a complete message that also tells the player a new board is dealt,
// so the caller has to deal one.
std::optional<std::uint32_t> ReadStartBoard(const std::string& request, std::string& why) {
    constexpr const char* kInstead = " A new board is dealt instead.";
    if (request == "today") {
        if (const std::uint32_t today = TodaysBoardNumber(); today != 0) {
            why.clear();
            return today;
        }
        why = kNoDate;
        why.append(kInstead);
        return std::nullopt;
    }
    std::string range;
    const std::optional<std::uint32_t> number = ReadBoardNumber(request, range);
    if (number) {
        why.clear();
        return number;
    }
    // Quoted as plain characters, and short: it comes from an address
    // anyone may write.
    constexpr std::size_t kQuoted = 20;
    std::string quoted;
    for (const char c : request.substr(0, kQuoted)) quoted += c >= ' ' && c <= '~' ? c : '?';
    if (request.size() > kQuoted) quoted.append("...");
    why = "The address asks for board \"";
    why.append(quoted).append("\", which is not a board number. ").append(range).append(kInstead);
    return std::nullopt;
}

OWndBoardNumber::OWndBoardNumber(GameLink& game) : OWindow(game.Window()), game_(game) {}

bool OWndBoardNumber::OnCreate() {
    EngineGuard guard(EngineLock());
    wndlayout::AddBackground(*this, "CLP\\FORMS\\general.bmp");

    OkButton = wndlayout::MakeButton("Ok");
    CancelButton = wndlayout::MakeButton("Cancel");
    wndlayout::PlaceButtonPair(*this, OkButton, CancelButton);
    TodayButton = wndlayout::MakeButton("Today");
    TodayButton->SetPosition((LogicalWidth - TodayButton->Size.x) / 2, kTodayTop, TodayButton->Relative.z);

    OLongText writer;
    writer.Init(this);
    writer.SetMargins(0, static_cast<std::int32_t>(LogicalWidth));
    writer.Y = 60;
    writer.Alignment = 3;
    writer.Height = 28;
    writer.Colour = 0xC80000;
    writer.Write("Play board number");

    const std::uint32_t current = game_.BoardNumber();
    // Board number 0 means the current game has none, so the field starts empty rather than
    // showing "0".
    NumberField = wndlayout::MakeEditField(current ? std::to_string(current) : std::string(), LogicalWidth / 2,
                                           kFieldTop);

    ProblemText = new OText("");
    ProblemText->SetFont(kProblemColour, 18, 700, "Arial");
    wndlayout::AnchorAt(ProblemText, LogicalWidth / 2, kProblemY);
    AddGraph(ProblemText);

    // The order of adding is the keyboard focus order.
    AddGraph(NumberField);
    AddGraph(TodayButton);
    AddGraph(OkButton);
    AddGraph(CancelButton);

    TickRate = 12;
    wndlayout::StyleEditCaption(NumberField);
    wndlayout::StyleButtonCaptions(*this, NumberField);
    EnterButton = OkButton;
    EscapeButton = CancelButton;
    SetFocusControl(NumberField);
    // With the whole number selected, the first digit typed replaces it.
    NumberField->SelectAll();
    return OWindow::OnCreate();
}

bool OWndBoardNumber::OnClose() { return OWindow::OnClose(); }

// Filters typing into the number field: printable characters other than digits are dropped, and so
// are digits beyond MaxDigits. Control codes below 32, and typing while another control has the
// focus, go straight to the base class.
void OWndBoardNumber::OnChar(std::uint8_t character) {
    EngineGuard guard(EngineLock());
    if (character >= 32 && FocusControl == NumberField && IsLiveGraph(NumberField)) {
        if (character < '0' || character > '9') return;
        const OText* text = NumberField->Caption;
        if (IsLiveGraph(text)) {
            // Selected characters will be replaced, so they do not count towards the limit: a full
            // field that is wholly selected counts as 0 and still takes a digit. The absolute
            // value covers a selection whose end lies before its start.
            const auto selected = static_cast<std::size_t>(
                std::abs(text->GetSelectionEnd() - text->GetSelectionStart()));
            if (text->GetText().size() - selected >= MaxDigits) return;
        }
    }
    OWindow::OnChar(character);
}

void OWndBoardNumber::OnCommand(OControl* sender, std::uint16_t code) {
    if (!sender || (sender != OkButton && sender != CancelButton && sender != TodayButton)) return;
    if (code == OControl::NotifyEnter) {
        wndlayout::PlayHoverSound();
        return;
    }
    if (code != OControl::NotifyClick) return;
    if (sender == OkButton) {
        Confirm();
        return;
    }
    if (sender == TodayButton) {
        PlayToday();
        return;
    }
    // Only Cancel gets this far, and it leaves the current game alone.
    Close();
}

void OWndBoardNumber::PlayToday() {
    const std::uint32_t number = TodaysBoardNumber();
    if (number == 0) {
        if (IsLiveGraph(ProblemText)) ProblemText->SetText(kNoDate);
        return;
    }
    CloseAndPlay(number);
}

void OWndBoardNumber::CloseAndPlay(std::uint32_t number) {
    // Closing first gives the game screen back its input before the deal.
    GameLink& game = game_;
    // The link is copied to a local first, so that nothing is read from this window once Close has
    // run.
    Close();
    game.PlayBoard(number);
}

void OWndBoardNumber::Confirm() {
    std::string why;
    const std::optional<std::uint32_t> number = ReadBoardNumber(NumberField->GetCaption(), why);
    if (!number) {
        if (IsLiveGraph(ProblemText)) ProblemText->SetText(why);
        // Ok took the focus when clicked; giving it back lets the player correct the number at
        // once.
        SetFocusControl(NumberField);
        return;
    }
    CloseAndPlay(*number);
}

}  // namespace brixel
