// The help screen opened from the game screen: the wrapped rules, the
// closing line, and Play closing it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "processtag.h"
#include "engine/ocontrol.h"
#include "engine/otext.h"
#include "game/game.h"
#include "uikit/store.h"
#include "platform/headless/headless.h"
#include "game/keytable.h"
#include "screens/wndhelp.h"
#include "uikit/settings.h"

namespace brixel {
namespace {


// Opens the help screen by a click on the game screen's help button, run on the headless platform,
// and checks its word layout, its list of keys and its closing. SetUp builds a game window in a
// temporary working directory and installs a hook that keeps the opened screen in help_. The tests
// click through that hook, so help_ stays null until the click has worked. Words are read one by
// one from the screen's graphs, and TearDown destroys what is still open before it restores the
// shared state.
class Help : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        // The folder name joins the test's name and the process tag, so that tests run at the same
        // time in separate processes do not delete each other's files.
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("brixel-help-") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + test::ProcessTag());
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
        headless::Reset();
        headless::SetExecutableDirectory(BRIXEL_ART_DIR);
        // Every character 7 px wide, every line 18 px high.
        headless::SetFixedTextMetrics(7, 18);
        AutoStartTickThread = false;
        WindowBackground = 0xFFD7A7;
        WindowWidth = 800;
        WindowHeight = 600;
        WindowStyle = WindowScreenStyle;
        WindowPlacement = 0;
        shared::SoundOn = true;
        shared::SkinNumber = 6;
        shared::GameMode = GameMode::Simple;
        SecondaryScreens = {};
        // The hook captures this fixture, and SecondaryScreens is global: TearDown has to clear it
        // before the fixture is gone.
        SecondaryScreens.Help = [this](GameLink& game) -> OWindow* {
            help_ = new OWndHelp(game.Window());
            return help_;
        };
        game_ = new OAssemblerWindow(nullptr, store_);
        ASSERT_TRUE(game_->OnCreate());
    }
    void TearDown() override {
        // The help screen goes before the game screen it was built over. A test that has closed it
        // sets help_ to null, which skips this line.
        if (help_ && headless::Exists(help_->Handle)) help_->Destroy();
        if (game_) game_->Destroy();
        SecondaryScreens = {};
        headless::SetFixedTextMetrics(0, 0);
        // The process has to leave the folder first, as some systems refuse to remove a current
        // directory.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }
    void Click(OWindow* w, OControl* c) {
        const int x = static_cast<int>(c->Absolute.x + c->Size.x / 2);
        const int y = static_cast<int>(c->Absolute.y + c->Size.y / 2);
        headless::MovePointer(w->Handle, x, y);
        headless::MovePointer(w->Handle, x, y);
        headless::Button(w->Handle, platform::KeyLeftButton, true, x, y);
        headless::Button(w->Handle, platform::KeyLeftButton, false, x, y);
    }
    // The word graphs of the help screen, in the order they were written.
    std::vector<OText*> Words() const {
        std::vector<OText*> words;
        for (OGraph* g : help_->Graphs)
            if (auto* t = dynamic_cast<OText*>(g)) words.push_back(t);
        return words;
    }

    PlayerStore store_;
    OAssemblerWindow* game_ = nullptr;
    OWndHelp* help_ = nullptr;
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

TEST_F(Help, OpensOverTheGameWithTheRulesWrapped) {
    Click(game_, game_->HelpButton);
    ASSERT_NE(help_, nullptr);
    EXPECT_EQ(help_->LogicalWidth, 700);
    EXPECT_EQ(help_->LogicalHeight, 500);
    EXPECT_TRUE(game_->ModalBlocked);

    const std::vector<OText*> words = Words();
    ASSERT_FALSE(words.empty());
    std::string text;
    for (OText* w : words) {
        // A word's text keeps its trailing space, so joining the words gives back the whole text;
        // that is why the expected string ends in a space too.
        text += w->GetText();
        EXPECT_GE(w->Absolute.x, 30);
        EXPECT_LE(w->Absolute.x + w->Size.x, 700 - 20) << w->GetText();
    }
    const std::string rules =
        std::string(HelpRulesText) + " Have lots of fun! " + HelpKeysLine() + " ";
    EXPECT_EQ(text, rules);
    EXPECT_EQ(words.front()->Absolute.y, 64);
    EXPECT_EQ(words.front()->GetText(), "The ");

    // The closing words start a line of their own, 3 units below the rules,
    // and the keys' line another 3 units below them.
    std::size_t h = 0;
    while (h < words.size() && words[h]->GetText() != "Have ") ++h;
    // "Have lots of fun! " is four words, so h + 4 is the first word of the keys' line. When "Have
    // " is missing, h equals the size and the test stops here.
    ASSERT_LT(h + 4, words.size());
    const OText* have = words[h];
    const OText* lastRule = words[h - 1];
    const OText* keys = words[h + 4];
    EXPECT_EQ(have->Absolute.x, 30);
    // A line is 18 high: with the last rule at y 400, these words belong at 421 and the keys' line
    // at 442.
    EXPECT_EQ(have->Absolute.y, lastRule->Absolute.y + 18 + 3);
    EXPECT_EQ(have->Font.Colour, 0xC80000u);
    EXPECT_EQ(have->Font.Weight, 800);
    EXPECT_EQ(lastRule->Font.Weight, 500);
    EXPECT_EQ(keys->GetText(), "Keys: ");
    EXPECT_EQ(keys->Absolute.x, 30);
    EXPECT_EQ(keys->Absolute.y, have->Absolute.y + 18 + 3);
    EXPECT_EQ(keys->Font.Weight, 500);
    // The keys' words end left of the Play button.
    for (std::size_t k = h + 4; k < words.size(); ++k)
        EXPECT_LE(words[k]->Absolute.x + words[k]->Size.x, help_->PlayButton->Absolute.x - 10)
            << words[k]->GetText();
}

// With the real fonts, the keys' line names every key of the game screen and
// still fits beside the Play button, above the foot of the
// screen.
TEST_F(Help, TheKeysLineFitsWithTheRealFonts) {
    // Zero metrics undo SetUp's fixed ones, and this has to come before the click that lays out
    // the screen.
    headless::SetFixedTextMetrics(0, 0);
    const std::string line = HelpKeysLine();
    for (const GameKey& key : GameKeys()) {
        if (key.Screen != KeyScreen::Game) continue;
        EXPECT_NE(line.find(key.Name), std::string::npos) << key.Name;
    }
    Click(game_, game_->HelpButton);
    ASSERT_NE(help_, nullptr);
    const std::vector<OText*> words = Words();
    std::size_t k = 0;
    while (k < words.size() && words[k]->GetText() != "Keys: ") ++k;
    ASSERT_LT(k, words.size());
    std::string keys;
    for (; k < words.size(); ++k) {
        const OText* w = words[k];
        keys += w->GetText();
        EXPECT_GE(w->Absolute.x, 30) << w->GetText();
        EXPECT_LE(w->Absolute.x + w->Size.x, help_->PlayButton->Absolute.x - 10) << w->GetText();
        EXPECT_LE(w->Absolute.y + w->Size.y, HelpTextFoot) << w->GetText();
    }
    EXPECT_EQ(keys, line + " ");
}

TEST_F(Help, PlayClosesItAndGivesTheGameBackItsInput) {
    Click(game_, game_->HelpButton);
    ASSERT_NE(help_, nullptr);
    // The handle is copied because help_ is not to be used once the window is gone.
    const auto handle = help_->Handle;
    OButton* play = help_->PlayButton;
    EXPECT_EQ(play->GetCaption(), "Play");
    EXPECT_EQ(play->Absolute.x + play->Size.x, 700 - 60);
    EXPECT_EQ(play->Absolute.y + play->Size.y, 500 - 19);
    Click(help_, play);
    // The click marks the screen as stopped; the window goes when pending messages are dispatched,
    // so help_ is read before that.
    EXPECT_TRUE(help_->Stopped);
    headless::DispatchPending();
    EXPECT_FALSE(headless::Exists(handle));
    help_ = nullptr;
    EXPECT_FALSE(game_->ModalBlocked);
}

}  // namespace
}  // namespace brixel
