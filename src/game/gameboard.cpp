// The playing half of the game screen: sprites, pointer highlight, the
// removal phases, the computer's blink, and the texts. What a move, an undo
// or a redo does to the game is the session's.

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "engine/oclip.h"
#include "engine/ocontrol.h"
#include "engine/otext.h"
#include "game/game.h"
#include "rules/deal.h"
#include "rules/kinds.h"
#include "uikit/settings.h"
#include "uikit/wndlayout.h"

namespace brixel {
namespace {

std::int32_t CellAt(int column, int row) { return row * BoardSide + column; }

void PlayIfSoundOn(const char* file) {
    if (shared::SoundOn) PlaySoundFile(file);
}

}  // namespace

void OAssemblerWindow::SetString(OText* text, const std::string& value) {
    if (IsLiveGraph(text) && text->GetText() != value) text->SetText(value);
}

void OAssemblerWindow::SetNumber(OText* text, std::int32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    SetString(text, buffer);
}

void OAssemblerWindow::RebuildSprites() {
    Block.clear();
    ClearHint();
    Sprites.Rebuild(Session.State().Position.Board, SkinTemplate);
}

bool OAssemblerWindow::LoadSkin() {
    if (IsLiveGraph(SkinTemplate)) {
        SkinTemplate->SetPersistent(false);
        SkinTemplate->Release();
    }
    SkinTemplate = nullptr;
    auto* skin = new OClip();
    char path[32];
    std::snprintf(path, sizeof path, "CLP\\SKINS\\%d.clp", static_cast<int>(shared::SkinNumber));
    if (!skin->LoadFile(path) || skin->Count != ColourCount * FramesPerColour) {
        skin->Release();
        // Sprites of another skin would no longer match the board after the
        // next deal or undo: an unreadable skin leaves the board empty.
        Sprites.ReleaseAll();
        return false;
    }
    SkinTemplate = skin;
    SkinTemplate->SetPersistent(true);
    Sprites.Rebuild(Session.State().Position.Board, SkinTemplate);
    return true;
}

void OAssemblerWindow::ShowModeLook() {
    const GameMode mode = shared::GameMode;
    if (IsLiveGraph(ModeButton)) {
        ModeButton->SetCaption(ModeName(mode));
    }
    const bool computer = mode == GameMode::Computer;
    if (IsLiveGraph(ScoreLabel)) ScoreLabel->SetVisible(!computer);
    if (IsLiveGraph(PointsLabel)) PointsLabel->SetVisible(!computer);
    if (IsLiveGraph(YourScoreLabel)) YourScoreLabel->SetVisible(computer);
    if (IsLiveGraph(ComputerScoreLabel)) ComputerScoreLabel->SetVisible(computer);
}

void OAssemblerWindow::NewGame() { Deal(std::nullopt); }

bool OAssemblerWindow::PlayBoard(std::uint32_t number) {
    if (!ValidBoardNumber(number)) return false;
    Deal(number);
    return true;
}

void OAssemblerWindow::Deal(std::optional<std::uint32_t> number) {
    // A phase left running would go on over the new board with the old
    // block: stop it and forget the block first.
    Animation.Stop();
    Block.clear();
    EndReview();
    ShowModeLook();
    if (number)
        Session.PlayBoard(shared::GameMode, *number);
    else
        Session.NewGame(shared::GameMode);
    ResultDue = false;
    Outcome = ComputerOutcome::None;
    EndBonus = 0;
    ClearHint();
    Solver.Reset();
    ShowSolverText();
    LoadSkin();
    HoverColumn = HoverRow = -1;
    UpdateStatus();
    HoverCursor();
}

std::int32_t OAssemblerWindow::UpdateStatus() {
    const GameState& state = Session.State();
    const std::int32_t moves = Session.MovesLeft();
    SetNumber(ScoreText, state.PlayerScore);
    SetNumber(PointsText, state.ComputerScore);
    for (int k = 0; k < ColourCount; ++k) SetNumber(ColourCountTexts[k], state.ColourCounts[k]);
    SetString(BoardNumberText, BoardNumberCaption(state.BoardNumber));
    if (state.Mode == GameMode::Computer) {
        SetString(StatusText, state.PlayerToMove ? "Your turn" : "Computer's turn");
    } else if (moves > 0) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "Possible moves: %d", moves);
        SetString(StatusText, buffer);
    } else {
        SetString(StatusText, "Game over");
    }
    ShowRuleText();
    ShowButtonStates();
    return moves;
}

void OAssemblerWindow::HoverAt(int x, int y) {
    // Truncating division: a pointer just left of column 0 counts as column 0.
    const int column = (x - BoardLeft) / CellPitch;
    const int row = (y - BoardTop) / CellPitch;
    if (column == HoverColumn && row == HoverRow) return;
    for (std::int32_t cell : Block) Sprites.ShowFrame(cell, 0);
    Block.clear();
    HoverColumn = HoverRow = -1;
    const bool previews = Session.State().Mode != GameMode::Computer;
    if (previews) SetString(PointsText, "0");
    if (column < 0 || column >= BoardSide || row < 0 || row >= BoardSide) return;
    const std::int32_t cell = CellAt(column, row);
    if (!IsLiveGraph(Sprites[cell])) return;
    BlockInfo block = Session.BlockAt(cell);
    Block = std::move(block.Cells);
    if (block.Removable) {
        for (std::int32_t c : Block) Sprites.ShowFrame(c, 1);
        if (previews) SetNumber(PointsText, block.Points);
    }
    // The block stays listed even when it may not be removed; a click on it
    // then does nothing.
    HoverColumn = column;
    HoverRow = row;
}

bool OAssemblerWindow::PerformMove() {
    if (Block.empty()) return false;
    // Every change of the board empties the Block, so its first cell still
    // names the block that was listed.
    std::optional<Removal> removal = Session.Remove(Block.front());
    if (!removal) return false;
    if (removal->FirstOfGame) CountGameStart();
    ClearHint();
    Block = std::move(removal->Cells);
    Animation.StartVanish();
    HoverColumn = HoverRow = -1;
    return true;
}

bool OAssemblerWindow::RemoveBlinkedBlock() {
    const bool started = PerformMove();
    assert(started && "the computer chose a block outside the block window");
    return started;
}

void OAssemblerWindow::PiecesLanded() { PlayIfSoundOn("WAV\\del.wav"); }

void OAssemblerWindow::OnTick(std::uint32_t now) {
    if (Stopped) return;
    Animation.Tick(Sprites, Block, *this);
    PollSolver(now);
    OWindow::OnTick(now);
}

bool OAssemblerWindow::HasTickWork() {
    if (Stopped) return false;
    const bool progress = Solver.ParSearching() || Solver.ReviewSearching();
    return Animating() || progress || OWindow::HasTickWork();
}

void OAssemblerWindow::FinishMove() {
    const MoveEnd end = Session.EndMove();
    if (end.FirstEnd) CountGameEnd(end);
    if (end.GameOver) {
        Outcome = OutcomeOf(end, Session.State().Mode);
        EndBonus = end.Bonus;
    }
    UpdateStatus();
    const GameState& state = Session.State();
    if (end.GameOver) {
        PlayIfSoundOn(end.Won ? "WAV\\congr.wav" : "WAV\\end.wav");
        SetString(StatusText, "Game Over!");
        ResultDue = true;
        StartPar();
        return;
    }
    if (!state.PlayerToMove) {
        Block = Session.ChooseBlock();
        Animation.StartBlink();
        return;
    }
    if (Cursor.Shown() || state.Mode == GameMode::Computer) {
        // The pointer is tested again by its next move in "Computer" mode.
        HoverCursor();
        return;
    }
    // The block under the pointer lights up again; the pointer's reaction
    // may take or release the pointer capture, which only the UI thread may
    // do, and this runs on the tick thread.
    RefreshPointer();
}

void OAssemblerWindow::Undo() {
    if (Solver.Reviewing() || !Session.Undo()) return;
    RebuildSprites();
    UpdateStatus();
    // An undo after the end of a game takes the par and the review away.
    ShowSolverText();
}

void OAssemblerWindow::Redo() {
    if (Solver.Reviewing() || !Session.Redo()) return;
    RebuildSprites();
    UpdateStatus();
    ShowSolverText();
}

void OAssemblerWindow::OnMouseMove(int x, int y) {
    EngineGuard guard(EngineLock());
    OControl* const focused = FocusControl;
    OWindow::OnMouseMove(x, y);
    // A focus the pointer gave is not Tab's, and it goes when the pointer
    // leaves its button: the keys would not go there, so its ring must not
    // show.
    if (FocusControl != focused) TabFocus = nullptr;
    if (FocusControl && FocusControl != TabFocus && !(FocusControl->State & OControl::StateHover))
        SetFocusControl(nullptr);
    if (ResultDue) OpenResultScreen();
    if (!Cursor.YieldsTo(x, y)) return;
    if (Solver.Reviewing() || !BoardPlayable()) return;
    HoverAt(x, y);
}

void OAssemblerWindow::OnMouseLeave() {
    EngineGuard guard(EngineLock());
    OWindow::OnMouseLeave();
    // The keyboard's cursor keeps its block lit; the pointer's goes out.
    if (Cursor.Shown() || !BoardPlayable()) return;
    HoverAt(BoardLeft - CellPitch, BoardTop - CellPitch);
}

}  // namespace brixel
