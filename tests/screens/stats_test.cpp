// The statistics screen: the figures of the shown mode, the chart of the
// last scores, and how it opens from the top-ten screen and closes.

#include <string>
#include <vector>

#include "engine/obitmap.h"
#include "records/filekey.h"
#include "records/statsfile.h"
#include "screens/wndscores.h"
#include "screens/wndstats.h"
#include "screentest.h"

namespace brixel::test {
namespace {

// Checks the statistics screen from the saved file through to what is drawn. Store writes known
// figures for modes 2 and 3, and a screen opened afterwards is judged by its rows and marked bar,
// or by the text it draws when the top-ten screen opens it. The chart is also drawn straight into
// a bitmap, without a window or file, and measured through ChartPixel. Store has to run before the
// screen opens, and a closed screen is only asked after by its handle.
class StatsTest : public ScreenTest {
protected:
    OWndStats* OpenStats(int mode) {
        return Open<OWndStats>(450, 500, [&](OWndStats& w) { w.Mode = mode; });
    }

    // Mode 1 is left unwritten so that a mode without games can be checked too. Mode 2's sum is
    // that of its three last scores, 1500 + 51000 + 1000 = 53500, and its average over 3 finished
    // games is cut to 17833. Mode 3 holds its best score, 40, twice.
    static void Store() {
        PlayerStatistics stats;
        ModeStatistics& simple = *stats.ForMode(2);
        simple.Played = 12;
        simple.Finished = 3;
        simple.ScoreSum = 53500;
        simple.BestScore = 51000;
        simple.Cleared = 1;
        simple.LastScores = {1500, 51000, 1000};
        ModeStatistics& computer = *stats.ForMode(3);
        computer.Played = 1500;
        computer.Finished = 4;
        computer.ScoreSum = 100;
        computer.BestScore = 40;
        computer.Won = 2;
        computer.Lost = 1;
        computer.Drawn = 1;
        computer.LastScores = {40, 10, 40, 10};
        ASSERT_TRUE(SaveStatistics(StatisticsFile, stats, FileKey()).Saved());
    }

    // Colour of the chart picture at (x, y) from its top-left, 0xRRGGBB.
    static std::uint32_t ChartPixel(const OBitmap* chart, int x, int y) {
        const BitmapData* d = chart->Data();
        // A positive Height means the rows are stored bottom up, so the top line, y = 0, is row
        // Height - 1.
        const int row = d->Height > 0 ? d->Height - 1 - y : y;
        const std::uint8_t* p = &d->Pixels[static_cast<std::size_t>(row) * d->Stride + 3 * x];
        // The bytes of a pixel lie in the order blue, green, red.
        return (p[2] << 16) | (p[1] << 8) | p[0];
    }
};

using Rows = std::vector<std::pair<std::string, std::string>>;

TEST_F(StatsTest, ShowsTheFiguresOfTheModeAndNothingOfTheOthers) {
    Store();
    const struct {
        int mode;
        Rows rows;
        int bestBar;
    } cases[] = {
        {2,
         {{"Games played", "12"}, {"Games finished", "3"}, {"Best score", "51000"},
          {"Average score", "17833"}, {"Boards cleared", "1"}},
         1},
        // The latest of equal best scores is marked.
        {3,
         {{"Games played", "1500"}, {"Games finished", "4"}, {"Best score", "40"}, {"Average score", "25"},
          {"Games won", "2"}, {"Games lost", "1"}, {"Games drawn", "1"}},
         2},
        {1, {{"Games played", "0"}, {"Games finished", "0"}, {"Best score", "-"}, {"Average score", "-"}}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        OWndStats* w = OpenStats(c.mode);
        EXPECT_EQ(w->Rows, c.rows);
        EXPECT_EQ(w->BestBar, c.bestBar);
        // Closing deletes the window: keep its handle to ask after it.
        const platform::WindowHandle handle = w->Handle;
        Click(w, w->CloseButton);
        EXPECT_FALSE(IsOpen(handle));
        // The click has freed the window, so its entry is dropped here and opened_ keeps no
        // dangling pointer.
        opened_.pop_back();
    }
}

TEST_F(StatsTest, TheChartDrawsABarPerScoreInProportionWithTheBestInGold) {
    OBitmap chart;
    const int w = 200, h = 100;
    const std::vector<std::int32_t> scores = {50, 100, -20, 25};
    EXPECT_EQ(DrawScoreChart(chart, scores, w, h), 1);
    // The chart has 20 slots, here 10 pixels wide; four scores leave slot 19 empty, which gives
    // barTop its background colour.
    const int slot = w / 20;
    // The middle of each bar, just above the baseline and near its top.
    auto barTop = [&](int i) {
        // Climbs from row 98 until the pixel above is background. The best bar stops at y = 4,
        // giving 98 - 4 = 94, which is h - 6; a slot without a bar stops at once and gives 0.
        int y = h - 2;
        while (y > 0 && ChartPixel(&chart, i * slot + slot / 2, y - 1) != ChartPixel(&chart, slot * 19, 2)) --y;
        return h - 2 - y;
    };
    const std::uint32_t gold = ChartPixel(&chart, slot + slot / 2, h - 4);
    const std::uint32_t blue = ChartPixel(&chart, slot / 2, h - 4);
    EXPECT_NE(gold, blue);
    EXPECT_EQ(gold, 0xF5B82Eu);
    EXPECT_EQ(barTop(1), h - 6) << "the best reaches the top";
    // Half of the best score gives half of 94, which is 47; the quarter below is 23.5, hence the
    // tolerance of one pixel.
    EXPECT_NEAR(barTop(0), (h - 6) / 2, 1);
    EXPECT_EQ(barTop(2), 2) << "a negative score is a stub";
    EXPECT_NEAR(barTop(3), (h - 6) / 4, 1);
    EXPECT_EQ(barTop(4), 0) << "no fifth score";

    OBitmap empty;
    EXPECT_EQ(DrawScoreChart(empty, {}, w, h), -1);
}

TEST_F(StatsTest, TheTopTenScreensMiddleButtonOpensTheModesStatisticsAndKeysCloseThem) {
    Store();
    OWndScores* scores = Open<OWndScores>(450, 500, [](OWndScores& s) { s.ModeText = "3"; });
    const double middle = (450 - kButtonW) / 2.0;
    EXPECT_DOUBLE_EQ(scores->StatsButton->Absolute.x, middle);
    EXPECT_EQ(scores->StatsButton->GetCaption(), "Stats");
    for (const std::uint32_t key : {platform::KeyReturn, platform::KeyEscape}) {
        SCOPED_TRACE(key);
        // The log must start empty, or text drawn on the previous pass would satisfy the checks
        // below.
        headless::ClearCalls();
        Click(scores, scores->StatsButton);
        // The top-ten screen opens this window itself, so it isn't in opened_ and the newest
        // handle is the way to reach it.
        const platform::WindowHandle h = headless::LastWindow();
        ASSERT_NE(h, scores->Handle);
        ASSERT_TRUE(IsOpen(h));
        EXPECT_TRUE(scores->ModalBlocked);
        // The shown mode's figures: its name and its own rows are drawn.
        bool computer = false, won = false;
        for (const std::string& call : headless::Calls()) {
            computer = computer || call.rfind("DrawTextRun Computer ", 0) == 0;
            won = won || call.rfind("DrawTextRun Games won ", 0) == 0;
        }
        EXPECT_TRUE(computer);
        EXPECT_TRUE(won);
        headless::Key(h, key, true);
        headless::Key(h, key, false);
        // The key only queues the close request; the window goes when the queue is run.
        headless::DispatchPending();
        EXPECT_FALSE(IsOpen(h));
        EXPECT_TRUE(IsOpen(scores->Handle));
        EXPECT_FALSE(scores->ModalBlocked);
    }
}

}  // namespace
}  // namespace brixel::test
