// The game screen's footer: the board number, the screen that asks for
// another and the copy to the clipboard; the rule line under it; and the
// player's statistics that the session's games feed.

#include <iostream>

#include "engine/obitmap.h"
#include "engine/otext.h"
#include "game/game.h"
#include "platform/platform.h"
#include "records/filekey.h"
#include "records/statsfile.h"
#include "session/statistics.h"
#include "uikit/store.h"

namespace brixel {
namespace {

// The footer line below the board well, above the background's hint, its
// right end on the board's right edge.
constexpr double kFooterRight = OAssemblerWindow::BoardLeft + OAssemblerWindow::CellPitch * BoardSide;
constexpr double kFooterTop = 553;
constexpr std::int32_t kFooterHeight = 18;
constexpr std::uint32_t kFooterColour = 0x5A2D14;  // deep blue, 0x00BBGGRR
// The rule line ends on the window's bottom margin: how to play in a quiet
// ink, the "Computer" turn in the board number's bold blue, since it changes
// as the game goes.
constexpr double kRuleBottom = 594;
constexpr std::uint32_t kRuleColour = 0x886145;
constexpr std::int32_t kRuleHeight = 14;
constexpr std::int32_t kTurnHeight = 16;

std::string BlockSizes(std::int32_t from, std::int32_t to) {
    if (from > to) return "no block left";
    if (from == to) return "blocks of " + std::to_string(from);
    return "blocks of " + std::to_string(from) + " to " + std::to_string(to);
}

}  // namespace

std::string ComputerOutcomeWords(ComputerOutcome outcome) {
    switch (outcome) {
        case ComputerOutcome::PlayerWon: return "You won";
        case ComputerOutcome::ComputerWon: return "The computer won";
        case ComputerOutcome::Draw: return "A draw";
        case ComputerOutcome::None: break;
    }
    return {};
}

ComputerOutcome OutcomeOf(const MoveEnd& end, GameMode mode) {
    if (!end.GameOver || mode != GameMode::Computer) return ComputerOutcome::None;
    if (end.Drawn) return ComputerOutcome::Draw;
    return end.Won ? ComputerOutcome::PlayerWon : ComputerOutcome::ComputerWon;
}

std::string ComputerTurnText(const GameState& state, ComputerOutcome outcome) {
    if (outcome != ComputerOutcome::None) return ComputerOutcomeWords(outcome);
    const Node& position = state.Position;
    return std::string(state.PlayerToMove ? "Your turn: " : "Computer's turn: ") +
           BlockSizes(position.MinNumDel, position.MaxNumDel);
}

void OAssemblerWindow::ShowRuleText() {
    if (!IsLiveGraph(ruleText_)) return;
    const bool computer = session_.State().Mode == GameMode::Computer;
    const std::string text =
        computer ? ComputerTurnText(session_.State(), outcome_) : "Click a block of two or more touching pieces";
    FontSpec font = ruleText_->Font;
    font.Height = computer ? kTurnHeight : kRuleHeight;
    font.Weight = computer ? 700 : 400;
    font.Colour = computer ? kFooterColour : kRuleColour;
    if (font.Height != ruleText_->Font.Height || font.Colour != ruleText_->Font.Colour) ruleText_->SetFontSpec(font);
    SetString(ruleText_, text);
    // The solver's bar covers the line while it reviews or counts hints,
    // except in "Computer" mode outside the review, where the turn stays
    // readable on the bar.
    const bool covered = (!computer || solver_.Reviewing()) && SolverBarShown();
    if (ruleText_->Visible == covered) ruleText_->SetVisible(!covered);
}

std::string GroupedFigure(std::int64_t value) {
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string grouped = value < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
        grouped += digits[i];
    }
    return grouped;
}

std::string BoardNumberCaption(std::uint32_t number) {
    if (number == 0) return {};
    return "Board " + GroupedFigure(number);
}

std::string BoardNumberClipText(std::uint32_t number) { return "Brixel board " + std::to_string(number); }

void OAssemblerWindow::MakeBoardNumberText() {
    // An empty line whose right end stays on the board's right edge, its top
    // or bottom at y.
    const auto footerLine = [this](std::uint32_t colour, std::int32_t height, std::int32_t weight,
                                   std::uint8_t vertical, double y) {
        auto* text = new OText("");
        text->SetFont(colour, height, weight, "Arial");
        text->Alignment = OGraph::AlignRight | vertical;
        text->AnchorMode = true;
        text->AnchorX = kFooterRight;
        text->AnchorY = y;
        AddGraph(text);
        return text;
    };
    boardNumberText_ = footerLine(kFooterColour, kFooterHeight, 700, OGraph::AlignTop, kFooterTop);
    ruleText_ = footerLine(kRuleColour, kRuleHeight, 400, OGraph::AlignBottom, kRuleBottom);
}

bool OAssemblerWindow::OnBoardNumber(int x, int y) const {
    if (!IsLiveGraph(boardNumberText_) || boardNumberText_->GetText().empty()) return false;
    const OPoint3& at = boardNumberText_->Absolute;
    const OPoint3& size = boardNumberText_->Size;
    return x >= at.x && x < at.x + size.x && y >= at.y && y < at.y + size.y;
}

void OAssemblerWindow::OpenBoardNumberScreen() { OpenChild(SecondaryScreens.BoardNumber, 400, 350); }

void OAssemblerWindow::CopyBoardNumber() {
    const std::uint32_t number = session_.State().BoardNumber;
    if (number != 0) platform::SetClipboardText(BoardNumberClipText(number));
}

void OAssemblerWindow::CountGameStart() {
    const GameMode mode = session_.State().Mode;
    store_.UpdateStatistics([mode](const std::string& fileName) {
        return BookGameStart(fileName, FileKey(), mode, std::cout);
    });
}

void OAssemblerWindow::CountGameEnd(const MoveEnd& end) {
    store_.UpdateStatistics([state = session_.State(), end](const std::string& fileName) {
        return BookGameEnd(fileName, FileKey(), state, end, std::cout);
    });
}

}  // namespace brixel
