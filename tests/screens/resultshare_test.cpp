// A result to pass on: the line a finished game gives, and the result
// screen's Share button sending it to the share sheet or the clipboard and
// saying which.

#include <string>
#include <vector>

#include "engine/otext.h"
#include "screens/resultshare.h"
#include "screens/wndresult.h"
#include "screentest.h"

namespace brixel::test {
namespace {

// Each row pairs a board number and a finished game with the exact line expected. Board and score
// are cut into groups of three digits by spaces, so 123456789 reads 123 456 789. The parts keep
// one order: board, mode, points, then the share of par or the outcome against the computer, then
// the hints.
TEST(ResultShareText, NamesTheBoardModeScoreAndWhatTheGameAdds) {
    struct Case {
        const char* what;
        std::uint32_t board;
        FinishedGame game;
        const char* text;
    };
    // The defaults are the rows without extras: a par of -1 means none is known and leaves the
    // percentage out, and 0 hints leaves the hint count out.
    const auto game = [](GameMode mode, std::int32_t score, std::int32_t par = -1, std::int32_t hints = 0) {
        FinishedGame g;
        g.Mode = mode;
        g.Score = score;
        g.Par = par;
        g.HintsUsed = hints;
        return g;
    };
    // Par and hints stay at whatever FinishedGame starts with, and the expected lines mention
    // neither. The outcome is passed in, not worked out from the two point totals, so a new row
    // must keep them consistent.
    const auto computer = [](ComputerOutcome outcome, std::int32_t score, std::int32_t player, std::int32_t other) {
        FinishedGame g;
        g.Mode = GameMode::Computer;
        g.Score = score;
        g.Outcome = outcome;
        g.PlayerPoints = player;
        g.ComputerPoints = other;
        return g;
    };
    // The percentage is score * 100 / par without its fraction: 12345 of 12800 is 96.4 and gives
    // 96, 299 of 300 is 99.7 and gives 99. It may pass 100, and a score of 0 still shows 0 %.
    // Board 0 drops the number and the word "board", and a count of one takes the singular in "1
    // point" and "1 hint used".
    const Case cases[] = {
        {"with its par", 123456789, game(GameMode::Advanced, 12345, 12800),
         "Brixel board 123 456 789 (Advanced): 12 345 points, 96 % of par"},
        {"the par's share rounded down, as the game screen shows it", 7, game(GameMode::Simple, 299, 300),
         "Brixel board 7 (Simple): 299 points, 99 % of par"},
        {"past the par", 1000, game(GameMode::Simple, 2500, 2000),
         "Brixel board 1 000 (Simple): 2 500 points, 125 % of par"},
        {"no par yet", 999999999, game(GameMode::Simple, 1234567),
         "Brixel board 999 999 999 (Simple): 1 234 567 points"},
        {"three digits are one group", 100, game(GameMode::Advanced, 999), "Brixel board 100 (Advanced): 999 points"},
        {"no points", 1, game(GameMode::Simple, 0, 500), "Brixel board 1 (Simple): 0 points, 0 % of par"},
        {"one point", 1, game(GameMode::Simple, 1), "Brixel board 1 (Simple): 1 point"},
        {"a board without a number", 0, game(GameMode::Advanced, 4000), "Brixel (Advanced): 4 000 points"},
        {"one hint", 42, game(GameMode::Simple, 4000, 5000, 1),
         "Brixel board 42 (Simple): 4 000 points, 80 % of par, 1 hint used"},
        {"hints", 42, game(GameMode::Advanced, 4000, -1, 12),
         "Brixel board 42 (Advanced): 4 000 points, 12 hints used"},
        {"won against the computer", 42, computer(ComputerOutcome::PlayerWon, 6912, 4567, 2345),
         "Brixel board 42 (Computer): 6 912 points, beat the computer 4 567 to 2 345"},
        {"lost to the computer", 42, computer(ComputerOutcome::ComputerWon, 2345, 2345, 4567),
         "Brixel board 42 (Computer): 2 345 points, lost to the computer 2 345 to 4 567"},
        {"a draw", 42, computer(ComputerOutcome::Draw, 6000, 3000, 3000),
         "Brixel board 42 (Computer): 6 000 points, drew with the computer at 3 000 each"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ResultShareText(c.game, c.board), c.text);
    }
}

class ResultShareTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        WriteClip("CLP/EDIT/edit.clp", 1, 260, 30);
        // The share line takes its board number from the game in play, so 1234567 comes back as "1
        // 234 567" in the tests below. A failed assertion here keeps the test body from running.
        ASSERT_TRUE(game_->PlayBoard(1234567));
    }

    // Fills in the score, mode and hints that the expected lines below are built on. The window's
    // Mode is a plain integer, hence the cast.
    OWndResult* OpenResult(std::int32_t hints = 0) {
        return Open<OWndResult>(400, 350, [hints](OWndResult& w) {
            w.Score = 4321;
            w.Mode = static_cast<std::int32_t>(GameMode::Advanced);
            w.HintsUsed = hints;
        });
    }
};

TEST_F(ResultShareTest, ShareUsesTheShareSheetWhereThereIsOneElseTheClipboardAndSaysWhich) {
    const std::string line = "Brixel board 1 234 567 (Advanced): 4 321 points";
    struct Case {
        const char* what;
        bool sheet, clipboard;
        bool copies;            // the clipboard is tried after the sheet
        const char* confirmed;  // the line beside the button
    };
    // The first case has a working clipboard as well, so leaving it untouched shows that the sheet
    // is preferred, not that copying was impossible.
    const Case cases[] = {
        {"a share sheet", true, true, false, "Sent to the share sheet"},
        {"no share sheet", false, true, true, "Copied to the clipboard"},
        {"no share sheet and no clipboard", false, false, true, "Could not copy; try again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The screen with the name field, and the one after a game with hints.
        for (const std::int32_t hints : {0, 2}) {
            SCOPED_TRACE(hints);
            // Both switches are set again in every round, before the screen opens, so nothing
            // carries over from the case before.
            headless::SetShareSheet(c.sheet);
            headless::SetClipboardAvailable(c.clipboard);
            OWndResult* w = OpenResult(hints);
            ASSERT_NE(w->ShareButton, nullptr);
            EXPECT_EQ(w->ShareButton->GetCaption(), "Share");
            EXPECT_EQ(w->SharedText->GetText(), "");
            // Kept from before the click to be compared byte for byte after it.
            const std::string table = ReadBytes("table.dat");
            // Empties the call log, so that what is read from it below comes from the click and
            // not from opening the screen.
            headless::ClearCalls();
            Click(w, w->ShareButton);
            const std::string expected = hints ? line + ", 2 hints used" : line;
            std::vector<std::string> tried;
            // rfind with position 0 matches only at the start of the call, which makes it a prefix
            // test. Other platform calls are passed over.
            for (const std::string& call : headless::Calls())
                if (call.rfind("ShareText ", 0) == 0 || call.rfind("SetClipboardText ", 0) == 0) tried.push_back(call);
            // ShareText is expected even where there is no sheet: the screen tries it first and
            // turns to the clipboard when that fails. Comparing whole vectors checks the order and
            // catches a repeated call.
            std::vector<std::string> wanted = {"ShareText " + expected};
            if (c.copies) wanted.push_back("SetClipboardText " + expected);
            EXPECT_EQ(tried, wanted);
            if (c.sheet) {
                EXPECT_EQ(headless::SharedText(), expected);
            }
            // In the last case the copy is tried but refused, so there is no new clipboard text to
            // look at.
            if (c.copies && c.clipboard) {
                EXPECT_EQ(headless::ClipboardText(), expected);
            }
            EXPECT_EQ(w->SharedText->GetText(), c.confirmed);
            // Sharing neither closes the screen nor stores the record.
            const platform::WindowHandle h = w->Handle;
            EXPECT_TRUE(IsOpen(h));
            EXPECT_EQ(ReadBytes("table.dat"), table);
            w->Destroy();
        }
    }
}

// The line has to be put together at each click: the same open screen shares it first without a
// par, then with one. The text is looked for on the clipboard, since this test sets up no share
// sheet.
TEST_F(ResultShareTest, AParFoundWhileTheScreenIsOpenIsShared) {
    OWndResult* w = OpenResult();
    Click(w, w->ShareButton);
    EXPECT_EQ(headless::ClipboardText(), "Brixel board 1 234 567 (Advanced): 4 321 points");
    // The solver answers after the screen opened.
    SolverHelp& solver = game_->Solver();
    // Started for the board in play and for Advanced, the mode OpenResult gives the screen, so
    // that the par belongs to the game being shared.
    solver.StartPar(game_->Game().State().Position, GameMode::Advanced, 0);
    solver.Cancel();  // the search given up, its job still in hand
    SolverWorker::Answer par;
    // The handmade answer carries the solver's current ticket, which ties it to the job started
    // above. The assertion below makes sure it was taken as a par before the second click relies
    // on it.
    par.Ticket = solver.Ticket();
    par.Result.Score = 5000;
    ASSERT_EQ(solver.Accept(par).Of, SolverHelp::Job::Par);
    Click(w, w->ShareButton);
    // 4321 of 5000 is 86.42 %, shown as 86.
    EXPECT_EQ(headless::ClipboardText(), "Brixel board 1 234 567 (Advanced): 4 321 points, 86 % of par");
}

}  // namespace
}  // namespace brixel::test
