/*
 * Shows one mode's stored figures as rows of text and its last scores as a bar chart. OnCreate
 * loads the statistics once, copies the mode's part into Figures and builds both the rows and the
 * chart from that copy. DrawScoreChart paints straight into the bitmap's pixels and returns the
 * index of the best bar, which decides whether a "Best" caption appears. After that the window
 * only waits for its "Close" button.
 */
#include "screens/wndstats.h"

#include <algorithm>
#include <iostream>

#include "engine/obitmap.h"
#include "engine/ocontrol.h"
#include "engine/otext.h"
#include "rules/kinds.h"
#include "uikit/store.h"
#include "uikit/wndlayout.h"

namespace brixel {
namespace {

constexpr std::uint32_t kLabelColour = 0x6E3C1E;  // 0x00BBGGRR
// In the same byte order: blue 0xC8, no green, no red.
constexpr std::uint32_t kValueColour = 0xC80000;
// The figure rows on the upper card (y 74 to 286 of the picture): the
// first row's top, and the pitch that keeps seven rows ("Computer") on it.
constexpr double kRowsTop = 110;
// The seventh row starts at 110 + 6 * 24 = 254, so text 20 high ends at about 274, above the
// card's edge at 286.
constexpr double kRowPitch = 24;
constexpr double kChartLeft = 30;
constexpr double kChartTop = 330;

// Bar colours as blue, green, red bytes.
struct Bgr {
    std::uint8_t B, G, R;
};
constexpr Bgr kChartBack{0xFC, 0xF6, 0xF0};
constexpr Bgr kBar{0xD6, 0x8A, 0x3A};
constexpr Bgr kBest{0x2E, 0xB8, 0xF5};
constexpr Bgr kBaseline{0x5F, 0x34, 0x16};

// Sets the font before returning, so that callers can use Size.x to align the text to the right.
// The position is left to them.
OText* MakeText(OWindow& window, const std::string& text, std::uint32_t colour, std::int32_t height,
                std::int32_t weight) {
    auto* graph = new OText(text);
    graph->SetFont(colour, height, weight, "Arial");
    window.AddGraph(graph);
    return graph;
}

}  // namespace

int DrawScoreChart(OBitmap& chart, const std::vector<std::int32_t>& scores, int width, int height) {
    chart.CreateBlank(width, height);
    BitmapData* data = chart.MutableData();
    // Without pixels the result is the same -1 as for an empty list, so the caller shows no best
    // score.
    if (!data) return -1;
    // Right and bottom are exclusive, and the rectangle is clipped to the picture, so no caller
    // can write outside the pixels.
    auto fill = [&](int left, int top, int right, int bottom, Bgr colour) {
        for (int y = std::max(top, 0); y < std::min(bottom, height); ++y) {
            // Rows are stored bottom-up when the height is positive.
            const int row = data->Height > 0 ? height - 1 - y : y;
            for (int x = std::max(left, 0); x < std::min(right, width); ++x) {
                // Each pixel takes three bytes, and rows are Stride bytes apart. In a bottom-up
                // picture 100 high, y 0 is stored in row 99.
                std::uint8_t* p = data->Pixels.data() + static_cast<std::size_t>(row) * data->Stride + 3 * x;
                p[0] = colour.B;
                p[1] = colour.G;
                p[2] = colour.R;
            }
        }
    };
    fill(0, 0, width, height, kChartBack);
    // The baseline is two pixels thick: rows 98 and 99 of a chart 100 high. Bars end just above
    // it.
    const int baseline = height - 2;
    fill(0, baseline, width, height, kBaseline);
    if (scores.empty()) return -1;
    int best = 0;
    for (int i = 1; i < static_cast<int>(scores.size()); ++i)
        if (scores[static_cast<std::size_t>(i)] >= scores[static_cast<std::size_t>(best)]) best = i;
    // At least 1, so that the division below also works when no score is positive. The 64-bit type
    // keeps score times height from overflowing.
    const std::int64_t top = std::max<std::int64_t>(scores[static_cast<std::size_t>(best)], 1);
    // The slot width depends on how many scores are kept, not on how many exist, so a short list
    // fills the chart from the left with bars of the usual width. A slot of 19 has gaps of 3 and a
    // bar of 13.
    const int slot = width / static_cast<int>(LastScoresKept);
    const int gap = std::max(slot / 5, 1);
    for (int i = 0; i < static_cast<int>(scores.size()); ++i) {
        const std::int64_t score = scores[static_cast<std::size_t>(i)];
        // In a chart 100 high the best bar is 98 - 4 = 94 high, and a score of 1500 against a best
        // of 3000 gives 47. Small positive scores are raised to 2 to stay visible.
        const int bar = score <= 0 ? 2 : std::max<int>(2, static_cast<int>(score * (baseline - 4) / top));
        fill(i * slot + gap, baseline - bar, (i + 1) * slot - gap, baseline, i == best ? kBest : kBar);
    }
    return best;
}

OWndStats::OWndStats(OWindow* parent, PlayerStore& store) : OWindow(parent), Store(store) {}

bool OWndStats::OnCreate() {
    EngineGuard guard(EngineLock());
    wndlayout::AddBackground(*this, "CLP\\FORMS\\stats.bmp");

    const PlayerStatistics all = Store.LoadStatistics();
    // Figures takes a copy because `all` ends with this method. For a mode without statistics it
    // keeps its defaults.
    if (const ModeStatistics* m = all.ForMode(Mode)) Figures = *m;

    OText* mode = MakeText(*this, ModeName(static_cast<GameMode>(Mode)), kValueColour, 22, 700);
    wndlayout::AnchorAt(mode, LogicalWidth / 2, 90);

    // With no finished game there is no best or average to show, so both rows read "-" instead of
    // a number.
    const bool finished = Figures.Finished > 0;
    Rows = {{"Games played", std::to_string(Figures.Played)},
            {"Games finished", std::to_string(Figures.Finished)},
            {"Best score", finished ? std::to_string(Figures.BestScore) : "-"},
            {"Average score", finished ? std::to_string(Figures.AverageScore()) : "-"}};
    if (Mode == 2) Rows.push_back({"Boards cleared", std::to_string(Figures.Cleared)});
    if (Mode == 3) {
        Rows.push_back({"Games won", std::to_string(Figures.Won)});
        Rows.push_back({"Games lost", std::to_string(Figures.Lost)});
        Rows.push_back({"Games drawn", std::to_string(Figures.Drawn)});
    }
    for (std::size_t i = 0; i < Rows.size(); ++i) {
        const double y = kRowsTop + kRowPitch * static_cast<double>(i);
        OText* label = MakeText(*this, Rows[i].first, kLabelColour, 20, 400);
        label->SetPosition(40, y, label->Relative.z);
        OText* value = MakeText(*this, Rows[i].second, kValueColour, 20, 700);
        // Right-aligned: on a screen 450 wide, a value 60 wide starts at 350 and ends 40 short of
        // the edge.
        value->SetPosition(LogicalWidth - 40 - value->Size.x, y, value->Relative.z);
    }

    OText* chartTitle = MakeText(*this, "Last scores", kLabelColour, 18, 700);
    chartTitle->SetPosition(kChartLeft, 304, chartTitle->Relative.z);
    Chart = new OBitmap();
    BestBar = DrawScoreChart(*Chart, Figures.LastScores, ChartWidth, ChartHeight);
    Chart->SetPosition(kChartLeft, kChartTop, 0);
    AddGraph(Chart);
    // This is the best of the charted scores, which can differ from the "Best score" row above.
    if (BestBar >= 0) {
        OText* best = MakeText(*this, "Best " + std::to_string(Figures.LastScores[static_cast<std::size_t>(BestBar)]),
                               kValueColour, 18, 700);
        best->SetPosition(LogicalWidth - 30 - best->Size.x, 304, best->Relative.z);
    }

    CloseButton = wndlayout::MakeButton("Close");
    CloseButton->SetPosition((LogicalWidth - CloseButton->Size.x) / 2, LogicalHeight - CloseButton->Size.y - 14,
                             CloseButton->Relative.z);
    AddGraph(CloseButton);
    wndlayout::StyleButtonCaptions(*this);
    EnterButton = CloseButton;
    EscapeButton = CloseButton;
    TickRate = 12;
    return OWindow::OnCreate();
}

bool OWndStats::OnClose() { return OWindow::OnClose(); }

void OWndStats::OnCommand(OControl* sender, std::uint16_t code) {
    if (!sender || sender != CloseButton) return;
    if (code == OControl::NotifyEnter) {
        wndlayout::PlayHoverSound();
        return;
    }
    if (code == OControl::NotifyClick) Close();
}

}  // namespace brixel
