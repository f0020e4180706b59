// What the game screen tells the player in "Computer" mode: the block sizes
// the side to move may remove, who won, and buttons that cannot act drawn
// as unavailable.

#include "gametest.h"
#include "uikit/wndlayout.h"

namespace brixel::test {
namespace {

using ComputerTurn = GameTest;

TEST_F(ComputerTurn, TheLineUnderTheBoardNamesTheSizesOrTheWinner) {
    struct Case {
        bool playerToMove;
        std::int32_t min, max;
        ComputerOutcome outcome;
        const char* text;
    };
    const Case cases[] = {
        {true, 2, 2, ComputerOutcome::None, "Your turn: blocks of 2"},
        {true, 3, 7, ComputerOutcome::None, "Your turn: blocks of 3 to 7"},
        {false, 2, 4, ComputerOutcome::None, "Computer's turn: blocks of 2 to 4"},
        // The last block removed was the largest allowed.
        {true, 8, 7, ComputerOutcome::None, "Your turn: no block left"},
        {true, 2, 9, ComputerOutcome::PlayerWon, "You won"},
        {true, 2, 9, ComputerOutcome::ComputerWon, "The computer won"},
        {true, 2, 9, ComputerOutcome::Draw, "A draw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GameState state;
        state.Mode = GameMode::Computer;
        state.PlayerToMove = c.playerToMove;
        state.Position.MinNumDel = c.min;
        state.Position.MaxNumDel = c.max;
        EXPECT_EQ(ComputerTurnText(state, c.outcome), c.text);
    }
}

// The line follows a game: the player's sizes, the computer's turn, then
// the winner; the result screen learns the outcome and each side's points.
TEST_F(ComputerTurn, TheLineFollowsTheTurnsToTheWinner) {
    struct Case {
        const char* what;
        std::int32_t computerBefore;  // the computer's score before the last pair
        ComputerOutcome outcome;
        const char* end;
        std::int32_t shownScore;  // the player's, once the game is over
    };
    const Case cases[] = {
        {"ahead", 0, ComputerOutcome::PlayerWon, "You won", 2 + 0},
        {"level", 2, ComputerOutcome::Draw, "A draw", 2 + 2},
        {"behind", 50, ComputerOutcome::ComputerWon, "The computer won", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(GameMode::Computer);
        EXPECT_EQ(Text(w_->RuleText()), "Your turn: blocks of 2");
        SetBoard({"11"});
        w_->Game().SetScores(0, c.computerBefore);
        ClickCell(0, 14);
        TickUntilIdle();
        ASSERT_TRUE(w_->Game().State().GameOver);
        EXPECT_EQ(w_->Finished().Outcome, c.outcome);
        EXPECT_EQ(Text(w_->RuleText()), c.end);
        EXPECT_EQ(w_->Game().State().PlayerScore, c.shownScore);
        EXPECT_EQ(w_->Finished().PlayerPoints, 2) << "the player's own points";
        w_->NewGame();
        EXPECT_EQ(w_->Finished().Outcome, ComputerOutcome::None);
        w_->Destroy();
        w_ = nullptr;
    }

    Open(GameMode::Computer);
    SetBoard({"3.", "22", "114", "345"});
    ClickCell(0, 13);
    TickUntilRemoved();
    ASSERT_TRUE(w_->Blinking());
    EXPECT_EQ(Text(w_->RuleText()), "Computer's turn: blocks of 2");
    EXPECT_EQ(Text(w_->StatusText), "Computer's turn") << "the status line stays as it was";
}

TEST_F(ComputerTurn, TheOtherModesKeepTheHowToPlayLine) {
    for (GameMode mode : {GameMode::Simple, GameMode::Advanced}) {
        Open(mode);
        EXPECT_EQ(Text(w_->RuleText()), "Click a block of two or more touching pieces");
        EXPECT_TRUE(w_->RuleText()->Visible);
        EXPECT_EQ(w_->Finished().Outcome, ComputerOutcome::None);
        w_->Destroy();
        w_ = nullptr;
    }
}

// With the real fonts the longest lines end on the board's right edge and
// stay clear of the game's name and the piece row left of them.
TEST_F(ComputerTurn, TheLongestLinesFitUnderTheBoard) {
    Open(GameMode::Computer);
    GameState& state = const_cast<GameState&>(w_->Game().State());
    for (const bool player : {true, false}) {
        state.PlayerToMove = player;
        state.Position.MinNumDel = 12;
        state.Position.MaxNumDel = 225;
        w_->ShowRuleText();
        SCOPED_TRACE(Text(w_->RuleText()));
        EXPECT_DOUBLE_EQ(w_->RuleText()->Absolute.x + w_->RuleText()->Size.x, 16 + 35 * 15);
        EXPECT_GE(w_->RuleText()->Absolute.x, 240);
        EXPECT_LE(w_->RuleText()->Absolute.y + w_->RuleText()->Size.y, 600);
        EXPECT_GE(w_->RuleText()->Absolute.y, w_->BoardNumberText()->Absolute.y + w_->BoardNumberText()->Size.y);
    }
}

bool Faded(OButton* b) { return !b->Available() && b->NormalClip->Transparency == OButton::UnavailableFade; }

TEST_F(ComputerTurn, ButtonsThatCannotActLookUnavailable) {
    // "Simple": Undo from the first move on; Hint while the player may move.
    Open(GameMode::Simple);
    SetBoard({"3..", "114"});
    EXPECT_TRUE(Faded(w_->UndoButton)) << "nothing to undo";
    EXPECT_TRUE(w_->HintButton()->Available());
    const std::uint32_t caption = ButtonFont().Colour;
    EXPECT_NE(w_->UndoButton->Caption->Font.Colour, caption);
    ClickCell(0, 14);
    TickUntilIdle();
    EXPECT_TRUE(w_->UndoButton->Available());
    EXPECT_EQ(w_->UndoButton->Caption->Font.Colour, caption);
    EXPECT_EQ(w_->UndoButton->NormalClip->Transparency, 0);
    w_->Destroy();
    w_ = nullptr;

    // "Computer": Undo never; Hint not during the computer's turn; after the
    // game the button is the review's.
    Open(GameMode::Computer);
    EXPECT_TRUE(Faded(w_->UndoButton));
    EXPECT_TRUE(w_->HintButton()->Available());
    SetBoard({"3.", "22", "114", "345"});
    ClickCell(0, 13);
    TickUntilRemoved();
    ASSERT_FALSE(w_->Game().State().PlayerToMove);
    EXPECT_TRUE(Faded(w_->HintButton())) << "the computer's turn";
    EXPECT_TRUE(Faded(w_->UndoButton));
    TickUntilIdle(400);
    ASSERT_TRUE(w_->Game().State().PlayerToMove);
    EXPECT_TRUE(w_->HintButton()->Available());

    // Pointing at an unavailable button neither lights it nor sounds.
    headless::ClearCalls();
    const int x = static_cast<int>(w_->UndoButton->Absolute.x + w_->UndoButton->Size.x / 2);
    const int y = static_cast<int>(w_->UndoButton->Absolute.y + w_->UndoButton->Size.y / 2);
    MoveTo(x, y);
    MoveTo(x + 1, y);
    EXPECT_TRUE(w_->UndoButton->NormalClip->Visible);
    EXPECT_FALSE(w_->UndoButton->HoverClip->Visible);
    EXPECT_TRUE(Sounds().empty());

    SetBoard({"11"});
    ClickCell(0, 14);
    TickUntilIdle();
    ASSERT_TRUE(w_->Game().State().GameOver);
    EXPECT_TRUE(w_->HintButton()->Available()) << "the review after a \"Computer\" game";
    EXPECT_EQ(w_->HintButton()->GetCaption(), "Review");
}

}  // namespace
}  // namespace brixel::test
