// The solver on the game screen: the hint during a game and the par after
// it. Searches run on the screen's SolverWorker thread; the tick takes the
// answers, so neither ticks nor input ever wait for a search.

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/obitmap.h"
#include "engine/ocontrol.h"
#include "engine/otext.h"
#include "game/game.h"
#include "game/paintedbitmap.h"
#include "platform/platform.h"

namespace brixel {
namespace {

// In front of the pieces and the keyboard cursor (lower depths are drawn on top).
constexpr double kHintDepth = -2;
// The solver's bars over the strip under the board (window units): the
// game's bar starts right of the game's name, the review's at the strip's
// left edge and down to the window's, over the whole name; both end on the
// board well's right edge. The lines start kLineInset inside the bar, the
// first beside the board number, the second below it.
constexpr double kBarLeft = 142;
constexpr double kReviewBarLeft = 10;
constexpr double kBarRight = 542;
constexpr double kBarTop = 550;
constexpr int kBarHeight = 44;
constexpr int kReviewBarHeight = 50;
constexpr double kLineInset = 10;
constexpr double kFirstLineTop = 553;
constexpr double kSecondLineTop = 574;

// One cell's part of a block outline: a gold (or white) bar three pixels wide with a
// dark edge on each side of the cell where the block ends, so the outline
// runs round the whole block. The inside is the colour key (not drawn).
// Unlike the pointer's highlight it leaves the pieces' own look alone.
OBitmap* MakeHintMark(bool top, bool right, bool bottom, bool left, bool gold) {
    const int side = OAssemblerWindow::CellPitch;
    OBitmap* mark = PaintedBitmap(side, side, [=](int x, int y) -> std::uint32_t {
        int depth = 99;
        if (top) depth = std::min(depth, y);
        if (bottom) depth = std::min(depth, side - 1 - y);
        if (left) depth = std::min(depth, x);
        if (right) depth = std::min(depth, side - 1 - x);
        if (depth > 4) return 0;
        const bool bar = depth >= 1 && depth <= 3;
        return bar ? (gold ? layout::SolverOutline : layout::PlayerOutline) : layout::OutlineEdge;
    });
    mark->ColourKey = 0;
    return mark;
}

// The bar the solver's line is written on, over the strip under the board:
// the strip's light blue with a darker edge.
OBitmap* MakeSolverBar(int width, int height) {
    return PaintedBitmap(width, height, [=](int x, int y) {
        const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
        return edge ? layout::SolverBarEdge : layout::SolverBar;
    });
}

}  // namespace

void OAssemblerWindow::CreateSolverControls() {
    // Between the options and undo buttons, left of the scores button.
    hintButton_ = new OButton("Hint", layout::SmallButtonArt, 0, 1, 2, true, "CLP\\def_btn.clp");
    hintButton_->SetPosition(layout::HintButton.X, layout::HintButton.Y, hintButton_->Relative.z);
    AddGraph(hintButton_);
    // Over the swatches and the instructions under the board, shown only
    // while there is something to say.
    solverBar_ = MakeSolverBar(kBarRight - kBarLeft, kBarHeight);
    solverBar_->SetPosition(kBarLeft, kBarTop, 500);
    solverBar_->SetVisible(false);
    AddGraph(solverBar_);
    reviewBar_ = MakeSolverBar(kBarRight - kReviewBarLeft, kReviewBarHeight);
    reviewBar_->SetPosition(kReviewBarLeft, kBarTop, 500);
    reviewBar_->SetVisible(false);
    AddGraph(reviewBar_);
    solverText_ = new OText("");
    solverText_->SetFont(0x8B3A10, 16, 700, "Arial");
    solverText_->SetPosition(kBarLeft + kLineInset, kFirstLineTop, 0);
    AddGraph(solverText_);
    reviewText_ = new OText("");
    reviewText_->SetFont(0x8B3A10, 14, 400, "Arial");
    reviewText_->SetPosition(kBarLeft + kLineInset, kSecondLineTop, 0);
    AddGraph(reviewText_);
}

void OAssemblerWindow::ShowSolverBar(bool shown) {
    const bool reviewing = solver_.Reviewing();
    OBitmap* const bar = reviewing ? reviewBar_ : solverBar_;
    OBitmap* const other = reviewing ? solverBar_ : reviewBar_;
    if (IsLiveGraph(other) && other->Visible) other->SetVisible(false);
    if (IsLiveGraph(bar) && bar->Visible != shown) bar->SetVisible(shown);
    const double left = (reviewing ? kReviewBarLeft : kBarLeft) + kLineInset;
    for (OText* line : {solverText_, reviewText_})
        if (IsLiveGraph(line) && line->Relative.x != left) line->SetPosition(left, line->Relative.y, line->Relative.z);
    // The rule line hides under a bar and shows again without one.
    ShowRuleText();
}

bool OAssemblerWindow::SolverBarShown() const {
    return (IsLiveGraph(solverBar_) && solverBar_->Visible) || (IsLiveGraph(reviewBar_) && reviewBar_->Visible);
}

std::string OAssemblerWindow::HintsUsedText() const {
    const std::int32_t used = solver_.HintsUsed();
    if (used <= 0) return {};
    return used == 1 ? "1 hint used" : std::to_string(used) + " hints used";
}

void OAssemblerWindow::RequestHint() {
    const GameState& state = session_.State();
    if (state.GameOver || resultDue_ || !BoardPlayable()) return;
    solver_.RequestHint(state, static_cast<std::int32_t>(session_.HistoryPos()));
}

void OAssemblerWindow::ClearHint() {
    for (OGraph* mark : hintMarks_) {
        if (IsLiveGraph(mark)) mark->Release();
    }
    hintMarks_.clear();
    solver_.ForgetHint();
}

void OAssemblerWindow::StartPar() {
    solver_.ForgetPar();
    const GameState& state = session_.State();
    ShowSolverText();
    if (state.Mode == GameMode::Computer || session_.History().empty()) return;
    solver_.StartPar(session_.History().front().Position, state.Mode, platform::NowMs());
    ShowSolverText();
}

void OAssemblerWindow::PollSolver(std::uint32_t now) {
    if (solver_.ParSearching()) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "Finding the par... %u %%", solver_.ParPercent(now));
        SetString(solverText_, buffer);
        SetString(reviewText_, HintsUsedText());
        ShowSolverBar(true);
    }
    if (solver_.ReviewSearching()) ShowReviewProgress(solver_.ReviewSearched());
    const SolverHelp::Arrival arrival = solver_.Poll();
    switch (arrival.Of) {
        case SolverHelp::Job::Review: ShowReviewStep(); return;
        case SolverHelp::Job::Par: ShowSolverText(); return;
        case SolverHelp::Job::Hint: break;
        case SolverHelp::Job::None: return;
    }
    if (!BoardPlayable() || session_.State().GameOver) return;
    const BlockInfo block = session_.BlockAt(arrival.HintCell);
    if (!block.Removable) return;
    solver_.ShowHint(block.Cells);
    OutlineBlock(solver_.HintCells(), true, hintMarks_);
    ShowSolverText();
}

void OAssemblerWindow::OutlineBlock(const std::vector<std::int32_t>& cells, bool gold, std::vector<OGraph*>& marks) {
    const auto inBlock = [&cells](int column, int row) {
        if (column < 0 || column >= BoardSide || row < 0 || row >= BoardSide) return false;
        return std::find(cells.begin(), cells.end(), row * BoardSide + column) != cells.end();
    };
    for (std::int32_t cell : cells) {
        const int column = cell % BoardSide;
        const int row = cell / BoardSide;
        OBitmap* mark = MakeHintMark(!inBlock(column, row - 1), !inBlock(column + 1, row), !inBlock(column, row + 1),
                                     !inBlock(column - 1, row), gold);
        mark->SetPosition(column * CellPitch + BoardLeft, row * CellPitch + BoardTop, kHintDepth);
        AddGraph(mark);
        marks.push_back(mark);
    }
}

void OAssemblerWindow::ShowSolverText() {
    if (!IsLiveGraph(solverText_)) return;
    const GameState& state = session_.State();
    // The par's line is as wide as the space left of the board number
    // allows, so the hints used go to the second line.
    std::string text = HintsUsedText();
    std::string detail;
    const std::int32_t par = solver_.Par();
    if (state.GameOver && par > 0) {
        const std::int32_t percent = state.PlayerScore * 100 / par;
        detail = text;
        text = "Par " + std::to_string(par) + " - you reached " + std::to_string(percent) + " %";
    }
    if (IsLiveGraph(hintButton_)) {
        hintButton_->SetCaption(state.GameOver ? "Review" : "Hint");
    }
    SetString(solverText_, text);
    SetString(reviewText_, detail);
    ShowSolverBar(!text.empty());
    ShowButtonStates();
}

}  // namespace brixel
