// The quit question.

#include <filesystem>

#include "screens/wndexit.h"
#include "screentest.h"
#include "uikit/settings.h"

namespace brixel::test {
namespace {

// Fixture for the quit question, opened over the game screen with no further set-up.
class ExitTest : public ScreenTest {
protected:
    OWndExit* OpenExit() {
        return Open<OWndExit>(400, 350, [](OWndExit&) {});
    }
};

TEST_F(ExitTest, YesStoresTheSettingsAndStopsTheGameScreen) {
    // These three values differ from the ones put in place before LoadSettings below, so a load
    // that did nothing would fail the test.
    shared::GameMode = GameMode::Computer;
    shared::SkinNumber = 3;
    shared::SoundOn = false;
    OWndExit* w = OpenExit();
    const platform::WindowHandle h = w->Handle;
    // The game screen is blocked while the question is open.
    EXPECT_TRUE(game_->ModalBlocked);
    Click(w, w->YesButton);

    EXPECT_FALSE(IsOpen(h));
    EXPECT_TRUE(game_->Stopped);
    EXPECT_FALSE(std::filesystem::exists("table.dat"));
    // What was stored comes back when read into other settings.
    shared::GameMode = GameMode::Simple;
    shared::SkinNumber = 6;
    shared::SoundOn = true;
    LoadSettings();
    EXPECT_EQ(shared::GameMode, GameMode::Computer);
    EXPECT_EQ(shared::SkinNumber, 3);
    EXPECT_FALSE(shared::SoundOn);
}

TEST_F(ExitTest, NoReturnsToTheGameAsItWas) {
    OWndExit* w = OpenExit();
    const platform::WindowHandle h = w->Handle;
    // Blocking has two parts, the ModalBlocked flag and the disabled window. Answering No must
    // undo both, or the game would no longer take input.
    EXPECT_FALSE(platform::IsWindowEnabled(game_->Handle));
    Click(w, w->NoButton);
    EXPECT_FALSE(IsOpen(h));
    EXPECT_FALSE(game_->Stopped);
    EXPECT_FALSE(game_->ModalBlocked);
    EXPECT_TRUE(platform::IsWindowEnabled(game_->Handle));
    EXPECT_FALSE(std::filesystem::exists("state.dat"));
}

TEST_F(ExitTest, EnterAnswersYesEscapeNoAndAFocusedButtonTakesEnterItself) {
    // A pointer to member lets the table name a button before any dialog exists; a null one leaves
    // the focus as the dialog opened.
    struct Case {
        const char* what;
        // The button the pointer last rested on, which took the focus.
        OButton* OWndExit::*focus;
        std::uint32_t key;
        bool quits;
    };
    const Case cases[] = {
        {"Enter is Yes", nullptr, platform::KeyReturn, true},
        {"Escape is No", nullptr, platform::KeyEscape, false},
        {"Enter on a focused No is No", &OWndExit::NoButton, platform::KeyReturn, false},
        {"Escape with Yes focused is still No", &OWndExit::YesButton, platform::KeyEscape, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one game screen, and an earlier Yes leaves it stopped.
        game_->Stopped = false;
        OWndExit* w = OpenExit();
        const platform::WindowHandle h = w->Handle;
        // Focus decides what Enter does but not Escape, which answers No even with Yes focused.
        if (c.focus) w->SetFocusControl(w->*c.focus);
        headless::Key(h, c.key, true);
        headless::Key(h, c.key, false);
        headless::DispatchPending();
        EXPECT_FALSE(IsOpen(h));
        EXPECT_EQ(game_->Stopped, c.quits);
    }
}

// The dialog is 400 wide, so its middle is at 200. Yes ends at 190 and No begins at 210, and both
// edges keep 10 from the middle.
TEST_F(ExitTest, ButtonsSitEitherSideOfTheMiddle) {
    OWndExit* w = OpenExit();
    EXPECT_DOUBLE_EQ(w->YesButton->Absolute.x, 200 - 10 - kButtonW);
    EXPECT_DOUBLE_EQ(w->NoButton->Absolute.x, 210);
    EXPECT_DOUBLE_EQ(w->NoButton->Absolute.y, 350 - kButtonH - 14);
    EXPECT_EQ(w->YesButton->GetCaption(), "Yes");
    EXPECT_EQ(w->NoButton->GetCaption(), "No");
}

}  // namespace
}  // namespace brixel::test
