#pragma once
// The game's keys: every key and chord a player can press, on which screen,
// and what it does. The game screen and the intro look their keys up here
// (the game screen carries out each action in one switch,
// OAssemblerWindow::RunCommand), the help screen's key line is written from
// it, and a test holds README.md and the manual page to it, so the four
// never drift apart. The keys that
// the engine handles on every window (Tab, Shift+Tab, Enter, Escape, Space
// on a focused button, the edit field's keys) are rows too, for the
// documents; their handling stays in the engine, which knows no game.

#include <cstdint>
#include <span>
#include <string>

namespace brixel {

// Where a key acts. Each has a title, the heading its keys stand under in
// README.md and in the manual page.
enum class KeyScreen { Game, Review, Intro, Dialog, Field };

// When the key acts: as it goes down (and again at each repeat while it is
// held) or as it comes up.
enum class KeyEvent { Down, Up };

enum class KeyAction {
    None,
    // The game screen.
    CursorLeft, CursorRight, CursorUp, CursorDown, RemoveBlock, Undo, Redo, Hint, StartReview,
    FocusNextButton, FocusPreviousButton, KeysToBoard, PlayBoardNumber, CopyBoardNumber,
    // The game screen's left button coming up over the board: no key's.
    RemoveHoveredBlock,
    // The review of a finished game.
    ReviewStepBack, ReviewStepOn, ReviewEnd,
    // The intro.
    SkipIntro,
    // Every other screen, as the engine handles them.
    DefaultButton, CancelButton, PressFocused,
    // An edit field, as the engine handles them.
    CaretLeft, CaretRight, CaretHome, CaretEnd, DeleteBack, DeleteForward,
};

struct GameKey {
    KeyScreen Screen;
    // As the player reads it and as the documents name it: "Ctrl+Z",
    // "Shift+Tab", "any key".
    const char* Name;
    KeyEvent Event;
    // The virtual key (platform::VirtualKey); 0 with Down stands for any key.
    std::uint32_t Code;
    // The modifier keys held with it (platform::ModifierShift,
    // platform::ModifierControl): Ctrl+Z is KeyZ with ModifierControl.
    std::uint32_t Modifiers;
    KeyAction Action;
    // A few words for the help screen's key line. Neighbouring rows of one
    // screen with the same words are named together there.
    const char* Does;
};

// Every row, grouped by screen in the order of KeyScreen.
std::span<const GameKey> GameKeys();

// "On the game screen", "In the review" ...
const char* KeyScreenTitle(KeyScreen screen);

// The action of the key `code` going down or coming up (`event`) on
// `screen` with `modifiers` (platform::Modifier* bits, others ignored) held:
// the row with exactly those modifiers, else the key's row without any (Shift
// or Ctrl with an arrow is the arrow still); None when the table has no such
// key there.
KeyAction FindKeyAction(KeyScreen screen, KeyEvent event, std::uint32_t code,
                        std::uint32_t modifiers = 0);

// The help screen's line of keys: the game screen's keys with what each
// does, as one sentence. (The review names its own keys under the board.)
std::string HelpKeysLine();

}  // namespace brixel
