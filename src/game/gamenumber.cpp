// The game screen's board number: the footer that shows it, the screen that
// asks for another, the copy to the clipboard, and the player's statistics
// that the session's games feed.

#include <iostream>

#include "engine/otext.h"
#include "game/game.h"
#include "platform/platform.h"
#include "records/filekey.h"
#include "records/statsfile.h"
#include "session/statistics.h"
#include "uikit/savenotice.h"

namespace brixel {
namespace {

// The footer line below the board well, above the background's hint, its
// right end on the board's right edge.
constexpr double kFooterRight = OAssemblerWindow::BoardLeft + OAssemblerWindow::CellPitch * BoardSide;
constexpr double kFooterTop = 553;
constexpr std::int32_t kFooterHeight = 18;
constexpr std::uint32_t kFooterColour = 0x5A2D14;  // deep blue, 0x00BBGGRR

}  // namespace

std::string BoardNumberCaption(std::uint32_t number) {
    if (number == 0) return {};
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
        grouped += digits[i];
    }
    return "Board " + grouped;
}

std::string BoardNumberClipText(std::uint32_t number) { return "Brixel board " + std::to_string(number); }

void OAssemblerWindow::MakeBoardNumberText() {
    BoardNumberText = new OText("");
    BoardNumberText->SetFont(kFooterColour, kFooterHeight, 700, "Arial");
    BoardNumberText->Alignment = OGraph::AlignRight | OGraph::AlignTop;
    BoardNumberText->AnchorMode = true;
    BoardNumberText->AnchorX = kFooterRight;
    BoardNumberText->AnchorY = kFooterTop;
    AddGraph(BoardNumberText);
}

bool OAssemblerWindow::OnBoardNumber(int x, int y) const {
    if (!IsLiveGraph(BoardNumberText) || BoardNumberText->GetText().empty()) return false;
    const OPoint3& at = BoardNumberText->Absolute;
    const OPoint3& size = BoardNumberText->Size;
    return x >= at.x && x < at.x + size.x && y >= at.y && y < at.y + size.y;
}

void OAssemblerWindow::OpenBoardNumberScreen() { OpenChild(SecondaryScreens.BoardNumber, 400, 350); }

void OAssemblerWindow::CopyBoardNumber() {
    const std::uint32_t number = Session.State().BoardNumber;
    if (number != 0) platform::SetClipboardText(BoardNumberClipText(number));
}

void OAssemblerWindow::CountGameStart() {
    TellSaveOutcome(*this, SavedData::Statistics, StatisticsFile,
                    BookGameStart(StatisticsFile, FileKey(), Session.State().Mode, std::cout));
}

void OAssemblerWindow::CountGameEnd(const MoveEnd& end) {
    TellSaveOutcome(*this, SavedData::Statistics, StatisticsFile,
                    BookGameEnd(StatisticsFile, FileKey(), Session.State(), end, std::cout));
}

}  // namespace brixel
