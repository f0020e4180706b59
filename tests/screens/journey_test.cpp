// The screens opened from the real game screen through its hooks: each opens
// over the game screen at once and holds it disabled and without ticks until
// it closes.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/oedit.h"
#include "screens/wndexit.h"
#include "screens/wndopen.h"
#include "screens/wndoptions.h"
#include "screens/wndresult.h"
#include "screens/wndscores.h"
#include "screentest.h"
#include "uikit/settings.h"

namespace brixel::test {
namespace {

// Drives whole visits from the game screen: a button click or a finished game opens a screen, the
// test answers it, and the game screen must then be as expected. SetUp wraps the installed openers
// so that the opened window lands in screen_, from where OpenFromGame casts it to the wanted type.
// GameTicks moves a fake clock on and tells whether the game screen took the tick, which is how
// the tests see it being held. The art and the openers have to be in place before the first click.
class JourneyTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        WriteOptionsArt();
        WriteClip("CLP/EDIT/edit.clp", 1, 260, 30);
        InstallScreenOpeners(SecondaryScreens);
        // Keep hold of every screen the game screen opens.
        for (ScreenOpener* hook : {&SecondaryScreens.Exit, &SecondaryScreens.Options,
                                   &SecondaryScreens.Scores, &SecondaryScreens.Result}) {
            *hook = [this, open = *hook](GameLink& game) {
                // open holds a copy of the installed opener, taken before the assignment replaces
                // it, so the wrapper calls the real one and not itself.
                OWindow* w = open(game);
                screen_ = w;
                opened_.emplace_back(w, w->Handle);
                return w;
            };
        }
    }

    void TearDown() override {
        ScreenTest::TearDown();
        SecondaryScreens = {};
    }

    // Clicks a game screen button; returns the screen it opened.
    template <typename W>
    W* OpenFromGame(OControl* button) {
        // Cleared first, so that a click that opens nothing gives null here and not the screen of
        // an earlier click.
        screen_ = nullptr;
        Click(game_, button);
        auto* w = dynamic_cast<W*>(screen_);
        EXPECT_NE(w, nullptr);
        return w;
    }

    // One tick pass at the next 1/12 s; true when the game screen took it.
    bool GameTicks() {
        now_ += 100;
        headless::SetNow(now_);
        // The clock goes 1100, 1200 and so on; a changed LastTick shows that the game screen took
        // part in the pass.
        const std::uint32_t before = game_->LastTick;
        RunTickPass(now_);
        return game_->LastTick != before;
    }

    OWindow* screen_ = nullptr;
    std::uint32_t now_ = 1000;
};

TEST_F(JourneyTest, EachScreenHoldsTheGameScreenUntilItCloses) {
    struct Case {
        const char* name;
        std::function<OWindow*()> open;
        std::function<void(OWindow*)> close;
    };
    const Case cases[] = {
        {"scores", [&] { return OpenFromGame<OWndScores>(game_->ScoresButton); },
         [this](OWindow* w) { Click(w, static_cast<OWndScores*>(w)->CloseButton); }},
        {"options", [&] { return OpenFromGame<OWndOptions>(game_->OptionsButton); },
         [this](OWindow* w) { Click(w, static_cast<OWndOptions*>(w)->CancelButton); }},
        {"exit", [&] { return OpenFromGame<OWndExit>(game_->CloseButton); },
         [this](OWindow* w) { Click(w, static_cast<OWndExit*>(w)->NoButton); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The game must tick before the screen opens, or the missing tick further down would prove
        // nothing.
        ASSERT_TRUE(GameTicks());
        OWindow* w = c.open();
        ASSERT_NE(w, nullptr);
        const platform::WindowHandle h = w->Handle;
        EXPECT_TRUE(IsOpen(h));
        EXPECT_EQ(w->Parent, game_);
        EXPECT_TRUE(game_->ModalBlocked);
        EXPECT_FALSE(platform::IsWindowEnabled(game_->Handle));
        EXPECT_FALSE(GameTicks());
        c.close(w);
        EXPECT_FALSE(IsOpen(h));
        EXPECT_FALSE(game_->ModalBlocked);
        EXPECT_TRUE(platform::IsWindowEnabled(game_->Handle));
        EXPECT_TRUE(GameTicks());
    }
}

TEST_F(JourneyTest, AFinishedGameIsStoredAndListed) {
    shared::GameMode = GameMode::Advanced;
    game_->NewGame();
    // The game played to its end: a board of one pair, removed.
    std::int8_t pair[BoardCells] = {};
    pair[BoardCells - 2] = pair[BoardCells - 1] = 1;
    game_->Game().SetBoard(pair);
    game_->RebuildSprites();
    // The pointer goes to (488, 522): 13 and 14 steps of 35 from an origin of (16, 15), plus 17,
    // about half a step, so it lands well inside a cell.
    game_->HoverAt(13 * 35 + 16 + 17, 14 * 35 + 15 + 17);
    ASSERT_TRUE(game_->PerformMove());
    // The bound of 100 ticks turns an animation that does not end into a failure instead of a
    // hang.
    for (int i = 0; i < 100 && game_->Animating(); ++i) ASSERT_TRUE(GameTicks());
    ASSERT_TRUE(game_->ResultDue());
    // Set after the move, so that the points of the move itself do not change the expected 4321.
    game_->Game().SetScores(4321, 0);
    // The next pointer move over the finished game opens the result screen.
    headless::MovePointer(game_->Handle, 100, 100);
    auto* result = dynamic_cast<OWndResult*>(screen_);
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(game_->ResultDue());
    EXPECT_EQ(result->Score, 4321);
    EXPECT_EQ(result->Mode, 1);
    EXPECT_TRUE(game_->ModalBlocked);

    result->SetFocusControl(result->NameField);
    headless::Key(result->Handle, platform::KeyEnd, true);
    // With no records the field suggests "Your Name", nine characters; End has dropped its
    // selection, so nine Backspaces empty it.
    for (int i = 0; i < 9; ++i) headless::Key(result->Handle, platform::KeyBack, true);
    for (char ch : std::string("Ada")) headless::Char(result->Handle, static_cast<std::uint8_t>(ch));
    Click(result, result->OkButton);
    EXPECT_EQ(StoredRecords(), (std::vector<std::string>{"Ada/1/4321"}));
    EXPECT_FALSE(game_->ModalBlocked);

    OWndScores* scores = OpenFromGame<OWndScores>(game_->ScoresButton);
    ASSERT_NE(scores, nullptr);
    EXPECT_EQ(scores->ModeText, "1");
    EXPECT_EQ(scores->NameTexts[0]->GetText(), "Ada");
    EXPECT_EQ(scores->ScoreTexts[0]->GetText(), "4321");
}

TEST_F(JourneyTest, NoOnTheQuitQuestionLeavesTheGameWhereItWas) {
    // A copy of the position, so that the comparison below sees a change made to the live board.
    const Node before = game_->Game().State().Position;
    const std::int32_t score = game_->Game().State().PlayerScore;
    auto* w = OpenFromGame<OWndExit>(game_->CloseButton);
    ASSERT_NE(w, nullptr);
    Click(w, w->NoButton);
    EXPECT_FALSE(game_->Stopped);
    EXPECT_TRUE(std::equal(std::begin(before.Board), std::end(before.Board),
                           std::begin(game_->Game().State().Position.Board)));
    EXPECT_EQ(game_->Game().State().PlayerScore, score);
    // No leaves no settings file behind, so the one read at the end comes from Yes.
    EXPECT_FALSE(std::filesystem::exists("state.dat"));

    w = OpenFromGame<OWndExit>(game_->CloseButton);
    ASSERT_NE(w, nullptr);
    Click(w, w->YesButton);
    EXPECT_TRUE(game_->Stopped);
    EXPECT_EQ(TScoresTable().ReadProtected("state.dat"), SettingsText());
}

TEST_F(JourneyTest, SoundOffSilencesEveryScreensHoverSound) {
    struct Case {
        const char* name;
        std::function<OWindow*()> open;
        std::function<OControl*(OWindow*)> button;
        std::function<void(OWindow*)> close;
    };
    const Case cases[] = {
        {"scores", [&] { return OpenFromGame<OWndScores>(game_->ScoresButton); },
         [](OWindow* w) { return static_cast<OWndScores*>(w)->ClearButton; },
         [this](OWindow* w) { Click(w, static_cast<OWndScores*>(w)->CloseButton); }},
        {"options", [&] { return OpenFromGame<OWndOptions>(game_->OptionsButton); },
         [](OWindow* w) { return static_cast<OWndOptions*>(w)->SoundButton; },
         [this](OWindow* w) { Click(w, static_cast<OWndOptions*>(w)->CancelButton); }},
        {"exit", [&] { return OpenFromGame<OWndExit>(game_->CloseButton); },
         [](OWindow* w) { return static_cast<OWndExit*>(w)->YesButton; },
         [this](OWindow* w) { Click(w, static_cast<OWndExit*>(w)->NoButton); }},
    };
    for (const bool sound : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (sound ? " with sound" : " without sound"));
            // Set before the screen opens, because a control may keep the sound it was given when
            // it was made.
            shared::SoundOn = sound;
            OWindow* w = c.open();
            ASSERT_NE(w, nullptr);
            // Opening the screen may itself make sounds, so the record of calls is emptied and
            // just the hover is counted.
            headless::ClearCalls();
            Hover(w, c.button(w));
            EXPECT_EQ(SoundsPlayed(), sound ? 1 : 0);
            c.close(w);
        }
    }
}

}  // namespace
}  // namespace brixel::test
