// Keyboard play on the game screen: the board cursor, removal with Space or
// Enter, undo and redo from the keys. A focused control takes the keys only
// when the player chose it: Tab gave it the focus, or the pointer is on it
// now. A focus the pointer gave goes when the pointer leaves its button; one
// it left behind without a move since (a screen closed over it) is dropped
// by the next key, which then goes to the board, so that no key aimed at the
// board presses a button. Escape takes the focus back from a control.

#include <algorithm>

#include "engine/obitmap.h"
#include "engine/ocontrol.h"
#include "game/game.h"
#include "game/keytable.h"
#include "platform/platform.h"

namespace brixel {
namespace {

// In front of the pieces (lower depths are drawn on top).
constexpr double kCursorDepth = -1;

// The cursor's frame: a 35 x 35 canvas with a white ring two pixels wide
// between dark one-pixel rings, so that it shows on every skin; the inside
// is black, the colour key, and is not drawn.
OBitmap* MakeCursorFrame() {
    auto* frame = new OBitmap();
    const int side = OAssemblerWindow::CellPitch;
    frame->CreateBlank(side, side);
    BitmapData* data = frame->MutableData();
    if (!data) return frame;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int ring = std::min(std::min(x, y), std::min(side - 1 - x, side - 1 - y));
            if (ring > 3) continue;
            const std::uint8_t value = (ring == 1 || ring == 2) ? 0xFF : 0x20;
            std::uint8_t* p = data->Pixels.data() + static_cast<std::size_t>(y) * data->Stride + 3 * x;
            p[0] = p[1] = p[2] = value;
        }
    }
    frame->ColourKey = 0;
    return frame;
}

bool OnBoard(int x, int y) {
    const int side = OAssemblerWindow::CellPitch * BoardSide;
    return x >= OAssemblerWindow::BoardLeft && x < OAssemblerWindow::BoardLeft + side &&
           y >= OAssemblerWindow::BoardTop && y < OAssemblerWindow::BoardTop + side;
}

}  // namespace

void OAssemblerWindow::ShowCursor(bool shown) {
    if (shown && !IsLiveGraph(CursorFrame)) {
        CursorFrame = MakeCursorFrame();
        CursorFrame->SetVisible(false);
        AddGraph(CursorFrame);
    }
    CursorShown = shown;
    if (!IsLiveGraph(CursorFrame)) return;
    if (!shown) {
        CursorFrame->SetVisible(false);
        return;
    }
    CursorFrame->SetPosition(CursorColumn * CellPitch + BoardLeft, CursorRow * CellPitch + BoardTop,
                             kCursorDepth);
    CursorFrame->SetVisible(true);
    PointerPosition(CursorPointerX, CursorPointerY);
    HoverCursor();
}

void OAssemblerWindow::MoveCursor(int dx, int dy) {
    // The first arrow key only shows the cursor where it was.
    if (CursorShown) {
        CursorColumn = std::clamp(CursorColumn + dx, 0, BoardSide - 1);
        CursorRow = std::clamp(CursorRow + dy, 0, BoardSide - 1);
    }
    ShowCursor(true);
}

void OAssemblerWindow::HoverCursor() {
    if (!CursorShown || Animating() || !Session.State().PlayerToMove) return;
    // Forget the last hovered cell so that the block is looked up again.
    HoverColumn = HoverRow = -1;
    HoverAt(CursorColumn * CellPitch + BoardLeft + CellPitch / 2,
            CursorRow * CellPitch + BoardTop + CellPitch / 2);
}

bool OAssemblerWindow::KeysToBoard() {
    if (!FocusControl) return true;
    if (FocusControl == TabFocus || (FocusControl->State & OControl::StateHover)) return false;
    SetFocusControl(nullptr);
    return true;
}

void OAssemblerWindow::OnKeyDown(std::uint32_t key, int x, int y) {
    EngineGuard guard(EngineLock());
    // Tab moves the focus on from wherever it is, chosen or not.
    const bool toBoard = key != platform::KeyTab && KeysToBoard();
    OWindow::OnKeyDown(key, x, y);
    if (key == platform::KeyTab) TabFocus = FocusControl;
    if (!toBoard) {
        if (FindKeyAction(KeyScreen::Game, KeyEvent::Down, key) == KeyAction::KeysToBoard)
            SetFocusControl(nullptr);
        return;
    }
    if (ResultDue) {
        OpenResultScreen();
        return;
    }
    if (Reviewing) {
        switch (FindKeyAction(KeyScreen::Review, KeyEvent::Down, key)) {
            case KeyAction::ReviewStepBack: StepReview(-1); break;
            case KeyAction::ReviewStepOn: StepReview(1); break;
            case KeyAction::ReviewEnd: EndReview(); break;
            default: break;
        }
        return;
    }
    switch (FindKeyAction(KeyScreen::Game, KeyEvent::Down, key)) {
        case KeyAction::CursorLeft: MoveCursor(-1, 0); break;
        case KeyAction::CursorRight: MoveCursor(1, 0); break;
        case KeyAction::CursorUp: MoveCursor(0, -1); break;
        case KeyAction::CursorDown: MoveCursor(0, 1); break;
        case KeyAction::RemoveBlock:
            if (!CursorShown || Animating() || !Session.State().PlayerToMove) break;
            HoverCursor();
            PerformMove();
            break;
        case KeyAction::Hint: RequestHint(); break;
        case KeyAction::StartReview: StartReview(); break;
        case KeyAction::Undo:
            if (Animating() || !Session.State().PlayerToMove) break;
            Undo();
            HoverCursor();
            break;
        default: break;
    }
}

void OAssemblerWindow::OnChar(std::uint8_t character) {
    EngineGuard guard(EngineLock());
    const bool toBoard = KeysToBoard();
    OWindow::OnChar(character);
    const KeyAction action = FindKeyAction(KeyScreen::Game, KeyEvent::Character, character);
    // The board number's keys work wherever the focus is.
    if (action == KeyAction::CopyBoardNumber) {
        CopyBoardNumber();
        return;
    }
    if (action == KeyAction::PlayBoardNumber) {
        // A finished game shows its result first, as any key for the board does.
        if (ResultDue)
            OpenResultScreen();
        else
            OpenBoardNumberScreen();
        return;
    }
    if (!toBoard || Animating() || !Session.State().PlayerToMove) return;
    if (action == KeyAction::Undo) {
        Undo();
        HoverCursor();
    } else if (action == KeyAction::Redo) {
        Redo();
        HoverCursor();
    }
}

bool OAssemblerWindow::CursorYieldsTo(int x, int y) {
    if (!CursorShown) return true;
    if ((x == CursorPointerX && y == CursorPointerY) || !OnBoard(x, y)) return false;
    ShowCursor(false);
    return true;
}

}  // namespace brixel
