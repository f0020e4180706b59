// The screen that asks for a board number: what the field takes, what Ok
// deals or refuses, and the keyboard.

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "engine/oedit.h"
#include "rules/deal.h"
#include "screens/wndboardnumber.h"
#include "screentest.h"

namespace brixel::test {
namespace {

// Each test gets the base class's game and headless window system, plus the clip for the edit
// field, written before a dialog is opened.
class BoardNumberTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        WriteClip("CLP/EDIT/edit.clp", 1, 260, 30);
    }

    OWndBoardNumber* OpenDialog() {
        return Open<OWndBoardNumber>(400, 350, [](OWndBoardNumber&) {});
    }

    // Sends the key down and up, then runs the waiting messages, so the effect can be checked on
    // return. It takes a handle because a key may close the dialog; callers copy the handle first
    // and use it afterwards with IsOpen.
    static void Press(platform::WindowHandle h, std::uint32_t key) {
        headless::Key(h, key, true);
        headless::Key(h, key, false);
        headless::DispatchPending();
    }
};

TEST_F(BoardNumberTest, OpensWithTheCurrentNumberSelectedSoTypingReplacesIt) {
    // The number of the game in progress is what the field shows when the dialog opens.
    ASSERT_TRUE(game_->PlayBoard(1234567));
    OWndBoardNumber* w = OpenDialog();
    EXPECT_EQ(w->NumberField->GetCaption(), "1234567");
    EXPECT_EQ(w->FocusControl, w->NumberField);
    EXPECT_EQ(w->EnterButton, w->OkButton);
    EXPECT_EQ(w->EscapeButton, w->CancelButton);
    EXPECT_EQ(w->OkButton->GetCaption(), "Ok");
    EXPECT_EQ(w->CancelButton->GetCaption(), "Cancel");
    // One character without any prior deletion: had the preset not been selected, its digits would
    // still be there beside the 5.
    headless::Char(w->Handle, '5');
    EXPECT_EQ(w->NumberField->GetCaption(), "5");
}

TEST_F(BoardNumberTest, OkDealsAValidNumberAndRefusesTheRest) {
    struct Case {
        const char* what;
        std::string typed;        // after the preset number is removed
        std::uint32_t dealt;      // 0: refused, the dialog stays
        const char* shownField;   // what the field holds once typed
        const char* problem;
    };
    const std::string range = "Board numbers run from 1 to 999 999 999.";
    // The field drops anything but digits, so "4a-2 ." leaves 42, and it stops at ten digits. Ten
    // is one more than the largest number has: with room for only nine, 1000000000 would be cut to
    // 100000000, a valid board the user did not ask for.
    const Case cases[] = {
        {"a number", "42", 42, "42", ""},
        {"leading zeros", "000123", 123, "000123", ""},
        {"the largest", "999999999", 999999999, "999999999", ""},
        {"letters and signs are not typed", "4a-2 .", 42, "42", ""},
        {"empty", "", 0, "", "Type a board number."},
        {"zero", "0", 0, "0", range.c_str()},
        {"one past the largest", "1000000000", 0, "1000000000", range.c_str()},
        {"digits past ten are not typed", "123456789012", 0, "1234567890", range.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shared::GameMode = GameMode::Simple;
        ASSERT_TRUE(game_->PlayBoard(77));
        // Changed after the deal, so the running game stays Simple while the next one would be
        // Computer. The mode then tells a new deal from the kept game.
        shared::GameMode = GameMode::Computer;
        OWndBoardNumber* w = OpenDialog();
        const platform::WindowHandle h = w->Handle;
        Press(h, platform::KeyBack);  // removes the selected number
        for (const char ch : c.typed) headless::Char(h, static_cast<std::uint8_t>(ch));
        EXPECT_EQ(w->NumberField->GetCaption(), c.shownField);
        Press(h, platform::KeyReturn);
        if (c.dealt != 0) {
            EXPECT_FALSE(IsOpen(h));
            EXPECT_EQ(game_->Game().State().BoardNumber, c.dealt);
            EXPECT_EQ(game_->Game().State().Mode, GameMode::Computer);
            // The dialog has closed here, so the checks on its controls below apply to refused
            // input only.
            continue;
        }
        ASSERT_TRUE(IsOpen(h));
        EXPECT_EQ(w->ProblemText->GetText(), c.problem);
        EXPECT_EQ(game_->Game().State().BoardNumber, 77u) << "the game in progress stays";
        EXPECT_EQ(game_->Game().State().Mode, GameMode::Simple);
        // The field keeps the focus for the correction.
        EXPECT_EQ(w->FocusControl, w->NumberField);
        // Closes the refused dialog, so the next case starts without one open.
        Press(h, platform::KeyEscape);
        EXPECT_FALSE(IsOpen(h));
    }
}

TEST_F(BoardNumberTest, EscapeAndCancelKeepTheGame) {
    ASSERT_TRUE(game_->PlayBoard(9));
    const std::int32_t score = game_->Game().State().PlayerScore;
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "Escape" : "Cancel");
        OWndBoardNumber* w = OpenDialog();
        const platform::WindowHandle h = w->Handle;
        // An unconfirmed entry: if leaving the dialog dealt it after all, the board number would
        // be 5 and not 9.
        headless::Char(h, '5');
        if (byKey)
            Press(h, platform::KeyEscape);
        else
            Click(w, w->CancelButton);
        EXPECT_FALSE(IsOpen(h));
        EXPECT_EQ(game_->Game().State().BoardNumber, 9u);
        EXPECT_EQ(game_->Game().State().PlayerScore, score);
    }
}

TEST_F(BoardNumberTest, TodayPlaysTodaysBoardInTheCurrentMode) {
    // Two dates with their boards (rules/daily.h), each dealt as a new game
    // by "Today" whatever the field holds; a system without a date is told.
    const struct {
        // Handed to the headless system as its date; 0, 0, 0 is no calendar day and plays the
        // system without one.
        int year, month, day;
        std::uint32_t board;  // 0: refused
    } cases[] = {{2027, 1, 4, 417533076}, {2024, 2, 29, 364176731}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        headless::SetToday(c.year, c.month, c.day);
        shared::GameMode = GameMode::Simple;
        ASSERT_TRUE(game_->PlayBoard(77));
        // As the running game was dealt in Simple, finding Advanced afterwards proves that a new
        // game took the current mode.
        shared::GameMode = GameMode::Advanced;
        OWndBoardNumber* w = OpenDialog();
        const platform::WindowHandle h = w->Handle;
        // Puts 5 in the field, so a deal that read the field instead of the date would show as
        // board 5.
        headless::Char(h, '5');
        EXPECT_EQ(w->TodayButton->GetCaption(), "Today");
        Click(w, w->TodayButton);
        if (c.board != 0) {
            EXPECT_FALSE(IsOpen(h));
            EXPECT_EQ(game_->Game().State().BoardNumber, c.board);
            EXPECT_EQ(game_->Game().State().Mode, GameMode::Advanced);
            std::int8_t dealt[BoardCells] = {};
            // Deals the board a second time to compare the cells themselves, not just the number
            // the game reports.
            DealBoard(c.board, dealt);
            EXPECT_TRUE(std::equal(std::begin(dealt), std::end(dealt), game_->Game().State().Position.Board));
            continue;
        }
        ASSERT_TRUE(IsOpen(h));
        EXPECT_EQ(w->ProblemText->GetText(), "This device does not tell today's date.");
        EXPECT_EQ(game_->Game().State().BoardNumber, 77u) << "the game in progress stays";
        Press(h, platform::KeyEscape);
    }
}

TEST_F(BoardNumberTest, AStartRequestNamesTodaysBoardOrANumberOrSaysWhyNot) {
    headless::SetToday(2027, 1, 4);
    const std::string range = "Board numbers run from 1 to 999 999 999.";
    const std::string instead = " A new board is dealt instead.";
    // Only lower-case "today" is the keyword; "Today" is refused like any other text. In the
    // message a long request is cut to its first 20 characters and "...", and the byte E9 and the
    // line break each become "?".
    const struct {
        std::string request;
        std::uint32_t board;  // 0: none
        std::string why;
    } cases[] = {
        {"today", 417533076, ""},
        {"42", 42, ""},
        {"999999999", 999999999, ""},
        {"0", 0, "The address asks for board \"0\", which is not a board number. " + range + instead},
        {"12a", 0, "The address asks for board \"12a\", which is not a board number. " + range + instead},
        {"Today", 0, "The address asks for board \"Today\", which is not a board number. " + range + instead},
        {"1234567890123456789012345", 0,
         "The address asks for board \"12345678901234567890...\", which is not a board number. " + range + instead},
        {"\xE9\n", 0, "The address asks for board \"??\", which is not a board number. " + range + instead},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        // Old text in the argument shows that a successful read empties it and a refusal replaces
        // it.
        std::string why = "stale";
        // 0 can stand for "none" because it is never a valid board number.
        EXPECT_EQ(ReadStartBoard(c.request, why).value_or(0), c.board);
        EXPECT_EQ(why, c.why);
    }
    // 2027 is not a leap year, so this date does not exist and is refused like a missing one.
    headless::SetToday(2027, 2, 29);
    std::string why;
    EXPECT_FALSE(ReadStartBoard("today", why));
    EXPECT_EQ(why, "This device does not tell today's date." + instead);
}

TEST(ReadBoardNumber, GivesTheNumberOrWhyNot) {
    // Leading zeros do not count, so "0001" gives 1. The long row of nines is far beyond 64 bits
    // and must be refused, not wrapped round into some valid number.
    const struct {
        const char* digits;
        std::uint32_t number;  // 0: refused
    } cases[] = {{"1", 1},     {"0001", 1},        {"999999999", 999999999}, {"", 0},
                 {"0", 0},     {"1000000000", 0}, {"99999999999999999999999", 0}, {"12a", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        std::string why = "stale";
        const std::optional<std::uint32_t> read = ReadBoardNumber(c.digits, why);
        EXPECT_EQ(read.value_or(0), c.number);
        // The reason is empty exactly when a number was read, so callers may test either one.
        EXPECT_EQ(why.empty(), c.number != 0);
    }
}

}  // namespace
}  // namespace brixel::test
