/*
 * One constant table ties each key or chord, on a given screen, to an action and a few words of
 * description. Two kinds of reader share it: the lookup, which turns a key event into an action,
 * and the help text, which joins the row names into a sentence. GameKeys hands out the same rows
 * for other uses. Nothing here changes at run time, so the calls need no set-up and no order. The
 * order of the rows matters, though, because both the lookup and the help line walk them from
 * first to last.
 */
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
constexpr std::uint32_t Plain = 0;
constexpr std::uint32_t Shift = platform::ModifierShift;
constexpr std::uint32_t Ctrl = platform::ModifierControl;
// The modifier bits that count in a lookup; any other bit is masked off before rows are compared.
constexpr std::uint32_t kHeld = platform::ModifierShift | platform::ModifierControl;

// The array's size is deduced, so a row can be added without touching a count. Rows meant to share
// one description in the help line must stay next to each other within their screen.
constexpr std::array kKeys = {
    GameKey{Game, "Left", Down, platform::KeyLeft, Plain, A::CursorLeft, "cursor"},
    GameKey{Game, "Right", Down, platform::KeyRight, Plain, A::CursorRight, "cursor"},
    GameKey{Game, "Up", Down, platform::KeyUp, Plain, A::CursorUp, "cursor"},
    GameKey{Game, "Down", Down, platform::KeyDown, Plain, A::CursorDown, "cursor"},
    GameKey{Game, "Space", Down, platform::KeySpace, Plain, A::RemoveBlock, "remove"},
    GameKey{Game, "Enter", Down, platform::KeyReturn, Plain, A::RemoveBlock, "remove"},
    GameKey{Game, "Backspace", Down, platform::KeyBack, Plain, A::Undo, "undo"},
    GameKey{Game, "Ctrl+Z", Down, platform::KeyZ, Ctrl, A::Undo, "undo"},
    // F2 redoes as it comes up.
    GameKey{Game, "F2", Up, platform::KeyF2, Plain, A::Redo, "redo"},
    GameKey{Game, "Ctrl+Y", Down, platform::KeyY, Ctrl, A::Redo, "redo"},
    GameKey{Game, "H", Down, platform::KeyH, Plain, A::Hint, "hint"},
    GameKey{Game, "R", Down, platform::KeyR, Plain, A::StartReview, "review"},
    GameKey{Game, "Tab", Down, platform::KeyTab, Plain, A::FocusNextButton, "buttons"},
    GameKey{Game, "Shift+Tab", Down, platform::KeyTab, Shift, A::FocusPreviousButton,
            "buttons"},
    GameKey{Game, "Escape", Down, platform::KeyEscape, Plain, A::KeysToBoard, "to the board"},
    GameKey{Game, "Ctrl+G", Down, platform::KeyG, Ctrl, A::PlayBoardNumber, "choose a board"},
    GameKey{Game, "Ctrl+C", Down, platform::KeyC, Ctrl, A::CopyBoardNumber, "copy its number"},
    GameKey{Review, "Left", Down, platform::KeyLeft, Plain, A::ReviewStepBack, "step"},
    GameKey{Review, "Right", Down, platform::KeyRight, Plain, A::ReviewStepOn, "step"},
    GameKey{Review, "Escape", Down, platform::KeyEscape, Plain, A::ReviewEnd, "end"},
    GameKey{Intro, "any key", Down, 0, Plain, A::SkipIntro, "skip the intro"},
    GameKey{Dialog, "Enter", Down, platform::KeyReturn, Plain, A::DefaultButton,
            "the default button"},
    GameKey{Dialog, "Escape", Down, platform::KeyEscape, Plain, A::CancelButton,
            "the cancelling button"},
    GameKey{Dialog, "Tab", Down, platform::KeyTab, Plain, A::FocusNextButton, "buttons"},
    GameKey{Dialog, "Shift+Tab", Down, platform::KeyTab, Shift, A::FocusPreviousButton,
            "buttons"},
    GameKey{Dialog, "Space", Down, platform::KeySpace, Plain, A::PressFocused,
            "press the focused button or tick the focused box"},
    GameKey{Field, "Left", Down, platform::KeyLeft, Plain, A::CaretLeft, "move the caret"},
    GameKey{Field, "Right", Down, platform::KeyRight, Plain, A::CaretRight, "move the caret"},
    GameKey{Field, "Home", Down, platform::KeyHome, Plain, A::CaretHome, "move the caret"},
    GameKey{Field, "End", Down, platform::KeyEnd, Plain, A::CaretEnd, "move the caret"},
    GameKey{Field, "Backspace", Down, platform::KeyBack, Plain, A::DeleteBack,
            "delete before the caret"},
    GameKey{Field, "Delete", Down, platform::KeyDelete, Plain, A::DeleteForward,
            "delete after the caret"},
};

// The names of consecutive rows of one screen that do the same, and what
// they do: "Backspace/Ctrl+Z (undo)".
void AppendGroups(std::string& line, KeyScreen screen) {
    const GameKey* previous = nullptr;
    for (const GameKey& key : kKeys) {
        if (key.Screen != screen) continue;
        // The words are compared as text, since equal literals need not share an address. Only the
        // last row of this screen is looked at, so the same words further apart would form two
        // groups.
        const bool joins = previous && std::string_view(previous->Does) == key.Does;
        if (joins) {
            line += '/';
        } else {
            // A change of words closes the group before it; the first row has none to close.
            if (previous) {
                line += " (";
                line += previous->Does;
                line += "), ";
            }
        }
        line += key.Name;
        previous = &key;
    }
    // A screen without rows leaves the line as it was; otherwise the last group is still open and
    // is closed below.
    if (!previous) return;
    line += " (";
    line += previous->Does;
    line += ')';
}

}  // namespace

// The view stays valid for the whole run, as the table has static storage.
std::span<const GameKey> GameKeys() { return kKeys; }

const char* KeyScreenTitle(KeyScreen screen) {
    switch (screen) {
        case KeyScreen::Game: return "On the game screen";
        case KeyScreen::Review: return "In the review";
        case KeyScreen::Intro: return "In the intro";
        case KeyScreen::Dialog: return "On the other screens";
        case KeyScreen::Field: return "In a name or number field";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

// An exact match returns at once, while a row without modifiers is only remembered, because a
// better one may follow. Shift+Tab on the game screen passes the Tab row first, then returns
// FocusPreviousButton from the next. Shift+Left finds no exact row and falls back to CursorLeft. C
// without Ctrl gives None, since a row that has modifiers is never a fallback.
KeyAction FindKeyAction(KeyScreen screen, KeyEvent event, std::uint32_t code,
                        std::uint32_t modifiers) {
    const std::uint32_t held = modifiers & kHeld;
    KeyAction plain = A::None;
    for (const GameKey& key : kKeys) {
        if (key.Screen != screen || key.Event != event) continue;
        // A zero code in a row matches every key, but only going down, so a key coming up does not
        // skip the intro.
        if (key.Code != code && !(event == Down && key.Code == 0)) continue;
        if (key.Modifiers == held) return key.Action;
        if (key.Modifiers == Plain && plain == A::None) plain = key.Action;
    }
    return plain;
}

// The result begins "Keys: Left/Right/Up/Down (cursor), Space/Enter (remove), ".
std::string HelpKeysLine() {
    std::string line = "Keys: ";
    AppendGroups(line, Game);
    line += '.';
    return line;
}

}  // namespace brixel
