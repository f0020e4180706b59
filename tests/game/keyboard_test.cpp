// Playing the board from the keyboard: the cursor, removal, undo and redo,
// who gets the keys, and every row of the key table doing its command.

#include <cctype>
#include <functional>
#include <ostream>

#include "engine/obitmap.h"
#include "game/keytable.h"
#include "gametest.h"

namespace brixel {

void PrintTo(const GameKey& key, std::ostream* out) { *out << key.Name; }

}  // namespace brixel

namespace brixel::test {
namespace {

class Keyboard : public GameTest {
protected:
    void Press(std::uint32_t key, int times = 1) {
        for (int i = 0; i < times; ++i) {
            headless::Key(w_->Handle, key, true);
            headless::Key(w_->Handle, key, false);
        }
    }
    // Shows the cursor, then walks it to (column, row) from wherever it is.
    void CursorTo(int column, int row) {
        // Bounded: keys that do not reach the board leave the cursor short.
        Press(platform::KeyLeft);
        for (int i = 0; i < BoardSide; ++i) {
            if (w_->Cursor().Column() > column) Press(platform::KeyLeft);
            if (w_->Cursor().Column() < column) Press(platform::KeyRight);
            if (w_->Cursor().Row() > row) Press(platform::KeyUp);
            if (w_->Cursor().Row() < row) Press(platform::KeyDown);
        }
    }
    bool FrameShown() const {
        return w_->Cursor().Shown() && IsLiveGraph(w_->Cursor().Frame()) && w_->Cursor().Frame()->Visible;
    }
    int Frame(int column, int row) const { return w_->Sprites[row * BoardSide + column]->Current; }
};

TEST_F(Keyboard, ArrowsSpaceAndUndoKeysPlayAsThePointerDoes) {
    Open(GameMode::Advanced);
    SetBoard({"3....",
              "1122."});
    // The pointer rests over the board; the keys alone play from here on.
    MoveTo(CellX(10), CellY(3));
    EXPECT_FALSE(FrameShown());
    Press(platform::KeyRight);  // the first arrow only shows the cursor
    EXPECT_TRUE(FrameShown());
    EXPECT_EQ(w_->Cursor().Column(), BoardSide / 2);
    EXPECT_EQ(w_->Cursor().Frame()->Relative.x, (BoardSide / 2) * 35 + 16);

    CursorTo(0, 14);
    EXPECT_EQ(w_->Cursor().Frame()->Relative.y, 14 * 35 + 15);
    EXPECT_EQ(Frame(0, 14), 1);  // highlighted, with its points previewed
    EXPECT_EQ(Frame(1, 14), 1);
    EXPECT_EQ(Text(w_->PointsText), std::to_string(ScoreForBlock(2, GameMode::Advanced)));

    Press(platform::KeySpace);
    EXPECT_TRUE(w_->Animating());
    TickUntilIdle();
    EXPECT_EQ(w_->Game().State().PlayerScore, ScoreForBlock(2, GameMode::Advanced));
    ExpectSpritesMatchBoard();
    // The cursor stays where it was, now on the fallen 3, which is alone.
    EXPECT_TRUE(FrameShown());
    EXPECT_EQ(w_->Game().State().Position.Board[14 * BoardSide], 3);
    EXPECT_EQ(w_->Block().size(), 1u);

    // Then: the 2 2 beside it, two undos and a redo (a redo reaches the
    // position before the last move).
    struct Step {
        const char* what;
        int column;               // where the cursor goes first
        std::uint32_t key;        // a virtual key, or 0
        std::uint32_t ctrlLetter; // else this letter with Ctrl
        std::int32_t score;
        std::int8_t second;       // the piece at (1, 14) afterwards
    };
    const std::int32_t pair = ScoreForBlock(2, GameMode::Advanced);
    const Step steps[] = {
        {"Enter removes", 1, platform::KeyReturn, 0, 2 * pair, 0},
        {"Ctrl+Z undoes", 1, 0, platform::KeyZ, pair, 2},
        {"Backspace undoes", 1, platform::KeyBack, 0, 0, 1},
        {"Ctrl+Y redoes", 1, 0, platform::KeyY, pair, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        CursorTo(s.column, 14);
        if (s.key)
            Press(s.key);
        else
            PressCtrl(s.ctrlLetter);
        TickUntilIdle();
        EXPECT_EQ(w_->Game().State().PlayerScore, s.score);
        EXPECT_EQ(w_->Game().State().Position.Board[14 * BoardSide + 1], s.second);
        ExpectSpritesMatchBoard();
        // The block under the cursor is highlighted again at once.
        if (s.second != 0) {
            EXPECT_EQ(Frame(1, 14) % 2, 1);
        }
    }
}

TEST_F(Keyboard, TheCursorStaysOnTheBoardUntilThePointerMovesOverIt) {
    Open();
    SetBoard({"1122."});
    MoveTo(CellX(3), CellY(14));
    CursorTo(0, 0);
    Press(platform::KeyLeft, 3);
    Press(platform::KeyUp, 3);
    EXPECT_EQ(w_->Cursor().Column(), 0);
    EXPECT_EQ(w_->Cursor().Row(), 0);
    CursorTo(14, 14);
    Press(platform::KeyRight, 3);
    Press(platform::KeyDown, 3);
    EXPECT_EQ(w_->Cursor().Column(), 14);
    EXPECT_EQ(w_->Cursor().Row(), 14);

    // A repeated report of the same pointer position, or the pointer
    // leaving the board, keeps the cursor; a move over the board hides it
    // and the pointer's block is highlighted.
    MoveTo(CellX(3), CellY(14));
    EXPECT_TRUE(FrameShown());
    MoveTo(700, 300);
    EXPECT_TRUE(FrameShown());
    MoveTo(CellX(1), CellY(14));
    EXPECT_FALSE(FrameShown());
    EXPECT_EQ(Frame(0, 14), 1);
}

TEST_F(Keyboard, AFocusedControlKeepsTheKeysUntilEscape) {
    Open();
    SetBoard({"1122."});
    Press(platform::KeyTab);
    ASSERT_NE(w_->FocusControl, nullptr);
    Press(platform::KeyDown);
    Press(platform::KeySpace);
    EXPECT_FALSE(w_->Cursor().Shown());
    EXPECT_FALSE(w_->Animating());
    Press(platform::KeyEscape);
    EXPECT_EQ(w_->FocusControl, nullptr);
    Press(platform::KeyDown);
    EXPECT_TRUE(FrameShown());
}

// Tab walks the panel's buttons in reading order (rows from the top, each
// from the left) and round again; Shift+Tab walks back. No stop is without a
// button to show it, and Undo, unavailable at a fresh deal, is passed over.
TEST_F(Keyboard, TabAndShiftTabWalkThePanelInReadingOrder) {
    Open();
    ASSERT_FALSE(w_->UndoButton->Available());
    const std::vector<OControl*> order = {
        w_->HelpButton,   w_->HideButton, w_->CloseButton,  w_->NewButton,
        w_->OptionsButton, w_->HintButton(), w_->ScoresButton,
        w_->GamesButton,  w_->ModeButton};
    struct Case {
        const char* what;
        std::uint32_t modifiers;
        std::vector<OControl*> want;
    };
    std::vector<OControl*> backwards(order.rbegin(), order.rend());
    std::vector<OControl*> forwards = order;
    forwards.push_back(order.front());
    backwards.push_back(order.back());
    for (const Case& k : {Case{"Tab", 0, forwards},
                          Case{"Shift+Tab", platform::ModifierShift, backwards}}) {
        SCOPED_TRACE(k.what);
        Press(platform::KeyEscape);
        ASSERT_EQ(w_->FocusControl, nullptr);
        std::vector<OControl*> seen;
        for (std::size_t i = 0; i < k.want.size(); ++i) {
            headless::Key(w_->Handle, platform::KeyTab, true, k.modifiers);
            headless::Key(w_->Handle, platform::KeyTab, false, k.modifiers);
            seen.push_back(w_->FocusControl);
        }
        EXPECT_EQ(seen, k.want);
    }
}

TEST_F(Keyboard, AFocusThePointerLeftBehindNeverTakesTheBoardsKeys) {
    Open(GameMode::Advanced);
    SetBoard({"1122."});
    w_->Game().SetScores(400, 0);
    OControl* const buttons[] = {w_->NewButton,     w_->ModeButton, w_->ScoresButton,
                                 w_->OptionsButton, w_->GamesButton, w_->UndoButton,
                                 w_->HelpButton,    w_->HideButton, w_->CloseButton};
    for (OControl* b : buttons) {
        ASSERT_TRUE(IsLiveGraph(b));
        SCOPED_TRACE(b->GetCaption());
        // Over the button, then off it onto the panel beside it: the focus
        // the pointer gave goes with it, and the keys go to the board.
        MoveTo(static_cast<int>(b->Absolute.x + b->Size.x / 2),
               static_cast<int>(b->Absolute.y + b->Size.y / 2));
        MoveTo(static_cast<int>(b->Absolute.x + b->Size.x / 2),
               static_cast<int>(b->Absolute.y + b->Size.y / 2));
        ASSERT_EQ(w_->FocusControl, b);
        MoveTo(555, 590);
        EXPECT_EQ(w_->FocusControl, nullptr);  // its ring went with the pointer
        CursorTo(0, 14);
        EXPECT_TRUE(FrameShown());
        EXPECT_EQ(w_->Cursor().Column(), 0);
        EXPECT_EQ(w_->Cursor().Row(), 14);
        EXPECT_EQ(w_->FocusControl, nullptr);
        Press(platform::KeyEscape);
        Press(platform::KeyBack);
    }
    EXPECT_TRUE(requests_.empty());
    // Enter then removes the block under the cursor: no new game.
    Press(platform::KeyReturn);
    TickUntilIdle();
    EXPECT_EQ(w_->Game().State().PlayerScore, 400 + ScoreForBlock(2, GameMode::Advanced));
    EXPECT_EQ(w_->Game().State().Position.Board[14 * BoardSide], 2);

    // A focus the player chose keeps the keys: Tab's, or the one under the
    // pointer now.
    Press(platform::KeyTab);
    ASSERT_NE(w_->FocusControl, nullptr);
    Press(platform::KeyDown);
    EXPECT_NE(w_->FocusControl, nullptr);
    Press(platform::KeyEscape);
    MoveTo(static_cast<int>(w_->ModeButton->Absolute.x + 5),
           static_cast<int>(w_->ModeButton->Absolute.y + 5));
    MoveTo(static_cast<int>(w_->ModeButton->Absolute.x + 5),
           static_cast<int>(w_->ModeButton->Absolute.y + 5));
    Press(platform::KeyDown);
    EXPECT_EQ(w_->FocusControl, w_->ModeButton);
}

// Ctrl+Z at the dealt board with a block lit under the resting pointer: the
// board is drawn again, so no block stays lit that a click would not take.
TEST_F(Keyboard, AnUndoAtTheDealtBoardLeavesNoBlockLit) {
    Open(GameMode::Simple);
    SetBoard({"33", "22", "11"});
    ClickCell(0, 14);
    TickUntilIdle();
    PressCtrl(platform::KeyZ);
    ASSERT_EQ(w_->Game().HistoryPos(), 0u);
    MoveTo(CellX(5), CellY(5));
    MoveTo(CellX(0), CellY(14));
    ASSERT_EQ(Frame(0, 14) % 2, 1);
    PressCtrl(platform::KeyZ);
    MoveTo(CellX(5), CellY(5));
    for (int cell = 0; cell < BoardCells; ++cell) {
        if (w_->Sprites[cell]) {
            EXPECT_EQ(w_->Sprites[cell]->Current % 2, 0) << "cell " << cell;
        }
    }
    EXPECT_TRUE(w_->Block().empty());
    ExpectSpritesMatchBoard();
}

TEST_F(Keyboard, KeysWaitForTheRemovalAndTheEndOpensTheResult) {
    Open(GameMode::Simple);
    SetBoard({"11"});
    CursorTo(0, 14);
    Press(platform::KeySpace);
    // Keys during the removal change nothing.
    Press(platform::KeyBack);
    Press(platform::KeySpace);
    TickUntilIdle();
    EXPECT_EQ(w_->Game().History().size(), 1u);
    EXPECT_TRUE(w_->Game().State().GameOver);
    EXPECT_TRUE(w_->ResultDue());
    Press(platform::KeyDown);
    EXPECT_EQ(requests_, (std::vector<std::string>{"result 400x350"}));
}


// What a key can change on the game screen, as far as the key table's
// commands go.
struct Seen {
    bool cursor = false;
    int column = 0;
    int row = 0;
    bool removing = false;  // a removal's phases run
    std::size_t historyPos = 0;
    const OControl* focus = nullptr;
    std::vector<std::string> requests;
    std::string clipboard;
    bool hinting = false;  // the solver searches a hint
    bool reviewing = false;
    std::size_t reviewAt = 0;
    friend bool operator==(const Seen&, const Seen&) = default;
};

void PrintTo(const Seen& s, std::ostream* out) {
    *out << "cursor " << s.cursor << " at " << s.column << "," << s.row << ", removing " << s.removing
         << ", history at " << s.historyPos << ", focus " << s.focus << ", " << s.requests.size()
         << " screens asked for, clipboard \"" << s.clipboard << "\", hinting " << s.hinting
         << ", reviewing " << s.reviewing << " at " << s.reviewAt;
}

// The rows of the game screen and of its review, each a test of its own.
std::vector<GameKey> BoardRows() {
    std::vector<GameKey> rows;
    for (const GameKey& key : GameKeys())
        if (key.Screen == KeyScreen::Game || key.Screen == KeyScreen::Review) rows.push_back(key);
    return rows;
}

class KeyRows : public GameTest, public ::testing::WithParamInterface<GameKey> {
protected:
    Seen Look() const {
        Seen s;
        s.cursor = w_->Cursor().Shown();
        s.column = w_->Cursor().Column();
        s.row = w_->Cursor().Row();
        s.removing = w_->Animating();
        s.historyPos = w_->Game().HistoryPos();
        s.focus = w_->FocusControl;
        s.requests = requests_;
        s.clipboard = headless::ClipboardText();
        s.hinting = w_->Solver().InHand() == SolverHelp::Job::Hint;
        s.reviewing = w_->Solver().Reviewing();
        s.reviewAt = w_->Solver().ReviewAt();
        return s;
    }
    void AwaitSolver() {
        w_->Solver().WaitIdle();
        Tick();
    }
    // A game under way that every board command can act on: six moves made
    // and three undone (so that a second undo or redo would show), the
    // cursor shown on a removable block away from the board's edges.
    void Played() {
        Open(GameMode::Simple);
        SetBoard({"33", "22", "11", "55", "44", "33", "22", "11"});
        for (int i = 0; i < 6; ++i) {
            ClickCell(0, 14);
            TickUntilIdle();
        }
        for (int i = 0; i < 3; ++i) w_->Undo();
        ASSERT_EQ(w_->Game().HistoryPos(), 3u);
        w_->ShowCursor(true);
        w_->MoveCursor(1 - BoardSide / 2, 13 - BoardSide / 2);
        ASSERT_EQ(w_->Cursor().Column(), 1);
        ASSERT_EQ(w_->Cursor().Row(), 13);
    }
    // A finished "Advanced" game of two moves, with its par known and its
    // result shown.
    void Finished() {
        Open(GameMode::Advanced);
        SetBoard({"22", "11"});
        for (int i = 0; i < 2; ++i) {
            ClickCell(0, 14);
            TickUntilIdle();
        }
        ASSERT_TRUE(w_->Game().State().GameOver);
        AwaitSolver();
        PressChord(platform::KeyDown, 0);  // the first key after a game shows the result
        ASSERT_FALSE(w_->ResultDue());
    }
    // The review of that game, every position searched, at its first move.
    void Reviewed() {
        Finished();
        w_->StartReview();
        for (int i = 0; i < 10 && !w_->Solver().Review()->Done(); ++i) AwaitSolver();
        ASSERT_TRUE(w_->Solver().Review()->Done());
        ASSERT_EQ(w_->Solver().ReviewAt(), 0u);
    }

    // Brings the screen to where `action` can act, and says what it then
    // changes; an empty change for a command with no case here.
    using Change = std::function<void(Seen&)>;
    Change Prepare(KeyAction action) {
        switch (action) {
            case KeyAction::CursorLeft: Played(); return [](Seen& s) { s.column = 0; };
            case KeyAction::CursorRight: Played(); return [](Seen& s) { s.column = 2; };
            case KeyAction::CursorUp: Played(); return [](Seen& s) { s.row = 12; };
            case KeyAction::CursorDown: Played(); return [](Seen& s) { s.row = 14; };
            case KeyAction::RemoveBlock:
                Played();
                return [](Seen& s) {
                    s.removing = true;
                    s.historyPos = 4;
                };
            case KeyAction::Undo: Played(); return [](Seen& s) { s.historyPos = 2; };
            case KeyAction::Redo: Played(); return [](Seen& s) { s.historyPos = 4; };
            case KeyAction::Hint: Played(); return [](Seen& s) { s.hinting = true; };
            case KeyAction::FocusNextButton:
                Played();
                return [this](Seen& s) { s.focus = w_->TabStops().front(); };
            case KeyAction::FocusPreviousButton:
                Played();
                return [this](Seen& s) { s.focus = w_->TabStops().back(); };
            case KeyAction::KeysToBoard:
                Played();
                PressChord(platform::KeyTab, 0);
                return [](Seen& s) { s.focus = nullptr; };
            case KeyAction::PlayBoardNumber:
                Played();
                return [](Seen& s) { s.requests.push_back("board 400x350"); };
            case KeyAction::CopyBoardNumber:
                Open();
                EXPECT_TRUE(w_->PlayBoard(77));
                return [](Seen& s) { s.clipboard = "Brixel board 77"; };
            case KeyAction::StartReview: Finished(); return [](Seen& s) { s.reviewing = true; };
            case KeyAction::ReviewStepBack:
                Reviewed();
                PressChord(platform::KeyRight, 0);
                return [](Seen& s) { s.reviewAt = 0; };
            case KeyAction::ReviewStepOn: Reviewed(); return [](Seen& s) { s.reviewAt = 1; };
            case KeyAction::ReviewEnd: Reviewed(); return [](Seen& s) { s.reviewing = false; };
            default: return {};
        }
    }
};

// Each key of the game screen and of the review, pressed as the backends
// deliver it (Ctrl+Z also types its character, F2 goes down before it comes
// up), does its command once and nothing else.
TEST_P(KeyRows, DoesItsCommandOnceAndNothingElse) {
    const GameKey& key = GetParam();
    const Change change = Prepare(key.Action);
    ASSERT_TRUE(change) << key.Name << ": a command without a case here";
    Seen want = Look();
    change(want);
    PressChord(key.Code, key.Modifiers);
    EXPECT_EQ(Look(), want);
}

INSTANTIATE_TEST_SUITE_P(GameScreen, KeyRows, ::testing::ValuesIn(BoardRows()),
                         [](const ::testing::TestParamInfo<GameKey>& info) {
                             std::string name =
                                 info.param.Screen == KeyScreen::Review ? "Review" : "Game";
                             for (const char* p = info.param.Name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

// Every other key, alone or with Shift, Ctrl or both, does nothing on a game
// where every command could act.
TEST_F(KeyRows, KeysOutsideTheTableDoNothing) {
    Played();
    const Seen before = Look();
    const std::uint32_t held[] = {0, platform::ModifierShift, platform::ModifierControl,
                                  platform::ModifierShift | platform::ModifierControl};
    int pressed = 0;
    for (std::uint32_t code = platform::KeyBack; code < 256; ++code) {
        for (const std::uint32_t modifiers : held) {
            if (FindKeyAction(KeyScreen::Game, KeyEvent::Down, code, modifiers) != KeyAction::None ||
                FindKeyAction(KeyScreen::Game, KeyEvent::Up, code, modifiers) != KeyAction::None)
                continue;
            std::string trace = "key ";
            trace += std::to_string(code);
            trace += " with modifiers ";
            trace += std::to_string(modifiers);
            SCOPED_TRACE(trace);
            PressChord(code, modifiers);
            ++pressed;
            ASSERT_EQ(Look(), before);
        }
    }
    EXPECT_GT(pressed, 500) << "the letters, digits and function keys were tried";
}

}  // namespace
}  // namespace brixel::test
