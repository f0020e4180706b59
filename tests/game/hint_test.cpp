// The solver on the game screen: the hint (H and its button), its outline,
// hints dropped when the position changes, and the par at the end of a game.

#include <algorithm>

#include "engine/obitmap.h"
#include "gametest.h"

namespace brixel::test {
namespace {

class Hint : public GameTest {
protected:
    void PressKey(std::uint32_t key) {
        headless::Key(w_->Handle, key, true);
        headless::Key(w_->Handle, key, false);
    }
    // Lets the solver's thread finish, then one tick takes its answer.
    void AwaitSolver() {
        w_->Solver().WaitIdle();
        Tick();
    }
};

TEST_F(Hint, HOrTheButtonLightsARemovableBlockThatAClickRemoves) {
    struct Case {
        const char* name;
        GameMode mode;
        bool button;
    };
    const Case cases[] = {
        {"simple, H", GameMode::Simple, false},
        {"advanced, button", GameMode::Advanced, true},
        {"computer, H", GameMode::Computer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.mode);
        if (c.button) {
            ClickButton(w_->HintButton());
        } else {
            PressKey('H');
        }
        AwaitSolver();
        ASSERT_FALSE(w_->Solver().HintCells().empty());
        const BlockInfo block = w_->Game().BlockAt(w_->Solver().HintCells().front());
        EXPECT_TRUE(block.Removable);
        std::vector<std::int32_t> cells = block.Cells;
        std::sort(cells.begin(), cells.end());
        EXPECT_EQ(cells, w_->Solver().HintCells());
        // One outline piece per cell, in front of its piece; the pieces keep
        // their normal look (the pointer's highlight is another thing).
        ASSERT_EQ(w_->HintMarks().size(), cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(w_->HintMarks()[i]->Relative.x, (cells[i] % BoardSide) * 35 + 16);
            EXPECT_EQ(w_->HintMarks()[i]->Relative.y, (cells[i] / BoardSide) * 35 + 15);
            EXPECT_LT(w_->HintMarks()[i]->Relative.z, 0);
        }
        EXPECT_EQ(w_->Solver().HintsUsed(), 1);
        EXPECT_EQ(Text(w_->SolverText()), "1 hint used");

        // A second request on the same position adds nothing.
        PressKey('H');
        AwaitSolver();
        EXPECT_EQ(w_->Solver().HintsUsed(), 1);

        const std::int32_t cell = cells.front();
        ClickCell(cell % BoardSide, cell / BoardSide);
        EXPECT_TRUE(w_->Vanishing()) << "the hinted block is removed";
        EXPECT_TRUE(w_->Solver().HintCells().empty());
        EXPECT_TRUE(w_->HintMarks().empty());
        TickUntilIdle();
        ExpectSpritesMatchBoard();
        // The window deletes itself: the fixture must not look at it again.
        w_->Destroy();
        w_ = nullptr;
    }
}

TEST_F(Hint, AnAnswerForAPositionLeftBehindIsDropped) {
    Open(GameMode::Advanced);
    SetBoard({"1133.", "2244."});
    PressKey('H');
    // The move is made before the answer is taken.
    ClickCell(0, 14);
    AwaitSolver();
    EXPECT_TRUE(w_->Solver().HintCells().empty());
    EXPECT_EQ(w_->Solver().HintsUsed(), 0);
    TickUntilIdle();
    // Undo and a new game forget a hint that is shown.
    PressKey('H');
    AwaitSolver();
    ASSERT_FALSE(w_->Solver().HintCells().empty());
    w_->Undo();
    EXPECT_TRUE(w_->HintMarks().empty());
    PressKey('H');
    AwaitSolver();
    ASSERT_FALSE(w_->Solver().HintCells().empty());
    w_->NewGame();
    EXPECT_TRUE(w_->HintMarks().empty());
    EXPECT_EQ(w_->Solver().HintsUsed(), 0);
    EXPECT_EQ(Text(w_->SolverText()), "");
}

TEST_F(Hint, NoHintOnceTheGameIsOver) {
    Open(GameMode::Simple);
    SetBoard({"11."});
    ClickCell(0, 14);
    TickUntilIdle();
    ASSERT_TRUE(w_->Game().State().GameOver);
    w_->RequestHint();
    AwaitSolver();
    EXPECT_TRUE(w_->Solver().HintCells().empty());
}

TEST_F(Hint, TheParOfTheDealtBoardShowsWhenTheGameEnds) {
    struct Case {
        GameMode mode;
        std::vector<std::string> rows;
        // The player's line, as cells to click (column, row).
        std::vector<std::pair<int, int>> clicks;
        std::int32_t par;
        const char* text;
    };
    // Removing the 1s first joins the three 2s; the player takes the 2s
    // first and leaves one piece.
    const std::vector<std::string> rows = {"2...", "1122"};
    const Case cases[] = {
        {GameMode::Advanced, rows, {{2, 14}, {0, 14}}, 2 + 9, "Par 11 - you reached 36 %"},
        {GameMode::Simple, rows, {{2, 14}, {0, 14}}, 500 + 50000 - 2 * 500, "Par 49500 - you reached 0 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Open(c.mode);
        SetBoard(c.rows);
        for (const auto& [column, row] : c.clicks) {
            ClickCell(column, row);
            TickUntilIdle();
        }
        ASSERT_TRUE(w_->Game().State().GameOver);
        AwaitSolver();
        EXPECT_EQ(w_->Solver().Par(), c.par);
        EXPECT_EQ(Text(w_->SolverText()), c.text);
        EXPECT_EQ(w_->HintButton()->GetCaption(), "Review");
        // An undo goes back into the game: no par, and the button hints again.
        w_->Undo();
        EXPECT_FALSE(w_->Game().State().GameOver);
        EXPECT_EQ(Text(w_->SolverText()), "");
        EXPECT_EQ(w_->HintButton()->GetCaption(), "Hint");
        // The window deletes itself: the fixture must not look at it again.
        w_->Destroy();
        w_ = nullptr;
    }
}

TEST_F(Hint, TheReviewStepsThroughTheGameFromTheMoveThatLostMost) {
    Open(GameMode::Advanced);
    SetBoard({"2...", "1122"});
    // The 2s first (2 points), then the 1s (2): the 1s first would have
    // joined three 2s (2 + 9).
    ClickCell(2, 14);
    TickUntilIdle();
    ClickCell(0, 14);
    TickUntilIdle();
    ASSERT_TRUE(w_->Game().State().GameOver);
    AwaitSolver();
    PressKey('R');  // the first key after a game opens the result screen
    EXPECT_FALSE(w_->Solver().Reviewing());
    EXPECT_EQ(w_->HintButton()->GetCaption(), "Review");
    ClickButton(w_->HintButton());
    ASSERT_TRUE(w_->Solver().Reviewing());
    for (int i = 0; i < 10 && !w_->Solver().Review()->Done(); ++i) AwaitSolver();
    ASSERT_TRUE(w_->Solver().Review()->Done());
    ASSERT_EQ(w_->Solver().Review()->Size(), 2u);

    struct Step {
        std::uint32_t key;
        std::size_t at;
        std::size_t marks;  // white and gold outline pieces
        const char* line;
        const char* values;
        const char* score;   // the panel: the score before the move
        const char* points;  // and the move's points
        std::vector<std::string> counts;
    };
    const std::vector<std::string> before = {"2", "3", "0", "0", "0"}, after = {"2", "1", "0", "0", "0"};
    const Step steps[] = {
        // Offered first: the first move, which gave away 11 - 2 - 2.
        {0, 0, 4, "Move 1 of 2: given away 7",
         "Best from here 11 - after your move at best 4 (the solver's move in gold)", "0", "2", before},
        {platform::KeyRight, 1, 2, "Move 2 of 2: as good as the solver's",
         "Best from here 2 - after your move at best 2", "2", "2", after},
        {platform::KeyRight, 1, 2, "Move 2 of 2: as good as the solver's",
         "Best from here 2 - after your move at best 2", "2", "2", after},
        {platform::KeyLeft, 0, 4, "Move 1 of 2: given away 7",
         "Best from here 11 - after your move at best 4 (the solver's move in gold)", "0", "2", before},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        if (step.key != 0) PressKey(step.key);
        EXPECT_EQ(w_->Solver().ReviewAt(), step.at);
        EXPECT_EQ(w_->ReviewMarks().size(), step.marks);
        EXPECT_EQ(Text(w_->SolverText()), step.line);
        EXPECT_EQ(Text(w_->ReviewText()), step.values);
        EXPECT_EQ(Text(w_->ScoreText), step.score);
        EXPECT_EQ(Text(w_->PointsText), step.points);
        // The colours the board has; the others count 0.
        for (std::size_t k = 0; k < ColourCount; ++k)
            EXPECT_EQ(Text(w_->ColourCountTexts[k]), k < step.counts.size() ? step.counts[k] : "0") << k;
        // The board shows the position before the move.
        const Node& shown = w_->Solver().Review()->Moves()[step.at].Position;
        for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
            ASSERT_EQ(w_->Sprites[cell] != nullptr, shown.Board[cell] != 0) << cell;
        }
    }
    // Clicks do nothing to the finished game meanwhile.
    ClickCell(0, 14);
    EXPECT_FALSE(w_->Animating());

    PressKey(platform::KeyEscape);
    EXPECT_FALSE(w_->Solver().Reviewing());
    EXPECT_TRUE(w_->ReviewMarks().empty());
    ExpectSpritesMatchBoard();
    EXPECT_EQ(Text(w_->SolverText()), "Par 11 - you reached 36 %");
    EXPECT_EQ(Text(w_->ScoreText), "4");
}

// After a "Computer" game the review steps through the player's moves
// alone: the panel shows both sides' scores before each move, and the
// turn's line gives way to the review's until it ends.
TEST_F(Hint, TheReviewOfAComputerGameShowsThePlayersMovesWithBothScores) {
    Open(GameMode::Computer);
    SetBoard({"11", "22", "33"});
    // The player a pair, the computer a pair, the player the last pair:
    // 2 + 2 against 2, and the computer's 2 added for the win.
    ClickCell(0, 14);
    TickUntilIdle(400);
    ASSERT_TRUE(w_->Game().State().PlayerToMove);
    ClickCell(0, 14);
    TickUntilIdle(400);
    ASSERT_TRUE(w_->Game().State().GameOver);
    ASSERT_EQ(w_->Game().State().PlayerScore, 6);
    ClickButton(w_->HintButton());
    ASSERT_TRUE(w_->Solver().Reviewing());
    for (int i = 0; i < 10 && !w_->Solver().Review()->Done(); ++i) AwaitSolver();
    ASSERT_TRUE(w_->Solver().Review()->Done());
    ASSERT_EQ(w_->Solver().Review()->Size(), 2u);
    EXPECT_FALSE(w_->RuleText()->Visible) << "the turn's line under the review's";

    struct Step {
        std::size_t at;
        const char* line;
        const char* values;
        const char* yours;     // the panel: the player's score before the move
        const char* computer;  // and the computer's
    };
    const Step steps[] = {
        {0, "Move 1 of 2: as good as the solver's", "Best from here 6 - after your move at best 6", "0", "0"},
        {1, "Move 2 of 2: as good as the solver's", "Best from here 4 - after your move at best 4", "2", "2"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        w_->Solver().ShowReviewMove(step.at);
        w_->StepReview(0);
        EXPECT_EQ(Text(w_->SolverText()), step.line);
        EXPECT_EQ(Text(w_->ReviewText()), step.values);
        EXPECT_EQ(Text(w_->ScoreText), step.yours);
        EXPECT_EQ(Text(w_->PointsText), step.computer);
    }
    PressKey(platform::KeyEscape);
    EXPECT_FALSE(w_->Solver().Reviewing());
    EXPECT_TRUE(w_->RuleText()->Visible);
    EXPECT_EQ(Text(w_->RuleText()), "You won");
    EXPECT_EQ(Text(w_->ScoreText), "6");
    EXPECT_EQ(Text(w_->PointsText), "2");
}

}  // namespace
}  // namespace brixel::test
