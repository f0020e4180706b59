// The options screen: the sound switch, the skin rows and their check boxes
// acting as one radio group, Ok and Cancel.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/obitmap.h"
#include "engine/ocheckbox.h"
#include "engine/oclip.h"
#include "layout/optionsscreen.h"
#include "uikit/settings.h"
#include "screens/wndoptions.h"
#include "screentest.h"

namespace brixel::test {
namespace {

class OptionsTest : public ScreenTest {
protected:
    static constexpr int kBoxSide = 24;

    void SetUp() override {
        ScreenTest::SetUp();
        WriteOptionsArt(kBoxSide);
    }

    OWndOptions* OpenOptions() { return Open<OWndOptions>(400, 500, [](OWndOptions&) {}); }

    // The skin whose art a clip shows in its frame `frame` (-1: none).
    static int SkinShown(const OClip* clip, int frame) {
        if (!clip || frame >= static_cast<int>(clip->Frames.size())) return -1;
        const auto* b = dynamic_cast<const OBitmap*>(clip->Frames[frame]);
        const BitmapData* d = b ? b->Data() : nullptr;
        if (!d) return -1;
        const std::uint32_t rgb = (d->Pixels[2] << 16) | (d->Pixels[1] << 8) | d->Pixels[0];
        for (int k = 0; k < 7; ++k)
            if (rgb == SkinColour(k, frame)) return k;
        return -1;
    }

    // The skins whose boxes are chosen.
    static std::vector<int> Chosen(const OWndOptions* w) {
        std::vector<int> out;
        for (const auto& entry : w->SkinBoxes)
            if (entry.Box->GetCheck() == 1) out.push_back(entry.Skin);
        return out;
    }
};

TEST_F(OptionsTest, OneRowPerReadableSkinAtItsOwnPlace) {
    std::filesystem::remove(dir_ / "CLP/SKINS/2.clp");
    WriteSkin(5, 9);  // not a skin: 9 frames
    OWndOptions* w = OpenOptions();

    std::vector<int> rows;
    for (const auto& entry : w->SkinBoxes) rows.push_back(entry.Skin);
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 3, 4, 6}));

    // Row k: a sample of each colour showing frames 0, 2, 4 ... of skin k
    // from x 90 in steps of 41 (closer with more colours than fit on the
    // card), and its box 35 to the left, centred on the row.
    const double pitch = ColourCount == 5 ? 41 : layout::SkinPiecePitch;
    std::vector<std::pair<double, int>> expected;
    for (int colour = 0; colour < ColourCount; ++colour) expected.emplace_back(90 + pitch * colour, 2 * colour);
    for (const auto& entry : w->SkinBoxes) {
        SCOPED_TRACE("skin " + std::to_string(entry.Skin));
        const double top = 130 + 42.0 * entry.Skin;
        std::vector<std::pair<double, int>> samples;  // x, frame
        for (const OGraph* g : w->Graphs) {
            const auto* clip = dynamic_cast<const OClip*>(g);
            if (!clip || dynamic_cast<const OControl*>(g) || clip->Relative.y != top) continue;
            EXPECT_EQ(SkinShown(clip, clip->Current), entry.Skin);
            samples.emplace_back(clip->Relative.x, clip->Current);
        }
        EXPECT_EQ(samples, expected);
        EXPECT_DOUBLE_EQ(entry.Box->Absolute.x, 55);
        EXPECT_DOUBLE_EQ(entry.Box->Absolute.y, top + (35 - kBoxSide) / 2.0);
    }
    EXPECT_EQ(Chosen(w), (std::vector<int>{6}));
}

TEST_F(OptionsTest, SkinBoxesActAsOneRadioGroup) {
    std::filesystem::remove(dir_ / "CLP/SKINS/2.clp");
    OWndOptions* w = OpenOptions();
    struct Step {
        int click;
        std::vector<int> chosen;
    };
    const Step steps[] = {
        {3, {3}},  // another box
        {3, {3}},  // the chosen box stays chosen
        {0, {0}},  // two boxes in turn: only the last
        {4, {4}},  // the row after the missing skin stands for its own skin
        {6, {6}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("click on the box of skin " + std::to_string(s.click));
        Click(w, w->BoxOfSkin(s.click));
        EXPECT_EQ(Chosen(w), s.chosen);
        EXPECT_EQ(shared::SkinNumber, s.click);
    }
}

// Tab walks the screen in reading order, round again; Shift+Tab walks back.
TEST_F(OptionsTest, TabAndShiftTabWalkTheScreenInReadingOrder) {
    OWndOptions* w = OpenOptions();
    std::vector<const OControl*> order = {w->SoundButton};
    for (const auto& entry : w->SkinBoxes) order.push_back(entry.Box);
    order.push_back(w->OkButton);
    order.push_back(w->CancelButton);
    ASSERT_EQ(order.size(), 10u);
    // The focus lies with a box's state button: the box is the stop.
    auto stop = [w]() -> const OGraph* {
        const OGraph* g = w->FocusControl;
        while (g && IsLiveGraph(g->Parent)) g = g->Parent;
        return g;
    };
    std::vector<const OControl*> forwards = order, backwards(order.rbegin(), order.rend());
    forwards.push_back(order.front());
    backwards.push_back(order.back());
    struct Case {
        const char* what;
        std::uint32_t modifiers;
        std::vector<const OControl*> want;
    };
    for (const Case& k : {Case{"Tab", 0, forwards},
                          Case{"Shift+Tab", platform::ModifierShift, backwards}}) {
        SCOPED_TRACE(k.what);
        w->SetFocusControl(nullptr);
        std::vector<const OGraph*> seen;
        for (std::size_t i = 0; i < k.want.size(); ++i) {
            headless::Key(w->Handle, platform::KeyTab, true, k.modifiers);
            headless::Key(w->Handle, platform::KeyTab, false, k.modifiers);
            seen.push_back(stop());
        }
        EXPECT_EQ(seen, std::vector<const OGraph*>(k.want.begin(), k.want.end()));
    }
}

TEST_F(OptionsTest, SpaceAndEnterChooseTheFocusedSkinBox) {
    for (const std::uint32_t key : {platform::KeySpace, platform::KeyReturn}) {
        SCOPED_TRACE(key);
        shared::SkinNumber = 6;
        OWndOptions* w = OpenOptions();
        // Sound, then the boxes of skins 0 to 3.
        for (int i = 0; i < 5; ++i) headless::Key(w->Handle, platform::KeyTab, true);
        headless::Key(w->Handle, key, true);
        headless::Key(w->Handle, key, false);
        EXPECT_EQ(Chosen(w), (std::vector<int>{3}));
        EXPECT_EQ(shared::SkinNumber, 3);
        EXPECT_TRUE(IsOpen(w->Handle));
        Click(w, w->CancelButton);
    }
}

TEST_F(OptionsTest, ASkinWithoutRowLeavesEveryBoxFreeUntilOneIsClicked) {
    std::filesystem::remove(dir_ / "CLP/SKINS/2.clp");
    shared::SkinNumber = 2;
    OWndOptions* w = OpenOptions();
    EXPECT_TRUE(Chosen(w).empty());
    Click(w, w->BoxOfSkin(1));
    EXPECT_EQ(Chosen(w), (std::vector<int>{1}));
    EXPECT_EQ(shared::SkinNumber, 1);
}

TEST_F(OptionsTest, OkReloadsTheGameScreensSkinAndCancelRestoresBoth) {
    ASSERT_EQ(SkinShown(game_->SkinTemplate, 0), 6);
    struct Case {
        bool ok;
        int skinAfter;
        bool soundAfter;
    };
    for (const Case c : {Case{false, 6, true}, Case{true, 3, false}}) {
        SCOPED_TRACE(c.ok ? "Ok" : "Cancel");
        OWndOptions* w = OpenOptions();
        const platform::WindowHandle h = w->Handle;
        Click(w, w->BoxOfSkin(3));
        Click(w, w->SoundButton);
        EXPECT_EQ(shared::SkinNumber, 3);
        EXPECT_FALSE(shared::SoundOn);
        Click(w, c.ok ? w->OkButton : w->CancelButton);
        EXPECT_FALSE(IsOpen(h));
        EXPECT_EQ(shared::SkinNumber, c.skinAfter);
        EXPECT_EQ(shared::SoundOn, c.soundAfter);
        EXPECT_EQ(SkinShown(game_->SkinTemplate, 0), c.skinAfter);
        for (OClip* sprite : game_->Sprites) {
            if (!sprite) continue;
            EXPECT_EQ(SkinShown(sprite, sprite->Current), c.skinAfter);
        }
        EXPECT_FALSE(game_->ModalBlocked);
    }
}

// A page in a browser may go away without the exit screen: Ok stores the
// settings at once; Cancel stores nothing.
// Where a program may end without its exit screen (a browser page), Ok stores
// the settings at once; on a desktop they wait for the confirmed quit.
TEST_F(OptionsTest, OkStoresTheSettingsAtOnceOnlyWhereTheProgramMayEndUnannounced) {
    struct Case {
        const char* What;
        bool EndsWithoutNotice;
        bool Ok;
    };
    for (const Case& c : {Case{"desktop, Ok", false, true}, Case{"page, Ok", true, true},
                          Case{"page, Cancel", true, false}}) {
        SCOPED_TRACE(c.What);
        headless::SetEndsWithoutNotice(c.EndsWithoutNotice);
        std::filesystem::remove("state.dat");
        OWndOptions* w = OpenOptions();
        Click(w, w->BoxOfSkin(3));
        Click(w, c.Ok ? w->OkButton : w->CancelButton);
        const bool stored = c.EndsWithoutNotice && c.Ok;
        ASSERT_EQ(std::filesystem::exists("state.dat"), stored);
        if (!stored) continue;
        shared::SkinNumber = 0;
        LoadSettings();
        EXPECT_EQ(shared::SkinNumber, 3);
    }
}

TEST_F(OptionsTest, TheSoundButtonSwitchesAtOnce) {
    OWndOptions* w = OpenOptions();
    EXPECT_EQ(w->SoundButton->GetCaption(), "Sound On");
    EXPECT_DOUBLE_EQ(w->SoundButton->Absolute.x, (400 - 160) / 2.0);
    EXPECT_DOUBLE_EQ(w->SoundButton->Absolute.y, 75);

    Click(w, w->SoundButton);
    EXPECT_EQ(w->SoundButton->GetCaption(), "Sound Off");
    EXPECT_FALSE(shared::SoundOn);
    // The screen's own hover sound is silent now; the check boxes keep the
    // sound they were given.
    headless::ClearCalls();
    Hover(w, w->OkButton);
    EXPECT_EQ(SoundsPlayed(), 0);
    Hover(w, w->BoxOfSkin(0));
    EXPECT_EQ(SoundsPlayed(), 1);

    Click(w, w->SoundButton);
    EXPECT_EQ(w->SoundButton->GetCaption(), "Sound On");
    EXPECT_TRUE(shared::SoundOn);
    headless::ClearCalls();
    Hover(w, w->CancelButton);
    EXPECT_EQ(SoundsPlayed(), 1);
    Click(w, w->CancelButton);

    // Opened with sound off, the button says so.
    shared::SoundOn = false;
    EXPECT_EQ(OpenOptions()->SoundButton->GetCaption(), "Sound Off");
}

}  // namespace
}  // namespace brixel::test
