// The gallery window on the headless backend: what it finds, where it puts
// each picture and name, paging, and how soon a pointer move reaches the
// screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/ocontrol.h"
#include "engine/owindow.h"
#include "galleryfixture.h"
#include "gallerywindow.h"
#include "platform/headless/headless.h"

namespace brixel::gallery {
namespace {

using brixel::testing::FixtureBlue;
using brixel::testing::FixtureFrames;
using brixel::testing::FixtureGreen;
using brixel::testing::FixtureRed;

class Gallery : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        headless::SetNow(1000);
        AutoStartTickThread = false;
        folder = (std::filesystem::temp_directory_path() /
                  ("gallery_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                     .string();
        ASSERT_TRUE(brixel::testing::WriteGalleryFixture(folder, true));
    }
    void TearDown() override {
        if (window) window->Destroy();
        std::filesystem::remove_all(folder);
    }

    OGalleryWindow* Open(int width, int height) {
        WindowBackground = BackgroundColour;
        WindowStyle = WindowScreenStyle;
        WindowWidth = width;
        WindowHeight = height;
        WindowPlacement = 0;
        window = new OGalleryWindow(folder, nullptr);
        EXPECT_FALSE(window->CreateFailed);
        EXPECT_TRUE(window->OnCreate());
        return window;
    }

    int Cell(const std::string& name) const {
        const auto& a = window->Assets();
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].Name == name) return static_cast<int>(i);
        ADD_FAILURE() << "no cell " << name;
        return 0;
    }

    // Pixel at the middle of a w x h block at (x, y).
    std::uint32_t Middle(double x, double y, double w, double h) const {
        return window->PixelAt(static_cast<int>(x + w / 2), static_cast<int>(y + h / 2));
    }

    std::string folder;
    OGalleryWindow* window = nullptr;
};

TEST_F(Gallery, FindsArtInSubfoldersSortedAndSkipsOtherFiles) {
    const std::vector<Asset> assets = FindAssets(folder);
    std::vector<std::string> names;
    for (const Asset& a : assets) names.push_back(a.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Green.BMP", "red.bmp", "steps.clp", "sub/blue.bmp"}));
    EXPECT_TRUE(assets[2].IsClip);
    EXPECT_FALSE(assets[1].IsClip);
    EXPECT_TRUE(std::filesystem::path(assets[0].Path).is_absolute());
    EXPECT_TRUE(FindAssets(folder + "/missing").empty());
}

TEST_F(Gallery, FlowLayoutWrapsRowsAndPages) {
    PageArea area;
    area.Left = 10;
    area.Top = 50;
    area.Width = 200;
    area.Height = 150;
    area.Gap = 10;
    area.TextGap = 4;
    // Picture 90 x 40 with a 16 px name: cells of 90 x 60.
    const CellSize small{90, 40, 50, 16};
    const CellSize wide{300, 40, 50, 16};  // wider than the area
    struct Case {
        const char* what;
        std::vector<CellSize> cells;
        std::vector<std::vector<double>> expected;  // page, left, top per cell
    };
    const Case cases[] = {
        {"two in a row, the third wraps",
         {small, small, small},
         {{0, 10, 50}, {0, 110, 50}, {0, 10, 120}}},
        {"the row that would pass the bottom starts a page",
         {small, small, small, small, small},
         {{0, 10, 50}, {0, 110, 50}, {0, 10, 120}, {0, 110, 120}, {1, 10, 50}}},
        {"an over-wide cell takes a row of its own",
         {small, wide, small},
         {{0, 10, 50}, {0, 10, 120}, {1, 10, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<CellPlace> places = FlowLayout(c.cells, area);
        ASSERT_EQ(places.size(), c.expected.size());
        for (std::size_t i = 0; i < places.size(); ++i) {
            EXPECT_EQ(places[i].Page, c.expected[i][0]) << i;
            EXPECT_EQ(places[i].Left, c.expected[i][1]) << i;
            EXPECT_EQ(places[i].Top, c.expected[i][2]) << i;
            EXPECT_EQ(places[i].TextY, places[i].Top + c.cells[i].PictureHeight + 4) << i;
        }
        EXPECT_EQ(PageCount(places), static_cast<int>(c.expected.back()[0]) + 1);
    }
    EXPECT_EQ(PageCount({}), 1);
}

TEST_F(Gallery, ShowsEachPictureItsFramesAndItsName) {
    Open(800, 500);
    ASSERT_EQ(window->Pages(), 1);
    const auto& places = window->Layout();
    struct Case {
        const char* name;
        std::uint32_t colour;
        double w, h;
    };
    for (const Case& c : {Case{"red.bmp", FixtureRed, 60, 40}, Case{"Green.BMP", FixtureGreen, 80, 50},
                          Case{"sub/blue.bmp", FixtureBlue, 40, 40}}) {
        SCOPED_TRACE(c.name);
        const CellPlace& p = places[Cell(c.name)];
        EXPECT_EQ(Middle(p.PictureX, p.PictureY, c.w, c.h), c.colour);
        // The keyed bottom-left corner shows the page behind it.
        EXPECT_EQ(window->PixelAt(static_cast<int>(p.PictureX), static_cast<int>(p.PictureY + c.h - 1)),
                  BackgroundColour & 0xFFFFFF);
    }
    // The clip plays at its left; its three frames stand still beside it.
    const CellPlace& clip = places[Cell("steps.clp")];
    EXPECT_EQ(Middle(clip.PictureX, clip.PictureY, 30, 30), FixtureFrames[0]);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const double x = clip.PictureX + 30 + LiveGap + i * (30 + FrameGap);
        EXPECT_EQ(Middle(x, clip.PictureY, 30, 30), FixtureFrames[i]);
    }
    // Ticks step the playing clip at its 4 frames a second and leave the
    // still frames alone.
    RunTickPass(1000);
    const std::uint32_t before = Middle(clip.PictureX, clip.PictureY, 30, 30);
    const auto at = std::find(std::begin(FixtureFrames), std::end(FixtureFrames), before);
    ASSERT_NE(at, std::end(FixtureFrames));
    RunTickPass(1260);
    EXPECT_EQ(Middle(clip.PictureX, clip.PictureY, 30, 30),
              FixtureFrames[(at - std::begin(FixtureFrames) + 1) % 3]);
    EXPECT_EQ(Middle(clip.PictureX + 30 + LiveGap, clip.PictureY, 30, 30), FixtureFrames[0]);
    // Name lines are drawn: some pixel in each line differs from the page.
    for (const CellPlace& p : places) {
        int inked = 0;
        for (int y = static_cast<int>(p.TextY); y < static_cast<int>(p.TextY) + 14; ++y)
            for (int x = static_cast<int>(p.Left); x < static_cast<int>(p.Left + p.Width); ++x)
                inked += window->PixelAt(x, y) != (BackgroundColour & 0xFFFFFF);
        EXPECT_GT(inked, 10);
    }
}

TEST_F(Gallery, PagesTurnWithKeysAndStopAtTheEnds) {
    // A window so short that each cell needs a page of its own.
    Open(200, 120);
    ASSERT_EQ(window->Pages(), 4);
    const auto key = [this](std::uint32_t k) {
        headless::Key(window->Handle, k, true);
        headless::Key(window->Handle, k, false);
    };
    key(platform::KeyLeft);
    EXPECT_EQ(window->CurrentPage(), 0);
    key(platform::KeyRight);
    key(platform::KeyRight);
    EXPECT_EQ(window->CurrentPage(), 2);
    // Page 3 holds the clip: the red block of page 2 is gone from the screen.
    const CellPlace& red = window->Layout()[Cell("red.bmp")];
    const CellPlace& clip = window->Layout()[Cell("steps.clp")];
    ASSERT_EQ(clip.Page, 2);
    RunTickPass(2000);  // the new page is drawn by the next tick's redraw
    EXPECT_EQ(Middle(clip.PictureX + 30 + LiveGap, clip.PictureY, 30, 30), FixtureFrames[0]);
    EXPECT_NE(Middle(red.PictureX, red.PictureY, 60, 40), FixtureRed);
    for (int i = 0; i < 3; ++i) key(platform::KeyRight);
    EXPECT_EQ(window->CurrentPage(), 3);
    // The bar's buttons, in order "<", ">", "x", turn pages too.
    ASSERT_EQ(window->Controls.size(), 3u);
    const auto click = [this](int control) {
        const OControl* c = window->Controls[static_cast<std::size_t>(control)];
        const int x = static_cast<int>(c->Absolute.x + 5), y = static_cast<int>(c->Absolute.y + 5);
        // The first move ends the hover of the control left behind.
        headless::MovePointer(window->Handle, x, y);
        headless::MovePointer(window->Handle, x, y);
        headless::Button(window->Handle, platform::KeyLeftButton, true, x, y);
        headless::Button(window->Handle, platform::KeyLeftButton, false, x, y);
    };
    click(0);
    click(0);
    EXPECT_EQ(window->CurrentPage(), 1);
    click(1);
    EXPECT_EQ(window->CurrentPage(), 2);
    key(platform::KeyEscape);
    headless::DispatchPending();
    EXPECT_FALSE(headless::Exists(headless::LastWindow()));
    window = nullptr;  // destroyed by its close request
}

// A pointer move that changes the picture is presented by the redraw of the
// window's next accepted tick, not before and not later.
TEST_F(Gallery, HoverIsPresentedAtTheNextTick) {
    Open(800, 500);
    RunTickPass(1000);
    const int tick = 1000 / window->TickRate;
    const CellPlace& red = window->Layout()[Cell("red.bmp")];
    headless::ClearPresented();
    headless::MovePointer(window->Handle, static_cast<int>(red.Left + 1), static_cast<int>(red.Top + 1));
    EXPECT_EQ(window->Hovered(), Cell("red.bmp"));
    EXPECT_TRUE(headless::Presented().empty());

    RunTickPass(1000 + tick - 1);  // too early: the window takes no tick yet
    EXPECT_TRUE(headless::Presented().empty());
    RunTickPass(1000 + tick);
    const auto presented = headless::Presented();
    ASSERT_FALSE(presented.empty());
    int left = 1 << 30, top = 1 << 30, right = 0, bottom = 0;
    for (const auto& p : presented) {
        left = std::min(left, p.Source.Left);
        top = std::min(top, p.Source.Top);
        right = std::max(right, p.Source.Right);
        bottom = std::max(bottom, p.Source.Bottom);
    }
    EXPECT_LE(left, red.Left - 4);
    EXPECT_LE(top, red.Top - 4);
    EXPECT_GE(right, red.Left + red.Width + 4);
    EXPECT_GE(bottom, red.Top + red.Height + 4);
    EXPECT_EQ(window->PixelAt(static_cast<int>(red.Left - 2), static_cast<int>(red.Top - 2)),
              HighlightColour >> 16 | (HighlightColour & 0xFF00) | (HighlightColour & 0xFF) << 16);

    // Leaving every cell takes the highlight away at the next tick too.
    headless::ClearPresented();
    headless::MovePointer(window->Handle, 5, static_cast<int>(window->LogicalHeight - 2));
    EXPECT_EQ(window->Hovered(), -1);
    RunTickPass(1000 + 2 * tick);
    EXPECT_FALSE(headless::Presented().empty());
    EXPECT_EQ(window->PixelAt(static_cast<int>(red.Left - 2), static_cast<int>(red.Top - 2)),
              BackgroundColour & 0xFFFFFF);
}

}  // namespace
}  // namespace brixel::gallery
