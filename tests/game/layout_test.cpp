// The game screen's layout and button commands, and its skin handling.

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "artformats/bmpfile.h"
#include "artformats/bytes.h"
#include "artformats/clipfile.h"
#include "engine/obitmap.h"
#include "records/scorestable.h"
#include "gametest.h"
#include "testenv.h"
#include "uikit/settings.h"

namespace brixel::test {
namespace {

using Layout = GameTest;

// Matches a whole entry of the headless call log, arguments included; part of a line does not
// count.
bool Logged(const std::string& line) {
    const auto calls = headless::Calls();
    return std::find(calls.begin(), calls.end(), line) != calls.end();
}

TEST_F(Layout, ButtonsSitWhereThePlayerExpectsThem) {
    Open();
    struct Place {
        const char* name;
        OButton* button;
        layout::Place at;
    };
    const Place places[] = {
        {"mode", w_->ModeButton, layout::ModeButton},       {"new", w_->NewButton, layout::NewButton},
        {"options", w_->OptionsButton, layout::OptionsButton}, {"scores", w_->ScoresButton, layout::ScoresButton},
        {"games", w_->GamesButton, layout::GamesButton},    {"undo", w_->UndoButton, layout::UndoButton},
        {"hint", w_->HintButton(), layout::HintButton},
    };
    // The positions come from the layout constants, so moving a button there needs no change here.
    // The title-bar buttons below are checked against each other instead.
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.button->Absolute.x, p.at.X);
        EXPECT_EQ(p.button->Absolute.y, p.at.Y);
    }
    // Title-bar buttons packed from the right edge, 6 units apart.
    OButton* close = w_->CloseButton;
    OButton* hide = w_->HideButton;
    OButton* help = w_->HelpButton;
    // The chain starts at the screen's right edge, 800 units, and each button is measured from the
    // left edge of the one before, so the check holds whatever the buttons' widths are.
    EXPECT_EQ(close->Absolute.x + close->Size.x, 800 - 6);
    EXPECT_EQ(hide->Absolute.x + hide->Size.x, close->Absolute.x - 6);
    EXPECT_EQ(help->Absolute.x + help->Size.x, hide->Absolute.x - 6);
    for (OButton* b : {close, hide, help}) EXPECT_EQ(b->Absolute.y, 6);
    EXPECT_EQ(w_->DragArea, (platform::IntRect{548, 0, 800, 600}));
    EXPECT_EQ(w_->UndoButton->GetCaption(), "Undo");
    EXPECT_EQ(w_->ModeButton->GetCaption(), "Simple");
    EXPECT_GE(w_->TickRate, 12);
}

TEST_F(Layout, ModeButtonCyclesModesAndLabels) {
    Open(GameMode::Simple);
    struct Step {
        GameMode mode;
        const char* caption;
        bool computerLabels;
        const char* status;
    };
    // The order matters: each click starts from the mode the step before left. Starting at Simple,
    // the third click has to come round to Simple again.
    const Step steps[] = {
        {GameMode::Advanced, "Advanced", false, "Possible moves"},
        {GameMode::Computer, "Computer", true, "Your turn"},
        {GameMode::Simple, "Simple", false, "Possible moves"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.caption);
        ClickButton(w_->ModeButton);
        EXPECT_EQ(shared::GameMode, s.mode);
        // On a desktop the settings wait for the confirmed quit.
        EXPECT_FALSE(std::filesystem::exists("state.dat"));
        EXPECT_EQ(w_->Game().State().Mode, s.mode);
        EXPECT_EQ(w_->ModeButton->GetCaption(), s.caption);
        // The score and points labels give way to the two players' score labels in Computer mode
        // and come back afterwards, so exactly one pair is visible at each step.
        EXPECT_EQ(w_->ScoreLabel->Visible, !s.computerLabels);
        EXPECT_EQ(w_->PointsLabel->Visible, !s.computerLabels);
        EXPECT_EQ(w_->YourScoreLabel->Visible, s.computerLabels);
        EXPECT_EQ(w_->ComputerScoreLabel->Visible, s.computerLabels);
        // Only the start of the status is compared, so text that follows these words does not
        // matter.
        EXPECT_EQ(Text(w_->StatusText).rfind(s.status, 0), 0u) << Text(w_->StatusText);
        ExpectSpritesMatchBoard();
    }
}

TEST_F(Layout, NewButtonDealsAnotherBoardAndForgetsHistory) {
    Open();
    SetBoard({"23", "11"});
    ClickCell(0, 14);
    TickUntilIdle();
    // Makes sure there is a move to forget; otherwise the empty history after the new deal would
    // prove nothing.
    ASSERT_EQ(w_->Game().History().size(), 1u);
    ClickButton(w_->NewButton);
    EXPECT_TRUE(w_->Game().History().empty());
    EXPECT_EQ(w_->Game().State().PlayerScore, 0);
    // The colour counts of a fresh deal add up to the number of cells, which means that the counts
    // account for a full board and not for the few pieces set above.
    int pieces = 0;
    for (int k = 0; k < ColourCount; ++k) pieces += w_->Game().State().ColourCounts[k];
    EXPECT_EQ(pieces, BoardCells);
    ExpectSpritesMatchBoard();
}

TEST_F(Layout, ButtonsOpenTheirScreensWithTheirSizes) {
    Open();
    ClickButton(w_->HelpButton);
    ClickButton(w_->ScoresButton);
    ClickButton(w_->OptionsButton);
    ClickButton(w_->CloseButton);
    // Comparing the whole list also checks the order of the clicks and that no button asked for a
    // second screen.
    EXPECT_EQ(requests_, (std::vector<std::string>{"help 700x500", "scores 450x500",
                                                   "options 400x500", "exit 400x350"}));
}

// A child screen that fails to build is destroyed at once, and the game
// screen takes input again.
class FailingScreen : public OWindow {
public:
    using OWindow::OWindow;
    // Returning false is how a window reports that it could not be built.
    bool OnCreate() override { return false; }
};

TEST_F(Layout, FailingChildScreenIsDestroyed) {
    Open();
    // The handle is kept rather than the window pointer, because the window is expected to be gone
    // by the time the test looks for it.
    platform::WindowHandle child = nullptr;
    // Replaces the factory behind the Help button, so an ordinary click goes through the game's
    // own path for opening a child screen.
    SecondaryScreens.Help = [&child](GameLink& game) -> OWindow* {
        auto* screen = new FailingScreen(game.Window());
        child = screen->Handle;
        return screen;
    };
    ClickButton(w_->HelpButton);
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(headless::Exists(child));
    EXPECT_FALSE(w_->ModalBlocked);
}

TEST_F(Layout, HideButtonMinimises) {
    Open();
    ClickButton(w_->HideButton);
    EXPECT_TRUE(headless::IsMinimised(w_->Handle));
}

// A termination request (log-off, SIGTERM) keeps the settings changed in
// this run, as confirming the quit question does.
TEST_F(Layout, EndOfSessionStoresTheSettings) {
    Open();
    ClickButton(w_->ModeButton);
    shared::SkinNumber = 2;
    shared::SoundOn = false;
    // The mode button stored the mode at once; the skin and sound changed
    // since reach the file only through the end of the session.
    std::filesystem::remove("state.dat");
    // With the file removed, the settings loaded below can only have been written in answer to
    // this message.
    platform::Message m;
    m.Kind = platform::MessageKind::EndSession;
    headless::Send(w_->Handle, m);
    Settle();
    // Each setting gets a value other than the one to be stored (Simple for Advanced, 6 for 2, on
    // for off), so the checks pass only if LoadSettings() really brings all three back.
    shared::GameMode = GameMode::Simple;
    shared::SkinNumber = 6;
    shared::SoundOn = true;
    LoadSettings();
    EXPECT_EQ(shared::GameMode, GameMode::Advanced);
    EXPECT_EQ(shared::SkinNumber, 2);
    EXPECT_FALSE(shared::SoundOn);
}

TEST_F(Layout, GamesButtonOpensTheConfiguredAddress) {
    Open();
    // Clears a value the test run may have inherited, which would otherwise hide the default
    // address.
    test::UnsetEnvironment("BRIXEL_GAMES_URL");
    ClickButton(w_->GamesButton);
    EXPECT_TRUE(Logged(std::string("OpenWebAddress ") + DefaultGamesPageAddress));
    test::SetEnvironment("BRIXEL_GAMES_URL", "https://games.example.net/more");
    ClickButton(w_->GamesButton);
    // The variable belongs to the whole process, so it is taken away again before later tests can
    // see it.
    test::UnsetEnvironment("BRIXEL_GAMES_URL");
    EXPECT_TRUE(Logged("OpenWebAddress https://games.example.net/more"));
}

TEST_F(Layout, PointerEnteringAButtonPlaysTheHoverSoundOnlyWithSoundOn) {
    Open();
    MoveTo(10, 10);
    // The pointer is first parked away from the button so that the next move enters it, and the
    // log is cleared after that move so that it holds only what the entry causes.
    headless::ClearCalls();
    MoveTo(static_cast<int>(w_->NewButton->Absolute.x + 5),
           static_cast<int>(w_->NewButton->Absolute.y + 5));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"over.wav"});

    // The second half enters a different button with the sound off, again from the parked
    // position.
    shared::SoundOn = false;
    MoveTo(10, 10);
    headless::ClearCalls();
    MoveTo(static_cast<int>(w_->OptionsButton->Absolute.x + 5),
           static_cast<int>(w_->OptionsButton->Absolute.y + 5));
    EXPECT_TRUE(Sounds().empty());
}

// A skin that cannot be read, or has the wrong number of frames, leaves the
// board without pieces; the game goes on and another skin can be loaded.
TEST_F(Layout, UnreadableSkinLeavesTheBoardEmpty) {
    // A program folder with only a 3-frame skin 5.
    const std::filesystem::path bin = dir_ / "bin";
    std::filesystem::create_directories(bin / "CLP" / "SKINS");
    ClipFileContent clip;
    ClipBitmapRecord record;
    record.Width = record.Height = 34;
    // One row's stride times 34 rows, so the pixel data fits the bitmap's stated size and the file
    // differs from a usable skin in its frame count.
    record.Pixels.assign(static_cast<std::size_t>(RowStride(34, 24)) * 34, 0x80);
    clip.Bitmaps.push_back(record);
    for (int i = 0; i < 3; ++i) clip.Frames.push_back({});
    ASSERT_TRUE(WriteBinaryFile((bin / "CLP" / "SKINS" / "5.clp").string(), EncodeClipFile(clip)));

    struct Case {
        const char* name;
        int skin;
    };
    // Nothing is written for skin 4, so its file does not exist in this folder; skin 5 is the
    // three-frame file made above.
    for (const Case& c : {Case{"missing", 4}, Case{"three frames", 5}}) {
        SCOPED_TRACE(c.name);
        // The screen opens with the real art and a good skin first, so the failed load has to take
        // away pieces that are already there.
        headless::SetExecutableDirectory(BRIXEL_ART_DIR);
        shared::SkinNumber = 6;
        Open();
        headless::SetExecutableDirectory(bin.string() + "/");
        shared::SkinNumber = c.skin;
        EXPECT_FALSE(w_->LoadSkin());
        for (OClip* s : w_->Sprites) EXPECT_EQ(s, nullptr);
        // A copy, taken before the click, so that the board can be compared cell by cell
        // afterwards.
        const Node before = w_->Game().State().Position;
        ClickCell(3, 3);
        EXPECT_FALSE(w_->Animating());
        EXPECT_TRUE(std::equal(std::begin(before.Board), std::end(before.Board),
                               std::begin(w_->Game().State().Position.Board)));
        // Dealing a new board must not bring sprites back while no skin is loaded.
        ClickButton(w_->NewButton);  // still without pieces
        for (OClip* s : w_->Sprites) EXPECT_EQ(s, nullptr);

        headless::SetExecutableDirectory(BRIXEL_ART_DIR);
        shared::SkinNumber = 2;
        EXPECT_TRUE(w_->LoadSkin());
        ExpectSpritesMatchBoard();
        // Each pass opens its own window, so this one is destroyed and the pointer cleared before
        // the next Open().
        w_->Destroy();
        w_ = nullptr;
    }
}

TEST_F(Layout, MissingArtStillOpensTheScreen) {
    headless::SetExecutableDirectory((dir_ / "nothing").string() + "/");
    Open();
    EXPECT_FALSE(w_->CreateFailed);
    // Without art the label is never made, so code that changes the labels has to allow for null.
    // The mode click below goes through such code, and the changed mode shows that it got to the
    // end of its work.
    EXPECT_EQ(w_->ScoreLabel, nullptr);
    for (OClip* s : w_->Sprites) EXPECT_EQ(s, nullptr);
    ClickButton(w_->ModeButton);
    EXPECT_EQ(shared::GameMode, GameMode::Advanced);
}

}  // namespace
}  // namespace brixel::test
