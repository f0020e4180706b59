// Loads every picture the generator wrote through the engine's own loaders,
// as the screens will, and checks the sizes and frame counts they rely on.

#include <gtest/gtest.h>

#include <string>

#include "engine/obitmap.h"
#include "engine/oclip.h"
#include "platform/headless/headless.h"
#include "rules/kinds.h"

namespace brixel {
namespace {

// Resets the headless platform before each test, so no state carries over from an earlier one, and
// then points the executable directory at the generated art. The file names in the tests are
// relative to that folder. ART_DIRECTORY has to be a string literal, because the slash is joined
// to it at compile time.
class Assets : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        headless::SetExecutableDirectory(ART_DIRECTORY "/");
    }
};

TEST_F(Assets, ScreenBackgroundsAndLabelsLoadAsBitmaps) {
    struct Case {
        const char* name;
        double width;  // 0: any
        double height;
    };
    // The names use backslashes, so loading has to work with paths in that form. Labels have zero
    // sizes because only their being non-empty matters here.
    const Case cases[] = {
        {"CLP\\FORMS\\main.bmp", 800, 600},    {"CLP\\FORMS\\intro.bmp", 400, 400},
        {"CLP\\FORMS\\help.bmp", 700, 500},    {"CLP\\FORMS\\top10.bmp", 450, 500},
        {"CLP\\FORMS\\general.bmp", 400, 350}, {"CLP\\FORMS\\options.bmp", 400, 500},
        {"CLP\\FORMS\\stats.bmp", 450, 500},
        {"CLP\\LABELS\\score.bmp", 0, 0},      {"CLP\\LABELS\\points.bmp", 0, 0},
        {"CLP\\LABELS\\y_score.bmp", 0, 0},    {"CLP\\LABELS\\c_score.bmp", 0, 0},
        {"CLP\\LABELS\\top10_c.bmp", 0, 0},    {"CLP\\LABELS\\top10_r.bmp", 0, 0},
        {"CLP\\LABELS\\top10_t.bmp", 0, 0},    {"CLP\\LABELS\\congrat.bmp", 0, 0},
        {"CLP\\LABELS\\result.bmp", 0, 0},     {"CLP\\LABELS\\yourname.bmp", 0, 0},
        {"CLP\\LABELS\\quit.bmp", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OBitmap* bitmap = new OBitmap();
        // Fatal, as is the null check after it, because the lines below read through Data().
        ASSERT_TRUE(bitmap->LoadFile(c.name));
        ASSERT_NE(bitmap->Data(), nullptr);
            EXPECT_EQ(bitmap->Data()->BitCount, 24);
        EXPECT_GT(bitmap->Size.x, 0);
        EXPECT_GT(bitmap->Size.y, 0);
        // The width alone decides whether both dimensions are compared, so an entry must give both
        // or neither.
        if (c.width > 0) {
            EXPECT_EQ(bitmap->Size.x, c.width);
            EXPECT_EQ(bitmap->Size.y, c.height);
        }
        bitmap->Release();
    }
}

TEST_F(Assets, ClipsLoadWithTheFrameCountsTheScreensUse) {
    // Frame counts must match exactly, while the sizes are only lower limits. The name is a
    // std::string because the skin names are built at run time.
    struct Case {
        std::string name;
        std::int32_t frames;
        double minWidth;  // the clip's size must at least hold a caption or a piece
        double minHeight;
    };
    std::vector<Case> cases = {
        {"CLP\\BUTTONS\\button.clp", 3, 100, 40}, {"CLP\\BUTTONS\\widebtn.clp", 3, 170, 40},
        {"CLP\\BUTTONS\\undo.clp", 3, 90, 40},    {"CLP\\BUTTONS\\help.clp", 3, 20, 18},
        {"CLP\\BUTTONS\\hide.clp", 3, 20, 18},    {"CLP\\BUTTONS\\close.clp", 3, 20, 18},
        {"CLP\\BUTTONS\\check1.clp", 3, 20, 20},  {"CLP\\BUTTONS\\check2.clp", 3, 20, 20},
        {"CLP\\EDIT\\edit.clp", 1, 250, 30},      {"CLP\\def_btn.clp", 3, 60, 30},
        {"CLP\\def_edit.clp", 1, 100, 20},        {"CLP\\def_cbox.clp", 6, 16, 16},
    };
    for (int skin = 0; skin < SkinCount; ++skin) {
        // Each colour needs two frames, so the count follows ColourCount and the clips have to be
        // generated again when it changes.
        cases.push_back({"CLP\\SKINS\\" + std::to_string(skin) + ".clp", 2 * ColourCount, 30, 30});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OClip* clip = new OClip();
        ASSERT_TRUE(clip->LoadFile(c.name.c_str()));
        EXPECT_EQ(clip->Count, c.frames);
        EXPECT_GE(clip->Size.x, c.minWidth);
        EXPECT_GE(clip->Size.y, c.minHeight);
        EXPECT_LE(clip->FrameRate, 12);
        for (OGraph* frame : clip->Frames) {
            // Frames are held as OGraph pointers, and the cast gives null for any other kind of
            // graph. The test thus requires each frame to be a bitmap before it looks at the pixel
            // format.
            auto* bitmap = dynamic_cast<OBitmap*>(frame);
            ASSERT_NE(bitmap, nullptr);
            ASSERT_NE(bitmap->Data(), nullptr);
            EXPECT_EQ(bitmap->Data()->BitCount, 24);
        }
        // Each pass makes its own clip and gives it up through Release, not delete, before the
        // next one is loaded.
        clip->Release();
    }
}

}  // namespace
}  // namespace brixel
