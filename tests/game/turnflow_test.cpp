// The game screen's turn flow on the headless backend with stepped ticks:
// highlight, the removal phases, undo and redo, the computer's turns and the
// end of a game.

#include <algorithm>
#include <thread>

#include "gametest.h"

namespace brixel::test {
namespace {

using TurnFlow = GameTest;

TEST_F(TurnFlow, DealtBoardHasOneSpritePerPiece) {
    Open();
    ExpectSpritesMatchBoard();
    int total = 0;
    for (int k = 0; k < ColourCount; ++k) {
        EXPECT_EQ(Text(w_->ColourCountTexts[k]), std::to_string(w_->Game().State().ColourCounts[k]));
        total += w_->Game().State().ColourCounts[k];
    }
    EXPECT_EQ(total, BoardCells);
    EXPECT_EQ(Text(w_->ScoreText), "0");
    EXPECT_EQ(Text(w_->StatusText).rfind("Possible moves: ", 0), 0u);
}

// A piece holds the two frames of its colour alone (the skin's other
// frames are empty places), yet shows, lights and fades as before.
TEST_F(TurnFlow, EachPieceHoldsTheFramesOfItsColourAlone) {
    Open(GameMode::Advanced);
    SetBoard({"3....",
              "1122."});
    for (int cell : {14 * 15 + 0, 14 * 15 + 2, 13 * 15 + 0}) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        const OClip* sprite = w_->Sprites[cell];
        ASSERT_NE(sprite, nullptr);
        ASSERT_EQ(sprite->Frames.size(), w_->SkinTemplate->Frames.size());
        for (int i = 0; i < static_cast<int>(sprite->Frames.size()); ++i)
            EXPECT_EQ(IsLiveGraph(sprite->Frames[i]), i / 2 == sprite->Tag) << "frame " << i;
    }
    MoveTo(CellX(2), CellY(14));
    EXPECT_EQ(w_->Sprites[14 * 15 + 2]->Current, 2 * 1 + 1);
}

TEST_F(TurnFlow, HoverHighlightsRemovableBlockAndPreviewsPoints) {
    Open(GameMode::Advanced);
    SetBoard({"3....",
              "1122."});
    MoveTo(CellX(0), CellY(14));
    EXPECT_EQ(w_->Sprites[14 * 15 + 0]->Current, 1);
    EXPECT_EQ(w_->Sprites[14 * 15 + 1]->Current, 1);
    EXPECT_EQ(w_->Sprites[14 * 15 + 2]->Current, 2 * 1);
    EXPECT_EQ(Text(w_->PointsText), std::to_string(ScoreForBlock(2, GameMode::Advanced)));

    // A single piece: listed but not highlighted, and no points.
    MoveTo(CellX(0), CellY(13));
    EXPECT_EQ(w_->Sprites[14 * 15 + 0]->Current, 0);
    EXPECT_EQ(w_->Sprites[13 * 15 + 0]->Current, 2 * 2);
    EXPECT_EQ(Text(w_->PointsText), "0");
    EXPECT_EQ(w_->Block().size(), 1u);

    // Left of column 0 within 16 units counts as column 0 (truncation);
    // beyond column 14 nothing is listed.
    MoveTo(5, CellY(14));
    EXPECT_EQ(w_->HoverCell.Column, 0);
    EXPECT_EQ(w_->Sprites[14 * 15 + 0]->Current, 1);
    MoveTo(16 + 15 * 35 + 2, CellY(14));
    EXPECT_TRUE(w_->Block().empty());
    EXPECT_EQ(w_->Sprites[14 * 15 + 0]->Current, 0);
}

TEST_F(TurnFlow, LeavingTheWindowPutsTheHighlightOut) {
    Open(GameMode::Advanced);
    SetBoard({"1122."});
    MoveTo(CellX(0), CellY(14));
    ASSERT_EQ(w_->Sprites[14 * 15 + 0]->Current, 1);
    headless::PointerLeaves(w_->Handle);
    EXPECT_EQ(w_->Sprites[14 * 15 + 0]->Current, 0);
    EXPECT_EQ(w_->Sprites[14 * 15 + 1]->Current, 0);
    EXPECT_EQ(Text(w_->PointsText), "0");
    EXPECT_TRUE(w_->Block().empty());
    // Coming back lights the block again.
    MoveTo(CellX(1), CellY(14));
    EXPECT_EQ(w_->Sprites[14 * 15 + 0]->Current, 1);
}

TEST_F(TurnFlow, TheEndOfARemovalOnTheTickThreadLeavesThePointerToTheUiThread) {
    Open(GameMode::Advanced);
    SetBoard({"3....",
              "1122."});
    ClickCell(0, 14);
    ASSERT_TRUE(w_->Animating());
    // The pointer rests where the 2 2 will slide in under it.
    headless::SetPointer(w_->Handle, CellX(1), CellY(14));
    headless::ClearCalls();
    std::thread ticks([this] { TickUntilIdle(); });
    ticks.join();
    ASSERT_FALSE(w_->Animating());
    // Nothing of the pointer's reaction ran on the tick thread: the capture
    // calls and the new highlight wait for the UI thread.
    for (const std::string& call : headless::Calls())
        EXPECT_EQ(call.find("Capture"), std::string::npos) << call;
    EXPECT_EQ(w_->Sprites[14 * 15 + 1]->Current, 2 * 1);
    headless::DispatchPending();
    EXPECT_EQ(w_->Sprites[14 * 15 + 1]->Current, 2 * 1 + 1);
    EXPECT_EQ(Text(w_->PointsText), std::to_string(ScoreForBlock(2, GameMode::Advanced)));
}

TEST_F(TurnFlow, ClickOnSinglePieceChangesNothing) {
    Open();
    SetBoard({"3....",
              "1122."});
    ClickCell(0, 13);
    EXPECT_FALSE(w_->Animating());
    EXPECT_TRUE(w_->Game().History().empty());
    EXPECT_EQ(w_->Game().State().PlayerScore, 0);
    ExpectSpritesMatchBoard();
}

// The phases of one removal, tick by tick: five fade steps (the fifth also
// starts the fall), one fall step per removed row plus one that ends the fall
// and makes the first slide step in the same tick, and a second slide step
// when columns moved.
TEST_F(TurnFlow, RemovalPhasesTakeTheirTicks) {
    struct Case {
        const char* name;
        std::vector<std::string> board;
        int column, row;  // the cell clicked
        int rows;         // rows of the removed block
        bool slides;      // a column is emptied
    };
    const Case cases[] = {
        {"pair under two pieces", {"23", "11"}, 0, 14, 1, false},
        {"pair emptying two columns", {"..4", "112"}, 0, 14, 1, true},
        {"column of three", {"313", "212", "414"}, 1, 14, 3, true},
        {"L of four under a tower", {"5.", "4.", "1.", "11", "12"}, 0, 12, 3, false},
        {"two columns emptied apart", {"111.", "1213"}, 0, 14, 2, true},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetBoard(c.board);
        Node before = w_->Game().State().Position;
        ClickCell(c.column, c.row);
        ASSERT_TRUE(w_->Vanishing());
        const std::vector<std::int32_t> removed = w_->Block();
        std::vector<OGraph*> removedSprites;
        for (std::int32_t cell : removed) removedSprites.push_back(w_->Sprites[cell]);
        for (int t = 1; t <= 4; ++t) {
            Tick();
            EXPECT_TRUE(w_->Vanishing());
            const int level[] = {0, 10, 30, 70, 150};
            for (std::int32_t cell : removed) {
                ASSERT_NE(w_->Sprites[cell], nullptr);
                OClip* s = w_->Sprites[cell];
                EXPECT_EQ(s->Current, 2 * s->Tag + 1);
                EXPECT_EQ(s->Frames[s->Current]->Transparency, level[t]);
            }
        }
        Tick();  // fifth: the pieces go and the fall starts
        for (OGraph* g : removedSprites) EXPECT_FALSE(IsLiveGraph(g));
        const int expected = 5 + c.rows + (c.slides ? 1 : 0);
        const int ticks = 5 + TickUntilIdle();
        EXPECT_EQ(ticks, expected);
        ExpectSpritesMatchBoard();
        before.Cells = removed;
        RemoveCells(before);  // the same block, removed by the rules alone
        EXPECT_TRUE(std::equal(std::begin(before.Board), std::end(before.Board),
                               std::begin(w_->Game().State().Position.Board)));
    }
}

// The tick thread sleeps only while the board is at rest: every pass of a
// player's removal, and in "Computer" mode of the computer's blink and
// removal that follow, asks for the next pass at the screen's pace; the
// pass that ends them asks for no timer. The click that starts them wakes
// the ticks.
TEST_F(TurnFlow, TheTicksSleepOnlyWhileTheBoardIsAtRest) {
    struct Case {
        const char* name;
        GameMode mode;
        std::vector<std::string> board;
        int row;  // of the cell clicked in column 0
    };
    // Boards on which the game goes on: a game's end starts the par.
    const Case cases[] = {
        {"a removal", GameMode::Simple, {"11", "23", "23"}, 14},
        {"a removal and the computer's turn", GameMode::Computer, {"3.", "22", "114", "345"}, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.mode);
        SetBoard(c.board);
        Tick();
        EXPECT_EQ(LastWait, TickWaitForWork);
        EXPECT_TRUE(TicksAwaitWork());
        ClickCell(0, c.row);
        ASSERT_TRUE(w_->Animating());
        EXPECT_FALSE(TicksAwaitWork());
        int passes = 0;
        bool blinked = false;
        while (w_->Animating() && passes < 200) {
            Tick();
            ++passes;
            blinked = blinked || w_->Blinking();
            if (w_->Animating()) {
                ASSERT_LE(LastWait, 84u) << "pass " << passes;
            }
        }
        EXPECT_EQ(blinked, c.mode == GameMode::Computer);
        EXPECT_EQ(LastWait, TickWaitForWork);
        w_->Destroy();
        w_ = nullptr;
    }
}

TEST_F(TurnFlow, SpritesFollowTheBoardThroughAWholeGame) {
    Open(GameMode::Advanced);
    // Always take the first removable block of the dealt board.
    for (int move = 0; move < 200 && !w_->Game().State().GameOver; ++move) {
        int target = -1;
        for (int cell = 0; cell < BoardCells && target < 0; ++cell) {
            const int v = w_->Game().State().Position.Board[cell];
            if (v == 0) continue;
            Node probe = w_->Game().State().Position;
            probe.Cells.clear();
            ClearVisitMarks();
            if (FloodBlock(probe, cell, v) >= 2) target = cell;
        }
        ASSERT_GE(target, 0);
        ClickCell(target % 15, target / 15);
        ASSERT_TRUE(w_->Animating());
        TickUntilIdle();
        ASSERT_FALSE(w_->Animating());
        ExpectSpritesMatchBoard();
        if (HasFailure()) return;
    }
    EXPECT_TRUE(w_->Game().State().GameOver);
    EXPECT_TRUE(w_->ResultDue());
    EXPECT_EQ(Text(w_->StatusText), "Game Over!");
    MoveTo(700, 300);
    EXPECT_EQ(requests_, std::vector<std::string>{"result 400x350"});
    EXPECT_EQ(lastResultScore_, w_->Game().State().PlayerScore);
    EXPECT_FALSE(w_->ResultDue());
}

TEST_F(TurnFlow, FallingPiecesPlayTheLandingSound) {
    Open();
    SetBoard({"2.", "11", "34"});
    headless::ClearCalls();
    ClickCell(0, 13);
    TickUntilIdle();
    const auto sounds = Sounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "del.wav"), sounds.end());

    shared::SoundOn = false;
    SetBoard({"2.", "11", "34"});
    headless::ClearCalls();
    ClickCell(0, 13);
    TickUntilIdle();
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(TurnFlow, ClearingTheBoardInSimpleModeAddsTheBonus) {
    Open(GameMode::Simple);
    SetBoard({"11"});
    headless::ClearCalls();
    ClickCell(0, 14);
    TickUntilIdle();
    EXPECT_TRUE(w_->Game().State().GameOver);
    EXPECT_TRUE(w_->ResultDue());
    EXPECT_EQ(w_->Game().State().PlayerScore, 200 + ClearBonus(1));
    EXPECT_EQ(Text(w_->ScoreText), std::to_string(200 + ClearBonus(1)));
    EXPECT_EQ(Text(w_->StatusText), "Game Over!");
    EXPECT_EQ(Sounds().back(), "congr.wav");
    MoveTo(400, 300);
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(lastResultScore_, 200 + ClearBonus(1));
}

TEST_F(TurnFlow, BoardLeftWithPiecesEndsWithoutBonus) {
    Open(GameMode::Simple);
    SetBoard({"3", "11", "22"});
    headless::ClearCalls();
    ClickCell(0, 13);
    TickUntilIdle();
    // 3 falls onto 2 2: one block of two left.
    EXPECT_FALSE(w_->Game().State().GameOver);
    ClickCell(0, 14);
    TickUntilIdle();
    EXPECT_TRUE(w_->Game().State().GameOver);
    EXPECT_TRUE(w_->ResultDue());
    EXPECT_EQ(w_->Game().State().PlayerScore, 400);
    EXPECT_EQ(Sounds().back(), "end.wav");
}

TEST_F(TurnFlow, DealtBoardWithoutMovesShowsGameOverButIsNotOver) {
    Open(GameMode::Simple);
    SetBoard({"12121", "21212"});
    EXPECT_EQ(Text(w_->StatusText), "Game over");
    EXPECT_FALSE(w_->Game().State().GameOver);
    MoveTo(CellX(0), CellY(14));
    ClickCell(0, 14);
    EXPECT_TRUE(requests_.empty());
    EXPECT_FALSE(w_->Animating());
}

// Undo and redo in the orders that matter. Each move removes the floor pair
// of a board built from stacked pairs, so every position is different.
TEST_F(TurnFlow, UndoAndRedo) {
    Open(GameMode::Simple);
    const std::vector<std::string> board = {"55", "44", "33", "22", "11"};
    auto move = [this] {
        ClickCell(0, 14);
        TickUntilIdle();
    };
    auto floor = [this] { return static_cast<int>(w_->Game().State().Position.Board[14 * 15]); };
    auto undo = [this] { ClickButton(w_->UndoButton); };
    auto redo = [this] {
        headless::Key(w_->Handle, platform::KeyF2, true);
        headless::Key(w_->Handle, platform::KeyF2, false);
    };

    struct Case {
        const char* name;
        std::vector<char> script;  // m move, u undo, r redo
        int floor;                 // colour on the floor afterwards
        int score;
        std::size_t history;
    };
    const Case cases[] = {
        {"undo with empty history does nothing", {'u'}, 1, 0, 0},
        {"one move, undo: dealt board, score 0", {'m', 'u'}, 1, 0, 1},
        {"undo twice, then a move discards both", {'m', 'm', 'u', 'u', 'm'}, 2, 200, 1},
        {"...and an undo returns before that move", {'m', 'm', 'u', 'u', 'm', 'u'}, 1, 0, 1},
        {"undo, two moves, undo: before the second", {'m', 'u', 'm', 'm', 'u'}, 2, 200, 2},
        {"undo then redo", {'m', 'm', 'm', 'u', 'u', 'r'}, 3, 400, 3},
        {"redo cannot reach the position after the last move", {'m', 'm', 'u', 'r', 'r'}, 2, 200, 2},
        {"redo without undo does nothing", {'m', 'r'}, 2, 200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shared::GameMode = GameMode::Simple;
        w_->NewGame();
        SetBoard(board);
        for (char step : c.script) {
            if (step == 'm') move();
            if (step == 'u') undo();
            if (step == 'r') redo();
            ExpectSpritesMatchBoard();
        }
        EXPECT_EQ(floor(), c.floor);
        EXPECT_EQ(w_->Game().State().PlayerScore, c.score);
        EXPECT_EQ(Text(w_->ScoreText), std::to_string(c.score));
        EXPECT_EQ(w_->Game().History().size(), c.history);
    }
}

TEST_F(TurnFlow, UndoIsRefusedInComputerMode) {
    Open(GameMode::Computer);
    SetBoard({"1122..", "334455"});
    ClickCell(0, 14);
    TickUntilIdle(400);
    const std::size_t history = w_->Game().History().size();
    ASSERT_GT(history, 0u);
    Node before = w_->Game().State().Position;
    ClickButton(w_->UndoButton);
    EXPECT_EQ(w_->Game().History().size(), history);
    EXPECT_TRUE(std::equal(std::begin(before.Board), std::end(before.Board),
                           std::begin(w_->Game().State().Position.Board)));
}

TEST_F(TurnFlow, ComputerAnswersAfterTheTurnPasses) {
    Open(GameMode::Computer);
    // The player removes the pair of 1s; with the bound at 2 the turn passes
    // and the computer has one pair (the 2s) to take.
    SetBoard({"3.", "22", "114", "345"});
    EXPECT_EQ(Text(w_->StatusText), "Your turn");
    ClickCell(0, 13);
    TickUntilRemoved();
    // After the player's removal the computer blinks for 16 ticks.
    ASSERT_TRUE(w_->Blinking()) << Text(w_->StatusText);
    EXPECT_FALSE(w_->Game().State().PlayerToMove);
    EXPECT_EQ(Text(w_->StatusText), "Computer's turn");
    const std::vector<std::int32_t> chosen = w_->Block();
    ASSERT_EQ(chosen.size(), 2u);
    for (int t = 1; t <= 15; ++t) {
        Tick();
        ASSERT_TRUE(w_->Blinking());
        const int phase = (t - 1) / 4;  // the frame shown at this tick
        for (std::int32_t cell : chosen)
            EXPECT_EQ(w_->Sprites[cell]->Current, 2 * w_->Sprites[cell]->Tag + phase % 2)
                << "tick " << t;
    }
    // Pointer and clicks are ignored while the computer moves.
    MoveTo(CellX(0), CellY(14));
    ClickCell(0, 14);
    Tick();  // sixteenth: the blink ends and the block starts to vanish
    EXPECT_FALSE(w_->Blinking());
    EXPECT_TRUE(w_->Vanishing());
    EXPECT_EQ(w_->Game().State().ComputerScore, ScoreForBlock(2, GameMode::Computer));
    TickUntilIdle();
    ExpectSpritesMatchBoard();
    EXPECT_EQ(Text(w_->PointsText), std::to_string(w_->Game().State().ComputerScore));
}

TEST_F(TurnFlow, ComputerGameEndsWithScoresAdded) {
    Open(GameMode::Computer);
    SetBoard({"11"});
    headless::ClearCalls();
    ClickCell(0, 14);
    TickUntilIdle();
    EXPECT_TRUE(w_->Game().State().GameOver);
    EXPECT_TRUE(w_->ResultDue());
    EXPECT_TRUE(w_->Game().State().PlayerToMove);
    EXPECT_EQ(Text(w_->StatusText), "Game Over!");
    EXPECT_EQ(Sounds().back(), "congr.wav");
}

TEST_F(TurnFlow, NewGameStopsARunningRemoval) {
    Open(GameMode::Simple);
    SetBoard({"23", "11"});
    ClickCell(0, 14);
    Tick();
    Tick();
    ASSERT_TRUE(w_->Vanishing());
    ClickButton(w_->NewButton);
    EXPECT_FALSE(w_->Animating());
    EXPECT_TRUE(w_->Game().History().empty());
    for (int t = 0; t < 10; ++t) Tick();
    ExpectSpritesMatchBoard();
}

TEST_F(TurnFlow, NewGameStopsTheComputersBlink) {
    Open(GameMode::Computer);
    SetBoard({"3.", "22", "114", "345"});
    ClickCell(0, 13);
    TickUntilRemoved();
    ASSERT_TRUE(w_->Blinking());
    Tick();
    w_->NewGame();
    EXPECT_FALSE(w_->Animating());
    EXPECT_TRUE(w_->Game().State().PlayerToMove);
    for (int t = 0; t < 20; ++t) Tick();
    ExpectSpritesMatchBoard();
    EXPECT_EQ(w_->Game().State().ComputerScore, 0);
}

}  // namespace
}  // namespace brixel::test
