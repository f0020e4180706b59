// The result screen: the name prefill, storing a record and cancelling.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/obitmap.h"
#include "engine/oedit.h"
#include "engine/otext.h"
#include "fsio/fileio.h"
#include "screens/wndresult.h"
#include "screentest.h"
#include "uikit/wndlayout.h"

namespace brixel::test {
namespace {

// Plays out the result screen from opening to answer, then checks the records file, the remembered
// name and the messages shown. Answer opens the screen with a score and a mode, types a name if
// one is given, clicks Ok or Cancel and returns the name first suggested. LastPlayerName and
// table.dat carry over from one opened screen to the next within a test, so loops over cases reset
// them where a case must start fresh, while some steps rely on the carry-over. Other tests set
// hints or the outcome against the computer directly and check which controls and lines the screen
// then has.
class ResultTest : public ScreenTest {
protected:
    static constexpr int kFieldW = 260;
    static constexpr int kFieldH = 30;

    void SetUp() override {
        ScreenTest::SetUp();
        // The art gets known sizes because the layout test works its positions out from them, such
        // as the 90 wide result label and the 120 x 30 name label.
        WriteClip("CLP/EDIT/edit.clp", 1, kFieldW, kFieldH);
        WriteBmp("CLP/LABELS/congrat.bmp", 200, 40);
        WriteBmp("CLP/LABELS/result.bmp", 90, 24);
        WriteBmp("CLP/LABELS/yourname.bmp", 120, 30);
    }

    OWndResult* OpenResult(std::int32_t score, std::int32_t mode) {
        return Open<OWndResult>(400, 350, [&](OWndResult& w) {
            w.Score = score;
            w.Mode = mode;
        });
    }

    // Replaces the name field's text by typing: focus, End, Backspace over
    // every character, then the new characters.
    static void TypeName(OWndResult* w, const std::string& name) {
        const platform::WindowHandle h = w->Handle;
        // A freshly opened screen has the field focused already; End then drops the selection of
        // the suggested name.
        if (w->FocusControl != w->NameField) w->SetFocusControl(w->NameField);
        headless::Key(h, platform::KeyEnd, true);
        headless::Key(h, platform::KeyEnd, false);
        // The count is taken once, before the loop, as the caption shrinks while the loop runs.
        for (std::size_t i = w->NameField->GetCaption().size(); i > 0; --i) {
            headless::Key(h, platform::KeyBack, true);
            headless::Key(h, platform::KeyBack, false);
        }
        // Without the cast a byte such as 0xE9 could reach Char as -23 where char is signed,
        // instead of 233.
        for (char c : name) headless::Char(h, static_cast<std::uint8_t>(c));
    }

    // Opens a result screen, optionally types a name, and answers it.
    // Returns the name the field showed when the screen opened.
    std::string Answer(std::int32_t score, std::int32_t mode, const std::string* typed, bool ok) {
        OWndResult* w = OpenResult(score, mode);
        const std::string shown = w->NameField->GetCaption();
        // A null typed leaves the suggestion as it is; a pointer to an empty string empties the
        // field. The suggestion was read above, so the edit does not change what is returned.
        if (typed) TypeName(w, *typed);
        const platform::WindowHandle h = w->Handle;
        Click(w, ok ? w->OkButton : w->CancelButton);
        EXPECT_FALSE(IsOpen(h));
        return shown;
    }

    // Whether the congratulation label (the test art's 200 x 40) is shown,
    // centred on (200, 50).
    static bool Congratulates(OWndResult* w) {
        // The label is known by its size and its vertical centre: a top at 30 gives 30 + 40 / 2 =
        // 50.
        for (OGraph* g : w->Graphs)
            if (dynamic_cast<OBitmap*>(g) && g->Size.x == 200 && g->Size.y == 40 &&
                g->Absolute.y + g->Size.y / 2 == 50)
                return true;
        return false;
    }
};

TEST_F(ResultTest, TheNameFieldFollowsTheLastConfirmedName) {
    // Fields are date, name, mode and score, split by tabs. In mode 1 "best one" leads with 90
    // against 10, so it is the name to suggest.
    StoreRecords({"2001-1-1\tlow one\t1\t10", "2001-1-1\tbest one\t1\t90",
                  "2001-1-1\tsimple\t2\t500"});
    const std::string zed = "Zed";
    const std::string edited = "never stored";
    const std::string empty;

    struct Step {
        const char* what;
        bool restart;  // the program starts again: no name confirmed yet
        std::int32_t score;
        std::int32_t mode;
        const std::string* typed;
        bool ok;
        std::string shown;
    };
    // The steps build on each other. Zed is confirmed in the third and stays suggested until the
    // sixth confirms an empty name; the seventh then falls back on the best record of mode 2,
    // "simple" with 500.
    const Step steps[] = {
        {"no record of mode 3", true, 100, 3, nullptr, false, "Your Name"},
        {"the best record of mode 1", true, 100, 1, nullptr, false, "best one"},
        {"the prefill stays in any mode", false, 200, 2, &zed, true, "best one"},
        {"the confirmed name whatever the mode", false, 100, 3, nullptr, false, "Zed"},
        {"cancel after editing", false, 100, 2, &edited, false, "Zed"},
        {"the edit was not kept", false, 300, 2, &empty, true, "Zed"},
        {"an empty name prefills from the records again", false, 150, 2, nullptr, true,
         "simple"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.restart) LastPlayerName.clear();
        EXPECT_EQ(Answer(s.score, s.mode, s.typed, s.ok), s.shown);
    }
    // Highest score first, whatever the mode. The three confirmed steps added 200, 300 and 150;
    // the cancelled ones added nothing.
    EXPECT_EQ(StoredRecords(),
              (std::vector<std::string>{"simple/2/500", "/2/300", "Zed/2/200", "simple/2/150",
                                        "best one/1/90", "low one/1/10"}));
    EXPECT_EQ(LastPlayerName, "simple");
}

TEST_F(ResultTest, OkStoresDateNameModeAndScoreAndCreatesTheFile) {
    struct Case {
        std::int32_t score;
        std::int32_t mode;
        std::string name;
    };
    // Zero and negative scores are stored like others. The last name takes in bytes on both sides
    // of the 7-bit limit, which have to survive saving and loading unchanged.
    const Case cases[] = {
        {1234, 2, "X"},
        {0, 1, "zero"},
        {-35, 3, "behind"},
        {7, 2, std::string(300, 'L')},             // any length
        {8, 2, "\x20\x7e\x7f\x80\xe9\xff tail"},  // any byte from 32 up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 20));
        // Without the old file, the one record found below shows that Ok created the file by
        // itself.
        std::filesystem::remove("table.dat");
        Answer(c.score, c.mode, &c.name, true);
        TScoresTable table;
        table.Load("table.dat");
        // Has to stop the test on failure, since begin() of an empty table must not be
        // dereferenced.
        ASSERT_EQ(table.AllRecords().size(), 1u);
        const auto& [score, rec] = *table.AllRecords().begin();
        EXPECT_EQ(score, c.score);
        EXPECT_EQ(rec.name, c.name);
        EXPECT_EQ(rec.mode, std::to_string(c.mode));
        EXPECT_EQ(rec.date, TodayText());
    }
}

TEST_F(ResultTest, FirstResultWithoutRecordsIsStoredAsYourName) {
    Answer(55, 2, nullptr, true);
    EXPECT_EQ(StoredRecords(), (std::vector<std::string>{"Your Name/2/55"}));
}

TEST_F(ResultTest, CancelStoresNothing) {
    StoreRecords({"2001-1-1\ta\t2\t10"});
    const std::string before = ReadBytes("table.dat");
    const std::string typed = "someone";
    Answer(99, 2, &typed, false);
    EXPECT_EQ(ReadBytes("table.dat"), before);
    EXPECT_EQ(LastPlayerName, "a");  // the prefill, not the edit
}

// A game played with hints is not stored: the screen says so, asks for no
// name and closes with its one Ok, Enter or Escape.
TEST_F(ResultTest, AGamePlayedWithHintsSaysItIsNotEnteredAndHasOneOk) {
    StoreRecords({"2001-1-1\ta\t2\t10"});
    const std::string before = ReadBytes("table.dat");
    struct Case {
        std::int32_t hints;
        std::uint32_t key;  // 0: a click on Ok
        const char* line;
    };
    const Case cases[] = {{1, 0, "Not entered in the records: a hint was used"},
                          {3, platform::KeyReturn, "Not entered in the records: 3 hints were used"},
                          {2, platform::KeyEscape, "Not entered in the records: 2 hints were used"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hints);
        // A known name, to show that closing this screen leaves the remembered one alone.
        LastPlayerName = "Kept";
        OWndResult* w = Open<OWndResult>(400, 350, [&](OWndResult& r) {
            r.Score = 5000;
            r.Mode = 2;
            r.HintsUsed = c.hints;
        });
        ASSERT_NE(w->HintsText, nullptr);
        EXPECT_EQ(w->HintsText->GetText(), c.line);
        EXPECT_FALSE(Congratulates(w));
        ASSERT_NE(w->HeadingText, nullptr);
        EXPECT_EQ(w->HeadingText->GetText(), "Game over");
        EXPECT_EQ(w->NameField, nullptr);
        EXPECT_EQ(w->CancelButton, nullptr);
        EXPECT_EQ(w->Controls, (std::vector<OControl*>{w->OkButton, w->ShareButton}));
        // As the sole answer, Ok is centred, with its lower edge 14 above the foot of the screen.
        EXPECT_DOUBLE_EQ(w->OkButton->Absolute.x, (400 - kButtonW) / 2.0);
        EXPECT_DOUBLE_EQ(w->OkButton->Absolute.y, 350 - kButtonH - 14);
        EXPECT_EQ(w->ScoreText->GetText(), "5000");
        const platform::WindowHandle h = w->Handle;
        if (c.key) {
            headless::Key(h, c.key, true);
            headless::Key(h, c.key, false);
            // After a key the window goes when pending messages are dispatched, so this comes
            // before asking whether it is open.
            headless::DispatchPending();
        } else {
            Click(w, w->OkButton);
        }
        EXPECT_FALSE(IsOpen(h));
        EXPECT_EQ(ReadBytes("table.dat"), before);
        EXPECT_EQ(LastPlayerName, "Kept");
    }
    OWndResult* plain = OpenResult(5000, 2);
    EXPECT_EQ(plain->HintsText, nullptr);
    EXPECT_EQ(plain->HeadingText, nullptr);
    EXPECT_TRUE(Congratulates(plain));
    EXPECT_NE(plain->CancelButton, nullptr);
}

// A "Computer" game's screen says who won by how much; the player is
// congratulated unless the computer won. The other modes have no such line.
TEST_F(ResultTest, AComputerGameSaysWhoWon) {
    struct Case {
        ComputerOutcome outcome;
        std::int32_t player, computer;
        const char* line;  // nullptr: none
        bool congratulates;
    };
    // The winner's points come first, so 120 against 5678 reads "5678 to 120". A draw still counts
    // for the congratulation.
    const Case cases[] = {
        {ComputerOutcome::PlayerWon, 4567, 2345, "You won 4567 to 2345", true},
        {ComputerOutcome::ComputerWon, 120, 5678, "The computer won 5678 to 120", false},
        {ComputerOutcome::Draw, 300, 300, "A draw at 300 each", true},
        {ComputerOutcome::None, 0, 0, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "none");
        OWndResult* w = Open<OWndResult>(400, 350, [&](OWndResult& r) {
            r.Score = c.player;
            r.Mode = c.outcome == ComputerOutcome::None ? 2 : 3;
            r.Outcome = c.outcome;
            r.PlayerPoints = c.player;
            r.ComputerPoints = c.computer;
        });
        EXPECT_EQ(Congratulates(w), c.congratulates);
        EXPECT_EQ(w->HeadingText != nullptr, !c.congratulates);
        if (!c.line) {
            EXPECT_EQ(w->OutcomeText, nullptr);
        } else {
            ASSERT_NE(w->OutcomeText, nullptr);
            EXPECT_EQ(w->OutcomeText->GetText(), c.line);
        }
        // A game without hints is stored as always.
        ASSERT_NE(w->NameField, nullptr);
        Click(w, w->OkButton);
    }
    // The table is not cleared between cases, so one record for each of the four adds up, the lost
    // game included.
    EXPECT_EQ(StoredRecords().size(), 4u);
}

// With the real fonts, the longest lines stay on the screen's card and
// clear of its neighbours: six-digit scores, two-digit hint counts.
TEST_F(ResultTest, TheLongestLinesFitTheScreen) {
    headless::SetFixedTextMetrics(0, 0);
    for (const ComputerOutcome outcome : {ComputerOutcome::ComputerWon, ComputerOutcome::PlayerWon}) {
        for (const std::int32_t hints : {0, 12}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(outcome)) + " " + std::to_string(hints));
            OWndResult* w = Open<OWndResult>(400, 350, [&](OWndResult& r) {
                // The score is the two point counts together, 999999 + 999999, which makes the
                // score row seven digits wide as well.
                r.Score = 1999998;
                r.Mode = 3;
                r.HintsUsed = hints;
                r.Outcome = outcome;
                r.PlayerPoints = 999999;
                r.ComputerPoints = 999999;
            });
            for (OText* t : {w->OutcomeText, w->HintsText, w->HeadingText, w->ScoreText}) {
                // A line that does not apply is null: without hints there is no hints line, for
                // one.
                if (!t) continue;
                EXPECT_GE(t->Absolute.x, 20) << t->GetText();
                EXPECT_LE(t->Absolute.x + t->Size.x, 380) << t->GetText();
            }
            // The outcome line lies between the score row and what follows.
            EXPECT_GE(w->OutcomeText->Absolute.y, w->ScoreText->Absolute.y + w->ScoreText->Size.y);
            // With a name field, the next thing below is the name label, 30 high and centred on
            // 160, so its top is at 145; with hints it is the hints line.
            const double next = w->NameField ? 160 - 30 / 2.0 : w->HintsText->Absolute.y;
            EXPECT_LE(w->OutcomeText->Absolute.y + w->OutcomeText->Size.y, next);
            Click(w, w->OkButton);
        }
    }
}

// A records file that cannot be read whole is kept beside the new one under
// its damaged name, the player is told where, and every record that could be
// read is stored again with the new one.
TEST_F(ResultTest, ADamagedRecordsFileIsKeptAsideAndThePlayerTold) {
    StoreRecords({"2001-1-1\tAnna\t1\t500", "2001-1-1\tBert\t1\t400"});
    const std::string whole = ReadBytes("table.dat");
    struct Case {
        const char* What;
        std::string Bytes;
        std::vector<std::string> Records;
    };
    // Noise and half a file give back no records, so the name is "Your Name". Flipping the lowest
    // bit of the last byte spoils the check but not the contents: both records come back, and
    // Anna, best with 500, is suggested for the new 300.
    const Case cases[] = {
        {"noise", Noise(), {"Your Name/1/300"}},
        {"cut to half", whole.substr(0, whole.size() / 2), {"Your Name/1/300"}},
        {"checksum off", whole.substr(0, whole.size() - 1) + static_cast<char>(whole.back() ^ 1),
         {"Anna/1/500", "Bert/1/400", "Anna/1/300"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::filesystem::remove("table.dat.damaged");
        LastPlayerName.clear();
        WriteFile("table.dat", c.Bytes);
        headless::ClearCalls();
        ::testing::internal::CaptureStdout();
        Answer(300, 1, nullptr, true);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(ReadBytes("table.dat.damaged"), c.Bytes);
        EXPECT_EQ(StoredRecords(), c.Records);
        const std::vector<std::string> shown = headless::MessagesShown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("\"table.dat\", was damaged"), std::string::npos) << shown[0];
        EXPECT_NE(shown[0].find("kept as \"table.dat.damaged\" in the folder " +
                                std::filesystem::current_path().string()),
                  std::string::npos)
            << shown[0];
    }
}

// A record that cannot be stored is reported once a run for each reason; the
// old file stays whole and the game goes on.
TEST_F(ResultTest, ARecordThatCannotBeStoredIsReportedOnce) {
    struct Case {
        const char* What;
        std::function<void()> Obstruct;
        const char* Message;
    };
    const Case cases[] = {
        {"a folder named table.dat",
         [] {
             // remove_all clears the records file the first time and, on the second call, the
             // folder made by the first.
             std::filesystem::remove_all("table.dat");
             std::filesystem::create_directory("table.dat");
         },
         "Your record could not be saved: a folder named \"table.dat\" stands in its place in the folder "},
#ifdef __linux__
        {"the disk full",
         [] { std::filesystem::create_symlink("/dev/full", fsio::ProcessTempName("table.dat")); },
         "Your record could not be saved: the disk is full."},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // What has been reported is remembered for the run; forgetting it lets this case report
        // its own reason.
        ForgetToldSaveFailures();
        std::filesystem::remove_all("table.dat");
        StoreRecords({"2001-1-1\tAnna\t1\t500"});
        c.Obstruct();
        // A folder has no bytes to compare, so before stays empty and the comparison is skipped
        // for that case.
        const std::string before = std::filesystem::is_regular_file("table.dat") ? ReadBytes("table.dat") : "";
        headless::ClearCalls();
        Answer(300, 1, nullptr, true);
        // The obstacle is set up again before the second save. For the full disk this needs the
        // first save to have removed its temporary name, as create_symlink throws when the name
        // exists.
        c.Obstruct();
        Answer(200, 1, nullptr, true);
        const std::vector<std::string> shown = headless::MessagesShown();
        ASSERT_EQ(shown.size(), 1u);
        // rfind from position 0 tests for a beginning, so the folder's path after the message need
        // not be spelt out.
        EXPECT_EQ(shown[0].rfind(c.Message, 0), 0u) << shown[0];
        if (!before.empty()) {
            EXPECT_EQ(ReadBytes("table.dat"), before);
        }
        EXPECT_FALSE(std::filesystem::exists("table.dat.damaged"));
        std::filesystem::remove(fsio::ProcessTempName("table.dat"));
    }
}

TEST_F(ResultTest, TabMovesFromTheNameFieldToShareThenOkThenCancel) {
    OWndResult* w = OpenResult(10, 2);
    const platform::WindowHandle h = w->Handle;
    // The screen opens with the name field focused.
    EXPECT_EQ(w->FocusControl, w->NameField);
    // The walk ends on the name field again, so four Tabs make one full round.
    const OControl* expected[] = {w->ShareButton, w->OkButton, w->CancelButton, w->NameField};
    for (const OControl* c : expected) {
        headless::Key(h, platform::KeyTab, true);
        headless::Key(h, platform::KeyTab, false);
        EXPECT_EQ(w->FocusControl, c);
    }
    // Back on Ok, Enter confirms.
    w->SetFocusControl(w->OkButton);
    headless::Key(h, platform::KeyReturn, true);
    headless::Key(h, platform::KeyReturn, false);
    headless::DispatchPending();
    EXPECT_FALSE(IsOpen(h));
    EXPECT_EQ(StoredRecords(), (std::vector<std::string>{"Your Name/2/10"}));
}

TEST_F(ResultTest, TheKeyboardAloneNamesAndStoresTheResult) {
    // The screen opens with the suggested name selected in a focused field:
    // what is typed first replaces it; Enter is Ok, Escape is Cancel.
    struct Case {
        const char* what;
        std::uint32_t firstKey;  // 0: none
        const char* typed;
        std::uint32_t answer;
        std::vector<std::string> stored;
    };
    // The suggestion is "Your Name", selected. Typing or Backspace replaces it whole; End drops
    // the selection and puts the caret behind it, so "!" gives "Your Name!".
    const Case cases[] = {
        {"typing replaces the suggestion", 0, "Ann", platform::KeyReturn, {"Ann/2/10"}},
        {"Backspace removes the whole suggestion", platform::KeyBack, "Bo", platform::KeyReturn,
         {"Bo/2/10"}},
        {"a caret move keeps the suggestion", platform::KeyEnd, "!", platform::KeyReturn,
         {"Your Name!/2/10"}},
        {"Enter with nothing typed stores the suggestion", 0, "", platform::KeyReturn,
         {"Your Name/2/10"}},
        {"Escape stores nothing", 0, "Cy", platform::KeyEscape, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With no remembered name and no records file, the suggestion is the same in each case and
        // the stored list holds just this case's record.
        LastPlayerName.clear();
        std::remove("table.dat");
        OWndResult* w = OpenResult(10, 2);
        const platform::WindowHandle h = w->Handle;
        if (c.firstKey) {
            headless::Key(h, c.firstKey, true);
            headless::Key(h, c.firstKey, false);
        }
        for (const char* p = c.typed; *p; ++p) headless::Char(h, static_cast<std::uint8_t>(*p));
        headless::Key(h, c.answer, true);
        headless::Key(h, c.answer, false);
        headless::DispatchPending();
        EXPECT_FALSE(IsOpen(h));
        EXPECT_EQ(StoredRecords(), c.stored);
    }
}

TEST_F(ResultTest, LayoutCentresTheScoreRowAndTheNameField) {
    OWndResult* w = OpenResult(12345, 2);  // 5 characters: 45 wide
    // 90 for the label, 45 for five characters of 9 and a gap of 5 make 140; the row starts at
    // (400 - 140) / 2 = 130 and the score at 225.
    const double total = 90 + 5 * kCharW + 5;
    const double labelX = (400 - total) / 2;
    EXPECT_EQ(w->ScoreText->GetText(), "12345");
    EXPECT_DOUBLE_EQ(w->ScoreText->Absolute.x, labelX + 90 + 5);
    EXPECT_DOUBLE_EQ(w->ScoreText->Absolute.y, 110 - kCellH / 2.0 + 1);
    EXPECT_EQ(w->ScoreText->Font.Weight, 800);
    EXPECT_EQ(w->ScoreText->Font.Colour, 0x1919FFu);
    // Name label 120 x 30 centred on (200, 160): its bottom is at 175.
    EXPECT_DOUBLE_EQ(w->NameField->Absolute.x, 200 - kFieldW / 2.0);
    // The label's bottom plus a gap of 5 puts the field at 180; half its 260 width puts its left
    // edge at 70.
    EXPECT_DOUBLE_EQ(w->NameField->Absolute.y, 175 + 5);
    EXPECT_EQ(w->NameField->Caption->Size.x, 225);
    EXPECT_EQ(w->NameField->Caption->Size.y, kCellH + 2);
    EXPECT_EQ(w->NameField->Caption->Font.Colour, EditFont().Colour);
    EXPECT_EQ(w->OkButton->Caption->Font.Colour, ButtonFont().Colour);
}

}  // namespace
}  // namespace brixel::test
