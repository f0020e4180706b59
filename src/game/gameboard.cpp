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

int ColumnOf(std::int32_t cell) { return cell % BoardSide; }
int RowOf(std::int32_t cell) { return cell / BoardSide; }
std::int32_t CellAt(int column, int row) { return row * BoardSide + column; }

void PlayIfSoundOn(const char* file) {
    if (shared::SoundOn) PlaySoundFile(file);
}

// Weight of the background in 256ths at each fade step: 10, 30, 70, 150, 310.
constexpr std::int32_t kFadeGone = 200;
constexpr int kBlinkTicksPerPhase = 4;
constexpr int kBlinkPhases = 4;

}  // namespace

void OAssemblerWindow::PlaceSprite(OClip* sprite, int column, int row) {
    sprite->SetPosition(column * CellPitch + BoardLeft, row * CellPitch + BoardTop, 0);
}

OClip* OAssemblerWindow::MakeSprite(std::int32_t cell, std::int32_t v) {
    if (!IsLiveGraph(SkinTemplate)) return nullptr;
    OClip* sprite = SkinTemplate->CloneFrames(FramesPerColour * (v - 1), FramesPerColour);
    if (!sprite) return nullptr;
    PlaceSprite(sprite, ColumnOf(cell), RowOf(cell));
    sprite->Tag = v - 1;
    AddGraph(sprite);
    sprite->StopAtFrame(FramesPerColour * (v - 1), true);
    return sprite;
}

void OAssemblerWindow::ReleaseSprite(std::int32_t cell) {
    OClip* sprite = Sprites[cell];
    Sprites[cell] = nullptr;
    if (IsLiveGraph(sprite)) sprite->Release();
}

void OAssemblerWindow::ShowFrame(std::int32_t cell, int offset) {
    OClip* sprite = Sprites[cell];
    if (!IsLiveGraph(sprite)) return;
    sprite->StopAtFrame(FramesPerColour * sprite->Tag + offset, true);
}

void OAssemblerWindow::SetString(OText* text, const std::string& value) {
    if (IsLiveGraph(text) && text->GetText() != value) text->SetText(value);
}

void OAssemblerWindow::SetNumber(OText* text, std::int32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    SetString(text, buffer);
}

void OAssemblerWindow::StopPhases() {
    Blinking = Vanishing = Falling = Sliding = false;
    BlinkPhase = BlinkTick = 0;
    FadeLevel = 0;
    FallingRow = NoFallingRow;
    SlidMark = false;
    Block.clear();
}

void OAssemblerWindow::SpritesFromBoard(const Node* shown) {
    const Node& position = shown ? *shown : Session.State().Position;
    for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
        ReleaseSprite(cell);
        const std::int32_t v = position.Board[cell];
        if (v >= 1 && v <= ColourCount) Sprites[cell] = MakeSprite(cell, v);
    }
}

void OAssemblerWindow::RebuildSprites() {
    Block.clear();
    ClearHint();
    SpritesFromBoard();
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
        for (std::int32_t cell = 0; cell < BoardCells; ++cell) ReleaseSprite(cell);
        return false;
    }
    SkinTemplate = skin;
    SkinTemplate->SetPersistent(true);
    SpritesFromBoard();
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
    StopPhases();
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
    Solver.Cancel();
    Job = SolverJob::None;
    HintsUsed = 0;
    Par = -1;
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
    for (std::int32_t cell : Block) ShowFrame(cell, 0);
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
        for (std::int32_t c : Block) ShowFrame(c, 1);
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
    Vanishing = true;
    HoverColumn = HoverRow = -1;
    return true;
}

void OAssemblerWindow::BlinkStep() {
    const int offset = (BlinkPhase % 2 == 1) ? 1 : 0;
    for (std::int32_t cell : Block) ShowFrame(cell, offset);
    BlinkTick += 1;
    if (BlinkTick % kBlinkTicksPerPhase == 0) BlinkPhase += 1;
    if (BlinkPhase >= kBlinkPhases) {
        Blinking = false;
        BlinkPhase = BlinkTick = 0;
        const bool started = PerformMove();
        assert(started && "the computer chose a block outside the block window");
        (void)started;
    }
}

void OAssemblerWindow::VanishStep() {
    FadeLevel = 2 * FadeLevel + 10;
    for (std::int32_t cell : Block) {
        OClip* sprite = Sprites[cell];
        if (!IsLiveGraph(sprite)) continue;
        const std::int32_t frame = FramesPerColour * sprite->Tag + 1;
        sprite->StopAtFrame(frame, true);
        if (frame < static_cast<std::int32_t>(sprite->Frames.size()) &&
            IsLiveGraph(sprite->Frames[frame]))
            sprite->Frames[frame]->SetTransparency(FadeLevel);
    }
    if (FadeLevel < kFadeGone) return;
    Vanishing = false;
    Falling = true;
    FadeLevel = 0;
    for (std::int32_t cell : Block) ReleaseSprite(cell);
}

void OAssemblerWindow::FallStep() {
    if (FallingRow == NoFallingRow && !Block.empty()) FallingRow = RowOf(Block.front());
    bool any = false;
    for (std::int32_t cell : Block) {
        if (RowOf(cell) != FallingRow) continue;
        any = true;
        const int column = ColumnOf(cell);
        const int row = FallingRow;
        // A piece is about to land on a support (the floor or a piece below).
        if (row > 0 && Sprites[CellAt(column, row - 1)] && !Sprites[cell] &&
            (row == BoardSide - 1 || Sprites[CellAt(column, row + 1)]))
            PlayIfSoundOn("WAV\\del.wav");
        for (int r = row - 1; r >= 0 && Sprites[CellAt(column, r)]; --r) {
            OClip* sprite = Sprites[CellAt(column, r)];
            sprite->SetPosition(sprite->Relative.x, r * CellPitch + BoardTop + CellPitch,
                                sprite->Relative.z);
            Sprites[CellAt(column, r + 1)] = sprite;
            Sprites[CellAt(column, r)] = nullptr;
        }
    }
    if (any) {
        FallingRow += 1;
        return;
    }
    Block.clear();
    Falling = false;
    Sliding = true;
    FallingRow = NoFallingRow;
}

void OAssemblerWindow::SlideStep() {
    // The columns standing on the floor close up to the left, each into its
    // final column at once: a step moves 48 units, capped at one column, so
    // no column is ever seen between two. The next step finds nothing to move
    // and ends the phase. Pieces always rest on a column that reaches the
    // floor, so a column without a floor piece is empty.
    OClip* slid[BoardCells] = {};
    bool moved = false;
    int target = 0;
    for (int column = 0; column < BoardSide; ++column) {
        if (!Sprites[CellAt(column, BoardSide - 1)]) continue;
        for (int row = 0; row < BoardSide; ++row) {
            OClip* sprite = Sprites[CellAt(column, row)];
            if (!sprite) continue;
            if (target != column) {
                PlaceSprite(sprite, target, row);
                moved = true;
            }
            slid[CellAt(target, row)] = sprite;
        }
        target += 1;
    }
    std::copy(std::begin(slid), std::end(slid), std::begin(Sprites));
    if (moved) {
        SlidMark = true;
        return;
    }
    if (SlidMark) PlayIfSoundOn("WAV\\del.wav");
    SlidMark = false;
    Sliding = false;
    FinishMove();
}

void OAssemblerWindow::OnTick(std::uint32_t now) {
    if (Stopped) return;
    // Each step that ends its phase starts the next, whose first step then
    // runs in the same tick.
    if (Blinking) BlinkStep();
    if (Vanishing) VanishStep();
    if (Falling) FallStep();
    if (Sliding) SlideStep();
    PollSolver(now);
    OWindow::OnTick(now);
}

bool OAssemblerWindow::HasTickWork() {
    if (Stopped) return false;
    const bool progress = (Job == SolverJob::Par && Par < 0) || (Job == SolverJob::Review && Reviewing && Review);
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
        Blinking = true;
        return;
    }
    if (CursorShown || state.Mode == GameMode::Computer) {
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
    if (Reviewing || !Session.Undo()) return;
    RebuildSprites();
    UpdateStatus();
    // An undo after the end of a game takes the par and the review away.
    ShowSolverText();
}

void OAssemblerWindow::Redo() {
    if (Reviewing || !Session.Redo()) return;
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
    if (!CursorYieldsTo(x, y)) return;
    if (Reviewing || Animating() || !Session.State().PlayerToMove) return;
    HoverAt(x, y);
}

void OAssemblerWindow::OnMouseLeave() {
    EngineGuard guard(EngineLock());
    OWindow::OnMouseLeave();
    // The keyboard's cursor keeps its block lit; the pointer's goes out.
    if (CursorShown || Animating() || !Session.State().PlayerToMove) return;
    HoverAt(BoardLeft - CellPitch, BoardTop - CellPitch);
}

}  // namespace brixel
