// The game screen's board number: the footer, the keys and the click that
// open the number screen, the copy to the clipboard, playing a numbered
// board, and the statistics that games write.

#include <filesystem>
#include <functional>
#include <sstream>

#ifdef __linux__
#include <sys/stat.h>
#endif

#include "gametest.h"
#include "artformats/bytes.h"
#include "records/filekey.h"
#include "records/protectedfile.h"
#include "records/statsfile.h"
#include "rules/deal.h"

namespace brixel::test {
namespace {

// Adds to the game fixture a way to read back the statistics the game wrote and a way to make a
// move on a board whose layout the test does not know.
class BoardNumber : public GameTest {
protected:
    PlayerStatistics Stored() {
        // Saves wait in the store's queue, so without this the load could read the file as it was
        // before the last move.
        Settle();
        std::ostringstream report;
        PlayerStatistics stats = LoadStatistics(StatisticsFile, FileKey(), report);
        // An empty report means the load had nothing to complain of; a bad file shows here and not
        // as puzzling counts later.
        EXPECT_EQ(report.str(), "");
        return stats;
    }
    // Clicks the first removable block of the board, in cell order.
    void ClickARemovableBlock() {
        // Cells run row by row from the top left, so with 15 cells a side cell 32 is column 2, row
        // 2.
        for (int cell = 0; cell < BoardCells; ++cell)
            if (w_->Game().BlockAt(cell).Removable) {
                ClickCell(cell % BoardSide, cell / BoardSide);
                return;
            }
        ADD_FAILURE() << "no removable block";
    }
};

TEST(BoardNumberCaption, GroupsDigitsInThrees) {
    // 999 and 1000 stand on either side of the first gap, and 0, which is no board, gives an empty
    // caption.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, ""},
        {1, "Board 1"},
        {999, "Board 999"},
        {1000, "Board 1 000"},
        {1234567, "Board 1 234 567"},
        {999999999, "Board 999 999 999"},
    };
    for (const auto& [number, caption] : cases) EXPECT_EQ(BoardNumberCaption(number), caption) << number;
    EXPECT_EQ(BoardNumberClipText(1234567), "Brixel board 1234567");
}

TEST_F(BoardNumber, TheFooterShowsTheDealtNumberBelowTheBoard) {
    Open();
    const std::uint32_t number = w_->Game().State().BoardNumber;
    // Checked first because number 0 has an empty caption, which an empty footer would match in
    // the next line.
    ASSERT_TRUE(ValidBoardNumber(number));
    EXPECT_EQ(Text(w_->BoardNumberText()), BoardNumberCaption(number));
    // Below the board well, left of the panel, inside the window.
    const OGraph* text = w_->BoardNumberText();
    // The well starts at y 15 and has 15 rows of 35, so it ends at 540 and the text may start at
    // 546 at the earliest.
    EXPECT_GE(text->Absolute.y, 15 + 35 * BoardSide + 6);
    EXPECT_LE(text->Absolute.y + text->Size.y, 600);
    EXPECT_LT(text->Absolute.x + text->Size.x, 548);

    ASSERT_TRUE(w_->PlayBoard(42));
    EXPECT_EQ(Text(w_->BoardNumberText()), "Board 42");
    // A position set by hand comes from no numbered deal, so the caption must go and not keep
    // "Board 42".
    SetBoard({"11"});
    EXPECT_EQ(Text(w_->BoardNumberText()), "");
}

TEST_F(BoardNumber, PlayBoardDealsInTheCurrentModeOrKeepsTheGame) {
    // Not the fixture's default mode, so falling back to "Simple" would be noticed below.
    Open(GameMode::Computer);
    ASSERT_TRUE(w_->PlayBoard(1234567));
    EXPECT_EQ(w_->Game().State().Mode, GameMode::Computer);
    std::int8_t board[BoardCells] = {};
    DealBoard(1234567, board);
    EXPECT_TRUE(std::equal(std::begin(board), std::end(board), std::begin(w_->Game().State().Position.Board)));
    ExpectSpritesMatchBoard();

    // A copy, because State() refers to the live game and would otherwise be compared with itself.
    const GameState before = w_->Game().State();
    // The nearest numbers outside the valid range, one at each end.
    for (const std::uint32_t bad : {0u, MaxBoardNumber + 1}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(w_->PlayBoard(bad));
        EXPECT_EQ(w_->Game().State().BoardNumber, before.BoardNumber);
        EXPECT_TRUE(std::equal(std::begin(before.Position.Board), std::end(before.Position.Board),
                               std::begin(w_->Game().State().Position.Board)));
    }
}

TEST_F(BoardNumber, CtrlGAndAClickOnTheNumberAskForABoardAndCtrlCCopiesIt) {
    Open();
    ASSERT_TRUE(w_->PlayBoard(1234567));
    PressCtrl(platform::KeyG);
    // The recorder notes the window size at the time of the request: SetUp left 800x600, so
    // 400x350 shows that the size was set before the screen was asked for. It returns no window,
    // so the game keeps receiving the keys and clicks that follow.
    EXPECT_EQ(requests_, std::vector<std::string>{"board 400x350"});

    const OGraph* text = w_->BoardNumberText();
    ClickAt(static_cast<int>(text->Absolute.x + text->Size.x / 2), static_cast<int>(text->Absolute.y + text->Size.y / 2));
    EXPECT_EQ(requests_.size(), 2u);
    // Beside the number is not on it.
    ClickAt(static_cast<int>(text->Absolute.x + text->Size.x + 5), static_cast<int>(text->Absolute.y + 2));
    EXPECT_EQ(requests_.size(), 2u);

    PressCtrl(platform::KeyC);
    EXPECT_EQ(headless::ClipboardText(), "Brixel board 1234567");
    // The keys work while a button has the focus, too.
    headless::Key(w_->Handle, platform::KeyTab, true);
    headless::Key(w_->Handle, platform::KeyTab, false);
    // Without a focused control the rest would only repeat the case above.
    ASSERT_NE(w_->FocusControl, nullptr);
    // Another number, so that the text copied earlier cannot pass for a new copy.
    ASSERT_TRUE(w_->PlayBoard(77));
    PressCtrl(platform::KeyC);
    EXPECT_EQ(headless::ClipboardText(), "Brixel board 77");
    PressCtrl(platform::KeyG);
    EXPECT_EQ(requests_.size(), 3u);
}

TEST_F(BoardNumber, AFinishedGameShowsItsResultBeforeTheNumberScreen) {
    Open();
    SetBoard({"11"});
    ClickCell(0, 14);
    TickUntilIdle();
    ASSERT_TRUE(w_->ResultDue());
    PressCtrl(platform::KeyG);
    // The whole list is compared: the result screen comes instead of the number screen, not before
    // it in the same key press.
    EXPECT_EQ(requests_, std::vector<std::string>{"result 400x350"});
}

TEST_F(BoardNumber, GamesAreCountedAtTheirFirstRemovalAndTheirFirstEnd) {
    Open();
    EXPECT_FALSE(std::filesystem::exists(StatisticsFile)) << "a dealt board is no game yet";
    // Three clicks clear this board: the 1s, then the 2s, after which the columns of 3s slide left
    // and the last block lies under cell (0, 14) again.
    SetBoard({"11.3",
              "2233"});
    ClickCell(0, 13);
    TickUntilIdle();
    PlayerStatistics stats = Stored();
    EXPECT_EQ(stats.ForMode(2)->Played, 1u);
    EXPECT_EQ(stats.ForMode(2)->Finished, 0u);

    ClickCell(0, 14);
    TickUntilIdle();
    ClickCell(0, 14);
    TickUntilIdle();
    ASSERT_TRUE(w_->ResultDue());
    const std::int32_t score = w_->Game().State().PlayerScore;
    stats = Stored();
    // Refers into stats, so it is taken only after stats has been loaded anew.
    const ModeStatistics& simple = *stats.ForMode(2);
    EXPECT_EQ(simple.Played, 1u);
    EXPECT_EQ(simple.Finished, 1u);
    EXPECT_EQ(simple.Cleared, 1u);
    EXPECT_EQ(simple.BestScore, score);
    EXPECT_EQ(simple.LastScores, std::vector<std::int32_t>{score});

    // An undo after the end and the same end again change nothing.
    w_->Undo();
    // The undo brought back the three 3s. Counting this end again would make Finished 2 and add a
    // second entry to LastScores.
    ClickCell(0, 14);
    TickUntilIdle();
    EXPECT_EQ(Stored(), stats);

    // A game left after its first removal stays played, unfinished.
    w_->NewGame();
    ClickARemovableBlock();
    TickUntilIdle();
    w_->NewGame();
    // 2 and not 3: the board dealt by the last NewGame has had no removal yet.
    EXPECT_EQ(Stored().ForMode(2)->Played, 2u);
    EXPECT_EQ(Stored().ForMode(2)->Finished, 1u);
}

// A statistics file that cannot be read whole (noise, a text that is not the
// statistics, a pipe) is kept aside at the first removal and the player told;
// the new file counts the game.
TEST_F(BoardNumber, ADamagedStatisticsFileIsKeptAsideAtTheFirstRemoval) {
    struct Case {
        const char* What;
        std::function<void()> Damage;
    };
    // The second case is written with the real key, so it is the content that fails, not the
    // protection.
    const Case cases[] = {
        {"noise", [] { ASSERT_TRUE(WriteBinaryFile(StatisticsFile, std::vector<std::uint8_t>(300, 0x5A))); }},
        {"another text", [] { ASSERT_TRUE(WriteProtectedFile(StatisticsFile, "not the statistics", FileKey()).Saved()); }},
#ifdef __linux__
        {"a pipe", [] { ASSERT_EQ(mkfifo(StatisticsFile, 0600), 0); }},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // The cases share one folder; a copy kept from the case before would satisfy the check for
        // this one.
        std::filesystem::remove(StatisticsFile);
        std::filesystem::remove(DamagedCopyName(StatisticsFile));
        c.Damage();
        Open();
        SetBoard({"11.3", "2233"});
        ::testing::internal::CaptureStdout();
        ClickCell(0, 13);
        TickUntilIdle();
        // Finishes the queued save and tells its outcome, so it has to come before the messages
        // are read.
        Settle();
        ::testing::internal::GetCapturedStdout();
        // Looks at the directory entry without opening it, so a pipe that was kept counts like a
        // file.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(DamagedCopyName(StatisticsFile))));
        EXPECT_EQ(Stored().ForMode(2)->Played, 1u);
        const std::vector<std::string> shown = headless::MessagesShown();
        // Fatal, since the next check reads shown[0].
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("The file of your statistics, \"stats.dat\", was damaged"), std::string::npos)
            << shown[0];
        w_->Destroy();
        // The window deletes itself in Destroy, and TearDown would otherwise read its handle.
        w_ = nullptr;
    }
}

}  // namespace
}  // namespace brixel::test
