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
#include "platform/platform.h"

namespace brixel {
namespace {

// A hint is shown on the first tick after its search ends: this budget plus
// at most one tick period (83 ms) keeps it within 150 ms of the request.
constexpr std::int64_t kHintMilliseconds = 30;
// The par shows on the first tick after its search: within 2 s of the end.
constexpr std::int64_t kParMilliseconds = 1800;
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
    auto* mark = new OBitmap();
    const int side = OAssemblerWindow::CellPitch;
    mark->CreateBlank(side, side);
    BitmapData* data = mark->MutableData();
    if (!data) return mark;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            int depth = 99;
            if (top) depth = std::min(depth, y);
            if (bottom) depth = std::min(depth, side - 1 - y);
            if (left) depth = std::min(depth, x);
            if (right) depth = std::min(depth, side - 1 - x);
            if (depth > 4) continue;
            // Rows are stored bottom-up.
            const int row = data->Height > 0 ? side - 1 - y : y;
            std::uint8_t* p = data->Pixels.data() + static_cast<std::size_t>(row) * data->Stride + 3 * x;
            const bool bar = depth >= 1 && depth <= 3;
            const std::uint32_t colour =
                bar ? (gold ? layout::SolverOutline : layout::PlayerOutline) : layout::OutlineEdge;
            p[0] = layout::Blue(colour);
            p[1] = layout::Green(colour);
            p[2] = layout::Red(colour);
        }
    }
    mark->ColourKey = 0;
    return mark;
}

// The bar the solver's line is written on, over the strip under the board:
// the strip's light blue with a darker edge.
OBitmap* MakeSolverBar(int width, int height) {
    auto* bar = new OBitmap();
    bar->CreateBlank(width, height);
    BitmapData* data = bar->MutableData();
    if (!data) return bar;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            std::uint8_t* p = data->Pixels.data() + static_cast<std::size_t>(y) * data->Stride + 3 * x;
            const std::uint32_t colour = edge ? layout::SolverBarEdge : layout::SolverBar;
            p[0] = layout::Blue(colour);
            p[1] = layout::Green(colour);
            p[2] = layout::Red(colour);
        }
    }
    return bar;
}

}  // namespace

void OAssemblerWindow::CreateSolverControls() {
    // Between the options and undo buttons, left of the scores button.
    HintButton = new OButton("Hint", layout::SmallButtonArt, 0, 1, 2, true, "CLP\\def_btn.clp");
    HintButton->SetPosition(layout::HintButton.X, layout::HintButton.Y, HintButton->Relative.z);
    AddGraph(HintButton);
    // Over the swatches and the instructions under the board, shown only
    // while there is something to say.
    SolverBar = MakeSolverBar(kBarRight - kBarLeft, kBarHeight);
    SolverBar->SetPosition(kBarLeft, kBarTop, 500);
    SolverBar->SetVisible(false);
    AddGraph(SolverBar);
    ReviewBar = MakeSolverBar(kBarRight - kReviewBarLeft, kReviewBarHeight);
    ReviewBar->SetPosition(kReviewBarLeft, kBarTop, 500);
    ReviewBar->SetVisible(false);
    AddGraph(ReviewBar);
    SolverText = new OText("");
    SolverText->SetFont(0x8B3A10, 16, 700, "Arial");
    SolverText->SetPosition(kBarLeft + kLineInset, kFirstLineTop, 0);
    AddGraph(SolverText);
    ReviewText = new OText("");
    ReviewText->SetFont(0x8B3A10, 14, 400, "Arial");
    ReviewText->SetPosition(kBarLeft + kLineInset, kSecondLineTop, 0);
    AddGraph(ReviewText);
}

void OAssemblerWindow::ShowSolverBar(bool shown) {
    OBitmap* const bar = Reviewing ? ReviewBar : SolverBar;
    OBitmap* const other = Reviewing ? SolverBar : ReviewBar;
    if (IsLiveGraph(other) && other->Visible) other->SetVisible(false);
    if (IsLiveGraph(bar) && bar->Visible != shown) bar->SetVisible(shown);
    const double left = (Reviewing ? kReviewBarLeft : kBarLeft) + kLineInset;
    for (OText* line : {SolverText, ReviewText})
        if (IsLiveGraph(line) && line->Relative.x != left) line->SetPosition(left, line->Relative.y, line->Relative.z);
    // The rule line hides under a bar and shows again without one.
    ShowRuleText();
}

bool OAssemblerWindow::SolverBarShown() const {
    return (IsLiveGraph(SolverBar) && SolverBar->Visible) || (IsLiveGraph(ReviewBar) && ReviewBar->Visible);
}

std::string OAssemblerWindow::HintsUsedText() const {
    if (HintsUsed <= 0) return {};
    return HintsUsed == 1 ? "1 hint used" : std::to_string(HintsUsed) + " hints used";
}

void OAssemblerWindow::RequestHint() {
    const GameState& state = Session.State();
    if (state.GameOver || ResultDue || !BoardPlayable()) return;
    if (!HintCells.empty() || (Job == SolverJob::Hint && Solver.Busy())) return;
    SolveRequest request;
    request.Position = state.Position;
    request.Position.Children.clear();
    request.Position.Cells.clear();
    request.Mode = state.Mode;
    request.MovesMade = static_cast<std::int32_t>(Session.HistoryPos());
    request.Budget.Milliseconds = kHintMilliseconds;
    // One thread: a search this short shares little, and starting the
    // others would add to the hint's wait (bench/hint_bench.cpp).
    request.Threads = 1;
    Job = SolverJob::Hint;
    Solver.Start(std::move(request), ++SolverTicket);
}

void OAssemblerWindow::ClearHint() {
    for (OGraph* mark : HintMarks) {
        if (IsLiveGraph(mark)) mark->Release();
    }
    HintMarks.clear();
    HintCells.clear();
    if (Job == SolverJob::Hint) {
        // The position the hint was asked for is gone.
        Solver.Cancel();
        ++SolverTicket;
        Job = SolverJob::None;
    }
}

void OAssemblerWindow::StartPar() {
    Par = -1;
    const GameState& state = Session.State();
    ShowSolverText();
    if (state.Mode == GameMode::Computer || Session.History().empty()) return;
    SolveRequest request;
    // The dealt board: the position before the first move.
    request.Position = Session.History().front().Position;
    request.Mode = state.Mode;
    request.Budget.Milliseconds = kParMilliseconds;
    // The default: every processor but one, left to the tick thread.
    request.Threads = 0;
    Job = SolverJob::Par;
    ParStarted = platform::NowMs();
    Solver.Start(std::move(request), ++SolverTicket);
    ShowSolverText();
}

void OAssemblerWindow::PollSolver(std::uint32_t now) {
    if (Job == SolverJob::Par && Par < 0) {
        // Progress by the clock: the search ends when its time is up.
        char buffer[48];
        const auto percent = std::min<std::uint32_t>(99, (now - ParStarted) * 100 / kParMilliseconds);
        std::snprintf(buffer, sizeof buffer, "Finding the par... %u %%", percent);
        SetString(SolverText, buffer);
        SetString(ReviewText, HintsUsedText());
        ShowSolverBar(true);
    }
    if (Job == SolverJob::Review && Reviewing && Review) ShowReviewProgress(Solver.Searched());
    std::optional<SolverWorker::Answer> answer = Solver.Take();
    if (!answer || answer->Ticket != SolverTicket) return;
    const SolverJob job = Job;
    Job = SolverJob::None;
    if (job == SolverJob::Review) {
        ReviewAnswers(answer->Results);
        return;
    }
    if (job == SolverJob::Par) {
        Par = answer->Result.Score;
        ShowSolverText();
        return;
    }
    if (job != SolverJob::Hint || answer->Result.Line.empty()) return;
    if (!BoardPlayable() || Session.State().GameOver) return;
    const BlockInfo block = Session.BlockAt(answer->Result.Line.front());
    if (!block.Removable) return;
    HintCells = block.Cells;
    std::sort(HintCells.begin(), HintCells.end());
    OutlineBlock(HintCells, true, HintMarks);
    HintsUsed += 1;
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
    if (!IsLiveGraph(SolverText)) return;
    const GameState& state = Session.State();
    // The par's line is as wide as the space left of the board number
    // allows, so the hints used go to the second line.
    std::string text = HintsUsedText();
    std::string detail;
    if (state.GameOver && Par > 0) {
        const std::int32_t percent = state.PlayerScore * 100 / Par;
        detail = text;
        text = "Par " + std::to_string(Par) + " - you reached " + std::to_string(percent) + " %";
    }
    if (IsLiveGraph(HintButton)) {
        HintButton->SetCaption(state.GameOver ? "Review" : "Hint");
    }
    SetString(SolverText, text);
    SetString(ReviewText, detail);
    ShowSolverBar(!text.empty());
    ShowButtonStates();
}

}  // namespace brixel
