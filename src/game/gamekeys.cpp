// Keyboard play on the game screen: the board cursor, removal with Space or
// Enter, undo and redo from the keys. Every key and button message takes
// one path (TakeKey): the key table names its command (KeyCommand), one
// switch carries it out (RunCommand). A focused control takes the keys only
// when the player chose it: Tab gave it the focus, or the pointer is on it
// now. A focus the pointer gave goes when the pointer leaves its button; one
// it left behind without a move since (a screen closed over it) is dropped
// by the next key, which then goes to the board, so that no key aimed at the
// board presses a button. Escape takes the focus back from a control.

#include "engine/ocontrol.h"
#include "game/game.h"
#include "game/keytable.h"
#include "platform/platform.h"

namespace brixel {

void OAssemblerWindow::ShowCursor(bool shown) {
    cursor_.Show(shown);
    HoverCursor();
}

void OAssemblerWindow::MoveCursor(int dx, int dy) {
    cursor_.Move(dx, dy);
    HoverCursor();
}

void OAssemblerWindow::HoverCursor() {
    if (!cursor_.Shown() || !BoardPlayable()) return;
    // Forget the last hovered cell so that the block is looked up again.
    HoverCell = {};
    HoverAt(cursor_.CentreX(), cursor_.CentreY());
}

bool OAssemblerWindow::KeysToBoard() {
    if (!FocusControl) return true;
    if (FocusControl == tabFocus_ || (FocusControl->State & OControl::StateHover)) return false;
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
        if (resultDue_) {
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
    if (solver_.Reviewing()) return FindKeyAction(KeyScreen::Review, event, code, KeyModifiers);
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
            if (!cursor_.Shown() || !playable) break;
            HoverCursor();
            PerformMove();
            break;
        case KeyAction::RemoveHoveredBlock:
            // The block the last pointer move lit.
            if (!solver_.Reviewing() && playable) PerformMove();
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
            tabFocus_ = FocusControl;
            break;
        case KeyAction::KeysToBoard: SetFocusControl(nullptr); break;
        case KeyAction::PlayBoardNumber:
            // A finished game shows its result first, as any key for the board does.
            if (resultDue_)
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

}  // namespace brixel
