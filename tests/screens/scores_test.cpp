// The top-ten screen and the question that clears a mode's records.

#include <string>
#include <vector>

#include "engine/obitmap.h"
#include "fsio/fileio.h"
#include "screens/wndscores.h"
#include "screens/wndscoresclear.h"
#include "screentest.h"

namespace brixel::test {
namespace {

// The three label bitmaps differ in width, 101, 102 and 103, so a test can tell from the size
// alone which one a screen has loaded.
class ScoresTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        WriteBmp("CLP/LABELS/top10_c.bmp", 101, 21);
        WriteBmp("CLP/LABELS/top10_r.bmp", 102, 22);
        WriteBmp("CLP/LABELS/top10_t.bmp", 103, 23);
    }

    // The mode is handed over as text, which lets a test try "0" or an empty string too. The
    // positions checked below count on this 450 x 500 window.
    OWndScores* OpenScores(const std::string& mode) {
        return Open<OWndScores>(450, 500, [&](OWndScores& w) { w.ModeText = mode; });
    }

    // The rows as "name/score", empty rows left out.
    static std::vector<std::string> Rows(const OWndScores* w) {
        std::vector<std::string> out;
        for (int i = 0; i < OWndScores::Rows; ++i) {
            const std::string name = w->NameTexts[i]->GetText();
            const std::string score = w->ScoreTexts[i]->GetText();
            // A row is left out only when both texts are empty. One with just a name or just a
            // score still comes through, as "name/" or "/score", and makes the comparison fail.
            if (!name.empty() || !score.empty()) out.push_back(name + "/" + score);
        }
        return out;
    }

    // The clearing question's buttons, at their places in a 400 x 350 window.
    static void ClickQuestion(platform::WindowHandle h, bool ok) {
        // The two buttons lie 10 to either side of the middle, x = 200, and their lower edge is 14
        // above the bottom. Adding or taking half a button's size gives the centre, where the
        // click goes.
        const int x = ok ? 200 - 10 - kButtonW / 2 : 200 + 10 + kButtonW / 2;
        const int y = 350 - 14 - kButtonH / 2;
        headless::MovePointer(h, x, y);
        headless::Button(h, kLeft, true, x, y);
        headless::Button(h, kLeft, false, x, y);
        // The pointer events have to be dispatched before a caller can look at what the click did.
        headless::DispatchPending();
    }
};

// The records are stored in rising order, so the list has to sort them. The other mode's scores
// are each 50 higher, up to 1250 against 1200, so one slipping through would show among the rows.
// Of the twelve, p1 and p2 fall off the end.
TEST_F(ScoresTest, ListsTheTenBestRecordsOfTheShownModeBestFirst) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 12; ++i) {
        // A record is one line of four fields parted by tabs: date, name, mode and score.
        lines.push_back("2001-10-5\tp" + std::to_string(i) + "\t2\t" + std::to_string(i * 100));
        lines.push_back("2001-10-5\tother" + std::to_string(i) + "\t1\t" + std::to_string(i * 100 + 50));
    }
    StoreRecords(lines);

    OWndScores* w = OpenScores("2");
    EXPECT_EQ(Rows(w), (std::vector<std::string>{"p12/1200", "p11/1100", "p10/1000", "p9/900",
                                                 "p8/800", "p7/700", "p6/600", "p5/500",
                                                 "p4/400", "p3/300"}));
    // Showing the list changes nothing in the file.
    EXPECT_EQ(StoredRecords().size(), 24u);
}

TEST_F(ScoresTest, FewerRecordsLeaveTheLastRowsEmpty) {
    // Zero and negative scores are real records and are ranked as such, 0 above -20. The best
    // score here, cid's 5, belongs to mode 2 and must stay out.
    StoreRecords({"2001-1-1\tann\t3\t-20", "2001-1-1\tbob\t3\t0", "2001-1-1\tcid\t2\t5"});
    OWndScores* w = OpenScores("3");
    EXPECT_EQ(Rows(w), (std::vector<std::string>{"bob/0", "ann/-20"}));
    EXPECT_EQ(w->NameTexts[2]->GetText(), "");
}

TEST_F(ScoresTest, WideNamesAndScoresAreNarrowedAndStayCentred) {
    const std::string longName(30, 'N');          // 270 wide
    // Six bytes in all, since the space ends the last hex escape. The expected width of 6
    // characters below rests on that.
    const std::string bytes = "\x7f\x80\xff ~!";  // any bytes from 32 up are shown as they are
    StoreRecords({"2001-1-1\t" + longName + "\t2\t-2147483648",  // 11 characters: 99 wide
                  "2001-1-1\tBob\t2\t2000000000", "2001-1-1\t" + bytes + "\t2\t7"});
    OWndScores* w = OpenScores("2");

    struct Case {
        const OText* text;
        std::string shown;
        double width;
        double centreX;
    };
    // Rows follow the score, not the stored order: Bob with 2000000000, then the odd bytes with 7,
    // then the long name with the lowest 32-bit value. Texts that fit keep 9 per character, while
    // the last row's name and score are squeezed to the column's width.
    const Case cases[] = {
        {w->NameTexts[0], "Bob", 3 * kCharW, 170},
        {w->ScoreTexts[0], "2000000000", 10 * kCharW, 318},
        {w->NameTexts[1], bytes, 6.0 * kCharW, 170},
        {w->NameTexts[2], longName, OWndScores::NameWidth, 170},
        {w->ScoreTexts[2], "-2147483648", OWndScores::ScoreWidth, 318},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Narrowing changes only the drawn width. The text stays whole, the height stays one cell
        // and the centre stays on its column.
        EXPECT_EQ(c.text->GetText(), c.shown);
        EXPECT_EQ(c.text->Size.x, c.width);
        EXPECT_EQ(c.text->Size.y, kCellH);
        EXPECT_DOUBLE_EQ(Centre(c.text).first, c.centreX);
    }
    // Rows are 33 apart and the first is centred at 100, so the third lies at 166.
    EXPECT_DOUBLE_EQ(Centre(w->NameTexts[2]).second, 100 + 33 * 2);
}

TEST_F(ScoresTest, EachModeShowsItsOwnLabel) {
    struct Case {
        std::string mode;
        double width;  // of the label centred on (225, 42); 0: an empty bitmap
    };
    // Modes without a label still leave one bitmap on the screen, of width 0, which is why the
    // count below is 1 for these cases too.
    for (const Case& c : {Case{"1", 101}, Case{"2", 102}, Case{"3", 103}, Case{"0", 0},
                          Case{"", 0}}) {
        SCOPED_TRACE("mode text '" + c.mode + "'");
        OWndScores* w = OpenScores(c.mode);
        std::vector<const OBitmap*> labels;
        // Picks out the plain bitmaps and passes over the texts, so that only the label is left to
        // measure.
        for (const OGraph* g : w->Graphs)
            if (dynamic_cast<const OBitmap*>(g) && !dynamic_cast<const OText*>(g))
                labels.push_back(static_cast<const OBitmap*>(g));
        // Has to stop the test on a mismatch, because labels[0] is read next.
        ASSERT_EQ(labels.size(), 1u);  // no background art in this test
        EXPECT_EQ(labels[0]->Size.x, c.width);
        if (c.width > 0) {
            EXPECT_DOUBLE_EQ(Centre(labels[0]).first, 225);
            EXPECT_DOUBLE_EQ(Centre(labels[0]).second, 42);
        }
        w->Destroy();
        // Takes the destroyed screen off the end of the fixture's list before the next round opens
        // another.
        opened_.pop_back();
    }
}

TEST_F(ScoresTest, CloseAndClearFlankTheStatisticsButton) {
    OWndScores* w = OpenScores("2");
    // Dividing by 2.0 keeps a half pixel if the button's width is odd. The neighbours are one
    // button width and a gap of 10 to each side.
    const double middle = (450 - kButtonW) / 2.0;
    EXPECT_DOUBLE_EQ(w->StatsButton->Absolute.x, middle);
    EXPECT_DOUBLE_EQ(w->CloseButton->Absolute.x, middle - kButtonW - 10);
    EXPECT_DOUBLE_EQ(w->ClearButton->Absolute.x, middle + kButtonW + 10);
    EXPECT_DOUBLE_EQ(w->CloseButton->Absolute.y, 500 - kButtonH - 14);
    EXPECT_EQ(w->CloseButton->GetCaption(), "Close");
    EXPECT_EQ(w->ClearButton->GetCaption(), "Clear");
}

TEST_F(ScoresTest, OpensOverTheGameScreenAndCloseGivesItBack) {
    OWndScores* w = OpenScores("2");
    // The handle is copied first because the screen is not to be touched once Close has been
    // clicked.
    const platform::WindowHandle h = w->Handle;
    EXPECT_TRUE(game_->ModalBlocked);
    EXPECT_FALSE(platform::IsWindowEnabled(game_->Handle));
    Click(w, w->CloseButton);
    EXPECT_FALSE(IsOpen(h));
    EXPECT_FALSE(game_->ModalBlocked);
    EXPECT_TRUE(platform::IsWindowEnabled(game_->Handle));
}

TEST_F(ScoresTest, ClearingOneModeKeepsTheOthers) {
    StoreRecords({"2001-1-1\ta\t1\t10", "2001-1-1\tb\t2\t20", "2001-1-1\tc\t3\t30",
                  "2001-1-1\td\t2\t40"});
    OWndScores* w = OpenScores("2");
    Click(w, w->ClearButton);
    // The question is the window opened last. The assertion below catches a click that opened
    // nothing, where this would still be the score screen.
    const platform::WindowHandle question = headless::LastWindow();
    ASSERT_NE(question, w->Handle);
    // The question blocks the score screen while the game screen stays blocked beneath it, so only
    // the top window takes input.
    EXPECT_TRUE(w->ModalBlocked);
    EXPECT_TRUE(game_->ModalBlocked);

    ClickQuestion(question, true);
    EXPECT_FALSE(IsOpen(question));
    EXPECT_FALSE(w->ModalBlocked);
    // Both records of mode 2 are gone, and the two that remain read back with the higher score
    // first, although a was stored before c.
    EXPECT_EQ(StoredRecords(), (std::vector<std::string>{"c/3/30", "a/1/10"}));
    // The open screen empties its rows at once, without being opened again.
    EXPECT_TRUE(Rows(w).empty());

    Click(w, w->CloseButton);
    EXPECT_EQ(Rows(OpenScores("1")), (std::vector<std::string>{"a/10"}));
}

TEST_F(ScoresTest, CancelOnTheQuestionChangesNothing) {
    StoreRecords({"2001-1-1\ta\t2\t10", "2001-1-1\tb\t1\t20"});
    // The raw bytes are compared, so even rewriting the same records in another form would count
    // as a change.
    const std::string before = ReadBytes("table.dat");
    OWndScores* w = OpenScores("2");
    Click(w, w->ClearButton);
    const platform::WindowHandle question = headless::LastWindow();
    ClickQuestion(question, false);
    EXPECT_FALSE(IsOpen(question));
    EXPECT_EQ(ReadBytes("table.dat"), before);
    EXPECT_EQ(Rows(w), (std::vector<std::string>{"a/10"}));
}

// A clearing that cannot be stored leaves the file and the rows as they
// were, and says why.
TEST_F(ScoresTest, AClearingThatCannotWriteLeavesTheFileAsItWas) {
    StoreRecords({"2001-1-1\ta\t2\t10", "2001-1-1\tb\t1\t20"});
    const std::string before = ReadBytes("table.dat");
    // The file is replaced through a temporary beside it; a directory in its
    // way makes the write fail, even for a privileged user.
    std::filesystem::create_directory(fsio::ProcessTempName("table.dat"));
    OWndScores* w = OpenScores("2");
    headless::ClearCalls();
    Click(w, w->ClearButton);
    ClickQuestion(headless::LastWindow(), true);
    EXPECT_EQ(ReadBytes("table.dat"), before);
    // The rows must still show the record that remains in the file, so they cannot be emptied
    // before the write has succeeded.
    EXPECT_EQ(Rows(w), (std::vector<std::string>{"a/10"}));
    const std::vector<std::string> shown = headless::MessagesShown();
    ASSERT_EQ(shown.size(), 1u);
    // Only the opening words are fixed, since the reason that follows depends on the system. The
    // whole message is printed if the check fails.
    EXPECT_EQ(shown[0].rfind("The records could not be cleared: ", 0), 0u) << shown[0];
}

TEST_F(ScoresTest, DamagedFilesShowWhatCanBeRead) {
    // Lines with too few or too many fields are skipped.
    TScoresTable table;
    // Written through the table's own writer, so the damage lies in single lines and not in the
    // file as a whole. The second line has three fields and the third has five. Their scores, 60
    // and 70, would stand above 50 if they were let in.
    table.WriteProtected("table.dat",
                         "2001-1-1\tgood\t2\t50\nbroken\t2\t60\n2001-1-1\tx\t2\t70\textra\n"
                         "2001-1-1\talso good\t2\t40\n");
    EXPECT_EQ(Rows(OpenScores("2")), (std::vector<std::string>{"good/50", "also good/40"}));

    // Here the file itself is unreadable. The screen still opens, with empty rows, and the CRC
    // message goes to standard output, so the capture has to be running while the screen opens.
    WriteFile("table.dat", Noise());
    ::testing::internal::CaptureStdout();
    OWndScores* w = OpenScores("2");
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Rows(w).empty());
    EXPECT_NE(out.find("CRC error! "), std::string::npos) << out;
}

// A missing file counts as an empty list, and merely looking at the scores must not create one.
TEST_F(ScoresTest, NoRecordsFileShowsEmptyRows) {
    EXPECT_TRUE(Rows(OpenScores("2")).empty());
    EXPECT_FALSE(std::filesystem::exists("table.dat"));
}

}  // namespace
}  // namespace brixel::test
