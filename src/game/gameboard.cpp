// The playing half of the game screen: sprites, pointer highlight, the
// removal phases, the computer's turns, undo and redo, and the texts.

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "shared/shared.h"
#include "engine/oclip.h"
#include "engine/ocontrol.h"
#include "engine/otext.h"
#include "game/game.h"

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
// Pixels per slide step; capped at one column, so one step finishes the slide.
constexpr std::int32_t kSlideStep = 48;
constexpr int kBlinkTicksPerPhase = 4;
constexpr int kBlinkPhases = 4;
// Virtual key of F2, the redo key.
constexpr std::uint32_t kKeyF2 = 113;

}  // namespace

void OAssemblerWindow::PlaceSprite(OClip* sprite, int column, int row) {
    sprite->SetPosition(column * CellPitch + BoardLeft, row * CellPitch + BoardTop, 0);
}

OClip* OAssemblerWindow::MakeSprite(std::int32_t cell, std::int32_t v) {
    if (!IsLiveGraph(SkinTemplate)) return nullptr;
    auto* sprite = dynamic_cast<OClip*>(SkinTemplate->Clone());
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
    SlideOffset = 0;
    SlidMark = false;
    State.Position.Cells.clear();
}

void OAssemblerWindow::RebuildSprites() {
    std::fill(std::begin(State.ColourCounts), std::end(State.ColourCounts), 0);
    State.Position.Children.clear();
    State.Position.Cells.clear();
    for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
        ReleaseSprite(cell);
        const std::int32_t v = State.Position.Board[cell];
        if (v < 1 || v > ColourCount) {
            State.Position.Board[cell] = 0;
            continue;
        }
        Sprites[cell] = MakeSprite(cell, v);
        State.ColourCounts[v - 1] += 1;
    }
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
    for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
        ReleaseSprite(cell);
        const std::int32_t v = State.Position.Board[cell];
        if (v >= 1 && v <= ColourCount) Sprites[cell] = MakeSprite(cell, v);
    }
    return true;
}

void OAssemblerWindow::ShowModeLook() {
    const GameMode mode = shared::GameMode;
    if (IsLiveGraph(ModeButton)) {
        ModeButton->SetCaption(mode == GameMode::Advanced   ? "Advanced"
                               : mode == GameMode::Computer ? "Computer"
                                                            : "Simple");
    }
    const bool computer = mode == GameMode::Computer;
    if (IsLiveGraph(ScoreLabel)) ScoreLabel->SetVisible(!computer);
    if (IsLiveGraph(PointsLabel)) PointsLabel->SetVisible(!computer);
    if (IsLiveGraph(YourScoreLabel)) YourScoreLabel->SetVisible(computer);
    if (IsLiveGraph(ComputerScoreLabel)) ComputerScoreLabel->SetVisible(computer);
}

void OAssemblerWindow::NewGame() {
    // A phase left running would go on over the new board with the old
    // block: stop it and forget the block first.
    StopPhases();
    ShowModeLook();
    brixel::NewGame(State, shared::GameMode);
    LoadSkin();
    History.clear();
    PlayerScoreHistory.clear();
    ComputerScoreHistory.clear();
    HistoryPos = 0;
    HoverColumn = HoverRow = -1;
    UpdateStatus();
    HoverCursor();
}

std::int32_t OAssemblerWindow::UpdateStatus() {
    const std::int32_t moves = CountMoves(State.Position);
    SetNumber(ScoreText, State.PlayerScore);
    SetNumber(PointsText, State.ComputerScore);
    for (int k = 0; k < ColourCount; ++k) SetNumber(ColourCountTexts[k], State.ColourCounts[k]);
    if (State.Mode == GameMode::Computer) {
        SetString(StatusText, State.PlayerToMove ? "Your turn" : "Computer's turn");
    } else if (moves > 0) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "Possible moves: %d", moves);
        SetString(StatusText, buffer);
    } else {
        SetString(StatusText, "Game over");
    }
    return moves;
}

void OAssemblerWindow::HoverAt(int x, int y) {
    // Truncating division: a pointer just left of column 0 counts as column 0.
    const int column = (x - BoardLeft) / CellPitch;
    const int row = (y - BoardTop) / CellPitch;
    if (column == HoverColumn && row == HoverRow) return;
    Node& position = State.Position;
    for (std::int32_t cell : position.Cells) ShowFrame(cell, 0);
    position.Cells.clear();
    HoverColumn = HoverRow = -1;
    if (State.Mode != GameMode::Computer) SetString(PointsText, "0");
    if (column < 0 || column >= BoardSide || row < 0 || row >= BoardSide) return;
    const std::int32_t cell = CellAt(column, row);
    if (!IsLiveGraph(Sprites[cell])) return;
    ClearVisitMarks();
    const std::int32_t n = FloodBlock(position, cell, Sprites[cell]->Tag + 1);
    if (n >= position.MinNumDel && n <= position.MaxNumDel) {
        for (std::int32_t c : position.Cells) ShowFrame(c, 1);
        if (State.Mode != GameMode::Computer) SetNumber(PointsText, ScoreForBlock(n, State.Mode));
    }
    // The block stays listed even when it may not be removed; a click on it
    // then does nothing.
    HoverColumn = column;
    HoverRow = row;
}

bool OAssemblerWindow::PerformMove() {
    Node& position = State.Position;
    const auto n = static_cast<std::int32_t>(position.Cells.size());
    if (n < position.MinNumDel || n > position.MaxNumDel) return false;
    if (HistoryPos < History.size()) {
        History.resize(HistoryPos);
        PlayerScoreHistory.resize(HistoryPos);
        ComputerScoreHistory.resize(HistoryPos);
    }
    History.push_back(position);
    History.back().Children.clear();
    PlayerScoreHistory.push_back(State.PlayerScore);
    ComputerScoreHistory.push_back(State.ComputerScore);
    HistoryPos += 1;
    RemovedColour = position.Board[position.Cells.front()];
    CreditMove(State, n);
    Vanishing = true;
    HoverColumn = HoverRow = -1;
    return true;
}

void OAssemblerWindow::BlinkStep() {
    const int offset = (BlinkPhase % 2 == 1) ? 1 : 0;
    for (std::int32_t cell : State.Position.Cells) ShowFrame(cell, offset);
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
    for (std::int32_t cell : State.Position.Cells) {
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
    for (std::int32_t cell : State.Position.Cells) {
        const std::int32_t colour =
            IsLiveGraph(Sprites[cell]) ? Sprites[cell]->Tag + 1 : RemovedColour;
        if (colour >= 1 && colour <= ColourCount) State.ColourCounts[colour - 1] -= 1;
        ReleaseSprite(cell);
    }
}

void OAssemblerWindow::FallStep() {
    const std::vector<std::int32_t>& cells = State.Position.Cells;
    if (FallingRow == NoFallingRow && !cells.empty()) FallingRow = RowOf(cells.front());
    bool any = false;
    for (std::int32_t cell : cells) {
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
    State.Position.Cells.clear();
    Falling = false;
    Sliding = true;
    FallingRow = NoFallingRow;
}

void OAssemblerWindow::SlideStep() {
    SlideOffset = std::min(SlideOffset + kSlideStep, CellPitch);
    const bool full = SlideOffset == CellPitch;
    bool moved = false;
    for (int n = BoardSide - 1; n >= 0; --n) {
        if (Sprites[CellAt(n, BoardSide - 1)]) continue;
        bool columnEmpty = false;
        for (int j = n + 1; j < BoardSide && !columnEmpty; ++j) {
            for (int r = BoardSide - 1; r >= 0; --r) {
                OClip* sprite = Sprites[CellAt(j, r)];
                if (!sprite) {
                    if (full) Sprites[CellAt(j - 1, r)] = nullptr;
                    if (r == BoardSide - 1) {
                        columnEmpty = true;
                        break;
                    }
                    continue;
                }
                moved = true;
                SlidMark = true;
                sprite->SetPosition(j * CellPitch - SlideOffset + BoardLeft, sprite->Relative.y,
                                    sprite->Relative.z);
                if (full) {
                    Sprites[CellAt(j - 1, r)] = sprite;
                    Sprites[CellAt(j, r)] = nullptr;
                }
            }
        }
    }
    if (full) SlideOffset = 0;
    if (moved) return;
    if (SlidMark) PlayIfSoundOn("WAV\\del.wav");
    SlidMark = false;
    Sliding = false;
    SlideOffset = 0;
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
    OWindow::OnTick(now);
}

void OAssemblerWindow::FinishMove() {
    std::int32_t moves = UpdateStatus();
    const auto movesMade = static_cast<std::int32_t>(PlayerScoreHistory.size());
    if (State.Mode != GameMode::Computer) {
        if (moves > 0) {
            if (CursorShown) {
                HoverCursor();
                return;
            }
            // The block under the pointer lights up again; the pointer's
            // reaction may take or release the pointer capture, which only
            // the UI thread may do, and this runs on the tick thread.
            RefreshPointer();
            return;
        }
        ResolveTurn(State, movesMade);
        SetNumber(ScoreText, State.PlayerScore);
        const bool cleared =
            std::all_of(std::begin(State.ColourCounts), std::end(State.ColourCounts),
                        [](std::int32_t count) { return count == 0; });
        PlayIfSoundOn(State.Mode == GameMode::Simple && cleared ? "WAV\\congr.wav"
                                                                : "WAV\\end.wav");
        SetString(StatusText, "Game Over!");
        State.GameOver = true;
        return;
    }
    if (moves == 0) {
        const bool behind = State.ComputerScore > State.PlayerScore;
        ResolveTurn(State, movesMade);
        moves = UpdateStatus();
        if (moves == 0) {
            // ResolveTurn has added the computer's points when the player
            // is not behind.
            SetNumber(ScoreText, State.PlayerScore);
            PlayIfSoundOn(behind ? "WAV\\end.wav" : "WAV\\congr.wav");
            SetString(StatusText, "Game Over!");
            State.PlayerToMove = true;
            State.GameOver = true;
            return;
        }
    }
    if (!State.PlayerToMove) {
        Node& position = State.Position;
        position.Cells.clear();
        ChooseMove(position, position.MaxNumDel - position.MinNumDel + 1);
        position.Children.clear();
        Blinking = true;
        return;
    }
    HoverCursor();
}

void OAssemblerWindow::Undo() {
    if (State.Mode == GameMode::Computer || PlayerScoreHistory.empty()) return;
    if (HistoryPos > 0) {
        HistoryPos -= 1;
        State.Position = History[HistoryPos];
        RebuildSprites();
    }
    State.PlayerScore = PlayerScoreHistory[HistoryPos];
    State.ComputerScore = ComputerScoreHistory[HistoryPos];
    UpdateStatus();
}

void OAssemblerWindow::Redo() {
    if (HistoryPos + 1 >= History.size()) return;
    HistoryPos += 1;
    State.Position = History[HistoryPos];
    RebuildSprites();
    State.PlayerScore = PlayerScoreHistory[HistoryPos];
    State.ComputerScore = ComputerScoreHistory[HistoryPos];
    UpdateStatus();
}

void OAssemblerWindow::OnMouseMove(int x, int y) {
    EngineGuard guard(EngineLock());
    OControl* const focused = FocusControl;
    OWindow::OnMouseMove(x, y);
    // A focus the pointer gave is not Tab's.
    if (FocusControl != focused) TabFocus = nullptr;
    if (State.GameOver) OpenResultScreen();
    if (!CursorYieldsTo(x, y)) return;
    if (Animating() || !State.PlayerToMove) return;
    HoverAt(x, y);
}

void OAssemblerWindow::OnMouseLeave() {
    EngineGuard guard(EngineLock());
    OWindow::OnMouseLeave();
    // The keyboard's cursor keeps its block lit; the pointer's goes out.
    if (CursorShown || Animating() || !State.PlayerToMove) return;
    HoverAt(BoardLeft - CellPitch, BoardTop - CellPitch);
}

void OAssemblerWindow::OnKeyUp(std::uint32_t key, int x, int y) {
    EngineGuard guard(EngineLock());
    OWindow::OnKeyUp(key, x, y);
    if (State.GameOver) OpenResultScreen();
    if (Animating() || !State.PlayerToMove) return;
    if (key == platform::KeyLeftButton) {
        PerformMove();
    } else if (key == kKeyF2) {
        Redo();
    }
}

}  // namespace brixel
