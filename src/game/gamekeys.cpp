// Keyboard play on the game screen: the board cursor, removal with Space or
// Enter, undo and redo from the keys. Every key and button message takes
// one path (TakeKey): the key table names its command (KeyCommand), one
// switch carries it out (RunCommand). A focused control takes the keys only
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
    if (!CursorShown || !BoardPlayable()) return;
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
    TakeKey(KeyMessage::Down, key, x, y);
}

void OAssemblerWindow::OnKeyUp(std::uint32_t key, int x, int y) {
    TakeKey(KeyMessage::Up, key, x, y);
}

void OAssemblerWindow::OnChar(std::uint8_t character) {
    TakeKey(KeyMessage::Character, character, 0, 0);
}

void OAssemblerWindow::TakeKey(KeyMessage message, std::uint32_t code, int x, int y) {
    EngineGuard guard(EngineLock());
    // Settled before the engine hands the key on, since a focus the player
    // did not choose is dropped here. Tab moves the focus on from wherever
    // it is; a key or button coming up is not held back (its going down
    // went where the focus said).
    const bool tab = message == KeyMessage::Down && code == platform::KeyTab;
    const bool toBoard = message == KeyMessage::Up || (!tab && KeysToBoard());
    switch (message) {
        case KeyMessage::Down: OWindow::OnKeyDown(code, x, y); break;
        case KeyMessage::Up: OWindow::OnKeyUp(code, x, y); break;
        // The game screen types nothing: characters are the focused control's.
        case KeyMessage::Character: OWindow::OnChar(static_cast<std::uint8_t>(code)); return;
    }
    const KeyEvent event = message == KeyMessage::Down ? KeyEvent::Down : KeyEvent::Up;
    const KeyAction action = KeyCommand(event, code, x, y, toBoard);
    if (!ActsWhereverTheFocusIs(action)) {
        // The control the player chose keeps the keys; the first key or
        // button for the board after a game shows the result, and a key
        // going down does nothing else.
        if (!toBoard) return;
        if (ResultDue) {
            OpenResultScreen();
            if (event == KeyEvent::Down) return;
        }
    }
    RunCommand(action);
}

bool OAssemblerWindow::ActsWhereverTheFocusIs(KeyAction action) {
    switch (action) {
        case KeyAction::FocusNextButton:
        case KeyAction::FocusPreviousButton:
        case KeyAction::KeysToBoard:
        case KeyAction::PlayBoardNumber:
        case KeyAction::CopyBoardNumber: return true;
        default: return false;
    }
}

KeyAction OAssemblerWindow::KeyCommand(KeyEvent event, std::uint32_t code, int x, int y,
                                       bool toBoard) const {
    if (event == KeyEvent::Up && code == platform::KeyLeftButton)
        return OnBoardNumber(x, y) ? KeyAction::PlayBoardNumber : KeyAction::RemoveHoveredBlock;
    const KeyAction action = FindKeyAction(KeyScreen::Game, event, code, KeyModifiers);
    if (!toBoard) return action;
    // The board number's keys work during a review too; its other keys are
    // its own.
    if (action == KeyAction::PlayBoardNumber || action == KeyAction::CopyBoardNumber)
        return action;
    if (Reviewing) return FindKeyAction(KeyScreen::Review, event, code, KeyModifiers);
    // Escape gives back only keys that a control holds.
    return action == KeyAction::KeysToBoard ? KeyAction::None : action;
}

void OAssemblerWindow::RunCommand(KeyAction action) {
    const bool playable = BoardPlayable();
    switch (action) {
        case KeyAction::CursorLeft: MoveCursor(-1, 0); break;
        case KeyAction::CursorRight: MoveCursor(1, 0); break;
        case KeyAction::CursorUp: MoveCursor(0, -1); break;
        case KeyAction::CursorDown: MoveCursor(0, 1); break;
        case KeyAction::RemoveBlock:
            if (!CursorShown || !playable) break;
            HoverCursor();
            PerformMove();
            break;
        case KeyAction::RemoveHoveredBlock:
            // The block the last pointer move lit.
            if (!Reviewing && playable) PerformMove();
            break;
        case KeyAction::Undo:
            if (!playable) break;
            Undo();
            HoverCursor();
            break;
        case KeyAction::Redo:
            if (!playable) break;
            Redo();
            HoverCursor();
            break;
        case KeyAction::Hint: RequestHint(); break;
        case KeyAction::StartReview: StartReview(); break;
        case KeyAction::FocusNextButton:
        case KeyAction::FocusPreviousButton:
            // The engine moved the focus (OWindow::FocusByTab): the player chose it.
            TabFocus = FocusControl;
            break;
        case KeyAction::KeysToBoard: SetFocusControl(nullptr); break;
        case KeyAction::PlayBoardNumber:
            // A finished game shows its result first, as any key for the board does.
            if (ResultDue)
                OpenResultScreen();
            else
                OpenBoardNumberScreen();
            break;
        case KeyAction::CopyBoardNumber: CopyBoardNumber(); break;
        case KeyAction::ReviewStepBack: StepReview(-1); break;
        case KeyAction::ReviewStepOn: StepReview(1); break;
        case KeyAction::ReviewEnd: EndReview(); break;
        default: break;
    }
}

bool OAssemblerWindow::CursorYieldsTo(int x, int y) {
    if (!CursorShown) return true;
    if ((x == CursorPointerX && y == CursorPointerY) || !OnBoard(x, y)) return false;
    ShowCursor(false);
    return true;
}

}  // namespace brixel
