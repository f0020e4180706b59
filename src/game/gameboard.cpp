// The playing half of the game screen: sprites, pointer highlight, the
// removal phases, the computer's blink, and the texts. What a move, an undo
// or a redo does to the game is the session's.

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
    block_.clear();
    ClearHint();
    Sprites.Rebuild(session_.State().Position.Board, SkinTemplate);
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
    Sprites.Rebuild(session_.State().Position.Board, SkinTemplate);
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
    animation_.Stop();
    block_.clear();
    EndReview();
    ShowModeLook();
    if (number)
        session_.PlayBoard(shared::GameMode, *number);
    else
        session_.NewGame(shared::GameMode);
    resultDue_ = false;
    outcome_ = ComputerOutcome::None;
    endBonus_ = 0;
    ClearHint();
    solver_.Reset();
    ShowSolverText();
    LoadSkin();
    HoverCell = {};
    UpdateStatus();
    HoverCursor();
}

std::int32_t OAssemblerWindow::UpdateStatus() {
    const GameState& state = session_.State();
    const std::int32_t moves = session_.MovesLeft();
    SetNumber(ScoreText, state.PlayerScore);
    SetNumber(PointsText, state.ComputerScore);
    for (int k = 0; k < ColourCount; ++k) SetNumber(ColourCountTexts[k], state.ColourCounts[k]);
    SetString(boardNumberText_, BoardNumberCaption(state.BoardNumber));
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
    if (column == HoverCell.Column && row == HoverCell.Row) return;
    for (std::int32_t cell : block_) Sprites.ShowFrame(cell, 0);
    block_.clear();
    HoverCell = {};
    const bool previews = session_.State().Mode != GameMode::Computer;
    if (previews) SetString(PointsText, "0");
    if (column < 0 || column >= BoardSide || row < 0 || row >= BoardSide) return;
    const std::int32_t cell = CellAt(column, row);
    if (!IsLiveGraph(Sprites[cell])) return;
    BlockInfo block = session_.BlockAt(cell);
    block_ = std::move(block.Cells);
    if (block.Removable) {
        for (std::int32_t c : block_) Sprites.ShowFrame(c, 1);
        if (previews) SetNumber(PointsText, block.Points);
    }
    // The block stays listed even when it may not be removed; a click on it
    // then does nothing.
    HoverCell = {column, row};
}

bool OAssemblerWindow::PerformMove() {
    if (block_.empty()) return false;
    // Every change of the board empties the Block, so its first cell still
    // names the block that was listed.
    std::optional<Removal> removal = session_.Remove(block_.front());
    if (!removal) return false;
    if (removal->FirstOfGame) CountGameStart();
    ClearHint();
    block_ = std::move(removal->Cells);
    animation_.StartVanish();
    HoverCell = {};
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
    animation_.Tick(Sprites, block_, *this);
    PollSolver(now);
    OWindow::OnTick(now);
}

bool OAssemblerWindow::HasTickWork() {
    if (Stopped) return false;
    const bool progress = solver_.ParSearching() || solver_.ReviewSearching();
    return Animating() || progress || OWindow::HasTickWork();
}

void OAssemblerWindow::FinishMove() {
    const MoveEnd end = session_.EndMove();
    if (end.FirstEnd) CountGameEnd(end);
    if (end.GameOver) TakeEnd(end);
    UpdateStatus();
    const GameState& state = session_.State();
    if (end.GameOver) {
        PlayIfSoundOn(end.Won ? "WAV\\congr.wav" : "WAV\\end.wav");
        SetString(StatusText, "Game Over!");
        resultDue_ = true;
        StartPar();
        return;
    }
    if (!state.PlayerToMove) {
        block_ = session_.ChooseBlock();
        animation_.StartBlink();
        return;
    }
    if (cursor_.Shown() || state.Mode == GameMode::Computer) {
        // The pointer is tested again by its next move in "Computer" mode.
        HoverCursor();
        return;
    }
    // The block under the pointer lights up again; the pointer's reaction
    // may take or release the pointer capture, which only the UI thread may
    // do, and this runs on the tick thread.
    RefreshPointer();
}

void OAssemblerWindow::TakeEnd(const MoveEnd& end) {
    outcome_ = OutcomeOf(end, session_.State().Mode);
    endBonus_ = end.Bonus;
    ShowRuleText();
}

void OAssemblerWindow::Undo() {
    if (solver_.Reviewing() || !session_.Undo()) return;
    RebuildSprites();
    UpdateStatus();
    // An undo after the end of a game takes the par and the review away.
    ShowSolverText();
}

void OAssemblerWindow::Redo() {
    if (solver_.Reviewing() || !session_.Redo()) return;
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
    if (FocusControl != focused) tabFocus_ = nullptr;
    if (FocusControl && FocusControl != tabFocus_ && !(FocusControl->State & OControl::StateHover))
        SetFocusControl(nullptr);
    if (resultDue_) OpenResultScreen();
    if (!cursor_.YieldsTo(x, y)) return;
    if (solver_.Reviewing() || !BoardPlayable()) return;
    HoverAt(x, y);
}

void OAssemblerWindow::OnMouseLeave() {
    EngineGuard guard(EngineLock());
    OWindow::OnMouseLeave();
    // The keyboard's cursor keeps its block lit; the pointer's goes out.
    if (cursor_.Shown() || !BoardPlayable()) return;
    HoverAt(BoardLeft - CellPitch, BoardTop - CellPitch);
}

}  // namespace brixel
