#include "game/keytable.h"

#include <array>
#include <string_view>

#include "platform/platform.h"

namespace brixel {
namespace {

using A = KeyAction;
constexpr KeyScreen Game = KeyScreen::Game;
constexpr KeyScreen Review = KeyScreen::Review;
constexpr KeyScreen Intro = KeyScreen::Intro;
constexpr KeyScreen Dialog = KeyScreen::Dialog;
constexpr KeyScreen Field = KeyScreen::Field;
constexpr KeyEvent Down = KeyEvent::Down;
constexpr KeyEvent Up = KeyEvent::Up;
constexpr KeyEvent Character = KeyEvent::Character;

// Virtual key of F2 (it redoes when it comes up).
constexpr std::uint32_t kKeyF2 = 113;
// Characters that Ctrl with a letter types (as Win32 reports them).
constexpr std::uint32_t kCtrlC = 3;
constexpr std::uint32_t kCtrlG = 7;
constexpr std::uint32_t kCtrlY = 25;
constexpr std::uint32_t kCtrlZ = 26;

constexpr std::array kKeys = {
    GameKey{Game, "Left", Down, platform::KeyLeft, false, A::CursorLeft, "cursor"},
    GameKey{Game, "Right", Down, platform::KeyRight, false, A::CursorRight, "cursor"},
    GameKey{Game, "Up", Down, platform::KeyUp, false, A::CursorUp, "cursor"},
    GameKey{Game, "Down", Down, platform::KeyDown, false, A::CursorDown, "cursor"},
    GameKey{Game, "Space", Down, platform::KeySpace, false, A::RemoveBlock, "remove"},
    GameKey{Game, "Enter", Down, platform::KeyReturn, false, A::RemoveBlock, "remove"},
    GameKey{Game, "Backspace", Down, platform::KeyBack, false, A::Undo, "undo"},
    GameKey{Game, "Ctrl+Z", Character, kCtrlZ, false, A::Undo, "undo"},
    GameKey{Game, "F2", Up, kKeyF2, false, A::Redo, "redo"},
    GameKey{Game, "Ctrl+Y", Character, kCtrlY, false, A::Redo, "redo"},
    GameKey{Game, "H", Down, 'H', false, A::Hint, "hint"},
    GameKey{Game, "R", Down, 'R', false, A::StartReview, "review"},
    GameKey{Game, "Tab", Down, platform::KeyTab, false, A::FocusNextButton, "buttons"},
    GameKey{Game, "Shift+Tab", Down, platform::KeyTab, true, A::FocusPreviousButton,
            "buttons"},
    GameKey{Game, "Escape", Down, platform::KeyEscape, false, A::KeysToBoard,
            "to the board"},
    GameKey{Game, "Ctrl+G", Character, kCtrlG, false, A::PlayBoardNumber,
            "choose a board"},
    GameKey{Game, "Ctrl+C", Character, kCtrlC, false, A::CopyBoardNumber,
            "copy its number"},
    GameKey{Review, "Left", Down, platform::KeyLeft, false, A::ReviewStepBack,
            "step"},
    GameKey{Review, "Right", Down, platform::KeyRight, false, A::ReviewStepOn,
            "step"},
    GameKey{Review, "Escape", Down, platform::KeyEscape, false, A::ReviewEnd, "end"},
    GameKey{Intro, "any key", Down, 0, false, A::SkipIntro, "skip the intro"},
    GameKey{Dialog, "Enter", Down, platform::KeyReturn, false, A::DefaultButton,
            "the default button"},
    GameKey{Dialog, "Escape", Down, platform::KeyEscape, false, A::CancelButton,
            "the cancelling button"},
    GameKey{Dialog, "Tab", Down, platform::KeyTab, false, A::FocusNextButton,
            "buttons"},
    GameKey{Dialog, "Shift+Tab", Down, platform::KeyTab, true, A::FocusPreviousButton,
            "buttons"},
    GameKey{Dialog, "Space", Down, platform::KeySpace, false, A::PressFocused,
            "press the focused button or tick the focused box"},
    GameKey{Field, "Left", Down, platform::KeyLeft, false, A::CaretLeft, "move the caret"},
    GameKey{Field, "Right", Down, platform::KeyRight, false, A::CaretRight, "move the caret"},
    GameKey{Field, "Home", Down, platform::KeyHome, false, A::CaretHome, "move the caret"},
    GameKey{Field, "End", Down, platform::KeyEnd, false, A::CaretEnd, "move the caret"},
    GameKey{Field, "Backspace", Down, platform::KeyBack, false, A::DeleteBack,
            "delete before the caret"},
    GameKey{Field, "Delete", Down, platform::KeyDelete, false, A::DeleteForward,
            "delete after the caret"},
};

// The names of consecutive rows of one screen that do the same, and what
// they do: "Backspace/Ctrl+Z (undo)".
void AppendGroups(std::string& line, KeyScreen screen) {
    const GameKey* previous = nullptr;
    for (const GameKey& key : kKeys) {
        if (key.Screen != screen) continue;
        const bool joins = previous && std::string_view(previous->Does) == key.Does;
        if (joins) {
            line += '/';
        } else {
            if (previous) {
                line += " (";
                line += previous->Does;
                line += "), ";
            }
        }
        line += key.Name;
        previous = &key;
    }
    if (!previous) return;
    line += " (";
    line += previous->Does;
    line += ')';
}

}  // namespace

std::span<const GameKey> GameKeys() { return kKeys; }

const char* KeyScreenTitle(KeyScreen screen) {
    switch (screen) {
        case KeyScreen::Game: return "On the game screen";
        case KeyScreen::Review: return "In the review";
        case KeyScreen::Intro: return "In the intro";
        case KeyScreen::Dialog: return "On the other screens";
        case KeyScreen::Field: return "In a name or number field";
    }
    return "";
}

KeyAction FindKeyAction(KeyScreen screen, KeyEvent event, std::uint32_t code) {
    for (const GameKey& key : kKeys) {
        if (key.Screen != screen || key.Event != event || key.Shift) continue;
        if (key.Code == code || (event == Down && key.Code == 0)) return key.Action;
    }
    return A::None;
}

std::string HelpKeysLine() {
    std::string line = "Keys: ";
    AppendGroups(line, Game);
    line += '.';
    return line;
}

}  // namespace brixel
